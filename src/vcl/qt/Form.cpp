#include "vcl/Form.h"

#include "vcl/Control.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace {
// Qt places and sizes a window's client area; the design gives the outer rectangle. The frame's
// size is known only once the window manager has framed the window, so the client area is
// shrunk then, once.
class FormWidget : public QWidget {
public:
    void setOuterSize(QSize size) {
        outer_ = size;
        fitted_ = false;
        resize(size);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (!fitted_ && isVisible() && windowHandle() != nullptr) {
            const QMargins frame = windowHandle()->frameMargins();
            if (!frame.isNull()) {
                fitted_ = true;
                resize(outer_.shrunkBy(frame));
            }
        }
        return handled;
    }

private:
    QSize outer_;
    bool fitted_ = true;
};
} // namespace

TForm::TForm(const std::string& name)
    : native_(std::make_unique<Native>(new FormWidget)) {
    QWidget* widget = native_->widget;
    widget->setObjectName(ToQt(name));
    widget->setWindowTitle(ToQt(name));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

TForm::~TForm() {
    delete native_->widget;
}

void TForm::SetCaption(const std::string& caption) {
    native_->widget->setWindowTitle(ToQt(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
    native_->widget->move(left, top); // a window's position is that of its frame
    static_cast<FormWidget*>(native_->widget)->setOuterSize({width, height});
}

void TForm::SetFont(const std::string& family, int points) {
    native_->widget->setFont(DesignFont(family, points));
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    const TControl* previous = nullptr;
    firstInTabOrder_ = controls.size() > 0 ? *controls.begin() : nullptr;
    for (const TControl* control : controls) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous->native().widget, control->native().widget);
        previous = control;
    }
}

void TForm::Show() {
    if (firstInTabOrder_ != nullptr && native_->widget->focusWidget() == nullptr)
        firstInTabOrder_->native().widget->setFocus();
    native_->widget->show();
}
