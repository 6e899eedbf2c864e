; An author's installer with names of its own, the common ones an NSIS
; script gives itself: defines NAME, PRODUCT, TOOL, PUBLISHER, SETUP_LOG,
; UNINSTALLER, its own GetParent macro (FileFunc.nsh's name) and GetSize
; function, and variables of its own. nsis_module_snippets.sh puts the
; documents' three lines into it and builds it: the module must take none
; of these names, and the script's own values must stay in force.
Unicode true
!include LogicLib.nsh

!define NAME "Own Names"
!define PRODUCT "OwnNames"
!define PUBLISHER "An Author"
!define TOOL "owntool.exe"
!define SETUP_LOG "OwnNames.log"
!define UNINSTALLER "uninstall.exe"
!define DISPLAY_NAME "${NAME} for everyone"

Name "${NAME}"
OutFile "${PRODUCT}.exe"
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin

Var Status
Var Output

; The parent folder of PATH, in RESULT (what FileFunc.nsh's GetParent does).
!macro GetParent PATH RESULT
    Push $0
    StrLen $0 "${PATH}"
    ${Do}
        IntOp $0 $0 - 1
        StrCpy ${RESULT} "${PATH}" 1 $0
        ${If} ${RESULT} == "\"
        ${OrIf} $0 <= 0
            ${ExitDo}
        ${EndIf}
    ${Loop}
    StrCpy ${RESULT} "${PATH}" $0
    Pop $0
!macroend

; The size of the install folder in $0, as an entry's EstimatedSize takes it.
Function GetSize
    StrCpy $0 1
FunctionEnd

Section "Own files"
    SetOutPath "$INSTDIR"
    !insertmacro GetParent "$INSTDIR" $Status
    StrCpy $Output "${DISPLAY_NAME} by ${PUBLISHER}: ${TOOL}, ${SETUP_LOG}"
    DetailPrint "$Output in $Status"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    Call GetSize
    WriteRegDWORD HKLM "Software\${PRODUCT}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\${UNINSTALLER}"
    DeleteRegKey HKLM "Software\${PRODUCT}"
    RMDir "$INSTDIR"
SectionEnd
