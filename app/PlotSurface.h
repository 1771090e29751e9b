#pragma once
// The plot bitmap of the plot page and the canvas the plot routines draw on.

#include <QImage>
#include <QSize>
#include <functional>

#include "plot/qt/ImageCanvas.h"

namespace karvo {

class PlotSurface {
public:
    PlotSurface() : canvas_(250, 200) {}

    /// A new bitmap of `size`; its pixels are set by the next clearing.
    void resize(QSize size) { canvas_.resize(size.width(), size.height()); }
    const QImage& image() const { return canvas_.image(); }
    /// Where the plot routines draw.
    Canvas* canvas() { return &canvas_; }
    ImageCanvas& imageCanvas() { return canvas_; }
    /// Called after each layer of a drawing, to show it at once.
    void setRepaintHandler(std::function<void()> handler) {
        canvas_.setRepaintHandler(std::move(handler));
    }

private:
    ImageCanvas canvas_;
};

}  // namespace karvo
