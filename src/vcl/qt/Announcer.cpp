/*
 * Gathers what a handler changed on a form into one message and gives it to screen readers through
 * a zero-sized child widget of that form. Captions set are marked in labels_ and added texts
 * collect in texts_; TellAll moves both into pending_, and deliver makes that the widget's
 * accessible name and shows it afresh. While the form is inactive the message stays in pending_
 * until activation. At the program's end, LingerWhileSpeaking runs an event loop until the
 * estimated speaking time is over.
 */
#include "vcl/qt/Announcer.h"

#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/qt/Native.h"
#include "vcl/qt/QtSupport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {
// How long a screen reader takes to say a message, the "notification" it puts before it and the
// key echo before that, at a usual speech rate (about 14 characters a second), and how long the
// end of the program waits at most for that.
constexpr auto echoTime = 1000ms;
constexpr auto perCharacter = 70ms;
// The 12 letters of "notification" and a space.
constexpr int roleWordLength = 13;
constexpr auto longestLinger = 10s;
// At the end, a message still waiting for its window to be activated is told anyway after this.
constexpr auto activationWait = 1s;

// Returning null leaves the object to Qt's other accessibility factories.
QAccessibleInterface* notificationFor(const QString& /*className*/, QObject* object) {
    if (auto* announcer = dynamic_cast<Announcer*>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

// Announcer declares no Q_OBJECT, so it is found by dynamic_cast rather than qobject_cast or
// findChild. Null means that the form has no announcer yet.
Announcer* announcerOf(const QWidget* form) {
    if (form == nullptr)
        return nullptr;
    for (QObject* child : form->children()) {
        if (auto* announcer = dynamic_cast<Announcer*>(child))
            return announcer;
    }
    return nullptr;
}

// A message reads as sentences: each piece ends with its own punctuation or a full stop.
void append(QString& message, QString piece) {
    if (piece.isEmpty())
        return;
    // "Score 40" followed by "Correct!" becomes "Score 40. Correct!".
    if (piece.back().isLetterOrNumber())
        piece += u'.';
    if (!message.isEmpty())
        message += u' ';
    message += piece;
}

// While the program lingers at its end, no key, click or shortcut reaches it.
class InputBlocker : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // A shortcut event is not an input event to Qt, so it is tested for separately; true stops
        // the event here.
        return event->isInputEvent() || event->type() == QEvent::Shortcut;
    }
};
} // namespace

Announcer::Announcer(QWidget* form)
    : QWidget(form) {
    // A static's initializer runs once, so several forms still install one factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(notificationFor);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("announcement"));
    setGeometry(0, 0, 0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    form->installEventFilter(this);
}

Announcer& Announcer::Of(QWidget* form) {
    if (Announcer* announcer = announcerOf(form))
        return *announcer;
    // The form, as parent, owns the announcer and deletes it.
    return *new Announcer(form);
}

void Announcer::CaptionSet(const QLabel& label) {
    Announcer* announcer = announcerOf(label.parentWidget());
    if (announcer == nullptr)
        return;
    // The label is just marked here and its text read in take, so a caption set twice in one
    // handler is told once, with its last value.
    for (Entry& entry : announcer->labels_) {
        if (entry.label == &label)
            entry.set = true;
    }
}

void Announcer::TellAll() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (Announcer* announcer = announcerOf(window))
            announcer->tell();
    }
}

void Announcer::setLabels(const std::vector<QLabel*>& labels) {
    labels_.clear();
    for (QLabel* label : labels)
        labels_.push_back({label, false});
}

void Announcer::add(const QString& text) {
    texts_ << text;
}

QString Announcer::take() {
    QString message;
    for (Entry& entry : labels_) {
        // The label pointer is a QPointer, which turns null when the label is destroyed.
        if (entry.set && entry.label != nullptr && !entry.label->text().isEmpty()) {
            const QString name = entry.label->accessibleName();
            append(message, name.isEmpty() ? entry.label->text() : name);
        }
        // Cleared for skipped labels too, or an emptied caption would be told later without having
        // been set again.
        entry.set = false;
    }
    for (const QString& text : std::as_const(texts_))
        append(message, text);
    texts_.clear();
    return message;
}

void Announcer::tell() {
    const QString message = take();
    if (message.isEmpty())
        return;
    // Added to what is already waiting, so messages from several handlers run before the
    // activation are told together.
    append(pending_, message);
    if (window()->isActiveWindow())
        deliver();
}

bool Announcer::eventFilter(QObject* watched, QEvent* event) {
    // The focus follows the activation within the same dispatch; the message goes after both.
    if (watched == window() && event->type() == QEvent::WindowActivate && waiting())
        QTimer::singleShot(0, this, [this] { deliver(); });
    return false;
}

void Announcer::deliver() {
    // An earlier delivery may have emptied pending_ before a queued call gets here; for a hidden
    // window the message is kept.
    if (!waiting() || !window()->isVisible())
        return;
    hide();
    setAccessibleName(pending_);
    show();
    const auto length = static_cast<int>(pending_.size()) + roleWordLength;
    // "Score 40." has 9 characters: 1000 + 70 * (9 + 13) gives 2540 ms.
    speaking_ = QDeadlineTimer(echoTime + perCharacter * length);
    pending_.clear();
}

void Announcer::LingerWhileSpeaking() {
    if (!QAccessible::isActive())
        return;
    const InputBlocker blocker;
    const QDeadlineTimer bound(longestLinger);
    const QDeadlineTimer activation(activationWait);
    QEventLoop loop;
    // Every round works the wait out again, because a window activated during the last one may
    // have started a new message.
    for (;;) {
        qint64 wait = 0;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            Announcer* announcer = announcerOf(window);
            if (announcer == nullptr || !window->isVisible())
                continue;
            if (announcer->waiting()) {
                // Delivering sets speaking_, so the time for this message is counted just below.
                if (activation.hasExpired())
                    announcer->deliver();
                else
                    wait = std::max(wait, activation.remainingTime());
            }
            // An announcer that has told nothing has an expired timer, which adds no wait.
            wait = std::max(wait, announcer->speaking_.remainingTime());
        }
        // The longest wait among the windows counts, cut to what is left of the ten seconds.
        wait = std::min(wait, bound.remainingTime());
        if (wait <= 0)
            return;
        QTimer::singleShot(static_cast<int>(wait), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TForm::SetAnnouncedLabels(std::initializer_list<const TLabel*> labels) {
    std::vector<QLabel*> widgets;
    for (const TLabel* label : labels)
        widgets.push_back(Widget<QLabel>(*label));
    Announcer::Of(native_->widget).setLabels(widgets);
}

void TForm::Announce(const std::string& text) {
    Announcer::Of(native_->widget).add(ToQt(text));
}

void MakeAnnouncements() noexcept {
    Announcer::TellAll();
}
