// The quiz's behaviour, written once and run on every backend through its QuizDriver.

#define DOCTEST_CONFIG_IMPLEMENT
#include "QuizDriver.h"

#include "../Capitals.h"
#include "../TempCwd.h"

#include "rtl/Random.h"
#include "vcl/Application.h"

#include <doctest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Its accepted answer is "b", which the exact-answer tests below rely on.
const std::string germany = "What is the capital of Germany?";
const std::string reminder = "For debugging, the \"right\" answers have been set to just the "
                             "first letter of the real answer. And lower case will do.";

// Binary mode keeps "\r\n" as it is on disk, so line ends are compared too. A file that cannot be
// opened yields a text naming it, which then shows up in the failed check.
std::string readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return "<cannot read " + name + ">";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Kept outside the function so that the clock's lambda can read it without a capture.
std::chrono::system_clock::time_point fixedNow;

// A window, made as the program makes it, whose first question is the one asked for.
std::unique_ptr<QuizDriver> driverAsking(const std::string& question,
                                         const std::vector<std::string>& arguments = {}) {
    using namespace std::chrono;
    // Tries one start time after another, 0 ms, 1 ms, 2 ms, since the clock decides the first
    // question. Each unsuitable driver is destroyed before the next is made. The loop has no
    // limit, so the question must be one the quiz can open with.
    for (int ms = 0;; ++ms) {
        fixedNow = system_clock::time_point(milliseconds(ms));
        SetClock([] { return fixedNow; });
        auto quiz = std::make_unique<QuizDriver>(arguments);
        if (quiz->question() == question) {
            // The fixed time is needed only while the window is made; it must not stay in force
            // for the test itself.
            SetClock(nullptr);
            return quiz;
        }
    }
}

// Gives a failed check something to print: a single box reads "[File access denied.]", and no box
// gives an empty string.
std::string boxTexts(const QuizDriver& quiz) {
    std::string texts;
    for (const TSeenBox& box : quiz.boxes())
        texts += "[" + box.text + "]";
    return texts;
}
} // namespace

TEST_CASE("one answer") {
    struct Row {
        const char* name;
        std::string typed;
        TKey confirm;
        bool reminder;
        bool right;
    };
    // The reminder box is expected for answers longer than one character, spaces included: " b"
    // brings it and "b" does not. The accented letter is two bytes in UTF-8 but must count as one
    // character, so it is wrong without a box.
    const Row rows[] = {
        {"empty", "", TKey::Return, false, false},
        {"lower case", "b", TKey::Return, false, true},
        {"upper case is lowered", "B", TKey::Return, false, true},
        {"whole word", "Berlin", TKey::Return, true, false},
        {"leading space", " b", TKey::Return, true, false},
        {"trailing space", "b ", TKey::Return, true, false},
        {"one accented letter", "\u00e9", TKey::Return, false, false},
        {"other letter", "m", TKey::Return, false, false},
        {"keypad Enter", "b", TKey::KeypadEnter, false, true},
        {"Ctrl+M", "b", TKey::CtrlM, false, true},
    };
    for (const Row& row : rows) {
        // doctest runs the test case again for each subcase, so each row gets a fresh window and
        // directory. Subcases on the same line are told apart by name, so row names must differ.
        SUBCASE(row.name) {
            // Declared before the quiz, so the quiz is destroyed first.
            TempCwd cwd;
            auto quiz = driverAsking(germany);
            quiz->answer(row.typed, row.confirm);
            // REQUIRE, not CHECK: front() below must not be reached with an empty list.
            REQUIRE(quiz->boxes().size() == (row.reminder ? 1U : 0U));
            if (row.reminder) {
                CHECK(quiz->boxes().front().text == reminder);
                CHECK_FALSE(quiz->boxes().front().errorIcon);
            }
            CHECK(quiz->caption("laMessages") ==
                  (row.right ? "Right! Good!" : "No. Answer was: b"));
            CHECK(quiz->caption("laScore") == (row.right ? "20" : "0"));
            // Right or wrong, and even empty, the answer counts as one question done.
            CHECK(quiz->caption("laQsDone") == "1");
            CHECK(quiz->enabled("buSaveScore"));
            // The next question is armed.
            CHECK(IsQuestion(quiz->question()));
            CHECK(quiz->answerText().empty());
            CHECK(quiz->enabled("eUsersAnswer"));
            CHECK(cwd.entries().empty()); // answering saves nothing
        }
    }
}

TEST_CASE("other keys only edit") {
    auto quiz = driverAsking(germany);
    quiz->type("bcd");
    // Backspace leaves "bc", Home moves the caret to the front and Delete takes the "b", so "c"
    // remains. The last three keys must neither edit the text nor confirm it.
    for (TKey key :
         {TKey::Backspace, TKey::Home, TKey::Delete, TKey::CtrlJ, TKey::Escape, TKey::AltX})
        quiz->press(key);
    CHECK(quiz->answerText() == "c");
    CHECK(quiz->question() == germany);
    CHECK(quiz->caption("laQsDone") == "0");
    CHECK(quiz->caption("laMessages").empty());
    CHECK_FALSE(quiz->enabled("buSaveScore"));
    CHECK(quiz->boxes().empty());
}

TEST_CASE("counters follow each answer") {
    QuizDriver quiz;
    // The score goes 20, 20, 40, 60. The list stops at four because a fifth answer ends the game.
    const bool rights[] = {true, false, true, true};
    int score = 0;
    for (int i = 0; i < 4; ++i) {
        CAPTURE(i);
        if (rights[i]) {
            quiz.answerRight();
            score += 20;
        } else {
            quiz.answerWrong();
        }
        CHECK(quiz.caption("laQsDone") == std::to_string(i + 1));
        CHECK(quiz.caption("laScore") == std::to_string(score));
        // rfind with position 0 tests for a prefix; the letter after it depends on which question
        // came up.
        if (rights[i])
            CHECK(quiz.caption("laMessages") == "Right! Good!");
        else
            CHECK(quiz.caption("laMessages").rfind("No. Answer was: ", 0) == 0);
    }
}

// A game is a sequence of actions: r a right answer, w a wrong one, S Save Score, Q Quit.
TEST_CASE("games") {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string actions;
        std::string file; // empty: no Score.txt
        int saves;
        // True where a fifth answer or Quit is among the actions; otherwise the run must report
        // StillRunning.
        bool ends;
    };
    // In "rrrwSr" the S writes 60 and the fifth answer writes 80 over it, hence two saves and one
    // line in the file. In "rwSQ" the Quit finds nothing unsaved, hence one.
    const Row rows[] = {
        {"five answers, no save", {"Ann"}, "rwrwr", "Ann made a score of 60\r\n", 1, true},
        {"save after the fourth, then the fifth",
         {"Ann"},
         "rrrwSr",
         "Ann made a score of 80\r\n",
         2,
         true},
        {"save after the fourth, then a wrong fifth writes again",
         {"Ann"},
         "rrrwSw",
         "Ann made a score of 60\r\n",
         2,
         true},
        {"quit before any answer", {"Ann"}, "Q", "", 0, true},
        {"save before any answer", {"Ann"}, "S", "", 0, false},
        {"quit with an unsaved score", {"Ann"}, "rwQ", "Ann made a score of 20\r\n", 1, true},
        {"save then quit writes once", {"Ann"}, "rwSQ", "Ann made a score of 20\r\n", 1, true},
        {"two saves keep only the second", {"Ann"}, "rSrS", "Ann made a score of 40\r\n", 2, false},
        {"no name given", {}, "rwS", "FromHardCode made a score of 20\r\n", 1, false},
        {"a save lets play go on", {"Ann"}, "rSrrrr", "Ann made a score of 100\r\n", 2, true},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name) {
            TempCwd cwd;
            QuizDriver quiz(row.arguments);
            // The actions run inside the loop, so that an end brought about by one of them becomes
            // the loop's exit status.
            const int status = quiz.run([&] {
                for (const char action : row.actions) {
                    if (action == 'r')
                        quiz.answerRight();
                    else if (action == 'w')
                        quiz.answerWrong();
                    else
                        quiz.click(action == 'S' ? "buSaveScore" : "buQuit");
                }
            });
            // A save that failed would show an error box, and its text is printed with the
            // failure.
            CHECK_MESSAGE(quiz.boxes().empty(), "unexpected boxes: ", boxTexts(quiz));
            CHECK(status == (row.ends ? 0 : QuizDriver::StillRunning));
            CHECK(quiz.saves() == row.saves);
            // The whole directory must be empty, so a leftover temporary file fails the row as
            // well as a Score.txt.
            if (row.file.empty())
                CHECK(cwd.entries().empty());
            else
                CHECK(readFile("Score.txt") == row.file);
            // The rows that do not end all finish with S. A new one that finishes with an answer
            // would leave the button enabled and fail here.
            if (!row.ends)
                CHECK_FALSE(quiz.enabled("buSaveScore")); // saved: nothing left to save
        }
    }
}

TEST_CASE("the fifth answer still updates the window") {
    TempCwd cwd;
    auto quiz = driverAsking(germany, {"Ann"});
    const int status = quiz->run([&] {
        for (int i = 0; i < 4; ++i)
            quiz->answerWrong();
        // More than one letter, so it brings the reminder box and counts as wrong; the single box
        // and the score of 0 follow from that.
        quiz->answer("BERLIN");
    });
    CHECK(status == 0);
    CHECK(quiz->boxes().size() == 1U);
    // No new question after the fifth: the box keeps the lowered answer.
    CHECK(quiz->answerText() == "berlin");
    CHECK(quiz->caption("laQsDone") == "5");
    CHECK(quiz->caption("laScore") == "0");
    // Enabled although the score is written. When the save fails, as in the tests below, the
    // handler stops there and the button stays disabled.
    CHECK(quiz->enabled("buSaveScore"));
    CHECK(readFile("Score.txt") == "Ann made a score of 0\r\n");
}

TEST_CASE("input queued behind the end is ignored") {
    TempCwd cwd;
    QuizDriver quiz({"Ann"});
    // Seven Enters typed faster than the loop runs; the fifth ends the program.
    const int status = quiz.run([&] { quiz.typeAhead(7); });
    CHECK(status == 0);
    CHECK(quiz.caption("laQsDone") == "5");
    CHECK(quiz.saves() == 1);
    CHECK(readFile("Score.txt") == "Ann made a score of 0\r\n");
}

TEST_CASE("the close box saves nothing") {
    TempCwd cwd;
    QuizDriver quiz({"Ann"});
    quiz.answerRight();
    // There must be an unsaved score, or closing without a save would prove nothing.
    REQUIRE(quiz.enabled("buSaveScore"));
    // Any waits for the loop to finish however that comes about, where Terminated would stop at
    // once if the action had not asked the program to end.
    CHECK(quiz.run([&] { quiz.closeWindow(); }, TLoopEnd::Any) == 0);
    CHECK_FALSE(quiz.windowShown());
    CHECK(cwd.entries().empty());
    CHECK(quiz.saves() == 0);
}

// Each subcase leaves a failed save behind; the checks after them then run for both and show that
// Quit still works.
TEST_CASE("failing saves") {
    TempCwd cwd;
    QuizDriver quiz({"Ann"});

    SUBCASE("the fifth answer") {
        // Played before the fault is set, so the fifth answer's save is the one that meets it,
        // with the score at 80.
        for (int i = 0; i < 4; ++i)
            quiz.answerRight();
        quiz.failSaves(true, TSaveFault::AccessDenied);
        CHECK(quiz.run([&] { quiz.answerWrong(); }) == QuizDriver::StillRunning);
        // Saves would succeed again from here on, so the count of 0 at the end shows that Quit did
        // not try one.
        quiz.failSaves(false);
        REQUIRE(quiz.boxes().size() == 1U);
        CHECK(quiz.boxes().front().text == "File access denied.");
        CHECK(quiz.boxes().front().errorIcon);
        // The handler was left at the failed save: the counters were not updated.
        CHECK(quiz.caption("laQsDone") == "4");
        CHECK(quiz.caption("laScore") == "80");
        CHECK_FALSE(quiz.enabled("buSaveScore"));
    }
    SUBCASE("Quit") {
        quiz.answerWrong();
        quiz.failSaves(true, TSaveFault::DiskFull);
        CHECK(quiz.run([&] { quiz.click("buQuit"); }) == QuizDriver::StillRunning);
        quiz.failSaves(false);
        REQUIRE(quiz.boxes().size() == 1U);
        // Asked of the driver because the error number in the text differs between platforms.
        CHECK(quiz.boxes().front().text == QuizDriver::FaultText(TSaveFault::DiskFull));
        CHECK_FALSE(quiz.enabled("buSaveScore"));
    }
    // Quit now has nothing unsaved to write, and ends the program.
    CHECK(quiz.run([&] { quiz.click("buQuit"); }) == 0);
    // The failed save must leave no partial file either.
    CHECK(cwd.entries().empty());
    CHECK(quiz.saves() == 0);
}

// A failed Save Score leaves the button disabled; the fifth answer still saves its score.
TEST_CASE("a save failed after the fourth answer, then the fifth") {
    TempCwd cwd;
    QuizDriver quiz({"Ann"});
    for (int i = 0; i < 4; ++i)
        quiz.answerRight();
    quiz.failSaves(true, TSaveFault::DiskFull);
    CHECK(quiz.run([&] { quiz.click("buSaveScore"); }) == QuizDriver::StillRunning);
    quiz.failSaves(false);
    REQUIRE(quiz.boxes().size() == 1U);
    REQUIRE_FALSE(quiz.enabled("buSaveScore"));
    CHECK(quiz.run([&] { quiz.answerRight(); }) == 0);
    // Only the fifth answer's save is counted; the refused one is not. The score written is 80 +
    // 20.
    CHECK(quiz.saves() == 1);
    CHECK(readFile("Score.txt") == "Ann made a score of 100\r\n");
}

TEST_CASE("start-up state") {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string nameLine;
    };
    const Row rows[] = {
        {"no argument", {}, "User's name: FromHardCode"},
        {"one", {"Ann"}, "User's name: Ann"},
        {"only the first is used", {"Ann", "Lee"}, "User's name: Ann"},
        {"one with a space", {"Ann Lee"}, "User's name: Ann Lee"},
        {"an ampersand is shown", {"Tom&Jerry"}, "User's name: Tom&Jerry"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name) {
            // Any first question will do here, so the clock is left alone, and nothing is answered
            // that could be saved.
            QuizDriver quiz(row.arguments);
            CHECK(quiz.caption("laUser") == row.nameLine);
            CHECK(IsQuestion(quiz.question()));
            CHECK(quiz.caption("laQsDone") == "0");
            CHECK(quiz.caption("laScore") == "0");
            CHECK(quiz.caption("laMessages").empty());
            CHECK(quiz.answerText().empty());
            CHECK(quiz.enabled("eUsersAnswer"));
            CHECK_FALSE(quiz.enabled("buSaveScore"));
            CHECK(quiz.enabled("buQuit"));
        }
    }
}

int main(int argc, char** argv) {
    // The application sees only the program's name, so doctest's options cannot be taken for a
    // player's name. The null entry ends the array as it does a real argv.
    char* programOnly[] = {argv[0], nullptr};
    // Must exist before the tests run and outlive them, since they make windows.
    TApplication application(1, programOnly);
    doctest::Context context(argc, argv);
    return context.run();
}
