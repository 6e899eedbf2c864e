# What the NSIS suites share (the NSIS suite: the user's profile
# folder): hotsync-conduit.nsh's statuses, which the
# example setup and the installers written elsewhere keep alike; and for
# the latter (setups/nsis-example2.txt, setups/nsis-basic.txt), each built with
# the documents' lines for hotsync-conduit.nsh (nsis_module_snippets.sh)
# into <conduit build>/foreign-nsis/<script>/, and has no versions: its upgrade is
# the same setup run again over the install. Its uninstaller, an NSIS one,
# is run as a deployment tool that waits for it must: with _?=, in place, so
# that its exit status is the uninstall's (without it, it copies itself to
# TEMP and ends at once with 0). In place it cannot delete its own file, so
# the deployment tool deletes that and the folder, when empty, afterwards.
FOREIGN_NSIS_BUILD=$CONDUIT_BUILD/foreign-nsis

# The module's log of the last run through foreign_nsis_run, as Linux names it.
FOREIGN_NSIS_LOG=

# Runs a setup or an uninstaller as run_setup does, its log started afresh
# (the module appends to it): the file a /LOG= on the command line names (a
# relative one from FOLDER), else the module's default log in TEMP,
# CONDUIT_SETUP_LOG or the name given (an uninstaller's CONDUIT_UNINSTALL_LOG).
foreign_nsis_run() { # folder command-line [log name in TEMP]
    local given
    given=$(sed -nE 's/.* \/LOG=("([^"]*)"|([^ ]*)).*/\2\3/p' <<<"$2")
    if [ -z "$given" ]; then
        FOREIGN_NSIS_LOG=$(temp_folder)/${3:-$CONDUIT_SETUP_LOG}
    elif [[ "$given" == ?:\\* ]]; then
        FOREIGN_NSIS_LOG=$(linux_path "$given")
    else
        FOREIGN_NSIS_LOG=$1/$given
    fi
    rm -f "$FOREIGN_NSIS_LOG"
    run_setup "$1" "$2"
}

foreign_nsis_install() { # script
    foreign_nsis_run "$FOREIGN_NSIS_BUILD/$1" "$1.exe /S"
}

foreign_nsis_uninstall() { # uninstaller's name
    local folder
    folder=$(linux_path "$ADAPTER_FOLDER")
    foreign_nsis_run "$WORK" "\"$ADAPTER_FOLDER\\$1\" /S _?=$ADAPTER_FOLDER" "$CONDUIT_UNINSTALL_LOG"
    [ "$STATUS" = 0 ] || return 0
    rm -f "$folder/$1"
    rmdir "$folder" 2>/dev/null || true
}

# The install folder the module remembers when it registers outlives a case
# that ends installed, or whose setup was killed; the next case's setup of
# that conduit would take a stale copy in its own folder for the kept one.
forget_remembered_folder() {
    registry delete "HKLM\\Software\\HotSyncConduitSetup-{$CONDUIT_UPGRADE_CODE}" /f >/dev/null
}

# The folder under the user's profile that Windows names by KIND (AppData/Local;
# "" for the profile itself, with a backslash at its end), as a Windows path.
nsis_profile_folder() { # kind
    local folder
    folder=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
    [ -n "$folder" ] || fail "no user profile in $WINEPREFIX"
    echo "C:\\users\\$(basename "$folder")\\${1//\//\\}"
}

# The hotsync-conduit.nsh statuses.
adapter_status() { # cause
    case "$1" in
    done) echo 0 ;;
    busy | uninstall_busy) echo 1618 ;;
    failed) echo 13 ;;
    uninstall_no_hotsync) echo 0 ;;
    esac
}

# The module's own log of the last run; where that run left none (it ended
# before the module's first line), the run's trace.
adapter_log() {
    if [ -n "$FOREIGN_NSIS_LOG" ] && [ -f "$FOREIGN_NSIS_LOG" ]; then
        tr -d '\r' <"$FOREIGN_NSIS_LOG" | tail -n 20
    else
        tr -d '\r' <"$WORK/setup-trace" 2>/dev/null | tail -n 20 || true
    fi
}
