/*
 * Shows an always-on-top tool window with an on-screen keypad. Each entry of KeyboardLayout's
 * button table is matched by name to a push button in the designer form. A click goes to the
 * layout, which reports key codes through the constructor's callback to the core's entry
 * controller, if one exists. An application-wide event filter passes arrow key presses to the
 * layout as virtual key codes. The window's position comes from the settings at construction and
 * is written back in the destructor.
 */
#include "app/windows/Keywindow.h"
#include "app/windows/window_placement.h"

#include "app/windows/Gen.h"
#include "app/windows/hint_text.h"
#include "ui_Keywindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Qt's arrow keys as the virtual key codes of the layout (37 left .. 40 down).
int VirtualKeyOf(int qtKey) {
    // Every key other than the four arrows gives 0, and eventFilter never hands 0 to the layout.
    switch (qtKey) {
    case Qt::Key_Left:
        return static_cast<int>(ArrowKey::Left);
    case Qt::Key_Up:
        return static_cast<int>(ArrowKey::Up);
    case Qt::Key_Right:
        return static_cast<int>(ArrowKey::Right);
    case Qt::Key_Down:
        return static_cast<int>(ArrowKey::Down);
    default:
        return 0;
    }
}

} // namespace

TForm2::TForm2(TForm1& main)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), main_(main),
      ui_(std::make_unique<Ui::TForm2>()), layout_([this](int code) {
          // When the core has no entry controller, the key code is dropped.
          if (EntryController* entry = main_.Core().Entry()) {
              entry->KeyboardCode(code);
          }
      }) {
    ui_->setupUi(this);
    // The window keeps the size the designer form gave it.
    setFixedSize(size());
    const auto& keys = KeyboardLayout::Buttons();
    for (int i = 0; i < KeyboardLayout::kButtonCount; ++i) {
        // A table name with no matching child leaves a null slot, and every caller of Button()
        // skips it.
        auto* button = findChild<QPushButton*>(QString::fromUtf8(
            keys[static_cast<std::size_t>(i)].name.data(),
            static_cast<qsizetype>(keys[static_cast<std::size_t>(i)].name.size())));
        buttons_[static_cast<std::size_t>(i)] = button;
        if (button != nullptr) {
            // The index is captured by value, so each button reports its own position in the
            // table.
            connect(button, &QPushButton::clicked, this, [this, i] { KeyClick(i); });
        }
    }

    // Creation: texts, the unit keys of the main window's current parameter, the
    // saved position, the focus on Key0, the arrow-key filter.
    SetTexts();
    SetUnitKeys(main_.UnitKeyCaptions());
    const params::WindowPosition at = main_.Core().Settings().keyboard;
    move(at.x, at.y);
    // (0, 0) is the settings' "no position".
    PlaceOnFirstShow(*this, main_, at.x != 0 || at.y != 0);
    FocusCurrentButton();
    // The filter sees key presses addressed to any widget in the application, so the arrows work
    // whatever has the focus; the destructor removes it.
    qApp->installEventFilter(this);
}

TForm2::~TForm2() {
    qApp->removeEventFilter(this);
    // The filter is removed first, so no key event reaches a window whose position has already
    // been stored.
    main_.Core().Settings().keyboard = PositionToKeep(*this);
}

QPushButton* TForm2::Button(int index) const {
    // Out-of-range indices, such as an unknown FocusButton, give null, so callers need no range
    // check of their own.
    if (index < 0 || index >= KeyboardLayout::kButtonCount) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void TForm2::SetTexts() {
    // An empty translation keeps the title from the designer form.
    if (const std::string text = main_.Core().Text(keyboard_text::Caption); !text.empty()) {
        setWindowTitle(QString::fromStdString(text));
    }
    SetHint(ui_->KeyC, main_.Core().Text(keyboard_text::ClearHint));
    SetHint(ui_->KeyBack, main_.Core().Text(keyboard_text::BackHint));
    SetHint(ui_->KeyEntr, main_.Core().Text(keyboard_text::EnterHint));
}

void TForm2::ToggleVisible() {
    setVisible(!isVisible());
}

void TForm2::SetUnitKeys(const std::array<std::string, 3>& captions) {
    unitKeys_ = captions;
    // The layout gets the captions before the loop, so Caption(i) already returns the new unit
    // captions.
    layout_.SetUnitCaptions(captions);
    for (int i = 0; i < KeyboardLayout::kButtonCount; ++i) {
        if (QPushButton* button = Button(i)) {
            button->setText(QString::fromStdString(layout_.Caption(i)));
        }
    }
}

void TForm2::KeyClick(int index) {
    layout_.Click(index);
    FocusCurrentButton();
}

void TForm2::FocusCurrentButton() {
    if (QPushButton* button = Button(layout_.FocusButton())) {
        button->setFocus();
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = VirtualKeyOf(static_cast<QKeyEvent*>(event)->key());
        // HookKey gets whether this window is the active one, so the layout can treat keys
        // differently when the focus is elsewhere.
        const bool active = QApplication::activeWindow() == this;
        // Returning true consumes the key, so the focused widget does not also act on the arrow.
        if (key != 0 && layout_.HookKey(key, true, active)) {
            FocusCurrentButton();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
