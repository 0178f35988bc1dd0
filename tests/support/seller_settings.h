#pragma once

// The seller settings the e-invoice tests give: enough for an e-invoice.
#include <string>
#include <vector>

namespace vexo::testing {

// The seller settings an e-invoice needs, as "vexo rechnungssteller --set" takes them.
inline const std::vector<std::string>& SellerTerms() {
    static const std::vector<std::string> kTerms = {"BT-27=Muster Beratung GmbH",
                                                    "BT-31=DE123456789",
                                                    "BT-34=rechnung@muster.de",
                                                    "BT-35=Hauptstraße 1",
                                                    "BT-37=Berlin",
                                                    "BT-38=10115",
                                                    "BT-40=DE",
                                                    "BT-41=Max Muster",
                                                    "BT-42=+49 30 123456",
                                                    "BT-43=max@muster.de",
                                                    "BT-81=58",
                                                    "BT-84=DE02120300000000202051"};
    return kTerms;
}

// "rechnungssteller" with every one of SellerTerms() set: the arguments after vexo's own.
inline std::vector<std::string> SellerSettingsArgs() {
    std::vector<std::string> args = {"rechnungssteller"};
    for (const std::string& term : SellerTerms()) args.insert(args.end(), {"--set", term});
    return args;
}

// The same seller as vexo.ini keeps it (section [Rechnungssteller]); the documents name no
// delivery date, so the seller's supply date is the invoice date.
inline std::string SellerSettingsIni() {
    std::string ini = "[Rechnungssteller]\r\n";
    for (const std::string& term : SellerTerms()) ini += term + "\r\n";
    return ini + "Leistungszeitpunkt=Rechnungsdatum\r\n";
}

}  // namespace vexo::testing
