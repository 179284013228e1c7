#pragma once

#include "vcl/Object.h"

#include <memory>
#include <string>

class TForm;

// A control placed on a form at fixed pixel coordinates of its client area.
class TControl : public TObject {
public:
    ~TControl() override;

    void SetBounds(int left, int top, int width, int height);
    void SetFont(const std::string& family, int points);
    // A disabled control takes no input and is drawn greyed.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // What a screen reader calls the control.
    void SetAccessibleName(const std::string& name);

    // The toolkit's control behind this one; each backend defines it.
    struct Native;

protected:
    TControl(std::unique_ptr<Native> native, const std::string& name);

private:
    friend inline Native& NativeOf(const TControl& control); // for the backends: vcl/Backend.h
    std::unique_ptr<Native> native_;
};
