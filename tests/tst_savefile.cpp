#include "WindowFixture.h"

#include "rtl/posix/Sys.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
const QByteArray oldScore = "Old made a score of 80\r\n";
const QByteArray newScore = "Ann made a score of 0\r\n";

bool takesName(TSysCall call) {
    return call == TSysCall::Lstat || call == TSysCall::Access || call == TSysCall::Getxattr ||
           call == TSysCall::Open || call == TSysCall::OpenUnnamed || call == TSysCall::Link ||
           call == TSysCall::Rename || call == TSysCall::Unlink;
}

// What the error box must say when `call` fails with `error`.
QString expectedText(TSysCall call, int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied.";
    case EMFILE:
        return "Too many open files.";
    case EINVAL:
        return takesName(call) ? "Invalid filename." : "I/O error 22.";
    default:
        return QString("I/O error %1.").arg(error);
    }
}

// How the new line reaches Score.txt: through an unnamed file as this file system offers, a named
// temporary file as on one without unnamed files, or in place when the rename over Score.txt is
// refused, as over a mount point.
enum class Route { Unnamed, Named, InPlace };

// Answers a save's calls as the route's file system would.
int routeAnswer(Route route, TSysCall call) {
    if (route == Route::Named && call == TSysCall::OpenUnnamed)
        return EOPNOTSUPP;
    if (route == Route::InPlace && call == TSysCall::Rename)
        return EBUSY;
    return 0;
}

bool refusesRenameOnly(int error) {
    return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}

// How far a save had got when one of its calls failed.
struct Progress {
    bool locked = false;    // the lock on Score.txt was had
    bool wrote = false;     // the new line went to a file
    bool renamed = false;   // the new file was in place
    bool refused = false;   // the rename over Score.txt was refused: it is written in place
    int inPlaceWrites = 0;  // writes into Score.txt itself
    bool truncated = false; // the old line's end is cut off after the new one, in place
};

// Fails the nth system call of a save (counted from 1, beyond the route's own answers) with
// `error`, and notes what it hit and how far the save had got.
struct FaultAt {
    FaultAt(int n, int error, Route route = Route::Unnamed)
        : hook([this, n, error, route](TSysCall call) {
            const int answer = routeAnswer(route, call);
            if (failed) // progress is noted up to the fault
                return answer;
            if (answer != 0) {
                done.refused = done.refused || call == TSysCall::Rename;
                return answer;
            }
            if (++calls == n) {
                failed = call;
                return error;
            }
            done.locked = done.locked || call == TSysCall::Lock;
            done.wrote = done.wrote || call == TSysCall::Write;
            done.renamed = done.renamed || call == TSysCall::Rename;
            done.inPlaceWrites += done.refused && call == TSysCall::Write ? 1 : 0;
            done.truncated = done.truncated || call == TSysCall::Truncate;
            return 0;
        }) {}

    int calls = 0;
    Progress done;
    std::optional<TSysCall> failed;
    ScopedFaultHook hook;
};

// Whether a save still succeeds when `call` fails with `error` after `done`.
bool tolerated(TSysCall call, int error, const Progress& done, bool existing) {
    switch (call) {
    case TSysCall::OpenUnnamed:
    case TSysCall::Link:
        return true; // a named temporary file takes the unnamed one's place
    case TSysCall::ListDirectory:
        return true; // left temporary files wait for a later save
    case TSysCall::Lock:
        // A file system without locks: the save goes on unguarded. The new file's own lock
        // only keeps waiting saves from chasing new files.
        return done.wrote || error == EINVAL || error == EOPNOTSUPP || error == ENOLCK;
    case TSysCall::Getxattr:
        return error == EOPNOTSUPP; // a file system without ACLs: the file has none
    case TSysCall::Fchmod:
        // Refused by the file system: the new file, made with no bit the old one lacks, stands.
        return error == EPERM || error == EOPNOTSUPP;
    case TSysCall::Fgetxattr:
        return error == EOPNOTSUPP; // a file system without ACLs: the new file has none
    case TSysCall::Open:
        if (existing && !done.locked) // Score.txt to lock: one the player may not read is written
            return error == EACCES;
        if (!done.wrote) // a directory we may not add to: a writable file is written in place
            return error == EACCES && existing;
        return error == EACCES; // a directory we may not read is not synced
    case TSysCall::Rename:
        return existing && refusesRenameOnly(error); // written in place instead
    case TSysCall::Fsync:
        // A file system that cannot sync a directory has nothing to sync.
        return done.renamed && (error == EINVAL || error == EOPNOTSUPP);
    case TSysCall::Close:
        // The directory's descriptor, and the old file's once replaced, have nothing to lose.
        return done.renamed || (done.refused && done.inPlaceWrites == 0);
    case TSysCall::Unlink:
        // The temporary file left by a refused rename cannot be removed: the save goes on.
        return done.refused;
    default:
        return false;
    }
}

int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files).size());
}

mode_t modeOf(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 ? info.st_mode : 0;
}

// Sets the process's umask for the object's lifetime.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// Fails the directory's sync, the fsync after the rename, with `error`.
TFaultHook failingDirectorySync(int error) {
    return [error, renamed = false](TSysCall call) mutable {
        renamed = renamed || call == TSysCall::Rename;
        return renamed && call == TSysCall::Fsync ? error : 0;
    };
}

// Runs a tool (looked for in the system directories too, where mkfs.vfat lies) and returns
// nothing, or what went wrong with what it said.
QString runTool(const QString& tool, const QStringList& arguments) {
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
    if (program.isEmpty())
        return tool + " is missing (scripts/test installs it)";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return tool + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
    return {};
}

// The file's ACL as getfacl prints it, without the header that names the file.
QString aclText(const QString& path) {
    QProcess getfacl;
    getfacl.start("getfacl", {"--omit-header", path});
    getfacl.waitForFinished(10000);
    return QString::fromLocal8Bit(getfacl.readAllStandardOutput());
}

// A FUSE file system served by `program ARGUMENTS... -f POINT` for the object's lifetime, made
// the current directory meanwhile. Its server ends with this process, whatever ends it, and
// unmounts on the way; the object unmounts it on leaving, failed test or not.
class FuseMount {
public:
    FuseMount(const QString& program, const QStringList& arguments, const QString& point)
        : point_(QDir(point).absolutePath()) {
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            const int error = errno;
            // Debian's udev rule makes it 0666 for everyone; where no udev runs (a container)
            // it stays the kernel's 0600, for root alone, until made 0666 by hand.
            error_ = QString("FUSE is not usable here: /dev/fuse: ") + strerror(error) +
                     (error == EACCES ? " (without udev: sudo chmod 0666 /dev/fuse)" : "");
            return;
        }
        ::close(fuse);
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) {
            error_ = program + " is missing (scripts/test installs it)";
            return;
        }
        struct stat outside {};
        if (!QDir().mkpath(point_) ||
            ::stat(QFile::encodeName(point_).constData(), &outside) != 0) {
            error_ = "no mount point " + point_;
            return;
        }
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start(found, QStringList(arguments) << "-f" << point_);
        for (int waited = 0; waited < 10000; waited += 20) {
            struct stat inside {};
            if (::stat(QFile::encodeName(point_).constData(), &inside) == 0 &&
                inside.st_dev != outside.st_dev) {
                previous_ = QDir::currentPath();
                mounted_ = QDir::setCurrent(point_);
                return;
            }
            if (server_.waitForFinished(20))
                break;
        }
        error_ =
            program + " did not mount " + point_ + ": " + QString::fromLocal8Bit(server_.readAll());
    }
    ~FuseMount() {
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
        if (server_.state() == QProcess::NotRunning)
            return;
        if (!runTool("fusermount3", {"-u", point_}).isEmpty())
            runTool("fusermount3", {"-u", "-z", point_}); // lazily, if something still holds it
        if (!server_.waitForFinished(10000))
            server_.kill();
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }

private:
    QString point_;
    QString previous_;
    QString error_;
    bool mounted_ = false;
    QProcess server_;
};

} // namespace

Q_DECLARE_METATYPE(Route)

class TestSaveFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TempCwd> cwd;

    // A window after one wrong answer, its score not saved yet.
    static QuizWindow answeredOnce() {
        QuizWindow quiz({"Ann"});
        quiz.answerWrong();
        return quiz;
    }

    // Presses Save Score; expects the error box with `text`, the game going on and nothing
    // left behind but what `entries` lists.
    void expectFailedSave(QuizWindow& quiz, const QString& text, const QStringList& entries) {
        BoxCloser closer;
        const int status = ExecLoop([&] { quiz.click("buSaveScore"); });
        QCOMPARE(status, StillRunning);
        QCOMPARE(closer.seen().size(), 1U);
        QCOMPARE(closer.seen().front().text, text);
        QCOMPARE(closer.seen().front().icon, QMessageBox::Critical);
        QCOMPARE(closer.seen().front().title, QString("tst_savefile"));
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(EntriesOf(*cwd), entries);
    }

private slots:
    void init() { cwd = std::make_unique<TempCwd>(); }
    void cleanup() {
        SetFaultHook(nullptr);
        cwd.reset();
    }

    void fileBytesForNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("with spaces") << QByteArray(" Ann  Lee ");
        QTest::newRow("non-ASCII") << QByteArray("Zo\xC3\xAB M\xC3\xBCller \xE2\x82\xAC");
        QTest::newRow("not valid UTF-8") << QByteArray("A\xFF\xFEn\xC3");
        QTest::newRow("control characters") << QByteArray("a\tb\rc\nd");
        QTest::newRow("looks like markup") << QByteArray("<b>Ann</b> & co");
        QTest::newRow("64 KiB") << QByteArray(65536, 'N');
    }
    void fileBytesForNames() {
        QFETCH(QByteArray, name);
        QuizWindow quiz({name.toStdString()});
        QCOMPARE(quiz.caption("laUser"), "User's name: " + QString::fromUtf8(name));
        quiz.answerRight();
        quiz.click("buSaveScore");
        QCOMPARE(ReadFile("Score.txt"), name + " made a score of 20\r\n");
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
    }

    void faultSweep_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QByteArray>("old"); // what Score.txt holds, where it exists
        const std::pair<const char*, int> errors[] = {
            {"EIO", EIO},     {"ENOSPC", ENOSPC},         {"EACCES", EACCES}, {"EPERM", EPERM},
            {"EROFS", EROFS}, {"EINVAL", EINVAL},         {"EMFILE", EMFILE}, {"EBUSY", EBUSY},
            {"EXDEV", EXDEV}, {"EOPNOTSUPP", EOPNOTSUPP}, {"ENOLCK", ENOLCK}};
        const QByteArray shorter = "Al made a score of 0\r\n";
        for (const auto& [label, error] : errors) {
            QTest::addRow("%s, new file", label) << error << false << Route::Unnamed << oldScore;
            QTest::addRow("%s, replacing", label) << error << true << Route::Unnamed << oldScore;
            QTest::addRow("%s, new file, no unnamed files", label)
                << error << false << Route::Named << oldScore;
            QTest::addRow("%s, replacing, no unnamed files", label)
                << error << true << Route::Named << oldScore;
            QTest::addRow("%s, replacing in place", label)
                << error << true << Route::InPlace << oldScore;
            QTest::addRow("%s, replacing in place, a longer line", label)
                << error << true << Route::InPlace << shorter;
        }
    }
    // Fails each system call of a save in turn: the box says why, the game goes on, and the
    // earlier file is untouched unless the new one was already in place or, written in place,
    // its line already over the old one (a failed write there puts the old bytes back).
    // The earlier file's mode has a bit that the umask takes from new files, to be set again.
    void faultSweep() {
        QFETCH(int, error);
        QFETCH(bool, existing);
        QFETCH(Route, route);
        QFETCH(QByteArray, old);
        const ScopedUmask umask(022);
        for (int n = 1;; ++n) {
            for (const QString& entry : EntriesOf(*cwd))
                QVERIFY(QFile::remove(entry));
            if (existing) {
                WriteFile("Score.txt", old);
                QCOMPARE(::chmod("Score.txt", 0666), 0);
            }
            QuizWindow quiz = answeredOnce();
            const int descriptors = openDescriptors();
            BoxCloser closer;
            FaultAt fault(n, error, route);
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
            QCOMPARE(openDescriptors(), descriptors);
            QVERIFY(!quiz.button("buSaveScore")->isEnabled());
            if (!fault.failed) { // past the last call: a clean save
                QVERIFY(closer.seen().empty());
                QCOMPARE(ReadFile("Score.txt"), newScore);
                QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
                QVERIFY2(n > 4, "a save makes at least four calls");
                break;
            }
            const TSysCall call = *fault.failed;
            const Progress& done = fault.done;
            const QString where = QString("call %1 (%2)").arg(n).arg(SysCallName(call));
            const bool saved = tolerated(call, error, done, existing);
            if (saved) {
                QVERIFY2(closer.seen().empty(), qPrintable(where));
                QCOMPARE(ReadFile("Score.txt"), newScore);
            } else {
                QVERIFY2(closer.seen().size() == 1, qPrintable(where));
                QCOMPARE(closer.seen().front().text, expectedText(call, error));
                // In place, a longer line grows the file first, then goes over the old one.
                const bool overwritten =
                    done.inPlaceWrites >= (newScore.size() > old.size() ? 2 : 1);
                if (done.renamed || done.truncated)
                    QCOMPARE(ReadFile("Score.txt"), newScore);
                else if (overwritten) // the new line, the old one's end not yet cut off
                    QCOMPARE(ReadFile("Score.txt"), newScore + old.mid(newScore.size()));
                else if (existing) // in place too, a failed write put the old bytes back
                    QCOMPARE(ReadFile("Score.txt"), old);
            }
            QStringList entries =
                existing || saved || done.renamed ? QStringList{"Score.txt"} : QStringList{};
            if (saved && call == TSysCall::Unlink)
                entries.prepend(QString(".Score.txt.%1.").arg(::getpid()));
            const QStringList actual = EntriesOf(*cwd);
            QCOMPARE(actual.size(), entries.size());
            for (int i = 0; i < entries.size(); ++i)
                QVERIFY2(actual[i].startsWith(entries[i]), qPrintable(where + ": " + actual[i]));
        }
    }

    void namingTheUnnamedFile_data() {
        QTest::addColumn<QList<int>>("linkErrors"); // the answers to the links, in turn
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("unnamed"); // the unnamed file was put in place, not a named one
        QTest::newRow("no /proc: named from its descriptor") << QList<int>{ENOENT} << 2 << true;
        QTest::newRow("no /proc, nor the right to name from a descriptor")
            << QList<int>{ENOENT, EPERM} << 2 << false;
        QTest::newRow("links refused") << QList<int>{EPERM} << 1 << false;
    }
    // An unnamed file is named through /proc, or else from its descriptor; a file that cannot be
    // named gives way to a named temporary file, and the save goes on.
    void namingTheUnnamedFile() {
        QFETCH(QList<int>, linkErrors);
        QFETCH(int, links);
        QFETCH(bool, unnamed);
        QuizWindow quiz = answeredOnce();
        const int descriptors = openDescriptors();
        int linked = 0;
        int opened = 0;
        BoxCloser closer;
        {
            const ScopedFaultHook hook([&](TSysCall call) {
                opened += call == TSysCall::Open ? 1 : 0;
                if (call != TSysCall::Link)
                    return 0;
                const int error = linked < linkErrors.size() ? linkErrors[linked] : 0;
                ++linked;
                return error;
            });
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        }
        QVERIFY(closer.seen().empty());
        QCOMPARE(linked, links);
        QCOMPARE(opened, unnamed ? 1 : 2); // the directory, and a named temporary file
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
        QCOMPARE(openDescriptors(), descriptors);
    }

    void interruptedWriteIsRetried() {
        QuizWindow quiz = answeredOnce();
        bool interrupted = false;
        const ScopedFaultHook hook([&](TSysCall call) {
            if (call != TSysCall::Write || interrupted)
                return 0;
            interrupted = true;
            return EINTR;
        });
        quiz.click("buSaveScore");
        QVERIFY(interrupted);
        QCOMPARE(ReadFile("Score.txt"), newScore);
    }

    void unwritableDirectory_data() {
        QTest::addColumn<QByteArray>("existing"); // empty: no Score.txt
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("error"); // empty: saved
        QTest::newRow("no file yet") << QByteArray() << 0 << "File access denied.";
        QTest::newRow("a writable file") << oldScore << 0644 << "";
        QTest::newRow("a read-only file") << oldScore << 0444 << "File access denied.";
    }
    void unwritableDirectory() {
        QFETCH(QByteArray, existing);
        QFETCH(int, fileMode);
        QFETCH(QString, error);
        QuizWindow quiz = answeredOnce();
        if (!existing.isEmpty()) {
            WriteFile("Score.txt", existing);
            QCOMPARE(::chmod("Score.txt", static_cast<mode_t>(fileMode)), 0);
        }
        QCOMPARE(::chmod(".", 0555), 0);
        WithoutRootOverride asPlayer;
        const QStringList entries = existing.isEmpty() ? QStringList{} : QStringList{"Score.txt"};
        if (error.isEmpty()) {
            quiz.click("buSaveScore");
            QCOMPARE(ReadFile("Score.txt"), newScore);
            QCOMPARE(EntriesOf(*cwd), entries);
        } else {
            expectFailedSave(quiz, error, entries);
            if (!existing.isEmpty())
                QCOMPARE(ReadFile("Score.txt"), existing);
        }
    }

    void readOnlyScoreFile() {
        QuizWindow quiz = answeredOnce();
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::chmod("Score.txt", 0444), 0);
        WithoutRootOverride asPlayer;
        expectFailedSave(quiz, "File access denied.", {"Score.txt"});
        QCOMPARE(ReadFile("Score.txt"), oldScore);
        QCOMPARE(modeOf("Score.txt") & 07777, mode_t{0444});
    }

    void scoreFileIsADirectory() {
        QuizWindow quiz = answeredOnce();
        QVERIFY(QDir().mkdir("Score.txt"));
        expectFailedSave(quiz, "File access denied.", {"Score.txt"});
        QVERIFY(QFileInfo("Score.txt").isDir());
    }

    void tooManyOpenFiles() {
        QuizWindow quiz = answeredOnce();
        WriteFile("Score.txt", oldScore);
        { // let the error box load its fonts before descriptors run out
            BoxCloser closer;
            ShowErrorBox("warm-up");
        }
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        BoxCloser closer;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        const int status = ExecLoop([&] { quiz.click("buSaveScore"); });
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0); // before anything that needs a descriptor
        QCOMPARE(status, StillRunning);
        QCOMPARE(closer.seen().size(), 1U);
        QCOMPARE(closer.seen().front().text, QString("Too many open files."));
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
        QCOMPARE(ReadFile("Score.txt"), oldScore);
    }

    void fileSizeLimit_data() {
        QTest::addColumn<bool>("linked"); // a second name: written in place
        QTest::newRow("replaced") << false;
        QTest::newRow("in place: the old bytes put back") << true;
    }
    // A size limit that cuts the line's write short, the next write refused (EFBIG, with the
    // signal SIGXFSZ, whose default ends the program): a failed save like any other, and in place
    // the bytes written over the old line are put back.
    void fileSizeLimit() {
        QFETCH(bool, linked);
        QuizWindow quiz = answeredOnce();
        WriteFile("Score.txt", oldScore);
        if (linked)
            QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = 10; // the first write is cut short, the next one refused
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        expectFailedSave(quiz, "I/O error 27.",
                         linked ? QStringList{"Kept.txt", "Score.txt"} : QStringList{"Score.txt"});
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        QCOMPARE(ReadFile("Score.txt"), oldScore);
        struct sigaction now {};
        QCOMPARE(::sigaction(SIGXFSZ, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_DFL); // as it was before the save
    }

    void anotherSaveHoldsTheLock_data() {
        QTest::addColumn<int>("heldFor"); // ms; -1: past the save's patience
        QTest::addColumn<bool>("linked");
        QTest::newRow("for a moment: waited for, replaced") << 300 << false;
        QTest::newRow("for a moment: waited for, in place") << 300 << true;
        QTest::newRow("for good: I/O error 11") << -1 << false;
    }
    // Another program's save holds the lock on Score.txt: this save waits for it, then saves; one
    // that keeps it for good makes this save fail ("I/O error 11.", EWOULDBLOCK, the system's
    // answer to the lock), leaving the old line, never hanging.
    void anotherSaveHoldsTheLock() {
        QFETCH(int, heldFor);
        QFETCH(bool, linked);
        WriteFile("Score.txt", oldScore);
        if (linked)
            QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        const QStringList entries =
            linked ? QStringList{"Kept.txt", "Score.txt"} : QStringList{"Score.txt"};
        const int other = ::open("Score.txt", O_RDWR | O_CLOEXEC); // its own open file
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX), 0);
        std::thread release;
        if (heldFor >= 0)
            release = std::thread([other, heldFor] {
                std::this_thread::sleep_for(std::chrono::milliseconds(heldFor));
                ::flock(other, LOCK_UN);
            });
        struct Close {
            ~Close() {
                if (release.joinable())
                    release.join();
                ::close(fd);
            }
            std::thread& release;
            int fd;
        } close{release, other};
        QuizWindow quiz = answeredOnce();
        if (heldFor >= 0) {
            BoxCloser closer;
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
            QVERIFY(closer.seen().empty());
            QCOMPARE(ReadFile("Score.txt"), newScore);
            QCOMPARE(EntriesOf(*cwd), entries);
        } else {
            expectFailedSave(quiz, "I/O error 11.", entries);
            QCOMPARE(ReadFile("Score.txt"), oldScore);
        }
    }

    // Temporary files that a killed save left (".Score.txt.PID.N", its process gone) go with the
    // next save; one of a process still running (perhaps saving at this very moment) stays, and
    // so does every other file, whatever its name is like.
    void leftTemporaryFilesGo() {
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        QVERIFY(gone > 0);
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        const QString dead = QString::number(gone);
        const QString living = QString::number(::getppid());
        const QStringList left{".Score.txt." + dead + ".0", ".Score.txt." + dead + ".17",
                               QString(".Score.txt.%1.0").arg(::getpid())};
        const QStringList kept{".Score.txt." + living + ".0",
                               ".Score.txt." + dead,
                               ".Score.txt." + dead + ".0.tmp",
                               ".Score.txt.0" + dead + ".0",
                               ".Score.txt.x.0",
                               "Score.txt." + dead + ".0",
                               ".Other.txt." + dead + ".0",
                               ".Score.txt." + dead + ".-1"};
        for (const QString& name : left + kept)
            WriteFile(name, "not a score\r\n");
        QVERIFY(QDir().mkdir(".Score.txt." + dead + ".5")); // not a file a save makes
        WriteFile("Score.txt", oldScore);
        QuizWindow quiz = answeredOnce();
        quiz.click("buSaveScore");
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QStringList expected = kept;
        expected << ".Score.txt." + dead + ".5"
                 << "Score.txt";
        expected.sort();
        QStringList actual = EntriesOf(*cwd);
        actual.sort();
        QCOMPARE(actual, expected);
        QVERIFY(QDir().rmdir(".Score.txt." + dead + ".5"));
    }

    // A hard-linked Score.txt the player may write but not read (a drop box): written in place
    // all the same.
    void writeOnlyScoreFileInPlace() {
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        QCOMPARE(::chmod("Score.txt", 0222), 0);
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        {
            WithoutRootOverride asPlayer;
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        }
        QVERIFY(closer.seen().empty());
        QCOMPARE(modeOf("Score.txt") & 07777, mode_t{0222});
        QCOMPARE(::chmod("Score.txt", 0644), 0); // readable again, to a tester who is not root too
        QCOMPARE(ReadFile("Kept.txt"), newScore);
    }

    void fullDisk() {
        if (::geteuid() != 0)
            QSKIP("mounting a small tmpfs to fill needs root");
        QVERIFY(QDir().mkdir("disk"));
        if (::mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QString("cannot mount a tmpfs here: ") + strerror(errno)));
        struct Unmount {
            ~Unmount() {
                QDir::setCurrent(outside);
                ::umount("disk");
            }
            QString outside = QDir::currentPath();
        } unmount;
        QVERIFY(QDir::setCurrent("disk"));
        WriteFile("Score.txt", oldScore);
        { // fill the disk to the last byte
            QFile filler("filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(512, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        QCOMPARE(closer.seen().size(), 1U);
        QCOMPARE(closer.seen().front().text, QString("I/O error 28."));
        QCOMPARE(ReadFile("Score.txt"), oldScore);
        QCOMPARE(
            QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"Score.txt", "filler"}));
    }

    void symbolicLinkIsReplacedNotFollowed() {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target.txt");
        WriteFile(target, oldScore);
        QVERIFY(QFile::link(target, "Score.txt"));
        QuizWindow quiz = answeredOnce();
        quiz.click("buSaveScore");
        QVERIFY(!QFileInfo("Score.txt").isSymLink());
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(ReadFile(target), oldScore);
    }

    void modes_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("existingMode"); // 0: no file yet
        QTest::addColumn<int>("mode");
        QTest::addColumn<Route>("route");
        for (const auto& [label, route] :
             {std::pair{"", Route::Unnamed}, std::pair{", no unnamed files", Route::Named}}) {
            QTest::addRow("new, umask 022%s", label) << 022 << 0 << 0644 << route;
            QTest::addRow("new, umask 077%s", label) << 077 << 0 << 0600 << route;
            QTest::addRow("new, umask 0%s", label) << 0 << 0 << 0666 << route;
            QTest::addRow("replaced keeps 0640%s", label) << 022 << 0640 << 0640 << route;
            QTest::addRow("replaced keeps 0606%s", label) << 077 << 0606 << 0606 << route;
        }
    }
    void modes() {
        QFETCH(int, umask);
        QFETCH(int, existingMode);
        QFETCH(int, mode);
        QFETCH(Route, route);
        const ScopedFaultHook fileSystem(
            [route](TSysCall call) { return routeAnswer(route, call); });
        if (existingMode != 0) {
            WriteFile("Score.txt", oldScore);
            QCOMPARE(::chmod("Score.txt", static_cast<mode_t>(existingMode)), 0);
        }
        const mode_t previous = ::umask(static_cast<mode_t>(umask));
        QuizWindow quiz = answeredOnce();
        quiz.click("buSaveScore");
        ::umask(previous);
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(int(modeOf("Score.txt") & 07777), mode);
    }

    void refusedModeChange_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("box"); // empty: saved
        QTest::newRow("ENOSYS, as fusefat answers") << ENOSYS << "";
        QTest::newRow("EPERM, as bindfs --chmod-deny answers") << EPERM << "";
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << "";
        QTest::newRow("EIO: the disk failed") << EIO << "I/O error 5.";
    }
    // Keeping the mode is best effort: where the file system will not set it, the new file keeps
    // the mode it was made with, which has no bit the old one lacks (0666 less the umask's 022).
    void refusedModeChange() {
        QFETCH(int, error);
        QFETCH(QString, box);
        const ScopedUmask umask(022);
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::chmod("Score.txt", 0666), 0);
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        {
            const ScopedFaultHook fileSystem(
                [error](TSysCall call) { return call == TSysCall::Fchmod ? error : 0; });
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        }
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
        if (box.isEmpty()) {
            QVERIFY(closer.seen().empty());
            QCOMPARE(ReadFile("Score.txt"), newScore);
            QCOMPARE(int(modeOf("Score.txt") & 07777), 0644);
        } else {
            QCOMPARE(closer.seen().size(), 1U);
            QCOMPARE(closer.seen().front().text, box);
            QCOMPARE(ReadFile("Score.txt"), oldScore);
        }
    }

    void aclIsKept_data() {
        QTest::addColumn<bool>("fileAcl");    // Score.txt has an ACL
        QTest::addColumn<bool>("defaultAcl"); // the directory gives new files one
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("refused"); // the new file's ACL may not be set or removed
        QTest::newRow("an ACL") << true << false << Route::Unnamed << false;
        QTest::newRow("an ACL, no unnamed files") << true << false << Route::Named << false;
        QTest::newRow("no ACL, though new files get one")
            << false << true << Route::Unnamed << false;
        QTest::newRow("an ACL of its own, not the one new files get")
            << true << true << Route::Named << false;
        QTest::newRow("an ACL the new file may not get: written in place")
            << true << false << Route::Unnamed << true;
        QTest::newRow("no ACL, and the new file's may not go: written in place")
            << false << true << Route::Named << true;
    }
    // A replaced file keeps its ACL, exactly: its named users, and the group's own rights, which
    // its mode's group bits do not show (they show the ACL's mask). It gets none it did not have,
    // and where the new file cannot be made so, the file itself is written.
    void aclIsKept() {
        QFETCH(bool, fileAcl);
        QFETCH(bool, defaultAcl);
        QFETCH(Route, route);
        QFETCH(bool, refused);
        const ScopedUmask umask(022);
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::chmod("Score.txt", 0640), 0);
        if (const QString failed = runTool("setfacl", {"-m", "u:nobody:rw", "Score.txt"});
            !failed.isEmpty())
            QSKIP(qPrintable("the temporary directory's file system has no ACLs: " + failed));
        if (!fileAcl)
            QCOMPARE(runTool("setfacl", {"-b", "Score.txt"}), QString());
        if (defaultAcl)
            QCOMPARE(runTool("setfacl", {"-d", "-m", "u:daemon:rwx,g::rwx,o::rw", "."}), QString());
        const QString acl = aclText("Score.txt");
        QCOMPARE(acl.contains("user:nobody:rw-"), fileAcl);
        const mode_t mode = modeOf("Score.txt");
        struct stat before {};
        QCOMPARE(::lstat("Score.txt", &before), 0);
        const ScopedFaultHook fileSystem([route, refused](TSysCall call) {
            if (refused && (call == TSysCall::Setxattr || call == TSysCall::Removexattr))
                return EPERM;
            return routeAnswer(route, call);
        });
        QuizWindow quiz = answeredOnce();
        quiz.click("buSaveScore");
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(aclText("Score.txt"), acl);
        QCOMPARE(modeOf("Score.txt"), mode);
        struct stat after {};
        QCOMPARE(::lstat("Score.txt", &after), 0);
        QCOMPARE(after.st_ino != before.st_ino, !refused); // replaced whole, or written in place
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
    }

    // A file of two names is written in place: a new file would take Score.txt away from the
    // other name, which would go on showing the old line.
    void hardLinkedScoreFile() {
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::link("Score.txt", "Kept.txt"), 0);
        QuizWindow quiz = answeredOnce();
        quiz.click("buSaveScore");
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(ReadFile("Kept.txt"), newScore);
        struct stat score {};
        QCOMPARE(::lstat("Score.txt", &score), 0);
        QCOMPARE(score.st_nlink, nlink_t{2}); // still one file
        QCOMPARE(EntriesOf(*cwd), (QStringList{"Kept.txt", "Score.txt"}));
    }

    void ownerIsKept_data() {
        QTest::addColumn<int>("chownError"); // 0: the saver may give the file away
        QTest::newRow("a saver who may give files away") << 0;
        QTest::newRow("a saver who may not: written in place") << EPERM;
    }
    // Another user's file, saved by root (an administrator's run, say): replaced by a file that is
    // that user's still, or written in place where the new file could not be given to them.
    void ownerIsKept() {
        QFETCH(int, chownError);
        if (::geteuid() != 0)
            QSKIP("a file of another user needs root to make");
        WriteFile("Score.txt", oldScore);
        QCOMPARE(::chown("Score.txt", 4242, 4343), 0);
        QCOMPARE(::chmod("Score.txt", 0640), 0);
        struct stat before {};
        QCOMPARE(::lstat("Score.txt", &before), 0);
        QuizWindow quiz = answeredOnce();
        {
            const ScopedFaultHook owner(
                [chownError](TSysCall call) { return call == TSysCall::Fchown ? chownError : 0; });
            quiz.click("buSaveScore");
        }
        QCOMPARE(ReadFile("Score.txt"), newScore);
        struct stat after {};
        QCOMPARE(::lstat("Score.txt", &after), 0);
        QCOMPARE(after.st_ino != before.st_ino, chownError == 0);
        QCOMPARE(after.st_uid, uid_t{4242});
        QCOMPARE(after.st_gid, gid_t{4343});
        QCOMPARE(int(after.st_mode & 07777), 0640);
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
    }

    // A FAT file system (a USB stick) served through FUSE by fusefat, which has no modes to set
    // (fchmod answers ENOSYS) and no unnamed files: saves replace Score.txt, and Quit ends the
    // program once it has saved.
    void fatFileSystem() {
        QFile image("fat.img");
        QVERIFY(image.open(QIODevice::WriteOnly) && image.resize(4 << 20));
        image.close();
        QCOMPARE(runTool("mkfs.vfat", {"fat.img"}), QString());
        const FuseMount fat("fusefat", {"-o", "rw+", PathOf(*cwd) + "/fat.img"}, "fat");
        QVERIFY2(fat.mounted(), qPrintable(fat.error()));
        WriteFile("Score.txt", oldScore);
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        QVERIFY(closer.seen().empty());
        QCOMPARE(ReadFile("Score.txt"), newScore);
        quiz.answerRight();
        QCOMPARE(ExecLoop([&] { quiz.click("buQuit"); }), 0);
        QVERIFY(closer.seen().empty());
        QCOMPARE(ReadFile("Score.txt"), QByteArray("Ann made a score of 20\r\n"));
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Score.txt"});
    }

    void modeChangeDenied_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("made as asked: replaced, with no more than the umask lets")
            << QStringList{"--chmod-deny"} << 0664 << 0644 << true;
        QTest::newRow("made 0666 whatever is asked: written in place")
            << QStringList{"--chmod-deny", "--create-with-perms=0666"} << 0640 << 0640 << false;
    }
    // A directory mirrored by bindfs --chmod-deny, where fchmod answers EPERM: the save goes
    // through, and no one may do more with Score.txt afterwards than before.
    void modeChangeDenied() {
        QFETCH(QStringList, options);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, replaced);
        const ScopedUmask umask(022);
        QVERIFY(QDir().mkdir("mirrored"));
        WriteFile("mirrored/Score.txt", oldScore);
        QCOMPARE(::chmod("mirrored/Score.txt", static_cast<mode_t>(before)), 0);
        struct stat old {};
        QCOMPARE(::lstat("mirrored/Score.txt", &old), 0);
        const FuseMount mirror("bindfs", options << PathOf(*cwd) + "/mirrored", "mirror");
        QVERIFY2(mirror.mounted(), qPrintable(mirror.error()));
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        QVERIFY(closer.seen().empty());
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(int(modeOf("Score.txt") & 07777), after);
        struct stat now {};
        QCOMPARE(::lstat(qPrintable(PathOf(*cwd) + "/mirrored/Score.txt"), &now), 0);
        QCOMPARE(now.st_ino != old.st_ino, replaced);
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Score.txt"});
    }

    void directorySyncFailure_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("box"); // empty: the save stands
        QTest::newRow("EINVAL: cannot sync a directory") << EINVAL << "";
        QTest::newRow("EOPNOTSUPP: cannot sync a directory") << EOPNOTSUPP << "";
        QTest::newRow("EIO: the disk failed") << EIO << "I/O error 5.";
    }
    // The directory is synced once the new file is in place. A file system that cannot sync a
    // directory (shared folders of virtual machines) leaves a save that stands; a failing disk
    // may lose the rename, and the box says so.
    void directorySyncFailure() {
        QFETCH(int, error);
        QFETCH(QString, box);
        { // Quit after one answer
            QuizWindow quiz = answeredOnce();
            BoxCloser closer;
            int status = 0;
            {
                const ScopedFaultHook sync(failingDirectorySync(error));
                status = ExecLoop([&] { quiz.click("buQuit"); });
            }
            QCOMPARE(ReadFile("Score.txt"), newScore);
            QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
            QVERIFY(!quiz.button("buSaveScore")->isEnabled());
            if (box.isEmpty()) {
                QCOMPARE(status, 0);
                QVERIFY(closer.seen().empty());
            } else {
                QCOMPARE(status, StillRunning);
                QCOMPARE(closer.seen().size(), 1U);
                QCOMPARE(closer.seen().front().text, box);
                QCOMPARE(ExecLoop([&] { quiz.click("buQuit"); }), 0);
            }
        }
        { // the fifth answer
            QuizWindow quiz({"Ann"});
            for (int i = 0; i < 4; ++i)
                quiz.answerWrong();
            BoxCloser closer;
            int status = 0;
            {
                const ScopedFaultHook sync(failingDirectorySync(error));
                status = ExecLoop([&] { quiz.answerRight(); });
            }
            QCOMPARE(ReadFile("Score.txt"), QByteArray("Ann made a score of 20\r\n"));
            if (box.isEmpty()) {
                QCOMPARE(status, 0);
                QVERIFY(closer.seen().empty());
                QCOMPARE(quiz.caption("laQsDone"), QString("5"));
                QCOMPARE(quiz.caption("laScore"), QString("20"));
            } else {
                QCOMPARE(status, StillRunning);
                QCOMPARE(closer.seen().size(), 1U);
                QCOMPARE(closer.seen().front().text, box);
                QCOMPARE(quiz.caption("laQsDone"), QString("4"));
                QCOMPARE(quiz.caption("laScore"), QString("0"));
            }
        }
    }

    // A Score.txt that is a mount point of its own, as a container's volume can be: it cannot be
    // renamed over (EBUSY), so it is written in place, through to the mounted file.
    void bindMountedScoreFile() {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        QTemporaryDir elsewhere;
        const QString volume = elsewhere.filePath("volume.txt");
        WriteFile(volume, oldScore);
        WriteFile("Score.txt", "");
        if (::mount(qPrintable(volume), "Score.txt", nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QString("cannot bind-mount a file here: ") + strerror(errno)));
        struct Unmount {
            ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
            std::string path;
        } unmount{(PathOf(*cwd) + "/Score.txt").toStdString()};
        QuizWindow quiz = answeredOnce();
        BoxCloser closer;
        QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
        QVERIFY(closer.seen().empty());
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(ReadFile("Score.txt"), newScore);
        QCOMPARE(EntriesOf(*cwd), QStringList{"Score.txt"});
        QCOMPARE(ReadFile(volume), newScore);
    }

    void unreadableDirectoryStillSaves() {
        QuizWindow quiz = answeredOnce();
        QCOMPARE(::chmod(".", 0333), 0); // may add files, may not list them
        WithoutRootOverride asPlayer;
        quiz.click("buSaveScore");
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(ReadFile(PathOf(*cwd) + "/Score.txt"), newScore);
    }
};

MELQUIZ_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
