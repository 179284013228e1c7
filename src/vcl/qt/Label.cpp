#include "vcl/Label.h"

#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QLabel>

TLabel::TLabel(const TForm& owner, const std::string& name)
    : TControl(std::make_unique<Native>(new QLabel(NativeOf(owner).widget)), name) {
    // Captions come from outside (a player's name): never read them as markup.
    Widget<QLabel>(*this)->setTextFormat(Qt::PlainText);
}

void TLabel::SetShownCaption(const std::string& caption) {
    auto* label = Widget<QLabel>(*this);
    label->setText(ToQt(caption));
    label->adjustSize();
}
