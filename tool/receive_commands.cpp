#include "receive_commands.h"

#include <iostream>

#include "error.h"
#include "files.h"
#include "incoming.h"
#include "pdf/pdf.h"
#include "terms.h"

namespace vexo::tool {
namespace {

namespace ei = vexo::einvoice;

std::string Line(const ei::Problem& p) {
    std::string line = p.term;
    if (!p.name.empty()) line += " " + p.name;
    line += ": " + p.what;
    if (!p.value.empty()) line += " (Wert: „" + p.value + "“)";
    return line;
}

}  // namespace

int Receive(const Invocation& call) {
    const std::string& path = call.operands.at(0);
    std::string json_path;
    for (const auto& [option, value] : call.options)
        if (option == "--json") json_path = value;

    std::string bytes;
    if (files::ReadAll(path, bytes) != files::ReadResult::Read)
        throw Error("Die Datei " + path + " kann nicht gelesen werden.");
    // A hybrid PDF carries the invoice as an embedded file.
    if (bytes.rfind("%PDF-", 0) == 0) bytes = pdf::ExtractInvoice(bytes);

    ei::IncomingInvoice invoice = ei::ReadInvoiceXml(bytes);
    if (!invoice.Ok()) {
        std::cerr << "vexo: " << path << " kann nicht gelesen werden:\n";
        for (const ei::Problem& p : invoice.problems) std::cerr << Line(p) << '\n';
        return 1;
    }
    if (!invoice.profile) {
        std::cerr << "vexo: " << path << ": die Spezifikationskennung (BT-24) „"
                  << invoice.specification << "“ ist keine, die Vexo kennt.\n";
        return 1;
    }
    std::cout << path << ": " << invoice.profile->label << ", "
              << (invoice.syntax == ei::Syntax::Ubl
                      ? (invoice.credit_note ? "UBL CreditNote" : "UBL Invoice")
                      : "CII")
              << ", Rechnung " << ei::TopValue(invoice.root, "BT-1") << " vom "
              << ei::TopValue(invoice.root, "BT-2") << '\n';
    for (const std::string& unread : invoice.unread)
        std::cout << "nicht gelesen (kein Geschäftsbegriff): " << unread << '\n';

    if (!json_path.empty()) {
        if (!files::ReplaceAtomically(json_path, ei::IncomingJson(invoice)))
            throw Error("Die Datei " + json_path + " kann nicht geschrieben werden.");
        std::cout << json_path << '\n';
    }
    std::vector<ei::Problem> problems = ei::CheckIncoming(invoice, invoice.profile->profile);
    if (problems.empty()) {
        std::cout << "Die Rechnung besteht die Prüfung nach " << invoice.profile->label << ".\n";
        return 0;
    }
    std::cerr << "vexo: Die Rechnung besteht die Prüfung nach " << invoice.profile->label
              << " nicht:\n";
    for (const ei::Problem& p : problems) std::cerr << Line(p) << '\n';
    return 1;
}

}  // namespace vexo::tool
