// The layer driven on Qt: Qt Test's key and mouse events, sent to the real widgets as a keyboard
// would send them (to the focused one, spontaneous, through the shortcut map).

#include "LayerDriver.h"

#include "../TestSupport.h"
#include "vcl/Backend.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
QWidget* widgetOf(const TControl& control) {
    return NativeOf(control).widget;
}

QWidget* windowOf(const TForm& form) {
    return NativeOf(form).widget;
}

// A key event in Qt carries the key and its text separately; text is empty for keys that only
// move.
struct TQtKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// With Ctrl, the letters keep the plain letter as their text, so the code under test has to work
// out the control character from the key and modifier.
TQtKey qtKey(TLayerKey key) {
    switch (key) {
    case TLayerKey::Return:
        return {Qt::Key_Return, Qt::NoModifier, "\r"};
    case TLayerKey::KeypadEnter:
        // The key code and the modifier both tell the keypad's Enter from the main one.
        return {Qt::Key_Enter, Qt::KeypadModifier, "\r"};
    case TLayerKey::CtrlM:
        return {Qt::Key_M, Qt::ControlModifier, "m"}; // as Qt sends it; X sends "\r"
    case TLayerKey::CtrlA:
        return {Qt::Key_A, Qt::ControlModifier, "a"};
    case TLayerKey::CtrlJ:
        return {Qt::Key_J, Qt::ControlModifier, "j"};
    case TLayerKey::Letter:
        return {Qt::Key_B, Qt::NoModifier, "b"};
    case TLayerKey::ShiftLetter:
        return {Qt::Key_B, Qt::ShiftModifier, "B"};
    case TLayerKey::Digit:
        return {Qt::Key_7, Qt::NoModifier, "7"};
    case TLayerKey::Space:
        return {Qt::Key_Space, Qt::NoModifier, " "};
    case TLayerKey::Backspace:
        return {Qt::Key_Backspace, Qt::NoModifier, "\b"};
    case TLayerKey::Escape:
        return {Qt::Key_Escape, Qt::NoModifier, "\x1b"};
    case TLayerKey::ShiftEnter:
        return {Qt::Key_Return, Qt::ShiftModifier, "\r"};
    case TLayerKey::CtrlEnter:
        // The text stays a carriage return here, while the null driver types a line feed for the
        // same key; Ctrl shows only in the modifier.
        return {Qt::Key_Return, Qt::ControlModifier, "\r"};
    case TLayerKey::CtrlKeypadEnter:
        return {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "\r"};
    case TLayerKey::AltEnter:
        return {Qt::Key_Return, Qt::AltModifier, "\r"};
    case TLayerKey::AltKeypadEnter:
        return {Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, "\r"};
    case TLayerKey::Arrow:
        return {Qt::Key_Left, Qt::NoModifier, ""};
    case TLayerKey::AltLetter:
        return {Qt::Key_X, Qt::AltModifier, "x"};
    case TLayerKey::Tab:
        return {Qt::Key_Tab, Qt::NoModifier, "\t"};
    case TLayerKey::ShiftTab:
        // Qt reports Tab with Shift as a key of its own, not as Key_Tab.
        return {Qt::Key_Backtab, Qt::ShiftModifier, ""};
    case TLayerKey::End:
        return {Qt::Key_End, Qt::NoModifier, ""};
    }
    return {};
}

// An accelerator animates the press before it clicks: waits for the click.
void waitForAnimatedClicks() {
    // Handles events until no button in any window is down, which is at once when none was
    // pressed. After 2 seconds it gives up silently and leaves the test's own checks to fail.
    static_cast<void>(QTest::qWaitFor(
        [] {
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                for (const QPushButton* button : window->findChildren<QPushButton*>()) {
                    if (button->isDown())
                        return false;
                }
            }
            return true;
        },
        2000));
}

// A person clicks into a window that lost the keyboard (to a box that has closed, with no
// window manager to hand it back) before typing there.
void giveKeyboard(QWidget* widget) {
    // The window is activated before the focus is set: in an inactive window setFocus only notes
    // which widget is to get the keyboard later, and QApplication::focusWidget would not return
    // it.
    QWidget* window = widget->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(window));
    }
    widget->setFocus();
}

// The release goes to the same widget as the press, even when the press has moved the focus.
void sendKey(QWidget* target, const TQtKey& key) {
    if (target == nullptr)
        return; // nothing has the keyboard
    QTest::sendKeyEvent(QTest::KeyAction::Press, target, key.key, key.text, key.modifiers);
    QTest::sendKeyEvent(QTest::KeyAction::Release, target, key.key, key.text, key.modifiers);
    waitForAnimatedClicks();
}
} // namespace

namespace layer {
// A wait that runs out is not reported here; Active tells whether the window got there.
void Show(TForm& form) {
    form.Show();
    static_cast<void>(QTest::qWaitForWindowActive(windowOf(form)));
}

void Activate(TForm& form) {
    windowOf(form)->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(windowOf(form)));
}

bool Active(const TForm& form) {
    return windowOf(form)->isActiveWindow();
}

// Waits a fixed time while handling events, so that events and short timers started by the first
// handlers get their turn too.
void Settle() {
    QTest::qWait(50);
}

void Press(TControl& control, TLayerKey key) {
    giveKeyboard(widgetOf(control));
    // Sent to the widget that has the focus, not to the control's own: a disabled control does not
    // take the focus, and a real key would then go elsewhere too.
    sendKey(QApplication::focusWidget(), qtKey(key));
}

// The form is not used, because Qt keeps one focus widget for the whole application. The form
// meant must already be the active window.
void PressInForm(TForm& /*form*/, TLayerKey key) {
    sendKey(QApplication::focusWidget(), qtKey(key));
}

void Type(TEdit& edit, const std::string& text) {
    giveKeyboard(widgetOf(edit));
    // The focus is looked up for each character, so if a handler moves it, the rest of the text
    // follows, as it would from a keyboard.
    for (const char ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch);
}

void TypeNonAscii(TEdit& edit) {
    giveKeyboard(widgetOf(edit));
    // QTest knows only ASCII keys; X reports Latin-1 keys by their capital.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
    // Sent directly, so unlike the keys from sendKey it is not spontaneous and does not pass
    // through the shortcut map.
    QApplication::sendEvent(QApplication::focusWidget(), &press);
}

char NonAsciiCode() {
    return '?'; // no single byte in UTF-8
}

std::string NonAsciiTyped() {
    return "\xC3\xA9";
}

std::string NonAsciiText() {
    return "M\xC3\xBCnchen \xE2\x82\xAC";
}

void Click(TButton& button) {
    // Without a position, Qt Test clicks the middle of the widget.
    QTest::mouseClick(widgetOf(button), Qt::LeftButton);
}

void AltLetter(TForm& form, char letter) {
    QWidget* target = QApplication::focusWidget();
    // With nothing focused the window itself takes the key, so its accelerators are still found.
    // letter must be a lowercase one: 'q' is 16 after 'a', which gives Key_A + 16, that is Key_Q.
    sendKey(target != nullptr ? target : windowOf(form),
            {static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), Qt::AltModifier,
             QString(QChar(letter))});
}

// True only while the control's window is also the active one.
bool HasFocus(const TControl& control) {
    return widgetOf(control)->hasFocus();
}

bool ShownEnabled(const TControl& control) {
    return widgetOf(control)->isEnabled();
}

// Tries label, then edit, and takes anything else for a push button, so a new kind of control
// needs its own branch before the last line.
std::string ShownText(const TControl& control) {
    if (const auto* label = qobject_cast<const QLabel*>(widgetOf(control)))
        return FromQt(label->text());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widgetOf(control)))
        return FromQt(edit->text());
    return FromQt(qobject_cast<const QPushButton*>(widgetOf(control))->text());
}

// Any way of ending is accepted and its status returned; a loop still running after 10 seconds is
// ended with -99.
int RunLoop(const std::function<void()>& action) {
    return ExecLoop(action, LoopEnd::Any, 10000);
}

void Close(TForm& form) {
    windowOf(form)->close();
}

void CloseWhileWaiting(TForm& form) {
    QWidget* window = windowOf(form);
    // The delay lets the caller start waiting before the close arrives. With the window as
    // context, the timer is dropped if the window goes first.
    QTimer::singleShot(50, window, [window] { window->close(); });
}

// Making the Impl arms the closer and destroying it disarms it, so it needs no code in the
// constructor or destructor below.
struct TBoxesSeen::Impl {
    BoxCloser closer;
};

TBoxesSeen::TBoxesSeen()
    : impl_(std::make_unique<Impl>()) {}

TBoxesSeen::~TBoxesSeen() = default;

std::vector<TLayerBox> TBoxesSeen::seen() const {
    std::vector<TLayerBox> boxes;
    // Converted on each call from what the closer has recorded so far; Qt's critical icon is the
    // one that counts as an error.
    for (const SeenBox& box : impl_->closer.seen())
        boxes.push_back({FromQt(box.title), FromQt(box.text), box.icon == QMessageBox::Critical});
    return boxes;
}

// What the form's notification carries each time it is shown afresh: what Orca speaks.
struct TToldSeen::Impl : QObject {
    explicit Impl(QObject* notification) { notification->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The name is read when the show event arrives, so it must be set before the widget is
        // shown. A name changed while the widget stays visible is not noted.
        if (event->type() == QEvent::Show)
            told.push_back(FromQt(static_cast<QWidget*>(watched)->accessibleName()));
        return false;
    }
    std::vector<std::string> told;
};

// The child named "announcement" must exist by now, since the filter is installed on it straight
// away.
TToldSeen::TToldSeen(const TForm& form)
    : impl_(std::make_unique<Impl>(windowOf(form)->findChild<QWidget*>("announcement"))) {}

// Destroying the Impl, a QObject, also takes its event filter off the notification.
TToldSeen::~TToldSeen() = default;

std::vector<std::string> TToldSeen::told() const {
    return impl_->told;
}
} // namespace layer
