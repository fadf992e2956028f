#pragma once
// TForm6 (Preview): the preview window, a resizable tool window. Its graph is the
// paint box PaintBox1, drawn by the viewer component LUPEX (ILUPEX,
// app/params/ilupex.h): the window hands it the painter, the paint box's
// rectangle, the view range, the samples and the three markers, and forwards the
// mouse.
//
// Every kind is drawn in time (seconds) and volts at the load:
//   - a synthesised signal (types 0-6): the codes generation control computes for
//     the current plan in the background (GenerationControl::Preview,
//     plan_preview.h), drawn from their reduced copy at the realised sample clock;
//     a sweep has a strip of its frequency against time under the graph;
//   - a data file: its block as the board gets it, at the sample clock the board
//     plays it at, in volts at the file's attenuator stage. A left click sets the
//     block start at the cursor sample, a right click the block end
//     (app/params/preview_block.h).
// Above the graph a legend says what is drawn (the type and what it plays, a sweep
// or burst in its own words, the sample clock, the points; or why there is no
// picture), and buttons zoom in and out on time and level and show the whole
// again; under it the cursor's time and level and the measurements of the codes
// that play (high, low, peak-to-peak, mean, RMS, frequency, period). Keys: + and -
// zoom the time (with Ctrl the level), the arrows move the view, Home shows the
// whole; the wheel zooms the time at the cursor (Ctrl: the level, Shift: moves
// it); the middle button zooms in at the cursor, a double click shows the whole.
// The view is the window's (params::PreviewViewport); the viewer draws it.
//
// The caption stays the design-time text; everything else follows the language
// at once. The window wants the computation only while it is shown. What the main
// window hands over when a file load is accepted: the file's bytes (SetFileData,
// not copied: they must live until the next SetFileData) and the view range
// (SetViewRange; without one the range of the whole file is used).
// Position and size: View_X, View_Y, View_DX, View_DY; a size no larger than the
// main window's (the settings' default) opens at the window's own default size.

#include "app/params/ilupex.h"
#include "app/params/preview_viewport.h"
#include "app/params/signal_measurements.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Ui {
class TForm6;
}
class FrequencyLawPlot;
class GenerationControl;
class QLabel;
class QMouseEvent;
class QPaintEvent;
class QToolButton;
class QWheelEvent;
struct PreviewPicture;
class TForm1;
class TForm6;

// PaintBox1: paints and takes the mouse for the preview window.
class PreviewPaintBox final : public QWidget {
public:
    explicit PreviewPaintBox(TForm6& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TForm6& form_;
};

class TForm6 final : public QWidget {
    Q_OBJECT

public:
    // The size the window opens at without one of its own: room for at least five
    // labels on each axis and the measurements; narrower (down to kLeastWidth) where
    // the screen has less room beside the main window.
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 560;
    static constexpr int kLeastWidth = 480;
    QSize DefaultSize() const;

    explicit TForm6(TForm1& main);
    ~TForm6() override;

    // The legend, the buttons, the readout and the measurements in the current
    // language, and the graph drawn again (its axes' units too).
    void SetTexts();
    // Hides the window when it is visible, else shows it.
    void ToggleVisible();
    // Paints again (the block or the base voltage changed).
    void Repaint();
    TForm1& Main() const { return main_; }
    QWidget* PaintBox() const { return paintBox_; }

    // The loaded file's bytes (empty: no file).
    void SetFileData(std::span<const uint8_t> bytes) {
        file_ = bytes;
        fileMeasured_.reset();
    }
    // The view range of the loaded file.
    void SetViewRange(const LupexViewRange& range) { range_ = range; }
    // The sample under the mouse as the viewer last reported it.
    int32_t CursorSample() const { return cursor_; }
    // The legend above the graph.
    QLabel* Legend() const { return legend_; }
    // The cursor's time and level under the graph.
    QLabel* Readout() const { return readout_; }
    // The value label of measurement `index` (0 high, 1 low, 2 peak-to-peak, 3 mean,
    // 4 RMS, 5 frequency, 6 period).
    QLabel* Measurement(int index) const;
    // The measurements shown now (of the picture or the file's block).
    const SignalMeasurements& Measured() const { return measured_; }
    FrequencyLawPlot* LawPlot() const { return law_; }
    // The buttons: time in, time out, level in, level out, whole.
    QToolButton* ZoomButton(int index) const;
    const params::PreviewViewport& Viewport() const { return viewport_; }
    // Generation control told that the preview's picture or state changed.
    void PreviewChanged();

    // Handlers (positions in the paint box's coordinates).
    void FormPaint(QPainter& painter);
    void PaintBox1MouseDown(Qt::MouseButton button, QPoint position);
    void PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint position);
    void PaintBox1DblClick();
    void PaintBox1Wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint position);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the window shows a synthesised signal (not the file type).
    bool Computed() const;
    // The picture of the synthesised signal, null when there is none.
    const PreviewPicture* Picture() const;
    void PaintComputed(QPainter& painter, ILUPEX& viewer, const PreviewPicture& picture);
    void PaintFile(QPainter& painter, ILUPEX& viewer);
    // The axes in seconds and volts (per sample position and per code).
    void SetAxes(ILUPEX& viewer, double secondsPerPosition, double voltsPerCode);
    // The view the window keeps, handed to the viewer for the next painting.
    void HandView(ILUPEX& viewer);
    void ShowLegend();
    // The legend as tall as its lines at the window's width.
    void FitLegend();
    void ShowMeasurements();
    void ShowReadout();
    // Zoom or move and paint again.
    void ZoomTime(double factor);
    void ZoomLevel(double factor);
    void MoveView(double time, double level);
    void ShowWhole();
    // The sample the mouse is over now (the viewer learns the place and paints).
    void FollowMouse(QPoint position);
    // The viewer, or null when there is none or nothing to show.
    ILUPEX* Viewer() const;
    LupexRect ClientRect() const;
    // N: 16-bit words of the loaded file.
    int32_t SampleCount() const;
    // The loaded file's block as the board gets it, in codes, and its clock and
    // volts per code; measured when one of them changed.
    void MeasureFile();

    TForm1& main_;
    std::unique_ptr<Ui::TForm6> ui_;
    PreviewPaintBox* paintBox_ = nullptr;
    QLabel* legend_ = nullptr;
    std::array<QToolButton*, 5> buttons_{};
    FrequencyLawPlot* law_ = nullptr;
    QLabel* readout_ = nullptr;
    QWidget* measurements_ = nullptr;
    std::array<QLabel*, 7> measureNames_{};
    std::array<QLabel*, 7> measureValues_{};
    std::span<const uint8_t> file_;
    std::optional<LupexViewRange> range_;
    int32_t cursor_ = 0;
    params::PreviewViewport viewport_;
    SignalMeasurements measured_;
    // The display codes of the whole file as last drawn, and what the block's
    // measurements were made of.
    std::vector<int16_t> fileCodes_;
    struct FileMeasureKey {
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        int32_t start = 0;
        int32_t count = 0;
        double clock = 0;
        double voltsPerCode = 0;
        int32_t offsetCode = 0;
        bool data16 = true;
        bool nonSigned = false;
        bool nullBits = false;
        bool operator==(const FileMeasureKey&) const = default;
    };
    std::optional<FileMeasureKey> fileMeasured_;
    double secondsPerPosition_ = 0;
    double voltsPerCode_ = 0;
};
