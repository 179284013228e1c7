#include "vcl/qt/FramePlacement.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {
// Most window managers answer within a few milliseconds; some that offer never do.
constexpr int answerWaitMs = 100;
} // namespace

TFramePlacement::TFramePlacement(QWidget& window, TPlace place)
    : window_(window)
    , place_(std::move(place)) {
    answerWait_.setSingleShot(true);
    answerWait_.setInterval(answerWaitMs);
    QObject::connect(&answerWait_, &QTimer::timeout, this, [this] { answered(); });
    // The frame may come only once the window is shown: an X window manager's, or the one Qt
    // draws itself on Wayland. So the window is watched until it is exposed, and where a window
    // manager that names what it supports may frame it later still, until then.
    window_.installEventFilter(this);
    windowManager_ = ConnectWindowManager(window_, [this] { frameChanged(); });
}

TFramePlacement::~TFramePlacement() = default;

void TFramePlacement::AskFrame() {
    if (!shown_ && !frameAsked_ && windowManager_)
        frameAsked_ = windowManager_->AskFrame();
}

void TFramePlacement::Show(std::function<void()> show) {
    if (!shown_ && windowManager_ && (frameAsked_ || windowManager_->AskFrame())) {
        show_ = std::move(show);
        // Asked beforehand, the answer has usually come meanwhile: it is then waiting in the event
        // queue, or was seen already if the queue was run since.
        if (said_) {
            answered();
            return;
        }
        answerWait_.start();
        return;
    }
    show();
}

void TFramePlacement::answered() {
    if (!show_)
        return;
    answerWait_.stop();
    answer_ = windowManager_->SaidFrame();
    std::exchange(show_, {})();
}

void TFramePlacement::frameChanged() {
    // Qt reads the new frame once it has seen the window manager's word itself: act after it.
    if (show_)
        QMetaObject::invokeMethod(
            this, [this] { answered(); }, Qt::QueuedConnection);
    else if (shown_)
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    else
        said_ = frameAsked_; // the answer to AskFrame, before Show
}

void TFramePlacement::Shown(QMargins guess) {
    if (!shown_) {
        shown_ = true;
        // The moves and resizes Qt reports meanwhile are this placement's own, and the window not
        // yet mapped: the fit below sees where they end.
        const QScopedValueRollback placing(placing_, true);
        // Qt sends a position less the frame it knows of (before the first map usually none
        // yet), and the window manager puts the frame's corner where it is sent.
        const QMargins known = window_.windowHandle()->frameMargins();
        const QMargins expected = answer_ ? *answer_ : !known.isNull() ? known : guess;
        placed_ = true;
        placedFor_ = known;
        const QRect client = place_(expected);
        // The sizes the window may have had so far are its own, not the window manager's.
        if (windowManager_) {
            if (const auto now = windowManager_->ClientOnScreen())
                asked_.push_back(now->size());
        }
        ask(window_.size());
        ask(client.size());
        window_.setGeometry(
            client.translated(known.left() - expected.left(), known.top() - expected.top()));
    }
    fit();
}

bool TFramePlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint: // comes once the window is exposed
    case QEvent::WindowActivate:
        if (watched == &window_ && shown_ && !placing_)
            fit();
        break;
    default:
        break;
    }
    return false;
}

QMargins TFramePlacement::frame(const std::optional<QMargins>& said) const {
    // Qt's own idea; reading it also brings it up to date, for what Qt sends next.
    const QMargins qtFrame = window_.windowHandle()->frameMargins();
    return said.value_or(qtFrame);
}

void TFramePlacement::ask(QSize size) {
    const QSize pixels = size * window_.windowHandle()->devicePixelRatio();
    if (std::find(asked_.begin(), asked_.end(), pixels) == asked_.end())
        asked_.push_back(pixels);
}

void TFramePlacement::fit() {
    const QWindow* handle = window_.windowHandle();
    if (framed_ || handle == nullptr || !window_.isVisible())
        return;
    const qreal scale = handle->devicePixelRatio();
    const TWindowManager::TPlaceNow now =
        windowManager_ ? windowManager_->PlaceNow() : TWindowManager::TPlaceNow{};
    const std::optional<QRect>& onScreen = now.client;
    // A window manager that gives the window a size of its own (a tiling one, or one that shows
    // every window full screen) has the last word: it would refuse another, and Qt would then
    // believe the size it asked for rather than the one the window has.
    if (onScreen && std::find(asked_.begin(), asked_.end(), onScreen->size()) == asked_.end()) {
        framed_ = true;
        return;
    }
    const QMargins given = frame(now.frame);
    // The frame the window has once shown is the one to place it for; later changes come from
    // the user (a maximised window loses its borders) and are the window manager's business.
    // One that names what it supports may expose the window before framing it (KWin); others,
    // and no window manager, have framed it or not by then.
    const bool namesSupport = windowManager_ && windowManager_->NamesSupport();
    framed_ = handle->isExposed() && (!given.isNull() || !namesSupport);
    if (!framed_ && placed_ && given == placedFor_)
        return;
    placed_ = true;
    placedFor_ = given;
    const QRect client = place_(given);
    ask(client.size());
    if (framed_ && windowManager_) {
        // Judged by where the display server has the window: what Qt believes may lag behind.
        const QRect wanted(client.topLeft() * scale, client.size() * scale);
        if (onScreen.value_or(QRect()) == wanted)
            return;
        // Qt sends nothing for a place it believes the window has, nor the right corner for a
        // frame it knows otherwise; the window manager is then asked by the frame's corner.
        const QPoint corner = wanted.topLeft() - QPoint(given.left(), given.top()) * scale;
        if ((client == window_.geometry() || handle->frameMargins() != given) &&
            windowManager_->MoveFrame(corner, wanted.size()))
            return;
        // Asked past Qt, which would otherwise take the place as granted: it learns the window's
        // place from the X server, so a window manager that refuses leaves it believing the truth.
        windowManager_->Configure(wanted, corner);
        return;
    }
    if (client != window_.geometry()) {
        // Qt reports the move and resize at once, as asked: the window manager's own answer
        // comes later, and is fitted then.
        const QScopedValueRollback placing(placing_, true);
        window_.setGeometry(client);
    }
}
