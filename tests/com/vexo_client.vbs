' A script client of Vexo.VexoClass. Wine's cscript swallows errors and exits 0, so every
' step checks Err itself and the harness looks for the last line "VEXO-CLIENT-END".
' Usage: cscript //nologo vexo_client.vbs draw|fail|void|ranges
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

Dim vexo, first, second, drawn, after, range, names, name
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
End Select
WScript.Echo "VEXO-CLIENT-END"
