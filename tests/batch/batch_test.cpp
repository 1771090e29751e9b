#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "batch/Batch.h"

using namespace karvo::batch;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome runWith(std::vector<std::string> arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = runBatch(arguments, "/nonexistent-karvo-dir/", {in, out, err});
    return {status, out.str(), err.str()};
}

fs::path scratch() {
    auto dir = fs::temp_directory_path() / ("karvo_batch_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

const std::string series = "// test\n1\t10\n2\t12\n4\t11\n5\t13\n7\t14\n8\t13.5\n10\t15\n";

}  // namespace

TEST(batch, help_and_usage_errors) {
    auto help = runWith({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--report FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--set SECTION.KEY=VALUE"), std::string::npos);
    for (auto args : std::vector<std::vector<std::string>>{
             {}, {"--bogus", "x"}, {"a", "b"}, {"--set", "broken", "-"}, {"--report"},
             {"--plot-size", "12", "-"}, {"--plot-size", "10x10", "-"}}) {
        auto r = runWith(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("usage: karvo-batch"), std::string::npos);
    }
}

TEST(batch, an_unreadable_data_file_is_named) {
    auto r = runWith({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"/nonexistent/series.txt\""), std::string::npos);
}

TEST(batch, a_stop_prints_its_message_and_exits_1) {
    auto r = runWith({"-"}, "5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Number of observations must be at least 2. Process stopped.\n");
    // The order message box comes first, then the stop message.
    auto order = runWith({"-"}, "4\t1\n4\t2\n");
    EXPECT_EQ(order.err, "4  4\nTimes must form an increasing sequence. Process stopped.\n");
}

TEST(batch, report_to_standard_output_and_to_files) {
    auto r = runWith({"--set", "method_specification.optim_alpha=1", "-"}, series);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("FORECASTING AND SMOOTHING RESULTS\n", 0), 0u);
    EXPECT_NE(r.out.find("Alpha smoothing constant\t"), std::string::npos);
    EXPECT_NE(r.out.find(" (optimized)"), std::string::npos);

    auto dir = scratch();
    std::string rtf = (dir / "report.rtf").string(), text = (dir / "report.txt").string();
    ASSERT_EQ(runWith({"--report", rtf, "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--report", text, "-"}, series).status, 0);
    std::ifstream rtfIn(rtf), textIn(text);
    std::string rtfStart(6, '\0'), textStart(11, '\0');
    rtfIn.read(rtfStart.data(), 6);
    textIn.read(textStart.data(), 11);
    EXPECT_EQ(rtfStart, "{\\rtf1");
    EXPECT_EQ(textStart, "FORECASTING");
    fs::remove_all(dir);
}

TEST(batch, settings_file_then_overrides_in_order) {
    auto dir = scratch();
    std::string ini = (dir / "settings.ini").string();
    std::ofstream(ini) << "[method_specification]\nalpha_value=0.5\n[settings]\ndata_decimal_separator=1\n";
    auto r = runWith({"--settings", ini, "--set", "method_specification.alpha_value=0.7", "-"},
                     "1,5\n2,5\n3\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Alpha smoothing constant\t0.7\t (fixed)"), std::string::npos);
    EXPECT_EQ(runWith({"--settings", (dir / "missing.ini").string(), "-"}, "1\n2\n").status, 1);
    fs::remove_all(dir);
}

#if KARVO_WITH_IMAGES
TEST(batch, plot_files_by_their_name) {
    auto dir = scratch();
    auto magic = [](const fs::path& path, std::size_t size) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(size, '\0');
        in.read(bytes.data(), size);
        return bytes;
    };
    std::string png = (dir / "p.png").string(), jpg = (dir / "p.jpg").string(),
                bmp = (dir / "p.JPG").string();
    ASSERT_EQ(runWith({"--plot", png, "--plot-size", "300x200", "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--plot", jpg, "--jpeg-quality", "80", "-"}, series).status, 0);
    ASSERT_EQ(runWith({"--plot", bmp, "-"}, series).status, 0);
    EXPECT_EQ(magic(png, 4), "\x89PNG");
    EXPECT_EQ(magic(jpg, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(magic(bmp, 2), "BM");   // only the exact lower-case ".jpg" is JPEG
    auto bad = runWith({"--plot", (dir / "q.jpg").string(), "--jpeg-quality", "0", "-"}, series);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot write plot"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "q.jpg"));
    fs::remove_all(dir);
}
#endif
