/*
 * Keeps the widget as large as its image, so widget and image coordinates agree.
 */
#include "app/PlotImage.h"

#include <QPainter>

namespace karvo {

PlotImage::PlotImage(QWidget* parent) : QWidget(parent) {
    setObjectName("grafikus");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PlotImage::setImage(const QImage& image) {
    image_ = image;
    if (size() != image_.size()) setFixedSize(image_.size());
    update();
}

void PlotImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A null image, as before the first setImage(), draws nothing.
    if (!image_.isNull()) painter.drawImage(0, 0, image_);
}

}  // namespace karvo
