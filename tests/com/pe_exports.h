#pragma once

// The export directory of a Windows DLL, read from the file's bytes alone, so that a test of
// one bitness can check the other bitness's DLL, which it cannot load.
#include <cstdint>
#include <string>
#include <vector>

namespace vexo::testing {

struct PeExports {
    uint16_t machine = 0;            // IMAGE_FILE_MACHINE_I386 or IMAGE_FILE_MACHINE_AMD64
    std::string library_name;        // the name the export directory gives the library
    std::vector<std::string> names;  // exported names, in the file's order
};

// Throws std::runtime_error when `path` cannot be read or is no PE file with exports.
PeExports ReadPeExports(const std::wstring& path);

}  // namespace vexo::testing
