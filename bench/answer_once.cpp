// Counts the instructions of one right answer under callgrind: instrumentation runs only from
// the Enter key press to the handler's return. Usage: answer_once stays|changes
//
// What an answer costs depends on whether the next question's text differs from the last (the
// label is then laid out anew), so each run measures one named transition with every draw fixed:
// the start-up clock, hence the first question and the warm-up's draw, and the seed given just
// before the measured answer, hence the question it leads to.

#include "../tests/WindowFixture.h"

#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// Start-up at 3 ms past midnight asks about the USA, and the warm-up's answer leads to Spain:
// the warm-up itself changes the text, so both texts have been laid out once before measuring.
constexpr std::chrono::milliseconds StartClock{3};
constexpr const char* WarmedUpQuestion = "What is the capital of Spain?";

struct TTransition {
    const char* name;
    std::uint64_t seed; // seeded after the warm-up: decides the measured answer's draw
    const char* nextQuestion;
    bool questionStays;
};
constexpr TTransition Transitions[] = {
    {"stays", 10, "What is the capital of Spain?", true},
    {"changes", 3, "What is the capital of the USA?", false},
};
} // namespace

int main(int argc, char** argv) {
    const TTransition* transition = nullptr;
    for (const TTransition& row : Transitions)
        if (argc == 2 && std::strcmp(argv[1], row.name) == 0)
            transition = &row;
    if (!transition) {
        std::fprintf(stderr, "usage: answer_once stays|changes\n");
        return 2;
    }

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    FixClock(std::chrono::system_clock::time_point(StartClock));
    QuizWindow quiz({"Ann"});
    SetClock(nullptr);
    quiz.answerRight(); // warm up: first-use costs are not an answer's
    const QString before = quiz.question();
    if (before != WarmedUpQuestion) {
        std::fprintf(stderr, "answer_once: after the warm-up the question is \"%s\", not \"%s\"\n",
                     qPrintable(before), WarmedUpQuestion);
        return 1;
    }
    RandSeed(transition->seed);
    quiz.answerBox()->insert(QuizWindow::RightAnswerFor(before));
    CALLGRIND_START_INSTRUMENTATION;
    QTest::keyClick(quiz.answerBox(), Qt::Key_Return);
    CALLGRIND_STOP_INSTRUMENTATION;

    const QString after = quiz.question();
    if (after != transition->nextQuestion || (after == before) != transition->questionStays) {
        std::fprintf(stderr, "answer_once: transition \"%s\" led to \"%s\", not \"%s\"\n",
                     transition->name, qPrintable(after), transition->nextQuestion);
        return 1;
    }
    return quiz.caption("laQsDone") == "2" ? 0 : 1;
}
