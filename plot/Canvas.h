#pragma once
// The drawing surface of the plot: a raster image of a given size. The real
// one is a QImage (plot/qt); tests record the calls.

#include <cstdint>

namespace karvo {

struct Canvas {
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Fills the whole image with a 00BBGGRR colour.
    virtual void fill(std::uint32_t color) = 0;
    virtual void setPen(std::uint32_t color, int width) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    /// Outline of the ellipse inscribed in the box, no fill.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    /// The drawing is complete; show it.
    virtual void repaint() {}
};

}  // namespace karvo
