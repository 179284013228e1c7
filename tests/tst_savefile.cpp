#include "WindowFixture.h"

#include "rtl/posix/Sys.h"
#include "vcl/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray oldScore = "Old made a score of 80\r\n";
const QByteArray newScore = "Ann made a score of 0\r\n";

bool takesName(TSysCall call) {
    return call == TSysCall::Lstat || call == TSysCall::Access || call == TSysCall::Open ||
           call == TSysCall::Rename || call == TSysCall::Unlink;
}

// What the error box must say when `call` fails with `error`.
QString expectedText(TSysCall call, int error) {
    switch (error) {
    case EACCES:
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

// Fails the nth system call of a save (counted from 1) with `error`, and notes what it hit.
struct FaultAt {
    FaultAt(int n, int error)
        : hook([this, n, error](TSysCall call) {
            if (++calls != n) {
                renamed = renamed || call == TSysCall::Rename;
                return 0;
            }
            failed = call;
            return error;
        }) {}

    int calls = 0;
    bool renamed = false; // the new file was in place before the fault
    std::optional<TSysCall> failed;
    ScopedFaultHook hook;
};

int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files).size());
}

mode_t modeOf(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 ? info.st_mode : 0;
}
} // namespace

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
        QCOMPARE(cwd->entries(), entries);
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
        QCOMPARE(cwd->entries(), QStringList{"Score.txt"});
    }

    void faultSweep_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("existing");
        const std::pair<const char*, int> errors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},
                                                      {"EACCES", EACCES}, {"EROFS", EROFS},
                                                      {"EINVAL", EINVAL}, {"EMFILE", EMFILE}};
        for (const auto& [label, error] : errors) {
            QTest::addRow("%s, new file", label) << error << false;
            QTest::addRow("%s, replacing", label) << error << true;
        }
    }
    // Fails each system call of a save in turn: the box says why, the game goes on, and the
    // earlier file is untouched unless the new one was already in place.
    void faultSweep() {
        QFETCH(int, error);
        QFETCH(bool, existing);
        for (int n = 1;; ++n) {
            for (const QString& entry : cwd->entries())
                QVERIFY(QFile::remove(entry));
            if (existing)
                WriteFile("Score.txt", oldScore);
            QuizWindow quiz = answeredOnce();
            const int descriptors = openDescriptors();
            BoxCloser closer;
            FaultAt fault(n, error);
            QCOMPARE(ExecLoop([&] { quiz.click("buSaveScore"); }), StillRunning);
            QCOMPARE(openDescriptors(), descriptors);
            QVERIFY(!quiz.button("buSaveScore")->isEnabled());
            if (!fault.failed) { // past the last call: a clean save
                QVERIFY(closer.seen().empty());
                QCOMPARE(ReadFile("Score.txt"), newScore);
                QVERIFY2(n > 4, "a save makes at least four calls");
                break;
            }
            const TSysCall call = *fault.failed;
            const QString where = QString("call %1 (%2)").arg(n).arg(int(call));
            // Faults that are not failures: once the new file is in place, the directory's
            // descriptor has nothing to lose on close, and a directory we may not read is not
            // synced; a directory we may not add to has a writable file written in place.
            const bool tolerated = (call == TSysCall::Close && fault.renamed) ||
                                   (error == EACCES && call == TSysCall::Open &&
                                    (fault.renamed || (n == 3 && existing)));
            if (tolerated) {
                QVERIFY2(closer.seen().empty(), qPrintable(where));
                QCOMPARE(ReadFile("Score.txt"), newScore);
            } else {
                QVERIFY2(closer.seen().size() == 1, qPrintable(where));
                QCOMPARE(closer.seen().front().text, expectedText(call, error));
                if (fault.renamed)
                    QCOMPARE(ReadFile("Score.txt"), newScore);
                else if (existing)
                    QCOMPARE(ReadFile("Score.txt"), oldScore);
            }
            QCOMPARE(cwd->entries(), existing || fault.renamed || tolerated
                                         ? QStringList{"Score.txt"}
                                         : QStringList{});
        }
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
            QCOMPARE(cwd->entries(), entries);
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
        QCOMPARE(cwd->entries(), QStringList{"Score.txt"});
        QCOMPARE(ReadFile("Score.txt"), oldScore);
    }

    void fileSizeLimit() {
        QuizWindow quiz = answeredOnce();
        WriteFile("Score.txt", oldScore);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        tight.rlim_cur = 10; // the first write is cut short, the next one refused
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        expectFailedSave(quiz, "I/O error 27.", {"Score.txt"});
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(ReadFile("Score.txt"), oldScore);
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
        QTest::newRow("new, umask 022") << 022 << 0 << 0644;
        QTest::newRow("new, umask 077") << 077 << 0 << 0600;
        QTest::newRow("new, umask 0") << 0 << 0 << 0666;
        QTest::newRow("replaced keeps 0640") << 022 << 0640 << 0640;
        QTest::newRow("replaced keeps 0606") << 077 << 0606 << 0606;
    }
    void modes() {
        QFETCH(int, umask);
        QFETCH(int, existingMode);
        QFETCH(int, mode);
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

    void unreadableDirectoryStillSaves() {
        QuizWindow quiz = answeredOnce();
        QCOMPARE(::chmod(".", 0333), 0); // may add files, may not list them
        WithoutRootOverride asPlayer;
        quiz.click("buSaveScore");
        QVERIFY(!quiz.button("buSaveScore")->isEnabled());
        QCOMPARE(ReadFile(cwd->path() + "/Score.txt"), newScore);
    }
};

MELQUIZ_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
