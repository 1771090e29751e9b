#pragma once
// The plot image `grafikus` on the plot page: shows the plot bitmap at its own
// size, without scaling.

#include <QImage>
#include <QWidget>

namespace karvo {

class PlotImage : public QWidget {
    Q_OBJECT
public:
    explicit PlotImage(QWidget* parent = nullptr);

    /// Shows `image` (a shallow copy); the widget takes its size.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace karvo
