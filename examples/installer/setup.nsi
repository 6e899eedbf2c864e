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
;  10 a HotSync synchronisation is in progress: run again when it has ended
;  11 no HotSync installation (setup only: the uninstaller goes on)
;  12 the install folder cannot take the conduit (see CheckInstallFolder)
;  13 any other failure (the log and the box say which)
;  14 setup only: a newer version is installed; nothing was changed
; 3010 uninstaller only: done once Windows has restarted (files in use)
Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

; What names this conduit, the rest of the script follows from: NAME,
; DISPLAY_NAME, PUBLISHER, PRODUCT, CONDUIT_DLL, TOOL, TOOL_FOLDER,
; UNINSTALLER, the logs' names and the path limits, written by the build from
; the conduit description.
!ifndef CONDUIT
    !define CONDUIT "conduit.nsh"
!endif
!include "${CONDUIT}"

!ifndef VERSION
    !error "Pass the product version: makensis -DVERSION=1.0.0 tarnvale.nsi"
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
    !define OUTFILE "${PRODUCT_PLAIN}Setup.exe"
!endif
; SIGN, if given, is a command that signs the file named after it in place
; (on Windows: -DSIGN="signtool sign /f cert.pfx /fd sha256"): the
; uninstaller before it is packed into the setup, then the setup. A failed
; signing fails the build.
!ifdef SIGN
    !uninstfinalize '${SIGN} "%1"' = 0
    !finalize '${SIGN} "%1"' = 0
!endif

!define PRODUCT_KEY "Software\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; TOOL_FOLDER, where tarnset.exe and CondMgr.dll stay until the uninstaller
; has run them, is the working directory of both runs, writable by
; administrators only, as the install folder is (see the README). Not the
; plug-ins folder in TEMP: a TEMP whose name is outside the code page, or a
; policy that blocks programs there, would stop tarnset, and a HotSync Manager
; it starts may keep its working directory in use.
; tarnset's exit statuses
!define TARNSET_BUSY 2
!define TARNSET_NO_HOTSYNC 3
; Setup's and the uninstaller's (above)
!define EXIT_BUSY 10
!define EXIT_NO_HOTSYNC 11
!define EXIT_BAD_FOLDER 12
!define EXIT_FAILED 13
!define EXIT_DOWNGRADE 14
!define EXIT_RESTART 3010

Name "${NAME}" "${NAME_DA}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${NAME_PLAIN}"
VIAddVersionKey CompanyName "${PUBLISHER_PLAIN}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${NAME_PLAIN} Setup"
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

Var TarnsetStatus
Var TarnsetOutput
Var FailedStatus
Var FailedOutput
Var SetupLog
Var FolderFault
Var EarlierFolder
Var EarlierVersion
Var Explanation
Var EarlierDllKept
Var GivenFolder

; The log: /LOG=file, else NAME in the user's TEMP, made absolute now,
; before any SetOutPath changes the current folder. A log that cannot be
; written must not decide the run: NAME in TEMP takes it, and says so; when
; that cannot be written either, the run goes on without a log.
!macro ChooseLog NAME
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOG=" $SetupLog
    ${If} ${Errors}
    ${OrIf} $SetupLog == ""
        StrCpy $SetupLog "$TEMP\${NAME}"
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
        StrCpy $SetupLog "$TEMP\${NAME}"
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
    !insertmacro Log "$3-$2-$1 $5:$6:$7 ${PRODUCT} ${VERSION}: $CMDLINE"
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

; Setup and uninstaller change machine-wide state.
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} can only be installed or removed by an administrator." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "Not run as an administrator (account type $0)."
    ${EndIf}
!macroend

; Runs tarnset.exe /s with ARGUMENTS in TOOL_FOLDER, its working directory,
; where it finds CondMgr.dll. nsExec runs the console program without a
; console window; /s writes a failure out instead of showing tarnset's own
; box, and setup shows the message in its own. Leaves the exit status in
; $TarnsetStatus ("error" if it did not start) and what it wrote in
; $TarnsetOutput, both logged. A tool that is not there is not looked for:
; SetOutPath would make its folder again.
!macro RunTarnset ARGUMENTS
    DetailPrint `Running ${TOOL} ${ARGUMENTS}: this can take up to two minutes.`
    ${If} ${FileExists} "${TOOL_FOLDER}\${TOOL}"
        SetOutPath "${TOOL_FOLDER}"
        nsExec::ExecToStack '"${TOOL_FOLDER}\${TOOL}" /s ${ARGUMENTS}'
        Pop $TarnsetStatus
        Pop $TarnsetOutput
    ${Else}
        StrCpy $TarnsetStatus "error"
        StrCpy $TarnsetOutput "${TOOL_FOLDER}\${TOOL} is not there."
    ${EndIf}
    !insertmacro Log `${TOOL} /s ${ARGUMENTS}: exit status $TarnsetStatus$\r$\n$TarnsetOutput`
!macroend

; tarnset's process may hold its files and its working directory for a
; moment after it has ended (Wine does; a virus scanner may hold the files
; too): the folder is tried again for up to ten seconds, then left to the
; next restart. It must not be setup's own working directory.
!macro RemoveToolFolder
    SetOutPath "$TEMP"
    StrCpy $R8 0
    ${DoWhile} ${FileExists} "${TOOL_FOLDER}\*.*"
        Delete "${TOOL_FOLDER}\${TOOL}"
        Delete "${TOOL_FOLDER}\CondMgr.dll"
        RMDir "${TOOL_FOLDER}"
        ${IfNot} ${FileExists} "${TOOL_FOLDER}\*.*"
            ${ExitDo}
        ${EndIf}
        IntOp $R8 $R8 + 1
        ${If} $R8 >= 20
            !insertmacro Log "${TOOL_FOLDER} is still in use: it is removed at the next restart."
            Delete /REBOOTOK "${TOOL_FOLDER}\${TOOL}"
            Delete /REBOOTOK "${TOOL_FOLDER}\CondMgr.dll"
            RMDir /REBOOTOK "${TOOL_FOLDER}"
            ${ExitDo}
        ${EndIf}
        Sleep 500
    ${Loop}
!macroend

; Sets $FolderFault to why tarnset cannot take $INSTDIR, or to "".
Function CheckInstallFolder
    StrCpy $FolderFault ""
    StrCpy $1 "$INSTDIR" 1 1
    StrCpy $2 "$INSTDIR" 1 -1
    ; $7 is "\\" for a full path: a drive and a backslash, or a share.
    StrCpy $7 "$INSTDIR" 2
    StrCpy $8 "$INSTDIR" 1 2
    ${If} $1 == ":"
    ${AndIf} $8 == "\"
        StrCpy $7 "\\"
    ${EndIf}
    ; In the system's code page, with nothing replaced: tarnset takes its
    ; arguments in that code page. $3 becomes non-zero if a character is not
    ; in it; $4 is the folder's length there in bytes, its terminator counted.
    ; A UTF-8 code page (65001) takes neither the flag nor the default
    ; character: it has every character, and the length is asked again.
    StrCpy $3 0
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR", i -1, p 0, i 0, p 0, *i r3 r3) i .r4'
    ${If} $4 == 0
        StrCpy $3 0
        System::Call 'kernel32::WideCharToMultiByte(i 0, i 0, w "$INSTDIR", i -1, p 0, i 0, p 0, p 0) i .r4'
    ${EndIf}
    IntOp $0 $4 - 1
    StrLen $5 "$INSTDIR${LONGEST_FILE}"
    ${If} $1 == ":"
    ${AndIf} $0 <= 3
        StrCpy $FolderFault "Choose a folder, not the root of a drive."
    ${ElseIf} $7 != "\\"
        StrCpy $FolderFault "Choose a full path, such as $PROGRAMFILES\${PRODUCT}, not a relative one."
    ${ElseIf} $2 == "\"
        StrCpy $FolderFault "Choose a folder without a backslash at its end."
    ${ElseIf} $4 == 0
        StrCpy $FolderFault "Choose a folder whose name has only characters of the system's code page."
    ${ElseIf} $5 > ${LONGEST_PATH}
        IntOp $5 ${LONGEST_PATH} - $5
        StrLen $6 "$INSTDIR"
        IntOp $5 $6 + $5
        StrCpy $FolderFault "Choose a folder of at most $5 characters: setup's files in it must fit Windows' paths."
    ${ElseIf} $0 > ${LONGEST_FOLDER}
        StrCpy $FolderFault "Choose a folder of at most ${LONGEST_FOLDER} bytes in the system's code page (this one has $0)."
    ${ElseIf} $3 != 0
        StrCpy $FolderFault "Choose a folder whose name has only characters of the system's code page."
    ${EndIf}
FunctionEnd

Function PrepareDirectoryPage
    StrCpy $DirectoryText "Setup installs ${NAME_DA} in the folder below."
    ${If} $EarlierFolder != ""
        StrCpy $DirectoryText "${NAME_DA} is installed in the folder below: setup replaces that install."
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
    Call CheckInstallFolder
    ${If} $FolderFault != ""
        MessageBox MB_ICONEXCLAMATION|MB_OK "$FolderFault"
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

; The entry's commands run "<folder>\${UNINSTALLER}". An NSIS uninstaller
; started without _?= copies itself to TEMP, starts the copy and ends at
; once, with 0: whoever waits on it never learns the outcome, and the copy
; stays in TEMP until a restart. So that file is a copy of this setup: it
; writes the uninstaller to its plug-ins folder, runs it on the install
; folder with _?=, waits for it and ends with its exit status. The copy in
; TEMP is deleted first; after a removal (0 or 3010), this file and the
; folder go once this process has ended. Never returns.
Function RunUninstaller
    ${GetParameters} $R0
    Call ReadUninstallFolder
    InitPluginsDir
    StrCpy $R2 "$PLUGINSDIR\${UNINSTALLER}"
    ClearErrors
    WriteUninstaller "$R2"
    ${IfNot} ${Errors}
        ; The uninstaller leaves this file to this process.
        System::Call 'kernel32::SetEnvironmentVariableW(w "UNINSTALLER", w "$EXEPATH")'
        ClearErrors
        ExecWait '"$R2" $R0 _?=$R1' $R3
    ${EndIf}
    ${If} ${Errors}
        !insertmacro ChooseLog "${UNINSTALL_LOG}"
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
            MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} $EarlierVersion is installed, which is newer than this setup's ${VERSION}. Setup changes nothing. To install ${VERSION}, remove ${PRODUCT} first." /SD IDOK
            !insertmacro Stop ${EXIT_DOWNGRADE} "${PRODUCT} $EarlierVersion is installed, newer than ${VERSION}: nothing was changed."
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    ${If} $EXEFILE == "${UNINSTALLER}"
        Call RunUninstaller
    ${EndIf}
    !insertmacro ChooseLog "${SETUP_LOG}"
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
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} is already installed by its $0. Remove that first, then run setup again." /SD IDOK
        !insertmacro Stop ${EXIT_FAILED} "${PRODUCT} is installed by its $0: remove that first."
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

; One sentence per tarnset exit status, for setup's box, in $Explanation.
Function ExplainFailure
    ${If} $FailedStatus == ${TARNSET_BUSY}
        StrCpy $Explanation "A HotSync synchronisation is in progress. Run setup again when it has finished."
    ${ElseIf} $FailedStatus == ${TARNSET_NO_HOTSYNC}
        StrCpy $Explanation "The HotSync Manager is not installed on this computer. Install it, then run setup again."
    ${ElseIf} $FailedStatus == "error"
        StrCpy $Explanation "${TOOL} could not be started. Setup stops here."
    ${ElseIf} $FailedStatus == "registry"
        StrCpy $Explanation "Setup could not write to the registry. Setup stops here."
    ${ElseIf} $FailedStatus == "uninstaller"
        StrCpy $Explanation "Setup could not write its uninstaller. Setup stops here."
    ${Else}
        StrCpy $Explanation "The ${PRODUCT} conduit could not be registered with the HotSync Manager. Setup stops here."
    ${EndIf}
FunctionEnd

; Sets $0 to 1 when the failure was setup's own, or tarnset did not start:
; tarnset never ran.
Function TarnsetNeverRan
    StrCpy $0 0
    ${If} $FailedStatus == "error"
    ${OrIf} $FailedStatus == "registry"
    ${OrIf} $FailedStatus == "uninstaller"
        StrCpy $0 1
    ${EndIf}
FunctionEnd

; Sets $0 to 1 when tarnset ran and may have changed the registration: not
; when it found the HotSync Manager busy or missing (it says so before it
; changes anything, or, rarely, once it has removed an earlier
; registration), nor when it did not run.
Function RegistrationChanged
    Call TarnsetNeverRan
    IntOp $0 1 - $0
    ${If} $FailedStatus == ${TARNSET_BUSY}
    ${OrIf} $FailedStatus == ${TARNSET_NO_HOTSYNC}
        StrCpy $0 0
    ${EndIf}
FunctionEnd

; The earlier install's DLL back in its place, and registered again: its
; registration names the same folder, and tarnset may have removed it.
Function PutEarlierBack
    ClearErrors
    Rename "$INSTDIR\${CONDUIT_DLL}.previous" "$INSTDIR\${CONDUIT_DLL}"
    ${If} ${Errors}
        !insertmacro Log "The earlier ${CONDUIT_DLL} could not be put back; it is ${CONDUIT_DLL}.previous."
    ${EndIf}
    Call TarnsetNeverRan
    ${If} $0 == 1
        Return
    ${EndIf}
    !insertmacro RunTarnset '"$INSTDIR"'
    Call RegistrationChanged
    ${If} $TarnsetStatus != 0
    ${AndIf} $0 == 1
        StrCpy $Explanation "$Explanation The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed."
    ${EndIf}
FunctionEnd

; The new registration, whatever of it was made, removed; a /u after a busy
; or missing HotSync Manager could only take another install's.
Function RemoveNewRegistration
    Call RegistrationChanged
    ${If} $0 == 1
        !insertmacro RunTarnset "/u"
        ${If} $TarnsetStatus != 0
            StrCpy $Explanation "$Explanation Part of the registration may be left: run setup again once the cause is removed."
        ${EndIf}
    ${EndIf}
FunctionEnd

; What this run wrote for an install of its own is removed; an earlier
; install's entry gets its version back.
Function ForgetInstall
    ${If} $EarlierVersion == ""
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${Else}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$EarlierVersion"
    ${EndIf}
    ${If} $EarlierFolder == ""
        Delete "$INSTDIR\${UNINSTALLER}"
        DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallDir"
        DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    ${EndIf}
FunctionEnd

; A failed install leaves the machine as it found it: an earlier install's
; DLL is put back and registered again, else the new registration, whatever
; of it was made, is removed; then the copied files go, and what this run
; wrote to the registry. Ends setup.
Function FailInstall
    StrCpy $FailedStatus $TarnsetStatus
    StrCpy $FailedOutput $TarnsetOutput
    !insertmacro Log "Undoing the install."
    Call ExplainFailure
    Delete "$INSTDIR\${CONDUIT_DLL}"
    ${If} $EarlierDllKept == 1
        Call PutEarlierBack
    ${Else}
        Call RemoveNewRegistration
    ${EndIf}
    ; An earlier install's uninstaller runs the tool there.
    ${If} $EarlierFolder == ""
        !insertmacro RemoveToolFolder
    ${EndIf}
    Call ForgetInstall
    RMDir "$INSTDIR"
    MessageBox MB_ICONSTOP|MB_OK "$FailedOutput$\r$\n$Explanation" /SD IDOK
    ${If} $FailedStatus == ${TARNSET_BUSY}
        !insertmacro Stop ${EXIT_BUSY} "$Explanation"
    ${ElseIf} $FailedStatus == ${TARNSET_NO_HOTSYNC}
        !insertmacro Stop ${EXIT_NO_HOTSYNC} "$Explanation"
    ${EndIf}
    !insertmacro Stop ${EXIT_FAILED} "$Explanation"
FunctionEnd

; A failure of setup's own, before tarnset runs: ends setup undone.
!macro FailBeforeRegistering KIND WHY
    StrCpy $TarnsetStatus "${KIND}"
    StrCpy $TarnsetOutput "${WHY}"
    !insertmacro Log "$TarnsetOutput"
    Call FailInstall
!macroend

; Keeps an earlier install's DLL as DLL.previous, to be put back if the
; install fails.
Function KeepEarlierDll
    StrCpy $EarlierDllKept 0
    ${If} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
        ClearErrors
        Delete "$INSTDIR\${CONDUIT_DLL}.previous"
        Rename "$INSTDIR\${CONDUIT_DLL}" "$INSTDIR\${CONDUIT_DLL}.previous"
        ${If} ${Errors}
            MessageBox MB_ICONSTOP|MB_OK "$INSTDIR\${CONDUIT_DLL} is in use and cannot be replaced. Setup stops here." /SD IDOK
            !insertmacro Stop ${EXIT_FAILED} "$INSTDIR\${CONDUIT_DLL} could not be kept as ${CONDUIT_DLL}.previous."
        ${EndIf}
        StrCpy $EarlierDllKept 1
    ${EndIf}
FunctionEnd

; The install folder's value (a rerun takes it up), the uninstaller (a copy
; of this setup, see RunUninstaller) and the Add/Remove Programs entry that
; runs it, written before anything is registered: a setup ended at any later
; point leaves an install that its uninstaller or a rerun removes.
Function WriteUninstallInformation
    ClearErrors
    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "registry" "The install folder could not be written to the registry."
    ${EndIf}
    System::Call 'kernel32::CopyFileW(w "$EXEPATH", w "$INSTDIR\${UNINSTALLER}", i 0) i .r0'
    ${If} $0 == 0
        !insertmacro FailBeforeRegistering "uninstaller" "$INSTDIR\${UNINSTALLER} could not be written."
    ${EndIf}
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "registry" "The Add/Remove Programs entry could not be written to the registry."
    ${EndIf}
FunctionEnd

; Named without the conduit's name, which NSIS would read as the section's
; kind when it starts with "un.", "-" or "!".
Section "Conduit"
    ; A silent setup's /D= has not been through the directory page.
    Call CheckInstallFolder
    ${If} $FolderFault != ""
        !insertmacro Stop ${EXIT_BAD_FOLDER} "$INSTDIR: $FolderFault"
    ${EndIf}
    SetOutPath "$INSTDIR"
    Call KeepEarlierDll
    Call WriteUninstallInformation
    SetOutPath "$INSTDIR"
    File "${FILES}\${CONDUIT_DLL_PLAIN}"
    SetOutPath "${TOOL_FOLDER}"
    File "${FILES}\${TOOL}"
    File "${FILES}\CondMgr.dll"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    ; An absolute directory: the registration stores it as typed, and the
    ; HotSync Manager does not run from this installer's folder.
    !insertmacro RunTarnset '"$INSTDIR"'
    ${If} $TarnsetStatus != 0
        Call FailInstall
    ${EndIf}
    ClearErrors
    Delete "$INSTDIR\${CONDUIT_DLL}.previous"
    ${If} ${Errors}
        !insertmacro Log "$INSTDIR\${CONDUIT_DLL}.previous could not be deleted; the uninstaller tries again."
    ${EndIf}
    !insertmacro Log "exit status 0"
SectionEnd

Function un.onInit
    !insertmacro ChooseLog "${UNINSTALL_LOG}"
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
    ${IfNot} ${FileExists} "${TOOL_FOLDER}\${TOOL}"
    ${AndIfNot} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
    ${AndIf} $0 == ""
    ${AndIf} $1 == ""
        !insertmacro Stop 0 "Nothing of ${PRODUCT} is left in $INSTDIR: nothing to remove."
    ${EndIf}
    !insertmacro RunTarnset "/u"
    ${If} $TarnsetStatus == ${TARNSET_NO_HOTSYNC}
        ; Its libraries are gone; its settings, which hold the registration,
        ; may not be.
        !insertmacro Log "The HotSync Manager is not installed: no registration was removed. If the HotSync settings were kept, a registration of ${PRODUCT} may remain."
    ${ElseIf} $TarnsetStatus == ${TARNSET_BUSY}
        MessageBox MB_ICONEXCLAMATION|MB_OK "$TarnsetOutput$\r$\nA HotSync synchronisation is in progress. Run the uninstaller again when it has finished." /SD IDOK
        !insertmacro Stop ${EXIT_BUSY} "Nothing was removed: a synchronisation is in progress."
    ${ElseIf} $TarnsetStatus != 0
        ${GetParameters} $0
        ClearErrors
        ${GetOptions} $0 "/FORCE" $1
        ${If} ${Errors}
            ${IfNot} ${Cmd} `MessageBox MB_ICONQUESTION|MB_YESNO|MB_DEFBUTTON2 "$TarnsetOutput$\r$\nThe ${PRODUCT} conduit could not be removed from the HotSync Manager (${TOOL} exit status $TarnsetStatus). Remove ${PRODUCT}'s files anyway?" /SD IDNO IDYES`
                !insertmacro Stop ${EXIT_FAILED} "Nothing was removed: the registration could not be removed."
            ${EndIf}
        ${EndIf}
        !insertmacro Log "The registration could not be removed; the files are removed anyway."
    ${EndIf}
    Delete /REBOOTOK "$INSTDIR\${CONDUIT_DLL}"
    Delete /REBOOTOK "$INSTDIR\${CONDUIT_DLL}.previous"
    !insertmacro RemoveToolFolder
    ; Setup's copy there, which runs this uninstaller and waits for it,
    ; removes itself once it has ended (RunUninstaller).
    ReadEnvStr $0 UNINSTALLER
    ${If} $0 != "$INSTDIR\${UNINSTALLER}"
        Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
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
        MessageBox MB_ICONINFORMATION|MB_OK "${PRODUCT}'s files still in use are removed when Windows restarts." /SD IDOK
        !insertmacro Stop ${EXIT_RESTART} "A restart is needed to finish the removal."
    ${EndIf}
    !insertmacro Log "exit status 0"
SectionEnd
