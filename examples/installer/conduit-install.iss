[Setup]
; Installs the conduit that conduit.iss names into an Inno Setup 6.4.1
; script's install folder and registers it with the HotSync Manager through
; the tool built for it (tarnset.exe for Tarnvale); its uninstaller removes
; the registration before any file goes. The example setup.iss is one user
; of it; an existing script takes it with one #include:
;
;   #define CONDUIT_FILES "conduit"
;   #include "conduit-install.iss"
;
; What the including script must define, before the #include:
;   CONDUIT_FILES  the folder that holds the three files it installs, as a
;                  [Files] Source reads it (relative to SourceDir): the
;                  conduit DLL, the tool and the installer's CondMgr.dll.
;   CONDUIT        optional: the conduit.iss to read the conduit's values
;                  from (the build writes it beside the exe), unless the
;                  script has included one already; "conduit.iss" by
;                  default, looked for beside this file first.
;   CONDUIT_ANY_FOLDER optional: defined, setup takes a folder other users
;                  may write to (see ConduitFolderWritersFault); only for
;                  a script that gives its folder the rights itself.
; It stops the compile under an Inno Setup other than 6.4.1, the one it was
; tested with. The conduit is 32-bit, as the HotSync Manager is: its values
; go to the registry's 32-bit view (HKLM32) in either install mode, and in
; 64-bit install mode (ArchitecturesInstallIn64BitMode in the [Setup] lines
; before the #include), where {app} would be under the 64-bit Program
; Files, its files go to a folder of their own, {commonpf32}\<name>,
; whatever folder the script's files take (ConduitFolder).
; The script's own entries are written after the registration: a refused
; install (the tool failed, a synchronisation) rolls back before any of its
; [INI], [Registry] or [Icons] entries is written, and its [Dirs] folders go
; with the rollback, but for one flagged uninsneveruninstall, which Inno
; keeps on every rollback.
; The #include ends in [Code]: put it where a section may start (the
; script's end will do); the script's own [Code] may follow and call the
; functions below.
;
; What it brings:
;   [Setup]          CloseApplications=no: the HotSync Manager is the tool's
;                    to close, and only when no synchronisation runs.
;   [Files]          the conduit DLL into {app} (ConduitFolder), the tool
;                    and CondMgr.dll into {app}\<tool>, the tool's working
;                    directory; then an entry of no file, whose Source the
;                    tool runs in: Abort there rolls the install back
;                    (setup ends 5) without a box of Inno's.
;   [Registry]       HKLM32\Software\<name>, InstallDir = the folder.
;   [UninstallDelete] the earlier copies an upgrade could not delete.
;
; The events it joins (Inno 6's event attributes: the script's own event
; functions stay the script's and run after these):
;   InitializeSetup      one setup or uninstaller of the conduit at a time:
;                        a second, while one runs, changes nothing and ends
;                        1618 (see DeinitializeSetup), with its reason.
;   NextButtonClick      the directory page refuses a folder the tool cannot
;                        take (ConduitFolderFault) or other users may write
;                        to (ConduitFolderWritersFault), with a box.
;   PrepareToInstall     the same for a silent /DIR=, before anything is
;                        changed: setup ends 7, or 15 for a folder others
;                        may write to (see DeinitializeSetup).
;   CurStepChanged       ssInstall: what an upgrade that did not finish
;                        (killed) kept aside put back, stale copies deleted;
;                        then the earlier install's DLL, tool and
;                        CondMgr.dll kept aside as <file>.previous, marked
;                        by <DLL>.kept, or setup stops (3) if one is in use;
;                        ssPostInstall: the mark and the copies deleted.
;   DeinitializeSetup    a run that did not complete puts the earlier files
;                        back (and the string values of HKLM32\Software\<name>
;                        the rollback deleted) or, for a first install,
;                        removes its registration; then logs why the run
;                        stopped, as the log's last line of ours. A run to
;                        be tried again later (another setup of the conduit
;                        running, a synchronisation) ends here, 1618, and
;                        one refused a folder others may write to, 15: a
;                        script's own DeinitializeSetup does not run then.
;   InitializeUninstall  the same mutex: the uninstaller refuses while a
;                        setup or another uninstaller runs (Inno's 1); then
;                        what an upgrade that did not finish kept aside put
;                        back, or the uninstaller refuses, naming it.
;   CurUninstallStepChanged  usUninstall: `<tool> /s /u` before any file
;                        goes: 3 (no HotSync) goes on, 2 (synchronising)
;                        stops, anything else asks, or stops when silent,
;                        or goes on with /FORCE on the uninstaller's command
;                        line; usPostUninstall: the tool's folder,
;                        the conduit's and {app} removed when empty.
;   DeinitializeUninstall    logs why the uninstall stopped.
; While the tool runs, the wizard's status line (the uninstaller's, when it
; shows one) says what it does and that it can take up to two minutes
; (ConduitStatusText).
; A failed registration is undone: the earlier install's folder registered
; again, else `/u`, but only after a 1 or worse; 2 and 3 come before the
; tool has registered anything, and a `/u` then could take a registration
; another install made once the synchronisation ended.
;
; Functions the script may call:
;   ConduitFolder(): String              the folder of the conduit DLL.
;   ConduitFolderFault(Folder): String   why the tool cannot take Folder, or ''.
;   ConduitFolderWritersFault(Folder): String  why other users may write to
;                                        Folder, or '' (always '' with
;                                        CONDUIT_ANY_FOLDER).
;   ConduitRefuse(Reason)                logs Reason, shows it unless silent,
;                                        and makes it the stop reason
;                                        (for a refusal in InitializeSetup).
;   ConduitEarlierRestored(): Boolean    this run put an earlier install back
;                                        (the string values of
;                                        HKLM32\Software\<name> with it; others
;                                        are the script's to write again, as
;                                        the rollback deleted them).
;   ConduitShowBox(Text, Kind)           a box of setup's, none when silent.
; Under /SILENT or /VERYSILENT it shows no box, /SUPPRESSMSGBOXES or not:
; deployment tools run them with nobody to answer; the log says it all.
; Names it declares start with Conduit. It opens with [Setup]: a ; comment
; is one in any section but [Code], where the script may have left off.

#ifndef CONDUIT
  #define CONDUIT "conduit.iss"
#endif
#ifndef CONDUIT_DLL
  #include CONDUIT
#endif
#ifndef CONDUIT_FILES
  #error Define CONDUIT_FILES, the folder of the conduit DLL, the tool and CondMgr.dll, before this #include
#endif
; Tested with Inno Setup 6.4.1 alone: the rollback and the order of the
; steps it relies on are that version's (ISPP's Ver is the compiler's).
#if Ver != EncodeVer(6, 4, 1)
  #error conduit-install.iss was tested with Inno Setup 6.4.1 only: build with ISCC 6.4.1, or try the include with this compiler first and add it here
#endif
; The conduit DLL and the tool are 32-bit, as the HotSync Manager is; in
; 64-bit install mode {app} (from {autopf}) would be under the 64-bit
; Program Files: a folder of the conduit's own under the 32-bit one
; instead, whatever the install mode the machine takes. Read from the
; [Setup] lines before the #include.
#if SetupSetting("ArchitecturesInstallIn64BitMode") != ""
  #define CONDUIT_OWN_FOLDER
  #define CONDUIT_APP "{commonpf32}\" + PRODUCT
#else
  #define CONDUIT_APP "{app}"
#endif

; Setup's own Restart Manager would close the HotSync Manager holding the
; conduit DLL, during a synchronisation too (a silent setup, without
; asking); the tool closes it only when no synchronisation runs.
CloseApplications=no

[Files]
Source: "{#CONDUIT_FILES}\{#CONDUIT_DLL_PLAIN}"; DestDir: "{#CONDUIT_APP}"; Flags: ignoreversion
Source: "{#CONDUIT_FILES}\{#TOOL}.exe"; DestDir: "{#CONDUIT_APP}\{#TOOL}"; Flags: ignoreversion
Source: "{#CONDUIT_FILES}\CondMgr.dll"; DestDir: "{#CONDUIT_APP}\{#TOOL}"; Flags: ignoreversion
; The registration happens while setup expands this entry's Source, once the
; three files are in place and before any [INI], [Registry] or [Icons]
; entry is written (Inno writes those after every file): Abort there makes
; setup roll back (remove the files and folders it made) and end 5, as when
; the user cancels, without a box of its own. (An exception in
; AfterInstall, Check or CurStepChanged(ssPostInstall) is only shown, and
; the install ends 0; [Run] cannot fail setup.) The Source named is never
; there: the entry installs nothing.
Source: "{code:ConduitRegister|registered}"; DestDir: "{#CONDUIT_APP}\{#TOOL}"; ExternalSize: 0; \
  Flags: external skipifsourcedoesntexist

[Registry]
Root: HKLM32; Subkey: "Software\{#PRODUCT}"; ValueType: string; ValueName: "InstallDir"; \
  ValueData: "{#CONDUIT_APP}"; Flags: uninsdeletevalue uninsdeletekeyifempty

[UninstallDelete]
; An earlier install's files that an upgrade could not delete (see
; ConduitDeleteEarlier), and its mark.
Type: files; Name: "{#CONDUIT_APP}\{#CONDUIT_DLL}.previous"
Type: files; Name: "{#CONDUIT_APP}\{#TOOL}\{#TOOL}.exe.previous"
Type: files; Name: "{#CONDUIT_APP}\{#TOOL}\CondMgr.dll.previous"
Type: files; Name: "{#CONDUIT_APP}\{#CONDUIT_DLL}.kept"
; And the uninstaller an upgrade that did not finish left under the
; temporary name it renames at its end (see ConduitDeleteUnsavedUninstaller).
Type: files; Name: "{app}\is-?????.tmp"

[Code]
const
  // The tool's exit statuses
  CONDUIT_TOOL_BUSY = 2;
  CONDUIT_TOOL_NO_HOTSYNC = 3;
  // ConduitRunToolIn's answer when the tool did not start (its own -1 is
  // wrong arguments).
  CONDUIT_TOOL_NOT_STARTED = -2;
  // Setup's status for "try again later", the one deployment tools retry
  // (Windows' ERROR_INSTALL_ALREADY_RUNNING); none of Inno's 0 to 8.
  CONDUIT_TRY_LATER = 1618;
  // Setup's status for a folder other users may write to, the NSIS
  // example's too: each of Inno's own is another outcome's as well.
  CONDUIT_OPEN_FOLDER = 15;
  CONDUIT_ALREADY_EXISTS = 183;
  // The NSIS module's name too: one setup or uninstaller of the conduit at
  // a time, whichever family wrote it.
  CONDUIT_MUTEX = 'Global\HotSyncConduitSetup-{' + '{#UPGRADE_CODE}' + '}';

var
  // The install has started (ssInstall); the tool registered this setup's
  // folder; the install ran to its end.
  ConduitInstalling: Boolean;
  ConduitRegistered: Boolean;
  ConduitCompleted: Boolean;
  // Which of ConduitEarlierFiles this run has kept aside.
  ConduitKeptAside: array of Boolean;
  ConduitEarlierKept: Boolean;
  // Why the run stopped, for the log's last line.
  ConduitStopReason: String;
  // Nothing is left changed, and a later run would go through.
  ConduitTryLater: Boolean;
  // Refused a folder other users may write to: nothing changed.
  ConduitOpenFolder: Boolean;
  // The earlier install's values under HKLM32\Software\<name>.
  ConduitEarlierValueNames, ConduitEarlierValues: TArrayOfString;

function ConduitWideCharToMultiByte(CodePage, Flags: Cardinal; WideText: String; WideLength: Integer;
  MultiText: Longint; MultiLength: Integer; DefaultChar: Longint; var UsedDefault: Integer): Integer;
  external 'WideCharToMultiByte@kernel32.dll stdcall';
// The same, without asking whether a character was replaced: a UTF-8 code
// page refuses the question.
function ConduitWideCharToMultiByteLength(CodePage, Flags: Cardinal; WideText: String; WideLength: Integer;
  MultiText: Longint; MultiLength: Integer; DefaultChar: Longint; UsedDefault: Longint): Integer;
  external 'WideCharToMultiByte@kernel32.dll stdcall';

function ConduitCreateMutex(Attributes: Longint; InitialOwner: Boolean; Name: String): THandle;
  external 'CreateMutexW@kernel32.dll stdcall';
procedure ConduitExitProcess(Status: Cardinal);
  external 'ExitProcess@kernel32.dll stdcall';

// {app}, or in 64-bit install mode the conduit's own folder under the
// 32-bit Program Files (see CONDUIT_APP).
function ConduitFolder(): String;
begin
#ifdef CONDUIT_OWN_FOLDER
  Result := ExpandConstant('{commonpf32}') + '\{#PRODUCT_CODE}';
#else
  Result := ExpandConstant('{app}');
#endif
end;

function ConduitToolFolder(): String;
begin
  Result := ConduitFolder() + '\{#TOOL}';
end;

function ConduitParamGiven(const Name: String): Boolean;
var
  I: Integer;
begin
  Result := False;
  for I := 1 to ParamCount do
    if CompareText(ParamStr(I), Name) = 0 then
      Result := True;
end;

// Setup's own box, for an interactive setup. A silent one (/SILENT or
// /VERYSILENT) shows none, /SUPPRESSMSGBOXES or not: deployment tools run
// /SILENT with nobody to answer, and a box would hold the run. The caller
// logs the text.
procedure ConduitShowBox(const Text: String; Kind: TMsgBoxType);
begin
  if not WizardSilent() then
    SuppressibleMsgBox(Text, Kind, MB_OK, IDOK);
end;

procedure ConduitRefuse(const Reason: String);
begin
  ConduitStopReason := Reason;
  Log(Reason);
  ConduitShowBox(Reason, mbCriticalError);
end;

// Inno logs an Abort as a cancel (setup) or a fatal exception
// (uninstaller): the reason, logged here, is logged again as the log's last
// line (see ConduitLogStopReason).
procedure ConduitStopHere(const Reason: String);
begin
  ConduitStopReason := Reason;
  Log(Reason);
  Abort;
end;

// The status line while the tool runs, what it does (registering, undoing
// a failed registration, removing), and the line under it: short enough
// for the wizard's width whatever the conduit's name (its header names it).
function ConduitStatusText(const Run: String): String;
begin
  if Run = 'register' then
    Result := 'Registering the conduit with the HotSync Manager...'
  else if Run = 'undo' then
    Result := 'Undoing the conduit''s registration with the HotSync Manager...'
  else
    Result := 'Removing the conduit from the HotSync Manager...';
end;

function ConduitStatusWait(): String;
begin
  Result := 'The HotSync Manager is closed and started again: this can take up to two minutes.';
end;

procedure ConduitLogStopReason(const Run: String);
begin
  if ConduitStopReason <> '' then
    Log(Run + ' stopped: ' + ConduitStopReason);
end;

// The status line for as long as the tool runs: the wizard's, the wait in
// the file name's line under it; or the uninstaller's progress window's,
// when it has one (a very silent uninstall has none), both lines in its
// one label, down to the progress bar. Inno sets its own again at its next
// step.
procedure ConduitShowStatus(const Text: String);
begin
  if not IsUninstaller() then
  begin
    WizardForm.StatusLabel.Caption := Text;
    WizardForm.FilenameLabel.Caption := ConduitStatusWait();
  end
  else if Assigned(UninstallProgressForm) then
    with UninstallProgressForm do
    begin
      StatusLabel.WordWrap := True;
      StatusLabel.Height := ProgressBar.Top - StatusLabel.Top - ScaleY(2);
      StatusLabel.Caption := Text + #13#10 + ConduitStatusWait();
    end;
end;

// Runs <tool>.exe /s with Arguments in Folder, where it finds CondMgr.dll,
// without a console window; /s writes a failure out instead of showing the
// tool's own box. Run names the status line meanwhile (ConduitStatusText).
// Returns its exit status (CONDUIT_TOOL_NOT_STARTED if it did not start)
// and leaves what it wrote in Output; both go to the log.
function ConduitRunToolIn(const Folder, Arguments, Run: String; var Output: String): Integer;
var
  Captured: TExecOutput;
  I: Integer;
begin
  ConduitShowStatus(ConduitStatusText(Run));
  Log('Running {#TOOL}.exe /s ' + Arguments);
  Output := '';
  if not ExecAndCaptureOutput(Folder + '\{#TOOL}.exe', '/s ' + Arguments, Folder, SW_HIDE,
    ewWaitUntilTerminated, Result, Captured) then
  begin
    Output := SysErrorMessage(Result);
    Result := CONDUIT_TOOL_NOT_STARTED;
  end;
  for I := 0 to GetArrayLength(Captured.StdOut) - 1 do
    Output := Output + Captured.StdOut[I] + #13#10;
  for I := 0 to GetArrayLength(Captured.StdErr) - 1 do
    Output := Output + Captured.StdErr[I] + #13#10;
  Output := Trim(Output);
  Log('{#TOOL}.exe /s ' + Arguments + ': exit status ' + IntToStr(Result) + #13#10 + Output);
end;

// The tool in the install folder's subfolder, its working directory.
function ConduitRunTool(const Arguments, Run: String; var Output: String): Integer;
begin
  Result := ConduitRunToolIn(ConduitToolFolder(), Arguments, Run, Output);
end;

function ConduitRunningElsewhere(): String;
begin
  Result := 'Another setup or uninstaller of {#PRODUCT_CODE} is running: nothing was changed. Run this one again when it has finished.';
end;

function ConduitExplanation(Status: Integer): String;
begin
  case Status of
    CONDUIT_TOOL_BUSY: Result := 'A HotSync synchronisation is in progress. Run setup again when it has finished.';
    CONDUIT_TOOL_NO_HOTSYNC: Result := 'The HotSync Manager is not installed on this computer. Install it, then run setup again.';
    CONDUIT_TOOL_NOT_STARTED: Result := '{#TOOL}.exe could not be started. Setup stops here.';
  else
    Result := 'The {#PRODUCT_CODE} conduit could not be registered with the HotSync Manager. Setup stops here.';
  end;
end;

// Why the tool cannot take the folder, or ''. Inno itself refuses a drive's
// root and hands the folder over absolute, without a backslash at its end.
function ConduitFolderFault(const Folder: String): String;
var
  Bytes, UsedDefault: Integer;
begin
  Result := '';
  // In the system's code page, with nothing replaced: the tool takes its
  // arguments in it. A UTF-8 code page takes no default character: it has
  // every character, and the length is asked again.
  UsedDefault := 0;
  Bytes := ConduitWideCharToMultiByte(0, $400, Folder, -1, 0, 0, 0, UsedDefault);
  if Bytes = 0 then
    Bytes := ConduitWideCharToMultiByteLength(0, 0, Folder, -1, 0, 0, 0, 0);
  if (Bytes = 0) or (UsedDefault <> 0) then
    Result := 'Choose a folder whose name has only characters of the system''s code page.'
  else if Length(Folder + '{#LONGEST_FILE_CODE}') > {#LONGEST_PATH} then
    Result := 'Choose a folder of at most ' + IntToStr({#LONGEST_PATH} - Length('{#LONGEST_FILE_CODE}')) +
      ' characters: setup''s files in it must fit Windows'' paths.'
  else if Bytes - 1 > {#LONGEST_FOLDER} then
    Result := 'Choose a folder of at most {#LONGEST_FOLDER} bytes in the system''s code page (this one has ' +
      IntToStr(Bytes - 1) + ').';
end;

#ifndef CONDUIT_ANY_FOLDER
// Folder is under Parent (not Parent itself), whatever the letters' case.
function ConduitIsUnder(const Folder, Parent: String): Boolean;
begin
  Result := (Parent <> '') and (CompareText(Copy(Folder, 1, Length(AddBackslash(Parent))), AddBackslash(Parent)) = 0);
end;
#endif

// Why other users may write to Folder, or ''. Taken: a folder under the
// 32-bit or 64-bit Program Files (administrators alone may write there) or
// under the running user's own profile, its full path with . and ..
// resolved. Any other (C:\Users\Public\..., C:\Tools\...) is refused:
// setup runs the tool, which loads CondMgr.dll and HsApi.dll from its
// folder, with administrator rights. Rights given to a folder under those
// are not checked; a short (8.3) name is refused.
function ConduitFolderWritersFault(const Folder: String): String;
#ifndef CONDUIT_ANY_FOLDER
var
  Full: String;
#endif
begin
  Result := '';
#ifndef CONDUIT_ANY_FOLDER
  Full := ExpandFileName(Folder);
  if ConduitIsUnder(Full, ExpandConstant('{commonpf32}')) or ConduitIsUnder(Full, GetEnv('USERPROFILE')) then
    exit;
  // {commonpf64} is an error to expand on 32-bit Windows.
  if IsWin64 then
    if ConduitIsUnder(Full, ExpandConstant('{commonpf64}')) then
      exit;
  Result := 'Choose a folder under ' + ExpandConstant('{commonpf}') + ': other users may be able to write to this one, ' +
    'and setup runs {#TOOL} from it with administrator rights.';
#endif
end;

// Why setup does not take Folder, or '': the tool cannot take it, or
// others may write to it (ConduitOpenFolder is set then).
function ConduitFolderRefusal(const Folder: String): String;
begin
  Result := ConduitFolderFault(Folder);
  if Result = '' then
  begin
    Result := ConduitFolderWritersFault(Folder);
    ConduitOpenFolder := Result <> '';
  end;
end;

// One setup or uninstaller of the conduit at a time, per machine: a second
// one would change the files and the registration the first is changing.
// The mutex is this process's until it ends; a mutex of another account's
// that this one may not open counts as taken.
function ConduitTakeMutex(): Boolean;
begin
  Result := (ConduitCreateMutex(0, False, CONDUIT_MUTEX) <> 0) and (DLLGetLastError() <> CONDUIT_ALREADY_EXISTS);
end;

// Refused before anything changes; DeinitializeSetup ends the run 1618.
<event('InitializeSetup')>
function ConduitInitializeSetup(): Boolean;
begin
  Result := ConduitTakeMutex();
  if not Result then
  begin
    ConduitTryLater := True;
    ConduitRefuse(ConduitRunningElsewhere());
  end;
end;

// A silent setup passes its pages without anybody to answer a box: its
// /DIR= is refused in PrepareToInstall instead. (In 64-bit install mode the
// page's folder is not the conduit's.)
#ifndef CONDUIT_OWN_FOLDER
<event('NextButtonClick')>
function ConduitNextButtonClick(CurPageID: Integer): Boolean;
var
  Fault: String;
begin
  Result := True;
  if (CurPageID = wpSelectDir) and not WizardSilent() then
  begin
    Fault := ConduitFolderRefusal(WizardDirValue());
    ConduitOpenFolder := False;
    if Fault <> '' then
    begin
      MsgBox(Fault, mbError, MB_OK);
      Result := False;
    end;
  end;
end;
#endif

// A silent setup's /DIR= has not been through the directory page, nor an
// upgrade's earlier folder. A message here ends setup 7, before anything
// is copied; DeinitializeSetup ends a folder others may write to 15.
<event('PrepareToInstall')>
function ConduitPrepareToInstall(var NeedsRestart: Boolean): String;
begin
  Result := ConduitFolderRefusal(ConduitFolder());
  if Result <> '' then
    Log(ConduitFolder() + ': ' + Result);
  if ConduitOpenFolder then
    ConduitStopReason := ConduitFolder() + ': ' + Result;
end;

// Abort, unlike an exception, ends setup here without a runtime error box;
// nothing has been copied yet.
procedure ConduitStopBeforeChanging(const Message: String);
begin
  ConduitShowBox(Message, mbCriticalError);
  ConduitStopHere(Message);
end;

function ConduitInUse(const InUse: String): String;
begin
  Result := InUse + ' or its copy ' + ExtractFileName(InUse) + '.previous is in use. Close what uses it, then run setup again.';
end;

// The earlier install's files that an upgrade replaces. Rollback removes
// what setup made, not what it replaced: they are kept aside, beside
// themselves as .previous, until the install has run to its end, and put
// back if it does not. Files, not the tool's folder: a HotSync Manager that
// the tool started may keep that folder, its working directory, in use.
function ConduitEarlierFiles(): TArrayOfString;
begin
  SetArrayLength(Result, 3);
  Result[0] := ConduitFolder() + '\{#CONDUIT_DLL_CODE}';
  Result[1] := ConduitToolFolder() + '\{#TOOL}.exe';
  Result[2] := ConduitToolFolder() + '\CondMgr.dll';
end;

// Lies beside the earlier install's files for as long as an upgrade keeps
// them aside: found by a later run, it says that the copies are the
// install, kept aside by an upgrade that did not finish (killed, the power
// lost). Without it a copy is stale (an upgrade could not delete it) and no
// install.
function ConduitKeptMark(): String;
begin
  Result := ConduitFolder() + '\{#CONDUIT_DLL_CODE}.kept';
end;

// Puts a kept-aside earlier file back in its place; False if it could not.
function ConduitPutBack(const Earlier: String): Boolean;
begin
  Result := True;
  if not FileExists(Earlier + '.previous') then
    exit;
  if FileExists(Earlier) then
    DeleteFile(Earlier);
  Result := RenameFile(Earlier + '.previous', Earlier);
  if not Result then
    Log('The earlier ' + Earlier + ' could not be put back; it is ' + Earlier + '.previous.');
end;

// The files this run kept aside, back; the mark goes once all of them are.
procedure ConduitPutEarlierBack();
var
  Files: TArrayOfString;
  I: Integer;
  AllBack: Boolean;
begin
  Files := ConduitEarlierFiles();
  AllBack := True;
  for I := 0 to GetArrayLength(ConduitKeptAside) - 1 do
    if ConduitKeptAside[I] then
      if not ConduitPutBack(Files[I]) then
        AllBack := False;
  if AllBack then
    DeleteFile(ConduitKeptMark());
end;

// What an upgrade that did not finish kept aside is the install: put back
// before this run changes anything else, whatever that upgrade had copied
// in its place (the registration names the same files). Returns why it
// could not be, or ''. Stale copies, without the mark, are deleted, never
// taken for an install; one that cannot be deleted (in use) stays.
function ConduitTakeBackKeptAside(const Run: String): String;
var
  Files: TArrayOfString;
  I: Integer;
begin
  Result := '';
  Files := ConduitEarlierFiles();
  if not FileExists(ConduitKeptMark()) then
  begin
    for I := 0 to GetArrayLength(Files) - 1 do
      if FileExists(Files[I] + '.previous') and not DeleteFile(Files[I] + '.previous') then
        Log(Files[I] + '.previous, a copy no upgrade is keeping, could not be deleted.');
    exit;
  end;
  Log('An upgrade that did not finish kept the earlier install aside: putting it back.');
  for I := 0 to GetArrayLength(Files) - 1 do
    if not ConduitPutBack(Files[I]) then
    begin
      Result := 'An upgrade that did not finish kept the earlier ' + Files[I] + ' aside as ' + ExtractFileName(Files[I]) +
        '.previous, and it could not be put back: nothing else was changed. Close what uses ' + ExtractFileName(Files[I]) +
        ', then run ' + Run + ' again.';
      exit;
    end;
  DeleteFile(ConduitKeptMark());
end;

// The earlier install's string values under its key, which the rollback
// deletes once [Registry] has written them again.
procedure ConduitKeepEarlierValues();
var
  Names: TArrayOfString;
  Value: String;
  I, Kept: Integer;
begin
  Kept := 0;
  if RegGetValueNames(HKLM32, 'Software\{#PRODUCT_CODE}', Names) then
    for I := 0 to GetArrayLength(Names) - 1 do
      if RegQueryStringValue(HKLM32, 'Software\{#PRODUCT_CODE}', Names[I], Value) then
      begin
        SetArrayLength(ConduitEarlierValueNames, Kept + 1);
        SetArrayLength(ConduitEarlierValues, Kept + 1);
        ConduitEarlierValueNames[Kept] := Names[I];
        ConduitEarlierValues[Kept] := Value;
        Kept := Kept + 1;
      end;
end;

procedure ConduitPutEarlierValuesBack();
var
  I: Integer;
begin
  for I := 0 to GetArrayLength(ConduitEarlierValueNames) - 1 do
    if not RegValueExists(HKLM32, 'Software\{#PRODUCT_CODE}', ConduitEarlierValueNames[I]) then
      RegWriteStringValue(HKLM32, 'Software\{#PRODUCT_CODE}', ConduitEarlierValueNames[I], ConduitEarlierValues[I]);
end;

procedure ConduitKeepEarlierAside();
var
  Files: TArrayOfString;
  I: Integer;
  Refusal: String;
begin
  Files := ConduitEarlierFiles();
  Refusal := ConduitTakeBackKeptAside('setup');
  if Refusal <> '' then
    ConduitStopBeforeChanging(Refusal);
  if not FileExists(Files[0]) then
    exit;
  ConduitKeepEarlierValues();
  Log('Upgrading the install in ' + ConduitFolder() + '.');
  // The mark first: a run killed after any rename finds it.
  if not SaveStringToFile(ConduitKeptMark(), 'The earlier install''s files are kept aside as <file>.previous by an upgrade.', False) then
    ConduitStopBeforeChanging(ConduitKeptMark() + ' could not be written. Setup stops here, before it changed anything.');
  SetArrayLength(ConduitKeptAside, GetArrayLength(Files));
  for I := 0 to GetArrayLength(Files) - 1 do
  begin
    if FileExists(Files[I]) then
    begin
      ConduitKeptAside[I] := RenameFile(Files[I], Files[I] + '.previous');
      if not ConduitKeptAside[I] then
      begin
        ConduitPutEarlierBack();
        ConduitStopBeforeChanging(ConduitInUse(Files[I]));
      end;
    end;
  end;
  ConduitEarlierKept := True;
end;

// A file the user told setup to skip is the earlier one again. The mark
// goes first: once the install has run to its end, a copy left is stale.
procedure ConduitDeleteEarlier();
var
  Files: TArrayOfString;
  I: Integer;
begin
  Files := ConduitEarlierFiles();
  DeleteFile(ConduitKeptMark());
  for I := 0 to GetArrayLength(Files) - 1 do
    if FileExists(Files[I] + '.previous') then
      if not FileExists(Files[I]) then
        RenameFile(Files[I] + '.previous', Files[I])
      else if not DeleteFile(Files[I] + '.previous') then
        Log(Files[I] + '.previous could not be deleted; the uninstaller deletes it.');
end;

// Inno reserves its uninstall log (empty) and copies the uninstaller first,
// and saves the log last: a first install killed between them leaves both,
// unusable; an upgrade killed leaves its uninstaller under the temporary
// name it renames at its end (is-<5 characters>.tmp), beside the earlier
// one. Deleted before Inno names this run's uninstaller, which then takes
// their place instead of sitting beside them as unins001.exe.
procedure ConduitDeleteUnsavedUninstaller();
var
  Size: Integer;
  Found: TFindRec;
begin
  if not FileSize(ExpandConstant('{app}\unins000.dat'), Size) or (Size = 0) then
  begin
    DeleteFile(ExpandConstant('{app}\unins000.dat'));
    DeleteFile(ExpandConstant('{app}\unins000.exe'));
  end;
  if FindFirst(ExpandConstant('{app}\is-?????.tmp'), Found) then
    try
      repeat
        DeleteFile(ExpandConstant('{app}\') + Found.Name);
      until not FindNext(Found);
    finally
      FindClose(Found);
    end;
end;

<event('CurStepChanged')>
procedure ConduitCurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssInstall then
  begin
    ConduitDeleteUnsavedUninstaller();
    ConduitKeepEarlierAside();
    ConduitInstalling := True;
  end
  else if CurStep = ssPostInstall then
  begin
    ConduitCompleted := True;
    ConduitDeleteEarlier();
  end;
end;

// The tool's process may hold its working folder a moment after it has
// ended (Wine does): the rollback removes a folder once, so setup waits,
// up to ten seconds, until the folder can be renamed, which a folder in use
// cannot.
procedure ConduitAwaitToolFolder();
var
  Tries: Integer;
begin
  for Tries := 1 to 20 do
  begin
    if RenameFile(ConduitToolFolder(), ConduitToolFolder() + '.free') then
    begin
      RenameFile(ConduitToolFolder() + '.free', ConduitToolFolder());
      exit;
    end;
    Sleep(500);
  end;
end;

// The tool answers a busy or missing HotSync Manager before it changes
// anything (or, rarely, once it has removed an earlier registration, before
// it makes this one), and one that did not start changed nothing: no
// registration of this folder to remove.
function ConduitNothingRegistered(Status: Integer): Boolean;
begin
  Result := (Status = CONDUIT_TOOL_BUSY) or (Status = CONDUIT_TOOL_NO_HOTSYNC) or (Status = CONDUIT_TOOL_NOT_STARTED);
end;

// Registers the conduit; a failure is undone here as far as the tool goes
// (an earlier install registered again, else the new registration removed),
// shown, and setup aborted, so that it rolls its files back.
function ConduitRegister(Param: String): String;
var
  Status, UndoStatus: Integer;
  Output, UndoOutput, Message: String;
begin
  Result := ExpandConstant('{tmp}\') + Param;
  // Inno expands the Source of an external file at startup too, unless the
  // entry gives its size: ExternalSize does, and this keeps to the install.
  if ConduitRegistered or not ConduitInstalling then
    exit;
  // An absolute folder: the registration stores it as typed.
  Status := ConduitRunTool('"' + ConduitFolder() + '"', 'register', Output);
  if Status = 0 then
  begin
    ConduitRegistered := True;
    exit;
  end;
  Log('Undoing the install.');
  UndoStatus := 0;
  // The earlier registration names this folder: made again, in case the
  // tool removed it before it failed.
  if ConduitEarlierKept then
    UndoStatus := ConduitRunTool('"' + ConduitFolder() + '"', 'undo', UndoOutput)
  else if not ConduitNothingRegistered(Status) then
    UndoStatus := ConduitRunTool('/u', 'undo', UndoOutput);
  if not ConduitEarlierKept then
    ConduitAwaitToolFolder();
  Message := Trim(Output + #13#10 + ConduitExplanation(Status));
  if (UndoStatus <> 0) and not ConduitNothingRegistered(Status) then
    if ConduitEarlierKept then
      Message := Message + ' The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed.'
    else
      Message := Message + ' Part of the registration may be left: run setup again once the cause is removed.';
  ConduitTryLater := Status = CONDUIT_TOOL_BUSY;
  ConduitShowBox(Message, mbCriticalError);
  ConduitStopHere(Message);
end;

// A failure after the registration (the uninstall information could not be
// saved, the user cancelled): the rollback has taken the tool, so a copy of
// it removes the registration.
procedure ConduitRemoveRegistration();
var
  Output: String;
  Status: Integer;
begin
  Status := CONDUIT_TOOL_NOT_STARTED;
  try
    ExtractTemporaryFile('{#TOOL}.exe');
    ExtractTemporaryFile('CondMgr.dll');
    Status := ConduitRunToolIn(ExpandConstant('{tmp}'), '/u', 'undo', Output);
  except
    Log(GetExceptionMessage());
  end;
  if Status <> 0 then
  begin
    Log('The registration could not be removed.');
    ConduitShowBox('The {#PRODUCT_CODE} conduit is still registered with the HotSync Manager, but setup has removed its files. ' +
      'Run setup again.', mbCriticalError);
  end;
end;

function ConduitEarlierRestored(): Boolean;
begin
  Result := not ConduitCompleted and ConduitEarlierKept;
end;

// Inno ends a run with a status of its own, 0 to 8, none of which a
// deployment tool retries; a run to be tried again later ends 1618 here
// instead, once Inno has rolled back, and one refused a folder others may
// write to 15, a status no other outcome has. Its temporary folder, which
// Inno would remove after this, goes first.
procedure ConduitEndWith(Status: Cardinal);
begin
  DelTree(ExpandConstant('{tmp}'), True, True, True);
  ConduitExitProcess(Status);
end;

// After a rollback: the earlier install's files back in their place (its
// registration names the same folder), and its values, which the rollback
// deletes once [Registry] has run; or this one's registration removed.
<event('DeinitializeSetup')>
procedure ConduitDeinitializeSetup();
begin
  if ConduitEarlierRestored() then
  begin
    ConduitPutEarlierBack();
    ConduitPutEarlierValuesBack();
    RegWriteStringValue(HKLM32, 'Software\{#PRODUCT_CODE}', 'InstallDir', ConduitFolder());
  end
  else if not ConduitCompleted and ConduitRegistered then
    ConduitRemoveRegistration();
  if ConduitTryLater then
    Log('Setup ends with exit status 1618: run it again later.');
  ConduitLogStopReason('Setup');
  if ConduitTryLater then
    ConduitEndWith(CONDUIT_TRY_LATER)
  else if ConduitOpenFolder then
    ConduitEndWith(CONDUIT_OPEN_FOLDER);
end;

// A box for the user of an interactive uninstall. A silent one shows none,
// /SUPPRESSMSGBOXES or not: Add/Remove Programs' quiet uninstall runs
// /SILENT, as deployment tools do, with nobody to answer. Returns Default
// then.
function ConduitAskUninstallUser(const Text: String; Kind: TMsgBoxType; Buttons, Default: Integer): Integer;
begin
  Log(Text);
  if UninstallSilent() then
    Result := Default
  else
    Result := SuppressibleMsgBox(Text, Kind, Buttons, Default);
end;

// The same mutex as setup's: the uninstaller ends 1, as for any refusal.
// With it taken no upgrade runs: what one kept aside is an unfinished
// upgrade's, and the install again before anything goes (an uninstall that
// stops then leaves the earlier install whole).
<event('InitializeUninstall')>
function ConduitInitializeUninstall(): Boolean;
var
  Refusal: String;
begin
  Result := ConduitTakeMutex();
  if not Result then
  begin
    ConduitStopReason := 'Nothing was removed: ' + ConduitRunningElsewhere();
    ConduitAskUninstallUser(ConduitRunningElsewhere(), mbError, MB_OK, IDOK);
    exit;
  end;
  Refusal := ConduitTakeBackKeptAside('the uninstaller');
  Result := Refusal = '';
  if not Result then
  begin
    ConduitStopReason := Refusal;
    ConduitAskUninstallUser(Refusal, mbError, MB_OK, IDOK);
  end;
end;

// Before any file goes. With no HotSync installation found (3) there is
// nothing the tool can remove: the files go all the same, though a
// registration stays where the HotSync files were deleted and its settings
// kept. A running synchronisation is waited out by the user. Anything else
// is the user's call; a silent run stops, unless /FORCE. ConduitStopHere
// keeps everything.
procedure ConduitUnregister();
var
  Status: Integer;
  Output: String;
begin
  // An upgrade that runs the earlier version's uninstaller before it copies
  // its files holds the mutex: that uninstaller has stopped already.
  Status := ConduitRunTool('/u', 'remove', Output);
  if Status = CONDUIT_TOOL_NO_HOTSYNC then
    Log('No HotSync installation was found: the files are removed, but a registration may remain if the HotSync settings were kept.')
  else if Status = CONDUIT_TOOL_BUSY then
  begin
    ConduitAskUninstallUser(Output + #13#10 + 'A HotSync synchronisation is in progress. Run the uninstaller again when it has finished.',
      mbError, MB_OK, IDOK);
    ConduitStopHere('Nothing was removed: a synchronisation is in progress.');
  end
  else if Status <> 0 then
  begin
    if not ConduitParamGiven('/FORCE') and (ConduitAskUninstallUser(Output + #13#10 + 'The {#PRODUCT_CODE} conduit could not be removed from the HotSync Manager ({#TOOL}.exe exit status ' +
        IntToStr(Status) + '). Remove {#PRODUCT_CODE}''s files anyway?', mbConfirmation, MB_YESNO or MB_DEFBUTTON2, IDNO) <> IDYES) then
      ConduitStopHere('Nothing was removed: the registration could not be removed.');
    Log('The registration could not be removed; the files are removed anyway.');
  end;
end;

// Inno removes only the folders its own run made: a rerun after a killed
// first install found the tool's folder and the install folder made.
// Removed only when empty.
<event('CurUninstallStepChanged')>
procedure ConduitCurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep = usUninstall then
    ConduitUnregister()
  else if CurUninstallStep = usPostUninstall then
  begin
    RemoveDir(ConduitToolFolder());
    RemoveDir(ConduitFolder());
    RemoveDir(ExpandConstant('{app}'));
  end;
end;

<event('DeinitializeUninstall')>
procedure ConduitDeinitializeUninstall();
begin
  ConduitLogStopReason('The uninstall');
end;
