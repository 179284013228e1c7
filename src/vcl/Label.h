#pragma once

#include "vcl/Control.h"

#include <string>

class QLabel;

// Static text that sizes itself to fit its caption.
class TLabel : public TControl {
public:
    TLabel(const TForm& owner, const std::string& name);

    void SetCaption(const std::string& caption);

private:
    QLabel* label_;
};
