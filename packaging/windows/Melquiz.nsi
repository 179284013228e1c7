; The Windows installer: Melquiz.exe, its starter, README, licence and uninstaller in
; Program Files\Melquiz, a Start menu shortcut for every user, and an entry in the system's
; list of installed programs. Built by scripts/package-windows:
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE Melquiz.nsi
; where DIR holds Melquiz.exe, MelquizStart.exe, Uninstall.exe (made from Uninstall.nsi first),
; Melquiz.ico, README.txt and LICENSE.txt.

!include Common.nsh
!include FileFunc.nsh

InstallDir "$PROGRAMFILES64\Melquiz"
VIAddVersionKey /LANG=0 FileDescription "Melquiz ${VERSION} Setup"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipIfUpgrading
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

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
    !insertmacro MelquizNotRunning "stops the installation"
    SetOutPath "$INSTDIR"
    ; The program first: should it not be replaced after all, nothing else has changed either.
    File "${STAGE}\Melquiz.exe"
    File "${STAGE}\MelquizStart.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\Uninstall.exe"

    ; The quiz saves Score.txt in its working directory, and a player may not write in Program
    ; Files: the shortcut starts MelquizStart.exe, which starts the quiz in the Documents folder
    ; of whoever starts it, found when it starts (a folder a shortcut's "Start in" could not
    ; name once it has been moved). So one shortcut serves every user; it names no folder.
    StrCpy $OUTDIR ""
    CreateShortcut "$SMPROGRAMS\Melquiz.lnk" "$INSTDIR\MelquizStart.exe" "" "$INSTDIR\Melquiz.exe" 0 \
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
