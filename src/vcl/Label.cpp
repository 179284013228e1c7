#include "vcl/Label.h"

#include "vcl/QtSupport.h"

#include <QLabel>

TLabel::TLabel(const TForm& owner, const std::string& name)
    : TControl(new QLabel(Parent(owner)), name)
    , label_(static_cast<QLabel*>(Widget())) {
    // Captions come from outside (a player's name): never read them as markup.
    label_->setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const std::string& caption) {
    label_->setText(ToQt(caption));
    label_->adjustSize();
    if (!label_->accessibleName().isEmpty())
        label_->setAccessibleDescription(label_->text());
}
