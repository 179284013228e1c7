#include "vcl/qt/QtSupport.h"

QFont DesignFont(const std::string& family, int points) {
    QFont font(ToQt(family));
    // Pixel sizes keep the design's text heights (8 pt is 11 px) whatever DPI the screen reports.
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}
