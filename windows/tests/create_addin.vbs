' Creates the add-in by its ProgID, as a script host does, and calls AppCommand without an
' editor object (the add-in then carries nothing out and answers 0). cscript prints nothing
' for a failing script, so the script prints its own result, one line:
'   created, AppCommand 0            or            not created: <number> <description>
Option Explicit
Dim addin, result
On Error Resume Next
Set addin = CreateObject("ZAV_Parzello_17_00.Application")
If Err.Number <> 0 Then
  WScript.Echo "not created: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
result = addin.AppCommand(Nothing, "|START_DLG|", 0)
If Err.Number <> 0 Then
  WScript.Echo "AppCommand failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo "created, AppCommand " & result
