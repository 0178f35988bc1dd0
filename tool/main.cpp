// vexo: Vexo's numbering without Office, for scripts and for trying it out.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "data_lock.h"
#include "error.h"
#include "file_journal.h"
#include "files.h"
#include "issue_log.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "module_version.h"
#include "number_source.h"
#include "platform.h"
#include "range_commands.h"
#include "settings.h"
#include "team_commands.h"
#include "team_store.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: vexo [--app-data ORDNER] BEFEHL\n"
    "\n"
    "Befehle:\n"
    "  next [--range NAME]\n"
    "              zeigt die nächste Rechnungsnummer, ohne etwas zu ändern\n"
    "  draw [N] [--range NAME]\n"
    "              vergibt N Nummern (Vorgabe 1) und gibt jede auf einer Zeile aus\n"
    "  ranges      zeigt die Nummernbereiche: Name, nächste Nummer, Neubeginn, aktiv\n"
    "  range add NAME [OPTIONEN], range set NAME [OPTIONEN]\n"
    "              legt einen Nummernbereich an oder ändert ihn (vexo range --help)\n"
    "  log         zeigt das Logfile als Tabelle\n"
    "  check [--csv] [--rebuild]\n"
    "              prüft das Journal: Kette, doppelte Nummern, Lücken, Logfile;\n"
    "              --csv als Tabelle, --rebuild legt ein fehlendes Journal aus\n"
    "              vexolog.csv an; Status 0 nur bei unversehrter Kette ohne Doppelte\n"
    "  void NUMMER --reason TEXT\n"
    "              storniert eine vergebene Nummer mit Grund\n"
    "  export ORDNER [--from DATUM] [--to DATUM]\n"
    "              schreibt das Journal für die Betriebsprüfung (CSV, index.xml,\n"
    "              Prüfbericht); DATUM als TT.MM.JJJJ oder JJJJ-MM-TT"
    "  team ...    richtet den Team-Betrieb ein (vexo team --help)\n"
    "\n"
    "Optionen:\n"
    "  --app-data ORDNER  ORDNER statt des Anwendungsdatenordners des Benutzers;\n"
    "                     Vexos Dateien liegen dann in ORDNER/Ostrak/Vexo\n"
    "  --version          zeigt die Version\n"
    "  --help             zeigt diese Hilfe\n";

// The native platform, with messages on stderr and an optional application-data folder.
class ToolPlatform : public vexo::Platform {
public:
    std::string app_data;

    std::string AppDataFolder() override {
        return app_data.empty() ? native_->AppDataFolder() : app_data;
    }
    std::string LogonUserName() override { return native_->LogonUserName(); }
    vexo::LocalTime Now() override { return native_->Now(); }
    vexo::LocalTime UtcNow() override { return native_->UtcNow(); }
    std::string MachineName() override { return native_->MachineName(); }
    void ShowMessage(const std::string& text, vexo::MessageKind) override {
        std::cerr << text << '\n';
    }

private:
    std::unique_ptr<vexo::Platform> native_ = vexo::MakeNativePlatform();
};

void PrintLog() {
    std::vector<std::vector<std::string>> rows = {{"Vexo", "Datum", "Anwendung", "Benutzer"}};
    for (const auto& r : vexo::ReadIssueLog())
        rows.push_back({r.number, r.time, r.application, r.user});
    vexo::tool::PrintTable(rows);
}

int Usage() {
    std::cerr << kUsage;
    return 2;
}

int Refuse(const std::string& message) {
    std::cerr << "vexo: " << message << '\n';
    return 2;
}

int Check(const std::vector<std::string>& args) {
    bool csv = false, rebuild = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--csv")
            csv = true;
        else if (args[i] == "--rebuild")
            rebuild = true;
        else
            return Usage();
    }
    if (rebuild) {
        if (vexo::team::ReadTeamConfig())
            return Refuse("--rebuild gilt nur für das Journal der Dateien, nicht im Teambetrieb.");
        vexo::DataLock lock;
        bool missing = !vexo::files::Exists(vexo::journal::JournalPath());
        vexo::journal::FileJournal journal;
        journal.Open();
        std::cerr << (missing && !journal.empty()
                          ? "Journal aus vexolog.csv angelegt: " +
                                std::to_string(journal.state().last_sequence) +
                                " Einträge übernommen.\n"
                          : std::string("Das Journal besteht bereits; nichts übernommen.\n"));
    }
    vexo::journal::CheckReport report = vexo::OpenNumberSource()->Check();
    std::cout << (csv ? vexo::journal::FormatReportCsv(report)
                      : vexo::journal::FormatReport(report));
    return report.Passed() ? 0 : 1;
}

int Void(const std::vector<std::string>& args) {
    if (args.size() != 4 || args[2] != "--reason") return Usage();
    vexo::OpenNumberSource()->Void(args[1], args[3], "vexo");
    std::cout << "Die Nummer " << args[1] << " ist storniert.\n";
    return 0;
}

int Export(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[1].rfind("--", 0) == 0) return Usage();
    vexo::ExportPeriod period;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--from" && args[i] != "--to")) return Usage();
        auto day = vexo::journal::ParseDay(args[i + 1]);
        if (!day)
            return Refuse("\"" + args[i + 1] +
                          "\" ist kein Datum. Geben Sie es als TT.MM.JJJJ oder JJJJ-MM-TT an.");
        (args[i] == "--from" ? period.from : period.to) = day;
    }
    vexo::ExportResult result = vexo::OpenNumberSource()->Export(args[1], period);
    std::cout << result.entries << " Einträge exportiert:\n";
    for (const std::string& file : result.files) std::cout << "  " << file << '\n';
    if (!result.report.Passed())
        std::cout << "Achtung: Die Prüfung des Journals hat Fehler gefunden (siehe "
                  << vexo::journal::kExportReport << ").\n";
    return 0;
}

// A count for "draw": a whole number from 1 to 1,000,000.
bool ParseCount(const std::string& text, int& count) {
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return count >= 1 && count <= 1000000;
}

int Run(std::vector<std::string> args, ToolPlatform& platform) {
    if (args.size() >= 2 && args[0] == "--app-data") {
        platform.app_data = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "vexo " << vexo::GetModuleVersionText() << '\n';
        return 0;
    }
    // Team mode: the number range lives in a database server named in vexo.ini.
    if (command == "team") return vexo::tool::RunTeamCommand(args);
    if (command == "log") {
        int status = vexo::tool::RunInTeamMode(args);
        if (status >= 0) return status;
    }
    if (command == "check") return Check(args);
    if (command == "void") return Void(args);
    if (command == "export") return Export(args);
    if (command == "ranges") return vexo::tool::ListRanges(args);
    if (command == "range") return vexo::tool::RunRangeCommand(args);
    std::string range;
    if ((command == "next" || command == "draw") && !vexo::tool::TakeRangeOption(args, range))
        return 2;
    bool standard = range == vexo::kStandardRange;
    if (command == "next" && args.size() == 1) {
        auto source = vexo::OpenNumberSource();
        std::cout << (standard ? source->ReadNextNumber() : source->ReadNextNumberOf(range))
                  << '\n';
        return 0;
    }
    if (command == "log" && args.size() == 1) {
        PrintLog();
        return 0;
    }
    if (command == "draw" && args.size() <= 2) {
        int count = 1;
        if (args.size() == 2 && !ParseCount(args[1], count)) return Usage();
        vexo::files::CreateDirectories(vexo::GetDataFolder());
        auto source = vexo::OpenNumberSource();
        for (int i = 0; i < count; ++i)
            std::cout
                << (standard ? source->Draw("Makro ") : source->DrawFrom(range, "Makro ")).number
                << std::endl;
        return 0;
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    ToolPlatform platform;
    vexo::SetPlatform(&platform);
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc), platform);
    } catch (const std::exception& e) {
        std::cerr << "vexo: " << e.what() << '\n';
        return 1;
    }
}
