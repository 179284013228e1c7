#pragma once

#include "vcl/Control.h"

#include <string>

// Static text that sizes itself to fit its caption. Once given an accessible name (a counter
// named "Score"), it tells screen readers its caption as its description.
class TLabel : public TControl {
public:
    TLabel(const TForm& owner, const std::string& name);

    void SetCaption(const std::string& caption);
};
