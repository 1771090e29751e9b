#include "app/PreviewShape.h"

#include <QPainter>
#include <QPen>

namespace karvo {

PreviewShape::PreviewShape(const char* name, Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewShape::setPen(const QColor& colour, int width) {
    pen_ = colour;
    penWidth_ = width;
    update();
}

void PreviewShape::setBrush(const QColor& colour) {
    brush_ = colour;
    update();
}

void PreviewShape::paintEvent(QPaintEvent*) {
    // Drawn as the plot draws: no antialiasing.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (kind_ == Kind::rectangle) {
        if (brush_.isValid()) painter.fillRect(rect(), brush_);
        if (penWidth_ > 0) {
            painter.setPen(QPen(pen_, 1));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    if (penWidth_ <= 0) return;
    painter.setBrush(brush_.isValid() ? QBrush(brush_) : QBrush(Qt::NoBrush));
    painter.setPen(QPen(pen_, penWidth_));
    // The outline straddles the box by half the pen, as on the plot: keep it inside.
    const int half = penWidth_ / 2;
    painter.drawEllipse(rect().adjusted(half, half, -half - 1, -half - 1));
}

}  // namespace karvo
