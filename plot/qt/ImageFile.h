#pragma once
// Writing the plot image to a file: Windows bitmap, PNG, or JPEG through
// libjpeg at a quality of 1..100. Every writer goes through a temporary file
// in the same directory and a rename, so a failed write leaves an existing
// file as it was. On failure `reason` gets the system's reason.

#include <QImage>
#include <string>

namespace karvo {

bool saveBitmap(const QImage& image, const std::string& path, std::string& reason);
bool savePng(const QImage& image, const std::string& path, std::string& reason);
/// A quality outside 1..100 writes nothing.
bool saveJpeg(const QImage& image, const std::string& path, int quality, std::string& reason);

/// By the name: JPEG when it ends in ".jpg", PNG when ".png" (exactly, lower
/// case), a Windows bitmap otherwise.
bool savePlotImage(const QImage& image, const std::string& path, int jpegQuality, std::string& reason);

}  // namespace karvo
