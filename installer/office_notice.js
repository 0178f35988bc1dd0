// Custom action of the packages: tells, without stopping the installation, that Vexo needs
// Excel, Word or InfoPath. A message box in an interactive installation, a log line in a
// silent one.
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
