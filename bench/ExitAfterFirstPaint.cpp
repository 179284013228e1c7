// Linked into a benchmark build of a program, and nothing else changed: once the application
// object exists, it ends the process right after the first paint of a top-level window.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class ExitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget != nullptr && widget->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Let the paint reach the screen, then leave.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

void install() {
    QCoreApplication::instance()->installEventFilter(new ExitAfterFirstPaint);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
