#pragma once
// The desktop program's own command-line options, answered before the
// toolkit starts so that they need no display.

#include <optional>
#include <ostream>

namespace karvo {

/// --version and --help (or -h): writes the answer to `out` and gives the
/// exit status. Anything else (the toolkit's own options among them) is
/// left to the toolkit: no value.
std::optional<int> answerInfoOption(int argc, char* const argv[], std::ostream& out);

}  // namespace karvo
