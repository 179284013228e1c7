// Random play against a model: many short games of random player actions on the real window,
// each compared after every action with a small model of the rules written from the rules alone.
// A failure prints the seed and the shortest action sequence that still shows it. Played through
// the quiz's driver (tests/quiz/QuizDriver.h), so it runs on every backend.
// MELQUIZ_RANDOM_SEED and MELQUIZ_RANDOM_GAMES override the fixed defaults to explore further.

#define DOCTEST_CONFIG_IMPLEMENT
#include "quiz/QuizDriver.h"

#include "Capitals.h"
#include "TempCwd.h"

#include "rtl/Params.h"
#include "rtl/Random.h"
#include "vcl/Application.h"

#include <doctest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Enter and CtrlM both give the answer, and AltQ and Quit both quit. They are kept apart because
// they reach the program by different routes.
enum class Kind { Type, Backspace, Enter, CtrlM, AltQ, Save, Quit, Paste };

// What the disk does to a save this action makes.
enum class Fault {
    // randomActions casts the numbers 1 to 4 to this type, so None has to stay first, and a new
    // fault needs that range widened.
    None,
    DiskFull,        // no space for the line
    RenameRefused,   // Score.txt cannot be renamed over, as a mount point
    SyncUnsupported, // the directory cannot be synced, as in a virtual machine's shared folder
    SyncFails        // the directory's sync fails: the new file may not last
};

TSaveFault saveFault(Fault fault) {
    switch (fault) {
    case Fault::None:
    case Fault::DiskFull:
        break;
    case Fault::RenameRefused:
        return TSaveFault::ReplaceRefused;
    case Fault::SyncUnsupported:
        return TSaveFault::DirectorySyncUnsupported;
    case Fault::SyncFails:
        return TSaveFault::DirectorySyncFails;
    }
    return TSaveFault::DiskFull;
}

struct Action {
    Kind kind;
    std::string text; // for Type and Paste
    // Enter and Ctrl+M carry a fault too, because the answer that ends the game can save the
    // score. Typing, Backspace and Paste never save and are given None.
    Fault fault;
};

std::string describe(const std::vector<Action>& actions) {
    std::string parts;
    for (const Action& a : actions) {
        std::string part;
        switch (a.kind) {
        case Kind::Type:
            part = "type '" + a.text + "'";
            break;
        case Kind::Backspace:
            part = "Backspace";
            break;
        case Kind::Enter:
            part = "Enter";
            break;
        case Kind::CtrlM:
            part = "Ctrl+M";
            break;
        case Kind::AltQ:
            part = "Alt+Q";
            break;
        case Kind::Save:
            part = "click Save Score";
            break;
        case Kind::Quit:
            part = "click Quit";
            break;
        case Kind::Paste:
            part = "paste " + std::to_string(a.text.size()) + " chars";
            break;
        }
        switch (a.fault) {
        case Fault::None:
            break;
        case Fault::DiskFull:
            part += " (disk full)";
            break;
        case Fault::RenameRefused:
            part += " (rename refused)";
            break;
        case Fault::SyncUnsupported:
            part += " (directory sync unsupported)";
            break;
        case Fault::SyncFails:
            part += " (directory sync fails)";
            break;
        }
        parts += (parts.empty() ? "" : ", ") + part;
    }
    return parts;
}

std::string readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::string rightVerdict = "Right! Good!";
const std::string wrongVerdict = "No. Answer was: ";

// The rules, as a player and the window's notes describe them.
struct Model {
    std::string name;
    std::string box;
    std::string question;
    std::string verdict;
    int score = 0;
    int answers = 0;
    int shownScore = 0;
    int shownAnswers = 0;
    bool saveEnabled = false;
    bool ended = false;
    std::optional<std::string> file;
    int reminders = 0;
    std::vector<std::string> errors;

    bool save(Fault fault) {
        saveEnabled = false;
        if (answers == 0)
            return true;
        const std::string line = name + " made a score of " + std::to_string(score) + "\r\n";
        switch (fault) {
        case Fault::DiskFull:
            errors.push_back(QuizDriver::FaultText(TSaveFault::DiskFull));
            return false;
        case Fault::RenameRefused: // an existing Score.txt is written in place instead
            if (!file) {
                errors.push_back(QuizDriver::FaultText(TSaveFault::ReplaceRefused));
                return false;
            }
            break;
        case Fault::SyncFails: // in place, but the box says it may not last
            file = line;
            errors.push_back(QuizDriver::FaultText(TSaveFault::DirectorySyncFails));
            return false;
        case Fault::None:
        case Fault::SyncUnsupported:
            break;
        }
        file = line;
        return true;
    }
    void quit(Fault fault) {
        if (saveEnabled && !save(fault))
            return;
        ended = true;
    }
    // Returns false when the window should show a new question.
    bool answer(Fault fault) {
        if (box.size() > 1)
            ++reminders;
        std::string lowered = box;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        box = lowered;
        const std::string right = RightAnswerFor(question);
        if (box == right) {
            verdict = rightVerdict;
            score += 20;
        } else {
            verdict = wrongVerdict + right;
        }
        ++answers;
        const bool more = answers < 5;
        if (more) {
            box.clear();
        } else {
            saveEnabled = true; // the final score is saved even after an earlier save
            quit(fault);
            if (!ended)
                return true; // the failed save left the window as it was
        }
        shownAnswers = answers;
        shownScore = score;
        saveEnabled = true;
        return !more;
    }
};

class Game {
public:
    Game(std::uint64_t seed, std::vector<Action> actions)
        : seed_(seed)
        , actions_(std::move(actions)) {}

    // The first difference between window and model, or nothing.
    std::optional<std::string> play(int* played = nullptr) {
        TempCwd cwd;
        const std::string names[] = {"Ann", "", "Zo\xC3\xAB Lee",
                                     "A\xFF"
                                     "B",
                                     "x\ty"};
        static std::chrono::system_clock::time_point fixedNow;
        fixedNow =
            std::chrono::system_clock::time_point(std::chrono::milliseconds(seed_ % 86'400'000));
        SetClock([] { return fixedNow; });
        QuizDriver quiz({names[seed_ % 5]});
        // The name as the program was given it, in the system's character set (where the
        // system's command line has no empty argument, "" gives none), or the built-in one.
        model_.name = ParamCount() >= 1 ? ParamStr(1) : "FromHardCode";
        model_.question = quiz.question();
        std::optional<std::string> failure = compare(quiz, cwd, "start");
        int count = 0;
        quiz.run([&] {
            for (const Action& action : actions_) {
                if (failure || model_.ended)
                    break;
                ++count;
                act(quiz, action);
                failure = compare(quiz, cwd, "after action " + std::to_string(count));
                if (!failure)
                    failure = compareBoxes(quiz);
            }
        });
        SetClock(nullptr);
        if (played)
            *played = count;
        return failure;
    }

private:
    // Does what the player does; the model edits at the end of the answer, so the player puts
    // the cursor there first (pressing a button moves the focus back with the text selected).
    void act(QuizDriver& quiz, const Action& action) {
        if (action.kind == Kind::Type || action.kind == Kind::Paste ||
            action.kind == Kind::Backspace)
            quiz.press(TKey::End);
        quiz.failSaves(action.fault != Fault::None, saveFault(action.fault));
        switch (action.kind) {
        case Kind::Type:
            quiz.type(action.text);
            model_.box += action.text;
            break;
        case Kind::Paste:
            quiz.paste(action.text);
            model_.box += action.text;
            break;
        case Kind::Backspace:
            quiz.press(TKey::Backspace);
            if (!model_.box.empty())
                model_.box.pop_back();
            break;
        case Kind::Enter:
        case Kind::CtrlM:
            quiz.press(action.kind == Kind::Enter ? TKey::Return : TKey::CtrlM);
            if (!model_.answer(action.fault)) {
                if (IsQuestion(quiz.question()))
                    model_.question = quiz.question();
            }
            break;
        case Kind::AltQ:
        case Kind::Save:
        case Kind::Quit:
            if (action.kind == Kind::AltQ)
                quiz.press(TKey::AltQ);
            else
                quiz.click(action.kind == Kind::Save ? "buSaveScore" : "buQuit");
            if (action.kind == Kind::Save) {
                if (model_.saveEnabled)
                    model_.save(action.fault);
            } else {
                model_.quit(action.fault);
            }
            break;
        }
        quiz.failSaves(false);
    }

    std::optional<std::string> compare(const QuizDriver& quiz, const TempCwd& cwd,
                                       const std::string& when) const {
        auto differs = [&](const char* what, const std::string& actual,
                           const std::string& expected) {
            return when + ": " + what + " is \"" + actual.substr(0, 80) + "\", the rules say \"" +
                   expected.substr(0, 80) + "\"";
        };
        if (quiz.caption("laScore") != std::to_string(model_.shownScore))
            return differs("the score", quiz.caption("laScore"), std::to_string(model_.shownScore));
        if (quiz.caption("laQsDone") != std::to_string(model_.shownAnswers))
            return differs("the count", quiz.caption("laQsDone"),
                           std::to_string(model_.shownAnswers));
        if (quiz.caption("laMessages") != model_.verdict)
            return differs("the verdict", quiz.caption("laMessages"), model_.verdict);
        if (quiz.question() != model_.question)
            return differs("the question", quiz.question(), model_.question);
        if (quiz.answerText() != model_.box)
            return differs("the answer box", quiz.answerText(), model_.box);
        if (quiz.enabled("buSaveScore") != model_.saveEnabled)
            return differs("Save Score's state",
                           quiz.enabled("buSaveScore") ? "enabled" : "disabled",
                           model_.saveEnabled ? "enabled" : "disabled");
        if (Application().Terminated() != model_.ended)
            return differs("the program", Application().Terminated() ? "ending" : "running",
                           model_.ended ? "ending" : "running");
        const std::vector<std::string> entries = cwd.entries();
        const std::vector<std::string> expected =
            model_.file ? std::vector<std::string>{"Score.txt"} : std::vector<std::string>{};
        if (entries != expected)
            return differs("the directory", entries.empty() ? "" : entries.front(),
                           expected.empty() ? "" : expected.front());
        if (model_.file && readFile("Score.txt") != *model_.file)
            return differs("Score.txt", readFile("Score.txt"), *model_.file);
        return std::nullopt;
    }

    std::optional<std::string> compareBoxes(const QuizDriver& quiz) const {
        int reminders = 0;
        std::vector<std::string> errors;
        for (const TSeenBox& box : quiz.boxes()) {
            if (box.errorIcon)
                errors.push_back(box.text);
            else
                ++reminders;
        }
        if (reminders != model_.reminders)
            return std::to_string(reminders) + " reminder boxes, the rules say " +
                   std::to_string(model_.reminders);
        if (errors != model_.errors) {
            std::string seen;
            std::string said;
            for (const std::string& error : errors)
                seen += error + "; ";
            for (const std::string& error : model_.errors)
                said += error + "; ";
            return "error boxes [" + seen + "], the rules say [" + said + "]";
        }
        return std::nullopt;
    }

    std::uint64_t seed_;
    std::vector<Action> actions_;
    Model model_;
};

// Actions drawn from their own generator: std::mt19937_64 gives the same numbers everywhere.
// A fault the backend's driver cannot make (a step of another system's save) is drawn as none.
std::vector<Action> randomActions(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const std::string letters = "blmwxBLMWXaqz";
    std::vector<Action> actions;
    const unsigned length = 4 + below(30);
    for (unsigned i = 0; i < length; ++i) {
        // Out of 1000: Alt+Q is rare because a pressed accelerator takes 100 ms to click.
        const unsigned roll = below(1000);
        Fault fault = below(6) == 0 ? static_cast<Fault>(1 + below(4)) : Fault::None;
        if (fault != Fault::None && !QuizDriver::Offers(saveFault(fault)))
            fault = Fault::None;
        if (roll < 350)
            actions.push_back({Kind::Type, std::string(1, letters[below(13)]), Fault::None});
        else if (roll < 400)
            actions.push_back(
                {Kind::Type, std::string(1, static_cast<char>('0' + below(10))), Fault::None});
        else if (roll < 440)
            actions.push_back({Kind::Type, " ", Fault::None});
        else if (roll < 520)
            actions.push_back({Kind::Backspace, {}, Fault::None});
        else if (roll < 720)
            actions.push_back({Kind::Enter, {}, fault});
        else if (roll < 800)
            actions.push_back({Kind::CtrlM, {}, fault});
        else if (roll < 900)
            actions.push_back({Kind::Save, {}, fault});
        else if (roll < 930)
            actions.push_back({Kind::Quit, {}, fault});
        else if (roll < 934)
            actions.push_back({Kind::AltQ, {}, fault});
        else {
            std::string pasted;
            const unsigned size = 2 + below(400);
            for (unsigned c = 0; c < size; ++c)
                pasted += letters[below(13)];
            actions.push_back({Kind::Paste, pasted, Fault::None});
        }
    }
    return actions;
}

std::uint64_t setting(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    // A value that is not a number reads as 0, which for the number of games means that none is
    // played.
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}
} // namespace

TEST_CASE("games follow the rules") {
    const std::uint64_t baseSeed = setting("MELQUIZ_RANDOM_SEED", 20261222);
    const std::uint64_t games = setting("MELQUIZ_RANDOM_GAMES", 2000);
    const auto start = std::chrono::steady_clock::now();
    long long actions = 0;
    for (std::uint64_t g = 0; g < games; ++g) {
        const std::uint64_t seed = baseSeed + g;
        std::vector<Action> sequence = randomActions(seed);
        int played = 0;
        std::optional<std::string> failure = Game(seed, sequence).play(&played);
        actions += played;
        if (!failure)
            continue;
        // Shrink: drop actions one at a time while the game still goes wrong.
        sequence.resize(static_cast<std::size_t>(played));
        for (bool shrunk = true; shrunk;) {
            shrunk = false;
            for (std::size_t i = 0; i < sequence.size(); ++i) {
                std::vector<Action> shorter = sequence;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
                if (auto again = Game(seed, shorter).play()) {
                    sequence = shorter;
                    failure = again;
                    shrunk = true;
                    break;
                }
            }
        }
        FAIL("seed " << seed << ": " << *failure
                     << "\n   shortest sequence: " << describe(sequence));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    MESSAGE(games << " games, " << actions << " actions, " << elapsed.count() << " ms");
}

int main(int argc, char** argv) {
    char* programOnly[] = {argv[0], nullptr};
    TApplication application(1, programOnly);
    doctest::Context context(argc, argv);
    return context.run();
}
