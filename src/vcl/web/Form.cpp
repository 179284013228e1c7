#include "vcl/Form.h"

#include "WebBackend.h"

TForm::TForm(const std::string& name)
    : native_(std::make_unique<Native>()) {
    native_->form = this;
    native_->id = melquiz_make_form(name.c_str());
    Register(native_->id, this);
}

TForm::~TForm() {
    DropCallsFor(*this);
    Unregister(native_->id);
    melquiz_remove(native_->id);
}

void TForm::SetCaption(const std::string& caption) {
    melquiz_set_caption(native_->id, caption.c_str());
}

void TForm::SetBounds(int left, int top, int width, int height) {
    melquiz_set_bounds(native_->id, left, top, width, height);
}

void TForm::SetFont(const std::string& family, int points) {
    melquiz_set_font(native_->id, family.c_str(), points);
}

void TForm::SetShownTabOrder(const std::vector<TControl*>& controls) {
    std::vector<int> ids;
    for (const TControl* control : controls)
        ids.push_back(NativeOf(*control).id);
    melquiz_set_tab_order(native_->id, ids.data(), static_cast<int>(ids.size()));
}

void TForm::Show() {
    const TControl* first = firstInTabOrder_;
    melquiz_show_form(native_->id, first != nullptr ? NativeOf(*first).id : 0);
    native_->shown = true;
    // As on the systems, the form hears of its activation once the focus is given.
    PostCall([this] { FormActivated(*this); }, this);
}

bool IsShown(const TForm& form) {
    return NativeOf(form).shown;
}

// The window shown or focused last has the keyboard, unless a box is up.
bool IsActive(const TForm& form) {
    return IsShown(form) && melquiz_is_active(NativeOf(form).id) != 0;
}
