/*
 * Keeps one Qt widget per control, built by the derived class and handed over in native_, and
 * passes names, bounds, font and enabled state straight to it.
 */
#include "vcl/Control.h"

#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QWidget>

TControl::TControl(std::unique_ptr<Native> native, const std::string& name)
    : native_(std::move(native)) {
    native_->widget->setObjectName(ToQt(name));
}

// The form would delete its children too; going first keeps the order of destruction plain.
TControl::~TControl() {
    // Deletion takes the widget off its parent's child list, so a form destroyed later does not
    // delete it twice.
    delete native_->widget;
}

void TControl::SetShownBounds(const TDesignRect& bounds) {
    native_->widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

void TControl::SetFont(const std::string& family, int points) {
    native_->widget->setFont(DesignFont(family, points));
}

void TControl::SetShownEnabled(bool enabled) {
    native_->widget->setEnabled(enabled);
}

void TControl::SetShownAccessibleName(const std::string& name) {
    native_->widget->setAccessibleName(ToQt(name));
}
