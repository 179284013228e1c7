#include "TestSupport.h"

#include "rtl/Params.h"

#include <QAbstractButton>
#include <QApplication>

QWidget* TopLevel(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

void SetCommandLine(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"Melquiz"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    InitParams(static_cast<int>(argv.size()), argv.data());
}

BoxCloser::BoxCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        SeenBox seen{box->windowTitle(),
                     box->text(),
                     box->icon(),
                     box->windowModality() == Qt::ApplicationModal,
                     {}};
        const auto buttons = box->buttons();
        for (const QAbstractButton* button : buttons)
            seen.buttons << button->text();
        seen_.push_back(seen);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(ok != nullptr ? ok : buttons.value(0), Qt::LeftButton);
    });
    timer_.start();
}

int ExecLoop(const std::function<void()>& action, int timeoutMs) {
    QTimer start;
    start.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, &start, action);
    start.start(0);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(-99); });
    watchdog.start(timeoutMs);
    return QApplication::exec();
}
