// Random play against a model: many short games of random player actions on the real window,
// each compared after every action with a small model of the rules written from the rules alone.
// A failure prints the seed and the shortest action sequence that still shows it.
// MELQUIZ_RANDOM_SEED and MELQUIZ_RANDOM_GAMES override the fixed defaults to explore further.

#include "WindowFixture.h"

#include "rtl/posix/Sys.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>

namespace {
enum class Kind { Type, Backspace, Enter, CtrlM, AltQ, Save, Quit, Paste };

// What the disk does to a save this action makes.
enum class Fault {
    None,
    DiskFull,        // no space for the line
    RenameRefused,   // Score.txt cannot be renamed over, as a mount point
    SyncUnsupported, // the directory cannot be synced, as in a virtual machine's shared folder
    SyncFails        // the directory's sync fails: the new file may not last
};

struct Action {
    Kind kind;
    QString text; // for Type and Paste
    Fault fault;
};

// Makes the save's system calls fail as `fault` says.
TFaultHook faultHook(Fault fault) {
    return [fault, renamed = false](TSysCall call) mutable {
        renamed = renamed || call == TSysCall::Rename;
        switch (fault) {
        case Fault::None:
            return 0;
        case Fault::DiskFull:
            return call == TSysCall::Write ? ENOSPC : 0;
        case Fault::RenameRefused:
            return call == TSysCall::Rename ? EBUSY : 0;
        case Fault::SyncUnsupported:
        case Fault::SyncFails:
            if (!renamed || call != TSysCall::Fsync)
                return 0;
            return fault == Fault::SyncUnsupported ? EINVAL : EIO;
        }
        return 0;
    };
}

QString describe(const std::vector<Action>& actions) {
    QStringList parts;
    for (const Action& a : actions) {
        QString part;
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
            part = QString("paste %1 chars").arg(a.text.size());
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
        parts << part;
    }
    return parts.join(", ");
}

const QString rightVerdict = "Right! Good!";
const QString wrongVerdict = "No. Answer was: ";

// The rules, as a player and the window's notes describe them.
struct Model {
    QByteArray name;
    QString box;
    QString question;
    QString verdict;
    int score = 0;
    int answers = 0;
    int shownScore = 0;
    int shownAnswers = 0;
    bool saveEnabled = false;
    bool ended = false;
    std::optional<QByteArray> file;
    int reminders = 0;
    QStringList errors;

    bool save(Fault fault) {
        saveEnabled = false;
        if (answers == 0)
            return true;
        const QByteArray line = name + " made a score of " + QByteArray::number(score) + "\r\n";
        switch (fault) {
        case Fault::DiskFull:
            errors << "I/O error 28.";
            return false;
        case Fault::RenameRefused: // an existing Score.txt is written in place instead
            if (!file) {
                errors << "I/O error 16.";
                return false;
            }
            break;
        case Fault::SyncFails: // in place, but the box says it may not last
            file = line;
            errors << "I/O error 5.";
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
        QString lowered = box;
        for (QChar& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = QChar(c.unicode() - 'A' + 'a');
        box = lowered;
        const QString right = QuizWindow::RightAnswerFor(question);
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
    std::optional<QString> play(int* played = nullptr) {
        TempCwd cwd;
        const QByteArray names[] = {"Ann", "", "Zo\xC3\xAB Lee",
                                    "A\xFF"
                                    "B",
                                    "x\ty"};
        model_.name = names[seed_ % 5];
        FixClock(
            std::chrono::system_clock::time_point(std::chrono::milliseconds(seed_ % 86'400'000)));
        QuizWindow quiz({model_.name.toStdString()});
        quiz.form->Show();
        if (!QTest::qWaitForWindowActive(quiz.window()))
            return QString("the window never became active");
        model_.question = quiz.question();
        std::optional<QString> failure = compare(quiz, cwd, "start");
        BoxCloser closer;
        int count = 0;
        ExecLoop([&] {
            for (const Action& action : actions_) {
                if (failure || model_.ended)
                    break;
                ++count;
                failure = act(quiz, action);
                if (!failure)
                    failure = compare(quiz, cwd, QString("after action %1").arg(count));
                if (!failure)
                    failure = compareBoxes(closer);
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
    std::optional<QString> act(QuizWindow& quiz, const Action& action) {
        QLineEdit* box = quiz.answerBox();
        if (action.kind == Kind::Type || action.kind == Kind::Paste ||
            action.kind == Kind::Backspace)
            QTest::keyClick(box, Qt::Key_End);
        const ScopedFaultHook faults(faultHook(action.fault));
        switch (action.kind) {
        case Kind::Type:
            QTest::keyClicks(box, action.text);
            model_.box += action.text;
            break;
        case Kind::Paste:
            box->insert(action.text);
            model_.box += action.text;
            break;
        case Kind::Backspace:
            QTest::keyClick(box, Qt::Key_Backspace);
            model_.box.chop(1);
            break;
        case Kind::Enter:
        case Kind::CtrlM:
            if (action.kind == Kind::Enter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClick(box, Qt::Key_M, Qt::ControlModifier);
            if (!model_.answer(action.fault)) {
                if (QuestionTexts().contains(quiz.question()))
                    model_.question = quiz.question();
            }
            break;
        case Kind::AltQ:
        case Kind::Save:
        case Kind::Quit:
            if (action.kind == Kind::AltQ) {
                // Without a window manager nothing hands the window back its focus after a box;
                // the player clicks it first.
                quiz.window()->activateWindow();
                if (!QTest::qWaitForWindowActive(quiz.window()))
                    return QString("the window is not active again for Alt+Q");
                QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
                // An accelerator shows the press for a moment before it clicks.
                if (!QTest::qWaitFor([&] { return !quiz.button("buQuit")->isDown(); }))
                    return QString("Quit stays pressed after Alt+Q");
            } else {
                QTest::mouseClick(quiz.button(action.kind == Kind::Save ? "buSaveScore" : "buQuit"),
                                  Qt::LeftButton);
            }
            if (action.kind == Kind::Save) {
                if (model_.saveEnabled)
                    model_.save(action.fault);
            } else {
                model_.quit(action.fault);
            }
            break;
        }
        return std::nullopt;
    }

    std::optional<QString> compare(QuizWindow& quiz, const TempCwd& cwd,
                                   const QString& when) const {
        auto differs = [&](const char* what, const QString& actual, const QString& expected) {
            return QString("%1: %2 is \"%3\", the rules say \"%4\"")
                .arg(when, what, actual.left(80), expected.left(80));
        };
        if (quiz.caption("laScore") != QString::number(model_.shownScore))
            return differs("the score", quiz.caption("laScore"),
                           QString::number(model_.shownScore));
        if (quiz.caption("laQsDone") != QString::number(model_.shownAnswers))
            return differs("the count", quiz.caption("laQsDone"),
                           QString::number(model_.shownAnswers));
        if (quiz.caption("laMessages") != model_.verdict)
            return differs("the verdict", quiz.caption("laMessages"), model_.verdict);
        if (quiz.question() != model_.question)
            return differs("the question", quiz.question(), model_.question);
        if (quiz.answerBox()->text() != model_.box)
            return differs("the answer box", quiz.answerBox()->text(), model_.box);
        if (quiz.button("buSaveScore")->isEnabled() != model_.saveEnabled)
            return differs("Save Score's state",
                           quiz.button("buSaveScore")->isEnabled() ? "enabled" : "disabled",
                           model_.saveEnabled ? "enabled" : "disabled");
        if (Application().Terminated() != model_.ended)
            return differs("the program", Application().Terminated() ? "ending" : "running",
                           model_.ended ? "ending" : "running");
        const QStringList entries = EntriesOf(cwd);
        const QStringList expected = model_.file ? QStringList{"Score.txt"} : QStringList{};
        if (entries != expected)
            return differs("the directory", entries.join(' '), expected.join(' '));
        if (model_.file && ReadFile("Score.txt") != *model_.file)
            return differs("Score.txt",
                           QString::fromLatin1(ReadFile("Score.txt").toPercentEncoding()),
                           QString::fromLatin1(model_.file->toPercentEncoding()));
        return std::nullopt;
    }

    std::optional<QString> compareBoxes(const BoxCloser& closer) const {
        int reminders = 0;
        QStringList errors;
        for (const SeenBox& box : closer.seen()) {
            if (box.icon == QMessageBox::Critical)
                errors << box.text;
            else
                ++reminders;
        }
        if (reminders != model_.reminders)
            return QString("%1 reminder boxes, the rules say %2")
                .arg(reminders)
                .arg(model_.reminders);
        if (errors != model_.errors)
            return QString("error boxes [%1], the rules say [%2]")
                .arg(errors.join("; "), model_.errors.join("; "));
        return std::nullopt;
    }

    std::uint64_t seed_;
    std::vector<Action> actions_;
    Model model_;
};

// Actions drawn from their own generator: std::mt19937_64 gives the same numbers everywhere.
std::vector<Action> randomActions(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    const QString letters = "blmwxBLMWXaqz";
    std::vector<Action> actions;
    const unsigned length = 4 + below(30);
    for (unsigned i = 0; i < length; ++i) {
        // Out of 1000: Alt+Q is rare because a pressed accelerator takes 100 ms to click.
        const unsigned roll = below(1000);
        const Fault fault = below(6) == 0 ? static_cast<Fault>(1 + below(4)) : Fault::None;
        if (roll < 350)
            actions.push_back({Kind::Type,
                               QString(letters[below(static_cast<unsigned>(letters.size()))]),
                               Fault::None});
        else if (roll < 400)
            actions.push_back({Kind::Type, QString(QChar('0' + below(10))), Fault::None});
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
            QString pasted;
            const unsigned size = 2 + below(400);
            for (unsigned c = 0; c < size; ++c)
                pasted += letters[below(static_cast<unsigned>(letters.size()))];
            actions.push_back({Kind::Paste, pasted, Fault::None});
        }
    }
    return actions;
}

std::uint64_t setting(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}
} // namespace

class TestRandomPlay : public QObject {
    Q_OBJECT

private slots:
    void gamesFollowTheRules() {
        const std::uint64_t baseSeed = setting("MELQUIZ_RANDOM_SEED", 20261222);
        const std::uint64_t games = setting("MELQUIZ_RANDOM_GAMES", 2000);
        QElapsedTimer clock;
        clock.start();
        long long actions = 0;
        for (std::uint64_t g = 0; g < games; ++g) {
            const std::uint64_t seed = baseSeed + g;
            std::vector<Action> sequence = randomActions(seed);
            int played = 0;
            std::optional<QString> failure = Game(seed, sequence).play(&played);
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
            QFAIL(qPrintable(QString("seed %1: %2\n   shortest sequence: %3")
                                 .arg(seed)
                                 .arg(*failure, describe(sequence))));
        }
        qInfo("%llu games, %lld actions, %lld ms", static_cast<unsigned long long>(games), actions,
              clock.elapsed());
    }
};

MELQUIZ_TEST_MAIN(TestRandomPlay)
#include "tst_randomplay.moc"
