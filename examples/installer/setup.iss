; The conduit that conduit.iss names, as an Inno Setup setup: installs the
; conduit DLL and registers it with the HotSync Manager through the tool
; built for it (tarnset.exe for Tarnvale); the uninstaller removes the
; registration first. Made for Inno Setup 6.4.1 (ExecAndCaptureOutput is
; new in 6.4; the rollback is that version's behaviour). The conduit's
; files, its registration and their undoing are conduit-install.iss's,
; beside this script (see there); this script is its look, its policy (one
; installer per conduit, no downgrade, upgrades in the earlier folder) and
; its logging.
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
; Order: the files, then the registration (tarnset runs once the include's
; files are in place, before any [INI] or [Registry] entry is written), then
; Inno's uninstaller and Add/Remove Programs entry, last.
; Inno saves those two at its end, so a first install killed before them
; leaves its files (an uninstaller with an empty log among them) and perhaps
; the registration, with no entry: the same setup run again into the same
; folder takes them for an earlier install, registers anew and saves its
; uninstaller in their place; that uninstaller removes everything. An
; upgrade killed at any point keeps the earlier install's entry and
; uninstaller; the next setup or uninstaller puts what it kept aside back
; first.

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

; The conduit's files, its registration and their undoing.
#define CONDUIT_FILES FILES
#include "conduit-install.iss"

[Registry]
; Tells the other example installers that this setup holds the conduit, in
; the 32-bit view they and the include write (HKLM32, whatever the mode).
Root: HKLM32; Subkey: "Software\{#PRODUCT}"; ValueType: string; ValueName: "InstalledBy"; ValueData: "Inno Setup"; \
  Flags: uninsdeletevalue uninsdeletekeyifempty

[Code]
// One conduit, one installer: the NSIS example and the Windows Installer
// package install the same conduit into the same keys, and uninstalling
// either would take the registration this setup made. Returns why setup
// refuses, or ''.
function OtherInstall(): String;
var
  InstalledBy, Other: String;
begin
  Result := '';
  if RegKeyExists(HKLM32, 'Software\Microsoft\Windows\CurrentVersion\Uninstall\{#PRODUCT_CODE}') then
    Other := 'NSIS setup'
  else if RegQueryStringValue(HKLM32, 'Software\{#PRODUCT_CODE}', 'InstalledBy', InstalledBy) and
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
  ConduitRefuse(Refusal);
end;

// An upgrade stays in the earlier install's folder, whatever /DIR= says:
// no folder is orphaned, and Add/Remove Programs keeps one entry.
function ShouldSkipPage(PageID: Integer): Boolean;
begin
  Result := (PageID = wpSelectDir) and (WizardForm.PrevAppDir <> '');
  if Result then
    WizardForm.DirEdit.Text := WizardForm.PrevAppDir;
end;
