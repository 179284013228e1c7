#pragma once

#include "vcl/Object.h"

#include <string>

class QWidget;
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
    // What a screen reader says for the control: its name and a longer description.
    void SetAccessibleName(const std::string& name);
    void SetAccessibleDescription(const std::string& description);

protected:
    TControl(QWidget* widget, const std::string& name);
    static QWidget* Parent(const TForm& owner);
    QWidget* Widget() const { return widget_; }

private:
    friend class TForm;
    QWidget* widget_;
};
