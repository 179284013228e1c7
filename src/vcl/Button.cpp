#include "vcl/Button.h"

#include "vcl/Guard.h"
#include "vcl/QtSupport.h"

#include <QPushButton>

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(new QPushButton(Parent(owner)), name)
    , button_(static_cast<QPushButton*>(Widget())) {
    QObject::connect(button_, &QPushButton::clicked, button_, [this] {
        Guard([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

void TButton::SetCaption(const std::string& caption) {
    button_->setText(ToQt(caption));
}
