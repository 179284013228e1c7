// Saves that need a process of their own (a player who is another, unprivileged user; a
// signal that ends the program during a save), played by savefile_child, and how a signal
// during a save meets the program's own disposition.

#include "ChildPlayer.h"
#include "WindowFixture.h"

#include "rtl/SaveFile.h"
#include "rtl/posix/Sys.h"

#include <QDir>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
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

const QStringList saved{"save score: disabled", "running: yes"};

// The entries of the test's folder once it holds Score.txt, with a second name or without.
QStringList namesOf(bool linked) {
    return linked ? QStringList{"Kept.txt", "Score.txt"} : QStringList{"Score.txt"};
}

// Whether `bytes` is what Score.txt may hold while a save of one of `lines` over another is under
// way or was cut short: a whole line, where a line shorter than the one it replaces may still be
// followed by that one's end (and a longer one's end may follow the line it replaces).
bool wholeFirstLine(const QByteArray& bytes, const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines) {
        for (const QByteArray& under : lines) {
            if (bytes == line + under.mid(line.size()))
                return true;
        }
    }
    return false;
}

// What savefile_child, started with `options` and paused before its save, did once strace
// (attached then, so that only the save's own calls count) tampered with its calls as
// `injection` says (strace's -e inject=...).
struct TracedSave {
    int status = -1;
    QStringList report;
    QString problem; // why it could not be run, if it could not
};

// The child of a sanitized build without LeakSanitizer, which cannot work under strace's ptrace;
// the other checks still run.
std::unique_ptr<ChildPlayer> childToTrace(std::vector<std::string> options) {
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    if (!sanitizer.isEmpty())
        qputenv("ASAN_OPTIONS", sanitizer + ":detect_leaks=0");
    auto child = std::make_unique<ChildPlayer>(
        SAVEFILE_CHILD, options + std::initializer_list<std::string>{"--pause", "0"});
    if (!sanitizer.isEmpty())
        qputenv("ASAN_OPTIONS", sanitizer);
    return child;
}

TracedSave saveUnderStrace(const QString& injection, std::vector<std::string> options) {
    TracedSave run;
    const std::unique_ptr<ChildPlayer> traced = childToTrace(std::move(options));
    ChildPlayer& child = *traced;
    if (child.readLine().value_or("nothing") != "paused 0 idle") {
        run.problem = "the child did not pause";
        return run;
    }
    QProcess strace;
    strace.setReadChannel(QProcess::StandardError);
    strace.start("strace", {"-f", "-o", "/dev/null", "-e", "inject=" + injection, "-p",
                            QString::number(child.pid())});
    QByteArray said;
    while (!said.contains("attached") && strace.waitForReadyRead(10000))
        said += strace.readAllStandardError();
    if (!said.contains("attached")) {
        run.problem = "strace could not attach: " + QString::fromLocal8Bit(said);
        return run;
    }
    child.send("go\n");
    run.report = child.readToEnd();
    run.status = child.wait();
    strace.waitForFinished(10000);
    return run;
}

// strace here, with the right to trace a child (ptrace).
QString straceMissing() {
    QProcess probe;
    probe.start("strace", {"-qq", "-o", "/dev/null", "true"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return "strace cannot trace programs here (scripts/test installs it)";
    return {};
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

    void killedAtEachCall_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("linked"); // Score.txt has a second name: written in place
        QTest::addColumn<QByteArray>("old");
        const QByteArray shorter = "Al made a score of 0\r\n";
        QTest::newRow("in place, a shorter line") << "unnamed" << true << oldScore;
        QTest::newRow("in place, a longer line") << "unnamed" << true << shorter;
        QTest::newRow("replaced through an unnamed file") << "unnamed" << false << oldScore;
        QTest::newRow("replaced through a named temporary file") << "named" << false << oldScore;
    }
    // SIGKILL (or a power cut, which ends the program as abruptly) at each call of a save in turn,
    // as strace sends it on the call's entry: Score.txt and each of its names hold a whole line,
    // never an empty file, and the next save leaves no file but Score.txt behind.
    void killedAtEachCall() {
        QFETCH(QString, route);
        QFETCH(bool, linked);
        QFETCH(QByteArray, old);
        if (const QString missing = straceMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QStringList calls{"newfstatat", "faccessat2", "openat",    "flock",     "getdents64",
                                "close",      "lgetxattr",  "fgetxattr", "fchmod",    "write",
                                "preadv",     "pwrite64",   "fsync",     "ftruncate", "linkat",
                                "rename",     "unlink"};
        const QStringList names =
            linked ? QStringList{"Kept.txt", "Score.txt"} : QStringList{"Score.txt"};
        int kills = 0;
        for (const QString& call : calls) {
            for (int n = 1;; ++n) {
                for (const QString& entry : EntriesOf(*cwd))
                    QVERIFY(QFile::remove(entry));
                WriteFile("Score.txt", old);
                if (linked)
                    QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
                const QString where = QString("%1 #%2").arg(call).arg(n);
                const TracedSave run =
                    saveUnderStrace(QString("%1:signal=KILL:when=%2").arg(call).arg(n),
                                    {"--route", route.toStdString()});
                QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
                if (!WIFSIGNALED(run.status)) { // past the save's last such call
                    QCOMPARE(run.report, saved);
                    QCOMPARE(run.status, 0);
                    QCOMPARE(ReadFile("Score.txt"), newScore);
                    break;
                }
                QVERIFY2(WTERMSIG(run.status) == SIGKILL, qPrintable(where));
                ++kills;
                const QByteArray left = ReadFile("Score.txt");
                QVERIFY2(linked ? wholeFirstLine(left, {old, newScore})
                                : left == old || left == newScore,
                         qPrintable(where + ": " + QString::fromLatin1(left.toPercentEncoding())));
                if (linked)
                    QVERIFY2(ReadFile("Kept.txt") == left, qPrintable(where));
                SaveFile("Score.txt", newScore.toStdString());
                QCOMPARE(ReadFile("Score.txt"), newScore);
                QVERIFY2(EntriesOf(*cwd) == names,
                         qPrintable(where + ": " + EntriesOf(*cwd).join(' ')));
            }
        }
        QVERIFY2(kills >= 10, "a save makes at least ten calls");
    }

    void fullDiskInPlace_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("write"); // which write of the save fails
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QString>("box");
        const QByteArray shorter = "Al made a score of 0\r\n";
        QTest::newRow("ENOSPC") << "ENOSPC" << 1 << oldScore << "I/O error 28.";
        QTest::newRow("EDQUOT") << "EDQUOT" << 1 << oldScore << "I/O error 122.";
        QTest::newRow("ENOSPC, a longer line, as it grows the file")
            << "ENOSPC" << 1 << shorter << "I/O error 28.";
        QTest::newRow("EDQUOT, a longer line, over the old one")
            << "EDQUOT" << 2 << shorter << "I/O error 122.";
    }
    // A full disk or a spent quota at the write into a hard-linked Score.txt: the box says so, and
    // both names keep the old line.
    void fullDiskInPlace() {
        QFETCH(QString, error);
        QFETCH(int, write);
        QFETCH(QByteArray, old);
        QFETCH(QString, box);
        if (const QString missing = straceMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        WriteFile("Score.txt", old);
        QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        const TracedSave run =
            saveUnderStrace(QString("pwrite64:error=%1:when=%2").arg(error).arg(write), {});
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
        QCOMPARE(run.report, QStringList("box: " + box) + saved);
        QCOMPARE(run.status, 0);
        QCOMPARE(ReadFile("Score.txt"), old);
        QCOMPARE(ReadFile("Kept.txt"), old);
        QCOMPARE(EntriesOf(*cwd), (QStringList{"Kept.txt", "Score.txt"}));
    }

    void interruptedCallsAreMadeAgain_data() {
        QTest::addColumn<QString>("injection");
        QTest::addColumn<bool>("linked");
        for (const char* call : {"fsync", "openat", "newfstatat", "faccessat2", "flock", "write",
                                 "linkat", "rename", "fgetxattr", "lgetxattr"})
            QTest::addRow("%s, replaced", call) << QString("%1:when=1").arg(call) << false;
        for (const char* call : {"fsync", "flock", "preadv", "pwrite64", "ftruncate"})
            QTest::addRow("%s, in place", call) << QString("%1:when=1").arg(call) << true;
        // Never made again, as Linux has closed it anyway; and nothing is lost.
        QTest::newRow("every close, replaced") << "close" << false;
        QTest::newRow("every close, in place") << "close" << true;
    }
    // A call interrupted by a signal (EINTR, as FUSE and NFS mounts answer) is made again: the
    // save goes through.
    void interruptedCallsAreMadeAgain() {
        QFETCH(QString, injection);
        QFETCH(bool, linked);
        if (const QString missing = straceMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        WriteFile("Score.txt", oldScore);
        if (linked)
            QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        const TracedSave run = saveUnderStrace(injection + ":error=EINTR", {});
        QVERIFY2(run.problem.isEmpty(), qPrintable(run.problem));
        QCOMPARE(run.report, saved);
        QCOMPARE(run.status, 0);
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(EntriesOf(*cwd), namesOf(linked));
    }

    void fileSizeLimit_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("linked");
        QTest::newRow("a new file") << "unnamed" << false << false;
        QTest::newRow("replaced through an unnamed file") << "unnamed" << true << false;
        QTest::newRow("replaced through a named temporary file") << "named" << true << false;
        QTest::newRow("in place") << "unnamed" << true << true;
    }
    // Under `ulimit -f 0`, in a program that leaves SIGXFSZ at its default (which ends it): the
    // save fails with "I/O error 27." like any other I/O error, the game goes on, and Score.txt
    // keeps its old line.
    void fileSizeLimit() {
        QFETCH(QString, route);
        QFETCH(bool, existing);
        QFETCH(bool, linked);
        if (existing)
            WriteFile("Score.txt", oldScore);
        if (linked)
            QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        ChildPlayer child(SAVEFILE_CHILD,
                          {"--file-size-limit", "0", "--route", route.toStdString()});
        QCOMPARE(child.readToEnd(), QStringList("box: I/O error 27.") + saved);
        QCOMPARE(child.wait(), 0);
        QStringList entries;
        if (linked)
            entries << "Kept.txt";
        if (existing) {
            entries << "Score.txt";
            QCOMPARE(ReadFile("Score.txt"), oldScore);
        }
        QCOMPARE(EntriesOf(*cwd), entries);
        if (linked)
            QCOMPARE(ReadFile("Kept.txt"), oldScore);
    }

    void concurrentSaves_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("linked");
        QTest::newRow("hard-linked: written in place") << true << true;
        QTest::newRow("replaced") << true << false;
        QTest::newRow("none yet: the first saves at once") << false << false;
    }
    // Two programs saving 500 times each, lines of different lengths, to one Score.txt (of two
    // names, as in a shared classroom folder, of one, or not there yet) while a third reads it:
    // no save fails,
    // no read finds it empty or with anything but a whole first line, and the last save stands
    // whole.
    void concurrentSaves() {
        QFETCH(bool, existing);
        QFETCH(bool, linked);
        const QByteArray longer = "Al made a score of 100\r\n";
        const QByteArray shorter = "Bo made a score of 0\r\n";
        if (existing)
            WriteFile("Score.txt", oldScore);
        if (linked)
            QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        ChildPlayer first(SAVEFILE_CHILD, {"--save-loop", "500", longer.toStdString()});
        ChildPlayer second(SAVEFILE_CHILD, {"--save-loop", "500", shorter.toStdString()});
        int reads = 0;
        while (!first.ended() || !second.ended()) {
            const int fd = ::open("Score.txt", O_RDONLY | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && !existing && reads == 0)
                continue; // not saved yet
            QVERIFY(fd >= 0);
            char buffer[256];
            const ssize_t size = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            QVERIFY(size >= 0);
            const QByteArray seen(buffer, static_cast<int>(size));
            QVERIFY2(wholeFirstLine(seen, {oldScore, longer, shorter}),
                     qPrintable(QString::fromLatin1(seen.toPercentEncoding())));
            ++reads;
        }
        for (ChildPlayer* saver : {&first, &second}) {
            const QStringList said = saver->readToEnd();
            QVERIFY2(said == QStringList{"done"}, qPrintable(said.join('\n')));
        }
        QCOMPARE(first.wait(), 0);
        QCOMPARE(second.wait(), 0);
        const QByteArray last = ReadFile("Score.txt");
        QVERIFY2(last == longer || last == shorter, last.constData());
        if (linked)
            QCOMPARE(ReadFile("Kept.txt"), last);
        QCOMPARE(EntriesOf(*cwd), namesOf(linked));
        QVERIFY(reads > 0);
    }
};

MELQUIZ_TEST_MAIN(TestSaveProcess)
#include "tst_saveprocess.moc"
