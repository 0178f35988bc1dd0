// Custom actions of the packages. notice tells, without stopping the installation, that Vexo
// needs Excel, Word or InfoPath: a message box in an interactive installation, a log line in a
// silent one. The refusals stop it with the error message that the package holds in a property.
// refuseTeamProperties refuses team properties in a per-user install or with a password,
// refusePdfA the property PDFA per user or with another value than 1.
function notice() {
    var informationBox = 0x03000000 | 0x40;  // INSTALLMESSAGE_USER, MB_OK | MB_ICONINFORMATION
    var record = Session.Installer.CreateRecord(0);
    record.StringData(0) =
        "Auf diesem Computer wurde kein Microsoft Office gefunden. Vexo wird installiert, " +
        "arbeitet aber erst in Excel, Word oder InfoPath (ab Office 2000): Installieren Sie " +
        "Office, dann erscheint Vexo dort beim n\u00e4chsten Start.";
    Session.Message(informationBox, record);
    return 1;  // success
}

function refuse(property) {
    var errorBox = 0x01000000;  // INSTALLMESSAGE_ERROR
    var record = Session.Installer.CreateRecord(0);
    record.StringData(0) = Session.Property(property);
    Session.Message(errorBox, record);
    return 3;  // failure: the installation ends
}

function refuseBitness() {
    return refuse("VEXO_REFUSAL_BITNESS");
}

function refuseDowngrade() {
    return refuse("VEXO_REFUSAL_DOWNGRADE");
}

// TEAMCONNECTION and TEAMRANGE: only per machine, and never with a password.
function refuseTeamProperties() {
    if (!Session.Property("ALLUSERS")) return refuse("VEXO_REFUSAL_PER_USER");
    if (/(^|[;\s])(pwd|password)\s*=/i.test(Session.Property("TEAMCONNECTION")))
        return refuse("VEXO_REFUSAL_PASSWORD");
    return 1;
}

// PDFA=1: Office's machine policy, so only per machine; any other value is a typing error.
function refusePdfA() {
    if (!Session.Property("ALLUSERS")) return refuse("VEXO_REFUSAL_PDFA_PER_USER");
    if (Session.Property("PDFA") != "1") return refuse("VEXO_REFUSAL_PDFA_VALUE");
    return 1;
}
