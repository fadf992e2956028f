#include "app/windows/window_placement.h"

#include "app/params/window_rules.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

params::FrameRect FrameOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The window's frame as the window system has it now. The window's own QWindow asks
// the platform each time; a widget's frame can stay the unframed one when the
// window manager framed it without moving it.
QRect FrameGeometry(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window.frameGeometry();
}

QMargins FrameMargins(const QWidget& window) {
    const QRect frame = FrameGeometry(window);
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

bool FrameKnown(const QWidget& window) {
    // A frame being made may read as a pixel for a moment: only one around the
    // window counts.
    const QRect frame = FrameGeometry(window);
    return frame != window.geometry() && frame.contains(window.geometry());
}

QRect ScreenArea(const QWidget& window, const QWidget* main) {
    const QScreen* screen =
        main != nullptr && main->screen() != nullptr ? main->screen() : window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The program's other windows that are shown (not the main window).
std::vector<QPointer<const QWidget>> ShownWindows(const QWidget& window, const QWidget* main) {
    std::vector<QPointer<const QWidget>> shown;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || other == main || !other->isVisible()) {
            continue;
        }
        const Qt::WindowType type = other->windowType();
        if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) {
            continue; // menus, tooltips, splash screens
        }
        shown.emplace_back(other);
    }
    return shown;
}

// Their frames as they are now: a window manager may still be framing or moving one.
// A window whose frame is not known yet counts with the main window's margins.
std::vector<params::FrameRect> FramesOf(const std::vector<QPointer<const QWidget>>& windows,
                                        const QWidget& main) {
    std::vector<params::FrameRect> frames;
    for (const QPointer<const QWidget>& other : windows) {
        if (other == nullptr || !other->isVisible()) {
            continue;
        }
        const bool estimated = !FrameKnown(*other) && FrameKnown(main);
        frames.push_back(FrameOf(estimated ? other->geometry().marginsAdded(FrameMargins(main))
                                           : FrameGeometry(*other)));
    }
    return frames;
}

// Places its window at its first showing (with the main window's frame), and again
// once the window manager has framed it when the real frame says otherwise; then
// goes. A saved position is left to the window system and only moved onto the
// screen. The frame is known when the frame geometry differs from the window's (a
// window manager reparents the window after it is mapped, so that may come after
// the first expose); a platform without frames (offscreen) is done at the first
// expose.
class FirstShowPlacement final : public QObject {
public:
    FirstShowPlacement(QWidget& window, const QWidget& main, bool saved)
        : QObject(&window), window_(window), main_(&main), saved_(saved) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            if (!saved_ && main_ != nullptr) {
                // Until the window manager has framed it, the main window's frame
                // stands in for its own.
                Place(FrameKnown(window_) ? FrameMargins(window_) : FrameMargins(*main_));
            }
            if (QWindow* handle = window_.windowHandle()) {
                handle->installEventFilter(this);
            }
            return false;
        }
        if (!shown_) {
            return false;
        }
        const bool exposed = watched == window_.windowHandle() && event->type() == QEvent::Expose &&
                             window_.windowHandle()->isExposed();
        const bool moved = watched == &window_ &&
                           (event->type() == QEvent::Move || event->type() == QEvent::Resize);
        if (exposed) {
            exposed_ = true;
        }
        if ((exposed || moved) && exposed_ && (FrameKnown(window_) || !PlatformHasFrames())) {
            Finish();
        }
        return false;
    }

private:
    static bool PlatformHasFrames() {
        return QGuiApplication::platformName() != QStringLiteral("offscreen");
    }

    // The frame is known: placed again where the real frame says so, and done once
    // the window lies where the rules want it (a window manager may move it once
    // more after framing it: a few tries, then it is left where it is).
    void Finish() {
        if (saved_ || main_ == nullptr) {
            KeepOnScreen();
            Done();
            return;
        }
        if (!Misplaced() || tries_ >= kTries) {
            Done();
            return;
        }
        ++tries_;
        Place(FrameMargins(window_));
    }

    void Done() {
        if (QWindow* handle = window_.windowHandle()) {
            handle->removeEventFilter(this);
        }
        window_.removeEventFilter(this);
        deleteLater();
    }

    void Place(const QMargins& margins) {
        const QSize frame = window_.size().grownBy(margins);
        // The windows it must not cover are those shown when it was: placed again,
        // it does not move away from a window shown after it.
        if (tries_ == 0) {
            shownAtPlacing_ = ShownWindows(window_, main_);
        }
        const params::FramePoint at = params::FirstPlace(
            FrameOf(FrameGeometry(*main_)), frame.width(), frame.height(),
            FrameOf(ScreenArea(window_, main_)), FramesOf(shownAtPlacing_, *main_));
        target_ = QPoint(at.x, at.y);
        // Before the frame is known, move() places the client area.
        window_.move(FrameKnown(window_) ? target_
                                         : target_ + QPoint(margins.left(), margins.top()));
    }

    void KeepOnScreen() {
        const QRect frame = FrameGeometry(window_);
        const QRect screen = ScreenArea(window_, main_);
        if (screen.isEmpty() || screen.contains(frame)) {
            return;
        }
        const params::FramePoint at = params::OntoScreen(FrameOf(frame), FrameOf(screen));
        window_.move(at.x, at.y);
    }

    // The real frame is not where the rule put it, leaves the screen, or covers a
    // window it was placed beside.
    bool Misplaced() const {
        const params::FrameRect frame = FrameOf(FrameGeometry(window_));
        if (!FrameOf(ScreenArea(window_, main_)).Contains(frame) ||
            frame.Intersects(FrameOf(FrameGeometry(*main_)))) {
            return true;
        }
        for (const params::FrameRect& other : FramesOf(shownAtPlacing_, *main_)) {
            if (frame.Intersects(other)) {
                return true;
            }
        }
        return QPoint(frame.x, frame.y) != target_;
    }

    QWidget& window_;
    QPointer<const QWidget> main_;
    bool saved_;
    bool shown_ = false;
    bool exposed_ = false;
    static constexpr int kTries = 5;
    int tries_ = 0;
    QPoint target_;
    // The windows shown when it was first placed, whose frames it must not cover (read
    // anew at each try: theirs may have been framed or moved meanwhile).
    std::vector<QPointer<const QWidget>> shownAtPlacing_;
};

} // namespace

QPoint BesidePosition(const QRect& main, const QSize& window, const QRect& screen, int gap) {
    const params::FramePoint at = params::FirstPlace(FrameOf(main), window.width(), window.height(),
                                                     FrameOf(screen), {}, gap);
    return {at.x, at.y};
}

void PlaceOnFirstShow(QWidget& window, const QWidget& main, bool saved) {
    new FirstShowPlacement(window, main, saved);
}

params::WindowPosition PositionToKeep(const QWidget& window) {
    const QRect frame = FrameGeometry(window);
    if (frame.topLeft() == QPoint(0, 0)) {
        return {0, 0}; // the settings' "no position" stays one
    }
    const QRect screen = ScreenArea(window, nullptr);
    if (screen.isEmpty()) {
        return {frame.x(), frame.y()};
    }
    const params::FramePoint at = params::OntoScreen(FrameOf(frame), FrameOf(screen));
    return {at.x, at.y};
}
