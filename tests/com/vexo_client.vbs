' A script client of Vexo.VexoClass. Wine's cscript swallows errors and exits 0, so every
' step checks Err itself and the harness looks for the last line "VEXO-CLIENT-END".
' Usage: cscript //nologo vexo_client.vbs draw|fail|void|ranges|einvoice [FOLDER]
'        cscript //nologo vexo_client.vbs receive INVOICE NOT-AN-INVOICE
Option Explicit
On Error Resume Next

Sub Report(name, value)
    WScript.Echo name & "=" & value
End Sub

Sub Check(step)
    If Err.Number <> 0 Then
        Report "failed", step & ": " & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

' Text as JSON wants it, as the VBA example in docs/automation.md builds it from cells.
Function JsonText(ByVal s)
    s = Replace(s, "\", "\\"): s = Replace(s, """", "\""")
    JsonText = """" & Replace(s, vbLf, "\n") & """"
End Function

' Non-ASCII as <XX>, its code in the ANSI code page (1252), and line ends as |: the console's
' code page under Wine is not the script's. Wine's VBScript (8.0) has neither AscW nor ChrW, and
' does not read a function's own name: the text is built in a variable.
Function Escaped(s)
    Dim i, c, text
    text = ""
    For i = 1 To Len(s)
        c = Asc(Mid(s, i, 1))
        If c < 0 Then c = c + 256
        If c = 10 Then
            text = text & "|"
        ElseIf c > 126 Or c < 32 Then
            text = text & "<" & Hex(c) & ">"
        Else
            text = text & Mid(s, i, 1)
        End If
    Next
    Escaped = text
End Function

' An invoice of one line to a buyer, the seller from the settings; with or without BT-10.
Function InvoiceJson(withReference)
    Dim json
    json = "{"
    If withReference Then json = json & """BT-10"": " & JsonText("04011000-12345-34") & ", "
    json = json & """BT-72"": ""2025-02-28""" & _
           ", ""BG-7"": {""BT-44"": " & JsonText("K" & Chr(228) & "ufer AG") & _
           ", ""BT-49"": ""einkauf@kaeufer.example""" & _
           ", ""BG-8"": {""BT-50"": " & JsonText("Nebenstra" & Chr(223) & "e 2") & _
           ", ""BT-53"": ""20095"", ""BT-52"": ""Hamburg"", ""BT-55"": ""DE""}}" & _
           ", ""BG-25"": [{""BT-153"": " & JsonText("Beratung ""Umstellung""") & _
           ", ""BT-129"": ""2"", ""BT-130"": ""HUR"", ""BT-146"": ""100.00""" & _
           ", ""BT-151"": ""S"", ""BT-152"": ""19""}]}"
    InvoiceJson = json
End Function

Dim vexo, first, second, drawn, after, range, names, name, problems, path, result
Set vexo = CreateObject("Vexo.VexoClass")
Check "CreateObject"

Select Case WScript.Arguments(0)
Case "draw"
    first = vexo.ReadCounter
    Check "ReadCounter"
    second = vexo.ReadCounter
    Check "ReadCounter"
    drawn = vexo.SetCounter
    Check "SetCounter"
    after = vexo.ReadCounter
    Check "ReadCounter"
    Report "read", first
    Report "read again", second
    Report "drawn", drawn
    Report "read after", after
    Report "type", TypeName(drawn)
    Report "version", vexo.GetVersion
    Check "GetVersion"
Case "fail"
    drawn = vexo.SetCounter
    Report "number", Hex(Err.Number)
    Report "source", Err.Source
    Report "description", Err.Description
    Report "result", TypeName(drawn)
    Err.Clear
Case "void"
    ' VoidNumber is IVexoLedger's, reached by name on the same object.
    drawn = vexo.SetCounter
    Check "SetCounter"
    vexo.VoidNumber "RE-0017", "Testrechnung"
    Check "VoidNumber"
    Report "voided", "RE-0017"
    vexo.VoidNumber "RE-0017", "nochmal"
    Report "again", Hex(Err.Number)
    Report "again source", Err.Source
    Err.Clear
    vexo.VoidNumber "RE-0999", "unbekannt"
    Report "unknown", Hex(Err.Number)
    Err.Clear
    vexo.VoidNumber "RE-0018"
    Report "no reason", Hex(Err.Number)
    Err.Clear
    after = vexo.ReadCounter
    Check "ReadCounter"
    Report "read after", after
Case "ranges"
    ' IVexoLedger's range members by name; a variable is passed by reference.
    first = vexo.ReadNextNumber()
    Check "ReadNextNumber"
    Report "next", first
    drawn = vexo.DrawNumber
    Check "DrawNumber"
    Report "drawn", drawn
    range = "Standard"
    drawn = vexo.DrawNumber(range)
    Check "DrawNumber(range)"
    Report "drawn from Standard", drawn
    Report "next of Standard", vexo.ReadNextNumber("Standard")
    Check "ReadNextNumber(Standard)"
    names = ""
    For Each name In vexo.Ranges
        names = names & name & ";"
    Next
    Check "Ranges"
    Report "ranges", names
    drawn = vexo.DrawNumber("Angebot")
    Report "unknown", Hex(Err.Number)
    Report "unknown description", Err.Description
    Err.Clear
    Report "read after", vexo.ReadCounter
    Check "ReadCounter"
Case "einvoice"
    ' IVexoLedger's e-invoice members by name: checked, refused, written into FOLDER.
    problems = vexo.CheckEInvoice(InvoiceJson(False))
    Check "CheckEInvoice(bad)"
    Report "bad", Escaped(problems)
    problems = vexo.CheckEInvoice(InvoiceJson(True))
    Check "CheckEInvoice(good)"
    Report "good", "[" & Escaped(problems) & "] " & TypeName(problems)
    path = vexo.WriteEInvoice(InvoiceJson(False), "Standard", WScript.Arguments(1))
    Report "refused", Hex(Err.Number)
    Report "refused description", Escaped(Err.Description)
    Err.Clear
    path = vexo.WriteEInvoice(InvoiceJson(True), "Standard", WScript.Arguments(1))
    Check "WriteEInvoice"
    Report "written", path
    ' The credit note: refused where there is nothing to cancel, then written for the invoice,
    ' and refused for it a second time.
    path = vexo.CancelEInvoice("RE-0099", "Standard", "Test", WScript.Arguments(1))
    Report "cancel refused", Hex(Err.Number)
    Report "cancel refused description", Escaped(Err.Description)
    Err.Clear
    path = vexo.CancelEInvoice("RE-0017", "Standard", "Leistung nicht erbracht", WScript.Arguments(1))
    Check "CancelEInvoice"
    Report "cancelled", path
    path = vexo.CancelEInvoice("RE-0017", "Standard", "noch einmal", WScript.Arguments(1))
    Report "second credit note", Hex(Err.Number)
    Report "second credit note description", Escaped(Err.Description)
    Err.Clear
    path = vexo.CancelEInvoice("RE-0018", "Standard", "", WScript.Arguments(1))
    Report "credit note cancelled", Hex(Err.Number)
    Report "credit note cancelled description", Escaped(Err.Description)
    Err.Clear
    Report "read after", vexo.ReadCounter
    Check "ReadCounter"
Case "receive"
    ' ReceiveEInvoice by name: checked only, archived, the same again, a refusal.
    result = vexo.ReceiveEInvoice(WScript.Arguments(1), True)
    Check "ReceiveEInvoice(check only)"
    Report "checked", Escaped(result)
    result = vexo.ReceiveEInvoice(WScript.Arguments(1))
    Check "ReceiveEInvoice"
    Report "received", Escaped(result)
    result = vexo.ReceiveEInvoice(WScript.Arguments(1), False)
    Check "ReceiveEInvoice(again)"
    Report "again", Escaped(result)
    result = vexo.ReceiveEInvoice(WScript.Arguments(2))
    Report "refused", Hex(Err.Number)
    Report "refused description", Escaped(Err.Description)
    Err.Clear
    result = vexo.ReceiveEInvoice(WScript.Arguments(1), "vielleicht")
    Report "bad flag", Hex(Err.Number)
    Report "bad flag description", Escaped(Err.Description)
    Err.Clear
End Select
WScript.Echo "VEXO-CLIENT-END"
