/*
 * Paints the outlines and drag handles laid over the plot image; an outline only reads the image
 * and the page colour, building its own inverted texture at each paint.
 */
#include "app/PlotPageParts.h"

#include <QPainter>
#include <QPen>

#include "app/PlotImage.h"

namespace karvo {

InvertedOutline::InvertedOutline(const char* name, bool dotted, const PlotImage& under, QWidget* page)
    : QWidget(page), under_(under), dotted_(dotted) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void InvertedOutline::paintEvent(QPaintEvent*) {
    if (width() < 1 || height() < 1) return;
    // What lies under the outline, inverted, becomes the pen's texture: each
    // pixel of the outline shows the inverse of the pixel below it.
    QImage below(size(), QImage::Format_RGB32);
    below.fill(parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white));
    {
        // The scope ends this painter before the bitmap is inverted.
        QPainter copy(&below);
        // Both positions are in page coordinates: for an outline at (15, 24) and an image at (5,
        // 4) the image is drawn at (-10, -20), so its pixel (10, 20) lands in the corner.
        copy.drawImage(under_.pos() - pos(), under_.image());
    }
    below.invertPixels();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QBrush(below), 1, dotted_ ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the given width and height, hence the - 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

ResizeHandle::ResizeHandle(int digit, QWidget* page) : QWidget(page), digit_(digit) {
    setObjectName(QString("dir%1").arg(digit));
    setFixedSize(side, side);
    static const Qt::CursorShape cursors[] = {Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
    // Digit 3 takes index 2, the diagonal cursor.
    setCursor(cursors[(digit - 1) % 3]);
    setMouseTracking(true);
}

void ResizeHandle::setConcealed(bool concealed) {
    concealed_ = concealed;
    update();
}

void ResizeHandle::paintEvent(QPaintEvent*) {
    if (concealed_) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 128));  // navy
}

}  // namespace karvo
