' Drives TAVESK.OCX from VBScript as a script host does. Wine's VBScript has no ChrW or AscW, so
' Japanese text comes in from inputs.txt and goes out to vbs-results.txt, both UTF-16 files of
' Scripting.FileSystemObject; standard output is ASCII only and ends with DONE.
' Argument: the fixture folder.
Option Explicit

Const ForReading = 1
Const UnicodeFile = -1

Dim folder, fso, inputs, results, o
folder = WScript.Arguments(0)
Set fso = CreateObject("Scripting.FileSystemObject")
Set inputs = fso.OpenTextFile(folder & "\inputs.txt", ForReading, False, UnicodeFile)
Set results = fso.CreateTextFile(folder & "\vbs-results.txt", True, True)

Set o = CreateObject("TAVESK.TaveskCtrl.1")
WScript.Echo "new: szFullAddress=[" & o.szFullAddress & "] szPostCode=[" & o.szPostCode & "]"
If o.Initialize(folder & "\fixture.idx") Then
    WScript.Echo "Initialize=True"
Else
    WScript.Echo "Initialize=False"
End If

' Member names in any letter case; Japanese text round trip.
o.SZADDRESS1 = inputs.ReadLine
results.WriteLine "szAddress1=" & o.szaddress1
o.szPostCode = 1000001
WScript.Echo "szPostCode=" & o.SzPostCode

' Lookups: the fixture's address of 100-0001, and the municipalities of the second input.
results.WriteLine "GetAddress=" & o.GetAddress("100-0001")
results.WriteLine "AddressChoice=" & o.AddressChoice(inputs.ReadLine)
WScript.Echo "AddressChoice('')=" & (UBound(Split(o.AddressChoice(""), ",")) + 1) & " prefectures"

' Address to postal code, the third input.
o.szFullAddress = inputs.ReadLine
WScript.Echo "szFullAddress=[" & o.szFullAddress & "] szPostCode=" & o.szPostCode & " szBarcode=" & o.szBarcode
results.WriteLine "szAddress1=" & o.szAddress1
results.WriteLine "szAddress2=" & o.szAddress2

' A data file that ends inside a record: the call raises an error that says so.
Dim damaged
Set damaged = CreateObject("TAVESK.TaveskCtrl.1")
If damaged.Initialize(folder & "\damaged.idx") Then WScript.Echo "Initialize damaged=True"
On Error Resume Next
damaged.GetAddress "0600042"
If Err.Number <> 0 Then WScript.Echo "damaged: error, names the file: " & (InStr(Err.Description, "damaged.dat") > 0)
Err.Clear
On Error GoTo 0
damaged.szPostCode = "still usable"
WScript.Echo "damaged: szPostCode=" & damaged.szPostCode

' The members that type library 1.1 added: what holds a code, the office's name and the
' readings; the match level and the reading of the last resolution (the address above).
Dim code
For Each code In Array("1008994", "060-8661", "1000001", "1000009")
    WScript.Echo code & ": GetKind=" & o.GetKind(code)
    results.WriteLine code & ": " & o.GetOfficeName(code) & " " & o.GetOfficeKana(code) & " " & o.GetAddressKana(code)
Next
WScript.Echo "szMatch=" & o.szMatch
results.WriteLine "szKana=" & o.szKana
On Error Resume Next
o.szMatch = "x"
If Err.Number <> 0 Then WScript.Echo "szMatch put: error " & (Err.Number And &HFFFF&) & ", szMatch=" & o.szMatch
Err.Clear
On Error GoTo 0

On Error Resume Next
o.NoSuchMember
If Err.Number <> 0 Then WScript.Echo "unknown member: error"
Err.Clear
On Error GoTo 0

inputs.Close
results.Close
WScript.Echo "DONE"
