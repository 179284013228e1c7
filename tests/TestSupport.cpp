/*
 * Gives the Qt tests their shared tools: finding windows, answering message boxes, running the
 * main loop under a time limit, handling files and limiting what the process may do. BoxCloser and
 * ExecLoop both work through timers, so their clicks and actions happen inside a running event
 * loop and not where they are requested. BoxCloser and WithoutRootOverride change state beyond
 * themselves and undo it in their destructors, so their scope decides how long the change lasts.
 */
#include "TestSupport.h"

#include "rtl/Params.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTimer>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

QWidget* TopLevel(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

QAccessibleInterface* NotificationOf(QWidget* window) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    // A window without an accessible interface is caught by the loop condition, before its
    // children are asked for.
    for (int i = 0; face != nullptr && i < face->childCount(); ++i) {
        if (QAccessibleInterface* child = face->child(i);
            child != nullptr && child->role() == QAccessible::Notification)
            return child;
    }
    return nullptr;
}

void SetCommandLine(const std::vector<std::string>& arguments) {
    // The pointers lead into the strings of arguments and are valid only as long as those are. Two
    // arguments give a count of 3, as the program's name takes index 0.
    std::vector<const char*> argv{"Melquiz"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    InitParams(static_cast<int>(argv.size()), argv.data());
}

std::vector<std::string> Arguments(const QStringList& list) {
    std::vector<std::string> arguments;
    for (const QString& argument : list)
        arguments.push_back(argument.toStdString());
    return arguments;
}

BoxCloser::BoxCloser() {
    qApp->installEventFilter(this);
}

BoxCloser::~BoxCloser() {
    qApp->removeEventFilter(this);
}

// Records what the box shows when its show event arrives; the two centres are filled in later by
// the timer. Returning false lets the event go on to the box.
bool BoxCloser::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr || event->type() != QEvent::Show)
        return false;
    SeenBox seen{box->windowTitle(),
                 box->text(),
                 box->icon(),
                 box->windowModality() == Qt::ApplicationModal,
                 {},
                 {},
                 {}};
    const auto buttons = box->buttons();
    for (const QAbstractButton* button : buttons)
        seen.buttons << button->text();
    // The timer below takes this entry's index and not a reference, since a later box's push_back
    // may move the entries. With the box as its context, it is dropped if the box goes first.
    seen_.push_back(seen);
    // Click once the box runs its own loop, as the active modal window.
    QTimer::singleShot(0, box, [this, index = seen_.size() - 1, box] {
        QCOMPARE(QApplication::activeModalWidget(), box);
        seen_[index].centre = box->geometry().center();
        seen_[index].screenCentre = box->screen()->availableGeometry().center();
        // A box without an OK button is closed by its first button.
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(ok != nullptr ? ok : box->buttons().value(0), Qt::LeftButton);
    });
    return false;
}

// The action runs from a zero timer because an exit asked for before the loop starts has no
// effect. If the action opens a box, the check for Terminated waits until that box has closed.
int ExecLoop(const std::function<void()>& action, LoopEnd end, int timeoutMs) {
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, &start, [&] {
        action();
        if (end == LoopEnd::Terminated && !Application().Terminated())
            QCoreApplication::exit(StillRunning);
    });
    start.start(0);
    // Started before Run, so its time also covers the action and any nested loop in it. It goes
    // with this call and cannot end a later loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(-99); });
    watchdog.start(timeoutMs);
    return Application().Run();
}

QString PathOf(const TempCwd& cwd) {
    return QFile::decodeName(cwd.path().c_str());
}

QStringList EntriesOf(const TempCwd& cwd) {
    QStringList names;
    for (const std::string& name : cwd.entries())
        names << QFile::decodeName(name.c_str());
    return names;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // The text returned names the path, so a comparison with the expected bytes shows which file
    // failed.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + path.toUtf8() + ">";
    return file.readAll();
}

// Creates the file or replaces its content. A failed check leaves this function only; the calling
// test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

const char* SysCallName(TSysCall call) {
    switch (call) {
    case TSysCall::Lstat:
        return "Lstat";
    case TSysCall::Access:
        return "Access";
    case TSysCall::Open:
        return "Open";
    case TSysCall::OpenUnnamed:
        return "OpenUnnamed";
    case TSysCall::Getxattr:
        return "Getxattr";
    case TSysCall::Fstat:
        return "Fstat";
    case TSysCall::Fchown:
        return "Fchown";
    case TSysCall::Fchmod:
        return "Fchmod";
    case TSysCall::Fgetxattr:
        return "Fgetxattr";
    case TSysCall::Setxattr:
        return "Setxattr";
    case TSysCall::Removexattr:
        return "Removexattr";
    case TSysCall::Write:
        return "Write";
    case TSysCall::Read:
        return "Read";
    case TSysCall::Truncate:
        return "Truncate";
    case TSysCall::Lock:
        return "Lock";
    case TSysCall::ListDirectory:
        return "ListDirectory";
    case TSysCall::Fsync:
        return "Fsync";
    case TSysCall::Close:
        return "Close";
    case TSysCall::Link:
        return "Link";
    case TSysCall::Rename:
        return "Rename";
    case TSysCall::Unlink:
        return "Unlink";
    }
    return "?";
}

namespace {
constexpr unsigned rootOverrides = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

// Changes only the effective set of the calling thread. The permitted set stays as it was, which
// is what lets the destructor raise the capabilities again.
bool setEffective(bool withOverrides) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Masked with the permitted set, as the kernel refuses a call that makes anything else
    // effective.
    if (withOverrides)
        data[0].effective |= rootOverrides & data[0].permitted;
    else
        data[0].effective &= ~rootOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace

// dropped_ is set only when the change succeeded, so for other users or after a failure the
// destructor leaves the capabilities alone.
WithoutRootOverride::WithoutRootOverride() {
    if (geteuid() == 0)
        dropped_ = setEffective(false);
}

WithoutRootOverride::~WithoutRootOverride() {
    if (dropped_)
        setEffective(true);
}
