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
    std::unique_ptr<QObject> endingInput; // drops input once the program is ending
};

struct TControl::Native {
    QWidget* widget; // deleted with the control
};

struct TForm::Native {
    QWidget* widget;                       // deleted with the form
    TNotification* notification = nullptr; // once it announces; deleted with the widget
};

// The Qt widget that a control of ours (a TEdit's QLineEdit, say) stands on.
template <class W> W* Widget(const TControl& control) {
    return static_cast<W*>(NativeOf(control).widget);
}
