#pragma once

// An e-invoice's input of one line at 19 %, the seller in the input itself and no BT-2 (the XML
// is dated by its number's entry): what the tests of issuing, cancelling and the log viewer
// start from.
namespace vexo::testing {

inline constexpr char kOneLineInvoice[] = R"({
  "BT-10": "04011000-12345-34",
  "BT-20": "Zahlbar innerhalb von 14 Tagen ohne Abzug.",
  "BT-72": "2027-02-26",
  "BG-4": {"BT-27": "Muster Beratung GmbH", "BT-31": "DE123456789",
           "BT-34": "rechnung@muster.de",
           "BG-5": {"BT-35": "Hauptstraße 1", "BT-37": "Berlin", "BT-38": "10115", "BT-40": "DE"},
           "BG-6": {"BT-41": "Max Muster", "BT-42": "+49 30 123456", "BT-43": "max@muster.de"}},
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-16": {"BT-81": "58", "BG-17": [{"BT-84": "DE02120300000000202051"}]},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]
})";

}  // namespace vexo::testing
