/*
 * Drives the component layer through the Qt widgets beneath it and checks what reaches the
 * handlers and what the widgets then show. Qt Test calls init and cleanup around each test and
 * each data row, so the shared form is always new, visible and active when a test begins. A
 * typical test sets a handler on the layer's object, sends input to the widget found by name, and
 * compares what the handler noted. The announcement tests open a second form beside the shared one
 * and watch its notification object. The last tests check text functions alone and use no window.
 */
#include "TestSupport.h"
#include "layer/LayerForms.h"

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Button.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {
// Notes where the keyboard focus was when a widget was shown.
class FocusAtShow : public QObject {
public:
    // The watched object is not owned. The filter must live while shows are to be noted, and Qt
    // drops it from the watched object when it is destroyed.
    explicit FocusAtShow(QObject* watched) { watched->installEventFilter(this); }
    // Null until the first show, and also when nothing had the focus at that moment; a later show
    // overwrites it.
    QWidget* focus = nullptr;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show)
            focus = QApplication::focusWidget();
        // False passes the event on, so watching does not change how the widget behaves.
        return false;
    }
};
} // namespace

class TestLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestForm> form;
    // Looked up on each call, because init makes a new form, and with it new widgets, for each
    // row.
    QLineEdit* edit() const { return Child<QLineEdit>("TestForm", "Edit"); }
    QPushButton* button() const { return Child<QPushButton>("TestForm", "Button"); }

private slots:
    void init() {
        form = std::make_unique<TTestForm>();
        form->Show();
        // Qt gives a widget the keyboard focus only in the active window, so the focus and key
        // tests depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(TopLevel("TestForm")));
    }
    // The handlers hold references to locals of the test that has just returned, so the form goes
    // before anything else can call them.
    void cleanup() { form.reset(); }

    void keyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code"); // -1: no character reaches the handler
        // Only Qt's: the rest are the layer suite's (tests/layer/tst_layer_suite.cpp).
        QTest::newRow("Ctrl+M as X sends it")
            << int(Qt::Key_M) << int(Qt::ControlModifier) << "\r" << 13;
        // Outside the Basic Multilingual Plane: two UTF-16 units in Qt, one character typed.
        QTest::newRow("emoji") << 0 << 0 << QString::fromUtf8("\xF0\x9F\x98\x80") << int('?');
    }
    // Both rows expect exactly one call. Ctrl+M arrives with the text "\r" and gives 13. The emoji
    // is two UTF-16 units but one character, and as it does not fit a char the handler gets a
    // single '?'.
    void keyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, code);
        std::vector<int> seen;
        TObject* sender = nullptr;
        form->Edit.OnKeyPress = [&](TObject* Sender, char Key) {
            sender = Sender;
            // Through unsigned char, so that a code above 127 would compare as itself and not as a
            // negative number.
            seen.push_back(static_cast<unsigned char>(Key));
        };
        // Built by hand so that key, modifiers and text are just what the row says. sendEvent
        // returns after delivery, so `seen` is complete on the next line.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(edit(), &press);
        if (code < 0) {
            QVERIFY(seen.empty());
        } else {
            QCOMPARE(seen, std::vector<int>{code});
            QCOMPARE(sender, &form->Edit);
        }
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat"); // held down: the key's repeats
        QTest::addColumn<int>("clicks");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false << 1;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 1;
        // One press, three repeats and one release must still make a single click.
        QTest::newRow("held down: once") << int(Qt::Key_Return) << 0 << true << 1;
        QTest::newRow("Alt+Enter: no") << int(Qt::Key_Return) << int(Qt::AltModifier) << false << 0;
    }
    // Enter presses a focused button as a click does, the handler seeing the button as sender.
    void enterPressesTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(int, clicks);
        int seen = 0;
        form->Button.OnClick = [&](TObject* Sender) {
            // A failed QCOMPARE returns from the lambda only, so ++seen is skipped and the count
            // below fails as well.
            QCOMPARE(Sender, &form->Button);
            ++seen;
        };
        button()->setFocus();
        const auto held = Qt::KeyboardModifiers(modifiers);
        // Press and release are sent apart so that the repeats can fall between them.
        QTest::sendKeyEvent(QTest::KeyAction::Press, button(), Qt::Key(key), '\r', held);
        for (int i = 0; repeat && i < 3; ++i) {
            // The last argument marks the event as an auto-repeat, which is how Qt tells a held
            // key from a new press.
            QKeyEvent again(QEvent::KeyPress, key, held, "\r", true);
            QApplication::sendEvent(button(), &again);
        }
        QTest::sendKeyEvent(QTest::KeyAction::Release, button(), Qt::Key(key), '\r', held);
        QCOMPARE(seen, clicks);
        // In the edit box, Enter is the typed character's and presses nothing.
        std::vector<int> typed;
        form->Edit.OnKeyPress = [&](TObject*, char Key) { typed.push_back(Key); };
        edit()->setFocus();
        QTest::keyClick(edit(), Qt::Key_Return);
        QCOMPARE(typed, std::vector<int>{13});
        // Unchanged since the button part: Enter in the edit box must not reach the button's
        // handler.
        QCOMPARE(seen, clicks);
    }

    void labelSizesItselfToItsCaption() {
        QLabel* label = Child<QLabel>("TestForm", "Label");
        const std::string text = "A much longer caption than the label was laid out for";
        // The label must widen to hold the text while its top left corner stays at (10, 80), so it
        // grows to the right and over no neighbour's origin.
        form->Label.SetCaption(text);
        QCOMPARE(label->text(), QString::fromStdString(text));
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QCOMPARE(label->pos(), QPoint(10, 80));
        form->Label.SetCaption("");
        // Shrinking matters as much as growing: an empty caption must not keep the old width.
        QVERIFY(label->width() < 10);
        form->Label.SetCaption("<b>bold?</b>");
        // Captions are shown literally; with Qt's automatic format this one would be drawn as bold
        // text without its tags.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void exceptionInHandlerShowsErrorBoxAndGoesOn() {
        int calls = 0;
        form->Button.OnClick = [&](TObject*) {
            ++calls;
            // The exception must not travel through Qt's event delivery; the layer has to catch it
            // and turn it into a box.
            throw std::runtime_error("Disk on fire");
        };
        // In place before the clicks, because the box is modal and the click would not return
        // until something closed it.
        BoxCloser closer;
        QTest::mouseClick(button(), Qt::LeftButton);
        // The second click shows that the button and its handler still work after the first
        // failure.
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(calls, 2);
        QCOMPARE(closer.seen().size(), 2U);
        const SeenBox& box = closer.seen().front();
        // The full stop is added to the exception's text, by the rule errorBoxText checks below.
        QCOMPARE(box.text, QString("Disk on fire."));
        QCOMPARE(box.title, QString::fromStdString(Application().Title()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(box.applicationModal);
        QVERIFY(TopLevel("TestForm")->isVisible());
    }

    void messageBox() {
        BoxCloser closer;
        // Returns only when the box is closed, so the closer has to exist already.
        ShowMessage("Just so you know");
        QCOMPARE(closer.seen().size(), 1U);
        const SeenBox& box = closer.seen().front();
        QCOMPARE(box.text, QString("Just so you know"));
        QCOMPARE(box.title, QString::fromStdString(Application().Title()));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(box.applicationModal);
        // Centred on the screen, not over the window, to within rounding.
        QVERIFY(std::abs(box.centre.x() - box.screenCentre.x()) <= 2);
        QVERIFY(std::abs(box.centre.y() - box.screenCentre.y()) <= 2);
    }

    void oneMessageOnceTheHandlerReturns_data() {
        // Steps are separated by '|': Name=text sets a caption, '!' starts a text to be told after
        // the labels, and "throw" makes the handler fail. In the result each part is closed with a
        // full stop unless it ends in punctuation, so "Count=4" is told as "Count 4." and "Right!"
        // stays as it is.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("told"); // empty: nothing is told
        QTest::newRow("nothing set") << ""
                                     << "";
        QTest::newRow("a label not announced") << "Other=x"
                                               << "";
        QTest::newRow("in the form's order, not the handler's")
            << "Question=What now?|Count=3|Verdict=Right!"
            << "Right! Count 3. What now?";
        QTest::newRow("only what was set") << "Count=4"
                                           << "Count 4.";
        QTest::newRow("empty captions say nothing") << "Verdict=|Count="
                                                    << "";
        QTest::newRow("set twice, told once") << "Verdict=Yes|Verdict=No"
                                              << "No.";
        QTest::newRow("texts after the labels") << "!Saved|Verdict=No. Answer was: b"
                                                << "No. Answer was: b. Saved.";
        QTest::newRow("a failing handler: what it set first") << "Verdict=Half|throw|Count=9"
                                                              << "Half.";
    }
    // A click runs the steps in the handler. Nothing may be told while it runs; afterwards the
    // changes come as one message, shown once, or none at all if there is nothing to say.
    void oneMessageOnceTheHandlerReturns() {
        QFETCH(QString, steps);
        QFETCH(QString, told);
        TAnnouncingForm announcing;
        announcing.Show();
        QWidget* window = TopLevel("AnnouncingForm");
        QVERIFY(QTest::qWaitForWindowActive(window));
        QAccessibleInterface* notification = NotificationOf(window);
        QVERIFY(notification != nullptr);
        QCOMPARE(notification->state().invisible, true); // nothing told yet
        QCOMPARE(notification->state().focusable, false);
        const auto* widget = qobject_cast<QWidget*>(notification->object());
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->size(), QSize(0, 0)); // never drawn
        const ShowCounter shown(notification->object());
        // Keeps this value only if the handler throws, since Run then leaves before the assignment
        // below. An empty string means the handler reached its end with nothing told yet.
        QString toldDuring = "nothing";
        announcing.OnButton = [&] {
            announcing.Run(steps.toStdString());
            toldDuring = notification->text(QAccessible::Name);
        };
        BoxCloser closer;
        QTest::mouseClick(Child<QPushButton>("AnnouncingForm", "Button"), Qt::LeftButton);
        // The closer is there for the row that throws; in the others any box is an error.
        QCOMPARE(closer.seen().size(), steps.contains("throw") ? 1U : 0U);
        QCOMPARE(toldDuring, steps.contains("throw") ? "nothing" : "");
        // After an error box, once the window is active again; with no window manager here to
        // hand it back, as one does when a box closes, the test does.
        if (!window->isActiveWindow()) {
            QCOMPARE(shown.count(), 0);
            window->activateWindow();
        }
        // Retried because activating a window takes effect through the event loop, so the message
        // may come a little later.
        QTRY_COMPARE(shown.count(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty()) {
            QCOMPARE(notification->text(QAccessible::Name), told);
            QCOMPARE(notification->state().invisible, false);
        }
    }

    void eachMessageIsShownAfresh() {
        TAnnouncingForm announcing;
        announcing.Show();
        QWidget* window = TopLevel("AnnouncingForm");
        QVERIFY(QTest::qWaitForWindowActive(window));
        QAccessibleInterface* notification = NotificationOf(window);
        const ShowCounter shown(notification->object());
        announcing.OnButton = [&] { announcing.Run("Count=5"); };
        for (int clicks = 1; clicks <= 3; ++clicks) {
            QTest::mouseClick(Child<QPushButton>("AnnouncingForm", "Button"), Qt::LeftButton);
            // The same text three times must give three shows. A notification left visible, or one
            // refreshed only when its text changes, would stop at one. No wait is needed: the show
            // has happened by the time the click returns.
            QCOMPARE(shown.count(), clicks);
            QCOMPARE(notification->text(QAccessible::Name), QString("Count 5."));
        }
    }

    void aMessageWaitsForItsWindowAndFocus() {
        TAnnouncingForm announcing;
        announcing.Show();
        QWidget* window = TopLevel("AnnouncingForm");
        QVERIFY(QTest::qWaitForWindowActive(window));
        QAccessibleInterface* notification = NotificationOf(window);
        const ShowCounter shown(notification->object());
        const FocusAtShow focusAtShow(notification->object());
        // Another window is active (a message box just closing, say): the message waits.
        QWidget* other = TopLevel("TestForm");
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        announcing.OnButton = [&] { announcing.Run("Verdict=Later"); };
        // QTest delivers the click straight to the widget, so the handler runs although its window
        // is not the active one.
        QTest::mouseClick(Child<QPushButton>("AnnouncingForm", "Button"), Qt::LeftButton);
        QCOMPARE(shown.count(), 0);
        window->activateWindow();
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(notification->text(QAccessible::Name), QString("Later."));
        // Told after the focus came back, so what a screen reader says for it comes first.
        QCOMPARE(focusAtShow.focus, Child<QPushButton>("AnnouncingForm", "Button"));
    }

    // The rows describe one rule: a full stop is added when the last byte sorts above '.', which
    // is 0x2E. So '/' (0x2F), digits, letters and the bytes of non-ASCII characters get one; space
    // (0x20), '!' (0x21), ',' (0x2C) and '.' itself do not. An empty message stays empty.
    void errorBoxText_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letter") << QByteArray("File access denied")
                                << QByteArray("File access denied.");
        QTest::newRow("digit") << QByteArray("I/O error 28") << QByteArray("I/O error 28.");
        QTest::newRow("slash sorts above") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("exclamation") << QByteArray("Oops!") << QByteArray("Oops!");
        QTest::newRow("comma") << QByteArray("x,") << QByteArray("x,");
        QTest::newRow("trailing space") << QByteArray("x ") << QByteArray("x ");
        QTest::newRow("non-ASCII last") << QByteArray("caf\xC3\xA9") << QByteArray("caf\xC3\xA9.");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void errorBoxText() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        // Compared as bytes, so the non-ASCII row is checked exactly as it is encoded.
        QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), shown);
    }

    // The name is cut at its first full stop, its first character is kept and the rest is lowered:
    // "MELQUIZ.EXE" becomes "MELQUIZ", then "Melquiz". With ".hidden" the cut falls at the start
    // and leaves nothing. The first character is a whole code point, not a byte: in the four-byte
    // row U+10400 is kept while U+10401 becomes U+10429.
    void applicationTitle_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::newRow("bare") << "Melquiz"
                              << "Melquiz";
        QTest::newRow("cut at first full stop") << "MELQUIZ.EXE"
                                                << "Melquiz";
        QTest::newRow("several dots") << "My.Quiz.bin"
                                      << "My";
        QTest::newRow("first kept as it is") << "melQuiz"
                                             << "melquiz";
        QTest::newRow("dot file") << ".hidden"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a symlink's kind of name") << "my.quiz.app"
                                                  << "my";
        QTest::newRow("every UTF-8 letter") << "\u00c9COLE \u00c5\u00d1O.bin"
                                            << "\u00c9cole \u00e5\u00f1o";
        QTest::newRow("non-Latin letters")
            << "\u0391\u0398\u0397\u039d\u0391 \u041c\u041e\u0421\u041a\u0412\u0410"
            << "\u0391\u03b8\u03b7\u03bd\u03b1 \u043c\u043e\u0441\u043a\u0432\u0430";
        QTest::newRow("a first letter of four bytes") << "\U00010400\U00010401X"
                                                      << "\U00010400\U00010429x";
        QTest::newRow("first kept even in lower case") << "\u00e9COLE"
                                                       << "\u00e9cole";
    }
    void applicationTitle() {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QCOMPARE(QString::fromStdString(ApplicationTitle(fileName.toStdString())), title);
    }

    // Bytes that are not UTF-8 stay as they are; the letters around them are still lowered.
    void applicationTitleOfInvalidUtf8() {
        // The literals are split after \xFF because a hex escape takes in every hex digit that
        // follows, and the E would become part of it. The trailing \xC3 opens a two-byte character
        // that never comes, so it must be kept without reading past the end. Compared as
        // std::string, since QString would replace the bad bytes.
        QCOMPARE(ApplicationTitle("M\xFF"
                                  "ELQ\xC3"),
                 std::string("M\xFF"
                             "elq\xC3"));
        // The bad byte takes the place of the first character, so the Q after it is lowered.
        QCOMPARE(ApplicationTitle("\xFFQUIZ"), std::string("\xFFquiz"));
    }
};

MELQUIZ_TEST_MAIN(TestLayer)
#include "tst_layer.moc"
