#include "seller_entries.h"

#include "einvoice_issue.h"
#include "number_source.h"
#include "platform.h"

namespace vexo::forms {

std::vector<einvoice::Profile> OfferedProfiles() {
    std::vector<einvoice::Profile> offered;
    for (const einvoice::ProfileInfo& p : einvoice::Profiles())
        if (p.written) offered.push_back(p.profile);
    return offered;
}

SellerEntries LoadSellerEntries() {
    SellerEntries e;
    std::unique_ptr<NumberSource> source = OpenNumberSource();
    for (const auto& [term, value] : source->ReadSellerTerms()) e.values[term] = value;
    // The switch as the dialog's box shows it: set or not.
    auto flag = e.values.find(kSmallBusinessTerm);
    if (flag != e.values.end()) {
        bool set = flag->second == "true" || flag->second == "1" || flag->second == "ja";
        if (set) flag->second = "true";
    }
    e.profile = DefaultProfile();
    e.hybrid_pdf = DefaultHybridPdf();
    e.note = source->SellerTermsKeptBy();
    e.read_only = !e.note.empty();
    return e;
}

bool SaveSellerEntries(const SellerEntries& loaded, const SellerEntries& entered) {
    // Read-only, the terms are the team's and stay as they are; the profile and the PDF switch
    // are this PC's own.
    if (loaded.read_only) {
        if (entered.profile != loaded.profile) SaveDefaultProfile(entered.profile);
        if (entered.hybrid_pdf != loaded.hybrid_pdf) SaveDefaultHybridPdf(entered.hybrid_pdf);
        return true;
    }
    SellerTerms current(loaded.values.begin(), loaded.values.end());
    SellerTerms changes;
    auto value = [](const SellerEntries& e, const std::string& term) {
        auto it = e.values.find(term);
        return it == e.values.end() ? std::string() : it->second;
    };
    std::vector<std::string> terms = {kMeansTerm, kSmallBusinessTerm};
    for (const SellerField& f : kSellerFields) terms.push_back(f.term);
    for (const std::string& term : terms)
        if (value(loaded, term) != value(entered, term)) changes[term] = value(entered, term);
    SellerChange change = CheckSellerChange(current, changes);
    if (!change.problems.empty()) {
        CurrentPlatform().ShowMessage(SellerRefusalText(change.problems), MessageKind::Error);
        return false;
    }
    if (!changes.empty()) OpenNumberSource()->SaveSellerTerms(changes);
    if (entered.profile != loaded.profile) SaveDefaultProfile(entered.profile);
    if (entered.hybrid_pdf != loaded.hybrid_pdf) SaveDefaultHybridPdf(entered.hybrid_pdf);
    return true;
}

}  // namespace vexo::forms
