#pragma once

// Conversions between our text and Qt's, for the layer's own use only.

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

inline QString ToQt(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// A font given as on the design grid: a size in points at 96 pixels per inch.
QFont DesignFont(const std::string& family, int points);
