#include "einvoice_issue.h"

#include <algorithm>
#include <cstdio>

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

// The XML of the number, dated by its issuing entry unless the input gives BT-2.
std::string WriteOut(const EInvoiceRequest& r, const std::string& name, const std::string& number,
                     const std::string& bytes) {
    std::string path = JoinPath(r.folder, name);
    if (!files::ReplaceAtomically(path, bytes))
        throw Error("Die E-Rechnung " + number +
                    " ist vergeben, archiviert und im Journal verbucht, aber " + path +
                    " kann nicht geschrieben werden." + (r.again ? " " + r.again(number) : ""));
    return path;
}

// Draws a number from the range and binds the e-invoice to it. Should binding fail after the
// draw, the number is voided with the failure as its reason, so that it stays explained.
Bound DrawAndBind(NumberSource& source, const ei::Prepared& prepared, const EInvoiceRequest& r,
                  EInvoiceToBind& bind) {
    files::CreateDirectories(GetDataFolder());
    Drawn drawn = source.DrawFrom(r.range, r.application);
    bind.number = drawn.number;
    try {
        bind.xml = EInvoiceXml(prepared, source.LookUpNumber(r.range, drawn.number), drawn.number);
        if (r.pdf) bind.pdf = EmbedEInvoice(*r.pdf, bind.xml, prepared.profile);
        return source.BindEInvoice(bind);
    } catch (const std::exception& failed) {
        std::string why = failed.what();
        try {
            source.Void(drawn.number, "E-Rechnung nicht verbucht: " + why, r.application);
        } catch (const std::exception& also) {
            throw Error("Die Nummer " + drawn.number +
                        " wurde vergeben, aber die E-Rechnung konnte nicht verbucht werden: " +
                        why + "\nAuch das Stornieren der Nummer schlug fehl: " + also.what() +
                        "\nStornieren Sie " + drawn.number + " mit \"vexo void " + drawn.number +
                        " --reason …\", sobald das möglich ist.");
        }
        throw Error("Die E-Rechnung konnte nicht verbucht werden: " + why +
                    "\nDie dafür vergebene Nummer " + drawn.number +
                    " ist mit diesem Grund storniert; es wurde keine Datei geschrieben.");
    }
}

}  // namespace

std::string EInvoiceXml(const ei::Prepared& prepared, const NumberRecord& record,
                        const std::string& number) {
    std::string date = prepared.IssueDate();
    if (date.empty() && record.issued) date = Day(record.issued->local_time);
    if (!record.issued) return std::string();
    std::string xml = prepared.Xml(number, date);
    // Every XML written is judged by the official rules before it is bound.
    std::string refusal = ei::RulesRefusal(xml, prepared.profile == ei::Profile::XRechnung);
    if (!refusal.empty()) throw Error(refusal);
    return xml;
}

ei::Prepared PrepareEInvoice(NumberSource& source, const std::string& json, ei::Profile profile,
                             ei::Syntax syntax) {
    return ei::Prepare(json, source.ReadSellerTerms(), profile, syntax);
}

std::string EmbedEInvoice(const std::string& pdf_a, const std::string& xml, ei::Profile profile) {
    pdf::EmbedRequest e;
    e.xml = xml;
    const ei::ProfileInfo& info = ei::Info(profile);
    e.file_name = info.attachment_name;
    e.conformance_level = info.conformance_level;
    Platform& p = CurrentPlatform();
    e.mod_date = p.Now();
    e.utc_offset_minutes = static_cast<int>(MinutesOf(e.mod_date) - MinutesOf(p.UtcNow()));
    return pdf::EmbedInvoice(pdf_a, e);
}

bool IsHybridInput(const std::string& pdf) {
    try {
        (void)EmbedEInvoice(pdf, "<rsm:CrossIndustryInvoice/>", ei::Profile::Zugferd);
        return true;
    } catch (const pdf::NotPdfA&) {
        return false;
    }
}

EInvoiceIssued IssueEInvoice(NumberSource& source, const ei::Prepared& prepared,
                             const EInvoiceRequest& r) {
    if (!prepared.Ok()) throw Error(prepared.ProblemsText());
    // A PDF that cannot carry the invoice, or an archive that cannot hold it, is refused before
    // a number is drawn: the same embedding into memory, with the XML of a number not drawn.
    if (r.pdf) {
        (void)EmbedEInvoice(*r.pdf, prepared.Xml("0", "2000-01-01"), prepared.profile);
        source.CheckPdfArchive();
    }

    EInvoiceToBind bind;
    bind.range = r.range;
    bind.json = prepared.CanonicalJson();
    bind.replace = r.replace;
    bind.cancels = r.cancels;
    bind.reason = r.reason;
    bind.application = r.application;
    Bound bound;
    if (!r.number.empty()) {
        // A number issued before: its entry's date, refused as binding would refuse it.
        NumberRecord record = source.LookUpNumber(r.range, r.number);
        bind.number = r.number;
        bind.xml = EInvoiceXml(prepared, record, r.number);
        CheckBinding(record, bind, Sha256Hex(bind.xml));
        if (r.pdf) bind.pdf = EmbedEInvoice(*r.pdf, bind.xml, prepared.profile);
        bound = source.BindEInvoice(bind);
    } else {
        bound = DrawAndBind(source, prepared, r, bind);
    }
    EInvoiceIssued issued;
    issued.number = bind.number;
    issued.xml = bind.xml;
    issued.again = bound.same;
    issued.path = WriteOut(r, FormFileName(bind.number), bind.number, bind.xml);
    if (r.pdf) {
        // The same e-invoice again: the PDF on record, not a new embedding of another time.
        std::string pdf = bound.same ? std::string() : *bind.pdf;
        if (bound.same) {
            std::optional<std::string> archived = source.ReadArchived(bound.entry).pdf;
            if (!archived || Sha256Hex(*archived) != bound.entry.pdf_sha256)
                throw Error("Die archivierte PDF-Datei " + bound.entry.pdf_file + " der Nummer " +
                            bind.number +
                            " fehlt oder weicht von ihrer Prüfsumme im Journal ab; \"vexo "
                            "check\" nennt sie. Es wurde nichts verbucht.");
            pdf = std::move(*archived);
        }
        issued.pdf_path = WriteOut(r, PdfNameOf(FormFileName(bind.number)), bind.number, pdf);
    }
    return issued;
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
