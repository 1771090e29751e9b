#pragma once
// The plot image: a QImage (RGB32) painted with QPainter without
// antialiasing. Needs QtGui only, no display; the desktop program shows the
// image on its plot page, the batch tool writes it to a file.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "plot/Canvas.h"

namespace karvo {

/// A 00BBGGRR colour of the settings (the top byte is ignored).
QColor colorFromSetting(std::uint32_t color);

class ImageCanvas final : public Canvas {
public:
    /// A white image of at least 1 x 1 pixels.
    ImageCanvas(int width, int height);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void fill(std::uint32_t color) override;
    void setPen(std::uint32_t color, int width) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void tracePath(std::span<const PenStep> steps) override;
    /// Small text; needs a QGuiApplication (the fonts).
    void text(int x, int y, std::string_view line, Align align) override;
    int textWidth(std::string_view line) override;
    /// Another image at (x, y), as it is.
    void drawImage(const QImage& image, int x, int y);
    /// Finishes the painting so far and calls the repaint handler.
    void repaint() override;

    /// A new size; the pixels are undefined until the next fill, the pen, the
    /// fill colour and the current position stay.
    void resize(int width, int height);

    /// The pixels, pen, fill colour and position of `other` (the repaint
    /// handler stays): a drawing on a copy can be dropped or taken over.
    void copyFrom(const ImageCanvas& other);

    /// What repaint() calls, e.g. to show the image on the plot page at once.
    void setRepaintHandler(std::function<void()> handler) { repaintHandler_ = std::move(handler); }

    /// The image with everything drawn so far.
    const QImage& image() const;

private:
    // One painter lives across the calls of a drawing (a painter per line
    // costs more than the line); it ends before the image is handed out,
    // refilled or resized.
    QPainter& painter();
    void endPainting() const;
    void forgetSegments();
    /// A vertical segment of a one-pixel pen from row y0 to row y1.
    void columnLine(int x, int y0, int y1);
    /// Holds back a circle to be drawn with the others.
    void holdCircle(const QRect& box);
    /// Draws one circle at once.
    void drawCircle(const QRect& box);
    /// Draws the circles held back.
    void drawCircles() const;

    QImage image_;
    int width_ = 1, height_ = 1;  // of the image
    mutable std::unique_ptr<QPainter> painter_;
    std::function<void()> repaintHandler_;
    QPen pen_;
    int penWidth_ = 1;
    QRgb penColor_ = 0xFF000000;
    QColor fillColor_;
    QPoint position_;
    /// The segments drawn inside the image since the pen or the pixels last
    /// changed otherwise, as packed end points.
    std::unordered_set<std::uint64_t> segmentsDrawn_;
    /// Per pixel column, a bit per row: the pixels a one-pixel pen set since
    /// it or the pixels last changed otherwise. Empty: none known.
    std::vector<std::uint64_t> rowsSet_;
    /// The circles asked for since anything else was drawn: boxes of one
    /// size, each once at its place in a grid of the places such a box can
    /// have near the image, with the number of the call that last asked for
    /// it (a number at most batchStart_: none held there). They are drawn
    /// together, in that order, before anything else is drawn or the image
    /// is read.
    struct CircleGrid {
        QSize box;  // the QRect size of the boxes held
        int imageWidth = 0, imageHeight = 0, reach = 0;
        int columns = 0, rows = 0;
        int left = 0, top = 0;  // the box corner of cell 0
        bool operator==(const CircleGrid&) const = default;
    };
    CircleGrid grid_;
    std::vector<std::uint64_t> lastAsked_;
    mutable std::vector<std::int32_t> heldCells_;
    std::uint64_t circlesAsked_ = 0;
    mutable std::uint64_t batchStart_ = 0;
};

}  // namespace karvo
