; The conduit that conduit.iss names, as an Inno Setup setup: installs the
; conduit DLL and registers it with the HotSync Manager through the tool
; built for it (tarnset.exe for Tarnvale); the uninstaller removes the
; registration first. Made for Inno Setup 6.4.1 (ExecAndCaptureOutput is
; new in 6.4; the rollback below is that version's behaviour).
;   ISCC /DVERSION=1.0.0 [/DFILES=folder] [/DCONDUIT=conduit.iss] [/O<folder>] [/F<name>] setup.iss
; CONDUIT is the conduit.iss that the build writes beside the exe from the
; conduit description (by default the one in this script's folder). FILES
; holds what the installer carries: the conduit DLL, the tool and the
; installer's CondMgr.dll.
;
; Setup takes Inno's own parameters: /SILENT or /VERYSILENT with
; /SUPPRESSMSGBOXES, /LOG=file (the tool's output is logged there), /DIR=.
; Under /SILENT or /VERYSILENT it shows no box of its own (deployment tools
; run /SILENT with nobody to answer); /SUPPRESSMSGBOXES answers Inno's. A
; version older than the one installed is refused (1). The uninstaller
; (unins000.exe in the install folder) takes /SILENT, /VERYSILENT (either
; shows no box), /LOG=file and /FORCE: remove the files even when the
; registration could not be removed for a reason a later run would meet
; again (not a running synchronisation).
; Exit status, Inno's own; it tells no cause of a failure from another: the
; log and the box say which.
;   setup: 0 done; 1 setup failed to initialize (also a /DIR= that Inno
;   itself refuses: a drive's root, not a path; the conduit installed by the
;   NSIS example or the Windows Installer package; a newer version of it
;   installed, a downgrade); 2 cancelled before the install; 3 stopped
;   before anything was changed (an earlier install's file in use) or a
;   fatal error before the install; 4 a fatal error during the install,
;   rolled back; 5 the install failed and was rolled
;   back (a failed registration: HotSync busy or not installed, or any
;   other failure) or was cancelled; 6 ended from Inno's debugger; 7 the
;   install folder cannot take the conduit (see FolderFault); 8 preparing
;   failed and needs a restart.
;   uninstaller: 0 done; 1 nothing was removed (a synchronisation is in
;   progress, or the registration could not be removed and no /FORCE).
; Inno's log calls the script's Abort a cancel (setup) or an exception
; (uninstaller): the log's last line says why the run stopped.
;
; Order: the files, then the registration (tarnset runs while [Registry] is
; written), then Inno's uninstaller and Add/Remove Programs entry, last.
; Inno saves those two at its end, so a first install killed before them
; leaves its files (an uninstaller with an empty log among them) and perhaps
; the registration, with no entry: the same setup run again into the same
; folder takes them for an earlier install, registers anew and saves its
; uninstaller in their place; that uninstaller removes everything. An
; upgrade killed at any point keeps the earlier install's entry and
; uninstaller; run again, it puts what it kept aside back first.

#ifndef CONDUIT
  #define CONDUIT "conduit.iss"
#endif
#include CONDUIT
#ifndef VERSION
  #error Pass the product version: ISCC /DVERSION=1.0.0 setup.iss
#endif
#ifndef FILES
  #define FILES "files"
#endif

#ifdef SIGNED_UNINSTALLER_DIR
; Signed with a tool that ISCC cannot run as its SignTool (osslsigncode,
; under Wine): the first ISCC writes the uninstaller to this folder and
; stops; sign it in place and run ISCC again, which carries it; then sign
; the setup.
[Setup]
SignedUninstaller=yes
SignedUninstallerDir={#SIGNED_UNINSTALLER_DIR}
#endif

[Setup]
AppId={#APP_ID}
AppName={#NAME}
AppVersion={#VERSION}
AppPublisher={#PUBLISHER}
; As the NSIS example and the Windows Installer package name it.
UninstallDisplayName={#NAME} conduit for HotSync
VersionInfoVersion={#VERSION}
DefaultDirName={autopf}\{#PRODUCT}
; Upgrades stay in the earlier folder (see ShouldSkipPage).
UsePreviousAppDir=yes
DisableDirPage=no
DisableProgramGroupPage=yes
AppendDefaultDirName=no
PrivilegesRequired=admin
ArchitecturesAllowed=x86compatible x64compatible
Uninstallable=yes
; Not the NSIS example's <name>Setup.exe, which may sit beside it.
OutputBaseFilename={#PRODUCT_PLAIN}Setup-Inno
SetupLogging=yes
; The HotSync Manager holds the conduit DLL while it synchronises: tarnset
; closes it only when no synchronisation runs, and starts it again. Setup's
; own Restart Manager would close it regardless (a silent setup does,
; without asking).
CloseApplications=no

[Files]
Source: "{#FILES}\{#CONDUIT_DLL_PLAIN}"; DestDir: "{app}"; Flags: ignoreversion
Source: "{#FILES}\{#TOOL}.exe"; DestDir: "{app}\{#TOOL}"; Flags: ignoreversion
Source: "{#FILES}\CondMgr.dll"; DestDir: "{app}\{#TOOL}"; Flags: ignoreversion

[Registry]
; The registration happens while setup expands this value's name, after the
; files are in place: Abort there makes setup roll back (remove the files
; and folders it made) and end 5, as when the user cancels, without a box
; of its own. (An exception raised there rolls back too, but shows a
; "Runtime error" box after the script's and ends 4; one in AfterInstall,
; Check or CurStepChanged(ssPostInstall) is only shown, and the install
; ends 0; [Run] cannot fail setup.)
Root: HKLM; Subkey: "Software\{#PRODUCT}"; ValueType: string; ValueName: "{code:RegisterConduit|InstallDir}"; \
  ValueData: "{app}"; Flags: uninsdeletevalue uninsdeletekeyifempty
; Tells the other example installers that this setup holds the conduit.
Root: HKLM; Subkey: "Software\{#PRODUCT}"; ValueType: string; ValueName: "InstalledBy"; ValueData: "Inno Setup"; \
  Flags: uninsdeletevalue uninsdeletekeyifempty

[UninstallDelete]
; An earlier install's files that an upgrade could not delete (see
; DeleteEarlier).
Type: files; Name: "{app}\{#CONDUIT_DLL}.previous"
Type: files; Name: "{app}\{#TOOL}\{#TOOL}.exe.previous"
Type: files; Name: "{app}\{#TOOL}\CondMgr.dll.previous"

[Code]
const
  // tarnset's exit statuses
  TARNSET_BUSY = 2;
  TARNSET_NO_HOTSYNC = 3;
  // RunTarnset's answer when tarnset did not start (tarnset's own -1 is
  // wrong arguments).
  TARNSET_NOT_STARTED = -2;

var
  // tarnset registered this setup's folder; the install ran to its end.
  Registered: Boolean;
  Completed: Boolean;
  // Which of EarlierFiles this run has kept aside.
  KeptAside: array of Boolean;
  EarlierKept: Boolean;
  // Why the script stopped the run, for the log's last line.
  StopReason: String;

function WideCharToMultiByte(CodePage, Flags: Cardinal; WideText: String; WideLength: Integer;
  MultiText: Longint; MultiLength: Integer; DefaultChar: Longint; var UsedDefault: Integer): Integer;
  external 'WideCharToMultiByte@kernel32.dll stdcall';
// The same, without asking whether a character was replaced: a UTF-8 code
// page refuses the question.
function WideCharToMultiByteLength(CodePage, Flags: Cardinal; WideText: String; WideLength: Integer;
  MultiText: Longint; MultiLength: Integer; DefaultChar: Longint; UsedDefault: Longint): Integer;
  external 'WideCharToMultiByte@kernel32.dll stdcall';

function ToolFolder(): String;
begin
  Result := ExpandConstant('{app}') + '\{#TOOL}';
end;

function ParamGiven(const Name: String): Boolean;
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
procedure ShowSetupBox(const Text: String; Kind: TMsgBoxType);
begin
  if not WizardSilent() then
    SuppressibleMsgBox(Text, Kind, MB_OK, IDOK);
end;

// Inno logs an Abort as a cancel (setup) or a fatal exception
// (uninstaller): the reason, logged here, is logged again as the log's last
// line (see LogStopReason).
procedure StopHere(const Reason: String);
begin
  StopReason := Reason;
  Log(Reason);
  Abort;
end;

procedure LogStopReason(const Run: String);
begin
  if StopReason <> '' then
    Log(Run + ' stopped: ' + StopReason);
end;

// Runs tarnset.exe /s with Arguments in Folder, where it finds CondMgr.dll,
// without a console window; /s writes a failure out instead of showing
// tarnset's own box. Returns its exit status (TARNSET_NOT_STARTED if it did
// not start) and leaves what it wrote in Output; both go to setup's log.
function RunTarnsetIn(const Folder, Arguments: String; var Output: String): Integer;
var
  Captured: TExecOutput;
  I: Integer;
begin
  Log('Running {#TOOL}.exe /s ' + Arguments);
  Output := '';
  if not ExecAndCaptureOutput(Folder + '\{#TOOL}.exe', '/s ' + Arguments, Folder, SW_HIDE,
    ewWaitUntilTerminated, Result, Captured) then
  begin
    Output := SysErrorMessage(Result);
    Result := TARNSET_NOT_STARTED;
  end;
  for I := 0 to GetArrayLength(Captured.StdOut) - 1 do
    Output := Output + Captured.StdOut[I] + #13#10;
  for I := 0 to GetArrayLength(Captured.StdErr) - 1 do
    Output := Output + Captured.StdErr[I] + #13#10;
  Output := Trim(Output);
  Log('{#TOOL}.exe /s ' + Arguments + ': exit status ' + IntToStr(Result) + #13#10 + Output);
end;

// tarnset in the install folder's subfolder, its working directory.
function RunTarnset(const Arguments: String; var Output: String): Integer;
begin
  Result := RunTarnsetIn(ToolFolder(), Arguments, Output);
end;

function Explanation(Status: Integer): String;
begin
  case Status of
    TARNSET_BUSY: Result := 'A HotSync synchronisation is in progress. Run setup again when it has finished.';
    TARNSET_NO_HOTSYNC: Result := 'The HotSync Manager is not installed on this computer. Install it, then run setup again.';
    TARNSET_NOT_STARTED: Result := '{#TOOL}.exe could not be started. Setup stops here.';
  else
    Result := 'The {#PRODUCT_CODE} conduit could not be registered with the HotSync Manager. Setup stops here.';
  end;
end;

// Why tarnset cannot take the folder, or ''. Inno itself refuses a drive's
// root and hands the folder over absolute, without a backslash at its end.
function FolderFault(const Folder: String): String;
var
  Bytes, UsedDefault: Integer;
begin
  Result := '';
  // In the system's code page, with nothing replaced: tarnset takes its
  // arguments in it. A UTF-8 code page takes no default character: it has
  // every character, and the length is asked again.
  UsedDefault := 0;
  Bytes := WideCharToMultiByte(0, $400, Folder, -1, 0, 0, 0, UsedDefault);
  if Bytes = 0 then
    Bytes := WideCharToMultiByteLength(0, 0, Folder, -1, 0, 0, 0, 0);
  if (Bytes = 0) or (UsedDefault <> 0) then
    Result := 'Choose a folder whose name has only characters of the system''s code page.'
  else if Length(Folder + '{#LONGEST_FILE_CODE}') > {#LONGEST_PATH} then
    Result := 'Choose a folder of at most ' + IntToStr({#LONGEST_PATH} - Length('{#LONGEST_FILE_CODE}')) +
      ' characters: setup''s files in it must fit Windows'' paths.'
  else if Bytes - 1 > {#LONGEST_FOLDER} then
    Result := 'Choose a folder of at most {#LONGEST_FOLDER} bytes in the system''s code page (this one has ' +
      IntToStr(Bytes - 1) + ').';
end;

// One conduit, one installer: the NSIS example and the Windows Installer
// package install the same conduit into the same keys, and uninstalling
// either would take the registration this setup made. Returns why setup
// refuses, or ''.
function OtherInstall(): String;
var
  InstalledBy, Other: String;
begin
  Result := '';
  if RegKeyExists(HKLM, 'Software\Microsoft\Windows\CurrentVersion\Uninstall\{#PRODUCT_CODE}') then
    Other := 'NSIS setup'
  else if RegQueryStringValue(HKLM, 'Software\{#PRODUCT_CODE}', 'InstalledBy', InstalledBy) and
      (InstalledBy = 'Windows Installer') then
    Other := 'Windows Installer package';
  if Other <> '' then
    Result := '{#PRODUCT_CODE} is already installed by its ' + Other + '. Remove that first, then run setup again.';
end;

// An older version over a newer one would replace the newer files and keep
// their registration: refused, as the Windows Installer package refuses it.
// Returns why, or ''.
function NewerInstall(): String;
var
  Installed: String;
  InstalledPacked, OwnPacked: Int64;
begin
  Result := '';
  if RegQueryStringValue(HKLM, ExpandConstant('Software\Microsoft\Windows\CurrentVersion\Uninstall\{#APP_ID}_is1'),
      'DisplayVersion', Installed) and StrToVersion(Installed, InstalledPacked) and
      StrToVersion('{#VERSION}', OwnPacked) and (ComparePackedVersion(InstalledPacked, OwnPacked) > 0) then
    Result := 'Version ' + Installed + ' of {#PRODUCT_CODE} is installed, newer than this setup''s {#VERSION}: ' +
      'nothing was changed. To go back to {#VERSION}, uninstall ' + Installed + ' first.';
end;

// Refused before anything changes: setup ends 1.
function InitializeSetup(): Boolean;
var
  Refusal: String;
begin
  Refusal := OtherInstall();
  if Refusal = '' then
    Refusal := NewerInstall();
  Result := Refusal = '';
  if Result then
    exit;
  StopReason := Refusal;
  Log(Refusal);
  ShowSetupBox(Refusal, mbCriticalError);
end;

// An upgrade stays in the earlier install's folder, whatever /DIR= says:
// no folder is orphaned, and Add/Remove Programs keeps one entry.
function ShouldSkipPage(PageID: Integer): Boolean;
begin
  Result := (PageID = wpSelectDir) and (WizardForm.PrevAppDir <> '');
  if Result then
    WizardForm.DirEdit.Text := WizardForm.PrevAppDir;
end;

// A silent setup passes its pages without anybody to answer a box: its
// /DIR= is refused in PrepareToInstall instead.
function NextButtonClick(CurPageID: Integer): Boolean;
var
  Fault: String;
begin
  Result := True;
  if (CurPageID = wpSelectDir) and not WizardSilent() then
  begin
    Fault := FolderFault(WizardDirValue());
    if Fault <> '' then
    begin
      MsgBox(Fault, mbError, MB_OK);
      Result := False;
    end;
  end;
end;

// A silent setup's /DIR= has not been through the directory page. A
// message here ends setup 7, before anything is copied.
function PrepareToInstall(var NeedsRestart: Boolean): String;
begin
  Result := FolderFault(ExpandConstant('{app}'));
  if Result <> '' then
    Log(ExpandConstant('{app}') + ': ' + Result);
end;

// Abort, unlike an exception, ends setup here without a runtime error box;
// nothing has been copied yet.
procedure StopBeforeChanging(const InUse: String);
var
  Message: String;
begin
  Message := InUse + ' or its copy ' + ExtractFileName(InUse) + '.previous is in use. Close what uses it, then run setup again.';
  ShowSetupBox(Message, mbCriticalError);
  StopHere(Message);
end;

// The earlier install's files that an upgrade replaces. Rollback removes
// what setup made, not what it replaced: they are kept aside, beside
// themselves as .previous, until the install has run to its end, and put
// back if it does not. Files, not the tool's folder: a HotSync Manager that
// tarnset started may keep that folder, its working directory, in use.
function EarlierFiles(): TArrayOfString;
begin
  SetArrayLength(Result, 3);
  Result[0] := ExpandConstant('{app}') + '\{#CONDUIT_DLL_CODE}';
  Result[1] := ToolFolder() + '\{#TOOL}.exe';
  Result[2] := ToolFolder() + '\CondMgr.dll';
end;

procedure PutEarlierBack();
var
  Files: TArrayOfString;
  I: Integer;
begin
  Files := EarlierFiles();
  for I := 0 to GetArrayLength(KeptAside) - 1 do
    if KeptAside[I] then
    begin
      DeleteFile(Files[I]);
      if not RenameFile(Files[I] + '.previous', Files[I]) then
        Log('The earlier ' + Files[I] + ' could not be put back; it is ' + Files[I] + '.previous.');
    end;
end;

procedure KeepEarlierAside();
var
  Files: TArrayOfString;
  I: Integer;
begin
  Files := EarlierFiles();
  // What an earlier run left aside and could not put back is the install.
  for I := 0 to GetArrayLength(Files) - 1 do
    if not FileExists(Files[I]) and FileExists(Files[I] + '.previous') then
      RenameFile(Files[I] + '.previous', Files[I]);
  if not FileExists(Files[0]) then
    exit;
  Log('Upgrading the install in ' + ExpandConstant('{app}') + '.');
  for I := 0 to GetArrayLength(Files) - 1 do
    DeleteFile(Files[I] + '.previous');
  SetArrayLength(KeptAside, GetArrayLength(Files));
  for I := 0 to GetArrayLength(Files) - 1 do
  begin
    if FileExists(Files[I]) then
    begin
      KeptAside[I] := RenameFile(Files[I], Files[I] + '.previous');
      if not KeptAside[I] then
      begin
        PutEarlierBack();
        StopBeforeChanging(Files[I]);
      end;
    end;
  end;
  EarlierKept := True;
end;

// A file the user told setup to skip is the earlier one again.
procedure DeleteEarlier();
var
  Files: TArrayOfString;
  I: Integer;
begin
  Files := EarlierFiles();
  for I := 0 to GetArrayLength(Files) - 1 do
    if FileExists(Files[I] + '.previous') then
      if not FileExists(Files[I]) then
        RenameFile(Files[I] + '.previous', Files[I])
      else if not DeleteFile(Files[I] + '.previous') then
        Log(Files[I] + '.previous could not be deleted; the uninstaller deletes it.');
end;

// Inno reserves its uninstall log (empty) and copies the uninstaller first,
// and saves the log last: a first install killed between them leaves both,
// unusable. Deleted before Inno names this run's uninstaller, which then
// takes their place instead of sitting beside them as unins001.exe.
procedure DeleteUnsavedUninstaller();
var
  Size: Integer;
begin
  if not FileSize(ExpandConstant('{app}\unins000.dat'), Size) or (Size = 0) then
  begin
    DeleteFile(ExpandConstant('{app}\unins000.dat'));
    DeleteFile(ExpandConstant('{app}\unins000.exe'));
  end;
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep = ssInstall then
  begin
    DeleteUnsavedUninstaller();
    KeepEarlierAside();
  end
  else if CurStep = ssPostInstall then
  begin
    Completed := True;
    DeleteEarlier();
  end;
end;

// tarnset's process may hold its working folder a moment after it has
// ended (Wine does): the rollback removes a folder once, so setup waits,
// up to ten seconds, until the folder can be renamed, which a folder in use
// cannot.
procedure AwaitToolFolder();
var
  Tries: Integer;
begin
  for Tries := 1 to 20 do
  begin
    if RenameFile(ToolFolder(), ToolFolder() + '.free') then
    begin
      RenameFile(ToolFolder() + '.free', ToolFolder());
      exit;
    end;
    Sleep(500);
  end;
end;

// tarnset answers a busy or missing HotSync Manager before it changes
// anything (or, rarely, once it has removed an earlier registration, before
// it makes this one), and one that did not start changed nothing: no
// registration of this folder to remove.
function NothingRegistered(Status: Integer): Boolean;
begin
  Result := (Status = TARNSET_BUSY) or (Status = TARNSET_NO_HOTSYNC) or (Status = TARNSET_NOT_STARTED);
end;

// Registers the conduit; a failure is undone here as far as the tool goes
// (an earlier install registered again, else the new registration removed),
// shown, and setup aborted, so that it rolls its files back.
function RegisterConduit(Param: String): String;
var
  Status, UndoStatus: Integer;
  Output, UndoOutput, Message: String;
begin
  Result := Param;
  if Registered then
    exit;
  // An absolute folder: the registration stores it as typed.
  Status := RunTarnset('"' + ExpandConstant('{app}') + '"', Output);
  if Status = 0 then
  begin
    Registered := True;
    exit;
  end;
  Log('Undoing the install.');
  UndoStatus := 0;
  // The earlier registration names this folder: made again, in case tarnset
  // removed it before it failed.
  if EarlierKept then
    UndoStatus := RunTarnset('"' + ExpandConstant('{app}') + '"', UndoOutput)
  else if not NothingRegistered(Status) then
    UndoStatus := RunTarnset('/u', UndoOutput);
  if not EarlierKept then
    AwaitToolFolder();
  Message := Trim(Output + #13#10 + Explanation(Status));
  if (UndoStatus <> 0) and not NothingRegistered(Status) then
    if EarlierKept then
      Message := Message + ' The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed.'
    else
      Message := Message + ' Part of the registration may be left: run setup again once the cause is removed.';
  ShowSetupBox(Message, mbCriticalError);
  StopHere(Message);
end;

// A failure after the registration (the uninstall information could not be
// saved, the user cancelled): the rollback has taken the tool, so a copy of
// it removes the registration.
procedure RemoveRegistration();
var
  Output: String;
  Status: Integer;
begin
  Status := TARNSET_NOT_STARTED;
  try
    ExtractTemporaryFile('{#TOOL}.exe');
    ExtractTemporaryFile('CondMgr.dll');
    Status := RunTarnsetIn(ExpandConstant('{tmp}'), '/u', Output);
  except
    Log(GetExceptionMessage());
  end;
  if Status <> 0 then
  begin
    Log('The registration could not be removed.');
    ShowSetupBox('The {#PRODUCT_CODE} conduit is still registered with the HotSync Manager, but setup has removed its files. ' +
      'Run setup again.', mbCriticalError);
  end;
end;

// After a rollback: the earlier install's files back in their place (its
// registration names the same folder), and the values the rollback deletes
// once [Registry] has run, which the earlier install wrote too; or this
// one's registration removed.
procedure DeinitializeSetup();
begin
  if Completed then
    exit;
  if EarlierKept then
  begin
    PutEarlierBack();
    RegWriteStringValue(HKLM, 'Software\{#PRODUCT_CODE}', 'InstallDir', ExpandConstant('{app}'));
    RegWriteStringValue(HKLM, 'Software\{#PRODUCT_CODE}', 'InstalledBy', 'Inno Setup');
  end
  else if Registered then
    RemoveRegistration();
  LogStopReason('Setup');
end;

// A box for the user of an interactive uninstall. A silent one shows none,
// /SUPPRESSMSGBOXES or not: Add/Remove Programs' quiet uninstall runs
// /SILENT, as deployment tools do, with nobody to answer. Returns Default
// then.
function AskUninstallUser(const Text: String; Kind: TMsgBoxType; Buttons, Default: Integer): Integer;
begin
  Log(Text);
  if UninstallSilent() then
    Result := Default
  else
    Result := SuppressibleMsgBox(Text, Kind, Buttons, Default);
end;

// Before any file goes. With no HotSync installation found (3) there is
// nothing tarnset can remove: the files go all the same, though a
// registration stays where the HotSync files were deleted and its settings
// kept. A running synchronisation is waited out by the user. Anything else
// is the user's call; a silent run stops, unless /FORCE. StopHere keeps
// everything.
procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
var
  Status: Integer;
  Output: String;
begin
  // Inno removes only the folders its own run made: a rerun after a killed
  // first install found the tool's folder and the install folder made.
  // Removed only when empty.
  if CurUninstallStep = usPostUninstall then
  begin
    RemoveDir(ExpandConstant('{app}\{#TOOL}'));
    RemoveDir(ExpandConstant('{app}'));
  end;
  if CurUninstallStep <> usUninstall then
    exit;
  Status := RunTarnset('/u', Output);
  if Status = TARNSET_NO_HOTSYNC then
    Log('No HotSync installation was found: the files are removed, but a registration may remain if the HotSync settings were kept.')
  else if Status = TARNSET_BUSY then
  begin
    AskUninstallUser(Output + #13#10 + 'A HotSync synchronisation is in progress. Run the uninstaller again when it has finished.',
      mbError, MB_OK, IDOK);
    StopHere('Nothing was removed: a synchronisation is in progress.');
  end
  else if Status <> 0 then
  begin
    if not ParamGiven('/FORCE') and (AskUninstallUser(Output + #13#10 + 'The {#PRODUCT_CODE} conduit could not be removed from the HotSync Manager ({#TOOL}.exe exit status ' +
        IntToStr(Status) + '). Remove {#PRODUCT_CODE}''s files anyway?', mbConfirmation, MB_YESNO or MB_DEFBUTTON2, IDNO) <> IDYES) then
      StopHere('Nothing was removed: the registration could not be removed.');
    Log('The registration could not be removed; the files are removed anyway.');
  end;
end;

procedure DeinitializeUninstall();
begin
  LogStopReason('The uninstall');
end;
