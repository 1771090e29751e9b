#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch/Batch.h"
#include "batch/Interrupts.h"

namespace {

/// Directory of the executable with a trailing separator.
std::string programDirectory(const char* argv0) {
    std::error_code failed;
    auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) self = std::filesystem::absolute(argv0, failed);
    std::string dir = self.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

/// One command's arrays come from one heap that keeps what is given back:
/// what the reading of a long series frees serves the report's arrays with
/// pages already touched, instead of being unmapped and faulted in anew.
void keepFreedMemory() {
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemory();
    std::ios::sync_with_stdio(false);
    karvo::batch::removeTemporariesOnInterrupt();
    karvo::batch::stopWhenAnInputShrinks();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return karvo::batch::runBatch(arguments, programDirectory(argv[0]),
                                  {std::cin, std::cout, std::cerr});
}
