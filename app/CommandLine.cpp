/*
 * Answers the version and help options by writing to a stream the caller supplies, and tells
 * through an optional exit status whether the run ends there or the toolkit takes over.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "core/Version.h"

namespace karvo {

namespace {

const char* const helpText =
    "Usage: karvo [--help] [--version] [toolkit options]\n"
    "KARVO smooths and forecasts time series whose observations are irregularly\n"
    "spaced in time. This is the desktop program; karvo-batch runs the same\n"
    "computation from scripts.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the program's version and exit\n"
    "\n"
    "Qt's own options are accepted too, for example -platform offscreen or\n"
    "-style fusion. The manual: Help > User Manual, or man karvo.\n";

}  // namespace

std::optional<int> answerInfoOption(int argc, char* const argv[], std::ostream& out) {
    // The scan starts past the program name and the first match wins: `karvo -style fusion
    // --version -h` prints the version, not the help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            out << "karvo " << programVersion << '\n';
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            out << helpText;
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace karvo
