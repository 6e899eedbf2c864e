@echo off
rem Runs the conduit's tool for the Windows Installer package (package.wxs).
rem The package installs this file beside the tool, in the tool's subfolder
rem of the install folder, under the tool's name with .cmd (tarnset.cmd for
rem Tarnvale), and runs it there: that subfolder holds the tool and the
rem installer's CondMgr.dll and is the tool's working directory. What the tool
rem says, with the time, the command line and its exit status, goes to the
rem log: standard error of an installer's action is lost otherwise.
rem   <tool>.cmd install "<log>" [undo]
rem   <tool>.cmd uninstall "<log>" [force or undo]
rem Exit status: the tool's, except that an uninstall which finds no HotSync
rem installation (3) ends with 0: the removal goes on. Any other failure stops
rem the installation, unless the uninstall is forced (the package's
rem FORCEREMOVAL=1): then it is logged and the removal goes on. "undo" marks
rem the run of an undo action in the log: Windows Installer rolls back a
rem failed installation, and this run reverses what the failed one did.
rem Each run logs its mode and the install folder.
rem A log that cannot be written does not keep the tool from running: the
rem wrapper writes to <tool>.log in TEMP instead, and says so there.
rem
rem The install folder is the parent of this folder (the working directory),
rem read from the file system, never from a command line: cmd.exe expands
rem %NAME% in a command line, and in a batch file "call" expands it again and
rem doubles carets, so a folder such as C:\R&D 100%\Fen would not reach the
rem tool unchanged. It is used only as a "for" variable, which nothing
rem expands again (some cmd.exe versions, Wine's among them, expand a %NAME%
rem inside the value of another variable), and delayed expansion stays off,
rem so a "!" stays itself.
setlocal DisableDelayedExpansion
set "tool=%~n0.exe"
set "log=%~2"
set "force=%~3"
set "undo=%~3"
rem Whether the log can be written is seen by its existence afterwards:
rem some cmd.exe versions (Wine's) take "||" from the error level.
>>"%log%" echo.
if not exist "%log%" goto fallback_log
:log_chosen
if "%~1"=="install" goto install
if "%~1"=="uninstall" goto uninstall
echo usage: %~nx0 install "log" ^| %~nx0 uninstall "log" 1>&2
exit /b -1

:install
if "%undo%"=="undo" >>"%log%" echo Rollback of a failed installation: registering the conduit again.
cd ..
for /f "delims=" %%F in ('cd') do (
    cd "%~n0"
    >>"%log%" echo %date% %time% %tool% /s "%%F"
    "%tool%" /s "%%F" >>"%log%" 2>&1
)
set "status=%errorlevel%"
>>"%log%" echo exit status %status%
if not "%status%"=="1" exit /b %status%
rem The tool may have made part of the registration before it failed: it is
rem removed again, and the installation fails (on an upgrade, the package's
rem undo action registers the earlier version again once its files are back).
>>"%log%" echo Undoing the registration: %date% %time% %tool% /s /u
"%tool%" /s /u >>"%log%" 2>&1
>>"%log%" echo exit status %errorlevel%
exit /b %status%

:uninstall
if "%undo%"=="undo" >>"%log%" echo Rollback of a failed installation: removing the registration it made.
cd ..
for /f "delims=" %%F in ('cd') do (
    cd "%~n0"
    >>"%log%" echo %date% %time% removal from "%%F": %tool% /s /u
)
"%tool%" /s /u >>"%log%" 2>&1
set "status=%errorlevel%"
>>"%log%" echo exit status %status%
rem 3 also comes when only the HotSync Manager's files are gone: its settings,
rem and the registration in them, may have been kept.
if "%status%"=="3" (
    >>"%log%" echo No HotSync installation found: nothing was unregistered. A registration may remain if the HotSync settings were kept. The removal goes on.
    exit /b 0
)
if not "%status%"=="0" if "%force%"=="force" (
    >>"%log%" echo FORCEREMOVAL: the registration could not be removed; the removal goes on all the same.
    exit /b 0
)
exit /b %status%

:fallback_log
set "wanted=%log%"
set "log=%TEMP%\%~n0.log"
>>"%log%" echo.
if not exist "%log%" set "log=nul"
>>"%log%" echo The log "%wanted%" cannot be written; this one is used instead.
goto log_chosen
