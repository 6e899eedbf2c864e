; Tarnvale, or the conduit conduit.nsh names: installs the conduit DLL and
; registers it with the HotSync Manager through tarnset.exe (the tool built
; for it); the uninstaller removes the registration first.
;   makensis -DVERSION=1.0.0 [-DFILES=folder] [-DOUTFILE=setup.exe] [-DCONDUIT=conduit.nsh] tarnvale.nsi
; CONDUIT is the conduit.nsh that the build writes beside the exe from the
; conduit description (by default the one in this script's folder): it names
; the conduit, its DLL and the tool, so that the same script installs any
; conduit built so. FILES holds what the installer carries: the conduit DLL
; (TarnvaleSync.dll), the tool (tarnset.exe) and the installer's CondMgr.dll.
; makensis reads a relative FILES, OUTFILE or CONDUIT from this script's folder.
;
; Setup and uninstaller take /S (silent) and /LOG=file, before /D=folder:
; a silent run writes what tarnset said and its own exit status to that file
; (by default TarnvaleSetup.log or TarnvaleUninstall.log in the user's TEMP,
; named after the conduit).
; Exit status: 0 done, 2 stopped (the log or a box says why).
Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!ifndef CONDUIT
    !define CONDUIT "conduit.nsh"
!endif
!include "${CONDUIT}"

!ifndef VERSION
    !error "Pass the product version: makensis -DVERSION=1.0.0 tarnvale.nsi"
!endif
!ifndef FILES
    !define FILES "files"
!endif
!ifndef OUTFILE
    !define OUTFILE "${CONDUIT_FILE_NAME}Setup.exe"
!endif

!define PRODUCT_KEY "Software\${CONDUIT_FILE_NAME}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${CONDUIT_FILE_NAME}"
!define TOOL_EXE "${CONDUIT_TOOL}.exe"
; tarnset joins the folder and "\TarnvaleSync.dll" in 260 bytes of the
; system's code page.
!define LONGEST_FOLDER ${CONDUIT_LONGEST_FOLDER}
!define EXIT_STOPPED 2
; tarnset's exit statuses
!define TARNSET_BUSY 2
!define TARNSET_NO_HOTSYNC 3

Name "${CONDUIT_NAME}"
OutFile "${OUTFILE}"
; A second install finds the first one's folder here and replaces it in place.
InstallDir "$PROGRAMFILES\${CONDUIT_FILE_NAME}"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${CONDUIT_NAME}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${CONDUIT_NAME} Setup"
VIAddVersionKey LegalCopyright ""

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectoryPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var TarnsetStatus
Var TarnsetOutput
Var SetupLog
Var FolderFault

; The log of a silent run: /LOG=file, else NAME in the user's TEMP.
!macro ChooseLog NAME
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOG=" $SetupLog
    ${If} ${Errors}
    ${OrIf} $SetupLog == ""
        StrCpy $SetupLog "$TEMP\${NAME}"
    ${EndIf}
!macroend

!macro AppendToLog TEXT
    ${If} ${Silent}
        FileOpen $0 "$SetupLog" a
        FileSeek $0 0 END
        FileWrite $0 `${TEXT}$\r$\n`
        FileClose $0
    ${EndIf}
!macroend

; Ends setup with a non-zero exit status; a silent run logs why first.
!macro StopSetup WHY
    !insertmacro AppendToLog `${WHY}`
    !insertmacro AppendToLog "exit status ${EXIT_STOPPED}"
    SetErrorLevel ${EXIT_STOPPED}
    Quit
!macroend

; Runs the tool (tarnset.exe) with ARGUMENTS from a temporary folder that
; holds it and the installer's CondMgr.dll: tarnset looks for CondMgr.dll in
; its working directory, which SetOutPath sets. nsExec runs the console
; program without a console window. A silent setup runs it with /s, so that
; a failure is written out instead of shown in a box nobody could dismiss,
; and keeps what it wrote in the log. Leaves its exit status in
; $TarnsetStatus ("error" if it did not start).
!macro RunTarnset ARGUMENTS
    InitPluginsDir
    SetOutPath "$PLUGINSDIR\tarnset"
    File "${FILES}\${TOOL_EXE}"
    File "${FILES}\CondMgr.dll"
    ${If} ${Silent}
        nsExec::ExecToStack '"$PLUGINSDIR\tarnset\${TOOL_EXE}" /s ${ARGUMENTS}'
        Pop $TarnsetStatus
        Pop $TarnsetOutput
        !insertmacro AppendToLog `${CONDUIT_TOOL} ${ARGUMENTS}: exit status $TarnsetStatus$\r$\n$TarnsetOutput`
    ${Else}
        nsExec::ExecToLog '"$PLUGINSDIR\tarnset\${TOOL_EXE}" ${ARGUMENTS}'
        Pop $TarnsetStatus
    ${EndIf}
    ; Leave the folder, so that it can be removed when setup ends.
    SetOutPath "$TEMP"
!macroend

; Sets $FolderFault to why tarnset cannot take $INSTDIR, or to "".
Function CheckInstallFolder
    StrCpy $FolderFault ""
    StrLen $0 "$INSTDIR"
    StrCpy $1 "$INSTDIR" 1 1
    StrCpy $2 "$INSTDIR" 1 -1
    ; In the system's code page, with nothing replaced: tarnset takes its
    ; arguments in that code page. $3 becomes non-zero if a character is not
    ; in it; $4 is the folder's length there in bytes, its terminator counted.
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR", i -1, p 0, i 0, p 0, *i .r3) i .r4'
    ${If} $4 > 0
        IntOp $0 $4 - 1
    ${EndIf}
    ${If} $1 == ":"
    ${AndIf} $0 <= 3
        StrCpy $FolderFault "Choose a folder, not the root of a drive."
    ${ElseIf} $2 == "\"
        StrCpy $FolderFault "Choose a folder without a backslash at its end."
    ${ElseIf} $0 > ${LONGEST_FOLDER}
        StrCpy $FolderFault "Choose a folder of at most ${LONGEST_FOLDER} characters."
    ${ElseIf} $3 != 0
        StrCpy $FolderFault "Choose a folder whose name has only characters of the system's code page."
    ${EndIf}
FunctionEnd

Function LeaveDirectoryPage
    Call CheckInstallFolder
    ${If} $FolderFault != ""
        MessageBox MB_ICONEXCLAMATION|MB_OK "$FolderFault"
        Abort
    ${EndIf}
FunctionEnd

Function .onInit
    !insertmacro ChooseLog "${CONDUIT_FILE_NAME}Setup.log"
FunctionEnd

; A failed install leaves the folder as it found it: an earlier install's DLL
; is put back, a new folder goes again if nothing else is in it.
Function UndoCopy
    Delete "$INSTDIR\${CONDUIT_DLL}"
    ${If} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
        Rename "$INSTDIR\${CONDUIT_DLL}.previous" "$INSTDIR\${CONDUIT_DLL}"
    ${EndIf}
    RMDir "$INSTDIR"
FunctionEnd

Section "${CONDUIT_NAME} conduit"
    ; A silent setup's /D= has not been through the directory page.
    Call CheckInstallFolder
    ${If} $FolderFault != ""
        !insertmacro StopSetup "$INSTDIR: $FolderFault"
    ${EndIf}
    SetOutPath "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
        Delete "$INSTDIR\${CONDUIT_DLL}.previous"
        Rename "$INSTDIR\${CONDUIT_DLL}" "$INSTDIR\${CONDUIT_DLL}.previous"
    ${EndIf}
    File "${FILES}\${CONDUIT_DLL}"
    ; An absolute directory: the registration stores it as typed, and the
    ; HotSync Manager does not run from this installer's folder.
    !insertmacro RunTarnset '"$INSTDIR"'
    ${If} $TarnsetStatus != 0
        Call UndoCopy
        ${If} $TarnsetStatus == ${TARNSET_BUSY}
            MessageBox MB_ICONSTOP|MB_OK "A HotSync synchronisation is in progress. Run setup again when it has finished." /SD IDOK
        ${Else}
            MessageBox MB_ICONSTOP|MB_OK "The ${CONDUIT_NAME} conduit could not be registered with the HotSync Manager (${CONDUIT_TOOL} exit status $TarnsetStatus). Setup stops here." /SD IDOK
        ${EndIf}
        !insertmacro StopSetup "The conduit was not registered; what setup copied is removed."
    ${EndIf}
    Delete "$INSTDIR\${CONDUIT_DLL}.previous"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${CONDUIT_NAME} conduit for HotSync"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    !insertmacro AppendToLog "exit status 0"
SectionEnd

Function un.onInit
    !insertmacro ChooseLog "${CONDUIT_FILE_NAME}Uninstall.log"
FunctionEnd

; Once the HotSync Manager is gone there is no registration left to remove:
; the files go all the same. A running synchronisation is waited out by the
; user. Anything else is the user's call (a silent run stops).
Section "Uninstall"
    !insertmacro RunTarnset "/u"
    ${If} $TarnsetStatus == ${TARNSET_NO_HOTSYNC}
        DetailPrint "The HotSync Manager is not installed: no registration to remove."
    ${ElseIf} $TarnsetStatus == ${TARNSET_BUSY}
        MessageBox MB_ICONEXCLAMATION|MB_OK "A HotSync synchronisation is in progress. Run the uninstaller again when it has finished." /SD IDOK
        !insertmacro StopSetup "Nothing was removed: a synchronisation is in progress."
    ${ElseIf} $TarnsetStatus != 0
        ${IfNot} ${Cmd} `MessageBox MB_ICONQUESTION|MB_YESNO|MB_DEFBUTTON2 "The ${CONDUIT_NAME} conduit could not be removed from the HotSync Manager (${CONDUIT_TOOL} exit status $TarnsetStatus). Remove ${CONDUIT_NAME}'s files anyway?" /SD IDNO IDYES`
            !insertmacro StopSetup "Nothing was removed: the registration could not be removed."
        ${EndIf}
    ${EndIf}
    Delete "$INSTDIR\${CONDUIT_DLL}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    !insertmacro AppendToLog "exit status 0"
SectionEnd
