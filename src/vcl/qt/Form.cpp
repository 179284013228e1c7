#include "vcl/Form.h"

#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/qt/FramePlacement.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"
#include "vcl/qt/WaylandEnd.h"

#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace {
// The design gives the window's outer rectangle, frame included, and its background in the
// button-face colour of whatever palette is in force.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(const TForm& form)
        : form_(form) {
        setAutoFillBackground(true);
        matchBackground();
    }

    void setOuter(QRect outer) {
        outer_ = outer;
        if (!isVisible()) {
            move(outer.topLeft()); // a window's position is that of its frame
            resize(outer.size());
        }
    }

    // As early as the window can be made: the window manager's answer then comes while the form
    // is being set up, rather than being waited for when it is shown.
    void askFrame() { placement_.AskFrame(); }

    void showFramed() {
        placement_.Show([this] {
            show();
            // A window manager gives a new window the keyboard; without one, nobody does
            // unless the window asks for it.
            activateWindow();
        });
    }

protected:
    bool event(QEvent* event) override {
        // The focus follows the activation within the same dispatch; a message goes after both.
        if (event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [this] { FormActivated(form_); });
        return QWidget::event(event);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        placement_.Shown();
    }

    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            matchBackground(); // a new desktop palette brings its own button face
    }

private:
    void matchBackground() {
        QPalette colours = palette();
        if (colours.brush(QPalette::Window) == colours.brush(QPalette::Button))
            return;
        colours.setBrush(QPalette::Window, colours.brush(QPalette::Button));
        setPalette(colours);
    }

    const TForm& form_;
    QRect outer_;
    TFramePlacement placement_{*this, [this](QMargins frame) {
                                   return QRect(outer_.topLeft() +
                                                    QPoint(frame.left(), frame.top()),
                                                outer_.size().shrunkBy(frame));
                               }};
};
} // namespace

TForm::TForm(const std::string& name)
    : native_(std::make_unique<Native>(new TFormWidget(*this))) {
    QWidget* widget = native_->widget;
    widget->setObjectName(ToQt(name));
    widget->setWindowTitle(ToQt(name));
    static_cast<TFormWidget*>(widget)->askFrame();
}

TForm::~TForm() {
    EndBeforeWaylandTeardown();
    delete native_->widget;
}

void TForm::SetCaption(const std::string& caption) {
    native_->widget->setWindowTitle(ToQt(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
    static_cast<TFormWidget*>(native_->widget)->setOuter({left, top, width, height});
}

void TForm::SetFont(const std::string& family, int points) {
    native_->widget->setFont(DesignFont(family, points));
}

void TForm::SetShownTabOrder(const std::vector<TControl*>& controls) {
    const TControl* previous = nullptr;
    for (const TControl* control : controls) {
        if (previous != nullptr)
            QWidget::setTabOrder(NativeOf(*previous).widget, NativeOf(*control).widget);
        previous = control;
    }
}

void TForm::Show() {
    QWidget* widget = native_->widget;
    if (firstInTabOrder_ != nullptr && widget->focusWidget() == nullptr)
        NativeOf(*firstInTabOrder_).widget->setFocus();
    static_cast<TFormWidget*>(widget)->showFramed();
}

bool IsShown(const TForm& form) {
    return NativeOf(form).widget->isVisible();
}

bool IsActive(const TForm& form) {
    return NativeOf(form).widget->isActiveWindow();
}
