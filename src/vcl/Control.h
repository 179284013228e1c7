#pragma once

#include "vcl/Object.h"

#include <memory>
#include <string>

class TForm;

// A place and size on the design grid: pixels at 96 dpi of the form's client area.
struct TDesignRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A control placed on a form at fixed pixel coordinates of its client area.
class TControl : public TObject {
public:
    ~TControl() override;

    void SetBounds(int left, int top, int width, int height);
    void SetFont(const std::string& family, int points);
    // A disabled control takes no input and is drawn greyed.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // What a screen reader calls the control.
    void SetAccessibleName(const std::string& name);

    // The toolkit's control behind this one; each backend defines it.
    struct Native;

protected:
    TControl(std::unique_ptr<Native> native, const std::string& name);
    // Gives the toolkit's control the name screen readers hear (see ScreenReaderName).
    void ShowScreenReaderName();
    bool Named() const { return !accessibleName_.empty(); }

private:
    friend inline Native& NativeOf(const TControl& control); // for the backends: vcl/Backend.h
    friend inline const TDesignRect& BoundsOf(const TControl& control);
    friend std::string ScreenReaderName(const TControl& control);

    // Each backend's own: the toolkit's control takes what was set. A backend that makes its
    // windows later reads it then (BoundsOf, Enabled, ScreenReaderName).
    void SetShownBounds(const TDesignRect& bounds);
    void SetShownEnabled(bool enabled);
    void SetShownAccessibleName(const std::string& name);

    std::unique_ptr<Native> native_;
    TDesignRect bounds_;
    bool enabled_ = true;
    std::string accessibleName_;
};
