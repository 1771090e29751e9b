#pragma once
// The drawing surface of the plot: a raster image of a given size with a pen,
// a fill colour and a current position. The real one is a QImage (plot/qt);
// tests record the calls. Everything outside the image is clipped.

#include <cstdint>
#include <span>
#include <string_view>

namespace karvo {

/// A movement of the pen: to (x, y), drawing (lineTo) or not (moveTo).
struct PenStep {
    std::int32_t x, y;
    bool draws;
};

struct Canvas {
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Makes `color` (00BBGGRR) the fill colour and fills the whole image with
    /// it. The fill colour stays until the next fill: ellipses use it.
    virtual void fill(std::uint32_t color) = 0;
    virtual void setPen(std::uint32_t color, int width) = 0;
    /// Sets the current position.
    virtual void moveTo(int x, int y) = 0;
    /// Draws with the pen from the current position to (x, y), which becomes
    /// the current position.
    virtual void lineTo(int x, int y) = 0;
    /// The ellipse inscribed in the box, right and bottom edges excluded,
    /// outlined with the pen and filled with the fill colour.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    /// The steps in order, as moveTo and lineTo would take them one by one.
    virtual void tracePath(std::span<const PenStep> steps) {
        for (const PenStep& step : steps) step.draws ? lineTo(step.x, step.y) : moveTo(step.x, step.y);
    }
    /// A layer is complete; show it.
    virtual void repaint() {}

    enum class Align { left, center, right };
    /// One line of small text in the pen's colour, its vertical middle at y,
    /// its left end, middle or right end at x. Canvases without text skip it.
    virtual void text(int /*x*/, int /*y*/, std::string_view /*line*/, Align /*align*/) {}
    /// The width `text` would draw the line in, in pixels; without fonts, about
    /// 6 pixels a character, the width of the small text.
    virtual int textWidth(std::string_view line) {
        int characters = 0;
        for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return 6 * characters;
    }
};

}  // namespace karvo
