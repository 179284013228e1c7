/*
 * Carries a control's calls to the Qt widget held in native_, which the control owns and deletes.
 * The accessible name it was given is kept apart from the widget's own, so that the text for
 * screen readers can be built afresh from that name and a label's current caption.
 */
#include "vcl/Control.h"

#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QLabel>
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
    // Stored first, because AccessibleName reads it back from here.
    native_->accessibleName = ToQt(name);
    native_->widget->setAccessibleName(AccessibleName(*this));
}

QString AccessibleName(const TControl& control) {
    const QString& name = NativeOf(control).accessibleName;
    const auto* label = qobject_cast<const QLabel*>(NativeOf(control).widget);
    // Controls other than labels, and labels lacking a name or caption, get the bare name.
    if (label == nullptr || name.isEmpty() || label->text().isEmpty())
        return name;
    return name + u' ' + label->text();
}
