#pragma once

// What stands behind the layer's objects on Qt; for the Qt backend's own files only.

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/Form.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <memory>

class TNotification;

struct TApplication::Native {
    std::unique_ptr<QApplication> qt;
};

struct TControl::Native {
    QWidget* widget;        // deleted with the control
    QString accessibleName; // as given; a label adds its caption to it
};

struct TForm::Native {
    QWidget* widget;                       // deleted with the form
    TNotification* notification = nullptr; // once it announces; deleted with the widget
};

// The Qt widget that a control of ours (a TEdit's QLineEdit, say) stands on.
template <class W> W* Widget(const TControl& control) {
    return static_cast<W*>(NativeOf(control).widget);
}

// What a screen reader calls a control: the name it was given, and for a label with a name its
// caption after it ("Score 40"), since screen readers' review reads the name, not a description.
QString AccessibleName(const TControl& control);
