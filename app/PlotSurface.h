#pragma once
// The plot bitmap of the plot page and the canvas the plot routines draw on.

#include <QImage>
#include <QSize>

#include "plot/Canvas.h"

namespace karvo {

class PlotSurface {
public:
    /// A new, empty bitmap of `size` (transparent until the first clearing).
    void resize(QSize size);
    const QImage& image() const { return image_; }
    /// Where the plot routines draw; null while there is nothing to draw on.
    Canvas* canvas() { return nullptr; }

private:
    QImage image_;
};

}  // namespace karvo
