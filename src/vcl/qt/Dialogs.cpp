#include "vcl/Dialogs.h"

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/qt/FramePlacement.h"
#include "vcl/qt/QtSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {
// Centred on the screen's available area by its frame, rather than over its owner.
class TCentredBox : public QMessageBox {
public:
    TCentredBox(Icon icon, const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(icon, title, text, QMessageBox::Ok, owner) {
        move(0, 0); // placed by its frame (see TFramePlacement); the real place comes on show
        // Until the box's own frame is known, the owner's is the likeliest.
        if (owner != nullptr && owner->windowHandle() != nullptr)
            ownerFrame_ = owner->windowHandle()->frameMargins();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // gives the box its final size
        placement_.Shown(ownerFrame_);
        activateWindow(); // a window manager would give it the keyboard; without one, ask
    }

private:
    QRect place(QMargins frame) const {
        QRect outer(QPoint(), size().grownBy(frame));
        if (const QScreen* where = screen())
            outer.moveCenter(where->availableGeometry().center());
        return outer.marginsRemoved(frame);
    }

    QMargins ownerFrame_;
    TFramePlacement placement_{*this, [this](QMargins frame) { return place(frame); }};
};
} // namespace

void ShowModalBox(TBoxKind kind, std::string_view text) {
    // Owned by the active window, so the window manager keeps the box above it and gives that
    // window back its focus when the box closes; application-modal all the same.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    TCentredBox box(kind == TBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ToQt(Application().Title()), ToQt(text), owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Without a window manager the keyboard would go to no window at all. On Wayland there is
    // always a compositor, which gives the owner back its focus as the box goes; a client may
    // not take focus there, and Qt 6.4's request for it reads the closed box's surface.
    if (owner != nullptr && !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        owner->activateWindow();
}
