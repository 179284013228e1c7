#pragma once

#include <string>
#include <string_view>

// Modal boxes, centred on the screen, with an OK button and the application's title as caption.
// They return when closed; until then no other window takes input.

void ShowMessage(const std::string& text);
void ShowErrorBox(std::string_view message); // error icon; the text as ErrorBoxText gives it

// The error box ends a message with a full stop unless its last character already sorts at or
// below one (".", "!", a space and the like).
std::string ErrorBoxText(std::string_view message);
