#pragma once

// Values read from Word and Excel turned into FILE.json's forms: decimals as "1234.5", dates
// as "YYYY-MM-DD". Each returns nullopt for a value that is not one.
#include <optional>
#include <string>

#include "document_fields.h"

namespace vexo::einvoice_document {

// Excel's serial day number in the 1900 date system: 1 is 1900-01-01, and 60 the
// 1900-02-29 that Excel counts although it never was (taken over from Lotus 1-2-3). Only
// whole days from 1 to 2958465 (9999-12-31).
std::optional<std::string> DateOfSerial(double serial);
// The same in the 1904 date system: 0 is 1904-01-01.
std::optional<std::string> DateOfSerial1904(double serial);

// The serial number of an ISO date "YYYY-MM-DD" in the workbook's date system (`date1904`:
// days from 1904-01-01), as Excel keeps a date cell; nullopt for no date or one Excel cannot
// hold.
std::optional<double> SerialOfDate(const std::string& iso, bool date1904);

// A decimal of FILE.json's form ("-1234.5") as a German reader writes it ("-1.234,50" with
// `min_decimals` 2); the decimals given are kept.
std::string GermanDecimal(const std::string& decimal, int min_decimals = 0);
// "2026-03-15" -> "15.03.2026"; anything else as it stands.
std::string GermanDate(const std::string& iso);

// A date typed as text: "15.03.2026", "15.3.2026" or "2026-03-15".
std::optional<std::string> DateOfText(const std::string& text);

// A decimal typed as text, German or English: "1.234,50 €", "1234.5", "19 %", "-3". A '.'
// followed only by groups of three digits separates thousands.
std::optional<std::string> DecimalOfText(const std::string& text);

// A number cell as it shows: Value2 rounded to the decimals of Range.Text ("0,30" shows two),
// never the binary double; "19 %" is 19 although Excel holds 0.19.
std::optional<std::string> DecimalOfCell(const SheetCell& cell);

// A date cell: its serial number (`date1904`: of the 1904 date system), or a date typed as text.
std::optional<std::string> DateOfCell(const SheetCell& cell, bool date1904 = false);

// A text cell: Value2 of a text, Range.Text of anything else (a postal code 01234 kept by its
// number format shows its zero).
std::string TextOfCell(const SheetCell& cell);

// A Word text without its end-of-cell mark (CR BEL) and trailing paragraph marks; inner
// paragraph marks and manual line breaks become line feeds.
std::string WordText(const std::string& text);

}  // namespace vexo::einvoice_document
