# The example NSIS setup (examples/installer/setup.nsi) for the case table
# (wine_table_cases.sh): run silently as deployment tools run it, the
# uninstall through its entry's QuietUninstallString. Setup appends to its
# log: each run here starts its own, so what is read of it is that run's.
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_example_lib.sh"
ADAPTER_FOLDER=$DEFAULT_FOLDER
ADAPTER_TOOL_FOLDER="$ADAPTER_FOLDER\\$CONDUIT_TOOL"
NSIS_LOG=

adapter_forget() {
    forget_example_installs
}

adapter_install() {
    NSIS_LOG=$WORK/setup.log
    rm -f "$NSIS_LOG"
    run_setup "$INSTALLERS" "conduit-setup.exe /S /LOG=$(windows_path "$NSIS_LOG")"
}

adapter_upgrade() {
    NSIS_LOG=$WORK/setup.log
    rm -f "$NSIS_LOG"
    run_setup "$INSTALLERS" "conduit-setup-next.exe /S /LOG=$(windows_path "$NSIS_LOG")"
}

# The command as the entry has it, its log the default one in TEMP; the
# uninstaller's own file and its folder go a moment after it has ended,
# which a removal waits for.
adapter_uninstall() {
    local command tries=0
    command=$(value_in_tree "$(registry_tree "$UNINSTALL_KEY")" "$UNINSTALL_KEY" QuietUninstallString)
    NSIS_LOG=$(temp_folder)/$CONDUIT_UNINSTALL_LOG
    rm -f "$NSIS_LOG"
    run_setup "$WORK" "${command:?no quiet uninstall command in $UNINSTALL_KEY}"
    [ "$STATUS" = 0 ] || return 0
    while [ -e "$(linux_path "$ADAPTER_FOLDER")" ] && [ $((tries += 1)) -le 300 ]; do sleep 0.2; done
}

adapter_entry() {
    local entry
    entry=$(registry_tree "$UNINSTALL_KEY")
    [ -z "$entry" ] ||
        echo "$(value_in_tree "$entry" "$UNINSTALL_KEY" DisplayVersion) $(value_in_tree "$entry" "$UNINSTALL_KEY" InstallLocation)"
}

# Setup's own log, in place of the lib's.
adapter_log() {
    tr -d '\r' <"$NSIS_LOG" 2>/dev/null | tail -n 20 || true
}

# What the example's own suite (wine_nsis_cases.sh) checks of the table's
# scenarios beyond the table, at their moments.

# The last run's log, whole; a run that left none fails the check.
nsis_run_log() {
    [ -f "$NSIS_LOG" ] || fail "no log $NSIS_LOG"
    tr -d '\r' <"$NSIS_LOG"
}

# No box in a silent run: read before the next run writes its own trace.
expect_no_box() { # what
    local trace
    trace=$(cat "$WORK/setup-trace")
    expect_not_contains "$trace" "trace:msgbox" "$1"
}

adapter_checks_failed_registration_undone_staged() {
    keep_a_setting
}

# The tool's runs, the second one undoing the first: the folder, the
# folder's value and nothing else of the product's key goes.
adapter_checks_failed_registration_undone_refused() {
    local log product
    log=$(nsis_run_log)
    expect_eq "$(grep -F "$TOOL_EXE /s" <<<"$log")" \
        "$TOOL_EXE /s \"$ADAPTER_FOLDER\": exit status 1"$'\n'"$TOOL_EXE /s /u: exit status 0" "the tool's runs in the log"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "setup left its folder behind: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
    product=$(registry_tree "$PRODUCT_KEY")
    reading=$(value_in_tree "$product" "$PRODUCT_KEY" InstallDir)
    expect_eq "$reading" "" "no install folder key"
    expect_eq "$(value_in_tree "$product" "$PRODUCT_KEY" Settings)" kept "a value setup did not write"
}

# The entry has no version while the earlier registration may be missing
# (not detected: a deployment tool runs setup again), and the log says so.
adapter_checks_failed_upgrade_keeps_the_earlier_install_refused() {
    local version log
    version=$(entry_value DisplayVersion)
    expect_eq "$version" "" "no version in the entry"
    log=$(nsis_run_log)
    expect_contains "$log" " The earlier install is back in place, but its registration may be missing or incomplete: run setup again once the cause is removed."$'\n'"exit status $STATUS" \
        "what may be missing, in the log"
}

# The reason in the log, the status last; nothing of this install was
# registered, so no /u, which would take the earlier registration once the
# synchronisation has ended; no folder left.
adapter_checks_busy_install_refused_with_nothing_changed_refused() {
    expect_no_box "no box"
    local log
    log=$(nsis_run_log)
    expect_contains "$log" "$TOOL_EXE /s \"$ADAPTER_FOLDER\": exit status 2"$'\nError: HotSync in progress!\n' \
        "tarnset's status and message in the log"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status $STATUS" "setup's own exit status, last in the log"
    expect_not_contains "$log" "$TOOL_EXE /s /u" "no undoing run"
    [ ! -e "$(linux_path "$ADAPTER_FOLDER")" ] ||
        fail "setup left its folder behind: $(ls -AR "$(linux_path "$ADAPTER_FOLDER")")"
}

# The entry's quiet uninstall command, run as the registry has it (the
# second conduit's has & ^ % in its name): during a synchronisation it
# keeps the whole install; once that has ended it leaves nothing, no copy
# of the uninstaller in TEMP either, but a value in the product's key that
# setup did not write.
adapter_checks_uninstall_during_a_synchronisation_installed() {
    keep_a_setting
    local temp
    temp=$(temp_folder)
    NSIS_TEMP_BEFORE=$(find "$temp" -mindepth 1 | sort)
}

adapter_checks_uninstall_during_a_synchronisation_refused() {
    expect_installed_in "$ADAPTER_FOLDER"
}

adapter_checks_uninstall_during_a_synchronisation_removed() {
    expect_uninstalled_from "$ADAPTER_FOLDER"
    expect_setting_kept "a value setup did not write"
    local temp after
    temp=$(temp_folder)
    after=$(find "$temp" -mindepth 1 | sort)
    expect_eq "$(comm -13 <(echo "$NSIS_TEMP_BEFORE") <(echo "$after") | grep -vxF "$temp/$CONDUIT_UNINSTALL_LOG")" \
        "" "left in TEMP"
}

# The files go, and the log says why nothing was unregistered and what may
# remain.
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_uninstalled_from "$ADAPTER_FOLDER"
    local log
    log=$(nsis_run_log)
    expect_contains "$log" "$TOOL_EXE /s /u: exit status 3"$'\nError: Conduit Manager, unable to access registry!' \
        "tarnset's status and message in the log"
    expect_contains "$log" "If the HotSync settings were kept, a registration of $CONDUIT_FILE_NAME may remain." \
        "what may remain, in the log"
}
