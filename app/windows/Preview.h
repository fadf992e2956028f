#pragma once
// TForm6 (Preview): the preview window, a resizable tool window whose whole client
// area is the paint box PaintBox1. The viewer component LUPEX draws the loaded
// data file into it (ILUPEX, app/params/ilupex.h); the window hands it the painter,
// the paint box's rectangle, the view range, the samples and the three markers,
// and forwards the mouse. A left click sets the block start at the cursor sample,
// a right click the block end (app/params/preview_block.h). Without the viewer, or
// before a file is loaded, the window stays blank and ignores the mouse.
//
// For a synthesised signal (types 0-6) it shows what the board will play: the
// codes generation control computes for the current plan in the background
// (GenerationControl::Preview, plan_preview.h), drawn from their reduced copy with
// the time in seconds from the realised sample clock and the level in volts at the
// load, and a legend above the graph with the type, the realised frequency, the
// sample clock, the points and the periods (or why there is no picture). The
// window wants that computation only while it is shown. The mouse moves the
// cursor and zooms as for a file; there is no block to choose.
//
// What the main window hands over when a file load is accepted: the file's bytes
// (SetFileData, not copied: they must live until the next SetFileData) and the
// view range (SetViewRange; without one the range of the whole file is used).
// Position and size: View_X, View_Y, View_DX, View_DY.

#include "app/params/ilupex.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace Ui {
class TForm6;
}
class GenerationControl;
class QLabel;
class QMouseEvent;
class QPaintEvent;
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

private:
    TForm6& form_;
};

class TForm6 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm6(TForm1& main);
    ~TForm6() override;

    // The caption stays the design-time text: it does not follow the language; the
    // legend of a synthesised signal does.
    void SetTexts();
    // Hides the window when it is visible, else shows it.
    void ToggleVisible();
    // Paints again (the block or the base voltage changed).
    void Repaint();
    TForm1& Main() const { return main_; }
    QWidget* PaintBox() const { return paintBox_; }

    // The loaded file's bytes (empty: no file).
    void SetFileData(std::span<const uint8_t> bytes) { file_ = bytes; }
    // The view range of the loaded file.
    void SetViewRange(const LupexViewRange& range) { range_ = range; }
    // The sample under the mouse as the viewer last reported it.
    int32_t CursorSample() const { return cursor_; }
    // The legend above the graph of a synthesised signal (hidden for a file).
    QLabel* Legend() const { return legend_; }
    // Generation control told that the preview's picture or state changed.
    void PreviewChanged();

    // Handlers (positions in the paint box's coordinates).
    void FormPaint(QPainter& painter);
    void PaintBox1MouseDown(Qt::MouseButton button, QPoint position);
    void PaintBox1MouseMove(Qt::MouseButtons buttons, QPoint position);
    void PaintBox1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether the window shows a synthesised signal (not the file type).
    bool Computed() const;
    // The picture of the synthesised signal, null when there is none.
    const PreviewPicture* Picture() const;
    void PaintComputed(QPainter& painter, ILUPEX& viewer, const PreviewPicture& picture);
    void ShowLegend();
    // The viewer, or null when there is none or nothing to show.
    ILUPEX* Viewer() const;
    LupexRect ClientRect() const;
    // N: 16-bit words of the loaded file.
    int32_t SampleCount() const;

    TForm1& main_;
    std::unique_ptr<Ui::TForm6> ui_;
    PreviewPaintBox* paintBox_ = nullptr;
    QLabel* legend_ = nullptr;
    std::span<const uint8_t> file_;
    std::optional<LupexViewRange> range_;
    int32_t cursor_ = 0;
};
