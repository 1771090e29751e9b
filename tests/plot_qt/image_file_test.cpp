// Writing the plot image: bitmap, PNG and JPEG through libjpeg, chosen by
// name; refused qualities and failed writes leave the files as they were.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "plot/qt/ImageCanvas.h"
#include "plot/qt/ImageFile.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, named from the process id and the test name, so tests
// running side by side do not touch each other's files. They all start from the same 64 x 48
// image, white with one horizontal line along row 24.
class image_file : public ::testing::Test {
protected:
    void SetUp() override {
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        directory = fs::temp_directory_path() /
                    ("karvo_image_file_test_" + std::to_string(::getpid()) + "_" + test);
        // An earlier process with the same id may have left files here. Two of the tests count the
        // directory's entries, so it has to start out empty.
        fs::remove_all(directory);
        fs::create_directories(directory);
        ImageCanvas canvas(64, 48);
        canvas.fill(0xFFFFFF);
        // The low byte of the colour is red: the JPEG test expects a pixel of this line to decode
        // with a high first component and a low second one.
        canvas.setPen(0x0000FF, 3);
        canvas.moveTo(0, 24);
        canvas.lineTo(63, 24);
        image = canvas.image();
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    // A file that cannot be opened gives an empty vector, not an error, so indexing the result
    // relies on the save having succeeded.
    static std::vector<unsigned char> bytesOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path directory;
    QImage image;
};

struct Decoded {
    int width = 0, height = 0, components = 0;
    std::vector<unsigned char> pixels;  // RGB rows
};

// Decodes a whole JPEG held in memory. The standard libjpeg error manager exits the process on a
// fatal error, so damaged or empty input ends the test program instead of failing one expectation.
Decoded decodeJpeg(const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the decompressor is created, because creation
    // already reports through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // This call settles the output size and component count, so they are read only after it.
    jpeg_start_decompress(&info);
    Decoded decoded{static_cast<int>(info.output_width),
                    static_cast<int>(info.output_height),
                    info.output_components,
                    {}};
    decoded.pixels.resize(static_cast<size_t>(decoded.width) * decoded.height * decoded.components);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row: at 64 pixels of 3 bytes, row 24 starts at byte 4608.
    while (info.output_scanline < info.output_height) {
        size_t rowLength = static_cast<size_t>(decoded.width) * decoded.components;
        JSAMPROW row = decoded.pixels.data() + info.output_scanline * rowLength;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

TEST_F(image_file, jpeg_decodes_back_to_the_image) {
    std::string reason;
    // Both ends of the accepted range and a value between; the later rounds also replace the file
    // of the round before.
    for (int quality : {1, 75, 100}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(saveJpeg(image, path("plot.jpg"), quality, reason)) << reason;
        Decoded decoded = decodeJpeg(bytesOf(path("plot.jpg")));
        EXPECT_EQ(decoded.width, 64);
        EXPECT_EQ(decoded.height, 48);
        ASSERT_EQ(decoded.components, 3);
        if (quality == 100) {
            // Red line on white, within the loss of the encoding.
            const unsigned char* line = &decoded.pixels[(24 * 64 + 30) * 3];
            EXPECT_GT(line[0], 200);
            EXPECT_LT(line[1], 60);
            const unsigned char* background = &decoded.pixels[(5 * 64 + 30) * 3];
            // Green separates the two colours: it is 255 in white and 0 in pure red.
            EXPECT_GT(background[1], 240);
        }
    }
}

TEST_F(image_file, quality_outside_1_to_100_writes_nothing) {
    std::string reason;
    EXPECT_FALSE(saveJpeg(image, path("new.jpg"), 0, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(fs::exists(path("new.jpg")));

    { std::ofstream(path("old.jpg")) << "old"; }
    // Emptied so that the text checked below must come from the second call.
    reason.clear();
    EXPECT_FALSE(savePlotImage(image, path("old.jpg"), 101, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(bytesOf(path("old.jpg")), (std::vector<unsigned char>{'o', 'l', 'd'}));
    // The one entry is old.jpg, so no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}

// Only ".jpg" and ".png" in lower case select their formats here; the other names, "a.jpeg" and
// "a.JPG" included, get a bitmap. The leading bytes of the file show which writer ran.
TEST_F(image_file, format_follows_the_exact_lower_case_name) {
    struct Case {
        const char* name;
        std::vector<unsigned char> magic;
    };
    const Case cases[] = {
        {"a.jpg", {0xFF, 0xD8}}, {"a.png", {0x89, 'P', 'N', 'G'}}, {"a.bmp", {'B', 'M'}},
        {"a.JPG", {'B', 'M'}},   {"a.jpeg", {'B', 'M'}},           {"a.txt", {'B', 'M'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        ASSERT_TRUE(savePlotImage(image, path(c.name), 90, reason)) << reason;
        std::vector<unsigned char> bytes = bytesOf(path(c.name));
        // std::equal reads as many bytes as the magic has, so a shorter file must stop the test
        // first.
        ASSERT_GE(bytes.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
    }
}

TEST_F(image_file, bitmap_and_png_read_back_pixel_for_pixel) {
    std::string reason;
    ASSERT_TRUE(saveBitmap(image, path("plot.bmp"), reason)) << reason;
    ASSERT_TRUE(savePng(image, path("plot.png"), reason)) << reason;
    for (const char* name : {"plot.bmp", "plot.png"}) {
        QImage back(QString::fromStdString(path(name)));
        ASSERT_FALSE(back.isNull()) << name;
        // QImage equality also compares the pixel format, and a reader may choose another one,
        // hence the conversion. Both formats are lossless, so the match is exact.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image) << name;
    }
}

TEST_F(image_file, a_failed_write_gives_the_system_reason_and_leaves_no_file) {
    for (const char* name : {"missing/plot.bmp", "missing/plot.jpg", "missing/plot.png"}) {
        std::string reason;
        EXPECT_FALSE(savePlotImage(image, path(name), 80, reason)) << name;
        EXPECT_EQ(reason, "No such file or directory") << name;
    }
    std::string reason;
    // A null image is refused as well, and no empty file is created for it.
    EXPECT_FALSE(saveBitmap(QImage(), path("empty.bmp"), reason));
    EXPECT_FALSE(fs::exists(path("empty.bmp")));
}

TEST_F(image_file, replacing_an_existing_file_goes_through_a_temporary) {
    { std::ofstream(path("plot.bmp")) << "old"; }
    std::string reason;
    ASSERT_TRUE(saveBitmap(image, path("plot.bmp"), reason)) << reason;
    EXPECT_EQ(bytesOf(path("plot.bmp"))[0], 'B');
    // A single entry means that the temporary took the place of the old file and did not stay next
    // to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace karvo
