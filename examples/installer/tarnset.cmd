@echo off
rem Runs tarnset.exe for the Windows Installer package (tarnvale.wxs), from
rem this folder, which holds it and the installer's CondMgr.dll and is the
rem working directory the package gives it. What tarnset says, with the time,
rem the command line and its exit status, goes to the log: standard error of
rem an installer's action is lost otherwise.
rem   tarnset.cmd TOOL install "<install folder>\" "<log>"
rem   tarnset.cmd TOOL uninstall "<log>"
rem TOOL is the tool's file name (tarnset.exe for Tarnvale), as the package
rem names it from the conduit description.
rem Exit status: tarnset's, except that an uninstall which finds no HotSync
rem installation (3) ends with 0: there is nothing to unregister, and the
rem removal goes on. Any other failure stops the installation.
setlocal
set "tool=%~1"
shift
if "%~1"=="install" goto install
if "%~1"=="uninstall" goto uninstall
echo usage: tarnset.cmd TOOL install "folder" "log" ^| TOOL uninstall "log" 1>&2
exit /b -1

:install
rem A folder property ends in a backslash; tarnset takes the folder without it.
set "folder=%~2"
if "%folder:~-1%"=="\" set "folder=%folder:~0,-1%"
set "log=%~3"
call :run "%folder%"
exit /b %status%

:uninstall
set "log=%~2"
call :run /u
if not "%status%"=="3" exit /b %status%
>>"%log%" echo No HotSync installation: no registration to remove; the removal goes on.
exit /b 0

:run
>>"%log%" echo %date% %time% %tool% /s %*
"%~dp0%tool%" /s %* >>"%log%" 2>&1
set "status=%errorlevel%"
>>"%log%" echo exit status %status%
exit /b
