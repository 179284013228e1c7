#include "vcl/Button.h"

#include "vcl/win32/Native.h"

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(MakeControl(owner, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP), name) {
    // The form hears BN_CLICKED, whether from the mouse, Space, Enter or the caption's
    // accelerator.
    NativeOf(*this).button = this;
}

void TButton::SetCaption(const std::string& caption) {
    Native& button = NativeOf(*this);
    if (button.hwnd == nullptr)
        button.text = caption; // made with it
    else
        SetWindowTextA(button.hwnd, caption.c_str());
}
