; The Windows installer: Melquiz.exe with its README and licence in Program Files\Melquiz, a Start
; menu shortcut for every user, and an entry in the system's list of installed programs.
; Built by scripts/package-windows:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE Melquiz.nsi
; where DIR holds Melquiz.exe, Melquiz.ico, README.txt and LICENSE.txt.

!ifndef VERSION | STAGE | OUTFILE
    !error "Define VERSION, STAGE and OUTFILE (scripts/package-windows does)"
!endif

; The program is 64-bit, so is its installer: it sees the 64-bit Program Files and registry.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PUBLISHER "Melquiz developers"
!define HOMEPAGE "https://www.example.org/melquiz"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Melquiz"

Name "Melquiz"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Melquiz"
BrandingText "Melquiz ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 ProductName "Melquiz"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 FileDescription "Melquiz ${VERSION} Setup"
VIAddVersionKey /LANG=0 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "MIT License, ${PUBLISHER}"

!define MUI_ICON "${STAGE}\Melquiz.ico"
!define MUI_UNICON "${STAGE}\Melquiz.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipIfUpgrading
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var Upgrading

Function .onInit
    SetShellVarContext all
    ; An installed copy is upgraded where it is, whatever folder was asked for.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
        StrCpy $Upgrading 1
    ${EndIf}
FunctionEnd

Function SkipIfUpgrading
    ${If} $Upgrading == 1
        Abort
    ${EndIf}
FunctionEnd

Section "Melquiz"
    SetOutPath "$INSTDIR"
    File "${STAGE}\Melquiz.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The quiz saves Score.txt in its working directory, and a player may not write in Program
    ; Files: the shortcut starts it in the Documents folder of whoever starts it. The shell
    ; expands the variable when the shortcut is used, so one shortcut serves every user.
    StrCpy $OUTDIR "%USERPROFILE%\Documents"
    CreateShortcut "$SMPROGRAMS\Melquiz.lnk" "$INSTDIR\Melquiz.exe" "" "$INSTDIR\Melquiz.exe" 0 \
        SW_SHOWNORMAL "" "A capital-cities quiz"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Melquiz"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Melquiz.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

; Only what the installer made, each by name: a Score.txt or any other file a player left in
; the folder stays, and so does the folder then.
Section "Uninstall"
    Delete "$SMPROGRAMS\Melquiz.lnk"
    Delete "$INSTDIR\Melquiz.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; This runs from a copy of the uninstaller in Temp, which is deleted at the next restart.
    ; Its folder was queued for deletion before the copy was, when it still held the copy, so
    ; queue the folder once more, to go after it.
    StrLen $1 "$TEMP\~nsu"
    StrCpy $0 "$EXEDIR" $1
    ${If} $0 == "$TEMP\~nsu"
        RMDir /REBOOTOK "$EXEDIR"
    ${EndIf}
SectionEnd
