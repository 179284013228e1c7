; The uninstaller, Uninstall.exe in the installed folder, made before the installer, which
; carries it. Built by scripts/package-windows:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE Uninstall.nsi
; A program of its own rather than NSIS's built-in uninstaller: that one hands the work to a
; copy of itself in Temp and ends at once with exit code 0, whatever the copy then does, so a
; silent removal could not say that it failed. This one does the work itself and leaves only
; its own file to such a copy: exit code 0 when everything is removed, non-zero when nothing
; was (Melquiz running, Cancel), 3010 when a restart finishes the removal.

!include Common.nsh
!include FileFunc.nsh

Caption "Melquiz Uninstall"
VIAddVersionKey /LANG=0 FileDescription "Melquiz ${VERSION} Uninstall"
ShowInstDetails show

!define MUI_PAGE_HEADER_TEXT "Uninstalling Melquiz"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while Melquiz is removed from this computer."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Melquiz removed"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Melquiz has been removed from this computer."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Melquiz not removed"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Nothing was changed."
!define MUI_ABORTWARNING_TEXT "Stop removing Melquiz?"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Restart

Function .onInit
    SetShellVarContext all
    ${GetParameters} $0
    StrCpy $1 $0 9
    ${If} $1 == "/CLEANUP="
        StrCpy $1 $0 "" 9
        Call Cleanup
        Quit
    ${EndIf}
    ; What it removes is where it is.
    StrCpy $INSTDIR $EXEDIR
    ${IfNot} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONQUESTION "Remove Melquiz from this computer?$\r$\n$\r$\nYour Score.txt files are kept." /SD IDOK IDOK`
        SetErrorLevel 1 ; cancelled: nothing was changed
        Quit
    ${EndIf}
FunctionEnd

; The copy's work (see the end of the section): once the uninstaller that started it has ended,
; its file and then the folder $1 go; the copy itself, in Temp, goes at the next restart.
Function Cleanup
    SetSilent silent
    ${For} $2 1 100
        ClearErrors
        Delete "$1\Uninstall.exe"
        ${IfNotThen} ${Errors} ${|} ${Break} ${|}
        Sleep 100
    ${Next}
    ${If} ${FileExists} "$1\Uninstall.exe"
        Delete /REBOOTOK "$1\Uninstall.exe"
        RMDir /REBOOTOK "$1"
    ${Else}
        RMDir "$1"
    ${EndIf}
    Delete /REBOOTOK "$EXEPATH"
FunctionEnd

; Deletes FILE of the installed folder now, or else at the next restart.
!macro MelquizDelete FILE
    ClearErrors
    Delete "${FILE}"
    ${If} ${Errors}
        Delete /REBOOTOK "${FILE}"
        StrCpy $Restart 1
    ${EndIf}
!macroend

; Only what the installer made, each by name: a Score.txt or any other file a player left in
; the folder stays, and so does the folder then.
Section "Melquiz"
    !insertmacro MelquizNotRunning "stops the removal"
    ; The program first: should it have been started since, nothing else is gone either.
    ClearErrors
    Delete "$INSTDIR\Melquiz.exe"
    ${If} ${Errors}
        Abort "Melquiz.exe cannot be removed (is Melquiz running?): nothing was changed."
    ${EndIf}
    Delete "$SMPROGRAMS\Melquiz.lnk"
    !insertmacro MelquizDelete "$INSTDIR\MelquizStart.exe"
    !insertmacro MelquizDelete "$INSTDIR\README.txt"
    !insertmacro MelquizDelete "$INSTDIR\LICENSE.txt"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ${If} $Restart == 1
        RMDir /REBOOTOK "$INSTDIR"
        DetailPrint "Some files are removed at the next restart."
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONINFORMATION "Melquiz is removed; some of its files go at the next restart of the computer."
        ${EndIf}
        SetErrorLevel 3010 ; ERROR_SUCCESS_REBOOT_REQUIRED, as Windows' own installers say it
    ${EndIf}
SectionEnd

; A running program's file can be neither deleted nor (under Wine) moved: a copy of this one in
; Temp, started as this one closes, deletes it and then the folder.
Function .onInstSuccess
    GetTempFileName $0
    CopyFiles /SILENT "$EXEPATH" $0
    Exec '"$0" /CLEANUP=$INSTDIR'
FunctionEnd
