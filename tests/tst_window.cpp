/*
 * Drives a complete quiz window through Qt and checks what a user would see, type or be told by a
 * screen reader. Each test builds its own QuizWindow, finds widgets by object name and compares
 * geometry, captions, focus or accessibility data; table-driven tests take their rows from the
 * slot of the same name ending in _data. Tests that depend on focus or painting first show the
 * form and wait until it is active or exposed. Steps that may end the application run inside
 * ExecLoop, whose result is then compared. The clock and the application palette belong to the
 * whole process, so a test that changes them must not leave them changed.
 */
#include "WindowFixture.h"

#include "rtl/Random.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>

#include <chrono>
#include <set>

using namespace std::chrono;

namespace {
// The time that fixedClock() returns. It is read at each call, so a new value moves the clock
// without another SetClock().
system_clock::time_point fixedNow;
system_clock::time_point fixedClock() {
    return fixedNow;
}

// The same ten labels as the QLabel rows of controlsAsLaidOut_data(); a new label belongs in both.
// They are plain C strings because QVERIFY2 takes the name as its failure message.
const char* const labelNames[] = {"laQuestion", "laMessages",        "laUser",
                                  "laQsDone",   "laScore",           "laTxtQsDone",
                                  "laTxtScore", "laDebugAidWarning", "laDebugAidWarning2",
                                  "Label1"};
} // namespace

// Qt Test runs the private slots as tests in the order of their declaration, except cleanup() and
// the _data slots. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test and every data row, even when a failed check has
    // returned early, so fixedClock() never stays installed for the next test.
    void cleanup() { SetClock(nullptr); }

    // One row for each of the thirteen controls; QRect takes x, y, width and height. Labels fit
    // their text, so their design width is not compared.
    void controlsAsLaidOut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("design"); // labels: only the top-left corner and the height
        QTest::addColumn<QString>("text"); // empty: set at start-up, checked elsewhere
        QTest::newRow("Label1") << "Label1"
                                << "QLabel" << QRect(32, 16, 295, 16) << "";
        QTest::newRow("laUser") << "laUser"
                                << "QLabel" << QRect(32, 40, 30, 13) << "";
        QTest::newRow("laQuestion") << "laQuestion"
                                    << "QLabel" << QRect(32, 64, 50, 13) << "";
        QTest::newRow("eUsersAnswer") << "eUsersAnswer"
                                      << "QLineEdit" << QRect(32, 88, 177, 21) << "";
        QTest::newRow("laMessages") << "laMessages"
                                    << "QLabel" << QRect(32, 128, 56, 13) << "";
        QTest::newRow("laTxtQsDone") << "laTxtQsDone"
                                     << "QLabel" << QRect(32, 168, 42, 13) << "Qs Done";
        QTest::newRow("laTxtScore") << "laTxtScore"
                                    << "QLabel" << QRect(128, 169, 28, 13) << "Score";
        QTest::newRow("laQsDone") << "laQsDone"
                                  << "QLabel" << QRect(40, 184, 47, 13) << "";
        QTest::newRow("laScore") << "laScore"
                                 << "QLabel" << QRect(136, 184, 36, 13) << "";
        QTest::newRow("buSaveScore") << "buSaveScore"
                                     << "QPushButton" << QRect(40, 216, 75, 25) << "Save Score";
        // The ampersand is part of the button's text and makes Alt+Q its shortcut, which
        // keyboardAlone() uses.
        QTest::newRow("buQuit") << "buQuit"
                                << "QPushButton" << QRect(136, 216, 73, 25) << "&Quit";
        QTest::newRow("laDebugAidWarning")
            << "laDebugAidWarning"
            << "QLabel" << QRect(24, 256, 345, 13)
            << "N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the";
        QTest::newRow("laDebugAidWarning2")
            << "laDebugAidWarning2"
            << "QLabel" << QRect(24, 272, 328, 13)
            << "true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert.";
    }
    void controlsAsLaidOut() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, design);
        QFETCH(QString, text);
        QuizWindow quiz;
        // findChild() searches the whole tree below the window, so the parent is checked
        // separately: positions are relative to the parent and mean nothing against the design if
        // it is another widget.
        QWidget* control = quiz.window()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->metaObject()->className(), kind);
        QCOMPARE(control->parentWidget(), quiz.window());
        QCOMPARE(control->pos(), design.topLeft());
        if (kind == "QLabel") {
            // A label is as high as its font's line: 13 for the window's font, as designed.
            QVERIFY(control->height() >= control->fontMetrics().height());
            // Label1 has a larger font, 13 pixels against the window's 11 (see windowItself()), so
            // only the lower bound above is checked for it.
            if (name != "Label1")
                QCOMPARE(control->height(), design.height());
            // An empty text in the row means "not compared here", not "must be empty".
            if (!text.isEmpty())
                QCOMPARE(quiz.caption(qPrintable(name)), text);
        } else {
            QCOMPARE(control->geometry(), design);
            // The cast gives null for the line edit, so its text column is not used.
            if (auto* button = qobject_cast<QPushButton*>(control))
                QCOMPARE(button->text(), text);
        }
    }

    void thirteenControlsAndOneOnlyScreenReadersSee() {
        QuizWindow quiz;
        // Direct children only, so that widgets nested inside a control would not be counted.
        const auto children =
            quiz.window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // The thirteen rows of controlsAsLaidOut_data() and the notification widget. Adding a
        // control changes this number.
        QCOMPARE(children.size(), 14);
        // The one that is not among the controls above tells screen readers their messages.
        QAccessibleInterface* notification = NotificationOf(quiz.window());
        QVERIFY(notification != nullptr);
        const auto* unseen = qobject_cast<QWidget*>(notification->object());
        QVERIFY(unseen != nullptr);
        QVERIFY(children.contains(unseen));
        // With no size and no focus policy it takes up no room in the layout and Tab never stops
        // at it.
        QCOMPARE(unseen->size(), QSize(0, 0));
        QCOMPARE(unseen->focusPolicy(), Qt::NoFocus);
    }

    void windowItself() {
        QuizWindow quiz;
        QWidget* window = quiz.window();
        QCOMPARE(window->windowTitle(), QString("MelquizF1"));
        QCOMPARE(window->pos(), QPoint(192, 114)); // no window manager here: no frame
        QCOMPARE(window->size(), QSize(399, 343));
        // The window is painted in the button face colour, not in the palette's usual window
        // colour.
        QCOMPARE(window->palette().color(QPalette::Window),
                 window->palette().color(QPalette::Button));
        QVERIFY(window->autoFillBackground());
        // QFontInfo tells which font is really in use, whereas QFont would only repeat the
        // request. If the family were replaced by another, the heights and widths compared in
        // other tests could shift too.
        QCOMPARE(QFontInfo(window->font()).pixelSize(), 11);
        QCOMPARE(QFontInfo(quiz.label("Label1")->font()).pixelSize(), 13);
        QCOMPARE(QFontInfo(window->font()).family(), QString("Liberation Sans"));
    }

    // The desktop switches palettes while the quiz runs: the window takes the new button face.
    void backgroundFollowsANewPalette() {
        QuizWindow quiz;
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        // Kept so that the palette can be put back at the end, which also gives a second change to
        // observe.
        const QPalette before = QApplication::palette();
        QPalette desktop = before;
        desktop.setColor(QPalette::Button, QColor(0xC0, 0x80, 0x40));
        // Deliberately different from the button colour: a window that followed the Window role
        // would show this one and fail.
        desktop.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
        QApplication::setPalette(desktop);
        const auto background = [&] { // beside the controls
            // The pixel at (2, 2) is left of the leftmost control (x 24) and above the topmost one
            // (y 16), so only background is read.
            return quiz.window()->grab(QRect(2, 2, 1, 1)).toImage().pixelColor(0, 0);
        };
        QTRY_COMPARE(background(), QColor(0xC0, 0x80, 0x40)); // the change arrives as an event
        QCOMPARE(quiz.window()->palette().color(QPalette::Window), QColor(0xC0, 0x80, 0x40));
        QApplication::setPalette(before);
        QTRY_COMPARE(background(), before.color(QPalette::Button));
    }

    void tabOrderAndFirstFocus() {
        QuizWindow quiz;
        quiz.form->Show();
        // The focus widget is only set once the window is active, so being exposed is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(quiz.window()));
        QCOMPARE(QApplication::focusWidget(), quiz.answerBox());
        QTest::keyClick(quiz.answerBox(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), quiz.button("buQuit"));
        // Save Score is disabled at start, so Tab skips it back round to the answer box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), quiz.answerBox());
        // Enabled directly, without answering a question, to test the order alone: answer box,
        // Quit, Save Score.
        quiz.form->buSaveScore.SetEnabled(true);
        QTest::keyClick(quiz.answerBox(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), quiz.button("buSaveScore"));
    }

    void everyLabelLiesInsideTheClientArea() {
        // The long name makes laUser much wider than its 30 pixels in the design, so the label has
        // to grow and still stay inside the window.
        QuizWindow quiz({"A fairly long player name"});
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        const QRect client = quiz.window()->rect();
        for (const char* name : labelNames) {
            QLabel* label = quiz.label(name);
            // The width of the text on a single line; a narrower label would cut it off.
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(label->width() >= textWidth, name);
            QVERIFY2(client.contains(label->geometry()), name);
        }
    }

    void startUpState_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("nameLine");
        QTest::newRow("no argument") << QStringList{} << "User's name: FromHardCode";
        QTest::newRow("one") << QStringList{"Ann"} << "User's name: Ann";
        QTest::newRow("only the first is used") << QStringList{"Ann", "Lee"} << "User's name: Ann";
        QTest::newRow("one with a space") << QStringList{"Ann Lee"} << "User's name: Ann Lee";
        // An empty argument still counts as given: the name is empty and does not fall back to
        // FromHardCode.
        QTest::newRow("empty argument") << QStringList{""} << "User's name: ";
        QTest::newRow("kept as typed") << QStringList{"  aNN "} << "User's name:   aNN ";
        QTest::newRow("markup is text") << QStringList{"<b>Ann</b>"} << "User's name: <b>Ann</b>";
    }
    void startUpState() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, nameLine);
        QuizWindow quiz(Arguments(arguments));
        QCOMPARE(quiz.caption("laUser"), nameLine);
        // The first question depends on the time, so the test can only require that it is one of
        // the known ones.
        QVERIFY(QuestionTexts().contains(quiz.caption("laQuestion")));
        QCOMPARE(quiz.caption("laQsDone"), QString("0"));
        QCOMPARE(quiz.caption("laScore"), QString("0"));
        QCOMPARE(quiz.caption("laMessages"), QString());
        QCOMPARE(quiz.answerBox()->text(), QString());
        QVERIFY(quiz.answerBox()->isEnabled());
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QVERIFY(quiz.button("buQuit")->isEnabled());
    }

    void firstQuestionFollowsTheClock() {
        // The same time of day on two dates gives the same question; over many times of day
        // every question comes up.
        std::set<QString> seen;
        for (int ms = 0; ms < 200; ++ms) {
            // Here ms counts steps of 7919 ms. The last one, 199 * 7919 = 1575881 ms, is a little
            // over 26 minutes after 08:00, so the times vary in seconds and milliseconds but stay
            // within one day.
            fixedNow = sys_days{2026y / January / 5} + 8h + milliseconds(ms * 7919);
            SetClock(fixedClock);
            // The temporary window is gone at the end of the statement, so the next one starts
            // afresh.
            const QString first = QuizWindow().caption("laQuestion");
            // Whole days leave the time of day as it is: 5 January 2026 becomes 9 February 2027.
            fixedNow += days(400);
            QCOMPARE(QuizWindow().caption("laQuestion"), first);
            seen.insert(first);
        }
        // The set drops repeats, so its size is the number of different questions that came up in
        // 200 starts.
        QCOMPARE(seen.size(), 5U);
    }

    // Actions: r a right answer, w a wrong one, S Save Score from the keyboard (Shift+Tab to it,
    // Space). In what is told, %A stands for the last question's answer, %Q for the new question.
    void whatScreenReadersSee_data() {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("verdict");
        // For qsDone and score the rows give the accessible name, which joins title and number
        // ("Qs Done 0"), while the label itself shows only "0". The column toSave tells whether
        // Save Score is enabled at the end.
        QTest::addColumn<QString>("qsDone");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("toSave");
        QTest::addColumn<QString>("told");
        QTest::newRow("start-up") << ""
                                  << ""
                                  << "Qs Done 0"
                                  << "Score 0" << false << "Qs Done 0. Score 0. %Q";
        QTest::newRow("a right answer")
            << "r"
            << "Right! Good!"
            << "Qs Done 1"
            << "Score 20" << true << "Right! Good! Qs Done 1. Score 20. %Q";
        QTest::newRow("a wrong answer")
            << "w"
            << "No. Answer was: %A"
            << "Qs Done 1"
            << "Score 0" << true << "No. Answer was: %A. Qs Done 1. Score 0. %Q";
        QTest::newRow("a wrong answer after a right one")
            << "rw"
            << "No. Answer was: %A"
            << "Qs Done 2"
            << "Score 20" << true << "No. Answer was: %A. Qs Done 2. Score 20. %Q";
        // Saving changes only what is told and disables the button; the verdict on the last answer
        // stays in its label.
        QTest::newRow("a save") << "rS"
                                << "Right! Good!"
                                << "Qs Done 1"
                                << "Score 20" << false << "Score saved.";
        // The score runs 20, 20, 40, 60, 60. The fifth answer ends the quiz, so the message closes
        // with the save instead of a new question.
        QTest::newRow("the fifth answer")
            << "rwrrw"
            << "No. Answer was: %A"
            << "Qs Done 5"
            << "Score 60" << true << "No. Answer was: %A. Qs Done 5. Score 60. Score saved.";
    }
    void whatScreenReadersSee() {
        QFETCH(QString, actions);
        QFETCH(QString, verdict);
        QFETCH(QString, qsDone);
        QFETCH(QString, score);
        QFETCH(bool, toSave);
        QFETCH(QString, told);
        // Saving writes Score.txt to the current directory. Declared before the window, this
        // object also outlives it.
        TempCwd cwd;
        QuizWindow quiz({"Ann"});
        QAccessibleInterface* notification = NotificationOf(quiz.window());
        QVERIFY(notification != nullptr);
        // Must exist before Show(), or the start-up message would be missed in the count.
        const ShowCounter shown(notification->object());
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowActive(quiz.window()));
        QString answer;
        const int status = ExecLoop([&] {
            for (const QChar action : actions) {
                if (action == 'S') {
                    // Shift+Tab from the answer box wraps round to Save Score, the last in the tab
                    // order. A disabled button would be skipped, so an S in a row must follow an
                    // answer.
                    QTest::keyClick(quiz.answerBox(), Qt::Key_Backtab, Qt::ShiftModifier);
                    QCOMPARE(QApplication::focusWidget(), quiz.button("buSaveScore"));
                    QTest::keyClick(quiz.button("buSaveScore"), Qt::Key_Space);
                    continue;
                }
                // Taken before answering, because an answer brings the next question. After the
                // loop it holds the answer to the last question asked.
                answer = QuizWindow::RightAnswerFor(quiz.question());
                action == 'r' ? quiz.answerRight() : quiz.answerWrong();
            }
        });
        // Only the fifth answer ends the loop by itself. The size counts an S as well, so this
        // holds as long as no row of five actions contains one.
        QCOMPARE(status, actions.size() == 5 ? 0 : StillRunning);
        verdict.replace("%A", answer);
        // The placeholders are filled in after the run, since the questions are not known when the
        // rows are written.
        told.replace("%A", answer).replace("%Q", quiz.question());

        auto check = [&](const char* name, QAccessible::Role role, const QString& accessibleName) {
            QAccessibleInterface* face =
                QAccessible::queryAccessibleInterface(quiz.window()->findChild<QWidget*>(name));
            QVERIFY2(face != nullptr, name);
            QCOMPARE(face->role(), role);
            QCOMPARE(face->text(QAccessible::Name), accessibleName);
        };
        check("eUsersAnswer", QAccessible::EditableText, "Answer");
        check("laQuestion", QAccessible::StaticText, quiz.question());
        check("laMessages", QAccessible::StaticText, verdict);
        check("laQsDone", QAccessible::StaticText, qsDone);
        check("laScore", QAccessible::StaticText, score);
        check("buQuit", QAccessible::Button, "Quit");
        check("buSaveScore", QAccessible::Button, "Save Score");
        const auto* answerBox = QAccessible::queryAccessibleInterface(quiz.answerBox());
        QCOMPARE(answerBox->text(QAccessible::Value), quiz.answerBox()->text());
        QCOMPARE(answerBox->state().focused, true); // the focus stays in the answer box
        QCOMPARE(
            QAccessible::queryAccessibleInterface(quiz.button("buSaveScore"))->state().disabled,
            !toSave);

        // One message for each action and one at start-up, each shown afresh.
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->text(QAccessible::Name), told);
        QCOMPARE(notification->state().invisible, false);
        // For "rS" that makes three: start-up, the answer and the save.
        QCOMPARE(shown.count(), actions.size() + 1);
    }

    void keyboardAlone() {
        QuizWindow quiz({"Ann"});
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowActive(quiz.window()));
        quiz.answerRight(); // Save Score is enabled from now on
        QCOMPARE(QApplication::focusWidget(), quiz.answerBox());
        // The stops expected after each key press, starting from the answer box and ending there
        // again, so both directions are followed for a full round.
        const QWidget* forward[] = {quiz.button("buQuit"), quiz.button("buSaveScore"),
                                    quiz.answerBox()};
        for (const QWidget* next : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        const QWidget* backward[] = {quiz.button("buSaveScore"), quiz.button("buQuit"),
                                     quiz.answerBox()};
        for (const QWidget* next : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Space presses the focused button: Save Score saves and disables itself.
        TempCwd cwd;
        // The round above ended at the answer box, so one step back reaches Save Score.
        QTest::keyClick(quiz.answerBox(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), quiz.button("buSaveScore"));
        QTest::keyClick(quiz.button("buSaveScore"), Qt::Key_Space);
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        // The whole listing is compared, so any further file left behind by the save would fail
        // too.
        QCOMPARE(EntriesOf(cwd), QStringList{"Score.txt"});
        // Alt+Q quits from anywhere in the window.
        const int status = ExecLoop([&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
            // The accelerator shows the press for a moment before it clicks.
            QVERIFY(QTest::qWaitFor([] { return Application().Terminated(); }, 5000));
        });
        QCOMPARE(status, 0);
    }

    void closingTheWindowEndsTheLoop() {
        QuizWindow quiz;
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        // Closing the window has to end the loop with status 0, the same result as quitting with
        // Alt+Q.
        QCOMPARE(ExecLoop([&] { quiz.window()->close(); }, LoopEnd::Any), 0);
    }
};

MELQUIZ_TEST_MAIN(TestWindow)
#include "tst_window.moc"
