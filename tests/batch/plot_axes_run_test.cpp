// --plot-axes: the plot in an inner area, exactly the plain plot of that
// size, with the axes around it; without the option the image is as it was.
#include <gtest/gtest.h>

#if KARVO_WITH_IMAGES
#include <QImage>

#include "BatchRun.h"
#include "plot/PlotAxes.h"

using namespace karvo;
using namespace karvo::batch::test;

TEST(plot_axes_run, the_inner_plot_is_the_plain_plot_of_its_size) {
    const auto dir = scratch("axes");
    const std::string series = "1\t10\n2\t12\n4\t11\n5\t13\n7\t14\n8\t13.5\n10\t15\n11\t14\n13\t16\n";
    const std::string withAxes = (dir / "axes.png").string(), plain = (dir / "plain.png").string(),
                      inner = (dir / "inner.png").string();
    const AxesInsets insets = axesInsets(400, 300);
    const std::string innerSize = std::to_string(400 - insets.left - insets.right) + "x" +
                                  std::to_string(300 - insets.top - insets.bottom);
    ASSERT_EQ(runWith({"--plot", withAxes, "--plot-size", "400x300", "--plot-axes", "-"}, series).status,
              0);
    ASSERT_EQ(runWith({"--plot", plain, "--plot-size", "400x300", "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--plot", inner, "--plot-size", innerSize, "-"}, series).status, 0);
    const QImage a(QString::fromStdString(withAxes)), p(QString::fromStdString(plain)),
        i(QString::fromStdString(inner));
    ASSERT_EQ(a.size(), QSize(400, 300));
    EXPECT_EQ(
        a.copy(insets.left, insets.top, i.width(), i.height()).convertToFormat(QImage::Format_RGB32),
        i.convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(a.convertToFormat(QImage::Format_RGB32), p.convertToFormat(QImage::Format_RGB32));
    // Something is drawn in the margins: the frame, the labels, the legend.
    int dark = 0;
    for (int y = 300 - insets.bottom + 2; y < 300; ++y)
        for (int x = 0; x < 400; ++x) dark += qGray(a.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
    fs::remove_all(dir);
}
#endif
