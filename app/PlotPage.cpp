/*
 * Builds the plot page's children and turns the selection from page into image coordinates;
 * placeHandles() reads the frame's current size, so it has to run again after the frame changes.
 */
#include "app/PlotPage.h"

#include "app/PlotImage.h"
#include "app/PlotPageParts.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

/// Inner border of the plot page; the image sits one pixel right of the frame.
constexpr int plotPageBorder = 4;

}  // namespace

Tplotpage::Tplotpage(QWidget* parent) : QWidget(parent) {
    setObjectName("plotpage");
    // The image comes first because both outlines keep a reference to it.
    grafikus = new PlotImage(this);
    grafikus->move(origin() + QPoint(1, 0));
    ramecek = new InvertedOutline("ramecek", false, *grafikus, this);
    ramecek->setGeometry(QRect(origin(), QSize(250, 200)));
    SelRect = new InvertedOutline("SelRect", true, *grafikus, this);
    dir1 = new ResizeHandle(1, this);
    dir2 = new ResizeHandle(2, this);
    dir3 = new ResizeHandle(3, this);
}

QPoint Tplotpage::origin() { return {plotPageBorder, plotPageBorder}; }

// Unlike isVisible(), this does not depend on the page itself being on screen.
bool Tplotpage::selectionShown() const { return !SelRect->isHidden(); }

// With the image at (5, 4), a selection at (15, 24) on the page is at (10, 20) here.
QRect Tplotpage::selectionOnImage() const { return SelRect->geometry().translated(-grafikus->pos()); }

void Tplotpage::placeHandles() {
    const HandlePlaces places =
        handlePlaces({ramecek->width(), ramecek->height()}, ResizeHandle::side, ResizeHandle::side);
    dir1->move(origin() + QPoint(places.dir1.left, places.dir1.top));
    dir2->move(origin() + QPoint(places.dir2.left, places.dir2.top));
    dir3->move(origin() + QPoint(places.dir3.left, places.dir3.top));
    for (ResizeHandle* handle : {dir1, dir2, dir3}) {
        handle->setConcealed(false);
        handle->show();
        handle->raise();
    }
}

}  // namespace karvo
