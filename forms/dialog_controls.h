// Control ids of the dialogs, shared by the windows and their tests.
#pragma once

namespace vexo::forms {

enum OptionsControl : int {
    kOptionsTextBefore = 101,
    kOptionsPrefix,
    kOptionsSep,
    kOptionsTextAfter,
    kOptionsCounter,
    kOptionsPadding,
    kOptionsLeadingText,
    kOptionsPreview,
    kOptionsOk,
    kOptionsPreviewButton,
    kOptionsHeadingText,
    kOptionsLabelTextBefore,
    kOptionsLabelPrefix,
    kOptionsLabelSep,
    kOptionsLabelTextAfter,
    kOptionsHeadingCounter,
    kOptionsLabelCounter,
    kOptionsLabelPadding,
    kOptionsLabelPreview,
    kOptionsTeam,          // "Team...": the team connection
    kOptionsRangesButton,  // "Bereiche »": shows the range list
    kOptionsHeadingRanges,
    kOptionsRanges,  // the list of ranges, "Standard" first
    kOptionsRangeNew,
    kOptionsRangeRename,
    kOptionsRangeActive,  // "Deaktivieren" or "Aktivieren" for the selected range
    kOptionsLabelRestart,
    kOptionsRestart,
    kOptionsLabelFirst,
    kOptionsFirst,
    kOptionsSeller,  // "Rechnungssteller...": the seller settings of e-invoices
    // the cancel button is IDCANCEL
};

enum LogfileControl : int {
    kLogfileList = 201,
    kLogfileFirst,
    kLogfilePrior,
    kLogfileNext,
    kLogfileLast,
    kLogfileVoid,   // "Stornieren...": the selected number
    kLogfileCheck,  // "Prüfen": the journal's check summary
    // "Schließen" is IDCANCEL
};

enum InfoPathControl : int {
    kInfoPathNameSpace = 301,
    kInfoPathPath,
    kInfoPathLabelNameSpace,
    kInfoPathSampleNameSpace,
    kInfoPathLabelPath,
    kInfoPathSamplePath,
    // "Speichern" is IDOK, "Abbrechen" IDCANCEL
};

enum AboutControl : int {
    kAboutTitle = 401,
    kAboutPurpose,
    kAboutLabelVersion,
    kAboutVersion,
    kAboutLabelRevision,
    kAboutRevision,
    kAboutNotes,
    kAboutContact,
    kAboutLink,
    // "Schließen" is IDCANCEL
};

enum TeamControl : int {
    kTeamLabelConnection = 501,
    kTeamConnection,
    kTeamLabelRange,
    kTeamRange,
    kTeamHint,
    kTeamTest,
    kTeamResult,
    // "Ok" is IDOK, "Abbrechen" IDCANCEL
};

enum VoidControl : int {
    kVoidLabelNumber = 601,
    kVoidNumber,
    kVoidLabelReason,
    kVoidReason,
    // "Stornieren" is IDOK, "Abbrechen" IDCANCEL
};

enum RangeNameControl : int {
    kRangeNameLabel = 801,
    kRangeName,
    // "Ok" is IDOK, "Abbrechen" IDCANCEL
};

enum SellerControl : int {
    kSellerHeadingCompany = 901,
    kSellerHeadingPayment,
    kSellerLabelMeans,
    kSellerMeans,  // payment means BT-81
    kSellerLabelProfile,
    kSellerProfile,            // the default profile
    kSellerSmallBusiness,      // "Kleinunternehmer"
    kSellerHybridPdf,          // "E-Rechnung" writes the hybrid PDF as well
    kSellerNote,               // the administrator's note in team mode
    kSellerSupplyOnIssueDate,  // "Leistungszeitpunkt=Rechnungsdatum"
    kSellerFieldFirst = 920,   // the edits of kSellerFields, in their order
    kSellerLabelFirst = 940,   // and their labels
    // "Ok" is IDOK, "Abbrechen" IDCANCEL
};

enum ReplaceControl : int {
    kReplaceQuestion = 901,
    kReplaceLabelReason,
    kReplaceReason,
    // "Ersetzen" is IDOK, "Abbrechen" IDCANCEL
};

enum CreditNoteControl : int {
    kCreditNoteLabelNumber = 1001,
    kCreditNoteNumber,
    kCreditNoteExplanation,
    kCreditNoteLabelRange,
    kCreditNoteRange,  // the range the credit note draws from
    kCreditNoteLabelReason,
    kCreditNoteReason,
    kCreditNoteLabelFolder,
    kCreditNoteFolder,  // where <Nummer>.xml is written
    // "Gutschrift schreiben" is IDOK, "Abbrechen" IDCANCEL
};

enum CheckControl : int {
    kCheckSummary = 701,
    // "Schließen" is IDCANCEL
};

}  // namespace vexo::forms
