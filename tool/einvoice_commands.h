#pragma once

#include <string>

#include "command_line.h"

namespace vexo::tool {

// The forms of "vexo erechnung": writes an e-invoice (DATEI.json), checks one without drawing
// (--pruefen), replaces one (--ersetzen), cancels one by a credit note (--storno) and prints
// the XML a hybrid carries (--auslesen).
int WriteEInvoice(const Invocation& call);
int CheckEInvoice(const Invocation& call);
int ReplaceEInvoice(const Invocation& call);
int CancelEInvoice(const Invocation& call);
int ExtractEInvoice(const Invocation& call);
// "vexo rechnungssteller [--set BT-ID=WERT …]".
int Seller(const Invocation& call);

// The values --profil and --syntax take.
std::string CheckProfile(const std::string& option, const std::string& value);
std::string CheckSyntax(const std::string& option, const std::string& value);

}  // namespace vexo::tool
