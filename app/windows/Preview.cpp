/*
 * The preview window (TForm6) draws either the planner's computed picture or the loaded file's
 * samples through the core's viewer object, with a legend, zoom buttons, an optional frequency-law
 * plot, a cursor readout and seven measurements. PreviewPaintBox only forwards its paint, mouse
 * and wheel events to the form. Every paint runs the same order: axes scales, the whole range into
 * viewport_, the view span, BeginDraw (which sets cursor_ from the viewer's state), Plot, EndDraw,
 * then the readout. The planner is told whether a preview is wanted on show, hide and destruction,
 * and PreviewChanged redraws only while the window is visible.
 */
#include "app/windows/Preview.h"
#include "app/windows/hook_wiring.h"
#include "app/windows/window_placement.h"

#include "app/board/generation_control.h"
#include "app/board/generation_texts.h"
#include "app/board/preview_texts.h"
#include "app/params/convert_samples.h"
#include "app/params/file_conversion.h"
#include "app/params/file_settings.h"
#include "app/params/panel_texts.h"
#include "app/params/preview_block.h"
#include "app/params/signal_types.h"
#include "app/windows/Gen.h"
#include "app/windows/frequency_law_plot.h"
#include "ui_Preview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Button codes of the viewer's mouse operations.
int32_t HeldButtons(Qt::MouseButtons buttons) {
    // Each held button sets its own bit, so left and right together give both bits OR'd; the
    // middle button adds nothing.
    return (buttons.testFlag(Qt::LeftButton) ? kLupexButtonLeft : 0) |
           (buttons.testFlag(Qt::RightButton) ? kLupexButtonRight : 0);
}

// A single pressed button: left and right map to their codes, and any other button (middle, extra)
// maps to kLupexButtonOther.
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

// One int32 holding both coordinates, as LupexPosition packs them; callers have already truncated
// fractional positions with toPoint.
int32_t Packed(QPoint position) {
    return LupexPosition(position.x(), position.y());
}

// What a step of the view does: a zoom halves or doubles the span shown, a move
// takes a quarter of it, a notch of the wheel zooms by a fifth.
constexpr double kZoomIn = 0.5;
constexpr double kZoomOut = 2.0;
constexpr double kMoveBy = 0.25;
constexpr double kWheelZoom = 0.8;
constexpr int kWheelNotch = 120;
// The buttons' captions and the measurements' names.
constexpr int kButtonTexts[5] = {preview_text::TimeIn, preview_text::TimeOut, preview_text::LevelIn,
                                 preview_text::LevelOut, preview_text::Whole};
// Index order matches the connections in the constructor: 0 and 1 zoom time in and out, 2 and 3
// zoom the level, 4 shows the whole.
constexpr const char* kButtonNames[5] = {"TimeIn", "TimeOut", "LevelIn", "LevelOut", "Whole"};
// Entry i names measureValues_[i] and is placed by kPlace[i] in the constructor.
constexpr const char* kMeasureNames[7] = {"High", "Low",       "PeakToPeak", "Mean",
                                          "Rms",  "Frequency", "Period"};
// Room above and below the codes of a computed signal: a twentieth of their span,
// at least a few codes (a constant level).
constexpr double kLevelMargin = 0.05;
// For example, codes from -1000 to 1000 span 2000 and get 100 codes of room each side; a constant
// level (span 0) gets 4.
constexpr double kLeastMargin = 4;

// The whole field is zeroed first and at most size - 1 bytes are copied, so the result always ends
// with a zero byte and a longer text is cut; size must be at least 1.
void CopyText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

// Mouse tracking lets moves without any button held reach PaintBox1MouseMove, so the cursor
// follows the pointer.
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

// A press passes only the button that changed, while a move passes every button held.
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

// Only the vertical wheel delta is used; the event is accepted so it does not travel on to the
// parent window.
void PreviewPaintBox::wheelEvent(QWheelEvent* event) {
    form_.PaintBox1Wheel(event->angleDelta().y(), event->modifiers(), event->position().toPoint());
    event->accept();
}

TForm6::TForm6(TForm1& main)
    : QWidget(nullptr, Qt::Tool), main_(main), ui_(std::make_unique<Ui::TForm6>()) {
    ui_->setupUi(this);
    // The window takes focus by tab and click so keyPressEvent gets the zoom and arrow keys; the
    // graph takes focus only on a click.
    setFocusPolicy(Qt::StrongFocus);
    paintBox_ = new PreviewPaintBox(*this);
    paintBox_->setFocusPolicy(Qt::ClickFocus);
    legend_ = new QLabel(this);
    legend_->setObjectName(QStringLiteral("Legend"));
    legend_->setContentsMargins(4, 2, 4, 2);
    legend_->setWordWrap(true); // a narrow window takes it in two lines, between values
    legend_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored width keeps a long legend from widening the window; the fixed height is the one
    // FitLegend sets for the wrapped lines.
    legend_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // FitLegend

    // Zoom in and out on both axes, and the whole again.
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 0, 4, 2);
    tools->setSpacing(4);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kButtonNames[i]));
        button->setFocusPolicy(Qt::NoFocus); // the keys stay the window's
        // Holding a zoom button repeats its step; the fifth button (Whole) fires once.
        button->setAutoRepeat(i < 4);
        buttons_[i] = button;
        tools->addWidget(button);
    }
    tools->addStretch(1);
    connect(buttons_[0], &QToolButton::clicked, this, [this] { ZoomTime(kZoomIn); });
    connect(buttons_[1], &QToolButton::clicked, this, [this] { ZoomTime(kZoomOut); });
    connect(buttons_[2], &QToolButton::clicked, this, [this] { ZoomLevel(kZoomIn); });
    connect(buttons_[3], &QToolButton::clicked, this, [this] { ZoomLevel(kZoomOut); });
    connect(buttons_[4], &QToolButton::clicked, this, [this] { ShowWhole(); });

    // The frequency-law plot stays hidden until ShowLegend finds a picture with a sweep.
    law_ = new FrequencyLawPlot(this);
    law_->hide();
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("Readout"));
    readout_->setContentsMargins(4, 2, 4, 0);
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The measurements: names and values in pairs, three pairs a row (levels, then
    // mean and RMS, then frequency and period); a value has room for the longest.
    measurements_ = new QWidget(this);
    measurements_->setObjectName(QStringLiteral("Measurements"));
    auto* grid = new QGridLayout(measurements_);
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // Row, then pair column for each measurement: index 2 (PeakToPeak) goes to row 0, columns 4
    // and 5; index 5 (Frequency) to row 2, columns 0 and 1.
    constexpr int kPlace[7][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (std::size_t i = 0; i < measureValues_.size(); ++i) {
        measureNames_[i] = new QLabel(measurements_);
        measureNames_[i]->setObjectName(QString::fromLatin1(kMeasureNames[i]) +
                                        QStringLiteral("Name"));
        measureValues_[i] = new QLabel(measurements_);
        measureValues_[i]->setObjectName(QString::fromLatin1(kMeasureNames[i]));
        measureValues_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A value label is as wide as the sample text, so the grid does not shift as values change
        // length.
        measureValues_[i]->setMinimumWidth(
            measureValues_[i]->fontMetrics().horizontalAdvance(QStringLiteral("-999.99 mV__")));
        grid->addWidget(measureNames_[i], kPlace[i][0], kPlace[i][1] * 2, Qt::AlignRight);
        grid->addWidget(measureValues_[i], kPlace[i][0], kPlace[i][1] * 2 + 1, Qt::AlignLeft);
    }
    // Column 6 lies past the three pairs (columns 0 to 5) and takes the spare width, keeping the
    // pairs at the left.
    grid->setColumnStretch(6, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(legend_);
    layout->addLayout(tools);
    layout->addWidget(paintBox_, 1); // the graph takes the room
    layout->addWidget(law_);
    layout->addWidget(readout_);
    layout->addWidget(measurements_);

    const params::WindowGeometry& view = main_.Core().Settings().view;
    move(view.left, view.top);
    // Without View_X and View_Y the settings put it right of the main window, which
    // may be off the screen: the rule of the other windows then applies.
    const params::WindowPosition mainAt = main_.Core().Settings().mainWindow;
    // The last argument is true only when the stored place differs from that default: with the
    // main window at x 100 and 400 wide, a stored left of 500 and the main window's top give
    // false.
    PlaceOnFirstShow(*this, main_, view.left != mainAt.x + main_.width() || view.top != mainAt.y);
    // Without View_DX and View_DY the settings give it the main window's size, too
    // small for a graph with its scales: its own default then.
    const bool ownSize =
        view.width > main_.frameGeometry().width() || view.height > main_.frameGeometry().height();
    if (ownSize && view.width > 0 && view.height > 0) {
        resize(view.width, view.height);
    } else {
        resize(DefaultSize());
    }
    SetTexts();
    // Without a generation control nothing is wired, and the planner is never asked for a preview.
    if (GenerationControl* generation = main_.Generation()) {
        hook_wiring::WirePreview(generation->Planner(), *this);
    }
}

// Unwiring comes before the planner is told no preview is wanted, so no change reaches a window
// being destroyed; then the place and size are kept in the view settings.
TForm6::~TForm6() {
    if (GenerationControl* generation = main_.Generation()) {
        hook_wiring::UnwirePreview(generation->Planner());
        generation->Planner().SetPreviewWanted(false);
    }
    const params::WindowPosition at = PositionToKeep(*this);
    main_.Core().Settings().view = {at.x, at.y, width(), height()};
}

void TForm6::SetTexts() {
    // The caption stays the design-time text: it does not follow the language.
    const auto text = [this](int id) { return QString::fromStdString(main_.Core().Text(id)); };
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setText(text(kButtonTexts[i]));
        buttons_[i]->setToolTip(text(preview_text::ZoomHint));
    }
    paintBox_->setToolTip(text(preview_text::ZoomHint));
    ShowLegend();
    ShowMeasurements();
    ShowReadout();
    // The paint that follows calls SetAxes, which puts the new language's units and prefixes on
    // the axes.
    Repaint(); // the axes' units too
}

// Width is what is left of the available screen after the main window's frame and three gaps,
// clamped between min(kLeastWidth, kDefaultWidth) and kDefaultWidth (the min keeps the lower bound
// below the upper, as std::clamp requires); height is the default, capped at the screen height
// less two gaps.
QSize TForm6::DefaultSize() const {
    // Beside the main window where the screen has room for it, never narrower than
    // kLeastWidth.
    const QScreen* screen = main_.screen();
    if (screen == nullptr) {
        return {kDefaultWidth, kDefaultHeight};
    }
    const QRect room = screen->availableGeometry();
    const int beside = room.width() - main_.frameGeometry().width() - 3 * kBesideGap;
    return {std::clamp(beside, std::min(kLeastWidth, kDefaultWidth), kDefaultWidth),
            std::min(kDefaultHeight, room.height() - 2 * kBesideGap)};
}

// Bounds-checked: null for any index outside the value labels.
QLabel* TForm6::Measurement(int index) const {
    return index >= 0 && index < static_cast<int>(measureValues_.size())
               ? measureValues_[static_cast<std::size_t>(index)]
               : nullptr;
}

QToolButton* TForm6::ZoomButton(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size())
               ? buttons_[static_cast<std::size_t>(index)]
               : nullptr;
}

// PreviewChanged skips its work while hidden, so showing refreshes the legend and measurements
// before asking the planner for a preview.
void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowLegend();
    ShowMeasurements();
    if (GenerationControl* generation = main_.Generation()) {
        generation->Planner().SetPreviewWanted(true);
    }
}

// A hidden window no longer wants a preview from the planner.
void TForm6::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (GenerationControl* generation = main_.Generation()) {
        generation->Planner().SetPreviewWanted(false);
    }
}

void TForm6::PreviewChanged() {
    // A hidden preview measures and draws nothing (a headless program never shows
    // it); showing it catches up.
    if (!isVisible()) {
        return;
    }
    ShowLegend();
    ShowMeasurements();
    Repaint();
}

// With no model this is false, so callers take the file branch; ShowLegend and SampleCount check
// the model themselves.
bool TForm6::Computed() const {
    const ParameterModel* model = main_.Core().Model();
    return model != nullptr && model->Params().type != signal_type::File;
}

// Only the Ready and Computing states give a picture; NoBoard, Unplayable, Overflow and any other
// state give null.
const PreviewPicture* TForm6::Picture() const {
    const GenerationControl* generation = main_.Generation();
    if (!Computed() || generation == nullptr) {
        return nullptr;
    }
    switch (generation->Planner().PreviewStatus()) {
    case PreviewState::Ready:
    case PreviewState::Computing:
        return generation->Planner().Preview().Picture(); // the last one until the next is there
    default:
        return nullptr;
    }
}

// Three cases: file view (a legend only for a loaded file), a computed picture with its facts, or
// a computed signal without a picture, which shows the planner's state.
void TForm6::ShowLegend() {
    if (legend_ == nullptr) {
        return;
    }
    const GenerationControl* generation = main_.Generation();
    ParameterModel* model = main_.Core().Model();
    const TextLookup texts = main_.Core().Texts();
    const auto text = [this](int id) { return main_.Core().Text(id); };
    std::string shown;
    bool sweep = false;
    if (model == nullptr) {
        legend_->hide();
        return;
    }
    if (!Computed()) {
        const SignalParameters& p = model->Params();
        // The realised sample clock is used when positive, else the nominal one.
        if (p.fileLoaded) {
            shown =
                FilePreviewLegend(p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock,
                                  p.blockSize, p.blockStart, texts);
        }
    } else if (const PreviewPicture* picture = Picture()) {
        // The picture's own facts: until the next picture is there, the last one is
        // shown with what it is.
        shown = PreviewLegend(*picture, texts);
        // A sweep needs a positive clock: 10000 points at 1 MHz give the law a duration of 0.01 s.
        sweep = HasFrequencyLaw(picture->facts) && picture->facts.clock > 0;
        if (sweep) {
            law_->SetLaw(picture->law, picture->facts.points / picture->facts.clock,
                         QString::fromStdString(text(preview_text::FrequencyLaw)), texts);
        }
    } else if (generation != nullptr) {
        switch (generation->Planner().PreviewStatus()) {
        case PreviewState::NoBoard:
            shown = text(gen_text::NoBoard);
            break;
        case PreviewState::Unplayable:
            shown = text(gen_text::GenerateError);
            break;
        case PreviewState::Overflow:
            shown = text(gen_text::Overflow);
            break;
        // Every other planner state shows the computing text.
        default:
            shown = text(panel_text::PreviewComputing);
            break;
        }
    }
    // The law plot is hidden for the file view and for any picture without a sweep.
    law_->setVisible(sweep);
    legend_->setText(QString::fromStdString(shown));
    legend_->setToolTip(legend_->text());
    // An empty text hides the legend, as when no file is loaded.
    legend_->setVisible(!shown.empty());
    FitLegend();
}

void TForm6::FitLegend() {
    // Every line of the legend at the window's width (a label without text yet has
    // no height for a width: -1, which Qt refuses with a warning as a size).
    const int height = std::max(legend_->heightForWidth(std::max(width(), 1)), 0);
    // The height is set only when it changes, so a resize that keeps the line count does not
    // relayout.
    if (height != legend_->height()) {
        legend_->setFixedHeight(height);
        if (layout() != nullptr) {
            layout()->activate(); // the rows below move now, not at the next event
        }
    }
}

// Word wrap changes the number of legend lines with the width, so each resize fits it again.
void TForm6::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitLegend();
}

// A computed signal takes the picture's measurements (all empty without a picture); the file view
// measures the samples itself through MeasureFile, which sets measured_.
void TForm6::ShowMeasurements() {
    if (Computed()) {
        const PreviewPicture* picture = Picture();
        measured_ = picture != nullptr ? picture->measurements : SignalMeasurements{};
    } else {
        MeasureFile();
    }
    const TextLookup texts = main_.Core().Texts();
    const auto shown = MeasurementTexts(measured_, texts);
    // Each row's name gets a colon; the labels are filled in the order MeasurementTexts returns
    // its rows.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        measureNames_[i]->setText(QString::fromStdString(main_.Core().Text(shown[i].nameId)) +
                                  QStringLiteral(":"));
        measureValues_[i]->setText(QString::fromStdString(shown[i].value));
    }
}

void TForm6::ShowReadout() {
    if (readout_ == nullptr) {
        return;
    }
    // The level of the code under the cursor: every code of the picture, or the
    // file's codes as drawn.
    std::optional<int16_t> code;
    if (Computed()) {
        const GenerationControl* generation = main_.Generation();
        const std::span<const int16_t> codes = generation != nullptr && Picture() != nullptr
                                                   ? generation->Planner().Preview().Codes()
                                                   : std::span<const int16_t>();
        if (cursor_ >= 0 && static_cast<std::size_t>(cursor_) < codes.size()) {
            code = codes[static_cast<std::size_t>(cursor_)];
        }
    } else {
        const std::size_t perWord = main_.Core().Settings().data16 ? 1 : 2;
        const std::size_t at = static_cast<std::size_t>(std::max(cursor_, 0)) * perWord;
        if (at < fileCodes_.size()) {
            code = fileCodes_[at];
        }
    }
    // No code, or no positive time scale (this also catches NaN), leaves the readout empty.
    if (!code || !(secondsPerPosition_ > 0)) {
        readout_->setText(QString());
        return;
    }
    // Time is the cursor position times seconds per position; level is the code times volts per
    // code.
    readout_->setText(QString::fromStdString(
        CursorReadout(cursor_ * secondsPerPosition_, *code * voltsPerCode_, main_.Core().Texts())));
}

void TForm6::ToggleVisible() {
    setVisible(!isVisible());
}

void TForm6::Repaint() {
    paintBox_->update();
}

// Samples drawn from the file: lastSampleIndex + 1, capped by the words file_ holds; a last index
// of 9999 with 12000 bytes gives 6000. Zero for a computed signal, no model or no loaded file. The
// 64-bit sum keeps the + 1 from overflowing.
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

// The viewer is handed out only when there is something to draw: file samples or a picture.
ILUPEX* TForm6::Viewer() const {
    return SampleCount() > 0 || Picture() != nullptr ? main_.Core().Viewer() : nullptr;
}

LupexRect TForm6::ClientRect() const {
    return LupexRect{0, 0, paintBox_->width(), paintBox_->height()};
}

// Converts the file's samples to codes and measures the playing block, reconverting only when the
// key of data, block, clock, scale and layout changes; the time and level scales are refreshed on
// every call.
void TForm6::MeasureFile() {
    ParameterModel* model = main_.Core().Model();
    const int32_t n = SampleCount();
    if (model == nullptr || n <= 0) {
        fileCodes_.clear();
        fileMeasured_.reset();
        measured_ = {};
        secondsPerPosition_ = 0;
        return;
    }
    const SignalParameters& p = model->Params();
    const params::Settings& settings = main_.Core().Settings();
    const FileSampleLayout layout{settings.data16, settings.nonSigned, settings.nullBits};
    const SampleConversion conversion = FileConversionOf(*model, layout);
    const double clock = p.realisedSampleClock > 0 ? p.realisedSampleClock : p.sampleClock;
    const double voltsPerCode = model->Scale().Step() * model->Scale().Gain(p.fileAttenuator);
    const FileMeasureKey key{
        file_.data(), file_.size(),          p.blockStart,  p.blockSize,      clock,
        voltsPerCode, conversion.offsetCode, layout.data16, layout.nonSigned, layout.nullBits};
    // 8-bit data: two samples a word, each a sample of the clock.
    const std::size_t perWord = layout.data16 ? 1 : 2;
    // For example 8-bit data at 1 MHz: 2 microseconds a position.
    secondsPerPosition_ = clock > 0 ? static_cast<double>(perWord) / clock : 0;
    voltsPerCode_ = voltsPerCode;
    // An equal key keeps the codes and measurements of the last call.
    if (fileMeasured_ && *fileMeasured_ == key) {
        return;
    }
    // The key is stored before the conversion, so a failed conversion is not tried again until
    // something in the key changes.
    fileMeasured_ = key;
    const std::size_t words = ConvertedWords(layout, static_cast<std::size_t>(n), true, false);
    try {
        // A failed allocation leaves the codes empty, which is then handled as a failed
        // conversion.
        fileCodes_.resize(words);
    } catch (const std::bad_alloc&) {
        fileCodes_.clear();
    }
    if (fileCodes_.empty() ||
        !ConvertSamples(file_, fileCodes_, static_cast<std::size_t>(n), conversion, true, false)) {
        fileCodes_.clear();
        measured_ = {};
        return;
    }
    // The block is what plays.
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(p.blockStart, 0)) * perWord, fileCodes_.size());
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(p.blockSize, 0)) * perWord,
                                       fileCodes_.size() - first);
    measured_ = MeasureCodes(std::span<const int16_t>(fileCodes_).subspan(first, count), clock,
                             voltsPerCode);
}

// A zero, negative or NaN scale goes to the viewer as 0, but the members keep the values passed
// in, which ShowReadout checks.
void TForm6::SetAxes(ILUPEX& viewer, double secondsPerPosition, double voltsPerCode) {
    const auto text = [this](int id) { return main_.Core().Text(id); };
    // Seconds per sample and volts at the load per code, with the language's
    // prefixes and units.
    LupexAxesOption axes{};
    axes.xPerPosition = secondsPerPosition > 0 ? secondsPerPosition : 0;
    axes.yPerValue = voltsPerCode > 0 ? voltsPerCode : 0;
    CopyText(axes.xUnit, sizeof axes.xUnit, text(text_id::Second));
    CopyText(axes.yUnit, sizeof axes.yUnit, text(text_id::Volt));
    // The six prefix slots are filled in this order, nano to giga.
    const int prefixIds[6] = {text_id::PrefixNano, text_id::PrefixMicro, text_id::PrefixMilli,
                              text_id::PrefixKilo, text_id::PrefixMega,  text_id::PrefixGiga};
    for (int i = 0; i < 6; ++i) {
        CopyText(axes.prefixes[i], sizeof axes.prefixes[i], text(prefixIds[i]));
    }
    viewer.SetOption(kLupexOptionAxes, &axes);
    secondsPerPosition_ = secondsPerPosition;
    voltsPerCode_ = voltsPerCode;
}

// The viewer gets the viewport's time span; a zero readout option keeps it from drawing its own
// readout.
void TForm6::HandView(ILUPEX& viewer) {
    const LupexViewOption view{viewport_.X().first, viewport_.X().last};
    viewer.SetOption(kLupexOptionView, &view);
    // The window writes the cursor's readout itself, with its labels.
    const LupexReadoutOption readout{0, {0, 0, 0}};
    viewer.SetOption(kLupexOptionReadout, &readout);
}

// The paint box is opaque, so without a viewer the background must be filled here. The readout
// follows the painting because BeginDraw sets cursor_.
void TForm6::FormPaint(QPainter& painter) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        painter.fillRect(paintBox_->rect(), palette().window());
        return;
    }
    if (const PreviewPicture* picture = Picture()) {
        PaintComputed(painter, *viewer, *picture);
    } else {
        PaintFile(painter, *viewer);
    }
    ShowReadout();
}

void TForm6::PaintFile(QPainter& painter, ILUPEX& viewer) {
    try {
        // Viewer() was non-null with no picture, so SampleCount() was positive, and that needs a
        // model.
        ParameterModel& model = *main_.Core().Model();
        MeasureFile();
        if (fileCodes_.empty()) {
            painter.fillRect(paintBox_->rect(), palette().window());
            return;
        }
        SetAxes(viewer, secondsPerPosition_, voltsPerCode_);
        const int32_t n = SampleCount();
        // An explicit range_ wins; otherwise FileViewRange for the last drawn sample.
        const LupexViewRange whole = range_.value_or(FileViewRange(n - 1));
        viewport_.SetWhole({whole.firstX, whole.lastX}, {whole.lowY, whole.highY});
        HandView(viewer);
        const auto low = static_cast<float>(viewport_.Y().first);
        const auto high = static_cast<float>(viewport_.Y().last);
        // Time comes from the whole range, and the viewer got the viewport's time span through
        // HandView; the level comes from the viewport.
        const LupexViewRange range{whole.firstX, whole.lastX, low, high, low, high};
        const LupexRect rect = ClientRect();
        LupexState& state = main_.Core().ViewerWorkArea().state;
        viewer.BeginDraw(&painter, &rect, &range, n, &state, 0);
        // The sample under the pointer, as the viewer's state holds it after BeginDraw.
        cursor_ = state.cursorSample;
        int32_t unused = 0;
        // The markers of the model are drawn with the codes; the count written back is not used.
        viewer.Plot(fileCodes_.data(), static_cast<int32_t>(fileCodes_.size()), 1, 0, &unused, 0,
                    model.Markers().data(), 0);
        viewer.EndDraw();
    } catch (...) {
        // Any error ends the painting quietly.
    }
}

void TForm6::PaintComputed(QPainter& painter, ILUPEX& viewer, const PreviewPicture& picture) {
    try {
        const PreviewFacts& facts = picture.facts;
        SetAxes(viewer, facts.clock > 0 ? 1 / facts.clock : 0, facts.voltsPerCode);
        const double span = static_cast<double>(picture.highest) - picture.lowest;
        const double margin = std::max(span * kLevelMargin, kLeastMargin);
        // At least 1, so a one-point picture still has a time span from 0 to 1.
        const double lastX = std::max(facts.points - 1, 1);
        // With lowest -1000 and highest 1000 the level span is -1100 to 1100.
        viewport_.SetWhole({0, lastX}, {picture.lowest - margin, picture.highest + margin});
        HandView(viewer);
        const auto low = static_cast<float>(viewport_.Y().first);
        const auto high = static_cast<float>(viewport_.Y().last);
        const LupexViewRange range{0, static_cast<float>(lastX), low, high, low, high};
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

// An update without buttons moves the viewer's pointer; the synchronous repaint runs BeginDraw, so
// cursor_ is the sample under the pointer before the caller uses it.
void TForm6::FollowMouse(QPoint position) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        return;
    }
    // The viewer learns the pointer's place and paints now, so the cursor is the
    // sample under it (a press can come before the painting of its move).
    const LupexRect rect = ClientRect();
    viewer->MouseMove(&rect, 0, Packed(position));
    paintBox_->repaint();
}

void TForm6::ZoomTime(double factor) {
    const params::ViewSpan& x = viewport_.X();
    // Zooms around the middle of the span now shown.
    viewport_.ZoomX(factor, (x.first + x.last) / 2);
    Repaint();
}

void TForm6::ZoomLevel(double factor) {
    const params::ViewSpan& y = viewport_.Y();
    viewport_.ZoomY(factor, (y.first + y.last) / 2);
    Repaint();
}

void TForm6::MoveView(double time, double level) {
    viewport_.PanX(time);
    viewport_.PanY(level);
    Repaint();
}

void TForm6::ShowWhole() {
    viewport_.Reset();
    Repaint();
}

// Ctrl moves plus and minus to the level axis; Equal counts as plus. Unhandled keys go to QWidget,
// handled ones are accepted.
void TForm6::keyPressEvent(QKeyEvent* event) {
    const bool level = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        level ? ZoomLevel(kZoomIn) : ZoomTime(kZoomIn);
        break;
    case Qt::Key_Minus:
        level ? ZoomLevel(kZoomOut) : ZoomTime(kZoomOut);
        break;
    case Qt::Key_Left:
        MoveView(-kMoveBy, 0);
        break;
    case Qt::Key_Right:
        MoveView(kMoveBy, 0);
        break;
    case Qt::Key_Up:
        MoveView(0, kMoveBy);
        break;
    case Qt::Key_Down:
        MoveView(0, -kMoveBy);
        break;
    case Qt::Key_Home:
        ShowWhole();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Shift pans time against the wheel: one notch up (delta 120) moves a quarter span left. Ctrl
// zooms the level around its middle. Otherwise time zooms by 0.8 per notch around the sample under
// the pointer.
void TForm6::PaintBox1Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint position) {
    if (delta == 0 || Viewer() == nullptr) {
        return;
    }
    const double notches = static_cast<double>(delta) / kWheelNotch;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        MoveView(-notches * kMoveBy, 0);
        return;
    }
    const double factor = std::pow(kWheelZoom, notches);
    if (modifiers.testFlag(Qt::ControlModifier)) {
        ZoomLevel(factor);
        return;
    }
    // Around the sample under the pointer.
    FollowMouse(position);
    viewport_.ZoomX(factor, cursor_);
    Repaint();
}

// In the file view marker 0 takes cursor_ from the last paint, before the viewer learns this move;
// the graph repaints only when the viewer reports a change.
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

// Left and right clicks in the file view choose a new block from the sample under the pointer; a
// computed signal keeps its block. The viewer gets the click in both views.
void TForm6::PaintBox1MouseDown(Qt::MouseButton button, QPoint position) {
    ILUPEX* viewer = Viewer();
    if (viewer == nullptr) {
        return;
    }
    try {
        if (button != Qt::LeftButton && button != Qt::RightButton) {
            // The middle button zooms the time in twice around the sample under it.
            FollowMouse(position);
            viewport_.ZoomX(kZoomIn, cursor_);
            Repaint();
            return;
        }
        ParameterModel& model = *main_.Core().Model();
        const int32_t n = SampleCount();
        const PreviewBlock now{model.Params().blockStart, model.Params().blockSize};
        std::optional<PreviewBlock> block;
        if (!Computed()) {
            // The click chooses the sample under the pointer.
            FollowMouse(position);
            block = button == Qt::LeftButton ? LeftClickBlock(cursor_, now, n, model.Board().memory)
                                             : RightClickBlock(cursor_, now, n);
        }
        if (block) {
            // The model keeps the markers of the block (start, last sample); the
            // numeric entry follows the values (EntryController::Follow).
            model.SetBlockStart(block->start);
            model.SetBlockSize(block->size);
            EntryController* entry = main_.Core().Entry();
            // The numeric entry is refreshed only while it edits the block's start or size.
            if (entry != nullptr &&
                (entry->Kind() == kind::BlockStart || entry->Kind() == kind::BlockSize)) {
                entry->Refresh();
            }
            ShowLegend();
            ShowMeasurements();
        }
        const LupexRect rect = ClientRect();
        viewer->MouseClick(&rect, ClickedButton(button), Packed(position), kLupexModeClick);
        Repaint();
    } catch (...) {
    }
}

// Shows the whole; the press that follows from the paint box is then handled as usual.
void TForm6::PaintBox1DblClick() {
    if (Viewer() == nullptr) {
        return;
    }
    ShowWhole();
}
