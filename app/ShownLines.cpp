/*
 * Keeps many lines as one string and finds each through a sorted list of start offsets. DataLines
 * fills both in its constructor; afterwards the methods only read them. prepare() copies a single
 * line into a layout on request.
 */
#include "app/ShownLines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace karvo {

qsizetype ShownLines::paragraphLength(std::size_t paragraph) const {
    // The next start minus one leaves out the '\n': "ab\ncd" has starts 0 and 3, so paragraph 0 is
    // 3 - 1 - 0 = 2 long.
    const qsizetype end = paragraph + 1 < starts_.size() ? starts_[paragraph + 1] - 1 : text_.size();
    return end - starts_[paragraph];
}

std::size_t ShownLines::paragraphAt(qsizetype position) const {
    if (starts_.empty()) return 0;
    // The first start beyond the position is one paragraph too far; with starts 0 and 3, position
    // 2 gives paragraph 0.
    auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return std::size_t(std::max<std::ptrdiff_t>(after - starts_.begin() - 1, 0));
}

QString ShownLines::paragraphText(std::size_t paragraph) const {
    return text_.mid(starts_[paragraph], paragraphLength(paragraph));
}

void ShownLines::startParagraph() {
    if (!starts_.empty()) text_ += QLatin1Char('\n');
    starts_.push_back(text_.size());
}

DataLines::DataLines(QString text) {
    text_ = std::move(text);
    starts_.push_back(0);
    for (qsizetype at = text_.indexOf(QLatin1Char('\n')); at >= 0;
         at = text_.indexOf(QLatin1Char('\n'), at + 1))
        starts_.push_back(at + 1);
}

void DataLines::prepare(std::size_t paragraph, QTextLayout& layout, const QFont& font) const {
    layout.setText(paragraphText(paragraph));
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(80);  // the editor's
    layout.setTextOption(option);
}

QString DataLines::plainText() const {
    QString text = text_;
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

}  // namespace karvo
