// vexo: Vexo's numbering without Office, for scripts and for trying it out.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "console.h"
#include "counter.h"
#include "error.h"
#include "files.h"
#include "issue_log.h"
#include "module_version.h"
#include "platform.h"
#include "settings.h"
#include "team_commands.h"

namespace {

constexpr const char* kUsage =
    "Aufruf: vexo [--app-data ORDNER] [--utf8] BEFEHL\n"
    "\n"
    "Befehle:\n"
    "  next        zeigt die nächste Rechnungsnummer, ohne etwas zu ändern\n"
    "  draw [N]    vergibt N Nummern (Vorgabe 1) und gibt jede auf einer Zeile aus\n"
    "  log         zeigt das Logfile als Tabelle\n"
    "  team ...    richtet den Team-Betrieb ein (vexo team --help)\n"
    "\n"
    "Optionen:\n"
    "  --app-data ORDNER  ORDNER statt des Anwendungsdatenordners des Benutzers;\n"
    "                     Vexos Dateien liegen dann in ORDNER/Ostrak/Vexo\n"
    "  --utf8             umgeleitete Ausgabe in UTF-8 statt in der Codepage der Konsole\n"
    "  --version          zeigt die Version\n"
    "  --help             zeigt diese Hilfe; vexo BEFEHL --help zeigt die des Befehls\n"
    "\n"
    "Rückgabewert: 0 erledigt, 1 Fehler (die Meldung steht auf stderr), 2 falscher Aufruf\n";

// "vexo COMMAND --help" for the commands without sub-commands.
struct CommandHelp {
    const char* command;
    const char* text;
};
constexpr CommandHelp kCommandHelp[] = {
    {"next",
     "Aufruf: vexo next\n"
     "Zeigt die nächste Rechnungsnummer (im Team-Betrieb die des Nummernkreises), ohne etwas\n"
     "zu ändern.\n"},
    {"draw",
     "Aufruf: vexo draw [N]\n"
     "Vergibt N Nummern (1 bis 1000000, Vorgabe 1), jede auf einer Zeile, und schreibt jede\n"
     "mit der Anwendung \"Makro\" ins Logfile.\n"},
    {"log",
     "Aufruf: vexo log\n"
     "Zeigt das Logfile (im Team-Betrieb das Team-Log) als Tabelle.\n"},
};

// The native platform, with messages on stderr and an optional application-data folder.
class ToolPlatform : public vexo::Platform {
public:
    std::string app_data;

    std::string AppDataFolder() override {
        return app_data.empty() ? native_->AppDataFolder() : app_data;
    }
    std::string LogonUserName() override { return native_->LogonUserName(); }
    vexo::LocalTime Now() override { return native_->Now(); }
    void ShowMessage(const std::string& text, vexo::MessageKind) override {
        std::cerr << text << '\n';
    }

private:
    std::unique_ptr<vexo::Platform> native_ = vexo::MakeNativePlatform();
};

size_t Width(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

void PrintLog() {
    std::vector<std::vector<std::string>> rows = {{"Vexo", "Datum", "Anwendung", "Benutzer"}};
    for (const auto& r : vexo::ReadIssueLog())
        rows.push_back({r.number, r.time, r.application, r.user});
    size_t widths[4] = {};
    for (const auto& row : rows)
        for (size_t i = 0; i < 4; ++i) widths[i] = std::max(widths[i], Width(row[i]));
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < 4; ++i) {
            line += row[i];
            if (i < 3) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << '\n';
    }
}

// A wrong command line: what is wrong, then the usage; status 2.
int Usage(const std::string& what) {
    std::cerr << "vexo: " << what << "\n\n" << kUsage;
    return 2;
}

// A count for "draw": a whole number from 1 to 1,000,000.
bool ParseCount(const std::string& text, int& count) {
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return count >= 1 && count <= 1000000;
}

// The options before the command; the rest of `args` is the command line. Returns a text
// that says what is wrong, empty when all is well.
std::string TakeOptions(std::vector<std::string>& args, ToolPlatform& platform, bool& utf8) {
    while (!args.empty()) {
        if (args[0] == "--utf8") {
            utf8 = true;
            args.erase(args.begin());
        } else if (args[0] == "--app-data") {
            if (args.size() < 2 || args[1].empty()) return "Nach --app-data fehlt der Ordner.";
            platform.app_data = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            break;
        }
    }
    return "";
}

int Run(std::vector<std::string> args) {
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
    const CommandHelp* help = nullptr;
    for (const auto& h : kCommandHelp)
        if (command == h.command) help = &h;
    if (!help) return Usage("Unbekannter Befehl \"" + command + "\".");
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << help->text;
        return 0;
    }
    if (command == "draw") {
        int count = 1;
        if (args.size() > 2) return Usage("Zu viele Angaben nach \"draw\": \"" + args[2] + "\".");
        if (args.size() == 2 && !ParseCount(args[1], count))
            return Usage("Die Anzahl \"" + args[1] + "\" ist keine ganze Zahl von 1 bis 1000000.");
    } else if (args.size() > 1) {
        return Usage("Zu viele Angaben nach \"" + command + "\": \"" + args[1] + "\".");
    }
    int status = vexo::tool::RunInTeamMode(args);
    if (status >= 0) return status;
    if (command == "next") {
        std::cout << vexo::ReadNextNumber() << '\n';
    } else if (command == "log") {
        if (!vexo::files::Exists(vexo::LogPath()))
            std::cout << "Es gibt noch kein Logfile (" << vexo::LogPath() << ").\n";
        else
            PrintLog();
    } else {
        int count = 1;
        if (args.size() == 2) ParseCount(args[1], count);
        vexo::files::CreateDirectories(vexo::GetDataFolder());
        for (int i = 0; i < count; ++i) std::cout << vexo::DrawNumber("Makro ") << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ToolPlatform platform;
    vexo::SetPlatform(&platform);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool utf8 = false;
    std::string wrong = TakeOptions(args, platform, utf8);
    vexo::tool::InstallConsoleOutput(utf8);
    int status;
    try {
        if (!wrong.empty())
            status = Usage(wrong);
        else if (args.empty())
            status = Usage("Es fehlt der Befehl.");
        else
            status = Run(args);
    } catch (const std::exception& e) {
        std::cerr << "vexo: " << e.what() << '\n';
        status = 1;
    }
    vexo::tool::FlushConsoleOutput();
    return status;
}
