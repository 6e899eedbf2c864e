# What the Inno Setup suite and checks (wine_inno_cases.sh, setups/inno.sh)
# share, sourced by them after wine_lib.sh: a setup run as a deployment tool
# runs it, its entry, its quiet uninstall and Inno's exit statuses. What
# sources it sets INNO_UNINSTALL_KEYS (where its entry may be, in order).

INNO_QUIET="/VERYSILENT /SUPPRESSMSGBOXES"

# A setup, silently, logged in the case's folder.
inno_run_setup() { # folder setup
    rm -f "$WORK/setup.log"
    run_setup "$1" "$2 $INNO_QUIET /LOG=\"$(windows_path "$WORK/setup.log")\""
}

# The entry's key and listing, or nothing when there is none.
inno_entry_listing() {
    local key listing
    for key in "${INNO_UNINSTALL_KEYS[@]}"; do
        listing=$(registry_tree "$key")
        if [ -n "$(value_in_tree "$listing" "$key" DisplayVersion)" ]; then
            ENTRY_KEY=$key
            ENTRY_LISTING=$listing
            return 0
        fi
    done
    return 1
}

adapter_entry() {
    inno_entry_listing || return 0
    echo "$(value_in_tree "$ENTRY_LISTING" "$ENTRY_KEY" DisplayVersion)" \
        "$(value_in_tree "$ENTRY_LISTING" "$ENTRY_KEY" InstallLocation)"
}

# The entry's QuietUninstallString (unins000.exe /SILENT), with a log. The
# uninstaller ends before its copy in TEMP has removed the install folder:
# a run that succeeded has ended when the folder is gone (up to a minute).
adapter_uninstall() {
    inno_entry_listing || fail "no Add/Remove Programs entry to uninstall"
    local quiet tries=0
    quiet=$(value_in_tree "$ENTRY_LISTING" "$ENTRY_KEY" QuietUninstallString)
    [ -n "$quiet" ] || fail "no QuietUninstallString in $ENTRY_KEY"
    rm -f "$WORK/setup.log"
    run_setup "$WORK" "$quiet /LOG=\"$(windows_path "$WORK/setup.log")\""
    [ "$STATUS" = 0 ] || return 0
    while [ -e "$(linux_path "$ADAPTER_FOLDER")" ] && [ "$tries" -lt 120 ]; do
        sleep 0.5
        tries=$((tries + 1))
    done
}

# Inno's log, without the time before each line.
adapter_log() {
    tr -d '\r' <"$WORK/setup.log" 2>/dev/null | sed -E 's/^(\xef\xbb\xbf)?([0-9-]+ [0-9:.]+)? {3,}//' || true
}

# The log's end, before Inno's "Log closed.": why the include stopped the
# run, after Inno's own lines, which call its Abort a cancel or an exception.
expect_stop_reason() { # run reason
    local expected="$1 stopped: $2" log
    log=$(adapter_log)
    expect_eq "$(sed '/^$/d;/^Log closed\.$/d' <<<"$log" | tail -n "$(wc -l <<<"$expected")")" "$expected" \
        "the log's end"
}

# A failed registration aborts the install, which rolls back and ends 5,
# Inno's own; a busy HotSync rolls back too, and the include ends it 1618,
# "try again later"; the uninstaller that stops ends 1; one that finds no
# HotSync goes on.
adapter_status() { # cause
    case "$1" in
    done | uninstall_no_hotsync) echo 0 ;;
    busy) echo 1618 ;;
    failed) echo 5 ;;
    uninstall_busy) echo 1 ;;
    *) fail "adapter_status: no cause $1" ;;
    esac
}
