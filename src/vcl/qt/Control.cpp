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
    delete native_->widget;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    native_->widget->setGeometry(left, top, width, height);
}

void TControl::SetFont(const std::string& family, int points) {
    native_->widget->setFont(DesignFont(family, points));
}

bool TControl::Enabled() const {
    return native_->widget->isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    native_->widget->setEnabled(enabled);
}

void TControl::SetAccessibleName(const std::string& name) {
    native_->widget->setAccessibleName(ToQt(name));
}

void TControl::SetAccessibleDescription(const std::string& description) {
    native_->widget->setAccessibleDescription(ToQt(description));
}
