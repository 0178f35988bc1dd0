#include "matrix.h"

#include <nlohmann/json.hpp>

namespace vexo::einvoice::testing {
namespace {

const char kBase[] = R"({
  "BT-10": "04011000-12345-34",
  "BT-20": "Zahlbar innerhalb von 14 Tagen ohne Abzug.",
  "BT-72": "2025-02-28",
  "BG-4": {"BT-27": "Muster Beratung GmbH", "BT-31": "DE123456789", "BT-34": "rechnung@muster.de",
           "BG-5": {"BT-35": "Hauptstraße 1", "BT-37": "Berlin", "BT-38": "10115", "BT-40": "DE"},
           "BG-6": {"BT-41": "Max Muster", "BT-42": "+49 30 123456", "BT-43": "max@muster.de"}},
  "BG-7": {"BT-44": "Käufer AG", "BT-49": "einkauf@kaeufer.de",
           "BG-8": {"BT-50": "Nebenstraße 2", "BT-53": "20095", "BT-52": "Hamburg", "BT-55": "DE"}},
  "BG-16": {"BT-81": "58", "BG-17": [{"BT-84": "DE02120300000000202051", "BT-86": "BYLADEM1001"}]},
  "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
             "BT-151": "S", "BT-152": "19"}]
})";

std::string Patch(const std::string& patch) {
    return BaseInvoice(patch);
}

// Whole cents, for the thousand lines.
std::string Cents(long long c) {
    std::string sign = c < 0 ? "-" : "";
    if (c < 0) c = -c;
    std::string frac = std::to_string(c % 100);
    return sign + std::to_string(c / 100) + "." + (frac.size() < 2 ? "0" : "") + frac;
}

MatrixCase ThousandLines() {
    nlohmann::json lines = nlohmann::json::array();
    long long net[2] = {0, 0};  // 19 %, 7 %
    for (int i = 0; i < 1000; ++i) {
        long long quantity = i % 7 + 1, price = (i * 37) % 10000 + 1;  // cents
        bool full = i % 2 == 0;
        lines.push_back({{"BT-153", "Artikel " + std::to_string(i + 1)},
                         {"BT-129", std::to_string(quantity)},
                         {"BT-130", "C62"},
                         {"BT-146", Cents(price)},
                         {"BT-151", "S"},
                         {"BT-152", full ? "19" : "7"}});
        net[full ? 0 : 1] += quantity * price;
    }
    // VAT per rate rounded half up in cents (all positive).
    long long vat19 = (net[0] * 19 + 50) / 100, vat7 = (net[1] * 7 + 50) / 100;
    long long total = net[0] + net[1];
    nlohmann::json patch = {{"BG-25", lines}};
    return {"thousand-lines",
            Patch(patch.dump()),
            {Cents(total),
             Cents(total),
             Cents(vat19 + vat7),
             Cents(total + vat19 + vat7),
             Cents(total + vat19 + vat7),
             {"S 19: " + Cents(net[0]) + " / " + Cents(vat19),
              "S 7: " + Cents(net[1]) + " / " + Cents(vat7)}}};
}

// A small generator of its own, so every platform draws the same invoices.
class Draw {
public:
    explicit Draw(unsigned seed) : state_(seed * 2654435761u + 1) {}
    unsigned Below(unsigned n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state_ >> 33) % n;
    }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    template <class T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }
    // A decimal with up to `decimals` places below `limit`.
    std::string Number(unsigned limit, unsigned decimals, bool negative = false) {
        std::string t = std::to_string(Below(limit));
        unsigned places = Below(decimals + 1);
        if (places) {
            t += ".";
            for (unsigned i = 0; i < places; ++i) t += static_cast<char>('0' + Below(10));
        }
        return negative && Chance(10) ? "-" + t : t;
    }

private:
    unsigned long long state_;
};

MatrixCase RandomInvoice(Draw& d, int n) {
    static const char* kCategories[] = {"S", "S", "S", "Z", "E", "AE", "K", "G", "O"};
    static const char* kRates[] = {"19", "7", "5.5", "16", "0"};
    static const char* kUnits[] = {"C62", "HUR", "KGM", "MTR", "H87", "DAY", "LS"};
    static const char* kMeans[] = {"58", "58", "59", "30", "10", "48", "42", "57", "49"};
    nlohmann::json j = nlohmann::json::parse(BaseInvoice());
    std::string category = d.Pick(kCategories);
    bool mixed = category == "S" && d.Chance(50);
    if (d.Chance(20)) j["BT-3"] = d.Chance(50) ? "381" : "384";
    if (d.Chance(60))
        j["BG-3"] = {{"BT-25", "RE-" + std::to_string(n)},
                     {"BT-26", "2025-01-0" + std::to_string(1 + d.Below(9))}};
    if (d.Chance(30)) j["BT-9"] = "2025-04-15";
    if (d.Chance(30)) j["BT-13"] = "PO <" + std::to_string(n) + "> & Co";
    if (d.Chance(20)) j["Kleinunternehmer"] = true, category = "E";
    if (d.Chance(30)) j["BG-4"]["BT-32"] = "12/345/67890";
    if (d.Chance(20)) j["BG-4"].erase("BT-31");
    if (d.Chance(30)) j["BG-4"]["BT-30"] = "HRB 1";
    if (d.Chance(30)) j["BG-7"]["BT-48"] = d.Chance(50) ? "FR12345678901" : "DE987654321";
    if (d.Chance(20)) j["BG-7"]["BG-8"]["BT-55"] = d.Chance(50) ? "CH" : "FR";
    if (d.Chance(30)) j["BG-15"] = {{"BT-77", "Lyon"}, {"BT-78", "69001"}, {"BT-80", "FR"}};
    if (d.Chance(20)) {
        j.erase("BT-72");
        j["BG-14"] = {{"BT-73", "2025-02-01"}, {"BT-74", "2025-02-28"}};
    }
    if (d.Chance(50)) j["BG-23"] = {{{"BT-118", category}, {"BT-120", "Befreit nach § 4 UStG"}}};
    std::string means = d.Pick(kMeans);
    j["BG-16"] = {{"BT-81", means}};
    if (means == "58" || means == "30" || (means == "42" && d.Chance(50)))
        j["BG-16"]["BG-17"] = {
            {{"BT-84", d.Chance(90) ? "DE02120300000000202051" : "DE02120300000000202052"}}};
    if (means == "59" || means == "49")
        j["BG-16"]["BG-19"] = {
            {"BT-89", "M-1"}, {"BT-90", "DE98ZZZ09999999999"}, {"BT-91", "DE89370400440532013000"}};
    if (means == "48") j["BG-16"]["BG-18"] = {{"BT-87", "1234"}};
    if (d.Chance(20)) j["BT-113"] = d.Number(50, 2);
    if (d.Chance(10)) j["BT-114"] = "0.0" + std::to_string(d.Below(10));

    nlohmann::json lines = nlohmann::json::array();
    unsigned count = 1 + d.Below(12);
    for (unsigned i = 0; i < count; ++i) {
        std::string cat = mixed && d.Chance(40) ? "S" : category;
        nlohmann::json line = {{"BT-153", "Posten " + std::to_string(i + 1)},
                               {"BT-129", d.Number(1000, 3, true)},
                               {"BT-130", d.Pick(kUnits)},
                               {"BT-146", d.Number(10000, 4)}};
        if (!j.contains("Kleinunternehmer") || d.Chance(10)) line["BT-151"] = cat;
        if (cat == "S")
            line["BT-152"] = mixed && d.Chance(50) ? "7" : (d.Chance(90) ? "19" : d.Pick(kRates));
        else if (cat != "O" && d.Chance(50))
            line["BT-152"] = "0";
        if (d.Chance(30))
            line["BT-149"] =
                d.Pick(kRates)[0] == '0' ? "1" : std::string(d.Chance(50) ? "10" : "100");
        if (d.Chance(20)) line["BG-27"] = {{{"BT-136", d.Number(10, 2)}, {"BT-139", "Rabatt"}}};
        if (d.Chance(20))
            line["BG-28"] = {
                {{"BT-142", d.Number(100, 2)}, {"BT-143", d.Number(20, 2)}, {"BT-145", "ABK"}}};
        if (d.Chance(15))
            line["BG-26"] = {{"BT-134", "2025-02-0" + std::to_string(1 + d.Below(9))}};
        lines.push_back(line);
    }
    j["BG-25"] = lines;
    if (d.Chance(30)) j["BG-20"] = {{{"BT-92", d.Number(20, 2)}, {"BT-97", "Treue"}}};
    if (d.Chance(30))
        j["BG-21"] = {
            {{"BT-100", d.Number(200, 2)}, {"BT-101", d.Number(10, 1)}, {"BT-104", "Fracht"}}};
    if (d.Chance(10))
        j["BG-21"] = {{{"BT-99", "5"}, {"BT-104", "Fracht"}, {"BT-102", "S"}, {"BT-103", "19"}}};
    return {"random-" + std::to_string(n), j.dump(1), {}};
}

}  // namespace

std::vector<MatrixCase> RandomInvoices(int count, unsigned seed) {
    Draw d(seed);
    std::vector<MatrixCase> out;
    for (int i = 0; i < count; ++i) out.push_back(RandomInvoice(d, i + 1));
    return out;
}

std::string BaseInvoice(const std::string& patch) {
    auto base = nlohmann::json::parse(kBase);
    base.merge_patch(nlohmann::json::parse(patch));
    return base.dump(2);
}

std::vector<MatrixCase> Matrix() {
    std::vector<MatrixCase> m = {
        {"standard-one-line",
         Patch("{}"),
         {"200.00", "200.00", "38.00", "238.00", "238.00", {"S 19: 200.00 / 38.00"}}},
        // 19 % and 7 %; line 2: 3.5 × 12.345 / 10 = 4.32075 → 4.32, − 0.50 + 5 % of 10.00;
        // document: − 10.00 at 19 %, + 4.90 shipping at 7 %.
        {"mixed-rates-allowances-charges",
         Patch(
             R"({"BG-20": [{"BT-92": "10.00", "BT-97": "Treuerabatt", "BT-95": "S", "BT-96": "19"}],
                   "BG-21": [{"BT-99": "4.90", "BT-104": "Versand", "BT-105": "FC", "BT-102": "S", "BT-103": "7"}],
                   "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", "BT-146": "100.00",
                              "BT-151": "S", "BT-152": "19"},
                             {"BT-153": "Fachbuch", "BT-154": "Gebunden", "BT-155": "FB-7", "BT-129": 3.5,
                              "BT-130": "C62", "BT-146": "12.345", "BT-149": "10", "BT-151": "S", "BT-152": 7,
                              "BG-27": [{"BT-136": "0.50", "BT-139": "Mengenrabatt"}],
                              "BG-28": [{"BT-142": "10.00", "BT-143": "5", "BT-144": "Verpackung"}]}]})"),
         {"204.32",
          "199.22",
          "36.75",
          "235.97",
          "235.97",
          {"S 19: 190.00 / 36.10", "S 7: 9.22 / 0.65"}}},
        // 3 × 0.335 = 1.005 → 1.01 (half a cent up); 19 % of 1.01 = 0.1919 → 0.19; 7 % of 0.50
        // = 0.035 → 0.04; rounding amount 0.01 makes 1.75 due.
        {"half-cents",
         Patch(R"({"BT-114": "0.01",
                   "BG-25": [{"BT-153": "Schraube", "BT-129": "3", "BT-130": "C62", "BT-146": "0.335",
                              "BT-151": "S", "BT-152": "19"},
                             {"BT-153": "Zeitung", "BT-129": "1", "BT-130": "C62", "BT-146": "0.50",
                              "BT-151": "S", "BT-152": "7"}]})"),
         {"1.51", "1.51", "0.23", "1.74", "1.75", {"S 19: 1.01 / 0.19", "S 7: 0.50 / 0.04"}}},
        // § 19 UStG: tax number and a registration instead of a VAT id, lines without category.
        {"small-business",
         Patch(R"({"Kleinunternehmer": true,
                   "BG-4": {"BT-31": null, "BT-32": "12/345/67890", "BT-30": "Kleingewerbe Berlin 4711"},
                   "BG-25": [{"BT-153": "Gartenpflege", "BT-129": "3", "BT-130": "HUR", "BT-146": "40"}]})"),
         {"120.00", "120.00", "0.00", "120.00", "120.00", {"E 0: 120.00 / 0.00"}}},
        {"exempt",
         Patch(R"({"BG-23": [{"BT-118": "E", "BT-120": "Steuerfrei nach § 4 Nr. 14 UStG"}],
                   "BG-25": [{"BT-153": "Physiotherapie", "BT-129": "10", "BT-130": "C62",
                              "BT-146": "50", "BT-151": "E"}]})"),
         {"500.00", "500.00", "0.00", "500.00", "500.00", {"E 0: 500.00 / 0.00"}}},
        {"zero-rated",
         Patch(R"({"BG-25": [{"BT-153": "Solarmodul", "BT-129": "2", "BT-130": "C62",
                              "BT-146": "40", "BT-151": "Z", "BT-152": "0"}]})"),
         {"80.00", "80.00", "0.00", "80.00", "80.00", {"Z 0: 80.00 / 0.00"}}},
        {"reverse-charge",
         Patch(R"({"BG-7": {"BT-48": "ATU12345678"},
                   "BG-25": [{"BT-153": "Bauleistung", "BT-129": "1", "BT-130": "C62",
                              "BT-146": "1000", "BT-151": "AE"}]})"),
         {"1000.00", "1000.00", "0.00", "1000.00", "1000.00", {"AE 0: 1000.00 / 0.00"}}},
        {"intra-community",
         Patch(
             R"({"BG-7": {"BT-48": "FR12345678901", "BG-8": {"BT-52": "Paris", "BT-53": "75001", "BT-55": "FR"}},
                   "BG-13": {"BG-15": {"BT-75": "Rue de Rivoli 1", "BT-77": "Paris", "BT-78": "75001", "BT-80": "FR"}},
                   "BG-25": [{"BT-153": "Maschine", "BT-129": "1", "BT-130": "C62",
                              "BT-146": "250", "BT-151": "K"}]})"),
         {"250.00", "250.00", "0.00", "250.00", "250.00", {"K 0: 250.00 / 0.00"}}},
        {"export",
         Patch(R"({"BG-7": {"BG-8": {"BT-52": "Zürich", "BT-53": "8001", "BT-55": "CH"}},
                   "BG-25": [{"BT-153": "Ersatzteil", "BT-129": "6", "BT-130": "C62",
                              "BT-146": "50", "BT-151": "G"}]})"),
         {"300.00", "300.00", "0.00", "300.00", "300.00", {"G 0: 300.00 / 0.00"}}},
        {"not-subject",
         Patch(R"({"BG-4": {"BT-31": null, "BT-30": "VR 12345 Nz"},
                   "BG-23": [{"BT-118": "O", "BT-120": "als gemeinnützig anerkannt"}],
                   "BG-25": [{"BT-153": "Seminar", "BT-129": "1", "BT-130": "C62",
                              "BT-146": "120", "BT-151": "O"}]})"),
         {"120.00", "120.00", "0.00", "120.00", "120.00", {"O 0: 120.00 / 0.00"}}},
        {"credit-note",
         Patch(R"({"BT-3": "381", "BG-3": {"BT-25": "RE-2025-0007", "BT-26": "2025-01-15"},
                   "BG-25": [{"BT-153": "Gutschrift Beratung", "BT-129": "2", "BT-130": "HUR",
                              "BT-146": "50", "BT-151": "S", "BT-152": "19"}]})"),
         {"100.00", "100.00", "19.00", "119.00", "119.00", {"S 19: 100.00 / 19.00"}}},
        // UBL-SR-45: a credit note with a due date and two accounts names the date once.
        {"credit-note-due-date-two-accounts",
         Patch(R"({"BT-3": "381", "BT-9": "2025-03-31",
                   "BG-3": [{"BT-25": "RE-2025-0007", "BT-26": "2025-01-15"}],
                   "BG-16": {"BT-81": "58", "BG-17": [{"BT-84": "DE02120300000000202051"},
                                                      {"BT-84": "DE02100100100006820101", "BT-85": "Zweitkonto"}]}})"),
         {"200.00", "200.00", "38.00", "238.00", "238.00", {"S 19: 200.00 / 38.00"}}},
        // The groups and references beyond the basic invoice: attachments, payee, tax
        // representative, several seller identifiers, gross price, item classification and
        // attributes, line references.
        {"every-group",
         Patch(R"({"BT-6": "USD", "BT-111": "41.80", "BT-11": "PR-1", "BT-12": "V-2025-3",
                   "BT-14": "AB-99", "BT-15": "WE-1", "BT-16": "LS-1", "BT-17": "LOS-3",
                   "BT-18": "OBJ-7", "BT-18-1": "AAA", "BT-19": "KST-4711",
                   "BG-4": {"BT-29": [{"BT-29": "LIEF-77"}, {"BT-29": "4000001123452", "BT-29-1": "0088"}],
                            "BT-30": "HRB 12345 B", "BT-30-1": "0204"},
                   "BG-7": {"BT-46": "KD-1", "BT-47": "HRB 999", "BT-47-1": "0204"},
                   "BG-10": {"BT-59": "Factoring GmbH", "BT-60": "FA-1", "BT-61": "HRB 777"},
                   "BG-11": {"BT-62": "Steuervertretung AG", "BT-63": "DE987654321",
                             "BG-12": {"BT-64": "Weg 1", "BT-66": "Köln", "BT-67": "50667", "BT-69": "DE"}},
                   "BG-13": {"BT-71": "4000001000005", "BT-71-1": "0088"},
                   "BG-24": [{"BT-122": "Anlage-1", "BT-123": "Stundennachweis",
                              "BT-125": "JVBERi0xLjQKJcfsj6IKMSAwIG9iago8PD4+CmVuZG9iagp0cmFpbGVyCjw8Pj4KJSVFT0YK",
                              "BT-125-1": "application/pdf", "BT-125-2": "stunden.pdf"},
                             {"BT-122": "Anlage-2", "BT-124": "https://example.com/anlage-2.pdf"}],
                   "BG-25": [{"BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR",
                              "BT-128": "AUF-1", "BT-128-1": "AAA", "BT-132": "10", "BT-133": "KST-1",
                              "BG-29": {"BT-146": "100", "BT-148": "110", "BT-147": "10"},
                              "BT-151": "S", "BT-152": "19",
                              "BT-156": "K-77", "BT-157": "4000001000012", "BT-157-1": "0160",
                              "BT-158": [{"BT-158": "72221000", "BT-158-1": "STI", "BT-158-2": "1"}],
                              "BT-159": "DE",
                              "BG-32": [{"BT-160": "Ebene", "BT-161": "Senior"}]}]})"),
         {"200.00", "200.00", "38.00", "238.00", "238.00", {"S 19: 200.00 / 38.00"}}},
        {"correction",
         Patch(
             R"({"BT-3": "384", "BT-25": "RE-2025-0007", "BT-26": "2025-01-15", "BT-9": "2025-03-31"})"),
         {"200.00", "200.00", "38.00", "238.00", "238.00", {"S 19: 200.00 / 38.00"}}},
        // SEPA direct debit; a paid amount; period instead of a delivery date.
        {"direct-debit-paid",
         Patch(
             R"({"BT-72": null, "BG-14": {"BT-73": "2025-01-01", "BT-74": "2025-01-31"}, "BT-113": "100.00",
                   "BG-16": {"BT-81": "59", "BG-17": null,
                             "BG-19": {"BT-89": "M-2025-1", "BT-90": "DE98ZZZ09999999999",
                                       "BT-91": "DE02120300000000202051"}}})"),
         {"200.00", "200.00", "38.00", "238.00", "138.00", {"S 19: 200.00 / 38.00"}}},
        {"notes-card-payment",
         Patch(R"({"BG-1": [{"BT-22": "Vielen Dank für Ihren Auftrag & Ihr <Vertrauen>."},
                            {"BT-21": "AAI", "BT-22": "Zweite Bemerkung"}],
                   "BG-16": {"BT-81": "48", "BG-17": null, "BG-18": {"BT-87": "1234", "BT-88": "Erika Muster"}}})"),
         {"200.00", "200.00", "38.00", "238.00", "238.00", {"S 19: 200.00 / 38.00"}}},
        // Every optional term Vexo writes, in every group, with text that needs escaping.
        {"every-optional-term",
         Patch(R"({"BT-72": null, "BT-13": "PO-4711 <A&B>", "BT-9": "2025-03-31",
                   "BG-1": [{"BT-21": "REG", "BT-22": "Registergericht Berlin \"HRB\" 1"}],
                   "BG-4": {"BT-28": "Muster & Söhne", "BT-29": "LIEF-77", "BT-30": "HRB 12345 B",
                            "BT-32": "12/345/67890", "BT-33": "Geschäftsführer: M. Muster",
                            "BG-5": {"BT-36": "Hinterhaus", "BT-162": "3. OG", "BT-39": "Berlin"}},
                   "BG-7": {"BT-45": "Käufer Handel", "BT-46": "K-1001", "BT-47": "HRB 999 HH",
                            "BG-8": {"BT-51": "Eingang B", "BT-163": "Lager 4", "BT-54": "Hamburg"},
                            "BG-9": {"BT-56": "Einkauf", "BT-57": "+49 40 987654", "BT-58": "einkauf@kaeufer.de"}},
                   "BG-13": {"BT-70": "Käufer AG Lager", "BT-72": "2025-02-20",
                             "BG-14": {"BT-73": "2025-02-01", "BT-74": "2025-02-28"},
                             "BG-15": {"BT-75": "Lagerweg 1", "BT-76": "Tor 3", "BT-165": "Rampe 2",
                                       "BT-77": "Hamburg", "BT-78": "20097", "BT-79": "Hamburg", "BT-80": "DE"}},
                   "BG-16": {"BT-82": "Überweisung", "BT-83": "RE-2025-0042 Kd 1001",
                             "BG-17": [{"BT-84": "DE02120300000000202051", "BT-85": "Muster Beratung GmbH", "BT-86": "BYLADEM1001"},
                                       {"BT-84": "DE89370400440532013000"}]},
                   "BG-20": [{"BT-93": "200.00", "BT-94": "2.5", "BT-92": "5.00", "BT-98": "95", "BT-97": "Skonto vorab"}],
                   "BG-21": [{"BT-100": "200.00", "BT-101": "1", "BT-105": "ABK", "BT-102": "S", "BT-103": "19"}],
                   "BG-22": {"BT-113": "0.00", "BT-114": "-0.01"},
                   "BG-25": [{"BT-126": "A-1", "BT-153": "Stornierte Stunden", "BT-127": "Laut Angebot 12", "BT-129": "-2", "BT-130": "HUR",
                              "BT-146": "0", "BT-151": "S", "BT-152": "19",
                              "BG-26": {"BT-134": "2025-02-03", "BT-135": "2025-02-04"}},
                             {"BT-126": "A-2", "BT-129": "4", "BT-130": "HUR", "BT-146": "50.00",
                              "BT-151": "S", "BT-152": "19", "BT-153": "Beratung", "BT-155": "BER-1",
                              "BG-26": {"BT-134": "2025-02-05"},
                              "BG-27": [{"BT-136": "1.00", "BT-140": "95"}],
                              "BG-28": [{"BT-141": "2.00", "BT-145": "ABK", "BT-144": "Anfahrt"}]}]})"),
         // Line 1: -2 × 0 = 0.00; line 2: 200 − 1 + 2 = 201.00; 106 = 201.00;
         // − 5.00 (2.5 % of 200) + 2.00 (1 % of 200) = 198.00; 19 %: 37.62; 235.62; − 0.01.
         {"201.00", "198.00", "37.62", "235.62", "235.61", {"S 19: 198.00 / 37.62"}}},
    };
    m.push_back(ThousandLines());
    return m;
}

}  // namespace vexo::einvoice::testing
