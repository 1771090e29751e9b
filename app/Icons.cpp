/*
 * Paints the command icons in code: a table maps each name to a drawing function, and commandIcon
 * runs the one it finds on a fresh transparent pixmap. Shapes that several icons need, such as a
 * page, an arrow or a chart, are shared helpers. They leave their pen and brush set in the
 * painter, so the order of steps within a drawing matters, and a drawing sets its own colours
 * again after calling one. Pixmaps need a running GUI application, so no icon may be asked for
 * before it exists. The program's own icon is the exception and comes from a picture in the
 * resources.
 */
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace karvo {

namespace {

// The drawings use fixed coordinates made for this size; another value would crop them or leave a
// margin, not scale them.
constexpr int side = 24;
const QColor ink(40, 48, 72);
const QColor paper(250, 250, 245);
const QColor accent(30, 110, 200);
const QColor warm(210, 70, 40);
const QColor green(40, 150, 60);

using Drawing = std::function<void(QPainter&)>;

QIcon drawn(const Drawing& draw) {
    QPixmap pixmap(side, side);
    // A new pixmap has undefined contents until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen a drawing starts with. Each icon has its own painter, so changes made by one drawing
    // never reach another.
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    // The painter has to let go of the pixmap before the icon takes it over.
    painter.end();
    return QIcon(pixmap);
}

void page(QPainter& p, QRectF r) {
    p.setBrush(paper);
    p.drawRect(r);
}

// Lines lie 3 units apart: top 11 and count 3 give 11, 14 and 17. They use whatever pen is set.
void lines(QPainter& p, double left, double top, double width, int count) {
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 3 * i), QPointF(left + width, top + 3 * i));
}

void arrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(accent, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line runs from the tip back to the tail, and setLength and setAngle both keep its first
    // point, so the wings start at the tip. For an arrow from (4, 12) to (20, 12) the angle back
    // is 180 degrees, and the wings point to 220 and 140, ending near x = 15.4. The two points
    // must differ, or there is no direction to turn from.
    QLineF back(to, from);
    QLineF wing1 = back, wing2 = back;
    wing1.setLength(6);
    wing2.setLength(6);
    wing1.setAngle(back.angle() + 40);
    wing2.setAngle(back.angle() - 40);
    p.drawLine(wing1);
    p.drawLine(wing2);
}

void chart(QPainter& p) {
    p.setBrush(paper);
    p.drawRect(QRectF(2.5, 3.5, 19, 17));
    p.setPen(QPen(warm, 1.8));
    QPolygonF curve;
    // y grows downwards, so the curve from 17 to 6 rises.
    curve << QPointF(4, 17) << QPointF(8, 12) << QPointF(12, 14) << QPointF(16, 8) << QPointF(20, 6);
    p.drawPolyline(curve);
    p.setPen(QPen(accent, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 13), 1.6, 1.6);
    p.drawEllipse(QPointF(16, 9), 1.6, 1.6);
}

void magnifier(QPainter& p, const QString& sign) {
    p.setBrush(paper);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(accent, 2));
    // Any sign gives the horizontal bar and "+" adds the upright one, so "-" needs no case of its
    // own; an empty sign leaves the lens clear.
    if (!sign.isEmpty()) p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (sign == "+") p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

void disk(QPainter& p) {
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
    p.setBrush(paper);
    p.drawRect(QRectF(7, 4, 10, 6));
    p.drawRect(QRectF(7, 13, 10, 7));
}

// The table is built at the first call and kept. Its keys are matched exactly, including upper and
// lower case.
const std::map<QString, Drawing>& drawings() {
    static const std::map<QString, Drawing> table = {
        {"ALoaddata",
         [](QPainter& p) {
             p.setBrush(QColor(240, 200, 90));
             QPainterPath folder;
             folder.moveTo(2.5, 6.5);
             folder.lineTo(9, 6.5);
             folder.lineTo(11, 8.5);
             folder.lineTo(21.5, 8.5);
             folder.lineTo(21.5, 19.5);
             folder.lineTo(2.5, 19.5);
             folder.closeSubpath();
             p.drawPath(folder);
         }},
        {"ASaveresults", [](QPainter& p) { disk(p); }},
        {"APrintresults",
         [](QPainter& p) {
             // Painted from back to front: the sheet going in, the body, then the sheet coming out
             // over the body's lower edge.
             page(p, QRectF(6.5, 2.5, 11, 7));
             p.setBrush(QColor(200, 205, 215));
             p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
             page(p, QRectF(6.5, 14.5, 11, 7));
             lines(p, 8.5, 17, 7, 2);
         }},
        {"ASaveplot",
         [](QPainter& p) {
             chart(p);
             // chart leaves a blue pen and no brush behind, so both are set again for the square
             // over its lower right corner.
             p.setPen(QPen(ink, 1.2));
             p.setBrush(accent);
             p.drawRect(QRectF(13.5, 13.5, 9, 9));
         }},
        {"ACopyplot",
         [](QPainter& p) {
             p.setBrush(QColor(200, 170, 120));
             p.drawRoundedRect(QRectF(3.5, 4.5, 15, 18), 2, 2);
             p.save();
             // Moved first and scaled second, so the shift itself is not shrunk: the chart's left
             // edge at 2.5 lands at 5 + 0.75 * 2.5 = 6.875. The pens get thinner by the same
             // factor.
             p.translate(5, 2);
             p.scale(0.75, 0.75);
             chart(p);
             p.restore();
         }},
        {"AClose",
         [](QPainter& p) {
             p.setPen(QPen(warm, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {"AUndo",
         [](QPainter& p) {
             p.setPen(QPen(accent, 2.6, Qt::SolidLine, Qt::RoundCap));
             // Arc angles count in sixteenths of a degree, anticlockwise from three o'clock. This
             // one starts at the top and runs 240 degrees clockwise to the lower left; the arrow
             // head is then set at its upper end.
             p.drawArc(QRectF(5, 6, 14, 13), 90 * 16, -240 * 16);
             arrow(p, QPointF(10, 6.5), QPointF(5, 8));
         }},
        {"ACut",
         [](QPainter& p) {
             // The blades use the starting pen; the handles get their own colour after them.
             p.drawLine(QPointF(8, 3), QPointF(15, 15));
             p.drawLine(QPointF(16, 3), QPointF(9, 15));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(warm, 2));
             p.drawEllipse(QPointF(7, 18), 3, 3);
             p.drawEllipse(QPointF(17, 18), 3, 3);
         }},
        {"ACopy",
         [](QPainter& p) {
             page(p, QRectF(3.5, 3.5, 11, 13));
             // The second page is filled, so it hides the part of the first one beneath it.
             page(p, QRectF(9.5, 7.5, 11, 13));
             lines(p, 11.5, 11, 7, 3);
         }},
        {"APaste",
         [](QPainter& p) {
             p.setBrush(QColor(200, 170, 120));
             p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 2, 2);
             page(p, QRectF(10.5, 9.5, 10, 12));
             lines(p, 12.5, 13, 6, 3);
         }},
        {"ASelall",
         [](QPainter& p) {
             page(p, QRectF(4.5, 2.5, 15, 19));
             p.setPen(QPen(accent, 2));
             lines(p, 7, 7, 10, 4);
         }},
        {"AFind", [](QPainter& p) { magnifier(p, {}); }},
        {"AExec",
         [](QPainter& p) {
             p.setBrush(green);
             p.setPen(QPen(green.darker(), 1.2));
             QPolygonF play;
             play << QPointF(6, 4) << QPointF(20, 12) << QPointF(6, 20);
             p.drawPolygon(play);
         }},
        {"APlot", [](QPainter& p) { chart(p); }},
        {"AResults",
         [](QPainter& p) {
             page(p, QRectF(4.5, 2.5, 15, 19));
             p.setPen(QPen(ink, 1.2));
             lines(p, 7, 7, 10, 5);
             p.setPen(QPen(accent, 2));
             p.drawLine(QPointF(7, 4.5), QPointF(13, 4.5));
         }},
        {"ASettings",
         [](QPainter& p) {
             p.setBrush(QColor(150, 160, 175));
             QPainterPath gear;
             for (int i = 0; i < 8; ++i) {
                 // Each tooth is the same rectangle above the centre, turned by 45 degrees more: i
                 // = 2 puts it on the right, from x = 17 to 22. Restoring the painter keeps the
                 // turns from adding up.
                 p.save();
                 p.translate(12, 12);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-2, -10, 4, 5));
                 p.restore();
             }
             // The disc reaches 6.5 from the centre and the teeth begin at 5, so it covers their
             // inner ends.
             p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
             p.setBrush(paper);
             p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
         }},
        {"AHelp",
         [](QPainter& p) {
             p.setBrush(accent);
             p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2, 2);
             p.setPen(QPen(paper, 2.4, Qt::SolidLine, Qt::RoundCap));
             // From 150 degrees clockwise by 240, the hook ends at the bottom of its circle, (12,
             // 12), just where the stem begins. The point below becomes a round dot through the
             // pen's width and round cap.
             p.drawArc(QRectF(9, 6, 6, 6), 150 * 16, -240 * 16);
             p.drawLine(QPointF(12, 12), QPointF(12, 14));
             p.drawPoint(QPointF(12, 17.5));
         }},
        {"AAbout",
         [](QPainter& p) {
             p.setBrush(accent);
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.setPen(QPen(paper, 2.6, Qt::SolidLine, Qt::RoundCap));
             p.drawPoint(QPointF(12, 7));
             p.drawLine(QPointF(12, 11), QPointF(12, 17));
         }},
        {"MoveLeft", [](QPainter& p) { arrow(p, QPointF(20, 12), QPointF(4, 12)); }},
        {"MoveRight", [](QPainter& p) { arrow(p, QPointF(4, 12), QPointF(20, 12)); }},
        {"MoveDown", [](QPainter& p) { arrow(p, QPointF(12, 4), QPointF(12, 20)); }},
        {"MoveUp", [](QPainter& p) { arrow(p, QPointF(12, 20), QPointF(12, 4)); }},
        {"ZoomIn", [](QPainter& p) { magnifier(p, "+"); }},
        {"ZoomOut", [](QPainter& p) { magnifier(p, "-"); }},
        {"horizontal",
         [](QPainter& p) {
             arrow(p, QPointF(12, 12), QPointF(3, 12));
             arrow(p, QPointF(12, 12), QPointF(21, 12));
         }},
        {"vertical",
         [](QPainter& p) {
             arrow(p, QPointF(12, 12), QPointF(12, 3));
             arrow(p, QPointF(12, 12), QPointF(12, 21));
         }},
        {"MoveSel",
         [](QPainter& p) {
             p.setPen(QPen(ink, 1.4, Qt::DashLine));
             p.drawRect(QRectF(3.5, 5.5, 17, 13));
             p.setPen(QPen(accent, 2));
             p.drawRect(QRectF(8.5, 9.5, 7, 5));
         }},
        {"MoveAdjust",
         [](QPainter& p) {
             chart(p);
             p.setPen(QPen(green, 2));
             p.drawLine(QPointF(1, 1), QPointF(6, 1));
             p.drawLine(QPointF(1, 1), QPointF(1, 6));
             p.drawLine(QPointF(23, 23), QPointF(18, 23));
             p.drawLine(QPointF(23, 23), QPointF(23, 18));
         }},
        {"CombPlot",
         [](QPainter& p) {
             // The frame is the one chart draws, but with two curves and no circles, so chart
             // itself is not used.
             p.setBrush(paper);
             p.drawRect(QRectF(2.5, 3.5, 19, 17));
             p.setPen(QPen(warm, 1.8));
             p.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(10, 11), QPointF(20, 7)}));
             p.setPen(QPen(green, 1.8));
             p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(12, 16), QPointF(20, 10)}));
         }},
    };
    return table;
}

}  // namespace

QIcon commandIcon(const QString& name) {
    auto found = drawings().find(name);
    // An unknown name gives a null icon, not an error. A known one is painted anew at every call;
    // only the table is kept.
    if (found == drawings().end()) return {};
    return drawn(found->second);
}

QIcon programIcon() { return QIcon(":/karvo/karvo.png"); }

}  // namespace karvo
