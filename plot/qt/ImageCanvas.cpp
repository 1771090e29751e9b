#include "plot/qt/ImageCanvas.h"

#include <QFontMetrics>
#include <QHashFunctions>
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

}  // namespace

QColor colorFromSetting(std::uint32_t color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

ImageCanvas::ImageCanvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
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
    pen_ = other.pen_;
    fillColor_ = other.fillColor_;
    position_ = other.position_;
}

void ImageCanvas::resize(int width, int height) {
    forgetSegments();
    endPainting();
    FpScope keep;
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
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
    pen_.setWidth(std::max(width, 1));
    if (painter_) {
        FpScope keep;
        painter_->setPen(pen_);
    }
}

void ImageCanvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void ImageCanvas::forgetSegments() {
    if (!segmentsDrawn_.empty()) segmentsDrawn_ = {};
    columnRuns_.clear();
}

bool ImageCanvas::paintedBefore(const QPoint& from, const QPoint& to) {
    // A one-pixel pen sets exactly the rows from one end to the other of a
    // vertical segment: one inside a run of rows set before adds nothing.
    if (pen_.width() != 1 || from.x() != to.x() || from.x() < 0 || from.x() >= image_.width())
        return false;
    if (columnRuns_.empty()) columnRuns_.assign(std::size_t(image_.width()), {1, 0});
    auto& [first, last] = columnRuns_[std::size_t(from.x())];
    const int low = std::min(from.y(), to.y()), high = std::max(from.y(), to.y());
    if (first <= low && high <= last) return true;
    // The run grows by a segment that touches it, else the longer one is kept.
    const bool none = first > last;
    if (!none && low <= last + 1 && high >= first - 1) {
        first = std::min(first, low);
        last = std::max(last, high);
    } else if (none || high - low > last - first) {
        first = low;
        last = high;
    }
    return false;
}

void ImageCanvas::lineTo(int x, int y) {
    drawCircles();
    const QPoint from = position_;
    const QPoint to(x, y);
    position_ = to;
    const int reach = pen_.width() + 2;
    const QRect inner = image_.rect().adjusted(-reach, -reach, reach, reach);
    if (inner.contains(from) && inner.contains(to)) {
        // A curve of many observations per pixel column goes over the same
        // segments again and again: an opaque pen without antialiasing sets
        // the same pixels each time, so a repeat is not drawn.
        if (paintedBefore(from, to)) return;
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
    // A vertical segment far over the edge (a forecast that leaves the
    // plot) is cut at whole rows: the rows it sets are known too.
    if (a.x() == b.x() && a.y() == std::round(a.y()) && b.y() == std::round(b.y()) &&
        paintedBefore(a.toPoint(), b.toPoint()))
        return;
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
    const long long reach = pen_.width() + 2;
    const long long boxWidth = static_cast<long long>(right) - left;
    const long long boxHeight = static_cast<long long>(bottom) - top;
    if (boxWidth <= 0 || boxHeight <= 0) return;
    if (right + reach <= 0 || bottom + reach <= 0 || left - reach >= image_.width() ||
        top - reach >= image_.height())
        return;
    // QRect(l, t, w - 1, h - 1) puts a one-pixel outline exactly on columns
    // left .. right - 1 and rows top .. bottom - 1.
    auto side = [](long long length) { return static_cast<int>(std::min<long long>(length, INT_MAX)); };
    circles_.push_back(QRect(left, top, side(boxWidth - 1), side(boxHeight - 1)));
    if (circles_.size() >= maxCirclesKept) drawCircles();
}

void ImageCanvas::drawCircles() const {
    if (circles_.empty()) return;
    // The pixels of a circle drawn again later are all set again by it: of
    // each box only the last is drawn, in the order of the last ones.
    struct BoxHash {
        std::size_t operator()(const QRect& box) const {
            return qHashMulti(0, box.left(), box.top(), box.width(), box.height());
        }
    };
    std::vector<QRect> last;
    std::unordered_set<QRect, BoxHash> later;
    for (auto circle = circles_.rbegin(); circle != circles_.rend(); ++circle)
        if (later.insert(*circle).second) last.push_back(*circle);
    circles_.clear();
    FpScope keep;
    QPainter& p = const_cast<ImageCanvas*>(this)->painter();
    for (auto circle = last.rbegin(); circle != last.rend(); ++circle) p.drawEllipse(*circle);
}

}  // namespace karvo
