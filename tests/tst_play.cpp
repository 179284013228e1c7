#include "WindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>

// The quiz's own behaviour is tested once for both builds, in quiz/tst_quiz.cpp; what is left
// here is the Qt answer box's own.

namespace {
const QString germany = "What is the capital of Germany?";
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
};

MELQUIZ_TEST_MAIN(TestPlay)
#include "tst_play.moc"
