; Tarnvale: installs the conduit DLL and registers it with the HotSync Manager
; through tarnset.exe; the uninstaller removes the registration first.
;   makensis [-DFILES=folder] [-DOUTFILE=setup.exe] tarnvale.nsi
; FILES holds what the installer carries: TarnvaleSync.dll, tarnset.exe and
; the installer's CondMgr.dll.
Unicode true
!include LogicLib.nsh

!ifndef FILES
    !define FILES "files"
!endif
!ifndef OUTFILE
    !define OUTFILE "TarnvaleSetup.exe"
!endif

Name "Tarnvale"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Tarnvale"
RequestExecutionLevel admin
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var TarnsetStatus

; Runs tarnset.exe with ARGUMENTS from a temporary folder that holds it and
; the installer's CondMgr.dll: tarnset looks for CondMgr.dll in its working
; directory, which SetOutPath sets. nsExec runs the console program without a
; console window and puts what it prints into the details log. A silent setup
; runs it with /s, so that a failure goes to that log instead of a box nobody
; could dismiss. Leaves its exit status in $TarnsetStatus ("error" if it did
; not start).
!macro RunTarnset ARGUMENTS
    InitPluginsDir
    SetOutPath "$PLUGINSDIR\tarnset"
    File "${FILES}\tarnset.exe"
    File "${FILES}\CondMgr.dll"
    ${If} ${Silent}
        nsExec::ExecToLog '"$PLUGINSDIR\tarnset\tarnset.exe" /s ${ARGUMENTS}'
    ${Else}
        nsExec::ExecToLog '"$PLUGINSDIR\tarnset\tarnset.exe" ${ARGUMENTS}'
    ${EndIf}
    Pop $TarnsetStatus
    ; Leave the folder, so that it can be removed when setup ends.
    SetOutPath "$TEMP"
!macroend

; On a failure tarnset has already told the user why; say what it means for
; setup, and stop with a non-zero exit status of our own.
!macro StopUnlessRegistered WHAT
    ${If} $TarnsetStatus != "0"
        MessageBox MB_ICONSTOP|MB_OK "${WHAT} (tarnset exit status $TarnsetStatus). Setup stops here." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
!macroend

Section "Tarnvale conduit"
    SetOutPath "$INSTDIR"
    File "${FILES}\TarnvaleSync.dll"
    ; An absolute directory: the registration stores it as typed, and the
    ; HotSync Manager does not run from this installer's folder.
    !insertmacro RunTarnset '"$INSTDIR"'
    !insertmacro StopUnlessRegistered "The Tarnvale conduit could not be registered with the HotSync Manager"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

Section "Uninstall"
    !insertmacro RunTarnset "/u"
    !insertmacro StopUnlessRegistered "The Tarnvale conduit could not be removed from the HotSync Manager"
    Delete "$INSTDIR\TarnvaleSync.dll"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
