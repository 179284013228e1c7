#include "WindowFixture.h"

#include "rtl/posix/Sys.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {
const QString germany = "What is the capital of Germany?";
const QString reminder = "For debugging, the \"right\" answers have been set to just the first "
                         "letter of the real answer. And lower case will do.";

// Counts the files the save has put in place, through the hook that could make it fail.
struct SaveCounter {
    int saves = 0;
    ScopedFaultHook hook{[this](TSysCall call) {
        if (call == TSysCall::Rename)
            ++saves;
        return 0;
    }};
};
} // namespace

class TestPlay : public QObject {
    Q_OBJECT

    std::unique_ptr<TempCwd> cwd;

private slots:
    void init() { cwd = std::make_unique<TempCwd>(); }
    void cleanup() {
        cwd.reset();
        SetClock(nullptr);
    }

    void oneAnswer_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("confirm");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("reminder");
        QTest::addColumn<bool>("right");
        QTest::newRow("empty") << "" << int(Qt::Key_Return) << 0 << false << false;
        QTest::newRow("lower case") << "b" << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("upper case is lowered") << "B" << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("whole word") << "Berlin" << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("leading space") << " b" << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("trailing space") << "b " << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("one accented letter")
            << "\u00e9" << int(Qt::Key_Return) << 0 << false << false;
        QTest::newRow("other letter") << "m" << int(Qt::Key_Return) << 0 << false << false;
        QTest::newRow("keypad Enter")
            << "b" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
        QTest::newRow("Ctrl+M") << "b" << int(Qt::Key_M) << int(Qt::ControlModifier) << false
                                << true;
    }
    void oneAnswer() {
        QFETCH(QString, typed);
        QFETCH(int, confirm);
        QFETCH(int, modifiers);
        QFETCH(bool, reminder);
        QFETCH(bool, right);
        QuizWindow quiz = WindowAsking(germany);
        BoxCloser closer;
        quiz.answer(typed, Qt::Key(confirm), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(closer.seen().size(), reminder ? 1U : 0U);
        if (reminder) {
            QCOMPARE(closer.seen().front().text, ::reminder);
            QCOMPARE(closer.seen().front().icon, QMessageBox::NoIcon);
        }
        QCOMPARE(quiz.caption("laMessages"), right ? "Right! Good!" : "No. Answer was: b");
        QCOMPARE(quiz.caption("laScore"), right ? "20" : "0");
        QCOMPARE(quiz.caption("laQsDone"), QString("1"));
        QVERIFY(quiz.button("buSaveScore")->isEnabled());
        // The next question is armed.
        QVERIFY(QuestionTexts().contains(quiz.question()));
        QCOMPARE(quiz.answerBox()->text(), QString());
        QVERIFY(quiz.answerBox()->isEnabled());
        QVERIFY(cwd->entries().isEmpty()); // answering saves nothing
    }

    void hugePastedAnswer() {
        QuizWindow quiz = WindowAsking(germany);
        quiz.answerBox()->insert(QString(100'000, 'B'));
        BoxCloser closer;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(quiz.answerBox(), Qt::Key_Return);
        const qint64 elapsed = timer.nsecsElapsed();
        QCOMPARE(closer.seen().size(), 1U);
        QCOMPARE(quiz.caption("laMessages"), QString("No. Answer was: b"));
        QCOMPARE(quiz.caption("laQsDone"), QString("1"));
        qInfo("a 100,000-character answer took %.1f ms from Enter to the next question, "
              "the reminder box included",
              static_cast<double>(elapsed) / 1e6);
    }

    void otherKeysOnlyEdit() {
        QuizWindow quiz = WindowAsking(germany);
        QTest::keyClicks(quiz.answerBox(), "bcd");
        QTest::keyClick(quiz.answerBox(), Qt::Key_Backspace);
        QTest::keyClick(quiz.answerBox(), Qt::Key_Home);
        QTest::keyClick(quiz.answerBox(), Qt::Key_Delete);
        QTest::keyClick(quiz.answerBox(), Qt::Key_J, Qt::ControlModifier);
        QTest::keyClick(quiz.answerBox(), Qt::Key_Escape);
        QTest::keyClick(quiz.answerBox(), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(quiz.answerBox()->text(), QString("c"));
        QCOMPARE(quiz.question(), germany);
        QCOMPARE(quiz.caption("laQsDone"), QString("0"));
        QCOMPARE(quiz.caption("laMessages"), QString());
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
    }

    void countersFollowEachAnswer() {
        QuizWindow quiz;
        const bool rights[] = {true, false, true, true};
        int score = 0;
        for (int i = 0; i < 4; ++i) {
            if (rights[i]) {
                quiz.answerRight();
                score += 20;
            } else {
                quiz.answerWrong();
            }
            QCOMPARE(quiz.caption("laQsDone"), QString::number(i + 1));
            QCOMPARE(quiz.caption("laScore"), QString::number(score));
            if (rights[i])
                QCOMPARE(quiz.caption("laMessages"), QString("Right! Good!"));
            else
                QVERIFY(quiz.caption("laMessages").startsWith("No. Answer was: "));
        }
    }

    // A game is a sequence of actions: r a right answer, w a wrong one, S Save Score, Q Quit.
    void games_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QByteArray>("file"); // empty: no Score.txt
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("ends");
        QTest::newRow("five answers, no save")
            << QStringList{"Ann"} << "rwrwr" << QByteArray("Ann made a score of 60\r\n") << 1
            << true;
        QTest::newRow("save after the fourth, then the fifth")
            << QStringList{"Ann"} << "rrrwSr" << QByteArray("Ann made a score of 60\r\n") << 1
            << true;
        QTest::newRow("quit before any answer")
            << QStringList{"Ann"} << "Q" << QByteArray() << 0 << true;
        QTest::newRow("save before any answer")
            << QStringList{"Ann"} << "S" << QByteArray() << 0 << false;
        QTest::newRow("quit with an unsaved score")
            << QStringList{"Ann"} << "rwQ" << QByteArray("Ann made a score of 20\r\n") << 1 << true;
        QTest::newRow("save then quit writes once")
            << QStringList{"Ann"} << "rwSQ" << QByteArray("Ann made a score of 20\r\n") << 1
            << true;
        QTest::newRow("two saves keep only the second")
            << QStringList{"Ann"} << "rSrS" << QByteArray("Ann made a score of 40\r\n") << 2
            << false;
        QTest::newRow("no name given")
            << QStringList{} << "rwS" << QByteArray("FromHardCode made a score of 20\r\n") << 1
            << false;
        QTest::newRow("a save lets play go on")
            << QStringList{"Ann"} << "rSrrrr" << QByteArray("Ann made a score of 100\r\n") << 2
            << true;
    }
    void games() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, actions);
        QFETCH(QByteArray, file);
        QFETCH(int, saves);
        QFETCH(bool, ends);
        QuizWindow quiz(Arguments(arguments));
        SaveCounter counter;
        BoxCloser closer;
        const int status = ExecLoop([&] {
            for (const QChar action : actions) {
                if (action == 'r')
                    quiz.answerRight();
                else if (action == 'w')
                    quiz.answerWrong();
                else
                    quiz.click(action == 'S' ? "buSaveScore" : "buQuit");
            }
        });
        for (const SeenBox& box : closer.seen())
            QFAIL(qPrintable("unexpected box: " + box.text));
        QCOMPARE(status, ends ? 0 : StillRunning);
        QCOMPARE(counter.saves, saves);
        if (file.isEmpty())
            QVERIFY(cwd->entries().isEmpty());
        else
            QCOMPARE(ReadFile("Score.txt"), file);
        if (!ends)
            QVERIFY(!quiz.button("buSaveScore")->isEnabled()); // saved: nothing left to save
    }

    void fifthAnswerStillUpdatesTheWindow() {
        QuizWindow quiz = WindowAsking(germany, {"Ann"});
        BoxCloser closer;
        const int status = ExecLoop([&] {
            for (int i = 0; i < 4; ++i)
                quiz.answerWrong();
            quiz.answer("BERLIN");
        });
        QCOMPARE(status, 0);
        QCOMPARE(closer.seen().size(), 1U);
        // No new question after the fifth: the box keeps the lowered answer.
        QCOMPARE(quiz.answerBox()->text(), QString("berlin"));
        QCOMPARE(quiz.caption("laQsDone"), QString("5"));
        QCOMPARE(quiz.caption("laScore"), QString("0"));
        QVERIFY(quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(ReadFile("Score.txt"), QByteArray("Ann made a score of 0\r\n"));
    }

    void inputQueuedBehindTheEndIsIgnored() {
        QuizWindow quiz({"Ann"});
        SaveCounter counter;
        const int status = ExecLoop([&] {
            // Seven Enters typed faster than the loop runs: all are queued before the first is
            // handled, and the fifth ends the program.
            for (int i = 0; i < 7; ++i) {
                QCoreApplication::postEvent(
                    quiz.answerBox(),
                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
            }
            QCoreApplication::sendPostedEvents();
        });
        QCOMPARE(status, 0);
        QCOMPARE(quiz.caption("laQsDone"), QString("5"));
        QCOMPARE(counter.saves, 1);
        QCOMPARE(ReadFile("Score.txt"), QByteArray("Ann made a score of 0\r\n"));
    }

    void closeBoxSavesNothing() {
        QuizWindow quiz({"Ann"});
        quiz.form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(quiz.window()));
        quiz.answerRight();
        QVERIFY(quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(ExecLoop([&] { quiz.window()->close(); }, LoopEnd::Any), 0);
        QVERIFY(!quiz.window()->isVisible());
        QVERIFY(cwd->entries().isEmpty());
    }
};

MELQUIZ_TEST_MAIN(TestPlay)
#include "tst_play.moc"
