#include "app/windows/window_placement.h"

#include "app/params/window_rules.h"

#include <QApplication>
#include <QEvent>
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

QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

bool FrameKnown(const QWidget& window) {
    return window.frameGeometry() != window.geometry();
}

QRect ScreenArea(const QWidget& window, const QWidget* main) {
    const QScreen* screen =
        main != nullptr && main->screen() != nullptr ? main->screen() : window.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The frames of the program's other windows that are shown (not the main window).
std::vector<params::FrameRect> ShownFrames(const QWidget& window, const QWidget* main) {
    std::vector<params::FrameRect> frames;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || other == main || !other->isVisible()) {
            continue;
        }
        const Qt::WindowType type = other->windowType();
        if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) {
            continue; // menus, tooltips, splash screens
        }
        frames.push_back(FrameOf(other->frameGeometry()));
    }
    return frames;
}

// Places its window at its first showing (with the main window's frame), and again
// at its first expose when the real frame says otherwise; then goes. A saved
// position is left to the window system and only moved onto the screen.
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
        } else if (shown_ && watched == window_.windowHandle() && event->type() == QEvent::Expose &&
                   window_.windowHandle()->isExposed()) {
            window_.windowHandle()->removeEventFilter(this);
            window_.removeEventFilter(this);
            // The frame is known now: placed again where the real frame says so.
            if (saved_ || main_ == nullptr) {
                KeepOnScreen();
            } else if (Misplaced()) {
                Place(FrameMargins(window_));
            }
            deleteLater();
        }
        return false;
    }

private:
    void Place(const QMargins& margins) {
        const QSize frame = window_.size().grownBy(margins);
        shownAtPlacing_ = ShownFrames(window_, main_);
        const params::FramePoint at =
            params::FirstPlace(FrameOf(main_->frameGeometry()), frame.width(), frame.height(),
                               FrameOf(ScreenArea(window_, main_)), shownAtPlacing_);
        target_ = QPoint(at.x, at.y);
        // Before the frame is known, move() places the client area.
        window_.move(FrameKnown(window_) ? target_
                                         : target_ + QPoint(margins.left(), margins.top()));
    }

    void KeepOnScreen() {
        const QRect frame = window_.frameGeometry();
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
        const params::FrameRect frame = FrameOf(window_.frameGeometry());
        if (!FrameOf(ScreenArea(window_, main_)).Contains(frame) ||
            frame.Intersects(FrameOf(main_->frameGeometry()))) {
            return true;
        }
        for (const params::FrameRect& other : shownAtPlacing_) {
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
    QPoint target_;
    std::vector<params::FrameRect> shownAtPlacing_;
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
    const QRect frame = window.frameGeometry();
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
