// The cheapest program of Melquiz's kind: a bare Qt Widgets window with the same thirteen
// controls, texts, fonts and geometry, and nothing else. Like the program, it starts no session
// bus of its own where none is known (D-Bus's X11 autolaunch, a dbus-daemon that outlives it and
// some 12 ms under Xvfb), so both do the same for the bus.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <sys/stat.h>

int main(int argc, char* argv[]) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || ::stat((runtime + "/bus").constData(), &bus) != 0 ||
         !S_ISSOCK(bus.st_mode)))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication app(argc, argv);
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QWidget window;
    window.setWindowTitle("MelquizF1");
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    window.setFont(font);
    window.setGeometry(192, 114, 399, 343);
    auto label = [&](const char* text, int x, int y) {
        auto* l = new QLabel(text, &window);
        l->setTextFormat(Qt::PlainText);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    QFont banner("MS Sans Serif");
    banner.setPixelSize(13);
    label("Melquiz tutorial - www.example.org/melquiz", 32, 16)->setFont(banner);
    label("User's name: Ann", 32, 40);
    label("What is the capital of Spain?", 32, 64);
    (new QLineEdit(&window))->setGeometry(32, 88, 177, 21);
    label("", 32, 128);
    label("Qs Done", 32, 168);
    label("Score", 128, 169);
    label("0", 40, 184);
    label("0", 136, 184);
    (new QPushButton("Save Score", &window))->setGeometry(40, 216, 75, 25);
    (new QPushButton("&Quit", &window))->setGeometry(136, 216, 73, 25);
    label("N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the", 24,
          256);
    label("true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert.", 24, 272);
    window.show();
    return app.exec();
}
