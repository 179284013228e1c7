/*
 * Stores a caption before telling the backend, the accessible name and the announcer, since
 * ScreenReaderName reads the stored one.
 */
#include "vcl/Label.h"

#include "vcl/Announcer.h"

TLabel::~TLabel() {
    TAnnouncer::Forget(*this);
}

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    SetShownCaption(caption);
    if (Named())
        ShowScreenReaderName(); // "Score 40" follows the caption
    TAnnouncer::CaptionSet(*this);
}
