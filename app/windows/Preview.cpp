#include "app/windows/Preview.h"
#include "app/windows/window_placement.h"

#include "app/board/generation_control.h"
#include "app/board/generation_texts.h"
#include "app/params/convert_samples.h"
#include "app/params/file_conversion.h"
#include "app/params/file_settings.h"
#include "app/params/panel_texts.h"
#include "app/params/preview_block.h"
#include "app/params/signal_types.h"
#include "app/windows/Gen.h"
#include "ui_Preview.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Button codes of the viewer's mouse operations.
int32_t HeldButtons(Qt::MouseButtons buttons) {
    return (buttons.testFlag(Qt::LeftButton) ? kLupexButtonLeft : 0) |
           (buttons.testFlag(Qt::RightButton) ? kLupexButtonRight : 0);
}

int32_t ClickedButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return kLupexButtonLeft;
    case Qt::RightButton:
        return kLupexButtonRight;
    default:
        return kLupexButtonOther;
    }
}

int32_t Packed(QPoint position) {
    return LupexPosition(position.x(), position.y());
}

// Text number of the name of each synthesised type (0-6).
constexpr int kTypeNames[7] = {151, 152, 153, 154, 155, 156, 157};
// Room above and below the codes of a computed signal: a twentieth of their span,
// at least a few codes (a constant level).
constexpr double kLevelMargin = 0.05;
constexpr double kLeastMargin = 4;

void CopyText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

PreviewPaintBox::PreviewPaintBox(TForm6& form) : QWidget(&form), form_(form) {
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    // The viewer paints every pixel: no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPaintBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    form_.FormPaint(painter);
}

void PreviewPaintBox::mousePressEvent(QMouseEvent* event) {
    form_.PaintBox1MouseDown(event->button(), event->position().toPoint());
}

void PreviewPaintBox::mouseMoveEvent(QMouseEvent* event) {
    form_.PaintBox1MouseMove(event->buttons(), event->position().toPoint());
}

void PreviewPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // As the platform this program came from orders them: the double click, then
    // the button press it replaces.
    form_.PaintBox1DblClick();
    form_.PaintBox1MouseDown(event->button(), event->position().toPoint());
}

TForm6::TForm6(TForm1& main)
    : QWidget(nullptr, Qt::Tool), main_(main), ui_(std::make_unique<Ui::TForm6>()) {
    ui_->setupUi(this);
    paintBox_ = new PreviewPaintBox(*this);
    legend_ = new QLabel(this);
    legend_->setObjectName(QStringLiteral("Legend"));
    legend_->setContentsMargins(4, 2, 4, 2);
    legend_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    legend_->setWordWrap(true); // a narrow window takes it in two lines
    legend_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    layout->addWidget(legend_);
    layout->addWidget(paintBox_, 1); // the graph takes the room
    const params::WindowGeometry& view = main_.Core().Settings().view;
    move(view.left, view.top);
    // Without View_X and View_Y the settings put it right of the main window, which
    // may be off the screen: the rule of the other windows then applies.
    const params::WindowPosition mainAt = main_.Core().Settings().mainWindow;
    PlaceOnFirstShow(*this, main_, view.left != mainAt.x + main_.width() || view.top != mainAt.y);
    if (view.width > 0 && view.height > 0) {
        resize(view.width, view.height);
    }
    SetTexts();
    if (GenerationControl* generation = main_.Generation()) {
        generation->previewChanged = [this] { PreviewChanged(); };
    }
}

TForm6::~TForm6() {
    if (GenerationControl* generation = main_.Generation()) {
        generation->previewChanged = nullptr;
        generation->SetPreviewWanted(false);
    }
    const params::WindowPosition at = PositionToKeep(*this);
    main_.Core().Settings().view = {at.x, at.y, width(), height()};
}

void TForm6::SetTexts() {
    // The caption stays the design-time text: it does not follow the language.
    ShowLegend();
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowLegend();
    if (GenerationControl* generation = main_.Generation()) {
        generation->SetPreviewWanted(true);
    }
}

void TForm6::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (GenerationControl* generation = main_.Generation()) {
        generation->SetPreviewWanted(false);
    }
}

void TForm6::PreviewChanged() {
    ShowLegend();
    Repaint();
}

bool TForm6::Computed() const {
    const ParameterModel* model = main_.Core().Model();
    return model != nullptr && model->Params().type != signal_type::File;
}

const PreviewPicture* TForm6::Picture() const {
    const GenerationControl* generation = main_.Generation();
    if (!Computed() || generation == nullptr) {
        return nullptr;
    }
    switch (generation->PreviewStatus()) {
    case PreviewState::Ready:
    case PreviewState::Computing:
        return generation->Preview().Picture(); // the last one until the next is there
    default:
        return nullptr;
    }
}

void TForm6::ShowLegend() {
    if (legend_ == nullptr) {
        return;
    }
    const GenerationControl* generation = main_.Generation();
    ParameterModel* model = main_.Core().Model();
    if (!Computed() || generation == nullptr || model == nullptr) {
        legend_->hide();
        return;
    }
    const auto text = [this](int id) { return main_.Core().Text(id); };
    std::string shown;
    if (const PreviewPicture* picture = Picture()) {
        const PreviewFacts& facts = picture->facts;
        // The picture's own type: until the next picture is there, the last one
        // is shown with what it is.
        const int type = std::clamp(facts.type, 0, 6);
        const std::string hertz = text(text_id::Hertz);
        shown = FillText(text(panel_text::PreviewLegend),
                         {text(kTypeNames[type]), model->Format(facts.frequency, hertz),
                          model->Format(facts.clock, hertz), std::to_string(facts.points),
                          std::to_string(facts.periods)});
    } else {
        switch (generation->PreviewStatus()) {
        case PreviewState::NoBoard:
            shown = text(gen_text::NoBoard);
            break;
        case PreviewState::Unplayable:
            shown = text(gen_text::GenerateError);
            break;
        case PreviewState::Overflow:
            shown = text(gen_text::Overflow);
            break;
        default:
            shown = text(panel_text::PreviewComputing);
            break;
        }
    }
    legend_->setText(QString::fromStdString(shown));
    legend_->setToolTip(legend_->text());
    legend_->show();
}

void TForm6::ToggleVisible() {
    setVisible(!isVisible());
}

void TForm6::Repaint() {
    paintBox_->update();
}

int32_t TForm6::SampleCount() const {
    const ParameterModel* model = main_.Core().Model();
    if (model == nullptr || Computed() || !model->Params().fileLoaded) {
        return 0;
    }
    // Never more words than the bytes handed over hold.
    const auto words = static_cast<int64_t>(file_.size() / 2);
    return static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(model->Params().lastSampleIndex) + 1, words));
}

ILUPEX* TForm6::Viewer() const {
    return SampleCount() > 0 || Picture() != nullptr ? main_.Core().Viewer() : nullptr;
}

LupexRect TForm6::ClientRect() const {
    return LupexRect{0, 0, paintBox_->width(), paintBox_->height()};
}

void TForm6::FormPaint(QPainter& painter) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        painter.fillRect(paintBox_->rect(), palette().window());
        return;
    }
    if (const PreviewPicture* picture = Picture()) {
        PaintComputed(painter, *viewer, *picture);
        return;
    }
    try {
        // The file's samples and values, not units.
        LupexAxesOption plain{};
        viewer->SetOption(kLupexOptionAxes, &plain);
        ParameterModel& model = *main_.Core().Model();
        const params::Settings& settings = main_.Core().Settings();
        const int32_t n = SampleCount();
        const LupexRect rect = ClientRect();
        const LupexViewRange range = range_.value_or(FileViewRange(n - 1));
        LupexState& state = main_.Core().ViewerWorkArea().state;
        viewer->BeginDraw(&painter, &rect, &range, n, &state, 0);
        cursor_ = state.cursorSample;

        const FileSampleLayout layout{settings.data16, settings.nonSigned, settings.nullBits};
        const std::size_t words = ConvertedWords(layout, static_cast<std::size_t>(n), true, false);
        std::vector<int16_t> samples;
        try {
            samples.resize(words);
        } catch (const std::bad_alloc&) {
            samples.clear(); // nothing to plot; the painting still ends properly
        }
        if (!samples.empty() && ConvertSamples(file_, samples, static_cast<std::size_t>(n),
                                               FileConversionOf(model, layout), true, false)) {
            int32_t unused = 0;
            viewer->Plot(samples.data(), static_cast<int32_t>(samples.size()), 1, 0, &unused, 0,
                         model.Markers().data(), 0);
        }
        viewer->EndDraw();
    } catch (...) {
        // Any error ends the painting quietly.
    }
}

void TForm6::PaintComputed(QPainter& painter, ILUPEX& viewer, const PreviewPicture& picture) {
    try {
        const PreviewFacts& facts = picture.facts;
        const auto text = [this](int id) { return main_.Core().Text(id); };
        // Seconds per sample and volts at the load per code, with the language's
        // prefixes and units.
        LupexAxesOption axes{};
        axes.xPerPosition = facts.clock > 0 ? 1 / facts.clock : 0;
        axes.yPerValue = facts.voltsPerCode > 0 ? facts.voltsPerCode : 0;
        CopyText(axes.xUnit, sizeof axes.xUnit, text(text_id::Second));
        CopyText(axes.yUnit, sizeof axes.yUnit, text(text_id::Volt));
        const int prefixIds[6] = {text_id::PrefixNano, text_id::PrefixMicro, text_id::PrefixMilli,
                                  text_id::PrefixKilo, text_id::PrefixMega,  text_id::PrefixGiga};
        for (int i = 0; i < 6; ++i) {
            CopyText(axes.prefixes[i], sizeof axes.prefixes[i], text(prefixIds[i]));
        }
        viewer.SetOption(kLupexOptionAxes, &axes);

        const double span = static_cast<double>(picture.highest) - picture.lowest;
        const double margin = std::max(span * kLevelMargin, kLeastMargin);
        const auto low = static_cast<float>(picture.lowest - margin);
        const auto high = static_cast<float>(picture.highest + margin);
        const LupexViewRange range{
            0, static_cast<float>(std::max(facts.points - 1, 1)), low, high, low, high};
        const LupexRect rect = ClientRect();
        LupexState& state = main_.Core().ViewerWorkArea().state;
        viewer.BeginDraw(&painter, &rect, &range, facts.points, &state, 0);
        cursor_ = state.cursorSample;
        int32_t unused = 0;
        // The reduced copy spreads over every point; no markers.
        viewer.Plot(picture.trace.data(), static_cast<int32_t>(picture.trace.size()), 1, 0, &unused,
                    0, nullptr, 0);
        viewer.EndDraw();
    } catch (...) {
        // Any error ends the painting quietly.
    }
}

void TForm6::PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint position) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        return;
    }
    try {
        if (!Computed()) {
            main_.Core().Model()->Markers()[0].position = static_cast<float>(cursor_);
        }
        const LupexRect rect = ClientRect();
        if (viewer->MouseMove(&rect, HeldButtons(buttons), Packed(position)) != 0) {
            Repaint();
        }
    } catch (...) {
    }
}

void TForm6::PaintBox1MouseDown(Qt::MouseButton button, QPoint position) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        return;
    }
    try {
        ParameterModel& model = *main_.Core().Model();
        const int32_t n = SampleCount();
        const PreviewBlock now{model.Params().blockStart, model.Params().blockSize};
        std::optional<PreviewBlock> block;
        if (!Computed() && (button == Qt::LeftButton || button == Qt::RightButton)) {
            // The click chooses the sample under the pointer: the viewer learns the
            // pointer's place and paints now, so the cursor is not the one of the
            // last painting (a press can come before the painting of its move).
            const LupexRect rect = ClientRect();
            viewer->MouseMove(&rect, 0, Packed(position));
            paintBox_->repaint();
        }
        if (Computed()) {
            // A synthesised signal has no block to choose.
        } else if (button == Qt::LeftButton) {
            block = LeftClickBlock(cursor_, now, n, model.Board().memory);
        } else if (button == Qt::RightButton) {
            block = RightClickBlock(cursor_, now, n);
        }
        if (block) {
            // The model keeps the markers of the block (start, last sample).
            model.SetBlockStart(block->start);
            model.SetBlockSize(block->size);
            // The numeric entry shows the new value when it edits the block (after
            // either click: a stale entry would put the old value back on Enter).
            EntryController* entry = main_.Core().Entry();
            if (entry != nullptr &&
                (entry->Kind() == kind::BlockStart || entry->Kind() == kind::BlockSize)) {
                entry->Refresh();
            }
        }
        const LupexRect rect = ClientRect();
        if (viewer->MouseClick(&rect, ClickedButton(button), Packed(position), kLupexModeClick) !=
            0) {
            Repaint();
        }
        Repaint();
    } catch (...) {
    }
}

void TForm6::PaintBox1DblClick() {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        return;
    }
    try {
        const LupexRect rect = ClientRect();
        if (viewer->MouseClick(&rect, kLupexButtonLeft, 0, kLupexModeWhole) != 0) {
            Repaint();
        }
    } catch (...) {
    }
}
