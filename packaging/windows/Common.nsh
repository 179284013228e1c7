; What the installer (Melquiz.nsi) and the uninstaller (Uninstall.nsi) share.

!ifndef VERSION | STAGE | OUTFILE
    !error "Define VERSION, STAGE and OUTFILE (scripts/package-windows does)"
!endif

; The program is 64-bit, and so are these: they see the 64-bit Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh

!define PUBLISHER "Melquiz developers"
!define HOMEPAGE "https://www.example.org/melquiz"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Melquiz"

Name "Melquiz"
OutFile "${OUTFILE}"
BrandingText "Melquiz ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 ProductName "Melquiz"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "MIT License, ${PUBLISHER}"

!define MUI_ICON "${STAGE}\Melquiz.ico"
!define MUI_ABORTWARNING

; A file that cannot be written is never skipped: Retry or Cancel, and silently Cancel, so no
; run ends reporting success with an old file left in place.
AllowSkipFiles off

; Whether FILE in the installed folder is a program running now: Windows lets no one write to
; a running program's file, so opening it for writing fails (and changes nothing when it works).
!macro MelquizFileInUse FILE RESULT
    StrCpy ${RESULT} 0
    ${If} ${FileExists} "$INSTDIR\${FILE}"
        ClearErrors
        FileOpen $R9 "$INSTDIR\${FILE}" a
        ${If} ${Errors}
            StrCpy ${RESULT} 1
        ${Else}
            FileClose $R9
        ${EndIf}
    ${EndIf}
!macroend

; Stops, with nothing changed, while Melquiz runs from the installed folder: its files could be
; neither replaced nor removed. The player is asked to close it (Retry or Cancel); a silent run
; (/S) gives up at once and ends with a non-zero exit code.
!macro MelquizNotRunning WHAT
    ${Do}
        !insertmacro MelquizFileInUse Melquiz.exe $R8
        ${If} $R8 == 0
            !insertmacro MelquizFileInUse MelquizStart.exe $R8
        ${EndIf}
        ${IfThen} $R8 == 0 ${|} ${ExitDo} ${|}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Melquiz is running. Close it, then choose Retry.$\r$\n$\r$\nCancel ${WHAT}." /SD IDCANCEL IDCANCEL`
            Abort "Melquiz is running: nothing was changed."
        ${EndIf}
    ${Loop}
!macroend
