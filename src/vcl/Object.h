#pragma once

#include <functional>

// The common base of everything that can be an event's sender.
class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    TObject(TObject&&) = delete;
    TObject& operator=(TObject&&) = delete;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
