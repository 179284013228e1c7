#pragma once

#include "TempCwd.h"
#include "rtl/posix/Sys.h"
#include "vcl/Application.h"

#include <QAccessible>
#include <QEvent>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Our application object stands in for the QApplication that QTEST_MAIN would make.
#define MELQUIZ_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv) {                                                              \
        TApplication application(1, argv);                                                         \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// The top-level window of that object name, or nullptr.
QWidget* TopLevel(const QString& name);

template <class W> W* Child(const QString& topLevel, const QString& name) {
    QWidget* window = TopLevel(topLevel);
    return window ? window->findChild<W*>(name) : nullptr;
}

// What screen readers are told by a window: its child with the notification role, as they see
// it, or nullptr.
QAccessibleInterface* NotificationOf(QWidget* window);

// Counts how often a widget is shown: a screen reader speaks a notification each time it is.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QObject* watched) { watched->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// Sets the command line the run-time piece reports, as if the program had been started with it.
void SetCommandLine(const std::vector<std::string>& arguments);
std::vector<std::string> Arguments(const QStringList& list); // as UTF-8

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool applicationModal = false;
    QStringList buttons;
    QPoint centre;       // of the box, as it was shown
    QPoint screenCentre; // of the screen it was shown on
};

// Closes every message box as a person would, by clicking its OK button once it is up, and
// remembers what each one showed. Armed before the action that opens a box.
class BoxCloser : public QObject {
public:
    BoxCloser();
    ~BoxCloser() override;
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;
    const std::vector<SeenBox>& seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<SeenBox> seen_;
};

// Runs the application's main loop with action queued as its first event and returns the loop's
// exit status. With LoopEnd::Terminated, a loop that the action did not ask to end gives
// StillRunning at once; with LoopEnd::Any, the loop may end any way, and -99 means it hung.
constexpr int StillRunning = -1;
enum class LoopEnd { Terminated, Any };
int ExecLoop(const std::function<void()>& action, LoopEnd end = LoopEnd::Terminated,
             int timeoutMs = 20000);

// The temporary folder's path and names as Qt strings.
QString PathOf(const TempCwd& cwd);
QStringList EntriesOf(const TempCwd& cwd);

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// Installs a fault hook on the save's system calls for the object's lifetime.
class ScopedFaultHook {
public:
    explicit ScopedFaultHook(TFaultHook hook) { SetFaultHook(std::move(hook)); }
    ~ScopedFaultHook() { SetFaultHook(nullptr); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

// The call's name as the code spells it ("Write"), for messages and test options.
const char* SysCallName(TSysCall call);

// As root, permission bits stop nothing; this takes away the capabilities that override them
// for the object's lifetime, so the process is refused what a player would be.
class WithoutRootOverride {
public:
    WithoutRootOverride();
    ~WithoutRootOverride();
    WithoutRootOverride(const WithoutRootOverride&) = delete;
    WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;

private:
    bool dropped_ = false;
};
