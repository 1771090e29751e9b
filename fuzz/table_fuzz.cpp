// Tables: any bytes as a delimited table, with the delimiter, the decimal
// separator and the time unit drawn from the input. Every series read must
// have increasing finite times and finite values, each time of a dated
// series must go to text and back to the same moment, and every problem
// must name the table.

#include <cmath>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "table/EditorText.h"
#include "table/LongTable.h"

using namespace karvo;
using namespace karvo::table;
using karvo::fuzz::defect;

namespace {

void checkSeries(const TableSeries& s) {
    if (!s.problem.empty()) {
        if (s.problem.rfind("t.csv:", 0) != 0)
            defect("a series problem does not name the table", s.problem);
        return;
    }
    if (s.times.size() != s.values.size()) defect("times and values differ in number", s.id);
    for (std::size_t k = 0; k < s.times.size(); ++k) {
        if (!std::isfinite(s.times[k]) || !std::isfinite(s.values[k]))
            defect("a number is not finite", s.id);
        if (k > 0 && !(s.times[k] > s.times[k - 1])) defect("times do not increase", s.id);
        if (!s.axis) continue;
        const auto moment = fromUnitTime(s.times[k], s.axis->origin, s.axis->unit);
        if (!moment) defect("a time read has no moment", s.id);
        const std::string text = formatDateTime(*moment, s.axis->form);
        std::string why;
        const auto back = parseDateTime(text, why);
        if (!back || back->microseconds != *moment)
            defect("a time does not go back to text and return", text);
    }
    (void)editorText(s, "t.csv", ',');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TableOptions options;
    options.delimiter = in.PickValueInArray({'\0', ',', ';', '\t'});
    options.decimalComma = in.ConsumeBool();
    options.unit = in.PickValueInArray({TimeUnit::automatic, TimeUnit::seconds, TimeUnit::minutes,
                                        TimeUnit::hours, TimeUnit::days, TimeUnit::weeks});
    auto text = std::make_shared<const std::string>(in.ConsumeBytesAsString(in.remaining_bytes()));
    LongTable table(textSource(text), "t.csv", options);
    if (!table.open() || !table.forEachSeries(checkSeries)) {
        if (table.problem().rfind("t.csv", 0) != 0)
            defect("a table problem does not name the table", table.problem());
    }
    return 0;
}
