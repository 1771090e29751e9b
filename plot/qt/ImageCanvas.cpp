#include "plot/qt/ImageCanvas.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/FpGuard.h"

namespace karvo {

namespace {

// The computation checks the floating-point status flags at the end of a
// command: every call into the painter is a scope of its own, so that what
// it raises inside Qt does not count as a fault of the command.

// Cuts the segment a-b to the rectangle; false when nothing of it is inside
// (Liang-Barsky). Lines of a zoomed plot may end far outside the image, and
// the rasteriser should only see the part that can touch it.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x() - box.left()) || !edge(dx, box.right() - a.x()) ||
        !edge(-dy, a.y() - box.top()) || !edge(dy, box.bottom() - a.y()))
        return false;
    QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

/// Bounds the memory of the repeats skipped: a segment forgotten is drawn again.
constexpr std::size_t maxSegmentsKept = std::size_t(1) << 18;
/// Circles held back to be drawn together (their memory): a bound.
constexpr std::size_t maxCirclesKept = std::size_t(1) << 18;

/// The grid of places of held circles is at most this many cells (8 bytes each).
constexpr long long maxGridCells = 1 << 22;

}  // namespace

QColor colorFromSetting(std::uint32_t color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

ImageCanvas::ImageCanvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      width_(image_.width()),
      height_(image_.height()),
      pen_(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin),
      fillColor_(Qt::white) {
    FpScope keep;
    image_.fill(fillColor_);
}

ImageCanvas::~ImageCanvas() { endPainting(); }

QPainter& ImageCanvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setPen(pen_);
        painter_->setBrush(fillColor_);
        QFont font = painter_->font();
        font.setPixelSize(11);
        painter_->setFont(font);
    }
    return *painter_;
}

void ImageCanvas::endPainting() const {
    drawCircles();
    if (!painter_) return;
    FpScope keep;
    painter_.reset();
}

const QImage& ImageCanvas::image() const {
    endPainting();
    return image_;
}

void ImageCanvas::repaint() {
    endPainting();
    if (repaintHandler_) repaintHandler_();
}

void ImageCanvas::copyFrom(const ImageCanvas& other) {
    forgetSegments();
    endPainting();
    image_ = other.image();  // shared until either draws
    width_ = image_.width();
    height_ = image_.height();
    pen_ = other.pen_;
    fillColor_ = other.fillColor_;
    penWidth_ = other.penWidth_;
    penColor_ = other.penColor_;
    position_ = other.position_;
}

void ImageCanvas::resize(int width, int height) {
    forgetSegments();
    endPainting();
    FpScope keep;
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    width_ = image_.width();
    height_ = image_.height();
}

void ImageCanvas::fill(std::uint32_t color) {
    forgetSegments();
    endPainting();
    FpScope keep;
    fillColor_ = colorFromSetting(color);
    image_.fill(fillColor_);
}

void ImageCanvas::setPen(std::uint32_t color, int width) {
    forgetSegments();
    drawCircles();
    pen_.setColor(colorFromSetting(color));
    penWidth_ = std::max(width, 1);
    pen_.setWidth(penWidth_);
    penColor_ = pen_.color().rgb();
    if (painter_) {
        FpScope keep;
        painter_->setPen(pen_);
    }
}

void ImageCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void ImageCanvas::forgetSegments() {
    if (!segmentsDrawn_.empty()) segmentsDrawn_ = {};
    rowsSet_.clear();
}

void ImageCanvas::columnLine(int x, int y0, int y1) {
    // A one-pixel pen sets exactly the pixels of the column from one end to
    // the other, in its own colour: they are set here, without the painter,
    // unless this pen has set them all already.
    const int low = std::max(std::min(y0, y1), 0);
    const int high = std::min(std::max(y0, y1), height_ - 1);
    if (x < 0 || x >= width_ || low > high) return;
    const std::size_t words = std::size_t(height_ + 63) / 64;
    if (rowsSet_.empty()) rowsSet_.assign(std::size_t(width_) * words, 0);
    std::uint64_t* rows = rowsSet_.data() + std::size_t(x) * words;
    const std::size_t first = std::size_t(low) / 64, last = std::size_t(high) / 64;
    auto bitsFrom = [](int row) { return ~std::uint64_t(0) << (row % 64); };
    auto bitsTo = [](int row) { return ~std::uint64_t(0) >> (63 - row % 64); };
    bool known = true;
    for (std::size_t w = first; w <= last; ++w) {
        std::uint64_t wanted = ~std::uint64_t(0);
        if (w == first) wanted &= bitsFrom(low);
        if (w == last) wanted &= bitsTo(high);
        known = known && (rows[w] & wanted) == wanted;
        rows[w] |= wanted;
    }
    if (known) return;
    const qsizetype stride = image_.bytesPerLine();
    uchar* pixel = image_.bits() + low * stride + qsizetype(x) * qsizetype(sizeof(QRgb));
    for (int row = low; row <= high; ++row, pixel += stride) *reinterpret_cast<QRgb*>(pixel) = penColor_;
}

void ImageCanvas::tracePath(std::span<const PenStep> steps) {
    if (penWidth_ != 1) return Canvas::tracePath(steps);
    // Segments of a one-pixel pen that follow each other up and down one
    // column set the rows from the lowest to the highest of their ends: one
    // column line for them all.
    drawCircles();
    for (std::size_t k = 0; k < steps.size();) {
        const PenStep& step = steps[k];
        if (!step.draws) {
            moveTo(step.x, step.y);
            ++k;
            continue;
        }
        if (step.x != position_.x()) {
            lineTo(step.x, step.y);
            ++k;
            continue;
        }
        const int x = step.x;
        int low = position_.y(), high = position_.y();
        // A move to where the pen is keeps the segments joined.
        for (; k < steps.size() && steps[k].x == x && (steps[k].draws || steps[k].y == position_.y());
             ++k) {
            position_.setY(steps[k].y);
            low = std::min(low, steps[k].y);
            high = std::max(high, steps[k].y);
        }
        columnLine(x, low, high);
    }
}

void ImageCanvas::lineTo(int x, int y) {
    drawCircles();
    const QPoint from = position_;
    const QPoint to(x, y);
    position_ = to;
    if (penWidth_ == 1 && from.x() == to.x()) return columnLine(x, from.y(), y);
    const int reach = penWidth_ + 2;
    const QRect inner = image_.rect().adjusted(-reach, -reach, reach, reach);
    if (inner.contains(from) && inner.contains(to)) {
        // A curve of many observations per pixel column goes over the same
        // segments again and again: an opaque pen without antialiasing sets
        // the same pixels each time, so a repeat is not drawn.
        if (inner.width() < 0x10000 && inner.height() < 0x10000) {
            auto at = [&](const QPoint& p) {
                return std::uint64_t(p.x() + reach) << 16 | std::uint64_t(p.y() + reach);
            };
            if (segmentsDrawn_.size() >= maxSegmentsKept) forgetSegments();
            if (!segmentsDrawn_.insert(at(from) << 32 | at(to)).second) return;
        }
        FpScope keep;
        painter().drawLine(from, to);
        return;
    }
    QPointF a(from), b(to);
    if (!clipSegment(a, b, QRectF(inner))) return;
    FpScope keep;
    painter().drawLine(QLineF(a, b));
}

int ImageCanvas::textWidth(std::string_view line) {
    FpScope keep;
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    return QFontMetrics(painter().font()).horizontalAdvance(text);
}

void ImageCanvas::text(int x, int y, std::string_view line, Align align) {
    drawCircles();
    forgetSegments();
    FpScope keep;
    QPainter& p = painter();
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const QFontMetrics metrics(p.font());
    const int width = metrics.horizontalAdvance(text);
    const int left = align == Align::left ? x : align == Align::center ? x - width / 2 : x - width;
    p.drawText(left, y + (metrics.ascent() - metrics.descent()) / 2, text);
}

void ImageCanvas::drawImage(const QImage& image, int x, int y) {
    forgetSegments();
    drawCircles();
    FpScope keep;
    painter().drawImage(x, y, image);
}

void ImageCanvas::ellipse(int left, int top, int right, int bottom) {
    forgetSegments();
    // The outline straddles the box by half the pen; nothing of a box beyond
    // that can show.
    const long long reach = penWidth_ + 2;
    const long long boxWidth = static_cast<long long>(right) - left;
    const long long boxHeight = static_cast<long long>(bottom) - top;
    if (boxWidth <= 0 || boxHeight <= 0) return;
    if (right + reach <= 0 || bottom + reach <= 0 || left - reach >= width_ || top - reach >= height_)
        return;
    // QRect(l, t, w - 1, h - 1) puts a one-pixel outline exactly on columns
    // left .. right - 1 and rows top .. bottom - 1.
    auto side = [](long long length) { return static_cast<int>(std::min<long long>(length, INT_MAX)); };
    holdCircle(QRect(left, top, side(boxWidth - 1), side(boxHeight - 1)));
}

void ImageCanvas::holdCircle(const QRect& box) {
    // The pixels of a circle drawn again later are all set again by it: of
    // each box only the last is drawn, in the order of the last ones.
    const int reach = penWidth_ + 2;
    // Corners of boxes that ellipse() keeps: the box reaches into the image.
    const long long columns = static_cast<long long>(width_) + box.width() + 2 * reach + 1;
    const long long rows = static_cast<long long>(height_) + box.height() + 2 * reach + 1;
    if (columns * rows > maxGridCells) {
        drawCircles();
        return drawCircle(box);
    }
    const CircleGrid grid{box.size(),
                          width_,
                          height_,
                          reach,
                          static_cast<int>(columns),
                          static_cast<int>(rows),
                          -box.width() - reach,
                          -box.height() - reach};
    if (!(grid == grid_)) {
        drawCircles();
        grid_ = grid;
        // Numbers left from other grids are at most batchStart_: no circle.
        lastAsked_.resize(std::size_t(columns) * std::size_t(rows));
    }
    // Column by column: the circles of a dense plot go up and down a column.
    const std::size_t cell = std::size_t(box.left() - grid_.left) * std::size_t(grid_.rows) +
                             std::size_t(box.top() - grid_.top);
    if (lastAsked_[cell] <= batchStart_) heldCells_.push_back(static_cast<std::int32_t>(cell));
    lastAsked_[cell] = ++circlesAsked_;
    if (heldCells_.size() >= maxCirclesKept) drawCircles();
}

void ImageCanvas::drawCircle(const QRect& box) {
    FpScope keep;
    painter().drawEllipse(box);
}

void ImageCanvas::drawCircles() const {
    if (heldCells_.empty()) return;
    std::vector<std::int32_t> cells;
    cells.swap(heldCells_);
    batchStart_ = circlesAsked_;
    std::sort(cells.begin(), cells.end(), [this](std::int32_t a, std::int32_t b) {
        return lastAsked_[std::size_t(a)] < lastAsked_[std::size_t(b)];
    });
    FpScope keep;
    QPainter& p = const_cast<ImageCanvas*>(this)->painter();
    for (std::int32_t cell : cells)
        p.drawEllipse(
            QRect(QPoint(grid_.left + cell / grid_.rows, grid_.top + cell % grid_.rows), grid_.box));
}

}  // namespace karvo
