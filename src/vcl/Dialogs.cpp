/*
 * Shows the modal boxes.
 */
#include "vcl/Dialogs.h"

#include "vcl/Backend.h"

void ShowErrorBox(std::string_view message) {
    ShowModalBox(TBoxKind::Error, ErrorBoxText(message));
}

void ShowMessage(const std::string& text) {
    ShowModalBox(TBoxKind::Message, text);
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // "Failed" gains a stop, "Done!" does not; unsigned, so a non-ASCII last byte counts as above
    // '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
