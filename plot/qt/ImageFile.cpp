/*
 * Encodes a plot image as BMP, PNG or JPEG wholly in memory, then hands the finished bytes to
 * writeFileAtomically. The format is picked from the end of the path; BMP and PNG share one route
 * through QImageWriter, while JPEG drives libjpeg directly. Both routes turn away a null image
 * before encoding, and an encoding failure returns before the target path is touched. Functions
 * return false on failure with the explanation in `reason`.
 */
#include "plot/qt/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <jpeglib.h>

#include "core/AtomicFile.h"

namespace karvo {

namespace {

bool endsWith(const std::string& text, std::string_view suffix) {
    // The size test must come first: the subtraction is unsigned and would wrap for a path shorter
    // than the suffix. For "plot.jpg" the comparison starts at 8 - 4 = 4.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True means refused, so callers return false on it.
bool refuseEmpty(const QImage& image, std::string& reason) {
    if (!image.isNull()) return false;
    reason = "The plot image is empty";
    return true;
}

// Encodes with one of Qt's built-in writers, then writes the bytes.
bool saveThroughQt(const QImage& image, const std::string& path, const char* format,
                   std::string& reason) {
    if (refuseEmpty(image, reason)) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        reason = writer.errorString().toStdString();
        return false;
    }
    return writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()), reason);
}

// libjpeg reports errors through a callback that must not return; it jumps
// back into encodeJpeg with the library's message.
struct JpegErrors {
    // Must stay the first member: jpegErrorExit casts the manager's address back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Plain C-style on purpose: no object with a destructor lives across the
// setjmp. `rgb` holds `height` rows of 3 * width bytes, `stride` apart. On
// success *out is a malloc'ed buffer of *size bytes for the caller to free.
bool encodeJpeg(const unsigned char* rgb, int width, int height, int stride, int quality,
                unsigned char** out, unsigned long* size, JpegErrors& errors) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    // Set after jpeg_std_error, which fills in the default handlers; the default error_exit would
    // end the process.
    errors.manager.error_exit = jpegErrorExit;
    errors.message[0] = '\0';
    *out = nullptr;
    *size = 0;
    // Zero on the direct call; jpegErrorExit makes it return again with 1, so this branch is the
    // exit for libjpeg errors raised below.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(*out);
        *out = nullptr;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Steps by `stride`, not 3 * width, because QImage pads rows to 4 bytes: a width of 5
        // gives 15 bytes of pixels but a stride of 16.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<long>(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool saveBitmap(const QImage& image, const std::string& path, std::string& reason) {
    return saveThroughQt(image, path, "BMP", reason);
}

bool savePng(const QImage& image, const std::string& path, std::string& reason) {
    return saveThroughQt(image, path, "PNG", reason);
}

bool saveJpeg(const QImage& image, const std::string& path, int quality, std::string& reason) {
    if (quality < 1 || quality > 100) {
        reason = "The JPEG compression quality must be from 1 to 100";
        return false;
    }
    if (refuseEmpty(image, reason)) return false;
    // Three bytes per pixel in R, G, B order, as encodeJpeg declares to libjpeg.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    JpegErrors errors;
    if (!encodeJpeg(rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()),
                    quality, &encoded, &size, errors)) {
        reason = errors.message[0] ? errors.message : "JPEG encoding failed";
        return false;
    }
    bool written = writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(encoded), size), reason);
    // Freed whether or not the write succeeded, hence the result kept in `written`.
    std::free(encoded);
    return written;
}

bool savePlotImage(const QImage& image, const std::string& path, int jpegQuality, std::string& reason) {
    // The quality is checked only on this branch; for other names it is ignored.
    if (endsWith(path, ".jpg")) return saveJpeg(image, path, jpegQuality, reason);
    if (endsWith(path, ".png")) return savePng(image, path, reason);
    return saveBitmap(image, path, reason);
}

}  // namespace karvo
