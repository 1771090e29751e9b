#include "report/ReportDocument.h"
namespace karvo {
std::string ReportParagraph::text() const { std::string t; for (auto& r : runs) t += r.text; return t; }
std::string toPlainText(const ReportDocument&, bool) { return {}; }
std::string toRtf(const ReportDocument&) { return {}; }
}
