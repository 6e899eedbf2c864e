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
; runs, is the module's launcher: a copy of this setup that runs the NSIS
; uninstaller, waits for it and ends with its exit status (ConduitLauncher).
; Every run is logged, by the module (by default <name>Setup.log or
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

; The conduit's logic, shared with any installer that takes it in: the lock,
; the folder checks, the files with the earlier DLL kept aside, the tool's
; runs and what undoes them, the failure path and its exit statuses, the log
; and the uninstaller's launcher. This setup's own policy goes in through the
; module's hooks (below). It is beside this script: makensis looks there,
; also when it runs elsewhere (-NOCD).
!define CONDUIT_VERSION "${VERSION}"
!define CONDUIT_AFTER_PLACING WriteUninstallInformation
!define CONDUIT_ON_FAILURE ForgetInstall
!define CONDUIT_BEFORE_UNREGISTERING HideInstall
!define CONDUIT_ON_UNINSTALL_STOP ShowInstallAgain
!addincludedir "${__FILEDIR__}"
!include "hotsync-conduit.nsh"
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
; Setup's own (above); the others are the module's CONDUIT_EXIT_* defaults.
!define EXIT_DOWNGRADE 14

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

Var EarlierFolder
Var EarlierVersion
Var KeptVersion

; One setup or uninstaller of the conduit at a time, of any installer that
; takes in the header: a second one changes nothing, not even what this
; setup checks before the section. Not the uninstaller's launcher, whose
; uninstaller takes it.
!macro RefuseSecondRun
    !insertmacro ConduitLock
    ${If} $ConduitLocked != 1
        MessageBox MB_ICONEXCLAMATION|MB_OK "${CONDUIT_TEXT_LOCKED}" /SD IDOK
        !insertmacro ConduitStop ${CONDUIT_EXIT_BUSY} "${CONDUIT_TEXT_LOCKED}"
    ${EndIf}
!macroend

; Setup and uninstaller change machine-wide state.
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_ICONSTOP|MB_OK "${CONDUIT_PRODUCT} can only be installed or removed by an administrator." /SD IDOK
        !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "Not run as an administrator (account type $0)."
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

; An older version does not replace a newer one: setup stops before it
; changes anything.
Function RefuseDowngrade
    ${If} $EarlierVersion != ""
        ${VersionCompare} "$EarlierVersion" "${VERSION}" $0
        ${If} $0 == 1
            MessageBox MB_ICONSTOP|MB_OK "${CONDUIT_PRODUCT} $EarlierVersion is installed, which is newer than this setup's ${VERSION}. Setup changes nothing. To install ${VERSION}, remove ${CONDUIT_PRODUCT} first." /SD IDOK
            !insertmacro ConduitStop ${EXIT_DOWNGRADE} "${CONDUIT_PRODUCT} $EarlierVersion is installed, newer than ${VERSION}: nothing was changed."
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    !insertmacro ConduitLauncher
    !insertmacro ConduitOpenLog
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
        !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "${CONDUIT_PRODUCT} is installed by its $0: remove that first."
    ${EndIf}
    ReadRegStr $EarlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    Call RefuseDowngrade
    ReadRegStr $EarlierFolder HKLM "${PRODUCT_KEY}" "InstallDir"
    ${If} $EarlierFolder != ""
        StrCpy $INSTDIR $EarlierFolder
        ${ConduitLog} "Upgrading the install in $INSTDIR."
    ${EndIf}
FunctionEnd

; The module's hooks: ConduitInstall runs WriteUninstallInformation once
; the files are placed, before the tool registers them, and ForgetInstall
; when the install fails after that, once it has undone the files and the
; registration; ConduitUninstall runs HideInstall before the tool's /u, and
; ShowInstallAgain when the uninstall stops.

; What this run wrote for an install of its own is removed; an earlier
; install's entry gets its version back once its registration is back (an
; entry without one is not detected: a deployment tool runs setup again).
!macro ForgetInstall
    !insertmacro _ConduitVar ConduitEarlierBack
    ${If} $EarlierVersion == ""
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${ElseIf} $ConduitEarlierBack == 1
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$EarlierVersion"
    ${EndIf}
    ${If} $EarlierFolder == ""
        Delete "$INSTDIR\${CONDUIT_LAUNCHER}"
        DeleteRegValue HKLM "${PRODUCT_KEY}" "InstallDir"
        DeleteRegKey /ifempty HKLM "${PRODUCT_KEY}"
    ${EndIf}
!macroend

!macro FailBeforeRegistering WHY
    StrCpy $ConduitStatus "registry"
    StrCpy $ConduitOutput "${WHY}"
    StrCpy $ConduitExplanation "Setup could not write to the registry. Setup stops here."
!macroend

; The install folder's value (a rerun takes it up), the uninstaller (the
; module's launcher) and the Add/Remove Programs entry that runs it, written
; before anything is registered: a setup ended at any later point leaves an
; install that its uninstaller or a rerun removes. Without its version,
; which says "registered" (the section writes it): a setup ended while the
; tool runs is not detected (an upgrade's earlier version included) and is
; run again. A failure sets $ConduitStatus, and the module undoes the
; install.
Function WriteUninstallInformation
    ClearErrors
    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "The install folder could not be written to the registry."
        Return
    ${EndIf}
    !insertmacro ConduitWriteLauncher
    ${If} $ConduitStatus != 0
        Return
    ${EndIf}
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${CONDUIT_DISPLAY_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${CONDUIT_PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${CONDUIT_LAUNCHER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${CONDUIT_LAUNCHER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${CONDUIT_LAUNCHER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
        !insertmacro FailBeforeRegistering "The Add/Remove Programs entry could not be written to the registry."
        Return
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayVersion"
FunctionEnd

!macro WriteUninstallInformation
    Call WriteUninstallInformation
!macroend

; Not detected from here on; back only when /u changed nothing (its 2).
!macro HideInstall
    ReadRegStr $KeptVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "DisplayVersion"
!macroend

!macro ShowInstallAgain
    ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
    ${AndIf} $KeptVersion != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "$KeptVersion"
    ${EndIf}
!macroend

; Named without the conduit's name, which NSIS would read as the section's
; kind when it starts with "un.", "-" or "!". ConduitInstall comes back only
; once the conduit is registered; a failure ends the run there.
Section "Conduit"
    !insertmacro ConduitInstall "${FILES}"
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    ${If} ${Errors}
        !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "The version could not be written to the Add/Remove Programs entry: the install is registered, but not detected."
    ${EndIf}
    ${ConduitLog} "exit status 0"
SectionEnd

Function un.onInit
    !insertmacro ConduitOpenLog
    !insertmacro RefuseSecondRun
    !insertmacro RequireAdministrator
FunctionEnd

; The module removes the registration and the conduit's files (what it does
; when the HotSync Manager is gone, during a synchronisation, after another
; failure, with /FORCE, and with a file in use: see ConduitUninstall), then
; this section what setup wrote. A file still in use is removed at the next
; restart, and so is the folder; the run ends with 3010 then.
Section "Uninstall"
    !insertmacro ConduitUninstall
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
        !insertmacro ConduitStop ${CONDUIT_EXIT_RESTART} "A restart is needed to finish the removal."
    ${EndIf}
    ${ConduitLog} "exit status 0"
SectionEnd
