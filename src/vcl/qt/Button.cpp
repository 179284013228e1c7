#include "vcl/Button.h"

#include "vcl/Guard.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QPushButton>

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(std::make_unique<Native>(new QPushButton(owner.native().widget)), name) {
    auto* button = Widget<QPushButton>(*this);
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Guard([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}

void TButton::SetCaption(const std::string& caption) {
    Widget<QPushButton>(*this)->setText(ToQt(caption));
}
