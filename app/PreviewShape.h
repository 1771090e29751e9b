#pragma once
// One shape of the plot-style preview in the settings dialog: a filled
// rectangle (the background, the two line bars) or an outlined circle (the
// actuals). The shapes hold the plot colours that the settings dialog reports.

#include <QColor>
#include <QWidget>

namespace karvo {

class PreviewShape : public QWidget {
public:
    enum class Kind { rectangle, circle };

    PreviewShape(const char* name, Kind kind, QWidget* parent);

    /// Outline colour and width; a width of 0 draws no outline.
    void setPen(const QColor& colour, int width);
    /// Fill colour; an invalid colour leaves the shape unfilled.
    void setBrush(const QColor& colour);

    QColor penColor() const { return pen_; }
    int penWidth() const { return penWidth_; }
    QColor brushColor() const { return brush_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QColor pen_{Qt::black};
    int penWidth_ = 1;
    QColor brush_;
};

}  // namespace karvo
