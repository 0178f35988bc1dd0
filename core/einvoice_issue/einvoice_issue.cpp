#include "einvoice_issue.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <string_view>

#include "data_lock.h"
#include "einvoice/rules.h"
#include "error.h"
#include "file_names.h"
#include "files.h"
#include "pdf/pdf.h"
#include "platform.h"
#include "settings.h"
#include "settings_keys.h"
#include "sha256.h"

namespace vexo {
namespace {

namespace ei = einvoice;

std::string Day(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

int64_t MinutesOf(const LocalTime& t) {  // since 1970, by the civil calendar
    int y = t.year - (t.month <= 2);
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (t.month + (t.month > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    int64_t days = int64_t{era} * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    return (days * 24 + t.hour) * 60 + t.minute;
}

// BT-2: from the input, else the day of the number's issuing entry.
std::string IssueDateOf(const ei::Prepared& prepared, const LocalTime& issued) {
    std::string date = prepared.IssueDate();
    return date.empty() ? Day(issued) : date;
}

// The XML of `number` on `date`. Every XML written is judged by the official rules before it
// is bound.
std::string CheckedXml(const ei::Prepared& prepared, const std::string& number,
                       const std::string& date) {
    std::string xml = prepared.Xml(number, date);
    std::string refusal = ei::RulesRefusal(xml, ei::Info(prepared.profile).german_rules);
    if (!refusal.empty()) throw Error(refusal);
    return xml;
}

// The XML of the number its issuing entry holds.
std::string XmlOf(const ei::Prepared& prepared, const journal::Entry& issued) {
    return CheckedXml(prepared, issued.number, IssueDateOf(prepared, issued.local_time));
}

pdf::EmbedRequest EmbedRequestOf(const std::string& xml, ei::Profile profile) {
    pdf::EmbedRequest e;
    e.xml = xml;
    const ei::ProfileInfo& info = ei::Info(profile);
    e.file_name = info.attachment_name;
    e.conformance_level = info.conformance_level;
    Platform& p = CurrentPlatform();
    e.mod_date = p.Now();
    e.utc_offset_minutes = static_cast<int>(MinutesOf(e.mod_date) - MinutesOf(p.UtcNow()));
    return e;
}

// The files beside the document go into the folder in two steps around the binding: before
// it as "<number>.xml.tmp" (and ".pdf.tmp"), flushed, and after it renamed. A run cut off
// in between leaves the number bound and its files waiting under those names, never lost.
struct FolderFile {
    std::string path;     // <number>.xml or <number>.pdf
    std::string content;  // what it holds; empty once it is in place
};

// A temporary file of an earlier run, "<number>.xml.tmp" or "<number>.pdf.tmp".
struct Leftover {
    std::string number, path;  // path without ".tmp"
    bool pdf = false;
};

std::vector<Leftover> LeftoversIn(const std::string& folder) {
    std::vector<Leftover> found;
    for (const std::string& name : files::FilesIn(folder)) {
        for (std::string_view ending : {".xml.tmp", ".pdf.tmp"}) {
            if (name.size() <= ending.size() ||
                name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
                continue;
            found.push_back({name.substr(0, name.size() - ending.size()),
                             JoinPath(folder, name.substr(0, name.size() - 4)),
                             ending == ".pdf.tmp"});
        }
    }
    return found;
}

// The leftovers of runs cut off in the folder, under the data lock (every e-invoice writes its
// folder under it, so none is being written meanwhile): a file whose number is bound to exactly
// its content is put in place; one of a number that can no longer carry it is removed; one of
// a number drawn and still open waits for the same input to bind it. One of a number the
// ledger does not know is a run's cut off before its draw (the files write them before they
// draw) when its XML names that number, and goes; else it is not ours. Returns the number put
// in place that was drawn for `input`, if any: that run is finished here, not drawn again.
std::optional<EInvoiceIssued> SettleLeftovers(NumberSource& source, const std::string& folder,
                                              const std::string& input) {
    std::optional<EInvoiceIssued> finished;
    std::map<std::string, bool> drawn_never;  // by number: a leftover of ours never drawn
    for (const Leftover& left : LeftoversIn(folder)) {
        NumberRecord record = source.LookUpNumber(kStandardRange, left.number);
        if (!record.issued && !record.not_placed && !record.voided) {
            auto known = drawn_never.find(left.number);
            if (known == drawn_never.end()) {
                std::optional<std::string> xml =
                    files::ReadAll(JoinPath(folder, left.number + ".xml.tmp"));
                known = drawn_never
                            .emplace(left.number, xml && xml->find(">" + left.number + "</") !=
                                                             std::string::npos)
                            .first;
            }
            if (known->second) files::AbandonReplace(left.path);
            continue;
        }
        if (IsOpenDraw(record)) continue;
        std::optional<std::string> content = files::ReadAll(left.path + ".tmp");
        const journal::Entry* bound = record.einvoices.empty() ? nullptr : &record.einvoices.back();
        const std::string sha = content ? Sha256Hex(*content) : std::string();
        const bool in_place = bound && content &&
                              sha == (left.pdf ? bound->pdf_sha256 : bound->file_sha256) &&
                              files::CompleteReplace(left.path);
        if (!in_place) {
            files::AbandonReplace(left.path);
            continue;
        }
        if (input.empty() || !record.issued || record.issued->input_sha256 != input) continue;
        if (!finished) finished.emplace();
        finished->number = left.number;
        finished->finished_before = true;
        // One of the two may have been put in place before the run was cut off.
        finished->path = JoinPath(folder, FormFileName(left.number));
        if (!bound->pdf_file.empty()) finished->pdf_path = PdfNameOf(finished->path);
        if (!left.pdf) finished->xml = std::move(*content);
    }
    if (finished && finished->xml.empty())
        finished->xml = files::ReadAll(finished->path).value_or("");
    return finished;
}

// A number drawn for this e-invoice whose binding failed is voided with the failure as its
// reason, so that it stays explained.
[[noreturn]] void VoidDrawn(NumberSource& source, const std::string& number,
                            const EInvoiceRequest& r, const std::string& why) {
    try {
        source.Void(number, "E-Rechnung nicht verbucht: " + why, r.application);
    } catch (const std::exception& also) {
        throw Error("Die Nummer " + number +
                    " wurde vergeben, aber die E-Rechnung konnte nicht verbucht werden: " + why +
                    "\nAuch das Stornieren der Nummer schlug fehl: " + also.what() +
                    "\nStornieren Sie " + number + " mit \"vexo void " + number +
                    " --reason …\", sobald das möglich ist.");
    }
    throw Error("Die E-Rechnung konnte nicht verbucht werden: " + why +
                "\nDie dafür vergebene Nummer " + number +
                " ist mit diesem Grund storniert; es wurde keine Datei geschrieben.");
}

}  // namespace

std::string EInvoiceXml(const ei::Prepared& prepared, const NumberRecord& record,
                        const std::string& number) {
    if (!record.issued) return {};
    journal::Entry issued = *record.issued;
    issued.number = number;
    return XmlOf(prepared, issued);
}

ei::Prepared PrepareEInvoice(NumberSource& source, const std::string& json, ei::Profile profile,
                             ei::Syntax syntax, const ei::AttachedFileReader& read_file) {
    ei::Prepared prepared = ei::Prepare(json, source.ReadSellerTerms(), profile, syntax, read_file);
    prepared.input_sha256 = Sha256Hex(json);
    return prepared;
}

std::string EmbedEInvoice(const std::string& pdf_a, const std::string& xml, ei::Profile profile) {
    return pdf::EmbedInvoice(pdf_a, EmbedRequestOf(xml, profile));
}

bool IsHybridInput(const std::string& pdf) {
    try {
        pdf::HybridBase{pdf};
        return true;
    } catch (const pdf::NotPdfA&) {
        return false;
    }
}

std::string InputSha256(const ei::Prepared& prepared) {
    return prepared.input_sha256.empty() ? Sha256Hex(prepared.CanonicalJson())
                                         : prepared.input_sha256;
}

// The steps of an e-invoice, each once and in this order:
//   1. checked: the input (`prepared`), the hybrid's PDF opened and checked, the archive able
//      to hold it: a refusal here leaves the ledger as it was;
//   2. drawn: the number given, or the one drawn for this input before and never bound, or a
//      new one whose entry names the input's SHA-256 (so a crash after it leaves an open item
//      that the check names and the same input closes);
//   3. bound: the XML composed from the number's entry and embedded once (a new number's ahead
//      of its draw, outside the lock, and taken when the draw gives that number on that day,
//      else made again under the lock: the XML bound is always the one judged), and written
//      beside the document as <number>.xml.tmp (and .pdf.tmp), flushed; under the lock the
//      binding decides whether it is new, the same as on record or a replacement, archives it
//      and records the "E-Rechnung" entry. The files draw and bind a new number in one write
//      of the journal (DrawAndBind), so that there a crash leaves neither;
//   4. written: the temporary files renamed to <number>.xml (and <number>.pdf), the folder
//      flushed. A run cut off before that leaves them bound and waiting: the next run in the
//      folder puts them in place, and the same input again reports that number instead of
//      drawing another (SettleLeftovers).
// drawn -> voided: a number drawn for this e-invoice that stands but cannot be bound is voided
// with the failure as its reason.
// The folder is written under the data lock from the leftovers settled to the files renamed.
EInvoiceIssued IssueEInvoice(NumberSource& source, const ei::Prepared& prepared,
                             const EInvoiceRequest& r) {
    // 1. checked
    if (!prepared.Ok()) throw Error(prepared.ProblemsText());
    std::optional<pdf::HybridBase> base;
    if (r.pdf) {
        base.emplace(*r.pdf);
        source.CheckPdfArchive();
    }

    // 2. drawn (and 3. bound where the store does both at once)
    EInvoiceToBind bind;
    bind.range = r.range;
    bind.json = prepared.CanonicalJson();
    bind.replace = r.replace;
    bind.cancels = r.cancels;
    bind.cancelled = r.cancelled;
    bind.reason = r.reason;
    bind.application = r.application;
    EInvoiceIssued done;
    // A new number's XML composed, judged and embedded ahead of the draw, outside its lock, for
    // the number and day the draw gives as things stand; taken only when it gives exactly
    // those (else another process drew meanwhile, and it is made again under the lock).
    struct Ahead {
        std::string number, date, xml;
        std::optional<std::string> pdf;
    };
    std::optional<Ahead> ahead;
    std::vector<FolderFile> beside;  // written as .tmp before the binding
    // They are written in a thread of their own while the archive is written, and awaited
    // before the entry is recorded (before_recorded), so that both flushes go to the disk
    // together. The path that could not be written, else empty.
    std::future<std::string> writing;
    auto abandon = [&] {
        if (writing.valid()) writing.wait();
        writing = {};
        for (const FolderFile& f : beside) files::AbandonReplace(f.path);
        beside.clear();
    };
    auto await_written = [&] {
        if (!writing.valid()) return;
        const std::string failed = writing.get();
        if (failed.empty()) return;
        abandon();
        throw Error(failed + " kann nicht geschrieben werden. Es wurde nichts verbucht.");
    };
    // 3. bound: the XML composed from the number's entry and embedded, once, and written
    // beside the document as temporary files before the binding records it.
    auto compose = [&](const journal::Entry& issued) {
        bind.number = issued.number;
        const std::string date = IssueDateOf(prepared, issued.local_time);
        if (ahead && ahead->number == issued.number && ahead->date == date) {
            bind.xml = ahead->xml;
            bind.pdf = ahead->pdf;
        } else {
            bind.xml = CheckedXml(prepared, issued.number, date);
            if (base) bind.pdf = base->Embed(EmbedRequestOf(bind.xml, prepared.profile));
        }
        abandon();
        const std::string xml_path = JoinPath(r.folder, FormFileName(bind.number));
        beside.push_back({xml_path, bind.xml});
        if (bind.pdf) beside.push_back({PdfNameOf(xml_path), *bind.pdf});
        writing = std::async(std::launch::async, [&beside]() -> std::string {
            for (const FolderFile& f : beside)
                if (!files::PrepareReplace(f.path, f.content)) return f.path;
            return {};
        });
        bind.before_recorded = await_written;
        return bind;
    };
    std::optional<DataLock> lock;
    Bound bound;
    if (!r.number.empty()) {
        lock.emplace();
        SettleLeftovers(source, r.folder, {});
        NumberRecord record = source.LookUpNumber(r.range, r.number);
        bind.number = r.number;
        // A number never issued has no date to compose from: refused as binding refuses it.
        if (!record.issued) DecideBinding(record, bind, {});
        try {
            bound = source.BindEInvoice(compose(*record.issued));
        } catch (...) {
            abandon();
            throw;
        }
    } else {
        const std::string input = InputSha256(prepared);
        files::CreateDirectories(GetDataFolder());
        lock.emplace();
        if (std::optional<EInvoiceIssued> finished = SettleLeftovers(source, r.folder, input))
            return *finished;
        std::vector<journal::Entry> open = source.FindOpenDrawsFor(input);
        try {
            if (!open.empty()) {
                done.drawn_before = true;
                bound = source.BindEInvoice(compose(open.front()));
            } else {
                lock.reset();
                std::string next;
                try {
                    next = source.ReadNextNumberOf(r.range);
                } catch (const Error&) {
                    // the draw refuses the range in its own words
                }
                if (!next.empty()) {
                    Ahead a{next, IssueDateOf(prepared, CurrentPlatform().Now()), {}, {}};
                    // A refusal here leaves nothing drawn, as under the lock.
                    a.xml = CheckedXml(prepared, a.number, a.date);
                    if (base) a.pdf = base->Embed(EmbedRequestOf(a.xml, prepared.profile));
                    ahead = std::move(a);
                }
                lock.emplace();
                bound = source.DrawAndBind(r.range, r.application, input, compose);
            }
        } catch (const std::exception& failed) {
            abandon();
            // A number drawn for it that stands is voided with the failure as its reason.
            if (bind.number.empty() || !source.LookUpNumber(r.range, bind.number).issued) throw;
            VoidDrawn(source, bind.number, r, failed.what());
        }
    }

    await_written();  // where the binding found the XML on record and recorded nothing

    // 4. written
    done.number = bind.number;
    done.xml = bind.xml;
    done.again = bound.same;
    if (bound.same && r.pdf) {
        // The same e-invoice again: the PDF on record, not a new embedding of another time.
        std::optional<std::string> archived = source.ReadArchived(bound.entry).pdf;
        if (!archived || Sha256Hex(*archived) != bound.entry.pdf_sha256) {
            abandon();
            throw Error("Die archivierte PDF-Datei " + bound.entry.pdf_file + " der Nummer " +
                        bind.number +
                        " fehlt oder weicht von ihrer Prüfsumme im Journal ab; \"vexo "
                        "check\" nennt sie. Es wurde nichts verbucht.");
        }
        files::PrepareReplace(beside.back().path, *archived);  // a failure shows in the rename
    }
    for (size_t i = 0; i < beside.size(); ++i) {
        const std::string& path = beside[i].path;
        // The last one flushes the folder, for both.
        if (!files::CompleteReplace(path, i + 1 == beside.size()))
            throw Error("Die E-Rechnung " + bind.number +
                        " ist vergeben, archiviert und im Journal verbucht, aber " + path +
                        " kann nicht geschrieben werden." +
                        (r.again ? " " + r.again(bind.number) : ""));
    }
    done.path = beside.front().path;
    if (r.pdf) done.pdf_path = beside.back().path;
    // Again now that this run has drawn: a number that a run cut off had drawn without its
    // entry is on record since (as not placed), and its leftovers go.
    SettleLeftovers(source, r.folder, {});
    return done;
}

SellerChange CheckSellerChange(const SellerTerms& current, const SellerTerms& changes) {
    SellerChange c;
    c.after = current;
    for (const auto& [term, value] : changes) {
        if (value.empty())
            c.after.erase(term);
        else
            c.after[term] = value;
    }
    c.problems = ei::CheckSellerTerms(c.after);
    // A value checked as an invoice would check it (an IBAN's check digits): the problems an
    // otherwise empty invoice finds with the values given here.
    const ei::Prepared probe = ei::Prepare("{}", c.after, ei::Profile::XRechnung, ei::Syntax::Cii);
    for (const ei::Problem& p : probe.Problems()) {
        bool given = changes.count(p.term) && !changes.at(p.term).empty();
        bool known = std::any_of(c.problems.begin(), c.problems.end(),
                                 [&](const ei::Problem& q) { return q.term == p.term; });
        if (given && !p.value.empty() && !known) c.problems.push_back(p);
    }
    return c;
}

std::string SellerRefusalText(const std::vector<ei::Problem>& problems) {
    std::string text = "Die Angaben zum Rechnungssteller werden nicht gespeichert:\n";
    for (const ei::Problem& p : problems)
        text += "  " + p.term + " (" + p.name + ")" +
                (p.value.empty() ? "" : " \"" + p.value + "\"") + ": " + p.what + '\n';
    return text + "Es wurde nichts geändert.";
}

ei::Profile DefaultProfile() {
    // A word no written profile has (an older or edited file) means the default.
    const ei::ProfileInfo* info =
        ei::ProfileOfWord(Settings::Load().Get(setting::kEInvoiceProfile));
    return info && info->written ? info->profile : ei::Profile::XRechnung;
}

void SaveDefaultProfile(ei::Profile profile) {
    files::CreateDirectories(GetDataFolder());
    UpdateSettings([&](Settings& s) {
        s.Set(setting::kEInvoiceProfile, std::string(ei::Info(profile).word));
    });
}

bool DefaultHybridPdf() {
    return Settings::Load().Get(setting::kEInvoiceHybridPdf);
}

void SaveDefaultHybridPdf(bool hybrid) {
    files::CreateDirectories(GetDataFolder());
    UpdateSettings([&](Settings& s) { s.Set(setting::kEInvoiceHybridPdf, hybrid); });
}

}  // namespace vexo
