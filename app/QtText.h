#pragma once
// Conversions between the core's plain values and Qt's: UTF-8 texts and
// colours stored as 00BBGGRR.

#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

namespace karvo {

inline QString qtText(const std::string& text) { return QString::fromStdString(text); }
inline QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string coreText(const QString& text) { return text.toStdString(); }

/// 00BBGGRR -> QColor.
inline QColor qtColor(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

/// QColor -> 00BBGGRR.
inline std::uint32_t coreColor(const QColor& colour) {
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8) |
           (std::uint32_t(colour.blue()) << 16);
}

}  // namespace karvo
