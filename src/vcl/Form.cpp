#include "vcl/Form.h"

#include "vcl/Control.h"
#include "vcl/Guard.h"
#include "vcl/QtSupport.h"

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
    : widget_(new FormWidget) {
    widget_->setObjectName(ToQt(name));
    widget_->setWindowTitle(ToQt(name));
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

TForm::~TForm() {
    delete widget_;
}

void TForm::SetCaption(const std::string& caption) {
    widget_->setWindowTitle(ToQt(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
    widget_->move(left, top); // a window's position is that of its frame
    static_cast<FormWidget*>(widget_)->setOuterSize({width, height});
}

void TForm::SetFont(const std::string& family, int points) {
    widget_->setFont(DesignFont(family, points));
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    const TControl* previous = nullptr;
    firstInTabOrder_ = controls.size() > 0 ? *controls.begin() : nullptr;
    for (const TControl* control : controls) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous->widget_, control->widget_);
        previous = control;
    }
}

void TForm::Show() {
    if (firstInTabOrder_ != nullptr && widget_->focusWidget() == nullptr)
        firstInTabOrder_->widget_->setFocus();
    widget_->show();
}

void TForm::DoCreate() {
    Guard([this] {
        if (OnCreate)
            OnCreate(this);
    });
}
