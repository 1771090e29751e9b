#pragma once
// The batch tool: settings file -> Controls, data file -> "Run Computation",
// report -> standard output or a file.

#include <iosfwd>
#include <string>
#include <vector>

namespace karvo::batch {

struct BatchStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

/// Runs karvo-batch with argv[1..]; `programDir` (ending with a separator)
/// holds the default settings.ini. Returns the exit status.
int runBatch(const std::vector<std::string>& arguments, const std::string& programDir,
             BatchStreams streams);

}  // namespace karvo::batch
