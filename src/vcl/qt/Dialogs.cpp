#include "vcl/Dialogs.h"

#include "vcl/Application.h"
#include "vcl/qt/QtSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace {
// Centred on the screen rather than over its owner, once the box knows its final size.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* where = screen())
            move(where->availableGeometry().center() - rect().center());
    }
};
} // namespace

void ShowModalBox(TBoxKind kind, std::string_view text) {
    // Owned by the active window, so the window manager keeps the box above it and gives that
    // window back its focus when the box closes; application-modal all the same.
    CentredBox box(kind == TBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                   ToQt(Application().Title()), ToQt(text), QMessageBox::Ok,
                   QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
