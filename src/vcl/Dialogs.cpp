#include "vcl/Dialogs.h"

#include "vcl/Application.h"
#include "vcl/QtSupport.h"

#include <QMessageBox>

namespace {
void showModalBox(QMessageBox::Icon icon, std::string_view text) {
    // No parent: the box is application-modal and Qt centres it on the screen.
    QMessageBox box(icon, ToQt(Application().Title()), ToQt(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

void ShowMessage(const std::string& text) {
    showModalBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(std::string_view message) {
    showModalBox(QMessageBox::Critical, ErrorBoxText(message));
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
