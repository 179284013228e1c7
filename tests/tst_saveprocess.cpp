// Saves that need a process of their own (a player who is another, unprivileged user; a
// signal that ends the program during a save), played by savefile_child, and how a signal
// during a save meets the program's own disposition.

#include "ChildPlayer.h"
#include "WindowFixture.h"

#include "rtl/posix/Sys.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QByteArray oldScore = "Old made a score of 80\r\n";
const QByteArray newScore = "Ann made a score of 0\r\n";

const std::pair<const char*, int> endingSignals[] = {
    {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};

std::vector<std::string> operator+(std::vector<std::string> options,
                                   std::initializer_list<std::string> more) {
    options.insert(options.end(), more);
    return options;
}

QStringList entriesOf(const QString& directory) {
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class TestSaveProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<TempCwd> cwd;

private slots:
    void init() { cwd = std::make_unique<TempCwd>(); }
    void cleanup() {
        SetFaultHook(nullptr);
        cwd.reset();
    }

    void stickyDirectory_data() {
        QTest::addColumn<int>("directoryMode");
        QTest::addColumn<bool>("othersFile");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("box");   // empty: saved
        QTest::addColumn<bool>("replaced"); // by the rename, rather than written in place
        QTest::newRow("another's 0666 file: written in place")
            << 01777 << true << 0666 << "" << false;
        QTest::newRow("another's 0644 file: refused")
            << 01777 << true << 0644 << "File access denied." << false;
        QTest::newRow("the player's own file: replaced") << 01777 << false << 0640 << "" << true;
        QTest::newRow("not sticky: another's 0666 file written in place, still theirs")
            << 0777 << true << 0666 << "" << false;
    }
    // A shared directory such as /tmp or a classroom folder (mode 1777): a player may not rename
    // over another user's file there, but may write into it where its mode allows. Nor does a
    // player who could rename over it: a new file would be the player's, not its owner's. The
    // player is a real unprivileged user here, in a process of its own.
    void stickyDirectory() {
        QFETCH(int, directoryMode);
        QFETCH(bool, othersFile);
        QFETCH(int, fileMode);
        QFETCH(QString, box);
        QFETCH(bool, replaced);
        if (::geteuid() != 0)
            QSKIP("files of two other users need root to make");
        constexpr uid_t player = 4343;
        constexpr uid_t other = 4242;
        QCOMPARE(::chmod(".", 0755), 0); // the player may reach the shared directory
        // A copy the player may run, wherever the build lies.
        const QString program = PathOf(*cwd) + "/savefile_child";
        QVERIFY(QFile::copy(SAVEFILE_CHILD, program));
        QCOMPARE(::chmod(qPrintable(program), 0755), 0);
        QVERIFY(QDir().mkdir("shared"));
        QCOMPARE(::chmod("shared", static_cast<mode_t>(directoryMode)), 0);
        WriteFile("shared/Score.txt", oldScore);
        const uid_t owner = othersFile ? other : player;
        QCOMPARE(::chown("shared/Score.txt", owner, owner), 0);
        QCOMPARE(::chmod("shared/Score.txt", static_cast<mode_t>(fileMode)), 0);
        struct stat before {};
        QCOMPARE(::lstat("shared/Score.txt", &before), 0);

        ChildPlayer child(program.toStdString(), {}, "shared", player);
        const QStringList report = child.readToEnd();
        QCOMPARE(child.wait(), 0);
        QStringList expected;
        if (!box.isEmpty())
            expected << "box: " + box;
        expected << "save score: disabled"
                 << "running: yes";
        QCOMPARE(report, expected);
        QCOMPARE(ReadFile("shared/Score.txt"), box.isEmpty() ? newScore : oldScore);
        QCOMPARE(entriesOf("shared"), QStringList{"Score.txt"});
        struct stat after {};
        QCOMPARE(::lstat("shared/Score.txt", &after), 0);
        QCOMPARE(after.st_ino != before.st_ino, replaced);
        QCOMPARE(after.st_uid, owner); // replaced or not, the file keeps its owner
        QCOMPARE(after.st_gid, owner);
        QCOMPARE(int(after.st_mode & 07777), fileMode);
    }

    void signalDuringASave_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("thread");
        for (const auto& [name, signal] : endingSignals) {
            for (const char* route : {"unnamed", "named", "in-place"})
                QTest::addRow("%s, %s", name, route) << signal << QString(route) << true;
            QTest::addRow("%s, unnamed, one thread", name) << signal << "unnamed" << false;
        }
    }
    // A signal that ends the program, sent while the save stands at each of its calls in turn
    // (unnamed file, named temporary file, or written in place; with a second thread that blocks
    // nothing, as under X, or without): the save ends first, then the signal ends the program as
    // it does outside a save, and the directory holds the new Score.txt alone.
    void signalDuringASave() {
        QFETCH(int, signal);
        QFETCH(QString, route);
        QFETCH(bool, thread);
        std::vector<std::string> options{"--route", route.toStdString()};
        if (thread)
            options.emplace_back("--thread");

        WriteFile("Score.txt", oldScore);
        int outside = 0; // the signal's wait status outside a save
        {
            ChildPlayer child(SAVEFILE_CHILD,
                              options + std::initializer_list<std::string>{"--pause", "0"});
            QCOMPARE(child.readLine().value_or("nothing"), std::string("paused 0 idle"));
            QCOMPARE(::kill(child.pid(), signal), 0);
            outside = child.wait();
            QVERIFY(WIFSIGNALED(outside));
            QCOMPARE(WTERMSIG(outside), signal);
            QCOMPARE(ReadFile("Score.txt"), oldScore);
        }
        for (int n = 1;; ++n) {
            for (const QString& entry : EntriesOf(*cwd))
                QVERIFY(QFile::remove(entry));
            WriteFile("Score.txt", oldScore);
            ChildPlayer child(SAVEFILE_CHILD, options + std::initializer_list<std::string>{
                                                            "--pause", std::to_string(n)});
            const std::string first = child.readLine().value_or("nothing");
            if (first.rfind("paused ", 0) != 0) { // past the save's last call: it ran through
                QCOMPARE(QStringList(QString::fromStdString(first)) + child.readToEnd(),
                         (QStringList{"save score: disabled", "running: yes"}));
                QCOMPARE(child.wait(), 0);
                QCOMPARE(ReadFile("Score.txt"), newScore);
                QVERIFY2(n > 4, "a save makes at least four calls");
                break;
            }
            const QString where = QString::fromStdString(first);
            QCOMPARE(::kill(child.pid(), signal), 0);
            child.send("go\n");
            // It says nothing more: the signal ended it as soon as the save was over.
            QVERIFY2(child.readToEnd().isEmpty(), qPrintable(where));
            QVERIFY2(child.wait() == outside, qPrintable(where));
            QCOMPARE(ReadFile("Score.txt"), newScore);
            QVERIFY2(EntriesOf(*cwd) == QStringList{"Score.txt"},
                     qPrintable(where + ": " + EntriesOf(*cwd).join(' ')));
        }
    }

    void killedDuringTheWrite_data() {
        QTest::addColumn<QString>("pause");
        QTest::newRow("in the write") << "Write";
        QTest::newRow("in the file's sync") << "Fsync";
    }
    // SIGKILL cannot be held back, nor can a power cut: the new line, written to a file with no
    // name yet, leaves nothing behind when the program dies before it is in place.
    void killedDuringTheWrite() {
        QFETCH(QString, pause);
        const int probe = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe < 0)
            QSKIP(qPrintable(QString("no unnamed files (O_TMPFILE) here: ") + strerror(errno)));
        ::close(probe);
        WriteFile("Score.txt", oldScore);
        ChildPlayer child(SAVEFILE_CHILD, {"--pause", pause.toStdString()});
        const std::string line = child.readLine().value_or("nothing");
        QVERIFY2(QString::fromStdString(line).endsWith(" " + pause), line.c_str());
        QCOMPARE(::kill(child.pid(), SIGKILL), 0);
        const int status = child.wait();
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
        QCOMPARE(ReadFile("Score.txt"), oldScore);
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
    }

    void signalMeetsItsDisposition_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("handled"); // false: ignored
        for (const auto& [name, signal] : endingSignals) {
            QTest::addRow("%s handled", name) << signal << true;
            QTest::addRow("%s ignored", name) << signal << false;
        }
    }
    // Held back during a save, a signal then meets the disposition it would have met without
    // the save: the program's handler runs once, an ignored signal stays ignored.
    void signalMeetsItsDisposition() {
        QFETCH(int, signal);
        QFETCH(bool, handled);
        static std::atomic<int> handlerRuns;
        handlerRuns = 0;
        struct sigaction wanted {};
        wanted.sa_handler = handled ? +[](int) { ++handlerRuns; } : SIG_IGN;
        struct sigaction previous {};
        QCOMPARE(::sigaction(signal, &wanted, &previous), 0);
        struct Restore {
            ~Restore() { ::sigaction(signal, &previous, nullptr); }
            int signal;
            struct sigaction previous;
        } restore{signal, previous};

        QuizWindow quiz({"Ann"});
        quiz.answerWrong();
        bool early = false; // the handler ran before the save was over
        {
            const ScopedFaultHook hook([&](TSysCall call) {
                if (call == TSysCall::Write)
                    ::kill(::getpid(), signal);
                early = early || handlerRuns > 0;
                return 0;
            });
            quiz.click("buSaveScore");
        }
        QVERIFY(!early);
        QCOMPARE(handlerRuns.load(), handled ? 1 : 0);
        QCOMPARE(ReadFile("Score.txt"), newScore);
        struct sigaction now {};
        QCOMPARE(::sigaction(signal, nullptr, &now), 0);
        QVERIFY(now.sa_handler == wanted.sa_handler);
        sigset_t mask;
        QCOMPARE(::pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
        QVERIFY(!sigismember(&mask, signal));
    }
};

MELQUIZ_TEST_MAIN(TestSaveProcess)
#include "tst_saveprocess.moc"
