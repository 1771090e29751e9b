// The plot page's navigation through the real window: the plot tool bar,
// selecting a rectangle and zooming to it, the coordinates under the mouse,
// the resize handles, and the clipboard with and without a selection.

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <cmath>

#include "app/PlotImage.h"
#include "app/PlotPageParts.h"
#include "app/usettings.h"
#include "core/NumberText.h"
#include "plot/PlotView.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Works the plot page with tool bar actions and simulated mouse events, then compares margins,
// image, selection and status panels. SetUp fixes the image size, runs the computation on these
// rows and turns to the plot page, so the class's tests begin with margins fitted to the data. The
// margins live in the computation state: moving and zooming change them, while dragging a handle
// changes the pixel size and leaves them alone. A drag acts on what the press before it started,
// so the order is press, drag, release. Redrawing is detected by choosing a new background first
// and then looking at a corner pixel.
const char* const series = "1\t10\n2\t12\n3\t11\n4\t13\n5\t12.5\n6\t14\n7\t13.5\n8\t15\n9\t14\n10\t16\n";

// Left and right are times, top and bottom are values. Top is the larger number, although pixel
// rows count downwards.
struct Margins {
    double left, right, top, bottom;
};

class PlotNavigationTest : public GuiTest {
protected:
    Tmain* w = nullptr;

    void SetUp() override {
        // Written before the window opens, so that it starts with an image of 250 by 200. Later
        // numbers rest on this: the first handle drag gives 250 + 30 = 280, and a selection from
        // row 40 to the lower edge is 160 high.
        writeFile("settings.ini", "[settings]\nfit_plot_size=0\n[plot]\nwidth=250\nheight=200\n");
        w = &open();
        w->resize(700, 560);
        w->show();
        // The handle limits depend on the page's size, so the window must really be laid out
        // before a test reads it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->datalist->setPlainText(series);
        action("AExec")->trigger();
        ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
        w->pager->setCurrentWidget(w->plotpage);
    }

    ComputationState& state() { return w->computation().state; }
    Margins margins() {
        return {state().plotLeft, state().plotRight, state().plotTop, state().plotBottom};
    }
    // Writes the state only; the image keeps its old look until something redraws it.
    void setMargins(Margins m) {
        state().plotLeft = m.left;
        state().plotRight = m.right;
        state().plotTop = m.top;
        state().plotBottom = m.bottom;
    }
    // Compares exactly, with no tolerance. That works for values that binary fractions hold, such
    // as 37.5, and for values that come from the same calculation.
    void expectMargins(Margins expected) {
        EXPECT_EQ(state().plotLeft, expected.left);
        EXPECT_EQ(state().plotRight, expected.right);
        EXPECT_EQ(state().plotTop, expected.top);
        EXPECT_EQ(state().plotBottom, expected.bottom);
    }
    /// A background the next redraw would use: shows whether a button drew.
    void chooseYellowBackground() {
        // The answer is queued first, because the slot called next asks for the colour.
        services.colorAnswers.push_back(QColor(Qt::yellow));
        w->settings->BackColButClick();
    }
    QRgb corner() const { return w->plotpage->grafikus->image().pixel(0, 0); }
};
using window_plot_navigation = PlotNavigationTest;

struct ButtonCase {
    const char* button;
    bool horizontal, vertical;
    Margins after;  // from left 0, right 60, top 30, bottom 0
};

TEST_F(window_plot_navigation, EachButtonChangesTheMarginsByItsShare) {
    // From a width of 60 and a height of 30, a move shifts by a fifth: 12 and 6. Zooming in takes
    // a sixth off each side, 10 and 5; zooming out adds a quarter to each side, 15 and 7.5. Moving
    // left raises both times, as the plot slides left when later times come into view. In the last
    // two rows the direction that is switched off keeps its margins.
    const ButtonCase cases[] = {
        {"MoveLeft", true, true, {12, 72, 30, 0}}, {"MoveRight", true, true, {-12, 48, 30, 0}},
        {"MoveUp", true, true, {0, 60, 24, -6}},   {"MoveDown", true, true, {0, 60, 36, 6}},
        {"ZoomIn", true, true, {10, 50, 25, 5}},   {"ZoomOut", true, true, {-15, 75, 37.5, -7.5}},
        {"ZoomIn", true, false, {10, 50, 30, 0}},  {"ZoomOut", false, true, {0, 60, 37.5, -7.5}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.horizontal ? " horizontal" : "") +
                     (c.vertical ? " vertical" : ""));
        action("horizontal")->setChecked(c.horizontal);
        action("vertical")->setChecked(c.vertical);
        // Set anew for each row, so that no row starts from the result of the one before.
        setMargins({0, 60, 30, 0});
        action(c.button)->trigger();
        expectMargins(c.after);
    }
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(window_plot_navigation, ZoomOutUndoesZoomInAndBothTogglesUpDrawNothing) {
    const Margins fitted = margins();
    action("ZoomIn")->trigger();
    action("ZoomOut")->trigger();
    // Zooming in leaves two thirds of the span, and a quarter of that on each side restores it: 60
    // becomes 40, then 40 + 2 * 10 = 60. A sixth is not exact in binary, hence a tolerance in
    // proportion to the span.
    const double span = fitted.right - fitted.left, height = fitted.top - fitted.bottom;
    EXPECT_NEAR(state().plotLeft, fitted.left, 1e-12 * span);
    EXPECT_NEAR(state().plotRight, fitted.right, 1e-12 * span);
    EXPECT_NEAR(state().plotTop, fitted.top, 1e-12 * height);
    EXPECT_NEAR(state().plotBottom, fitted.bottom, 1e-12 * height);
    // Removes the rounding left by the two zooms, since the checks below compare exactly.
    setMargins(fitted);

    chooseYellowBackground();
    const QRgb white = corner();
    action("horizontal")->setChecked(false);
    action("vertical")->setChecked(false);
    for (const char* zoom : {"ZoomIn", "ZoomOut"}) {
        action(zoom)->trigger();
        expectMargins(fitted);
        // Yellow is already chosen but not drawn, so a white corner proves that the button did not
        // redraw.
        EXPECT_EQ(corner(), white) << zoom;  // not redrawn
    }
    action("MoveLeft")->trigger();  // the other buttons redraw
    EXPECT_EQ(QColor(corner()), QColor(Qt::yellow));
}

TEST_F(window_plot_navigation, AdjustFitsTheMarginsToTheDataAgain) {
    const Margins fitted = margins();
    // Far from the fitted values, so the button has to work them out from the data again.
    setMargins({-100, 100, 50, -50});
    action("MoveAdjust")->trigger();
    expectMargins(fitted);
}

TEST_F(gui, PlotButtonsDoNothingWithoutARun) {
    Tmain& w = open();
    // With another background waiting, a redraw by one of the buttons would change the image and
    // fail the comparison.
    services.colorAnswers.push_back(QColor(Qt::yellow));
    w.settings->BackColButClick();
    const QImage before = w.plotpage->grafikus->image();
    for (const char* name :
         {"MoveLeft", "MoveRight", "MoveDown", "MoveUp", "ZoomIn", "ZoomOut", "MoveAdjust"})
        w.findChild<QAction*>(name)->trigger();
    const ComputationState& s = w.computation().state;
    // Without a run the margins are still 0 to 1 in both directions, and the buttons must not
    // shift or scale them.
    EXPECT_EQ(s.plotLeft, 0);
    EXPECT_EQ(s.plotRight, 1);
    EXPECT_EQ(s.plotTop, 1);
    EXPECT_EQ(s.plotBottom, 0);
    EXPECT_EQ(w.plotpage->grafikus->image(), before);
    EXPECT_EQ(w.infoPanels[3]->text(), " 0 s");
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(window_plot_navigation, DraggingSelectsARectangleAndZoomToSelectionUsesIt) {
    QWidget* image = w->plotpage->grafikus;
    QAction* zoom = action("MoveSel");
    EXPECT_FALSE(zoom->isEnabled());
    press(image, {50, 40});
    drag(image, {120, 90});
    drag(image, {150, 120});
    ASSERT_TRUE(w->selectionShown());
    // The far edges do not count as part of the rectangle: from 50 to 150 is a width of 100, not
    // 101.
    EXPECT_EQ(w->selectionOnImage(), QRect(50, 40, 100, 80));
    // The outline belongs to the page, so its geometry is the selection moved by the image's
    // position.
    EXPECT_EQ(w->plotpage->SelRect->geometry(),
              QRect(w->plotpage->grafikus->pos() + QPoint(50, 40), QSize(100, 80)));
    EXPECT_TRUE(zoom->isEnabled());

    // Moving the plot leaves the selection where it is.
    const ComputationState& s = state();
    const Margins before = margins();
    action("MoveLeft")->trigger();
    action("MoveRight")->trigger();
    EXPECT_EQ(w->selectionOnImage(), QRect(50, 40, 100, 80));

    // Worked out before zooming, because the mapping from pixels uses the margins that the zoom
    // replaces. Pixel row 40 lies above row 120 and so gives the larger value.
    const double left = plotTime(s, 50), right = plotTime(s, 150);
    const double top = plotValue(s, 40), bottom = plotValue(s, 120);
    zoom->trigger();
    expectMargins({left, right, top, bottom});
    EXPECT_LT(left, right);
    EXPECT_LT(bottom, top);
    EXPECT_GT(left, before.left);
    EXPECT_FALSE(w->selectionShown());
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(window_plot_navigation, TheSelectionIsClampedToTheImageAndAClickDismissesIt) {
    QWidget* image = w->plotpage->grafikus;
    press(image, {50, 40});
    // Outside the 250 by 200 image on two sides: x goes to 0 and y to 200. Dragging to the left of
    // the press swaps the edges, giving 0 to 50 across and 40 to 200 down.
    drag(image, {-30, 900});
    EXPECT_EQ(w->selectionOnImage(), QRect(0, 40, 50, 160));

    // A click without dragging, and a right press, hide it.
    press(image, {10, 10});
    release(image, {10, 10});
    EXPECT_FALSE(w->selectionShown());
    EXPECT_FALSE(action("MoveSel")->isEnabled());
    press(image, {10, 10});
    drag(image, {60, 60});
    ASSERT_TRUE(w->selectionShown());
    press(image, {30, 30}, Qt::RightButton);
    EXPECT_FALSE(w->selectionShown());
    EXPECT_FALSE(action("MoveSel")->isEnabled());
}

TEST_F(window_plot_navigation, ASelectionWithoutWidthOrHeightIsNone) {
    QWidget* image = w->plotpage->grafikus;
    press(image, {50, 40});
    drag(image, {90, 90});
    ASSERT_TRUE(w->selectionShown());
    // The button has not been released, so the drag is still measured from the press at 50, 40.
    // Going back to x 50 leaves width 0, and the later drag to y 40 leaves height 0.
    drag(image, {50, 90});  // back to no width
    EXPECT_FALSE(w->selectionShown());
    EXPECT_FALSE(action("MoveSel")->isEnabled());
    drag(image, {90, 40});  // no height
    EXPECT_FALSE(w->selectionShown());
    const Margins before = margins();
    action("MoveSel")->trigger();  // disabled: nothing happens
    expectMargins(before);
}

TEST_F(window_plot_navigation, TheStatusBarShowsTheDataCoordinatesUnderTheMouse) {
    const ComputationState& s = state();
    EXPECT_EQ(w->infoPanels[2]->width(), 170);
    hover(w->plotpage->grafikus, {10, 20});
    // Built with the same formatter, so what is checked is the mapping from pixels, the digits and
    // the wording, not the number format itself.
    const QString expected = " t = " + QString::fromStdString(formatGeneral(plotTime(s, 10), 6, ',')) +
                             "   y = " + QString::fromStdString(formatGeneral(plotValue(s, 20), 6, ','));
    EXPECT_EQ(w->infoPanels[2]->text(), expected);
    EXPECT_TRUE(expected.contains(','));  // the separator after a command

    // Over the page, over the selection and beside the image: the same mapping.
    hover(w->plotpage, {3, 3});
    const QPoint image = w->plotpage->grafikus->pos();
    // Page positions become image positions by subtracting the image's corner. To the left of the
    // image or above it they are negative, and the mapping simply continues beyond the margins.
    EXPECT_EQ(
        w->infoPanels[2]->text(),
        " t = " + QString::fromStdString(formatGeneral(plotTime(s, 3 - image.x()), 6, ',')) +
            "   y = " + QString::fromStdString(formatGeneral(plotValue(s, 3 - image.y()), 6, ',')));
    hover(w->plotpage, image + QPoint(10, 20));
    EXPECT_EQ(w->infoPanels[2]->text(), expected);

    // The digits are read at each mouse move, so the change shows at the next hover without a new
    // run.
    state().resultDigits = 3;
    hover(w->plotpage->grafikus, {10, 20});
    EXPECT_EQ(w->infoPanels[2]->text(),
              " t = " + QString::fromStdString(formatGeneral(plotTime(s, 10), 3, ',')) +
                  "   y = " + QString::fromStdString(formatGeneral(plotValue(s, 20), 3, ',')));
}

TEST_F(window_plot_navigation, HandlesResizeTheFrameWithinItsLimits) {
    const int pageWidth = w->plotpage->width(), pageHeight = w->plotpage->height();
    // The largest frame is the page less 12 pixels. A page over 300 by 250 leaves at least 288 by
    // 238, so the first three drags, up to 280 by 200, stay clear of the limit.
    ASSERT_GT(pageWidth, 300);
    ASSERT_GT(pageHeight, 250);
    struct Drag {
        ResizeHandle* handle;
        QPoint by;
        QSize frame;
    };
    // The rows build on each other from 250 by 200. dir1 changes the width alone, so 30, 40 gives
    // 280 by 200; dir2 changes the height alone, so 30, -50 gives 280 by 150; dir3 changes both,
    // giving 260 by 160. The last three rows run into the largest and smallest sizes.
    const Drag drags[] = {
        {w->plotpage->dir1, {30, 40}, {280, 200}},
        {w->plotpage->dir2, {30, -50}, {280, 150}},
        {w->plotpage->dir3, {-20, 10}, {260, 160}},
        {w->plotpage->dir1, {5000, 5000}, {pageWidth - 12, 160}},
        {w->plotpage->dir2, {-5000, -5000}, {pageWidth - 12, minPlotSize}},
        {w->plotpage->dir3, {-5000, 5000}, {minPlotSize, pageHeight - 12}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.handle->objectName().toStdString());
        const QSize before = w->plotpage->grafikus->image().size();
        press(d.handle, {2, 2});
        EXPECT_FALSE(w->plotpage->ramecek->isHidden());
        EXPECT_EQ(state().resizeMode, d.handle->digit());
        // Positions are relative to the handle, so the press point is added back and the movement
        // is exactly d.by.
        drag(d.handle, QPoint(2, 2) + d.by);
        EXPECT_EQ(w->plotpage->ramecek->size(), d.frame);
        EXPECT_EQ(w->plotpage->grafikus->image().size(), before);  // only the outline follows
        EXPECT_EQ(w->infoPanels[2]->text(),
                  QString(" %1, %2").arg(d.frame.width()).arg(d.frame.height()));
        release(d.handle, QPoint(2, 2) + d.by);
        // The image takes its new size on release, after the outline alone has followed the drag.
        EXPECT_EQ(w->plotpage->grafikus->image().size(), d.frame);
        EXPECT_TRUE(w->plotpage->ramecek->isHidden());
        EXPECT_EQ(state().resizeMode, 0);
        const QPoint frame = w->plotpage->ramecek->pos();
        // The handles move along with the frame: for 280 by 200, dir1 sits at 280, 98, dir2 at
        // 138, 200 and dir3 at the corner 280, 200.
        EXPECT_EQ(w->plotpage->dir1->pos(), frame + QPoint(d.frame.width(), (d.frame.height() - 4) / 2));
        EXPECT_EQ(w->plotpage->dir2->pos(), frame + QPoint((d.frame.width() - 4) / 2, d.frame.height()));
        EXPECT_EQ(w->plotpage->dir3->pos(), frame + QPoint(d.frame.width(), d.frame.height()));
        EXPECT_EQ(w->infoPanels[0]->text(), QString(" width %1").arg(d.frame.width()));
    }
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(window_plot_navigation, AResizeKeepsTheMarginsAndRedraws) {
    const Margins fitted = margins();
    chooseYellowBackground();
    press(w->plotpage->dir3, {1, 1});
    drag(w->plotpage->dir3, {41, 31});
    release(w->plotpage->dir3, {41, 31});
    // A larger image shows the same times and values at another scale, so the margins must match
    // exactly.
    expectMargins(fitted);
    EXPECT_EQ(QColor(corner()), QColor(Qt::yellow));
}

TEST_F(window_plot_navigation, ARightPressOrAStrayReleaseOnAHandleResizesNothing) {
    const QSize before = w->plotpage->grafikus->image().size();
    press(w->plotpage->dir3, {1, 1}, Qt::RightButton);
    EXPECT_EQ(state().resizeMode, 0);
    EXPECT_TRUE(w->plotpage->ramecek->isHidden());
    // No resize was started by the right press, so this drag and the release after it have nothing
    // to act on.
    drag(w->plotpage->dir3, {41, 31});
    release(w->plotpage->dir3, {41, 31});
    EXPECT_EQ(w->plotpage->grafikus->image().size(), before);
    EXPECT_EQ(w->plotpage->ramecek->size(), before);

    // Passing over a handle shows the position on the page.
    hover(w->plotpage->dir1, {1, 2});
    // Over a handle the panel gives pixels counted from the plot's origin on the page, not times
    // and values.
    const QPoint onPage = w->plotpage->dir1->pos() + QPoint(1, 2) - Tmain::plotOrigin();
    EXPECT_EQ(w->infoPanels[2]->text(), QString(" %1, %2").arg(onPage.x()).arg(onPage.y()));
}

TEST_F(window_plot_navigation, CopyPlotCopiesTheSelectedPixelsOrTheWholeImage) {
    QWidget* image = w->plotpage->grafikus;
    press(image, {20, 30});
    drag(image, {120, 100});
    action("ACopyplot")->trigger();
    EXPECT_EQ(services.clipboard.size(), QSize(100, 70));
    // The copied area is 120 - 20 = 100 wide and 100 - 30 = 70 high, taken from the image itself,
    // so the outline is not in it.
    EXPECT_EQ(services.clipboard, w->plotpage->grafikus->image().copy(20, 30, 100, 70));
    EXPECT_TRUE(w->selectionShown());  // stays after copying

    // A click without a drag drops the selection, which makes the next copy take the whole image.
    press(image, {5, 5});
    release(image, {5, 5});
    action("ACopyplot")->trigger();
    EXPECT_EQ(services.clipboard, w->plotpage->grafikus->image());
}

TEST_F(window_plot_navigation, TheOutlinesLeaveTheImagePixelsAlone) {
    w->show();
    const QImage before = w->plotpage->grafikus->image();
    press(w->plotpage->grafikus, {20, 30});
    drag(w->plotpage->grafikus, {120, 100});
    // The selection stays up while the handle is dragged, so both outlines are on the page when it
    // is grabbed.
    press(w->plotpage->dir3, {1, 1});
    drag(w->plotpage->dir3, {31, 21});
    // The page as shown has the outline; the plot image does not.
    const QImage shown = w->plotpage->grab().toImage();
    EXPECT_EQ(w->plotpage->grafikus->image(), before);
    // Along the dotted top edge, every other pixel or so shows the inverse of the plot.
    const QPoint at = w->plotpage->SelRect->pos();
    int inverted = 0;
    for (int x = 0; x < 100; ++x) {
        // Page positions are turned into image positions for the plot's pixel. The mask drops the
        // top byte, which holds alpha, so that only the colours are compared.
        const QRgb under = before.pixel(at - w->plotpage->grafikus->pos() + QPoint(x, 0)) & 0xFFFFFF;
        const QRgb seen = shown.pixel(at + QPoint(x, 0)) & 0xFFFFFF;
        if (seen == (~under & 0xFFFFFF))
            ++inverted;
        else
            EXPECT_EQ(seen, under) << x;
    }
    // A dotted line inverts about half of the 100 pixels; the wide bounds leave room for
    // differences in how the dots fall. None would mean no outline, and all would mean a solid
    // one.
    EXPECT_GE(inverted, 25);
    EXPECT_LE(inverted, 75);
    release(w->plotpage->dir3, {31, 21});
}

TEST_F(window_plot_navigation, LoadDataOnThePlotPageEndsTheSelecting) {
    press(w->plotpage->grafikus, {20, 30});
    EXPECT_TRUE(state().selecting);
    // No file name is queued, so the dialog is cancelled, yet the selecting has already ended.
    action("ALoaddata")->trigger();  // cancelled
    EXPECT_FALSE(state().selecting);
    // With no press since then, the movement must not bring the rectangle back.
    drag(w->plotpage->grafikus, {120, 100});
    EXPECT_FALSE(w->selectionShown());
}

}  // namespace
}  // namespace karvo::testing
