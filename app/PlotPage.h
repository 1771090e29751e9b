#pragma once
// The page "Plot" (`plotpage`): the plot image, the frame that sizes it, the
// selection rectangle and the three resize handles, which it owns under the
// program's names, and where they sit. What the mouse does there is the
// window's (it changes the computation's view).

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace karvo {

class InvertedOutline;
class PlotImage;
class ResizeHandle;

class Tplotpage : public QWidget {
    Q_OBJECT
public:
    explicit Tplotpage(QWidget* parent = nullptr);

    /// The top-left corner of the page's inner area, where the frame sits.
    static QPoint origin();

    /// The selection rectangle in image coordinates; shown or not.
    QRect selectionOnImage() const;
    bool selectionShown() const;

    /// The handles at the middle of the frame's right and bottom edges and at
    /// its corner, shown above everything.
    void placeHandles();

    PlotImage* grafikus = nullptr;
    /// The frame: the plot size that EndResize gives the image; its outline
    /// shows only while a handle is dragged.
    InvertedOutline* ramecek = nullptr;
    InvertedOutline* SelRect = nullptr;
    ResizeHandle* dir1 = nullptr;
    ResizeHandle* dir2 = nullptr;
    ResizeHandle* dir3 = nullptr;
};

}  // namespace karvo
