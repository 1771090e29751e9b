#pragma once
// The small parts of the plot page around the plot image: the outlines that
// are drawn by inverting what lies under them (the selection rectangle
// `SelRect` and the frame `ramecek`) and the three resize handles.

#include <QWidget>

namespace karvo {

class PlotImage;

/// A rectangle outline over the plot page, no fill, in the inverse of the
/// pixels under it: the plot image where it covers the image, the page's
/// background elsewhere. The image itself is never touched. Mouse events
/// pass through to the image or the page below, so the coordinates shown in
/// the status bar are those of the point under the mouse.
class InvertedOutline : public QWidget {
    Q_OBJECT
public:
    InvertedOutline(const char* name, bool dotted, const PlotImage& under, QWidget* page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PlotImage& under_;
    bool dotted_;
};

/// A 4 x 4 navy drag handle with its resize cursor. While a drag runs the
/// handle is concealed rather than hidden: it keeps the mouse until the release.
class ResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 4;

    /// `digit` 1 (width), 2 (height) or 3 (both) ends the name dir1..dir3.
    ResizeHandle(int digit, QWidget* page);

    int digit() const { return digit_; }
    void setConcealed(bool concealed);
    bool concealed() const { return concealed_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int digit_;
    bool concealed_ = false;
};

}  // namespace karvo
