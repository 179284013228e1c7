#include "TestSupport.h"

#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Dialogs.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {
class TTestForm : public TForm {
public:
    TTestForm()
        : TForm("TestForm") {
        SetBounds(10, 10, 300, 200);
        Edit.SetBounds(10, 10, 150, 21);
        Button.SetBounds(10, 40, 75, 25);
        Button.SetCaption("&Quit");
        Label.SetBounds(10, 80, 20, 13);
    }
    TEdit Edit{*this, "Edit"};
    TButton Button{*this, "Button"};
    TLabel Label{*this, "Label"};
};
} // namespace

class TestLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestForm> form;
    QLineEdit* edit() const { return Child<QLineEdit>("TestForm", "Edit"); }
    QPushButton* button() const { return Child<QPushButton>("TestForm", "Button"); }

private slots:
    void init() {
        form = std::make_unique<TTestForm>();
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(TopLevel("TestForm")));
    }
    void cleanup() { form.reset(); }

    void keyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code"); // -1: no character reaches the handler
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "\r" << 13;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << 13;
        QTest::newRow("Ctrl+M as Qt sends it")
            << int(Qt::Key_M) << int(Qt::ControlModifier) << "m" << 13;
        QTest::newRow("Ctrl+M as X sends it")
            << int(Qt::Key_M) << int(Qt::ControlModifier) << "\r" << 13;
        QTest::newRow("letter") << int(Qt::Key_B) << 0 << "b" << int('b');
        QTest::newRow("Shift+letter")
            << int(Qt::Key_B) << int(Qt::ShiftModifier) << "B" << int('B');
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7" << int('7');
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << int(' ');
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << 8;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "\r" << 13;
        QTest::newRow("Ctrl+Enter types a line feed")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\r" << 10;
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << "\r" << 10;
        QTest::newRow("Alt+Enter types nothing")
            << int(Qt::Key_Return) << int(Qt::AltModifier) << "\r" << -1;
        QTest::newRow("Alt+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << "\r" << -1;
        QTest::newRow("non-ASCII letter") << int(Qt::Key_Eacute) << 0 << "\u00e9" << int('?');
        // Outside the Basic Multilingual Plane: two UTF-16 units in Qt, one character typed.
        QTest::newRow("emoji") << 0 << 0 << QString::fromUtf8("\xF0\x9F\x98\x80") << int('?');
        QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << "" << -1;
        QTest::newRow("Alt+letter") << int(Qt::Key_X) << int(Qt::AltModifier) << "x" << -1;
    }
    void keyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, code);
        std::vector<int> seen;
        TObject* sender = nullptr;
        form->Edit.OnKeyPress = [&](TObject* Sender, char Key) {
            sender = Sender;
            seen.push_back(static_cast<unsigned char>(Key));
        };
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(edit(), &press);
        if (code < 0) {
            QVERIFY(seen.empty());
        } else {
            QCOMPARE(seen, std::vector<int>{code});
            QCOMPARE(sender, &form->Edit);
        }
    }

    void firstInTabOrderTakesTheFocus() {
        form = std::make_unique<TTestForm>();
        form->SetTabOrder({&form->Button, &form->Edit}); // not the order they were made in
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(TopLevel("TestForm")));
        QCOMPARE(QApplication::focusWidget(), button());
        QTest::keyClick(button(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit());
    }

    void keyPressComesBeforeTheBoxActs() {
        std::string textSeen = "unset";
        form->Edit.SetText("ab");
        form->Edit.OnKeyPress = [&](TObject*, char) { textSeen = form->Edit.Text(); };
        QTest::keyClick(edit(), Qt::Key_C);
        QCOMPARE(textSeen, std::string("ab"));
        QCOMPARE(form->Edit.Text(), std::string("abc")); // and the box then acts as usual
    }

    void textRoundTrips_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("berlin");
        QTest::newRow("utf-8") << QByteArray("M\xC3\xBCnchen \xE2\x82\xAC");
    }
    void textRoundTrips() {
        QFETCH(QByteArray, text);
        form->Edit.SetText(text.toStdString());
        QCOMPARE(QByteArray::fromStdString(form->Edit.Text()), text);
    }

    void enabledRoundTrips() {
        form->Button.SetEnabled(false);
        QVERIFY(!form->Button.Enabled());
        QVERIFY(!button()->isEnabled());
        form->Button.SetEnabled(true);
        QVERIFY(form->Button.Enabled());
    }

    void disabledControlsTakeNoInput() {
        int clicks = 0;
        form->Button.OnClick = [&](TObject*) { ++clicks; };
        form->Button.SetEnabled(false);
        QTest::mouseClick(button(), Qt::LeftButton);
        form->Edit.SetEnabled(false);
        QTest::keyClicks(edit(), "x");
        QCOMPARE(clicks, 0);
        QCOMPARE(form->Edit.Text(), std::string());
    }

    void buttonClicksByMouseSpaceAndAccelerator() {
        int clicks = 0;
        TObject* sender = nullptr;
        form->Button.OnClick = [&](TObject* Sender) {
            ++clicks;
            sender = Sender;
        };
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(sender, &form->Button);
        button()->setFocus();
        QTest::keyClick(button(), Qt::Key_Space);
        QCOMPARE(clicks, 2);
        edit()->setFocus();
        QTest::keyClick(edit(), Qt::Key_Q, Qt::AltModifier);
        QTRY_COMPARE(clicks, 3); // an accelerator animates the press before it clicks
        QCOMPARE(form->Edit.Text(), std::string()); // Alt+Q typed nothing
    }

    void labelSizesItselfToItsCaption() {
        QLabel* label = Child<QLabel>("TestForm", "Label");
        const std::string text = "A much longer caption than the label was laid out for";
        form->Label.SetCaption(text);
        QCOMPARE(label->text(), QString::fromStdString(text));
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QCOMPARE(label->pos(), QPoint(10, 80));
        form->Label.SetCaption("");
        QVERIFY(label->width() < 10);
        form->Label.SetCaption("<b>bold?</b>");
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void terminateLetsTheHandlerFinish() {
        bool ranToEnd = false;
        form->Button.OnClick = [&](TObject*) {
            Application().Terminate();
            ranToEnd = true; // still runs: the loop ends only when the handler returns
        };
        const int status = ExecLoop([this] { QTest::mouseClick(button(), Qt::LeftButton); });
        QCOMPARE(status, 0);
        QVERIFY(ranToEnd);
    }

    void exceptionInHandlerShowsErrorBoxAndGoesOn() {
        int calls = 0;
        form->Button.OnClick = [&](TObject*) {
            ++calls;
            throw std::runtime_error("Disk on fire");
        };
        BoxCloser closer;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(calls, 2);
        QCOMPARE(closer.seen().size(), 2U);
        const SeenBox& box = closer.seen().front();
        QCOMPARE(box.text, QString("Disk on fire."));
        QCOMPARE(box.title, QString::fromStdString(Application().Title()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(box.applicationModal);
        QVERIFY(TopLevel("TestForm")->isVisible());
    }

    void exceptionInOnCreateIsShownToo() {
        BoxCloser closer;
        form->OnCreate = [](TObject*) { throw std::runtime_error("No quiz today"); };
        form->DoCreate();
        QCOMPARE(closer.seen().size(), 1U);
        QCOMPARE(closer.seen().front().text, QString("No quiz today."));
    }

    void messageBox() {
        BoxCloser closer;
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
        QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), shown);
    }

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
        QCOMPARE(ApplicationTitle("M\xFF"
                                  "ELQ\xC3"),
                 std::string("M\xFF"
                             "elq\xC3"));
        QCOMPARE(ApplicationTitle("\xFFQUIZ"), std::string("\xFFquiz"));
    }
};

MELQUIZ_TEST_MAIN(TestLayer)
#include "tst_layer.moc"
