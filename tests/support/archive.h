#pragma once

// The files' archive of e-invoices as a test changes it behind Vexo's back.
#include <gtest/gtest.h>

#include <string>

#include "einvoice_ledger.h"
#include "files.h"

namespace vexo::testing {

// The record of `name` in the archive file changed in place: its content's first byte, or
// with `remove` its name's last character, so that the name is no longer there.
inline void ChangeArchived(const std::string& name, bool remove = false) {
    std::string bytes = files::ReadAll(ArchiveFilePath()).value_or("");
    auto records = ArchiveRecords(bytes);
    ASSERT_TRUE(records.count(name)) << name;
    size_t at = static_cast<size_t>(records[name].data() - bytes.data());
    if (remove) at -= 3;  // before the CR LF that ends the record's header
    bytes[at] = bytes[at] == 'X' ? 'Y' : 'X';
    ASSERT_TRUE(files::ReplaceAtomically(ArchiveFilePath(), bytes));
}

// The invoice number (BT-1) a CII XML carries: its document's own ID; "" for none.
inline std::string CiiInvoiceNumber(const std::string& xml) {
    size_t id = xml.find("<ram:ID>", xml.find("<rsm:ExchangedDocument>"));
    if (xml.find("<rsm:ExchangedDocument>") == std::string::npos || id == std::string::npos)
        return "";
    id += 8;
    return xml.substr(id, xml.find('<', id) - id);
}

// What the archive holds under `name`, "(fehlt)" for nothing.
inline std::string Archived(const std::string& name) {
    return ReadArchivedFile(name).value_or("(fehlt)");
}

}  // namespace vexo::testing
