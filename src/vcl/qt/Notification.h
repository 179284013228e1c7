#pragma once

// Messages for screen readers; for the Qt backend's own files only.

#include <QString>
#include <QWidget>

// A form's way of telling a screen reader a short message: an object with the notification role
// that only assistive technologies see (never drawn, never focused), hidden and shown afresh for
// each message. Orca speaks that; it speaks no change of a label's text, and Qt 6.4 sends the
// focused box's description changes in a form Orca fails on.
class TNotification : public QWidget {
public:
    explicit TNotification(QWidget* form);

    void Tell(const QString& message);
};
