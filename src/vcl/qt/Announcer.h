#pragma once

// Messages for screen readers; for the Qt backend's own files only.

#include <QDeadlineTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;

// A form's way of telling a screen reader a short message: an object with the notification role
// that only assistive technologies see (never drawn, never focused), hidden and shown afresh for
// each message. Orca speaks that; it speaks no change of a label's text, and Qt 6.4 sends the
// focused box's description changes in a form Orca fails on.
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget* form);

    // The form's announcer, made on first use.
    static Announcer& Of(QWidget* form);
    // Notes that a label's caption was set, for the message of its form, if it is announced there.
    static void CaptionSet(const QLabel& label);
    // Tells every form's gathered message; see MakeAnnouncements.
    static void TellAll();
    // Keeps the program up, its windows shown and taking no input, until the last message has had
    // time to be spoken: Orca stops speaking for a program whose window has gone. Only while an
    // assistive technology is active, and for a few seconds at most.
    static void LingerWhileSpeaking();

    void setLabels(const std::vector<QLabel*>& labels);
    void add(const QString& text);
    // The message gathered since the last call, in order, or nothing.
    QString take();
    // Tells the gathered message once the form is the active window, so that it comes after what
    // a screen reader says for the window and its focus, which would cut it short otherwise.
    void tell();
    // The last message told.
    QString told() const { return accessibleName(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deliver();
    bool waiting() const { return !pending_.isEmpty(); }

    struct Entry {
        QPointer<QLabel> label;
        bool set = false;
    };
    std::vector<Entry> labels_;
    QStringList texts_;
    QString pending_;
    QDeadlineTimer speaking_; // until the last message has had time to be spoken
};
