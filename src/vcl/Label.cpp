/*
 * Keeps the announcer informed of captions set and labels destroyed.
 */
#include "vcl/Label.h"

#include "vcl/Announcer.h"

TLabel::~TLabel() {
    TAnnouncer::Forget(*this);
}

void TLabel::SetCaption(const std::string& caption) {
    SetShownCaption(caption);
    TAnnouncer::CaptionSet(*this);
}
