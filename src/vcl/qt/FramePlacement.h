#pragma once

// The window manager's frame around a top-level window, for the Qt backend's own use.

#include "vcl/qt/WindowManager.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// Places a top-level window by its outer rectangle, frame included. Qt learns the frame only
// after the window manager has framed the window (or, on Wayland, after Qt has made the frame it
// draws itself), and a size sent before then goes with a position that no longer holds; so once
// the window is framed, it is placed again for its frame, position and size together. Where the
// window manager can say beforehand what frame it will give (on X, _NET_REQUEST_FRAME_EXTENTS),
// the window is placed for that before its first map, so it appears at its final place and size.
// A window manager that gives the window a size of its own (tiling, full screen) is left to it.
class TFramePlacement : public QObject {
public:
    // The client rectangle for a frame of these margins (none without a window manager).
    using TPlace = std::function<QRect(QMargins frame)>;

    // Give the window a position before it is first shown (QWidget::move): Qt then takes its
    // positions as the frame's, as this class does.
    TFramePlacement(QWidget& window, TPlace place);
    ~TFramePlacement() override;
    TFramePlacement(const TFramePlacement&) = delete;
    TFramePlacement& operator=(const TFramePlacement&) = delete;

    // Asks the window manager already what frame it will give the window, so that Show finds the
    // answer there rather than waiting for it; the window is made, not shown, where it can say.
    void AskFrame();
    // Shows the window through `show`, once the window manager has said what frame it will
    // give it, or at once where it cannot say; a slow answer is not waited for long.
    void Show(std::function<void()> show);
    // From the window's showEvent, with its size final and before it is mapped: places it for
    // the frame it expects, the window manager's answer to Show or else `guess`.
    void Shown(QMargins guess = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answered();
    void frameChanged();
    // Notes a client size asked of the window manager: any other is one it chose itself.
    void ask(QSize size);
    // The frame the window has now: the window manager's word, or else Qt's.
    QMargins frame(const std::optional<QMargins>& said) const;
    void fit();

    QWidget& window_;
    TPlace place_;
    std::function<void()> show_;
    QTimer answerWait_;
    std::optional<QMargins> answer_;
    QMargins placedFor_;
    bool placed_ = false;
    bool framed_ = false;
    bool shown_ = false;
    bool frameAsked_ = false;                       // by AskFrame, before Show
    bool said_ = false;                             // the answer to AskFrame came before Show
    bool placing_ = false;                          // while this placement sets the geometry
    std::vector<QSize> asked_;                      // in the screen's pixels
    std::unique_ptr<TWindowManager> windowManager_; // none where the backend cannot speak to it
};
