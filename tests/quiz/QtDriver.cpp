// The quiz driven on Qt: Qt Test's key and mouse events, sent to the real widgets.

#include "QuizDriver.h"

#include "../TestSupport.h"
#include "MelquizU1.h"
#include "PosixSaveFaults.h"
#include "vcl/Backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Closes every message box as a person would, by clicking its OK button once it is up, and
// remembers what each one showed.
class QtBoxCloser : public QObject {
public:
    // An event filter on the application sees the events of every object, so the boxes need not be
    // known beforehand.
    QtBoxCloser() { qApp->installEventFilter(this); }
    ~QtBoxCloser() override { qApp->removeEventFilter(this); }
    QtBoxCloser(const QtBoxCloser&) = delete;
    QtBoxCloser& operator=(const QtBoxCloser&) = delete;

    std::vector<TSeenBox> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr || event->type() != QEvent::Show)
            return false;
        seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                        box->icon() == QMessageBox::Critical});
        // The click waits for the next turn of the event loop, as the box is still being shown
        // here. With the box as context, the timer's call is dropped if the box is destroyed
        // first.
        QTimer::singleShot(0, box, [box] {
            // A box with no OK button gets its first button clicked.
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QTest::mouseClick(ok != nullptr ? ok : box->buttons().value(0), Qt::LeftButton);
        });
        return false;
    }
};
} // namespace

// `closer` is declared first, so it watches before the form is created and until after the form is
// destroyed. `saves` is likewise ready before the constructor body runs, and removes its fault
// hook before the form goes.
struct QuizDriver::Backend {
    explicit Backend(const std::vector<std::string>& arguments) {
        SetCommandLine(arguments);
        // The window is not shown here; closeWindow() and Alt+Q show it when they need it.
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
    }

    QWidget* window() const { return TopLevel("MelquizF1"); }
    // Looks the widget up by name on every call, so no widget pointer is kept between calls.
    template <class W> W* child(const std::string& name) const {
        return Child<W>("MelquizF1", QString::fromStdString(name));
    }
    QLineEdit* answerBox() const { return child<QLineEdit>("eUsersAnswer"); }

    QtBoxCloser closer;
    std::unique_ptr<TMelquizF1> form;
    TPosixSaves saves;
};

TPosixSaves& PosixSavesOf(QuizDriver::Backend& backend) {
    return backend.saves;
}

QuizDriver::QuizDriver(const std::vector<std::string>& arguments)
    : backend_(std::make_unique<Backend>(arguments)) {}

QuizDriver::~QuizDriver() = default;

std::string QuizDriver::caption(const std::string& label) const {
    return backend_->child<QLabel>(label)->text().toStdString();
}

std::string QuizDriver::answerText() const {
    return backend_->answerBox()->text().toStdString();
}

bool QuizDriver::enabled(const std::string& control) const {
    return backend_->child<QWidget>(control)->isEnabled();
}

void QuizDriver::type(const std::string& text) {
    for (const QChar ch : QString::fromStdString(text)) {
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(backend_->answerBox(), QString(ch));
        } else { // QTest knows only ASCII keys; X reports Latin-1 keys by their capital
            // Only the press is sent, with no release. For 'é' (0xE9) the key code is that of 'É',
            // 0xC9, while the text stays 'é'.
            QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(backend_->answerBox(), &press);
        }
    }
}

void QuizDriver::press(TKey key) {
    QLineEdit* box = backend_->answerBox();
    switch (key) {
    case TKey::Return:
        return QTest::keyClick(box, Qt::Key_Return);
    case TKey::KeypadEnter:
        return QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    case TKey::CtrlM:
        return QTest::keyClick(box, Qt::Key_M, Qt::ControlModifier);
    case TKey::Backspace:
        return QTest::keyClick(box, Qt::Key_Backspace);
    case TKey::Home:
        return QTest::keyClick(box, Qt::Key_Home);
    case TKey::End:
        return QTest::keyClick(box, Qt::Key_End);
    case TKey::Delete:
        return QTest::keyClick(box, Qt::Key_Delete);
    case TKey::CtrlJ:
        return QTest::keyClick(box, Qt::Key_J, Qt::ControlModifier);
    case TKey::Escape:
        return QTest::keyClick(box, Qt::Key_Escape);
    case TKey::AltX:
        return QTest::keyClick(box, Qt::Key_X, Qt::AltModifier);
    case TKey::AltQ: {
        // Without a window manager nothing hands the window back its focus after a box; the
        // player clicks it first.
        QWidget* window = backend_->window();
        if (!window->isVisible())
            backend_->form->Show();
        window->activateWindow();
        // The wait's result is dropped: after a timeout the key is sent all the same.
        static_cast<void>(QTest::qWaitForWindowActive(window));
        QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
        // An accelerator shows the press for a moment before it clicks.
        auto* quit = backend_->child<QPushButton>("buQuit");
        // The click comes when the button is released, so returning while it is still down would
        // let the caller look too early.
        static_cast<void>(QTest::qWaitFor([quit] { return !quit->isDown(); }));
        return;
    }
    }
}

void QuizDriver::paste(const std::string& text) {
    // insert() replaces the selected text, if there is some, and raises no key event.
    backend_->answerBox()->insert(QString::fromStdString(text));
}

void QuizDriver::typeAhead(int count) {
    for (int i = 0; i < count; ++i) {
        // postEvent() takes ownership of the event, so it must be on the heap and is not deleted
        // here. Posting leaves all the presses waiting until sendPostedEvents(), where keyClick()
        // would deliver each at once.
        QCoreApplication::postEvent(
            backend_->answerBox(),
            new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    }
    QCoreApplication::sendPostedEvents();
}

void QuizDriver::click(const std::string& button) {
    QTest::mouseClick(backend_->child<QPushButton>(button), Qt::LeftButton);
}

void QuizDriver::closeWindow() {
    if (!backend_->window()->isVisible()) { // a person sees the window before closing it
        backend_->form->Show();
        static_cast<void>(QTest::qWaitForWindowExposed(backend_->window()));
    }
    backend_->window()->close();
}

bool QuizDriver::windowShown() const {
    return backend_->window()->isVisible();
}

int QuizDriver::run(const std::function<void()>& action, TLoopEnd end) {
    // Translates to the test support's own enum; the loop itself and its status come from
    // ExecLoop().
    return ExecLoop(action, end == TLoopEnd::Terminated ? LoopEnd::Terminated : LoopEnd::Any);
}

const std::vector<TSeenBox>& QuizDriver::boxes() const {
    // The list lives in the closer and grows as boxes appear; the reference is valid as long as
    // the driver.
    return backend_->closer.seen;
}
