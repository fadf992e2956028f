#include "app/windows/window_placement.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Moves its window beside the main window when the window is first shown, then
// goes. A show event comes before the window is on the screen, so it never appears
// at its old place.
class FirstShowPlacement final : public QObject {
public:
    FirstShowPlacement(QWidget& window, const QWidget& main) : QObject(&window), main_(&main) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched != parent()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        window->removeEventFilter(this);
        if (main_ != nullptr) {
            const QScreen* screen = main_->screen();
            if (screen != nullptr) {
                window->move(BesidePosition(main_->frameGeometry(), window->frameGeometry().size(),
                                            screen->availableGeometry()));
            }
        }
        deleteLater();
        return false;
    }

private:
    QPointer<const QWidget> main_;
};

} // namespace

QPoint BesidePosition(const QRect& main, const QSize& window, const QRect& screen, int gap) {
    // Along the side it lies on, a window may move onto the screen.
    const auto onScreenX = [&](int x) {
        return std::max(std::min(x, screen.right() + 1 - window.width()), screen.left());
    };
    const auto onScreenY = [&](int y) {
        return std::max(std::min(y, screen.bottom() + 1 - window.height()), screen.top());
    };
    const QPoint right(main.right() + 1 + gap, onScreenY(main.top()));
    const QPoint candidates[] = {
        right,
        QPoint(main.left() - gap - window.width(), onScreenY(main.top())),
        QPoint(onScreenX(main.left()), main.bottom() + 1 + gap),
        QPoint(onScreenX(main.left()), main.top() - gap - window.height()),
    };
    for (const QPoint& at : candidates) {
        if (screen.contains(QRect(at, window))) {
            return at;
        }
    }
    return QPoint(onScreenX(right.x()), onScreenY(main.top()));
}

void PlaceBesideOnFirstShow(QWidget& window, const QWidget& main) {
    new FirstShowPlacement(window, main);
}
