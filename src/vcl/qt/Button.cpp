#include "vcl/Button.h"

#include "vcl/Backend.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {
// Qt's buttons take Enter only in dialogs; here, as on Windows and in GTK programs, Enter and
// keypad Enter press the focused button (Space still does, on its release). A held key presses
// once: the button may hand on the focus (Save Score disables itself), and the repeats should
// not press whatever has it next.
class TEnterPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || event->modifiers().testAnyFlags(Qt::AltModifier | Qt::MetaModifier)) {
            QPushButton::keyPressEvent(event);
            return;
        }
        event->accept();
        if (!event->isAutoRepeat())
            click();
    }
};
} // namespace

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(std::make_unique<Native>(new TEnterPushButton(NativeOf(owner).widget)), name) {
    auto* button = Widget<QPushButton>(*this);
    QObject::connect(button, &QPushButton::clicked, button, [this] { RaiseOnClick(*this); });
}

void TButton::SetCaption(const std::string& caption) {
    Widget<QPushButton>(*this)->setText(ToQt(caption));
}
