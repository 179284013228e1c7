#include "vcl/win32/Announcer.h"

#include "rtl/Text.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/win32/Native.h"

#include <algorithm>
#include <string_view>

namespace {
// How long a screen reader takes to say a message and the key echo before it, at a usual
// speech rate (about 14 characters a second).
constexpr ULONGLONG echoTime = 1000;
constexpr ULONGLONG perCharacter = 70;
// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 and later (the headers give it only when built for
// those); Windows 7 passes it on to no one.
constexpr DWORD liveRegionChanged = 0x8019;

// Whether the last character of a text, which is not empty, is a letter or a digit. It is
// found by characters: the second byte of a double-byte character may look like one.
bool endsAlphaNumeric(std::string_view text) {
    std::string_view last = text;
    while (FirstCharSize(last) < last.size())
        last.remove_prefix(FirstCharSize(last));
    if (last.size() == 1)
        return IsCharAlphaNumericA(last.front()) != FALSE;
    WCHAR wide[2]{};
    const int length =
        MultiByteToWideChar(CP_ACP, 0, last.data(), static_cast<int>(last.size()), wide, 2);
    return length == 1 && IsCharAlphaNumericW(wide[0]) != FALSE;
}

// A message reads as sentences: each piece ends with its own punctuation or a full stop.
void append(std::string& message, std::string piece) {
    if (piece.empty())
        return;
    if (endsAlphaNumeric(piece))
        piece += '.';
    if (!message.empty())
        message += ' ';
    message += piece;
}

template <class Visit> void forEachForm(Visit visit) {
    auto each = [](HWND window, LPARAM context) noexcept -> BOOL {
        if (IsForm(window)) {
            auto* form = reinterpret_cast<TForm::Native*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            if (form != nullptr)
                (*reinterpret_cast<Visit*>(context))(*form);
        }
        return TRUE;
    };
    EnumThreadWindows(GetCurrentThreadId(), each, reinterpret_cast<LPARAM>(&visit));
}
} // namespace

void Announcer::setLabels(HWND form, const std::vector<const TControl::Native*>& labels) {
    form_ = form;
    if (region_ == nullptr) {
        region_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0,
                                  form, nullptr, GetModuleHandleA(nullptr), nullptr);
        MarkLiveRegion(region_);
    }
    labels_.clear();
    for (const TControl::Native* label : labels)
        labels_.push_back({label});
}

void Announcer::captionSet(const TControl::Native& label) {
    for (Entry& entry : labels_) {
        if (entry.label == &label)
            entry.set = true;
    }
}

void Announcer::forget(const TControl::Native& label) {
    std::erase_if(labels_, [&label](const Entry& entry) { return entry.label == &label; });
}

void Announcer::add(const std::string& text) {
    texts_.push_back(text);
}

std::string Announcer::take() {
    std::string message;
    for (Entry& entry : labels_) {
        if (entry.set && !entry.label->caption.empty()) {
            const bool named = !entry.label->accessibleName.empty();
            append(message, named ? AccessibleName(*entry.label) : entry.label->caption);
        }
        entry.set = false;
    }
    for (const std::string& text : texts_)
        append(message, text);
    texts_.clear();
    return message;
}

void Announcer::tell() {
    const std::string message = take();
    if (message.empty())
        return;
    append(pending_, message);
    if (form_ != nullptr && GetActiveWindow() == form_)
        deliver();
}

void Announcer::activated() {
    // The focus follows the activation; the message goes after both.
    if (!pending_.empty())
        PostMessageA(form_, DeliverMessage, 0, 0);
}

void Announcer::deliver() {
    if (pending_.empty() || region_ == nullptr || IsWindowVisible(form_) == FALSE)
        return;
    SetWindowTextA(region_, pending_.c_str());
    NotifyWinEvent(liveRegionChanged, region_, OBJID_CLIENT, CHILDID_SELF);
    speakingUntil_ = GetTickCount64() + echoTime + perCharacter * CharCount(pending_);
    pending_.clear();
}

ULONGLONG Announcer::speakingFor() const {
    const ULONGLONG now = GetTickCount64();
    return speakingUntil_ > now ? speakingUntil_ - now : 0;
}

ULONGLONG TimeToSpeak() {
    ULONGLONG longest = 0;
    forEachForm([&longest](TForm::Native& form) {
        if (IsWindowVisible(form.hwnd) == FALSE)
            return;
        form.announcer.deliver();
        longest = std::max(longest, form.announcer.speakingFor());
    });
    return longest;
}

void TForm::SetAnnouncedLabels(std::initializer_list<const TLabel*> labels) {
    std::vector<const TControl::Native*> natives;
    for (const TLabel* label : labels)
        natives.push_back(&label->native());
    native_->announcer.setLabels(native_->hwnd, natives);
}

void TForm::Announce(const std::string& text) {
    native_->announcer.add(text);
}

void MakeAnnouncements() noexcept {
    forEachForm([](TForm::Native& form) { form.announcer.tell(); });
}
