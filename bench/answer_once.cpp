// Counts the instructions of one right answer under callgrind: instrumentation runs only from
// the Enter key press to the handler's return.

#include "../tests/WindowFixture.h"

#include <valgrind/callgrind.h>

int main(int, char** argv) {
    TApplication application(1, argv);
    QuizWindow quiz({"Ann"});
    quiz.answerRight(); // warm up: first-use costs are not an answer's
    quiz.answerBox()->insert(QuizWindow::RightAnswerFor(quiz.question()));
    CALLGRIND_START_INSTRUMENTATION;
    QTest::keyClick(quiz.answerBox(), Qt::Key_Return);
    CALLGRIND_STOP_INSTRUMENTATION;
    return quiz.caption("laQsDone") == "2" ? 0 : 1;
}
