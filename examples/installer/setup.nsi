; The conduit that conduit.nsh names, as an NSIS setup: installs the
; conduit DLL and registers it with the HotSync Manager through the tool
; built for it (tarnset.exe for Tarnvale); the uninstaller removes the
; registration first.
;   makensis -DVERSION=1.0.0 [-DFILES=folder] [-DOUTFILE=setup.exe] [-DCONDUIT=conduit.nsh] setup.nsi
; CONDUIT is the conduit.nsh that the build writes beside the exe from the
; conduit description (by default the one in this script's folder): it names
; the conduit, its DLL and the tool. FILES holds what the installer carries:
; the conduit DLL, the tool and the installer's CondMgr.dll. makensis reads a
; relative FILES, OUTFILE or CONDUIT from this script's folder.
;
; Setup and uninstaller take /S (silent) and /LOG=file, before /D=folder.
; The uninstaller in the install folder, which the Add/Remove Programs entry
; runs, is a copy of this setup that runs the NSIS uninstaller, waits for it
; and ends with its exit status (see RunUninstaller).
; Every run is logged there (by default <name>Setup.log or
; <name>Uninstall.log in the user's TEMP, also when the file given cannot be
; written): its time, command line and version, what the tool said with its
; exit status, and the run's own exit status. A silent uninstall also takes
; /FORCE: remove the files even when the registration could not be removed
; for a reason that a later run would meet again (not a running
; synchronisation).
; Exit status (setup and uninstaller; 1 and 2 are NSIS's own, cancelled and
; aborted):
;   0 done
; 1618 try again later: a HotSync synchronisation is in progress, or another
;     setup or uninstaller of the conduit is running; nothing was changed
;     (what endpoint managers retry by default)
;  11 no HotSync installation (setup only: the uninstaller goes on)
;  12 the install folder cannot take the conduit (see ConduitCheckFolder in
;     hotsync-conduit.nsh)
;  13 any other failure (the log and the box say which)
;  14 setup only: a newer version is installed; nothing was changed
;  15 setup only: other users may write to the install folder (see
;     ConduitCheckFolderWriters in hotsync-conduit.nsh)
; 3010 uninstaller only: done once Windows has restarted (files in use)
;
; The entry's DisplayVersion, which deployment tools detect the install by,
; is there only while the conduit is registered: written once the tool has
; registered it, removed before the tool's /u.
Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

; What names this conduit, the rest of the script follows from:
; CONDUIT_NAME, CONDUIT_DISPLAY_NAME, CONDUIT_PUBLISHER, CONDUIT_PRODUCT,
; CONDUIT_DLL, CONDUIT_TOOL, CONDUIT_TOOL_FOLDER, CONDUIT_UNINSTALLER, the
; logs' names and the path limits, written by the build from the conduit
; description.
!ifndef CONDUIT
    !define CONDUIT "conduit.nsh"
!endif
!include "${CONDUIT}"
; The conduit's logic, shared with any installer that takes it in: the folder
; check, the files with the earlier DLL kept aside, the tool's runs and what
; undoes them. Its lines go to this setup's log. It is beside this script:
; makensis looks there, also when it runs elsewhere (-NOCD).
!define CONDUIT_LOG Log
!addincludedir "${__FILEDIR__}"
!include "hotsync-conduit.nsh"

!ifndef VERSION
    !error "Pass the product version: makensis -DVERSION=1.0.0 setup.nsi"
!endif
; Three numbers, as version information and Add/Remove Programs take them.
!searchparse /noerrors "${VERSION}" "" VERSION_MAJOR "." VERSION_MINOR "." VERSION_PATCH
!ifndef VERSION_PATCH
    !error "VERSION must be three numbers, like 1.0.0, not ${VERSION}"
!endif
!define /math VERSION_MAJOR_NUMBER ${VERSION_MAJOR} + 0
!define /math VERSION_MINOR_NUMBER ${VERSION_MINOR} + 0
!define /math VERSION_PATCH_NUMBER ${VERSION_PATCH} + 0
!if "${VERSION_MAJOR_NUMBER}.${VERSION_MINOR_NUMBER}.${VERSION_PATCH_NUMBER}" != "${VERSION}"
    !error "VERSION must be three numbers, like 1.0.0, not ${VERSION}"
!endif
!ifndef FILES
    !define FILES "files"
!endif
!ifndef OUTFILE
    !define OUTFILE "${CONDUIT_PRODUCT_PLAIN}Setup.exe"
!endif
; SIGN, if given, is a command that signs the file named after it in place
; (on Windows: -DSIGN="signtool sign /f cert.pfx /fd sha256"): the
; uninstaller before it is packed into the setup, then the setup. A failed
; signing fails the build.
!ifdef SIGN
    !uninstfinalize '${SIGN} "%1"' = 0
    !finalize '${SIGN} "%1"' = 0
!endif

!define PRODUCT_KEY "Software\${CONDUIT_PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${CONDUIT_PRODUCT}"
; CONDUIT_TOOL_FOLDER, where tarnset.exe and CondMgr.dll stay until the
; uninstaller has run them, is the working directory of both runs, writable
; by administrators only, as the install folder is (see the guide's rules).
; Not the plug-ins folder in TEMP: a TEMP whose name is outside the code
; page, or a policy that blocks programs there, would stop tarnset, and a
; HotSync Manager it starts may keep its working directory in use.
; Setup's and the uninstaller's (above)
!define EXIT_BUSY 1618
!define EXIT_NO_HOTSYNC 11
!define EXIT_BAD_FOLDER 12
!define EXIT_FAILED 13
!define EXIT_DOWNGRADE 14
!define EXIT_OPEN_FOLDER 15
!define EXIT_RESTART 3010

Name "${CONDUIT_NAME}" "${CONDUIT_NAME_DA}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${CONDUIT_PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${CONDUIT_NAME_PLAIN}"
VIAddVersionKey CompanyName "${CONDUIT_PUBLISHER_PLAIN}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${CONDUIT_NAME_PLAIN} Setup"
VIAddVersionKey LegalCopyright ""

; The page that asks before the HotSync Manager is closed, also for an
; upgrade, which shows its folder without a choice.
Var DirectoryText
!define MUI_DIRECTORYPAGE_TEXT_TOP "$DirectoryText"
!define MUI_PAGE_CUSTOMFUNCTION_PRE PrepareDirectoryPage
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowDirectoryPage
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectoryPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var SetupLog
Var EarlierFolder
Var EarlierVersion
Var GivenFolder

; The log: /LOG=file, else FILE in the user's TEMP, made absolute now,
; before any SetOutPath changes the current folder. A log that cannot be
; written must not decide the run: FILE in TEMP takes it, and says so; when
; that cannot be written either, the run goes on without a log.
!macro ChooseLog FILE
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOG=" $SetupLog
    ${If} ${Errors}
    ${OrIf} $SetupLog == ""
        StrCpy $SetupLog "$TEMP\${FILE}"
    ${EndIf}
    System::Call 'kernel32::GetFullPathNameW(w "$SetupLog", i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
    ${If} $2 > 0
        StrCpy $SetupLog $1
    ${EndIf}
    StrCpy $8 ""
    ClearErrors
    FileOpen $0 "$SetupLog" a
    ${If} ${Errors}
        StrCpy $8 "$SetupLog"
        StrCpy $SetupLog "$TEMP\${FILE}"
        ClearErrors
        FileOpen $0 "$SetupLog" a
        ${If} ${Errors}
            StrCpy $SetupLog ""
        ${EndIf}
    ${EndIf}
    ${If} $SetupLog != ""
        FileClose $0
    ${EndIf}
    ${GetTime} "" "L" $1 $2 $3 $4 $5 $6 $7
    !insertmacro Log "$3-$2-$1 $5:$6:$7 ${CONDUIT_PRODUCT} ${VERSION}: $CMDLINE"
    ${If} $8 != ""
        !insertmacro Log "The log $8 cannot be written: this run is logged here."
    ${EndIf}
!macroend

!macro Log TEXT
    ${If} $SetupLog != ""
        FileOpen $9 "$SetupLog" a
        FileSeek $9 0 END
        FileWrite $9 `${TEXT}$\r$\n`
        FileClose $9
    ${EndIf}
!macroend

; Ends the run with STATUS; the log says why first.
!macro Stop STATUS WHY
    !insertmacro Log `${WHY}`
    !insertmacro Log "exit status ${STATUS}"
    SetErrorLevel ${STATUS}
    Quit
!macroend

; One setup or uninstaller of the conduit at a time, of any installer that
; takes in the header: a second one changes nothing. Not the uninstaller's
; launcher (RunUninstaller), whose uninstaller takes it.
!macro RefuseSecondRun
    !insertmacro ConduitLock
    ${If} $ConduitLocked != 1
        MessageBox MB_ICONEXCLAMATION|MB_OK "${CONDUIT_TEXT_LOCKED}" /SD IDOK
        !insertmacro Stop ${EXIT_BUSY} "${CONDUIT_TEXT_LOCKED}"
    ${EndIf}
!macroend

; Setup and uninstaller change machine-wide state.
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP|MB_OK "${CONDUIT_PRODUCT} can only be installed or removed by an administrator." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "Not run as an administrator (account type $0)."
    ${EndIf}
!macroend

Function PrepareDirectoryPage
    StrCpy $DirectoryText "Setup installs ${CONDUIT_NAME_DA} in the folder below."
    ${If} $EarlierFolder != ""
        StrCpy $DirectoryText "${CONDUIT_NAME_DA} is installed in the folder below: setup replaces that install."
    ${EndIf}
    StrCpy $DirectoryText "$DirectoryText It closes the HotSync Manager while it registers the conduit, then starts it again. Click Install to start."
FunctionEnd

; An upgrade stays in the earlier install's folder: no folder is orphaned.
Function ShowDirectoryPage
    ${If} $EarlierFolder != ""
        EnableWindow $mui.DirectoryPage.Directory 0
        EnableWindow $mui.DirectoryPage.BrowseButton 0
        ; The page gave the folder's field the focus: Enter must still install.
        GetDlgItem $0 $HWNDPARENT 1
        SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $0 1
    ${EndIf}
FunctionEnd

Function LeaveDirectoryPage
    !insertmacro ConduitCheckFolder
    ${If} $ConduitFolderFault == ""
        !insertmacro ConduitCheckFolderWriters
    ${EndIf}
    ${If} $ConduitFolderFault != ""
        MessageBox MB_ICONEXCLAMATION|MB_OK "$ConduitFolderFault"
        Abort
    ${EndIf}
FunctionEnd

; Sets $GivenFolder to what /D= says, or to "". NSIS takes a /D= that is a
; full path, not a drive's root, and cuts it off $CMDLINE; any other it
; throws away for the default folder, without a word. The process's own
; command line still has it, last, as NSIS reads it: after the program's
; name, from the first " /D=" on, to the end.
Function ReadGivenFolder
    StrCpy $GivenFolder ""
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrLen $1 $0
    StrCpy $2 0
    StrCpy $3 " "
    StrCpy $4 $0 1
    ${If} $4 == '"'
        StrCpy $2 1
        StrCpy $3 '"'
    ${EndIf}
    ; The program's name ends at $3.
    ${Do}
        ${If} $2 >= $1
            ${ExitDo}
        ${EndIf}
        StrCpy $4 $0 1 $2
        IntOp $2 $2 + 1
    ${LoopUntil} $4 == $3
    IntOp $2 $2 - 1
    ${Do}
        StrCpy $4 $0 4 $2
        ${If} $4 S== " /D="
            IntOp $2 $2 + 4
            StrCpy $GivenFolder $0 "" $2
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
    ${LoopUntil} $2 >= $1
FunctionEnd

; Sets $R1 to the folder that a _?= at the end of the parameters $R0 names,
; as the uninstaller reads it (the last one, to the end of the line), and
; cuts it off $R0; without one, to this program's folder.
Function ReadUninstallFolder
    StrCpy $R1 $EXEDIR
    StrLen $0 $R0
    ${DoWhile} $0 > 0
        IntOp $0 $0 - 1
        StrCpy $1 $R0 3 $0
        ${If} $1 == "_?="
            IntOp $1 $0 + 3
            StrCpy $R1 $R0 "" $1
            StrCpy $R0 $R0 $0
            ${ExitDo}
        ${EndIf}
    ${Loop}
FunctionEnd

; cmd.exe, hidden, deletes this program's file once this process has ended
; (ten tries, two seconds apart), then the install folder if nothing else is
; left in it. No value is on its command line, where it would read & ^ % !
; in a folder's name as its own syntax: the file and the folder come in
; environment variables, expanded late (!name!), which leaves their text as
; it is. The tries are written out: Wine's cmd, which the tests run, reads
; no nested block on a command line.
!define REMOVE_TRY 'del /f /q "!UNINSTALLER!" & (if exist "!UNINSTALLER!" ping -n 3 127.0.0.1) & '
!define REMOVE_TRIES '${REMOVE_TRY}${REMOVE_TRY}${REMOVE_TRY}${REMOVE_TRY}${REMOVE_TRY}'
!define REMOVE_LAUNCHER '${REMOVE_TRIES}${REMOVE_TRIES}rmdir "!UNINSTALL_DIR!"'
Function RemoveLauncher
    System::Call 'kernel32::SetEnvironmentVariableW(w "UNINSTALL_DIR", w "$R1")'
    ; A current folder inside the install folder would keep it.
    SetOutPath "$TEMP"
    ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /v:on /c ${REMOVE_LAUNCHER}' SW_HIDE
FunctionEnd

; The entry's commands run "<folder>\${CONDUIT_UNINSTALLER}". An NSIS
; uninstaller started without _?= copies itself to TEMP, starts the copy and
; ends at once, with 0: whoever waits on it never learns the outcome, and
; the copy stays in TEMP until a restart. So that file is a copy of this setup: it
; writes the uninstaller to its plug-ins folder, runs it on the install
; folder with _?=, waits for it and ends with its exit status. The copy in
; TEMP is deleted first; after a removal (0 or 3010), this file and the
; folder go once this process has ended. Never returns.
Function RunUninstaller
    ${GetParameters} $R0
    Call ReadUninstallFolder
    InitPluginsDir
    StrCpy $R2 "$PLUGINSDIR\${CONDUIT_UNINSTALLER}"
    ClearErrors
    WriteUninstaller "$R2"
    ${IfNot} ${Errors}
        ; The uninstaller leaves this file to this process.
        System::Call 'kernel32::SetEnvironmentVariableW(w "UNINSTALLER", w "$EXEPATH")'
        ClearErrors
        ExecWait '"$R2" $R0 _?=$R1' $R3
    ${EndIf}
    ${If} ${Errors}
        !insertmacro ChooseLog "${CONDUIT_UNINSTALL_LOG}"
        MessageBox MB_ICONSTOP|MB_OK "The uninstaller could not be run from $PLUGINSDIR." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "$R2 could not be written or started."
    ${EndIf}
    ; Its process, like tarnset's, may hold its file for a moment after it
    ; has ended.
    StrCpy $R8 0
    ${DoWhile} ${FileExists} "$R2"
        Delete "$R2"
        IntOp $R8 $R8 + 1
        ${If} $R8 >= 20
            ${ExitDo}
        ${EndIf}
        Sleep 500
    ${Loop}
    ${If} $R1 == $EXEDIR
        ${If} $R3 == 0
        ${OrIf} $R3 == ${EXIT_RESTART}
            Call RemoveLauncher
        ${EndIf}
    ${EndIf}
    SetErrorLevel $R3
    Quit
FunctionEnd

; An older version does not replace a newer one: setup stops before it
; changes anything.
Function RefuseDowngrade
    ${If} $EarlierVersion != ""
        ${VersionCompare} "$EarlierVersion" "${VERSION}" $0
        ${If} $0 == 1
            MessageBox MB_ICONSTOP|MB_OK "${CONDUIT_PRODUCT} $EarlierVersion is installed, which is newer than this setup's ${VERSION}. Setup changes nothing. To install ${VERSION}, remove ${CONDUIT_PRODUCT} first." /SD IDOK
            !insertmacro Stop ${EXIT_DOWNGRADE} "${CONDUIT_PRODUCT} $EarlierVersion is installed, newer than ${VERSION}: nothing was changed."
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    ${If} $EXEFILE == "${CONDUIT_UNINSTALLER}"
        Call RunUninstaller
    ${EndIf}
    !insertmacro ChooseLog "${CONDUIT_SETUP_LOG}"
    !insertmacro RefuseSecondRun
    !insertmacro RequireAdministrator
    ; One conduit, one installer: the example Windows Installer package and
    ; Inno Setup setup mark their install here, in the same folder and keys
    ; this setup would use.
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "InstalledBy"
    ${If} $0 == "Windows Installer"
        StrCpy $0 "Windows Installer package"
    ${ElseIf} $0 == "Inno Setup"
        StrCpy $0 "Inno Setup setup"
    ${Else}
        StrCpy $0 ""
    ${EndIf}
    ${If} $0 != ""
        MessageBox MB_ICONSTOP|MB_OK "${CONDUIT_PRODUCT} is already installed by its $0. Remove that first, then run setup again." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "${CONDUIT_PRODUCT} is installed by its $0: remove that first."
    ${EndIf}
    ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    Call RefuseDowngrade
    Call ReadGivenFolder
    ReadRegStr $EarlierFolder HKLM "${PRODUCT_KEY}" "InstallDir"
    ${If} $EarlierFolder != ""
        StrCpy $INSTDIR $EarlierFolder
        !insertmacro Log "Upgrading the install in $INSTDIR."
    ${ElseIf} $GivenFolder != ""
        ; Checked as the directory page checks a folder typed there.
        StrCpy $INSTDIR $GivenFolder
    ${EndIf}
FunctionEnd

; One sentence on the failure, for setup's box, in $ConduitExplanation: the
; header's for the tool's statuses, setup's own for its own failures.
Function ExplainFailure
    ${If} $ConduitStatus == "registry"
        StrCpy $ConduitExplanation "Setup could not write to the registry. Setup stops here."
    ${ElseIf} $ConduitStatus == "uninstaller"
        StrCpy $ConduitExplanation "Setup could not write its uninstaller. Setup stops here."
    ${Else}
        !insertmacro ConduitExplain
    ${EndIf}
FunctionEnd

; What this run wrote for an install of its own is removed; an earlier
; install's entry gets its version back once its registration is back (an
; entry without one is not detected: a deployment tool runs setup again).
Function ForgetInstall
    !insertmacro _ConduitVar ConduitEarlierBack
    ${If} $EarlierVersion == ""
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${ElseIf} $ConduitEarlierBack == 1
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$EarlierVersion"
    ${EndIf}
    ${If} $EarlierFolder == ""
        Delete "$INSTDIR\${CONDUIT_UNINSTALLER}"
        DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallDir"
        DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    ${EndIf}
FunctionEnd

; A failed install leaves the machine as it found it. The header has undone
; the files and the registration (an earlier install's DLL put back and
; registered again, else the new registration, whatever of it was made,
; removed); what this run wrote to the registry goes too. Ends setup.
Function EndFailedInstall
    Call ForgetInstall
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    MessageBox MB_ICONSTOP|MB_OK "$ConduitOutput$\r$\n$ConduitExplanation" /SD IDOK
    ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
        !insertmacro Stop ${EXIT_BUSY} "$ConduitExplanation"
    ${ElseIf} $ConduitStatus == ${CONDUIT_TOOL_NO_HOTSYNC}
        !insertmacro Stop ${EXIT_NO_HOTSYNC} "$ConduitExplanation"
    ${EndIf}
    !insertmacro Stop ${EXIT_FAILED} "$ConduitExplanation"
FunctionEnd

; A failure of setup's own, after the files were placed and before tarnset
; runs: undone, and ends setup.
Function UndoInstall
    Call ExplainFailure
    !insertmacro ConduitUndo
    Call EndFailedInstall
FunctionEnd

!macro FailBeforeRegistering KIND WHY
    StrCpy $ConduitStatus "${KIND}"
    StrCpy $ConduitOutput "${WHY}"
    !insertmacro Log "$ConduitOutput"
    Call UndoInstall
!macroend

; The install folder's value (a rerun takes it up), the uninstaller (a copy
; of this setup, see RunUninstaller) and the Add/Remove Programs entry that
; runs it, written before anything is registered: a setup ended at any later
; point leaves an install that its uninstaller or a rerun removes. Without
; its version, which says "registered" (RegisterConduit).
Function WriteUninstallInformation
    ClearErrors
    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "registry" "The install folder could not be written to the registry."
    ${EndIf}
    System::Call 'kernel32::CopyFileW(w "$EXEPATH", w "$INSTDIR\${CONDUIT_UNINSTALLER}", i 0) i .r0'
    ${If} $0 == 0
        !insertmacro FailBeforeRegistering "uninstaller" "$INSTDIR\${CONDUIT_UNINSTALLER} could not be written."
    ${EndIf}
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${CONDUIT_DISPLAY_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${CONDUIT_PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${CONDUIT_UNINSTALLER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${CONDUIT_UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${CONDUIT_UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "registry" "The Add/Remove Programs entry could not be written to the registry."
    ${EndIf}
FunctionEnd

; Named without the conduit's name, which NSIS would read as the section's
; kind when it starts with "un.", "-" or "!".
; The tool's run, with the entry's version there only while the conduit is
; registered: a setup ended while the tool runs is not detected (an
; upgrade's earlier version included) and is run again. A failed run's
; version comes back with the earlier registration (ForgetInstall).
Function RegisterConduit
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    !insertmacro ConduitRegister
    ${If} $ConduitStatus != 0
        Call EndFailedInstall
    ${EndIf}
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    ${If} ${Errors}
        !insertmacro Stop ${EXIT_FAILED} "The version could not be written to the Add/Remove Programs entry: the install is registered, but not detected."
    ${EndIf}
FunctionEnd

Section "Conduit"
    ; A silent setup's /D= has not been through the directory page.
    !insertmacro ConduitCheckFolder
    ${If} $ConduitFolderFault != ""
        !insertmacro Stop ${EXIT_BAD_FOLDER} "$INSTDIR: $ConduitFolderFault"
    ${EndIf}
    !insertmacro ConduitCheckFolderWriters
    ${If} $ConduitFolderFault != ""
        !insertmacro Stop ${EXIT_OPEN_FOLDER} "$INSTDIR: $ConduitFolderFault"
    ${EndIf}
    !insertmacro ConduitPlaceFiles "${FILES}"
    ${If} $ConduitStatus != 0
        MessageBox MB_ICONSTOP|MB_OK "$ConduitOutput Setup stops here." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "$ConduitOutput"
    ${EndIf}
    Call WriteUninstallInformation
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    Call RegisterConduit
    !insertmacro Log "exit status 0"
SectionEnd

Function un.onInit
    !insertmacro ChooseLog "${CONDUIT_UNINSTALL_LOG}"
    !insertmacro RefuseSecondRun
    !insertmacro RequireAdministrator
FunctionEnd

; Once the HotSync Manager is gone, no registration can be removed: the
; files go all the same, and the log says what may remain. A running
; synchronisation is waited out by the user. Anything else is the user's call; a silent run stops, unless /FORCE.
; A file still in use is removed at the next restart, and so is the folder;
; the run ends with 3010 then.
Section "Uninstall"
    ; A deployment tool's retry: nothing left to remove is done, and made again.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
    ReadRegStr $1 HKLM "${PRODUCT_KEY}" "InstallDir"
    ${IfNot} ${FileExists} "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
    ${AndIfNot} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
    ${AndIf} $0 == ""
    ${AndIf} $1 == ""
        !insertmacro Stop 0 "Nothing of ${CONDUIT_PRODUCT} is left in $INSTDIR: nothing to remove."
    ${EndIf}
    ; Not detected from here on; back only when /u changed nothing (its 2).
    ReadRegStr $R5 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    !insertmacro ConduitUnregister
    ${If} $ConduitRemove != 1
        ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
            ${If} $R5 != ""
                WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$R5"
            ${EndIf}
            !insertmacro Stop ${EXIT_BUSY} "Nothing was removed: a synchronisation is in progress."
        ${EndIf}
        !insertmacro Stop ${EXIT_FAILED} "Nothing was removed: the registration could not be removed."
    ${EndIf}
    !insertmacro ConduitRemoveFiles
    ; Setup's copy there, which runs this uninstaller and waits for it,
    ; removes itself once it has ended (RunUninstaller).
    ReadEnvStr $0 UNINSTALLER
    ${If} $0 != "$INSTDIR\${CONDUIT_UNINSTALLER}"
        Delete /REBOOTOK "$INSTDIR\${CONDUIT_UNINSTALLER}"
    ${EndIf}
    ; Only a folder whose files wait for the restart waits for it too: one
    ; that holds the user's own files stays.
    ${If} ${RebootFlag}
        RMDir /REBOOTOK "$INSTDIR"
    ${Else}
        RMDir "$INSTDIR"
    ${EndIf}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The product's own key may hold more than what setup wrote there.
    DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallDir"
    DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    ${If} ${RebootFlag}
        MessageBox MB_ICONINFORMATION|MB_OK "${CONDUIT_PRODUCT}'s files still in use are removed when Windows restarts." /SD IDOK
        !insertmacro Stop ${EXIT_RESTART} "A restart is needed to finish the removal."
    ${EndIf}
    !insertmacro Log "exit status 0"
SectionEnd
