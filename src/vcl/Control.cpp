/*
 * Passes a control's calls on to the QWidget it owns, converting text to Qt's strings on the way.
 * The widget is handed over at construction and deleted with the control.
 */
#include "vcl/Control.h"

#include "vcl/Form.h"
#include "vcl/QtSupport.h"

#include <QWidget>

TControl::TControl(QWidget* widget, const std::string& name)
    : widget_(widget) {
    widget_->setObjectName(ToQt(name));
}

// The form would delete its children too; going first keeps the order of destruction plain.
TControl::~TControl() {
    // Deleting a child widget also takes it off its parent's list, so the form will not delete it
    // again.
    delete widget_;
}

QWidget* TControl::Parent(const TForm& owner) {
    return owner.widget_;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, width, height);
}

void TControl::SetFont(const std::string& family, int points) {
    widget_->setFont(DesignFont(family, points));
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}

void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}

void TControl::SetAccessibleName(const std::string& name) {
    widget_->setAccessibleName(ToQt(name));
}

void TControl::SetAccessibleDescription(const std::string& description) {
    widget_->setAccessibleDescription(ToQt(description));
}
