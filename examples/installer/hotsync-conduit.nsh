/*
hotsync-conduit.nsh: the HotSync conduit that conduit.nsh names, in an NSIS
installer. The conduit's tool (conduit.nsh's CONDUIT_TOOL, tarnset.exe for
Tarnvale) registers the conduit DLL with the HotSync Manager and removes
that registration; these macros place the files, run the tool by its rules,
undo what a failed run may have changed and remove the files again.

Taking it into an existing installer
  Unicode true                                  ; before the include
  !include "hotsync-conduit.nsh"                ; conduit.nsh beside it
  Section "Your install section"
      !insertmacro ConduitInstall "files"       ; first: the three files from the folder "files"
      ...
  SectionEnd
  Section "Uninstall"
      !insertmacro ConduitUninstall             ; first, before $INSTDIR is removed
      ...
  SectionEnd

Requirements
  Unicode: the script is a Unicode one (`Unicode true` before this include):
    the conduit's names and an install folder may hold characters outside
    the ANSI code page. A non-Unicode script stops with an error.
  Includes: LogicLib.nsh only, which this header includes itself (it may
    be included again): its ${If}, ${Do} and the like are what every script
    writes with. No other header: FileFunc.nsh and its kin define names a
    script gives itself (GetParent, GetSize, Locate, ...). Plug-ins: nsExec
    and System (NSIS's own).
  Names: what this header and conduit.nsh add to the script starts with
    CONDUIT_ or _CONDUIT_ (defines), or with Conduit or _Conduit (macros,
    variables, the ${ConduitLog} define); the script's own NAME, PRODUCT,
    TOOL, GetParent, ... stay its own.
  Conduit values: conduit.nsh, written by the conduit's build, included from
    the path that the define CONDUIT gives, else as "conduit.nsh" (found
    beside the script or in an !addincludedir folder), unless the script
    included it already. It names the DLL (CONDUIT_DLL), the tool
    (CONDUIT_TOOL) and its folder (CONDUIT_TOOL_FOLDER, $INSTDIR\<tool>,
    where the tool and CondMgr.dll stay until the uninstaller has run them),
    the key where the install folder is remembered (CONDUIT_FOLDER_KEY)
    and the path limits.
  Rights: the HotSync registration is machine-wide: RequestExecutionLevel
    admin, and an install folder that only administrators may write to
    (the default $PROGRAMFILES\<name> is). ConduitInstall refuses any other
    (ConduitCheckFolderWriters).

Settings (!define before the include)
  CONDUIT_LOG   the name of a macro taking one text, called with each line
                worth logging (each tool run with its exit status and what
                it said, every decision, the run's exit status when a macro
                ends it); default: ConduitFileLog, the details list and the
                run's log file (ConduitOpenLog).
  CONDUIT_VERSION  the version the log's first line names (optional).
  CONDUIT_LAUNCHER  the file name of the uninstaller's launcher
                (ConduitLauncher); default: conduit.nsh's CONDUIT_UNINSTALLER.
  CONDUIT_AFTER_PLACING, CONDUIT_ON_FAILURE, CONDUIT_BEFORE_UNREGISTERING,
  CONDUIT_ON_UNINSTALL_STOP
                the names of the script's own macros that the entry macros
                run at those points, for its own policy (below).
  CONDUIT_EXIT_BUSY 1618, CONDUIT_EXIT_NO_HOTSYNC 11,
  CONDUIT_EXIT_BAD_FOLDER 12, CONDUIT_EXIT_FAILED 13,
  CONDUIT_EXIT_OPEN_FOLDER 15, CONDUIT_EXIT_RESTART 3010
                the exit statuses ConduitInstall and ConduitUninstall end
                the run with (the defaults are the example setup's). 1618,
                "try again later" (a synchronisation, or another setup of
                the conduit running), is the one status endpoint managers
                retry by default.
  CONDUIT_ANY_FOLDER  defined: ConduitCheckFolderWriters takes any folder.
                Only for a script that gives its folder the rights itself.
  CONDUIT_TEXT_*  the module's messages (below the settings), each a
                define that a script may give first, in its own language.

What the macros leave
  $ConduitStatus  the last tool run's exit status: 0 done, 1 failed,
                  2 a synchronisation is in progress, 3 no HotSync
                  installation, "error" the tool did not start; a caller's
                  own failure may set a word of its own before ConduitUndo.
  $ConduitOutput  what that run wrote (its message).
  $ConduitExplanation  a sentence on a failure, for a box (ConduitUndo).
  These three are declared by the include; the other variables below, where
  a macro first uses them.
  Registers ($0-$9, $R0-$R9) and the stack are kept. The output path may
  change: ConduitInstall leaves it at $INSTDIR.

The two macros for an existing installer
  ConduitInstall FILES
    In an install section. FILES is the folder (as File reads it, at build
    time) holding the conduit DLL, the tool and the installer's CondMgr.dll.
    Takes the lock (ConduitLock), refuses a silent run's /D= that NSIS
    replaced by the default folder (a drive root, a relative path: NSIS
    does so before any script runs), checks $INSTDIR (ConduitCheckFolder,
    ConduitCheckFolderWriters), places the files (ConduitPlaceFiles), runs
    the script's CONDUIT_AFTER_PLACING and registers (ConduitRegister).
    A failure of that hook (it sets $ConduitStatus to a word of its own,
    $ConduitOutput and $ConduitExplanation) is undone as the tool's are
    (ConduitUndo). After a failure from there on it runs the script's
    CONDUIT_ON_FAILURE (the files and the registration are undone: the
    script removes what it wrote). On a failure it shows the reason (/SD
    IDOK), removes $INSTDIR when it is empty and ends the run (ConduitStop)
    with CONDUIT_EXIT_BUSY (another setup of the conduit runs, or the
    tool's 2), _BAD_FOLDER, _OPEN_FOLDER, _NO_HOTSYNC (3) or _FAILED (the
    tool's 1, a tool that did not start, a file in use, the hook's
    failure): put it first in the section, so that nothing of the script's
    own is written before a refusal. It comes back only once the conduit
    is registered.
  ConduitUninstall
    In the Uninstall section, first. When an upgrade runs this uninstaller
    after ConduitKeepForUpgrade, changes nothing and comes back. Else takes
    the lock (ConduitLock), and ends the run with CONDUIT_EXIT_BUSY when
    another setup holds it. Works in the folder ConduitRegister
    remembered, else in $INSTDIR (an uninstaller written into a subfolder
    has that subfolder as its $INSTDIR); $INSTDIR is the script's own again
    when it comes back. Nothing to do when neither the DLL, nor the tool,
    nor a <dll>.previous is in that folder; a <dll>.previous alone is
    removed. Else it runs the script's CONDUIT_BEFORE_UNREGISTERING, then
    ConduitUnregister, and when that says stop, the script's
    CONDUIT_ON_UNINSTALL_STOP ($ConduitStatus says why) and ends the run
    with CONDUIT_EXIT_BUSY or _FAILED; else ConduitRemoveFiles, and when a
    file waits for the next restart, sets the exit status
    CONDUIT_EXIT_RESTART (SetErrorLevel) and the run goes on. A silent
    uninstall after a failure that a later run would meet again (not a
    synchronisation) stops unless its command line has /FORCE.

For an upgrade that runs the earlier version's uninstaller first
  ConduitKeepForUpgrade
    Call it before the earlier uninstaller runs (ExecWait '"<earlier
    folder>\uninstall.exe" /S _?=<earlier folder>'), and install into that
    folder. Takes the lock and holds a second mutex, CONDUIT_MUTEX-Upgrade,
    for as long as the setup runs: the earlier uninstaller's
    ConduitUninstall, and its ConduitLock, see it and keep the conduit's
    DLL, tool and registration, which ConduitInstall then replaces as any
    upgrade's: a failed upgrade puts the earlier DLL back, registered. Only
    an uninstaller built on a module that has this macro knows the mutex;
    an earlier one removes the conduit, and a failed upgrade then leaves
    none. The script's own uninstall section must not remove the install
    folder with everything in it (RMDir /r) for the DLL to stay.

The log, the launcher and the end of a run
  ConduitOpenLog
    Opens the run's log once (the default CONDUIT_LOG opens it at its first
    line): the file /LOG= names (a relative one from the current folder:
    open it in .onInit), else CONDUIT_SETUP_LOG, or CONDUIT_UNINSTALL_LOG
    in an uninstaller, in the user's TEMP; when the file given cannot be
    written, the one in TEMP, which says so; when neither can, no file.
    Its first line has the time, the product, CONDUIT_VERSION and the
    command line.
  ConduitStop STATUS WHY
    Logs WHY and "exit status STATUS", and ends the run with STATUS.
  ConduitLauncher
    In .onInit, first. An NSIS uninstaller started without _?= copies
    itself to TEMP, starts the copy and ends at once with 0: a deployment
    tool never learns the outcome. The launcher, a copy of the setup named
    CONDUIT_LAUNCHER (ConduitWriteLauncher), which the entry's commands
    name, is that tool's uninstaller: run so, this macro writes the
    uninstaller to the plug-ins folder, runs it on the launcher's folder
    (or the one a _?= at the end of the command line names) with _?=,
    waits for it and ends with its exit status; the copy is deleted, and
    after a removal (0 or 3010) the launcher and its folder, when empty, go
    a moment after the run has ended (a hidden cmd.exe). Never returns
    then. Do not start it from inside its folder.
  ConduitWriteLauncher
    Writes the launcher, $INSTDIR\CONDUIT_LAUNCHER; in CONDUIT_AFTER_PLACING,
    before the entry that names it. Sets $ConduitStatus to 0, or to
    "launcher" (with $ConduitOutput, $ConduitExplanation). ConduitRemoveFiles
    deletes it, unless it is the one running.

The steps they are made of, for a script with its own policy
  ConduitLock
    One setup or uninstaller of the conduit at a time on the machine,
    whoever wrote it: takes the mutex CONDUIT_MUTEX (conduit.nsh: in the
    Global namespace, named after the conduit's creator ID) for as long as
    the process runs. Sets $ConduitLocked to 1, or to 0 when another
    process holds it (or it cannot be made: the log says why); take it
    before anything is changed, in .onInit or first in the section.
  ConduitCheckFolder
    Sets $ConduitFolderFault to why the tool cannot take $INSTDIR (a drive
    root, a relative path, a backslash at its end, characters outside the
    system's code page, too long for Windows' paths or for the tool's
    argument), or to "". For a directory page's leave function, and for a
    silent run's /D=. (NSIS itself puts the default folder in place of a
    /D= that is a drive root or a relative path, without a word, before any
    script runs: ConduitInstall reads its command line for those.)
  ConduitCheckFolderWriters
    Sets $ConduitFolderFault to a sentence when $INSTDIR may be written by
    other users, or to "". Taken: a folder under $PROGRAMFILES or
    $PROGRAMFILES64 (administrators only may write there) or under the
    running user's own profile ($PROFILE: a per-user install); its full
    path, with . and .. resolved, by its long name. Any other is refused
    (C:\Users\Public\..., C:\Tools\...): the tool loads CondMgr.dll and
    HsApi.dll from CONDUIT_TOOL_FOLDER with the setup's rights. Whether a
    folder under those was given other rights is not checked.
    CONDUIT_ANY_FOLDER turns the check off.
  ConduitPlaceFiles FILES
    Takes back a <dll>.previous where no DLL is, in the folder the conduit
    is registered in (an earlier setup ended after it kept the DLL aside),
    and deletes any other <dll>.previous. Keeps an earlier install's DLL
    aside as <dll>.previous, then copies the DLL to $INSTDIR and the tool
    and CondMgr.dll to CONDUIT_TOOL_FOLDER.
    Sets $ConduitEarlierKept to 1 when it kept one aside. Sets $ConduitStatus
    to 0, or to "in use" when the earlier DLL could not be moved: nothing
    copied.
  ConduitRegister
    Runs the tool on $INSTDIR. On 0 it deletes the copy kept aside (at the
    next restart when it is in use) and remembers $INSTDIR: value InstallFolder of HKLM\CONDUIT_FOLDER_KEY, in
    the 32-bit view, whatever the script's SetRegView. On any
    other status it runs ConduitUndo; $ConduitStatus and $ConduitOutput are
    then the failed run's. Each run of the tool shows its CONDUIT_TEXT_*
    line in the details list and as the status text while it runs.
  ConduitUndo
    Undoes a failed install, whose cause is in $ConduitStatus: deletes the
    new DLL; when an earlier DLL was kept aside, puts it back and, if the
    tool ran, registers it again (the tool may have removed its
    registration); else runs the tool's /u, but only after a 1 (or a status
    other than 2 or 3): a 2 or a 3 comes before the tool changes anything,
    and a /u then could only take a registration another install made. A
    first install's tool folder is removed. Sets $ConduitExplanation to a
    sentence on the cause (ConduitExplain) unless the caller set one, and
    adds one when the undoing run failed too. Sets $ConduitEarlierBack to 1
    when an earlier install's DLL is back with its registration in place
    (registered again, or never touched), else 0. Keeps $ConduitStatus and
    $ConduitOutput.
  ConduitExplain
    Sets $ConduitExplanation to one sentence on $ConduitStatus, for a box.
  ConduitUnregister
    Runs the tool's /u. Sets $ConduitRemove to 1 when the files may go: on
    0; on 3 (no HotSync installation: nothing to unregister; the log says
    that a registration may remain); after another failure with /FORCE, or
    when the user says so (a silent run says no). Sets it to 0 on 2 (a
    synchronisation: the box says to run the uninstaller again) and on a
    failure the user did not let go.
  ConduitRemoveFiles
    Deletes the DLL, a copy kept aside, the tool folder, the launcher (not
    the running one) and the remembered folder (the value, and its key when
    empty); what is in use goes at the next restart (/REBOOTOK:
    ${RebootFlag} is then true).
*/
!ifndef CONDUIT_HEADER_INCLUDED
!define CONDUIT_HEADER_INCLUDED

!if ${NSIS_CHAR_SIZE} < 2
    !error "hotsync-conduit.nsh needs a Unicode installer: put Unicode true before its !include"
!endif
!include LogicLib.nsh

!ifndef CONDUIT_DLL_PLAIN
    !ifdef CONDUIT
        !include "${CONDUIT}"
    !else
        !include "conduit.nsh"
    !endif
!endif

!ifndef CONDUIT_EXIT_BUSY
    !define CONDUIT_EXIT_BUSY 1618
!endif
!ifndef CONDUIT_EXIT_NO_HOTSYNC
    !define CONDUIT_EXIT_NO_HOTSYNC 11
!endif
!ifndef CONDUIT_EXIT_BAD_FOLDER
    !define CONDUIT_EXIT_BAD_FOLDER 12
!endif
!ifndef CONDUIT_EXIT_FAILED
    !define CONDUIT_EXIT_FAILED 13
!endif
!ifndef CONDUIT_EXIT_OPEN_FOLDER
    !define CONDUIT_EXIT_OPEN_FOLDER 15
!endif
!ifndef CONDUIT_EXIT_RESTART
    !define CONDUIT_EXIT_RESTART 3010
!endif

; The module's messages. The status line a run of the tool shows for as
; long as it runs: the tool closes the HotSync Manager and starts it again,
; and says nothing meanwhile.
!macro _ConduitText KEY TEXT
    !ifndef CONDUIT_TEXT_${KEY}
        !define CONDUIT_TEXT_${KEY} `${TEXT}`
    !endif
!macroend
!insertmacro _ConduitText REGISTERING "Registering the conduit with the HotSync Manager: this can take up to two minutes..."
!insertmacro _ConduitText UNREGISTERING "Removing the conduit from the HotSync Manager: this can take up to two minutes..."
!insertmacro _ConduitText REREGISTERING "Registering the earlier version again: this can take up to two minutes..."
!insertmacro _ConduitText UNDOING "Removing the failed registration: this can take up to two minutes..."
!insertmacro _ConduitText LOCKED "Another setup or uninstaller of ${CONDUIT_PRODUCT} is running. Try again when it has finished."

; The tool's exit statuses.
!define CONDUIT_TOOL_BUSY 2
!define CONDUIT_TOOL_NO_HOTSYNC 3

!macro ConduitDetailLog TEXT
    DetailPrint `${TEXT}`
!macroend
; The default: the details list, and the run's log file (ConduitOpenLog),
; opened at the first line if the script has not opened it.
!macro ConduitFileLog TEXT
    DetailPrint `${TEXT}`
    !insertmacro _ConduitVar _ConduitLogOpened
    ${If} $_ConduitLogOpened != 1
        !insertmacro ConduitOpenLog
    ${EndIf}
    !insertmacro _ConduitWriteLog `${TEXT}`
!macroend
!ifndef CONDUIT_LOG
    !define CONDUIT_LOG ConduitFileLog
!endif
!define ConduitLog "!insertmacro ${CONDUIT_LOG}"
!ifdef CONDUIT_VERSION
    !define _CONDUIT_VERSION_TEXT " ${CONDUIT_VERSION}"
!else
    !define _CONDUIT_VERSION_TEXT ""
!endif
!ifndef CONDUIT_LAUNCHER
    !define CONDUIT_LAUNCHER "${CONDUIT_UNINSTALLER}"
!endif

; A variable, declared where it is first used: a script that uses only some
; macros gets no warning for the others' variables.
!macro _ConduitVar VARIABLE
    !ifndef _CONDUIT_VAR_${VARIABLE}
        !define _CONDUIT_VAR_${VARIABLE}
        Var /GLOBAL ${VARIABLE}
    !endif
!macroend
; Except the three that a script's own functions may set or read before it
; uses any macro.
!insertmacro _ConduitVar ConduitStatus
!insertmacro _ConduitVar ConduitOutput
!insertmacro _ConduitVar ConduitExplanation

; Sets $_ConduitParameters to the run's command line after the program's
; name (which ends at its closing quote, or at the first space), without
; the spaces before the first parameter.
!macro _ConduitParameters
    !insertmacro _ConduitVar _ConduitParameters
    System::Store "s"
    StrCpy $0 " "
    StrCpy $1 $CMDLINE 1
    StrCpy $2 0
    ${If} $1 == '"'
        StrCpy $0 '"'
        StrCpy $2 1
    ${EndIf}
    StrLen $3 $CMDLINE
    ${Do}
        ${If} $2 >= $3
            ${ExitDo}
        ${EndIf}
        StrCpy $1 $CMDLINE 1 $2
        IntOp $2 $2 + 1
    ${LoopUntil} $1 == $0
    ${Do}
        StrCpy $1 $CMDLINE 1 $2
        ${If} $1 != " "
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $_ConduitParameters $CMDLINE "" $2
    System::Store "l"
!macroend

; Sets $_ConduitValue to what the option PREFIX (/LOG=, say, in any case)
; of the run's parameters says: between quotes when it starts with one,
; else up to the next " /" or the end, its spaces at the end dropped; ""
; when there is none.
!macro _ConduitReadValue PREFIX
    !insertmacro _ConduitVar _ConduitValue
    !insertmacro _ConduitParameters
    System::Store "s"
    StrCpy $_ConduitValue ""
    StrCpy $0 " $_ConduitParameters"
    StrCpy $9 " ${PREFIX}"
    StrLen $1 $9
    StrLen $3 $0
    StrCpy $2 0
    ${DoWhile} $2 < $3
        StrCpy $4 $0 $1 $2
        ${If} $4 == $9
            IntOp $2 $2 + $1
            StrCpy $5 $0 "" $2
            StrCpy $4 $5 1
            StrCpy $8 " /"
            ${If} $4 == '"'
                StrCpy $5 $5 "" 1
                StrCpy $8 '"'
            ${EndIf}
            StrLen $7 $8
            StrLen $3 $5
            StrCpy $6 0
            ${DoWhile} $6 < $3
                StrCpy $4 $5 $7 $6
                ${If} $4 == $8
                    ${ExitDo}
                ${EndIf}
                IntOp $6 $6 + 1
            ${Loop}
            StrCpy $_ConduitValue $5 $6
            ${Do}
                StrCpy $4 $_ConduitValue 1 -1
                ${If} $4 != " "
                    ${ExitDo}
                ${EndIf}
                StrCpy $_ConduitValue $_ConduitValue -1
            ${Loop}
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    System::Store "l"
!macroend

!macro _ConduitWriteLog TEXT
    !insertmacro _ConduitVar _ConduitLogFile
    !insertmacro _ConduitVar _ConduitLogHandle
    ${If} $_ConduitLogFile != ""
        FileOpen $_ConduitLogHandle "$_ConduitLogFile" a
        FileSeek $_ConduitLogHandle 0 END
        FileWrite $_ConduitLogHandle `${TEXT}$\r$\n`
        FileClose $_ConduitLogHandle
    ${EndIf}
!macroend

; Opens the run's log FILE, once: /LOG=file, else FILE in the user's TEMP,
; made absolute now (a relative one is taken from the current folder,
; which SetOutPath changes: open the log in .onInit for the folder the run
; was started in). A log that cannot be written must not decide the run:
; FILE in TEMP takes it, and says so; when that cannot be written either,
; the run goes on without a log. Its first line: the time, the product, the
; version (CONDUIT_VERSION) and the command line.
!macro _ConduitOpenLogNamed FILE
    !insertmacro _ConduitVar _ConduitLogOpened
    !insertmacro _ConduitVar _ConduitLogFile
    ${If} $_ConduitLogOpened != 1
        StrCpy $_ConduitLogOpened 1
        !insertmacro _ConduitReadValue "/LOG="
        System::Store "s"
        StrCpy $_ConduitLogFile $_ConduitValue
        ${If} $_ConduitLogFile == ""
            StrCpy $_ConduitLogFile "$TEMP\${FILE}"
        ${EndIf}
        System::Call 'kernel32::GetFullPathNameW(w "$_ConduitLogFile", i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
        ${If} $2 > 0
            StrCpy $_ConduitLogFile $1
        ${EndIf}
        StrCpy $8 ""
        ClearErrors
        FileOpen $0 "$_ConduitLogFile" a
        ${If} ${Errors}
            StrCpy $8 "$_ConduitLogFile"
            StrCpy $_ConduitLogFile "$TEMP\${FILE}"
            ClearErrors
            FileOpen $0 "$_ConduitLogFile" a
            ${If} ${Errors}
                StrCpy $_ConduitLogFile ""
            ${EndIf}
        ${EndIf}
        ${If} $_ConduitLogFile != ""
            FileClose $0
        ${EndIf}
        ; SYSTEMTIME: year, month, day of the week, day, hour, minute, ...
        System::Call '*(&i2, &i2, &i2, &i2, &i2, &i2, &i2, &i2) p .r0'
        System::Call 'kernel32::GetLocalTime(p r0)'
        System::Call '*$0(&i2 .r1, &i2 .r2, &i2, &i2 .r3, &i2 .r4, &i2 .r5, &i2 .r6, &i2)'
        System::Free $0
        IntFmt $2 "%02u" $2
        IntFmt $3 "%02u" $3
        IntFmt $4 "%02u" $4
        IntFmt $5 "%02u" $5
        IntFmt $6 "%02u" $6
        !insertmacro _ConduitWriteLog "$1-$2-$3 $4:$5:$6 ${CONDUIT_PRODUCT}${_CONDUIT_VERSION_TEXT}: $CMDLINE"
        ${If} $8 != ""
            !insertmacro _ConduitWriteLog "The log $8 cannot be written: this run is logged here."
        ${EndIf}
        System::Store "l"
    ${EndIf}
!macroend

!macro ConduitOpenLog
    !ifdef __UNINSTALL__
        !insertmacro _ConduitOpenLogNamed "${CONDUIT_UNINSTALL_LOG}"
    !else
        !insertmacro _ConduitOpenLogNamed "${CONDUIT_SETUP_LOG}"
    !endif
!macroend

; Ends the run with STATUS; the log says why first.
!macro ConduitStop STATUS WHY
    ${ConduitLog} `${WHY}`
    ${ConduitLog} "exit status ${STATUS}"
    SetErrorLevel ${STATUS}
    Quit
!macroend

; The script's own macro that the define CONDUIT_<NAME> names, if any.
!macro _ConduitHook NAME
    !ifdef CONDUIT_${NAME}
        !insertmacro ${CONDUIT_${NAME}}
    !endif
!macroend

; Runs the tool /s with ARGUMENTS in CONDUIT_TOOL_FOLDER, its working
; directory, where it finds CondMgr.dll, with TEXT as the status line while
; it runs (in the details list and as the status text, whatever the
; script's SetDetailsPrint, which is kept). nsExec runs the console program without
; a console window; /s writes a failure out instead of showing the tool's
; own box. A tool that is not there is not looked for: SetOutPath would
; make its folder again.
!macro _ConduitRunTool ARGUMENTS TEXT
    !insertmacro _ConduitVar ConduitStatus
    !insertmacro _ConduitVar ConduitOutput
    ${If} ${FileExists} "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
        ; After SetOutPath, whose own line would take the status text.
        SetOutPath "${CONDUIT_TOOL_FOLDER}"
        SetDetailsPrint both
        DetailPrint `${TEXT}`
        SetDetailsPrint lastused
        nsExec::ExecToStack '"${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}" /s ${ARGUMENTS}'
        Pop $ConduitStatus
        Pop $ConduitOutput
    ${Else}
        StrCpy $ConduitStatus "error"
        StrCpy $ConduitOutput "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL} is not there."
    ${EndIf}
    ${ConduitLog} `${CONDUIT_TOOL} /s ${ARGUMENTS}: exit status $ConduitStatus$\r$\n$ConduitOutput`
!macroend

; The tool's process may hold its files and its working directory for a
; moment after it has ended (Wine does; a virus scanner may hold the files
; too): the folder is tried again for up to ten seconds, then left to the
; next restart. It must not be the current folder.
!macro _ConduitRemoveToolFolder
    System::Store "s"
    SetOutPath "$TEMP"
    StrCpy $0 0
    ${DoWhile} ${FileExists} "${CONDUIT_TOOL_FOLDER}\*.*"
        Delete "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
        Delete "${CONDUIT_TOOL_FOLDER}\CondMgr.dll"
        RMDir "${CONDUIT_TOOL_FOLDER}"
        ${IfNot} ${FileExists} "${CONDUIT_TOOL_FOLDER}\*.*"
            ${ExitDo}
        ${EndIf}
        IntOp $0 $0 + 1
        ${If} $0 >= 20
            ${ConduitLog} "${CONDUIT_TOOL_FOLDER} is still in use: it is removed at the next restart."
            Delete /REBOOTOK "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
            Delete /REBOOTOK "${CONDUIT_TOOL_FOLDER}\CondMgr.dll"
            RMDir /REBOOTOK "${CONDUIT_TOOL_FOLDER}"
            ${ExitDo}
        ${EndIf}
        Sleep 500
    ${Loop}
    System::Store "l"
!macroend

; The mutex stays ours until the process ends, whatever way it ends: its
; handle is never closed. CreateMutex answers ERROR_ALREADY_EXISTS (183)
; with a handle when another process has made it, and no handle when it
; cannot open one (another account's: ERROR_ACCESS_DENIED, 5).
!macro ConduitLock
    !insertmacro _ConduitVar ConduitLocked
    ; Once taken, it is this process's for good: taking it again changes nothing.
    !ifdef __UNINSTALL__
        ; An uninstaller that an upgrade runs (ConduitKeepForUpgrade) has
        ; the lock that upgrade holds.
        ${If} $ConduitLocked != 1
            !insertmacro _ConduitIfUpgrading
            ${If} $_ConduitUpgrading == 1
                StrCpy $ConduitLocked 1
            ${EndIf}
        ${EndIf}
    !endif
    ${If} $ConduitLocked != 1
        System::Store "s"
        System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${CONDUIT_MUTEX}") p .r0 ?e'
        Pop $1
        StrCpy $ConduitLocked 1
        ${If} $0 == 0
        ${OrIf} $1 == 183
            StrCpy $ConduitLocked 0
            ${ConduitLog} "${CONDUIT_MUTEX} is held (error $1): ${CONDUIT_TEXT_LOCKED}"
        ${EndIf}
        System::Store "l"
    ${EndIf}
!macroend

; An upgrade that runs the earlier version's uninstaller first calls
; ConduitKeepForUpgrade before it: the mutex CONDUIT_MUTEX-Upgrade, held
; for as long as this setup runs, tells that uninstaller's ConduitUninstall
; to keep the conduit's DLL, tool and registration, which this setup's
; ConduitInstall then replaces as any upgrade's (the earlier DLL kept aside,
; put back and registered again when the new one fails). A setup that ends,
; killed or not, leaves no marker behind.
!macro ConduitKeepForUpgrade
    !insertmacro _ConduitLockOrStop
    System::Store "s"
    System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${CONDUIT_MUTEX}-Upgrade") p .r0 ?e'
    Pop $1
    ${If} $0 == 0
        ${ConduitLog} "${CONDUIT_MUTEX}-Upgrade could not be made (error $1): the earlier uninstaller removes the conduit."
    ${Else}
        ${ConduitLog} "The earlier uninstaller keeps ${CONDUIT_PRODUCT}'s files and registration for this upgrade."
    ${EndIf}
    System::Store "l"
!macroend

; Sets $_ConduitUpgrading to 1 when a setup's ConduitKeepForUpgrade holds
; its mutex, else to 0.
!macro _ConduitIfUpgrading
    !insertmacro _ConduitVar _ConduitUpgrading
    System::Store "s"
    StrCpy $_ConduitUpgrading 0
    ; SYNCHRONIZE
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${CONDUIT_MUTEX}-Upgrade") p .r0'
    ${If} $0 != 0
        System::Call 'kernel32::CloseHandle(p r0)'
        StrCpy $_ConduitUpgrading 1
    ${EndIf}
    System::Store "l"
!macroend

; Sets $1 to 1 when $0 is a folder under PARENT.
!macro _ConduitIfUnder PARENT
    StrLen $2 "${PARENT}\"
    StrCpy $3 $0 $2
    ${If} $3 == "${PARENT}\"
        StrCpy $1 1
    ${EndIf}
!macroend

!macro ConduitCheckFolderWriters
    !insertmacro _ConduitVar ConduitFolderFault
    StrCpy $ConduitFolderFault ""
    !ifndef CONDUIT_ANY_FOLDER
        System::Store "s"
        StrCpy $0 "$INSTDIR"
        System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r2, p 0) i .r1'
        ${If} $1 > 0
            StrCpy $0 $2
        ${EndIf}
        StrCpy $1 0
        !insertmacro _ConduitIfUnder "$PROGRAMFILES"
        !insertmacro _ConduitIfUnder "$PROGRAMFILES64"
        !insertmacro _ConduitIfUnder "$PROFILE"
        ${If} $1 == 0
            StrCpy $ConduitFolderFault "Choose a folder under $PROGRAMFILES: other users may be able to write to this one, and setup runs ${CONDUIT_TOOL} from it with administrator rights."
        ${EndIf}
        System::Store "l"
    !endif
!macroend

!macro ConduitCheckFolder
    !insertmacro _ConduitVar ConduitFolderFault
    System::Store "s"
    StrCpy $ConduitFolderFault ""
    StrCpy $1 "$INSTDIR" 1 1
    StrCpy $2 "$INSTDIR" 1 -1
    ; $7 is "\\" for a full path: a drive and a backslash, or a share.
    StrCpy $7 "$INSTDIR" 2
    StrCpy $8 "$INSTDIR" 1 2
    ${If} $1 == ":"
    ${AndIf} $8 == "\"
        StrCpy $7 "\\"
    ${EndIf}
    ; In the system's code page, with nothing replaced: the tool takes its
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
    StrLen $5 "$INSTDIR${CONDUIT_LONGEST_FILE}"
    ${If} $1 == ":"
    ${AndIf} $0 <= 3
        StrCpy $ConduitFolderFault "Choose a folder, not the root of a drive."
    ${ElseIf} $7 != "\\"
        StrCpy $ConduitFolderFault "Choose a full path, such as $PROGRAMFILES\${CONDUIT_PRODUCT}, not a relative one."
    ${ElseIf} $2 == "\"
        StrCpy $ConduitFolderFault "Choose a folder without a backslash at its end."
    ${ElseIf} $4 == 0
        StrCpy $ConduitFolderFault "Choose a folder whose name has only characters of the system's code page."
    ${ElseIf} $5 > ${CONDUIT_LONGEST_PATH}
        IntOp $5 ${CONDUIT_LONGEST_PATH} - $5
        StrLen $6 "$INSTDIR"
        IntOp $5 $6 + $5
        StrCpy $ConduitFolderFault "Choose a folder of at most $5 characters: setup's files in it must fit Windows' paths."
    ${ElseIf} $0 > ${CONDUIT_LONGEST_FOLDER}
        StrCpy $ConduitFolderFault "Choose a folder of at most ${CONDUIT_LONGEST_FOLDER} bytes in the system's code page (this one has $0)."
    ${ElseIf} $3 != 0
        StrCpy $ConduitFolderFault "Choose a folder whose name has only characters of the system's code page."
    ${EndIf}
    System::Store "l"
!macroend

; Sets $_ConduitHere to 1 when the conduit is registered in $INSTDIR, as
; far as the module knows: the folder ConduitRegister remembered is
; $INSTDIR, or, with none remembered (an install by an earlier module), the
; tool is there. Else 0.
!macro _ConduitIfInstalledHere
    !insertmacro _ConduitVar _ConduitHere
    System::Store "s"
    StrCpy $_ConduitHere 0
    ClearErrors
    ReadRegStr $0 HKLM32 "${CONDUIT_FOLDER_KEY}" "InstallFolder"
    ${If} ${Errors}
    ${OrIf} $0 == ""
        ${If} ${FileExists} "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
            StrCpy $_ConduitHere 1
        ${EndIf}
    ${ElseIf} $0 == "$INSTDIR"
        StrCpy $_ConduitHere 1
    ${EndIf}
    System::Store "l"
!macroend

!macro ConduitPlaceFiles FILES
    !insertmacro _ConduitVar ConduitStatus
    !insertmacro _ConduitVar ConduitOutput
    !insertmacro _ConduitVar ConduitEarlierKept
    StrCpy $ConduitStatus 0
    StrCpy $ConduitEarlierKept 0
    SetOutPath "$INSTDIR"
    ; A copy kept aside where no DLL is, in the folder the conduit is
    ; registered in: a setup ended after it had kept the DLL aside. That copy
    ; is the registered DLL: it is taken back first. Any other is stale.
    ${IfNot} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
    ${AndIf} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
        !insertmacro _ConduitIfInstalledHere
        ${If} $_ConduitHere == 1
            ClearErrors
            Rename "$INSTDIR\${CONDUIT_DLL}.previous" "$INSTDIR\${CONDUIT_DLL}"
            ${If} ${Errors}
                StrCpy $ConduitStatus "in use"
                StrCpy $ConduitOutput "$INSTDIR\${CONDUIT_DLL}.previous, which an earlier setup kept aside, cannot be taken back."
            ${Else}
                ${ConduitLog} "$INSTDIR\${CONDUIT_DLL}.previous, which an earlier setup kept aside, is $INSTDIR\${CONDUIT_DLL} again."
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $ConduitStatus != 0
    ${ElseIf} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
        SetFileAttributes "$INSTDIR\${CONDUIT_DLL}.previous" NORMAL
        Delete "$INSTDIR\${CONDUIT_DLL}.previous"
        ${If} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
            ${ConduitLog} "$INSTDIR\${CONDUIT_DLL}.previous, left by an earlier setup, cannot be deleted."
        ${Else}
            ${ConduitLog} "$INSTDIR\${CONDUIT_DLL}.previous, left by an earlier setup, is deleted."
        ${EndIf}
    ${EndIf}
    ${If} $ConduitStatus != 0
    ${ElseIf} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
        ClearErrors
        Rename "$INSTDIR\${CONDUIT_DLL}" "$INSTDIR\${CONDUIT_DLL}.previous"
        ${If} ${Errors}
            StrCpy $ConduitStatus "in use"
            StrCpy $ConduitOutput "$INSTDIR\${CONDUIT_DLL} is in use and cannot be replaced."
            ${ConduitLog} "$INSTDIR\${CONDUIT_DLL} could not be kept as ${CONDUIT_DLL}.previous."
        ${Else}
            StrCpy $ConduitEarlierKept 1
        ${EndIf}
    ${EndIf}
    ${If} $ConduitStatus == 0
        File "${FILES}\${CONDUIT_DLL_PLAIN}"
        SetOutPath "${CONDUIT_TOOL_FOLDER}"
        File "${FILES}\${CONDUIT_TOOL}"
        File "${FILES}\CondMgr.dll"
        SetOutPath "$INSTDIR"
    ${EndIf}
!macroend

!macro ConduitExplain
    !insertmacro _ConduitVar ConduitExplanation
    ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
        StrCpy $ConduitExplanation "A HotSync synchronisation is in progress. Run setup again when it has finished."
    ${ElseIf} $ConduitStatus == ${CONDUIT_TOOL_NO_HOTSYNC}
        StrCpy $ConduitExplanation "The HotSync Manager is not installed on this computer. Install it, then run setup again."
    ${ElseIf} $ConduitStatus == "error"
        StrCpy $ConduitExplanation "${CONDUIT_TOOL} could not be started. Setup stops here."
    ${Else}
        StrCpy $ConduitExplanation "The ${CONDUIT_PRODUCT} conduit could not be registered with the HotSync Manager. Setup stops here."
    ${EndIf}
!macroend

; Sets _ConduitRan to 1 when the failed run's status is the tool's own (a
; number), and _ConduitChanged to 1 when that run may have changed the
; registration: not on 2 or 3, which it answers before it changes anything
; (or, rarely, once it has removed an earlier registration).
!macro _ConduitJudgeFailure
    !insertmacro _ConduitVar _ConduitRan
    !insertmacro _ConduitVar _ConduitChanged
    IntOp $_ConduitRan $ConduitFailedStatus + 0
    ${If} "$_ConduitRan" == "$ConduitFailedStatus"
        StrCpy $_ConduitRan 1
    ${Else}
        StrCpy $_ConduitRan 0
    ${EndIf}
    StrCpy $_ConduitChanged $_ConduitRan
    ${If} $ConduitFailedStatus == ${CONDUIT_TOOL_BUSY}
    ${OrIf} $ConduitFailedStatus == ${CONDUIT_TOOL_NO_HOTSYNC}
        StrCpy $_ConduitChanged 0
    ${EndIf}
!macroend

!macro ConduitUndo
    !insertmacro _ConduitVar ConduitFailedStatus
    !insertmacro _ConduitVar ConduitFailedOutput
    !insertmacro _ConduitVar ConduitExplanation
    !insertmacro _ConduitVar ConduitEarlierKept
    !insertmacro _ConduitVar ConduitEarlierBack
    StrCpy $ConduitEarlierBack 0
    StrCpy $ConduitFailedStatus $ConduitStatus
    StrCpy $ConduitFailedOutput $ConduitOutput
    ${ConduitLog} "Undoing the install."
    ${If} $ConduitExplanation == ""
        !insertmacro ConduitExplain
    ${EndIf}
    !insertmacro _ConduitJudgeFailure
    Delete "$INSTDIR\${CONDUIT_DLL}"
    ${If} $ConduitEarlierKept == 1
        ; Its registration names the same folder, and the tool may have
        ; removed it.
        ClearErrors
        Rename "$INSTDIR\${CONDUIT_DLL}.previous" "$INSTDIR\${CONDUIT_DLL}"
        ${If} ${Errors}
            ${ConduitLog} "The earlier ${CONDUIT_DLL} could not be put back; it is ${CONDUIT_DLL}.previous."
        ${Else}
            StrCpy $ConduitEarlierBack 1
        ${EndIf}
        ${If} $_ConduitRan == 1
            !insertmacro _ConduitRunTool '"$INSTDIR"' "${CONDUIT_TEXT_REREGISTERING}"
            ${If} $ConduitStatus != 0
                StrCpy $ConduitEarlierBack 0
            ${EndIf}
            ${If} $ConduitStatus != 0
            ${AndIf} $_ConduitChanged == 1
                StrCpy $ConduitExplanation "$ConduitExplanation The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed."
            ${EndIf}
        ${EndIf}
    ${Else}
        ${If} $_ConduitChanged == 1
            !insertmacro _ConduitRunTool "/u" "${CONDUIT_TEXT_UNDOING}"
            ${If} $ConduitStatus != 0
                StrCpy $ConduitExplanation "$ConduitExplanation Part of the registration may be left: run setup again once the cause is removed."
            ${EndIf}
        ${EndIf}
        ; An earlier install's uninstaller runs the tool there.
        !insertmacro _ConduitRemoveToolFolder
    ${EndIf}
    StrCpy $ConduitStatus $ConduitFailedStatus
    StrCpy $ConduitOutput $ConduitFailedOutput
!macroend

!macro ConduitRegister
    !insertmacro _ConduitVar ConduitExplanation
    ; An absolute folder: the registration stores it as typed, and the
    ; HotSync Manager does not run from the installer's folder.
    !insertmacro _ConduitRunTool '"$INSTDIR"' "${CONDUIT_TEXT_REGISTERING}"
    ${If} $ConduitStatus != 0
        StrCpy $ConduitExplanation ""
        !insertmacro ConduitUndo
    ${Else}
        ${If} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
            SetFileAttributes "$INSTDIR\${CONDUIT_DLL}.previous" NORMAL
            ClearErrors
            Delete "$INSTDIR\${CONDUIT_DLL}.previous"
            ${If} ${Errors}
                ${ConduitLog} "$INSTDIR\${CONDUIT_DLL}.previous is in use: it is deleted at the next restart."
                Delete /REBOOTOK "$INSTDIR\${CONDUIT_DLL}.previous"
            ${EndIf}
        ${EndIf}
        ; For an uninstaller whose $INSTDIR is not this folder.
        ClearErrors
        WriteRegStr HKLM32 "${CONDUIT_FOLDER_KEY}" "InstallFolder" "$INSTDIR"
        ${If} ${Errors}
            ${ConduitLog} "HKLM\${CONDUIT_FOLDER_KEY} could not be written: only an uninstaller in $INSTDIR finds the conduit."
        ${EndIf}
    ${EndIf}
!macroend

; Ends the run with CONDUIT_EXIT_BUSY, having changed nothing, when another
; setup or uninstaller of the conduit runs.
!macro _ConduitLockOrStop
    !insertmacro ConduitLock
    ${If} $ConduitLocked != 1
        MessageBox MB_ICONEXCLAMATION|MB_OK "${CONDUIT_TEXT_LOCKED}" /SD IDOK
        !insertmacro ConduitStop ${CONDUIT_EXIT_BUSY} "${CONDUIT_TEXT_LOCKED}"
    ${EndIf}
!macroend

; NSIS puts the default folder in place of a /D= that is not a full path,
; or is a drive's root, without a word, before any script runs; the
; process's own command line still has it, last, as NSIS reads it: after
; the program's name, from the first " /D=" on, to the end. A silent run
; given such a folder is refused (an interactive one has had the directory
; page). Sets $_ConduitGivenFolder to what /D= says, or to "".
!macro _ConduitRefuseReplacedFolder
    !insertmacro _ConduitVar _ConduitGivenFolder
    !insertmacro _ConduitVar _ConduitFolder
    System::Store "s"
    StrCpy $_ConduitGivenFolder ""
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrLen $1 $0
    StrCpy $2 0
    StrCpy $3 " "
    StrCpy $4 $0 1
    ${If} $4 == '"'
        StrCpy $2 1
        StrCpy $3 '"'
    ${EndIf}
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
            StrCpy $_ConduitGivenFolder $0 "" $2
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
    ${LoopUntil} $2 >= $1
    ; Taken by NSIS: a drive, a backslash and more, or a share.
    StrCpy $5 0
    StrCpy $1 $_ConduitGivenFolder 1 1
    StrCpy $2 $_ConduitGivenFolder 1 2
    StrCpy $3 $_ConduitGivenFolder 2
    StrLen $4 $_ConduitGivenFolder
    ${If} $1 == ":"
    ${AndIf} $2 == "\"
    ${AndIf} $4 > 3
        StrCpy $5 1
    ${ElseIf} $3 == "\\"
        StrCpy $5 1
    ${EndIf}
    StrCpy $_ConduitFolder $5
    System::Store "l"
    ${If} ${Silent}
    ${AndIf} $_ConduitGivenFolder != ""
    ${AndIf} $_ConduitFolder != 1
        StrCpy $_ConduitFolder $INSTDIR
        StrCpy $INSTDIR $_ConduitGivenFolder
        !insertmacro ConduitCheckFolder
        StrCpy $INSTDIR $_ConduitFolder
        ; Named without its backslash at the end, as $INSTDIR is.
        StrCpy $_ConduitFolder $_ConduitGivenFolder 1 -1
        ${If} $_ConduitFolder == "\"
            StrCpy $_ConduitGivenFolder $_ConduitGivenFolder -1
        ${EndIf}
        !insertmacro _ConduitRefuseInstall ${CONDUIT_EXIT_BAD_FOLDER} "$_ConduitGivenFolder: $ConduitFolderFault"
    ${EndIf}
!macroend

; Ends a refused install with STATUS, before anything was changed.
!macro _ConduitRefuseInstall STATUS WHY
    MessageBox MB_ICONEXCLAMATION|MB_OK `${WHY}` /SD IDOK
    !insertmacro ConduitStop ${STATUS} `${WHY}`
!macroend

!macro ConduitInstall FILES
    !insertmacro _ConduitLockOrStop
    StrCpy $ConduitExplanation ""
    !insertmacro _ConduitRefuseReplacedFolder
    !insertmacro ConduitCheckFolder
    ${If} $ConduitFolderFault != ""
        !insertmacro _ConduitRefuseInstall ${CONDUIT_EXIT_BAD_FOLDER} "$INSTDIR: $ConduitFolderFault"
    ${EndIf}
    !insertmacro ConduitCheckFolderWriters
    ${If} $ConduitFolderFault != ""
        !insertmacro _ConduitRefuseInstall ${CONDUIT_EXIT_OPEN_FOLDER} "$INSTDIR: $ConduitFolderFault"
    ${EndIf}
    !insertmacro ConduitPlaceFiles "${FILES}"
    ${If} $ConduitStatus != 0
        MessageBox MB_ICONSTOP|MB_OK "$ConduitOutput Setup stops here." /SD IDOK
        !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "$ConduitOutput"
    ${EndIf}
    ; The script's own writes before the registration; a failure there sets
    ; $ConduitStatus (and $ConduitOutput, $ConduitExplanation) and is undone.
    !insertmacro _ConduitHook AFTER_PLACING
    ${If} $ConduitStatus != 0
        ${ConduitLog} "$ConduitOutput"
        !insertmacro ConduitUndo
    ${Else}
        !insertmacro ConduitRegister
    ${EndIf}
    ${If} $ConduitStatus != 0
        SetOutPath "$TEMP"
        !insertmacro _ConduitHook ON_FAILURE
        RMDir "$INSTDIR"
        MessageBox MB_ICONSTOP|MB_OK "$ConduitOutput$\r$\n$ConduitExplanation" /SD IDOK
        ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
            !insertmacro ConduitStop ${CONDUIT_EXIT_BUSY} "$ConduitExplanation"
        ${ElseIf} $ConduitStatus == ${CONDUIT_TOOL_NO_HOTSYNC}
            !insertmacro ConduitStop ${CONDUIT_EXIT_NO_HOTSYNC} "$ConduitExplanation"
        ${EndIf}
        !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "$ConduitExplanation"
    ${EndIf}
    SetOutPath "$INSTDIR"
!macroend

; Sets $_ConduitOption to 1 when the run's parameters (its command line
; after the program's name) hold OPTION as a word of their own, in any
; case, else to 0.
!macro _ConduitReadOption OPTION
    !insertmacro _ConduitVar _ConduitOption
    !insertmacro _ConduitParameters
    System::Store "s"
    StrCpy $_ConduitOption 0
    ; Each word between spaces, the first and the last included.
    StrCpy $0 " $_ConduitParameters "
    StrCpy $1 " ${OPTION} "
    StrLen $4 $1
    StrLen $3 $0
    IntOp $3 $3 - $4
    StrCpy $2 0
    ${DoWhile} $2 <= $3
        StrCpy $5 $0 $4 $2
        ${If} $5 == $1
            StrCpy $_ConduitOption 1
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    System::Store "l"
!macroend

!macro ConduitUnregister
    !insertmacro _ConduitVar ConduitRemove
    StrCpy $ConduitRemove 1
    !insertmacro _ConduitRunTool "/u" "${CONDUIT_TEXT_UNREGISTERING}"
    ${If} $ConduitStatus == ${CONDUIT_TOOL_NO_HOTSYNC}
        ; Its libraries are gone; its settings, which hold the registration,
        ; may not be.
        ${ConduitLog} "The HotSync Manager is not installed: no registration was removed. If the HotSync settings were kept, a registration of ${CONDUIT_PRODUCT} may remain."
    ${ElseIf} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
        MessageBox MB_ICONEXCLAMATION|MB_OK "$ConduitOutput$\r$\nA HotSync synchronisation is in progress. Run the uninstaller again when it has finished." /SD IDOK
        StrCpy $ConduitRemove 0
    ${ElseIf} $ConduitStatus != 0
        !insertmacro _ConduitReadOption "/FORCE"
        ${If} $_ConduitOption != 1
            ${IfNot} ${Cmd} `MessageBox MB_ICONQUESTION|MB_YESNO|MB_DEFBUTTON2 "$ConduitOutput$\r$\nThe ${CONDUIT_PRODUCT} conduit could not be removed from the HotSync Manager (${CONDUIT_TOOL} exit status $ConduitStatus). Remove ${CONDUIT_PRODUCT}'s files anyway?" /SD IDNO IDYES`
                StrCpy $ConduitRemove 0
            ${EndIf}
        ${EndIf}
        ${If} $ConduitRemove == 1
            ${ConduitLog} "The registration could not be removed; the files are removed anyway."
        ${EndIf}
    ${EndIf}
!macroend

!macro ConduitRemoveFiles
    Delete /REBOOTOK "$INSTDIR\${CONDUIT_DLL}"
    SetFileAttributes "$INSTDIR\${CONDUIT_DLL}.previous" NORMAL
    Delete /REBOOTOK "$INSTDIR\${CONDUIT_DLL}.previous"
    !insertmacro _ConduitRemoveToolFolder
    ; The launcher that runs this uninstaller removes itself once it has ended.
    !insertmacro _ConduitVar _ConduitLauncherFile
    ReadEnvStr $_ConduitLauncherFile CONDUIT_LAUNCHER_FILE
    ${If} $_ConduitLauncherFile != "$INSTDIR\${CONDUIT_LAUNCHER}"
    ${AndIf} $EXEPATH != "$INSTDIR\${CONDUIT_LAUNCHER}"
        Delete /REBOOTOK "$INSTDIR\${CONDUIT_LAUNCHER}"
    ${EndIf}
    DeleteRegValue HKLM32 "${CONDUIT_FOLDER_KEY}" "InstallFolder"
    DeleteRegKey /ifempty HKLM32 "${CONDUIT_FOLDER_KEY}"
!macroend

; Sets $INSTDIR to the folder ConduitRegister remembered, when there is one,
; keeping the script's own in $_ConduitScriptFolder: the uninstaller may
; have been written anywhere, and its $INSTDIR is its own folder.
!macro _ConduitUseRememberedFolder
    !insertmacro _ConduitVar _ConduitScriptFolder
    StrCpy $_ConduitScriptFolder "$INSTDIR"
    System::Store "s"
    ClearErrors
    ReadRegStr $0 HKLM32 "${CONDUIT_FOLDER_KEY}" "InstallFolder"
    ${IfNot} ${Errors}
    ${AndIf} $0 != ""
        StrCpy $INSTDIR $0
        ${ConduitLog} "${CONDUIT_PRODUCT} was registered in $INSTDIR (HKLM\${CONDUIT_FOLDER_KEY})."
    ${EndIf}
    System::Store "l"
!macroend

!macro ConduitUninstall
    !insertmacro _ConduitIfUpgrading
    ${If} $_ConduitUpgrading == 1
        ${ConduitLog} "An upgrade of ${CONDUIT_PRODUCT} runs this uninstaller: the conduit's files and registration stay for it."
    ${Else}
        !insertmacro _ConduitLockOrStop
        !insertmacro _ConduitUseRememberedFolder
        ${If} ${FileExists} "${CONDUIT_TOOL_FOLDER}\${CONDUIT_TOOL}"
        ${OrIf} ${FileExists} "$INSTDIR\${CONDUIT_DLL}"
            !insertmacro _ConduitHook BEFORE_UNREGISTERING
            !insertmacro ConduitUnregister
            ${If} $ConduitRemove != 1
                !insertmacro _ConduitHook ON_UNINSTALL_STOP
                ${If} $ConduitStatus == ${CONDUIT_TOOL_BUSY}
                    !insertmacro ConduitStop ${CONDUIT_EXIT_BUSY} "Nothing was removed: a synchronisation is in progress."
                ${EndIf}
                !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "Nothing was removed: the registration could not be removed."
            ${EndIf}
            !insertmacro ConduitRemoveFiles
            ${If} ${RebootFlag}
                ${ConduitLog} "A restart is needed to finish the removal."
                SetErrorLevel ${CONDUIT_EXIT_RESTART}
            ${EndIf}
        ${ElseIf} ${FileExists} "$INSTDIR\${CONDUIT_DLL}.previous"
            ; Neither the tool nor a DLL to unregister: an earlier setup's copy.
            ${ConduitLog} "Only $INSTDIR\${CONDUIT_DLL}.previous is left of ${CONDUIT_PRODUCT}: it is removed."
            !insertmacro ConduitRemoveFiles
        ${Else}
            ${ConduitLog} "Nothing of ${CONDUIT_PRODUCT} is left in $INSTDIR: nothing to remove."
        ${EndIf}
        StrCpy $INSTDIR $_ConduitScriptFolder
    ${EndIf}
!macroend

; The uninstaller's launcher, for the Add/Remove Programs entry's commands.
; An NSIS uninstaller started without _?= copies itself to TEMP, starts the
; copy and ends at once, with 0: whoever waits on it never learns the
; outcome, and the copy stays in TEMP until a restart. The launcher is a
; copy of the setup (ConduitWriteLauncher) that the entry runs instead: it
; writes the uninstaller to its plug-ins folder, runs it on its folder (or
; the one a _?= at the end of its command line names) with _?=, waits for
; it and ends with its exit status. The copy in TEMP is deleted first;
; after a removal (0 or 3010) in its own folder, the launcher and then that
; folder, when empty, go once this process has ended.

; cmd.exe, hidden, deletes the launcher's file (ten tries, two seconds
; apart), then the folder if nothing else is left in it. No value is on its
; command line, where it would read & ^ % ! in a folder's name as its own
; syntax: the file and the folder come in environment variables, expanded
; late (!name!), which leaves their text as it is. The tries are written
; out: Wine's cmd reads no nested block on a command line.
!define _CONDUIT_REMOVE_TRY 'del /f /q "!CONDUIT_LAUNCHER_FILE!" & (if exist "!CONDUIT_LAUNCHER_FILE!" ping -n 3 127.0.0.1) & '
!define _CONDUIT_REMOVE_TRIES '${_CONDUIT_REMOVE_TRY}${_CONDUIT_REMOVE_TRY}${_CONDUIT_REMOVE_TRY}${_CONDUIT_REMOVE_TRY}${_CONDUIT_REMOVE_TRY}'
!define _CONDUIT_REMOVE_LAUNCHER '${_CONDUIT_REMOVE_TRIES}${_CONDUIT_REMOVE_TRIES}rmdir "!CONDUIT_LAUNCHER_FOLDER!"'

; In .onInit, first: when this run is the launcher (its file is named
; CONDUIT_LAUNCHER), runs the uninstaller and ends with its status. Never
; returns then.
!macro ConduitLauncher
    ${If} $EXEFILE == "${CONDUIT_LAUNCHER}"
        !insertmacro _ConduitParameters
        StrCpy $R0 $_ConduitParameters
        ; The folder a _?= at the end names (the last one, to the end of
        ; the line), cut off the parameters; else this program's folder.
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
        InitPluginsDir
        StrCpy $R2 "$PLUGINSDIR\${CONDUIT_LAUNCHER}"
        ClearErrors
        WriteUninstaller "$R2"
        ${IfNot} ${Errors}
            ; The uninstaller leaves this file to this process.
            System::Call 'kernel32::SetEnvironmentVariableW(w "CONDUIT_LAUNCHER_FILE", w "$EXEPATH")'
            ClearErrors
            ExecWait '"$R2" $R0 _?=$R1' $R3
        ${EndIf}
        ${If} ${Errors}
            !if "${CONDUIT_LOG}" == "ConduitFileLog"
                !insertmacro _ConduitOpenLogNamed "${CONDUIT_UNINSTALL_LOG}"
            !endif
            MessageBox MB_ICONSTOP|MB_OK "The uninstaller could not be run from $PLUGINSDIR." /SD IDOK
            !insertmacro ConduitStop ${CONDUIT_EXIT_FAILED} "$R2 could not be written or started."
        ${EndIf}
        ; Its process, like the tool's, may hold its file for a moment after
        ; it has ended.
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
            ${OrIf} $R3 == ${CONDUIT_EXIT_RESTART}
                System::Call 'kernel32::SetEnvironmentVariableW(w "CONDUIT_LAUNCHER_FOLDER", w "$R1")'
                ; A current folder inside the install folder would keep it.
                SetOutPath "$TEMP"
                ExecShell "open" "$SYSDIR\cmd.exe" '/d /q /v:on /c ${_CONDUIT_REMOVE_LAUNCHER}' SW_HIDE
            ${EndIf}
        ${EndIf}
        SetErrorLevel $R3
        Quit
    ${EndIf}
!macroend

; In the install section, in CONDUIT_AFTER_PLACING (before the
; registration): writes the launcher, a copy of this setup, as
; $INSTDIR\CONDUIT_LAUNCHER. Sets $ConduitStatus to 0, or to "launcher" with
; $ConduitOutput and $ConduitExplanation when it cannot be written.
!macro ConduitWriteLauncher
    !insertmacro _ConduitVar ConduitStatus
    !insertmacro _ConduitVar ConduitOutput
    StrCpy $ConduitStatus 0
    System::Store "s"
    System::Call 'kernel32::CopyFileW(w "$EXEPATH", w "$INSTDIR\${CONDUIT_LAUNCHER}", i 0) i .r0'
    ${If} $0 == 0
        StrCpy $ConduitStatus "launcher"
        StrCpy $ConduitOutput "$INSTDIR\${CONDUIT_LAUNCHER} could not be written."
        StrCpy $ConduitExplanation "Setup could not write its uninstaller. Setup stops here."
    ${EndIf}
    System::Store "l"
!macroend

!endif
