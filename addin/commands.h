#pragma once

// The add-in's commands, one entry each. The command bar, the ribbon XML, the ribbon's
// callbacks, the clicks' dispatch and the buttons' states are all derived from this table:
// a new command is one entry here plus its handler in TAddInModule.
#include <array>
#include <cstddef>

#include "addin_module.h"
#include "command_spec.h"

namespace vexo {

// In the command bar's order.
inline constexpr Command kCommands[] = {
    {&TAddInModule::acSave,
     &TAddInModule::acSaveExecute,
     &TAddInModule::adxRibbonTab1Controls1Controls0Controls0Click,
     {L"Speichern unter...", false, msoButtonAutomatic,
      L"Speichert das Dokument mit der Rechnungsnummer als Dateinamen", L"",
      L"{B9D4909A-61F6-403E-AD81-20260B75EBE0}", Picture::SaveDisk},
     {0, 0, "adxRibbonButton8C5B153EB84E4FAEBFBB83923A01C3FA", "Speichern", true, "S",
      "Speichern unter...", "Speichert das Dokument mit der Rechnungsnummer im Dateinamen",
      "vexoSave32", Picture::LargeSave},
     kEveryHost,
     EnableRule::OpenDocument},
    {&TAddInModule::acCallInsert,
     &TAddInModule::acCallInsertExecute,
     &TAddInModule::adxRibbonTab1Controls0Controls0Controls0Click,
     {L"Einfügen...", true, msoButtonIconAndCaption, L"Nächste Rechnungsnummer einfügen",
      L"Fügt die nächste Rechnungsnummer ein", L"{93114B42-5C5B-48E6-B872-57D595FA655E}",
      Picture::Hash},
     {1, 0, "adxRibbonButtonCEE2D128D81940E9B970ABAB598A8918", "Einfügen", true, "E",
      "Neue Rechnungsnummer einfügen", "Fügt eine Rechnungsnummer ein", "vexoInsert32",
      Picture::LargeInsert},
     kEveryHost,
     EnableRule::OpenDocument,
     &TAddInModule::acCallInsertExecute},
    {&TAddInModule::acOptions,
     &TAddInModule::acOptionsExecute,
     &TAddInModule::adxRibbonTab1Controls0Controls0Controls1Click,
     {L"Einstellungen...", true, msoButtonIcon, L"Formate und Einstellungen",
      L"Formate und Einstellungen", L"{E867CBA5-9521-4178-A3F2-8822A38B90C3}", Picture::Gear},
     {1, 1, "adxRibbonButton5739DE94ECA44E339E3B52E1828F22BA", "Einstellungen", false, "O",
      "Einstellungen", "Ändert die Einstellungen des Add-Ins wie etwa das Zählerformat",
      "vexoOptions16", Picture::Gear},
     kEveryHost,
     EnableRule::Always},
    {&TAddInModule::acLogfile,
     &TAddInModule::acLogfileExecute,
     &TAddInModule::adxRibbonTab1Controls1Controls0Controls2Click,
     {L"Logfile...", false, msoButtonAutomatic, L"", L"", L"{2B219C74-857E-4427-B981-A19E00717CA7}",
      Picture::Scroll},
     {1, 2, "adxRibbonButton912EEF6A0575407D8EE0444D2D4176E3", "Logfile", false, "L",
      "Logfile anzeigen", "Zeigt das Logfile der Rechnungsnummernvergabe", "vexoLogfile16",
      Picture::Scroll},
     kEveryHost,
     EnableRule::Always},
    {&TAddInModule::acInfoPathSettings,
     &TAddInModule::acInfoPathSettingsExecute,
     nullptr,
     {L"InfoPath...", true, msoButtonAutomatic, L"InfoPath Einstellungen",
      L"XML-Einstellungen InfoPath", L"{36756B03-9AE2-4C31-987C-5BB2B70564DB}",
      Picture::FolderDocument},
     {},
     HostBit(ohaInfoPath),
     EnableRule::Always},
    {&TAddInModule::acInfo,
     &TAddInModule::acInfoExecute,
     &TAddInModule::adxRibbonTab1Controls0Controls0Controls2Click,
     {L"Info...", true, msoButtonIcon, L"Über Vexo Freeware 2007 Add-In", L"Infos",
      L"{556A503E-F87A-4646-B8AD-B93B6629BF1A}", Picture::Info},
     {1, 3, "adxRibbonButton1C70D627216B485AAEB9CD77099F8D1E", "Über Vexo", false, "I", "Info",
      "Zeigt Informationen über das Vexo Add-In an", "vexoInfo16", Picture::Info},
     kEveryHost,
     EnableRule::Always},
    {&TAddInModule::acEInvoice,
     &TAddInModule::acEInvoiceExecute,
     nullptr,
     {L"E-Rechnung...", true, msoButtonAutomatic, L"E-Rechnung aus diesem Dokument erstellen",
      L"Schreibt die Rechnung dieses Dokuments als E-Rechnung (XML) neben das Dokument",
      L"{5E0C2B7D-4A61-4F0E-9C3B-8D27A1E5F604}", Picture::FolderDocument},
     {0, 1, "vexoERechnung", "E-Rechnung", true, "X", "E-Rechnung erstellen",
      "Prüft die Rechnung dieses Dokuments und schreibt sie als E-Rechnung (XML) neben das "
      "Dokument",
      "vexoEInvoice32", Picture::LargeSave},
     HostBit(ohaExcel) | HostBit(ohaWord),
     EnableRule::OpenDocument},
    {&TAddInModule::acEInvoicePdf,
     &TAddInModule::acEInvoicePdfExecute,
     nullptr,
     {L"E-Rechnung (PDF)...", false, msoButtonAutomatic,
      L"E-Rechnung als PDF/A-3 (ZUGFeRD) aus diesem Dokument erstellen",
      L"Schreibt die Rechnung dieses Dokuments als PDF/A-3 mit eingebetteter E-Rechnung (XML) "
      L"neben das Dokument",
      L"{0B7E3F52-98D4-4C1A-B6E5-3A9F2D81C740}", Picture::FolderDocument},
     {0, 2, "vexoERechnungPdf", "E-Rechnung (PDF)", true, "P", "E-Rechnung als PDF erstellen",
      "Prüft die Rechnung dieses Dokuments, exportiert es als PDF/A und schreibt die hybride "
      "E-Rechnung (ZUGFeRD) neben das Dokument, mit der XML daneben",
      "vexoEInvoicePdf32", Picture::LargeSave},
     HostBit(ohaExcel) | HostBit(ohaWord),
     EnableRule::OpenDocument},
    {&TAddInModule::acOpenEInvoice,
     &TAddInModule::acOpenEInvoiceExecute,
     nullptr,
     {L"E-Rechnung öffnen...", false, msoButtonAutomatic,
      L"Empfangene E-Rechnung (XML oder PDF) öffnen, prüfen und archivieren",
      L"Öffnet eine empfangene E-Rechnung als neues Dokument mit ihrer Prüfung und archiviert sie",
      L"{6CE35470-E2B6-49D5-B0BA-0193A1D379C8}", Picture::FolderDocument},
     {0, 3, "vexoERechnungOeffnen", "E-Rechnung öffnen", false, "G", "E-Rechnung öffnen",
      "Öffnet eine empfangene E-Rechnung (XML oder hybride PDF) als neue Arbeitsmappe oder neues "
      "Dokument, mit den Befunden der Prüfung und dem Ergebnis, und archiviert sie",
      "vexoOpenEInvoice16", Picture::FolderDocument},
     HostBit(ohaExcel) | HostBit(ohaWord),
     EnableRule::Always},
};
inline constexpr int kCommandCount = static_cast<int>(std::size(kCommands));

// --- Derived from the table

namespace command_detail {

constexpr int CountBarButtons() {
    int n = 0;
    for (const Command& c : kCommands) n += c.HasBarButton();
    return n;
}

constexpr int CountRibbonGroups() {
    int groups = 0;
    for (const Command& c : kCommands)
        if (c.HasRibbonButton() && c.ribbon.group + 1 > groups) groups = c.ribbon.group + 1;
    return groups;
}

}  // namespace command_detail

// Command-bar buttons by index: the commands with one, in the table's order.
inline constexpr int kBarButtonCount = command_detail::CountBarButtons();
inline constexpr int kRibbonGroupCount = command_detail::CountRibbonGroups();

constexpr std::array<int, kRibbonGroupCount> RibbonButtonCounts() {
    std::array<int, kRibbonGroupCount> counts{};
    for (const Command& c : kCommands)
        if (c.HasRibbonButton() && c.ribbon.button + 1 > counts[c.ribbon.group])
            counts[c.ribbon.group] = c.ribbon.button + 1;
    return counts;
}
inline constexpr std::array<int, kRibbonGroupCount> kRibbonButtonCounts = RibbonButtonCounts();

// The table's index of the command with command-bar button `index`, of ribbon button
// (`group`, `button`), of the one run by `execute`; -1 when there is none.
constexpr int CommandOfBarButton(int index) {
    for (int i = 0, bar = 0; i < kCommandCount; ++i) {
        if (!kCommands[i].HasBarButton()) continue;
        if (bar++ == index) return i;
    }
    return -1;
}
constexpr int BarButtonOf(int command) {
    if (command < 0 || command >= kCommandCount || !kCommands[command].HasBarButton()) return -1;
    int bar = 0;
    for (int i = 0; i < command; ++i) bar += kCommands[i].HasBarButton();
    return bar;
}
constexpr int CommandOfRibbonButton(int group, int button) {
    for (int i = 0; i < kCommandCount; ++i)
        if (kCommands[i].HasRibbonButton() && kCommands[i].ribbon.group == group &&
            kCommands[i].ribbon.button == button)
            return i;
    return -1;
}
constexpr int CommandOf(Handler execute) {
    for (int i = 0; i < kCommandCount; ++i)
        if (kCommands[i].execute == execute) return i;
    return -1;
}

// Whether ribbon button (`group`, `button`) issues from a range (see Command::execute_from).
constexpr bool IsPerRangeRibbonButton(int group, int button) {
    int command = CommandOfRibbonButton(group, button);
    return command >= 0 && kCommands[command].PerRange();
}

// Whether command-bar button `index` issues from a range (see Command::execute_from).
constexpr bool IsPerRangeBarButton(int index) {
    int command = CommandOfBarButton(index);
    return command >= 0 && kCommands[command].PerRange();
}

constexpr CommandPair PairOf(int command) {
    const Command& c = kCommands[command];
    return {BarButtonOf(command), c.HasRibbonButton() ? c.ribbon.group : -1,
            c.HasRibbonButton() ? c.ribbon.button : -1};
}

// The command bar's and the ribbon's buttons as the glue shows them.
constexpr std::array<BarButtonSpec, kBarButtonCount> BarButtons() {
    std::array<BarButtonSpec, kBarButtonCount> buttons{};
    for (int i = 0; i < kBarButtonCount; ++i) buttons[i] = kCommands[CommandOfBarButton(i)].bar;
    return buttons;
}
constexpr int CountRibbonButtons() {
    int n = 0;
    for (const Command& c : kCommands) n += c.HasRibbonButton();
    return n;
}
constexpr std::array<RibbonButtonSpec, CountRibbonButtons()> RibbonButtons() {
    std::array<RibbonButtonSpec, CountRibbonButtons()> buttons{};
    int n = 0;
    for (const Command& c : kCommands)
        if (c.HasRibbonButton()) buttons[n++] = c.ribbon;
    return buttons;
}

}  // namespace vexo
