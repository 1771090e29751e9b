/*
 * Replaces the bitmap with a fully transparent one of the given size.
 */
#include "app/PlotSurface.h"

namespace karvo {

void PlotSurface::resize(QSize size) {
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
}

}  // namespace karvo
