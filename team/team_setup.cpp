// Setting up a PC: the checks and the test that `vexo team connect` and the connection
// dialog share.
#include <algorithm>
#include <cctype>

#include "error.h"
#include "number_format.h"
#include "team_store.h"

namespace vexo::team {

void RefusePassword(const std::string& connection) {
    std::string lower = connection;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string key : {"pwd", "password"}) {
        for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
            bool starts = at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ';
            size_t after = lower.find_first_not_of(' ', at + key.size());
            if (starts && after != std::string::npos && lower[after] == '=')
                throw Error(
                    "Die Verbindung enthält ein Kennwort; vexo.ini speichert keine Kennwörter im "
                    "Klartext. Verwenden Sie die Windows-Anmeldung (Trusted_Connection=yes), eine "
                    "ODBC-Datenquelle (DSN=...) oder für PostgreSQL die Datei pgpass.conf.");
        }
    }
}

std::string TestConnection(const TeamConfig& config) {
    TeamStore store(config);
    if (!store.TablesExist())
        return "Verbindung in Ordnung; die Team-Datenbank ist noch nicht eingerichtet "
               "(\"vexo team init\").";
    auto range = store.FindRange();
    if (!range)
        return "Verbindung in Ordnung; den Nummernkreis \"" + config.range +
               "\" gibt es noch nicht (\"vexo team init\").";
    return "Verbindung in Ordnung. Nächste Nummer im Nummernkreis \"" + config.range +
           "\": " + ComposeNumber(range->format, range->next_counter);
}

}  // namespace vexo::team
