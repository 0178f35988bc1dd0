// Supporting documents (BG-24) FILE.json gives as files: read, Base64-encoded into BT-125 and
// named, under the same limit and MIME codes as a document given as Base64.

#include <string>

#include "base64.h"
#include "model.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

// The file's own name: the path's last part, after / or \.
std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The MIME code EN 16931 allows for a file's ending (compared in small letters); empty for
// another.
std::string MimeOfEnding(const std::string& name) {
    static const std::pair<const char*, const char*> kEndings[] = {
        {".pdf", "application/pdf"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".csv", "text/csv"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    };
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& [ending, mime] : kEndings) {
        std::string e = ending;
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return mime;
    }
    return {};
}

}  // namespace

std::string AttachmentTooLarge() {
    return "ist größer als " + std::to_string(kMaxAttachmentBytes / (1024 * 1024)) +
           " MB; größere Unterlagen gehören als Verweis (BT-124) in die Rechnung";
}

void EmbedFiles(Group& root, const AttachedFileReader& read_file, std::vector<Problem>& problems) {
    auto it = root.groups.find("BG-24");
    if (it == root.groups.end()) return;
    for (Group& document : it->second) {
        auto file = document.terms.find("Datei");
        if (file == document.terms.end()) continue;
        const std::string path = file->second;
        auto add = [&](const std::string& what) {
            problems.push_back({"Datei", std::string(GermanName("Datei")), path, what});
        };
        if (document.Has("BT-125")) {
            add("steht neben BT-125: eine Unterlage kommt aus ihrer Datei oder als Base64, nicht "
                "aus beiden");
            continue;
        }
        if (!read_file) {
            add("wird hier nicht gelesen: die Unterlage steht als Base64 in BT-125");
            continue;
        }
        AttachedFile read = read_file(path, kMaxAttachmentBytes);
        if (read.status == AttachedFile::Status::Missing) {
            add("kann nicht gelesen werden (der Pfad gilt vom Ordner der FILE.json aus)");
            continue;
        }
        if (read.status == AttachedFile::Status::TooLarge ||
            read.bytes.size() > kMaxAttachmentBytes) {
            add(AttachmentTooLarge());
            continue;
        }
        if (read.bytes.empty()) {
            add("ist leer");
            continue;
        }
        const std::string name = FileName(path);
        document.terms["BT-125"] = Base64Encode(read.bytes);
        document.terms.emplace("BT-125-2", name);
        if (std::string mime = MimeOfEnding(name); !mime.empty())
            document.terms.emplace("BT-125-1", mime);
        document.terms.erase(file);
    }
}

}  // namespace vexo::einvoice
