#pragma once

#include "vcl/Control.h"

#include <string>

// Static text that sizes itself to fit its caption. Once given an accessible name (a counter
// named "Score"), screen readers hear that name followed by the caption: "Score 40".
class TLabel : public TControl {
public:
    TLabel(const TForm& owner, const std::string& name);
    ~TLabel() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

private:
    void SetShownCaption(const std::string& caption); // each backend's own

    std::string caption_;
};
