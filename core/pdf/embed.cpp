#include <algorithm>
#include <cstdio>
#include <set>

#include "document.h"
#include "error.h"
#include "flate.h"
#include "pdf.h"
#include "sha256.h"
#include "xmp.h"

namespace vexo::pdf {

// An entry of the embedded files' name tree.
struct NamedFile {
    Object key;    // the string as found
    Object value;  // the file specification, mostly a reference
};

namespace {

using Type = Object::Type;

// The names under which a hybrid carries its invoice (Factur-X 1.0, ZUGFeRD 2.x, XRechnung).
const char* const kInvoiceNames[] = {"factur-x.xml", "xrechnung.xml", "zugferd-invoice.xml"};

const char kNothingWritten[] = " Es wurde nichts geschrieben.";

[[noreturn]] void Damaged(const std::string& why) {
    throw Error("Die PDF-Datei ist beschädigt: " + why + "." + kNothingWritten);
}

bool IsInvoiceName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* n : kInvoiceNames)
        if (lower == n) return true;
    return false;
}

// The entries of a name tree, leaves and kids alike.
void CollectNames(Document& doc, const Object& node_or_ref, std::vector<NamedFile>& out,
                  std::set<int64_t>& seen, int depth) {
    if (depth > 32) throw ParseError("Namensbaum zu tief");
    if (node_or_ref.Is(Type::Ref) && !seen.insert(node_or_ref.ref.num).second)
        throw ParseError("Namensbaum verweist im Kreis");
    Object node = doc.Resolve(node_or_ref);
    if (!node.IsDict()) return;
    Object names = doc.Resolve(node.Get("Names"));
    if (names.Is(Type::Array))
        for (size_t i = 0; i + 1 < names.array.size(); i += 2) {
            Object key = doc.Resolve(names.array[i]);
            if (key.Is(Type::String)) out.push_back({key, names.array[i + 1]});
        }
    Object kids = doc.Resolve(node.Get("Kids"));
    if (kids.Is(Type::Array))
        for (const auto& kid : kids.array) CollectNames(doc, kid, out, seen, depth + 1);
}

std::vector<NamedFile> EmbeddedFiles(Document& doc, const Object& catalog) {
    std::vector<NamedFile> out;
    Object names = doc.Resolve(catalog.Get("Names"));
    if (!names.IsDict()) return out;
    std::set<int64_t> seen;
    CollectNames(doc, names.Get("EmbeddedFiles"), out, seen, 0);
    return out;
}

Object OpenCatalog(Document& doc) {
    if (doc.Trailer().Has("Encrypt"))
        throw Error(
            std::string("Die PDF-Datei ist verschlüsselt (/Encrypt); in eine verschlüsselte "
                        "PDF-Datei wird keine E-Rechnung eingebettet und aus ihr keine gelesen.") +
            kNothingWritten);
    Object catalog = doc.Get(doc.Trailer().Get("Root").ref);
    if (!catalog.Is(Type::Dict)) throw ParseError("Katalog nicht lesbar");
    return catalog;
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v < 0 ? 0 : v % 100);
    return b;
}

std::string PdfDate(const EmbedRequest& r) {
    const LocalTime& t = r.mod_date;
    std::string s = "D:" + std::to_string(t.year) + TwoDigits(t.month) + TwoDigits(t.day) +
                    TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second);
    const int off = r.utc_offset_minutes;
    if (off == 0) return s + "Z";
    const int a = off < 0 ? -off : off;
    return s + (off < 0 ? "-" : "+") + TwoDigits(a / 60) + "'" + TwoDigits(a % 60) + "'";
}

std::string XmpDate(const EmbedRequest& r) {
    const LocalTime& t = r.mod_date;
    std::string s = std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) +
                    "T" + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
    const int off = r.utc_offset_minutes;
    if (off == 0) return s + "Z";
    const int a = off < 0 ? -off : off;
    return s + (off < 0 ? "-" : "+") + TwoDigits(a / 60) + ":" + TwoDigits(a % 60);
}

// The objects of the update, in the order they are written.
class Update {
public:
    explicit Update(int64_t next) : next_(next) {}
    Ref New() { return {next_++, 0}; }
    int64_t Size() const { return next_; }
    void Add(Ref ref, const Object& dict) { Push(ref, Serialize(dict)); }
    void AddStream(Ref ref, Object dict, const std::string& data) {
        dict.Set("Length", Object::Integer(static_cast<int64_t>(data.size())));
        Push(ref, Serialize(dict) + "\nstream\n" + data + "\nendstream");
    }

    // Appends the objects to `out`, each noted at its offset.
    void WriteObjects(std::string& out) {
        for (const auto& o : objects_) {
            offsets_.push_back({o.ref, out.size()});
            out += std::to_string(o.ref.num) + " " + std::to_string(o.ref.gen) + " obj\n" + o.body +
                   "\nendobj\n";
        }
    }

    // Runs of consecutive object numbers: (first, count).
    std::vector<std::pair<int64_t, int64_t>> Runs() {
        std::sort(offsets_.begin(), offsets_.end(),
                  [](const auto& a, const auto& b) { return a.first.num < b.first.num; });
        std::vector<std::pair<int64_t, int64_t>> runs;
        for (const auto& [ref, at] : offsets_) {
            if (!runs.empty() && runs.back().first + runs.back().second == ref.num)
                ++runs.back().second;
            else
                runs.push_back({ref.num, 1});
        }
        return runs;
    }

    void WriteTable(std::string& out, Object trailer) {
        const size_t at = out.size();
        out += "xref\n";
        auto runs = Runs();
        size_t i = 0;
        for (const auto& [first, count] : runs) {
            out += std::to_string(first) + " " + std::to_string(count) + "\n";
            for (int64_t k = 0; k < count; ++k, ++i) {
                char line[32];
                std::snprintf(line, sizeof line, "%010llu %05lld n\r\n",
                              static_cast<unsigned long long>(offsets_[i].second),
                              static_cast<long long>(offsets_[i].first.gen));
                out += line;
            }
        }
        trailer.Set("Size", Object::Integer(next_));
        out +=
            "trailer\n" + Serialize(trailer) + "\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    }

    void WriteStream(std::string& out, Object trailer) {
        const Ref self = New();
        const size_t at = out.size();
        offsets_.push_back({self, at});
        auto runs = Runs();
        int width = 4;
        while (width < 8 && (static_cast<uint64_t>(at) >> (8 * width)) != 0) ++width;
        std::string rows;
        for (const auto& [ref, offset] : offsets_) {
            rows += '\1';
            for (int b = width - 1; b >= 0; --b)
                rows += static_cast<char>((offset >> (8 * b)) & 0xFF);
            rows += static_cast<char>((ref.gen >> 8) & 0xFF);
            rows += static_cast<char>(ref.gen & 0xFF);
        }
        Object index = Object::Array(), w = Object::Array();
        for (const auto& [first, count] : runs) {
            index.array.push_back(Object::Integer(first));
            index.array.push_back(Object::Integer(count));
        }
        for (int v : {1, width, 2}) w.array.push_back(Object::Integer(v));
        Object dict = Object::Dictionary();
        dict.Set("Type", Object::NameOf("XRef"));
        dict.Set("Size", Object::Integer(next_));
        dict.Set("W", w);
        dict.Set("Index", index);
        for (const auto& e : trailer.dict) dict.Set(e.key, e.value);
        dict.Set("Filter", Object::NameOf("FlateDecode"));
        const std::string data = Deflate(rows);
        dict.Set("Length", Object::Integer(static_cast<int64_t>(data.size())));
        out += std::to_string(self.num) + " 0 obj\n" + Serialize(dict) + "\nstream\n" + data +
               "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    }

private:
    void Push(Ref ref, std::string body) {
        // One object in two roles (an Info dictionary that is the catalog) has no one new revision.
        for (const auto& o : objects_)
            if (o.ref.num == ref.num)
                throw ParseError("Objekt " + std::to_string(ref.num) + " steht für zweierlei");
        objects_.push_back({ref, std::move(body)});
    }
    struct Pending {
        Ref ref;
        std::string body;
    };
    int64_t next_;
    std::vector<Pending> objects_;
    std::vector<std::pair<Ref, size_t>> offsets_;
};

void CheckRequest(const EmbedRequest& r) {
    if (r.file_name != kFacturXFileName && r.file_name != kXRechnungFileName)
        throw Error(
            "Der Name der eingebetteten Rechnung muss „factur-x.xml“ oder „xrechnung.xml“ sein, "
            "nicht „" +
            r.file_name + "“.");
    if (r.xml.empty()) throw Error("Die Rechnungs-XML ist leer; es wurde nichts eingebettet.");
    if (r.conformance_level.empty() || r.document_type.empty() || r.version.empty())
        throw Error("Profil, Dokumentart und Version der E-Rechnung müssen angegeben sein.");
}

}  // namespace

// The input opened and checked once: what the update is built from.
struct HybridBase::Checked {
    explicit Checked(std::string_view bytes) : input(bytes), doc(bytes) {}
    std::string_view input;
    Document doc;
    Object catalog;
    Ref root;
    std::vector<NamedFile> files;
    Object metadata_ref;
    std::string xmp;
};

namespace {

void Check(HybridBase::Checked& c) {
    Document& doc = c.doc;
    c.catalog = OpenCatalog(doc);
    c.root = doc.Trailer().Get("Root").ref;

    // An invoice already there is the most telling reason, even in a file that is no PDF/A.
    c.files = EmbeddedFiles(doc, c.catalog);
    for (const auto& f : c.files)
        if (IsInvoiceName(TextOf(f.key)))
            throw Error("Die PDF-Datei enthält bereits eine Rechnungs-XML („" + TextOf(f.key) +
                        "“); eine zweite wird nicht eingebettet." + kNothingWritten);

    // PDF/A: the catalog's XMP claims it.
    c.metadata_ref = c.catalog.Get("Metadata");
    Object metadata = c.metadata_ref.Is(Type::Ref) ? doc.Get(c.metadata_ref.ref) : Object();
    c.xmp = metadata.Is(Type::Stream) ? doc.Decode(metadata) : std::string();
    if (!ClaimsPdfA(c.xmp))
        throw NotPdfA(
            std::string("Die PDF-Datei ist kein PDF/A: ihre XMP-Metadaten nennen keine "
                        "PDF/A-Konformität (pdfaid). Eine E-Rechnung wird nur in ein PDF/A "
                        "eingebettet; bitte die PDF-Datei als PDF/A exportieren.") +
            kNothingWritten);
}

std::string Build(HybridBase::Checked& c, const EmbedRequest& r) {
    Document& doc = c.doc;
    const std::string_view input = c.input;
    Object catalog = c.catalog;  // changed below; the checked one stays for another build
    const Ref root = c.root;
    std::vector<NamedFile> files = c.files;
    const Object& metadata_ref = c.metadata_ref;
    const std::string& xmp = c.xmp;

    Update update(doc.Size());
    const std::string pdf_date = PdfDate(r);

    // The invoice: embedded file stream and its file specification.
    const Ref file_ref = update.New(), spec_ref = update.New();
    Object params = Object::Dictionary();
    params.Set("ModDate", Object::LiteralString(pdf_date));
    params.Set("Size", Object::Integer(static_cast<int64_t>(r.xml.size())));
    Object file = Object::Dictionary();
    file.Set("Type", Object::NameOf("EmbeddedFile"));
    file.Set("Subtype", Object::NameOf("text#2Fxml"));
    file.Set("Params", params);
    file.Set("Filter", Object::NameOf("FlateDecode"));
    update.AddStream(file_ref, file, Deflate(r.xml));

    Object ef = Object::Dictionary();
    ef.Set("F", Object::Reference(file_ref));
    ef.Set("UF", Object::Reference(file_ref));
    Object spec = Object::Dictionary();
    spec.Set("Type", Object::NameOf("Filespec"));
    spec.Set("F", Object::LiteralString(r.file_name));
    spec.Set("UF", Object::LiteralString(r.file_name));
    spec.Set("Desc", Object::LiteralString(r.file_name == kXRechnungFileName
                                               ? "XRechnung"
                                               : "Factur-X/ZUGFeRD-Rechnung"));
    spec.Set("AFRelationship", Object::NameOf("Alternative"));
    spec.Set("EF", ef);
    update.Add(spec_ref, spec);

    // /Names /EmbeddedFiles: one leaf with what was there and the invoice, sorted.
    files.push_back({Object::LiteralString(r.file_name), Object::Reference(spec_ref)});
    std::stable_sort(files.begin(), files.end(), [](const NamedFile& a, const NamedFile& b) {
        return StringBytes(a.key) < StringBytes(b.key);
    });
    Object leaf = Object::Dictionary(), list = Object::Array();
    for (const auto& f : files) {
        list.array.push_back(f.key);
        list.array.push_back(f.value);
    }
    leaf.Set("Names", list);
    const Ref tree_ref = update.New();
    update.Add(tree_ref, leaf);
    const Object names_entry = catalog.Get("Names");
    Object names = doc.Resolve(names_entry);
    if (!names.Is(Type::Dict)) names = Object::Dictionary();
    names.Set("EmbeddedFiles", Object::Reference(tree_ref));
    if (names_entry.Is(Type::Ref) && doc.Get(names_entry.ref).Is(Type::Dict)) {
        update.Add(names_entry.ref, names);
    } else {
        catalog.Set("Names", names);
    }

    // The catalog's associated files: what was there and the invoice.
    Object af = doc.Resolve(catalog.Get("AF"));
    if (!af.Is(Type::Array)) af = Object::Array();
    af.array.push_back(Object::Reference(spec_ref));
    catalog.Set("AF", af);
    const size_t header = input.find("%PDF-1.");
    if (header != std::string_view::npos && header + 7 < input.size() && input[header + 7] < '7' &&
        !catalog.Has("Version"))
        catalog.Set("Version",
                    Object::NameOf("1.7"));  // associated files came with PDF 1.7's ISO form
    update.Add(root, catalog);

    // The XMP: PDF/A-3b, the Factur-X properties, the dates of this update.
    const std::string new_xmp =
        RewriteXmp(xmp, {r.document_type, r.file_name, r.version, r.conformance_level}, XmpDate(r));
    if (!ClaimsPdfA(new_xmp)) throw ParseError("XMP-Metadaten nicht lesbar");
    Object meta = Object::Dictionary();
    meta.Set("Type", Object::NameOf("Metadata"));
    meta.Set("Subtype", Object::NameOf("XML"));
    update.AddStream(metadata_ref.ref, meta, new_xmp);

    // The Info dictionary's date as the XMP's.
    Object trailer = Object::Dictionary();
    trailer.Set("Root", Object::Reference(root));
    const Object& info_entry = doc.Trailer().Get("Info");
    Object info = doc.Resolve(info_entry);
    if (info.Is(Type::Dict)) {
        info.Set("ModDate", Object::LiteralString(pdf_date));
        if (info_entry.Is(Type::Ref)) {
            update.Add(info_entry.ref, info);
            trailer.Set("Info", info_entry);
        } else {
            trailer.Set("Info", info);
        }
    }

    // PDF/A-2 and -3 want a CIDSet complete or none: none is certain.
    for (const Ref& ref : doc.Objects()) {
        if (ref == root || ref == metadata_ref.ref) continue;
        Object o = doc.Get(ref);
        if (o.Is(Type::Dict) && o.Get("Type").IsName("FontDescriptor") && o.Has("CIDSet")) {
            o.Remove("CIDSet");
            update.Add(ref, o);
        }
    }

    // /ID: the first part names the document and stays; the second names this revision.
    const Object& id = doc.Trailer().Get("ID");
    Object first = id.Is(Type::Array) && !id.array.empty() && id.array[0].Is(Type::String)
                       ? id.array[0]
                       : Object();
    Sha256 hash;
    hash.Update(first.text);
    hash.Update(std::to_string(input.size()) + " " + std::to_string(doc.LastSectionOffset()));
    hash.Update(r.xml);
    hash.Update(pdf_date);
    const auto digest = hash.Finish();
    const std::string second(reinterpret_cast<const char*>(digest.data()), 16);
    if (first.Is(Type::Null))
        first =
            Object::HexString(std::string(reinterpret_cast<const char*>(digest.data()) + 16, 16));
    Object ids = Object::Array();
    ids.array.push_back(first);
    ids.array.push_back(Object::HexString(second));
    trailer.Set("ID", ids);
    trailer.Set("Prev", Object::Integer(static_cast<int64_t>(doc.LastSectionOffset())));

    std::string out;
    out.reserve(input.size() + r.xml.size() + new_xmp.size() + 8192);
    out.append(input.data(), input.size());
    if (out.back() != '\n' && out.back() != '\r') out += '\n';
    update.WriteObjects(out);
    if (doc.LastSectionIsStream())
        update.WriteStream(out, trailer);
    else
        update.WriteTable(out, trailer);
    return out;
}

}  // namespace

HybridBase::HybridBase(std::string_view pdf_a) {
    try {
        checked_ = std::make_unique<Checked>(pdf_a);
        Check(*checked_);
    } catch (const ParseError& e) {
        Damaged(e.what());
    }
}

HybridBase::HybridBase(HybridBase&&) noexcept = default;
HybridBase& HybridBase::operator=(HybridBase&&) noexcept = default;
HybridBase::~HybridBase() = default;

std::string HybridBase::Embed(const EmbedRequest& request) const {
    CheckRequest(request);
    try {
        return Build(*checked_, request);
    } catch (const ParseError& e) {
        Damaged(e.what());
    }
}

std::string EmbedInvoice(std::string_view pdf_a, const EmbedRequest& request) {
    CheckRequest(request);
    return HybridBase(pdf_a).Embed(request);
}

std::string ExtractInvoice(std::string_view pdf) {
    try {
        Document doc(pdf);
        Object catalog = OpenCatalog(doc);
        for (const auto& f : EmbeddedFiles(doc, catalog)) {
            if (!IsInvoiceName(TextOf(f.key))) continue;
            Object spec = doc.Resolve(f.value);
            Object ef = doc.Resolve(spec.Get("EF"));
            Object stream = doc.Resolve(ef.Get("F"));
            if (!stream.Is(Type::Stream)) stream = doc.Resolve(ef.Get("UF"));
            if (!stream.Is(Type::Stream))
                throw ParseError("die eingebettete Rechnung „" + TextOf(f.key) +
                                 "“ hat keinen Inhalt");
            return doc.Decode(stream);
        }
    } catch (const ParseError& e) {
        throw Error("Die PDF-Datei ist beschädigt: " + std::string(e.what()) + ".");
    }
    throw Error(
        "Die PDF-Datei enthält keine eingebettete Rechnungs-XML (factur-x.xml, xrechnung.xml "
        "oder zugferd-invoice.xml).");
}

}  // namespace vexo::pdf
