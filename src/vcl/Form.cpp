/*
 * The part of a form that is the same on each backend: the announcer is made by the first call
 * that needs it, and tab order is noted here before the backend gets it.
 */
#include "vcl/Form.h"

#include "vcl/Announcer.h"
#include "vcl/Guard.h"

void DoCreate(TForm& form) {
    Guard([&form] {
        if (form.OnCreate)
            form.OnCreate(&form);
    });
}

void TForm::TAnnouncerEnd::operator()(TAnnouncer* announcer) const {
    delete announcer;
}

TAnnouncer& TForm::announcer() {
    if (announcer_ == nullptr)
        announcer_.reset(new TAnnouncer(*this));
    return *announcer_;
}

void TForm::SetTabOrder(std::initializer_list<TControl*> controls) {
    // An empty list has no first element to read, so it clears the pointer.
    firstInTabOrder_ = controls.size() > 0 ? *controls.begin() : nullptr;
    SetShownTabOrder(std::vector<TControl*>(controls));
}

void TForm::SetAnnouncedLabels(std::initializer_list<const TLabel*> labels) {
    announcer().SetLabels(labels);
}

void TForm::Announce(const std::string& text) {
    announcer().Add(text);
}

void FormActivated(const TForm& form) {
    // Activation makes no announcer of its own.
    if (form.announcer_ != nullptr)
        form.announcer_->Activated();
}
