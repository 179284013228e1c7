#include "vcl/Application.h"

#include "vcl/Backend.h"
#include "vcl/qt/DisplayCheck.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/WaylandEnd.h"

#include "ProgramIcon.h" // made by the build: vcl/qt/IconPixels.cpp

#include <QFont>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <sys/stat.h>

namespace {
// Where fontconfig knows no face of the family asked for, it hands over a stand-in, and on a
// system with no fonts beyond those this program depends on, the stand-in for the usual
// "Sans Serif" is Liberation Mono: boxes would come in a typewriter face. A desktop's own choice
// of face (found, or asked for as fixed pitch) is kept.
void avoidTypewriterStandIn() {
    QFont font = QApplication::font();
    const QFontInfo used(font);
    if (!used.fixedPitch() || used.family() == font.family() || font.fixedPitch() ||
        font.styleHint() == QFont::Monospace || font.styleHint() == QFont::TypeWriter)
        return;
    font.setFamilies({QStringLiteral("Liberation Sans")});
    QApplication::setFont(font);
}

// Where no session bus is known (a bare X server, a remote shell), D-Bus would start one of its
// own for the accessibility bridge (X11 autolaunch), a dbus-daemon that outlives the program.
// Screen readers work only in a desktop session, which always has a bus: in its environment, or
// as the user's bus in the runtime directory, where D-Bus looks by itself. Elsewhere D-Bus is
// told there is none.
void ruleOutAutolaunchedBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// The program's icon for every window, built in already decoded: reading image files would bring
// in Qt's image plugins at start. Its pixels are in the form Qt's pixmaps keep, so they are used
// where they are, not converted. An icon theme's copy of it, where the package installs one, is
// the same icon; desktops that show the theme's find it by the desktop file name.
// Once the program is ending, input still queued (a key typed fast behind the last answer) is
// not acted on: neither a handler nor the box's own editing sees it.
class TEndingInputFilter : public QObject {
protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        return event->isInputEvent() && Application().Terminated();
    }
};

QIcon programIcon() {
    QIcon icon;
    for (const TIconPixels& image : iconImages)
        icon.addPixmap(
            QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(image.pixels), image.size,
                                      image.size, QImage::Format_ARGB32_Premultiplied)));
    return icon;
}
} // namespace

std::unique_ptr<TApplication::Native, TApplication::TToolkitEnd>
TApplication::StartToolkit(const std::string& title) {
    std::unique_ptr<Native, TToolkitEnd> native(new Native);
    // Qt is given no argument, so a player called "-reverse" or "-style" keeps that name instead
    // of losing it to Qt's option parser; and its program name is the title, so what Qt shows in
    // its own name (the stand-in for an empty caption, the window class) follows the same rule.
    static std::string qtName;
    static char* qtArgv[] = {nullptr, nullptr};
    static int qtArgc = 1;
    qtName = title;
    qtArgv[0] = qtName.data();
    ruleOutAutolaunchedBus();
    const TDisplayCheck display = RequireDisplay(title);
    native->qt = std::make_unique<QApplication>(qtArgc, qtArgv);
    // The design's face is a Windows one; Liberation Sans has the same metrics, so the
    // layout's texts fit where fontconfig's default stand-in would be too wide.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    avoidTypewriterStandIn();
    // Task bars find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(MELQUIZ_APP_ID));
    QApplication::setWindowIcon(programIcon());
    native->endingInput = std::make_unique<TEndingInputFilter>();
    qApp->installEventFilter(native->endingInput.get());
    return native;
}

void TApplication::TToolkitEnd::operator()(Native* native) const {
    delete native;
}

int RunMessageLoop() {
    return KeepEndStatus(QApplication::exec());
}

void EndMessageLoop() {
    QCoreApplication::exit(0);
}
