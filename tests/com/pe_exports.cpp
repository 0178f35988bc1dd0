#include "pe_exports.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vexo::testing {
namespace {

// Bounds-checked little-endian reads from the whole file.
class FileBytes {
public:
    explicit FileBytes(const std::wstring& path) {
        std::ifstream in(path.c_str(), std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    template <class T>
    T At(size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw std::runtime_error("truncated PE file");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }
    std::string CString(size_t offset) const {
        if (offset >= bytes_.size()) throw std::runtime_error("name outside the file");
        size_t end = bytes_.find('\0', offset);
        if (end == std::string::npos) throw std::runtime_error("unterminated name");
        return bytes_.substr(offset, end - offset);
    }

private:
    std::string bytes_;
};

struct Section {
    uint32_t address, size, file_offset;
};

}  // namespace

PeExports ReadPeExports(const std::wstring& path) {
    FileBytes file(path);
    if (file.At<uint16_t>(0) != IMAGE_DOS_SIGNATURE) throw std::runtime_error("no MZ header");
    size_t pe = file.At<uint32_t>(0x3C);
    if (file.At<uint32_t>(pe) != IMAGE_NT_SIGNATURE) throw std::runtime_error("no PE header");
    PeExports result;
    result.machine = file.At<uint16_t>(pe + 4);
    uint16_t section_count = file.At<uint16_t>(pe + 6);
    uint16_t optional_size = file.At<uint16_t>(pe + 20);
    size_t optional = pe + 24;
    // The data directories follow the image base, 4 bytes in PE32 and 8 in PE32+.
    size_t directories = 0;
    switch (file.At<uint16_t>(optional)) {
        case IMAGE_NT_OPTIONAL_HDR32_MAGIC: directories = optional + 96; break;
        case IMAGE_NT_OPTIONAL_HDR64_MAGIC: directories = optional + 112; break;
        default: throw std::runtime_error("unknown optional header");
    }
    if (file.At<uint32_t>(directories - 4) <= IMAGE_DIRECTORY_ENTRY_EXPORT)
        throw std::runtime_error("no export directory entry");
    uint32_t export_rva = file.At<uint32_t>(directories + 8 * IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (export_rva == 0) throw std::runtime_error("no export directory");

    std::vector<Section> sections;
    for (size_t i = 0, at = optional + optional_size; i < section_count; ++i, at += 40) {
        uint32_t virtual_size = file.At<uint32_t>(at + 8), raw_size = file.At<uint32_t>(at + 16);
        sections.push_back({file.At<uint32_t>(at + 12), std::max(virtual_size, raw_size),
                            file.At<uint32_t>(at + 20)});
    }
    auto offset_of = [&](uint32_t rva) -> size_t {
        for (const Section& s : sections)
            if (rva >= s.address && rva - s.address < s.size)
                return s.file_offset + rva - s.address;
        throw std::runtime_error("address outside every section");
    };

    size_t directory = offset_of(export_rva);
    result.library_name = file.CString(offset_of(file.At<uint32_t>(directory + 12)));
    uint32_t name_count = file.At<uint32_t>(directory + 24);
    if (name_count == 0) return result;
    size_t name_table = offset_of(file.At<uint32_t>(directory + 32));
    for (uint32_t i = 0; i < name_count; ++i)
        result.names.push_back(file.CString(offset_of(file.At<uint32_t>(name_table + 4 * i))));
    return result;
}

}  // namespace vexo::testing
