// "vexo erechnung" and "vexo rechnungssteller": e-invoices made together with their number.
#include "einvoice_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "credit_note.h"
#include "einvoice.h"
#include "einvoice_issue.h"
#include "einvoice_ledger.h"
#include "error.h"
#include "file_names.h"
#include "files.h"
#include "number_source.h"
#include "pdf/pdf.h"
#include "ranges.h"
#include "settings.h"

namespace vexo::tool {
namespace {

namespace ei = vexo::einvoice;

// An argument as it is typed: quoted where it holds a blank.
std::string ArgumentText(const std::string& text) {
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

std::string ReadInput(const std::string& path) {
    std::string bytes;
    if (files::ReadAll(path, bytes) != files::ReadResult::Read)
        throw Error("Die Datei " + path + " kann nicht gelesen werden.");
    return bytes;
}

ei::Profile ProfileOf(const Invocation& call) {
    // CheckProfile lets only a word of the table in.
    return ei::ProfileOfWord(call.Value("--profil", "xrechnung"))->profile;
}

ei::Syntax SyntaxOf(const Invocation& call) {
    return call.Value("--syntax") == "ubl" ? ei::Syntax::Ubl : ei::Syntax::Cii;
}

// The supporting documents DATEI.json names as files, by paths from its folder (or whole paths);
// one larger than the limit is not read.
ei::AttachedFileReader FilesBeside(const std::string& json_path) {
    size_t slash = json_path.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : json_path.substr(0, slash + 1);
    return [folder](const std::string& path, size_t max_bytes) {
        bool whole = !path.empty() &&
                     (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
        std::string at = whole ? path : folder + path;
        ei::AttachedFile file;
        std::optional<uint64_t> size = files::FileSize(at);
        if (!size || files::IsDirectory(at)) return file;
        if (*size > max_bytes) {
            file.status = ei::AttachedFile::Status::TooLarge;
            return file;
        }
        if (files::ReadAll(at, file.bytes) == files::ReadResult::Read)
            file.status = ei::AttachedFile::Status::Read;
        return file;
    };
}

// DATEI.json read over the seller settings; its problems on stderr, status 1, when it cannot be
// written.
std::optional<ei::Prepared> Prepared(NumberSource& source, const Invocation& call,
                                     const char* refused) {
    const std::string& json_path = call.operands[0];
    ei::Prepared prepared = PrepareEInvoice(source, ReadInput(json_path), ProfileOf(call),
                                            SyntaxOf(call), FilesBeside(json_path));
    if (prepared.Ok()) return prepared;
    std::cerr << "vexo: " << prepared.ProblemsText() << '\n' << refused << '\n';
    return std::nullopt;
}

// The plain form and --ersetzen: DATEI.json under a new number, or under NUMMER issued before.
int Write(const Invocation& call, bool replace) {
    const std::string file = call.operands[0];
    EInvoiceRequest r;
    r.range = call.Value("--range", kStandardRange);
    r.number = call.Value("--nummer");
    r.folder = call.Value("--ordner", ".");
    r.replace = replace;
    r.reason = call.Value("--grund");
    std::string pdf = call.Value("--pdf");
    if (!pdf.empty()) r.pdf = ReadInput(pdf);
    auto source = OpenNumberSource();
    std::optional<ei::Prepared> prepared =
        Prepared(*source, call, "Es wurde keine Nummer vergeben und nichts geschrieben.");
    if (!prepared) return 1;
    r.again = [&](const std::string& number) {
        return "Schreiben Sie sie erneut mit: vexo erechnung " + ArgumentText(file) + " --nummer " +
               ArgumentText(number) + " --ordner " + ArgumentText(r.folder);
    };
    EInvoiceIssued issued = IssueEInvoice(*source, *prepared, r);
    std::cout << issued.path << '\n';
    if (!issued.pdf_path.empty()) std::cout << issued.pdf_path << '\n';
    return 0;
}

}  // namespace

int WriteEInvoice(const Invocation& call) {
    if (call.Has("--range") && call.Has("--nummer"))
        return UsageError(
            call,
            "--range und --nummer schließen einander aus: --nummer nimmt eine vergebene "
            "Nummer, --range zieht eine neue.");
    return Write(call, false);
}

int ReplaceEInvoice(const Invocation& call) {
    return Write(call, true);
}

int CheckEInvoice(const Invocation& call) {
    auto source = OpenNumberSource();
    std::optional<ei::Prepared> prepared =
        Prepared(*source, call, "Diese Eingabe ergibt keine gültige E-Rechnung.");
    if (!prepared) return 1;
    std::cout << prepared->Summary();
    return 0;
}

// The credit note that cancels NUMMER's e-invoice, under a new number of the range.
int CancelEInvoice(const Invocation& call) {
    CreditNoteRequest r;
    r.number = call.operands[0];
    r.range = call.Value("--range", kStandardRange);
    r.reason = call.Value("--grund");
    r.folder = call.Value("--ordner", ".");
    auto source = OpenNumberSource();
    std::cout << vexo::CancelEInvoice(*source, r).path << '\n';
    return 0;
}

// The invoice XML that a received hybrid carries, byte for byte.
int ExtractEInvoice(const Invocation& call) {
    std::string xml = pdf::ExtractInvoice(ReadInput(call.operands[0]));
    std::cout.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    std::cout.flush();
    return 0;
}

std::string CheckProfile(const std::string& option, const std::string& value) {
    const ei::ProfileInfo* info = ei::ProfileOfWord(value);
    if (info && info->written) return "";
    return "Ungültiger Wert \"" + value + "\" für " + option + ". Erlaubt: " + ei::WrittenWords() +
           ".";
}

std::string CheckSyntax(const std::string& option, const std::string& value) {
    if (value == "cii" || value == "ubl") return "";
    return "Ungültiger Wert \"" + value + "\" für " + option + ". Erlaubt: cii, ubl.";
}

int Seller(const Invocation& call) {
    SellerTerms changes;
    for (const auto& [option, pair] : call.options) {
        size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0)
            return UsageError("\"" + pair + "\" ist keine Angabe der Form BT-ID=WERT.");
        changes[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    auto source = OpenNumberSource();
    SellerTerms terms = source->ReadSellerTerms();
    if (changes.empty()) {
        if (terms.empty())
            std::cout << "Es sind noch keine Angaben zum Rechnungssteller gesetzt "
                         "(vexo rechnungssteller --set BT-27=…).\n";
        for (const auto& [term, value] : terms) std::cout << term << '=' << value << '\n';
        return 0;
    }
    // The settings as they would be, checked as a whole; refused, nothing is written.
    SellerChange change = CheckSellerChange(terms, changes);
    if (!change.problems.empty()) {
        std::cerr << "vexo: " << SellerRefusalText(change.problems) << '\n';
        return 1;
    }
    source->SaveSellerTerms(changes);
    for (const auto& [term, value] : changes)
        std::cout << term << (value.empty() ? " gelöscht" : "=" + value) << '\n';
    return 0;
}

}  // namespace vexo::tool
