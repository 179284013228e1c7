#include "vcl/Announcer.h"

#include "rtl/Text.h"
#include "vcl/Backend.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {
// How long a screen reader takes to say a message at a usual speech rate (about 14 characters a
// second), with the key echo before it and the word for the kind of object it reads from (Orca
// says "notification"), and how long the end of the program waits at most for that. Too long a
// wait costs a player a moment at the end, when closing the window still ends it at once; too
// short a one cuts off the final score.
constexpr auto echoTime = 1000ms;
constexpr auto perCharacter = 70ms;
constexpr std::size_t roleWordLength = 13;
constexpr auto longestLinger = 10s;
// At the end, a message still waiting for its window to be activated is told anyway after this.
constexpr auto activationWait = 1s;

// A message reads as sentences: each piece ends with its own punctuation or a full stop.
void append(std::string& message, std::string piece) {
    if (piece.empty())
        return;
    if (EndsWithLetterOrDigit(piece))
        piece += '.';
    if (!message.empty())
        message += ' ';
    message += piece;
}
// What a screen reader hears for a label: its caption, after its accessible name if it has one
// ("Score 40"), or nothing when the caption is empty.
std::string screenReaderText(const TLabel& label) {
    if (label.Caption().empty())
        return {};
    const std::string name = ScreenReaderName(label);
    return name.empty() ? label.Caption() : name;
}
} // namespace

TAnnouncer::TAnnouncer(const TForm& form)
    : form_(form) {
    PrepareScreenReader(form);
    all_.push_back(this);
}

TAnnouncer::~TAnnouncer() {
    std::erase(all_, this);
}

void TAnnouncer::SetLabels(std::vector<const TLabel*> labels) {
    labels_.clear();
    for (const TLabel* label : labels)
        labels_.push_back({label});
}

void TAnnouncer::Add(const std::string& text) {
    texts_.push_back(text);
}

void TAnnouncer::CaptionSet(const TLabel& label) {
    for (TAnnouncer* announcer : all_) {
        for (TEntry& entry : announcer->labels_) {
            if (entry.label == &label)
                entry.set = true;
        }
    }
}

void TAnnouncer::Forget(const TLabel& label) {
    for (TAnnouncer* announcer : all_)
        std::erase_if(announcer->labels_,
                      [&label](const TEntry& entry) { return entry.label == &label; });
}

std::string TAnnouncer::take() {
    std::string message;
    for (TEntry& entry : labels_) {
        if (entry.set)
            append(message, screenReaderText(*entry.label));
        entry.set = false;
    }
    for (const std::string& text : texts_)
        append(message, text);
    texts_.clear();
    return message;
}

void TAnnouncer::Tell() {
    const std::string message = take();
    if (message.empty())
        return;
    append(pending_, message);
    if (IsActive(form_))
        deliver();
}

void TAnnouncer::Activated() {
    deliver();
}

void TAnnouncer::TellAll() {
    for (TAnnouncer* announcer : all_)
        announcer->Tell();
}

void TAnnouncer::deliver() {
    if (!waiting() || !IsShown(form_))
        return;
    TellScreenReader(form_, pending_);
    speaking_ = TClock::now() + echoTime + perCharacter * (CharCount(pending_) + roleWordLength);
    pending_.clear();
}

void TAnnouncer::LingerWhileSpeaking() {
    if (!ScreenReaderActive())
        return;
    const TClock::time_point start = TClock::now();
    const TClock::time_point bound = start + longestLinger;
    const TClock::time_point activation = start + activationWait;
    for (;;) {
        const TClock::time_point now = TClock::now();
        TClock::time_point until = now;
        for (TAnnouncer* announcer : all_) {
            if (!IsShown(announcer->form_))
                continue;
            if (announcer->waiting()) {
                if (now >= activation)
                    announcer->deliver();
                else
                    until = std::max(until, activation);
            }
            until = std::max(until, announcer->speaking_);
        }
        until = std::min(until, bound);
        if (until <= now)
            return;
        if (!WaitWithoutInput(std::chrono::ceil<std::chrono::milliseconds>(until - now)))
            return;
    }
}

void MakeAnnouncements() noexcept {
    TAnnouncer::TellAll();
}
