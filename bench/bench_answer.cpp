// One answer on the real window (offscreen), from the Enter key press to the handler's return
// with the next question shown; and how the cost grows with the player's name and the answer.

#include "../tests/WindowFixture.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {
// A window ready for an answer; started afresh before the fifth, which would end the quiz.
class Quiz {
public:
    explicit Quiz(std::string name = "Ann")
        : window_({std::move(name)}) {}
    QuizWindow& get() {
        if (++answers_ > 4) {
            window_.form->FormCreate(nullptr);
            answers_ = 1;
        }
        return window_;
    }

private:
    QuizWindow window_;
    int answers_ = 0;
};

void answerOneLetter(benchmark::State& state, bool right) {
    Quiz quiz(std::string(static_cast<std::size_t>(state.range(0)), 'N'));
    for (auto _ : state) {
        state.PauseTiming();
        QuizWindow& window = quiz.get();
        window.answerBox()->insert(right ? QuizWindow::RightAnswerFor(window.question()) : "x");
        state.ResumeTiming();
        QTest::keyClick(window.answerBox(), Qt::Key_Return);
    }
}
void BM_AnswerRight(benchmark::State& state) {
    answerOneLetter(state, true);
}
void BM_AnswerWrong(benchmark::State& state) {
    answerOneLetter(state, false);
}

// Times from Enter to the reminder box's appearance; the box is then closed as a person would.
class ReminderWatch : public QObject {
public:
    ReminderWatch() { qApp->installEventFilter(this); }
    ~ReminderWatch() override { qApp->removeEventFilter(this); }
    std::chrono::steady_clock::time_point shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            shown = std::chrono::steady_clock::now();
            QTimer::singleShot(
                0, box, [box] { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
        }
        return false;
    }
};

void BM_LongAnswerToReminder(benchmark::State& state) {
    Quiz quiz;
    ReminderWatch watch;
    const QString answer(static_cast<int>(state.range(0)), 'b');
    for (auto _ : state) {
        QuizWindow& window = quiz.get();
        window.answerBox()->insert(answer);
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(window.answerBox(), Qt::Key_Return);
        state.SetIterationTime(std::chrono::duration<double>(watch.shown - start).count());
    }
}
} // namespace

BENCHMARK(BM_AnswerRight)->Arg(10)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerWrong)->Arg(10)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);
// Fixed iterations: each box takes milliseconds to open and close, which the timing leaves out.
BENCHMARK(BM_LongAnswerToReminder)
    ->Arg(10)
    ->Arg(1024)
    ->Arg(65536)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    TApplication application(1, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
