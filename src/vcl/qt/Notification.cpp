/*
 * Gives screen readers short messages through Qt's accessibility layer, and can hold the program
 * for a time while input is dropped. PrepareScreenReader must run for a form before
 * TellScreenReader, which uses the widget it made without a null check. WaitWithoutInput runs a
 * nested event loop under an application-wide filter, and returns true only if the full time
 * passed and no window was hidden.
 */
#include "vcl/qt/Notification.h"

#include "vcl/Backend.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace {
QAccessibleInterface* notificationFor(const QString& /*className*/, QObject* object) {
    // TNotification has no Q_OBJECT, so the class name passed in is QWidget's and only the cast
    // tells it apart; null leaves other objects to Qt's other factories.
    if (auto* notification = dynamic_cast<TNotification*>(object))
        return new QAccessibleWidget(notification, QAccessible::Notification);
    return nullptr;
}

// While the program lingers at its end, no key, click or shortcut reaches it; a window that goes
// (its close box, the session's end) ends the wait at once.
class TInputBlocker : public QObject {
public:
    explicit TInputBlocker(QEventLoop& wait)
        : wait_(wait) {
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;

    bool windowWent = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the events of all the application's objects, so the widget test must
        // come before the cast; hiding a child widget does not count.
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            windowWent = true;
            wait_.quit();
        }
        return event->isInputEvent() || event->type() == QEvent::Shortcut;
    }

private:
    QEventLoop& wait_;
};
} // namespace

TNotification::TNotification(QWidget* form)
    : QWidget(form) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(notificationFor);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("announcement"));
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, or showing the form would show this child with it.
    hide();
}

void TNotification::Tell(const QString& message) {
    // Showing a visible widget does nothing, so without this a second message would raise no new
    // show event.
    hide();
    setAccessibleName(message);
    show();
}

void PrepareScreenReader(const TForm& form) {
    TForm::Native& native = NativeOf(form);
    native.notification = new TNotification(native.widget);
}

void TellScreenReader(const TForm& form, const std::string& message) {
    NativeOf(form).notification->Tell(ToQt(message));
}

bool ScreenReaderActive() {
    return QAccessible::isActive();
}

bool WaitWithoutInput(std::chrono::milliseconds time) {
    QEventLoop wait;
    const TInputBlocker blocker(wait);
    // The session's end quits the application, which ends every loop it runs.
    bool timeUp = false;
    // With the loop as context, a wait that ends early cancels the timer, whose lambda refers to
    // locals here.
    QTimer::singleShot(time, &wait, [&wait, &timeUp] {
        timeUp = true;
        wait.quit();
    });
    wait.exec();
    return timeUp && !blocker.windowWent;
}
