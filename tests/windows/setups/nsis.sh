# What the example NSIS setup's own suite (wine_nsis_cases.sh) checks of
# the table's scenarios beyond the table, at the kit's moments of them
# (wine_setup_cases.sh runs them): the last run's STATUS, NSIS_LOG (its
# log) and SETUP_FOLDER are the kit's.
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_example_lib.sh"

# What a case of another suite of the session may have left of the conduit.
setup_forget() {
    forget_example_installs
}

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
        "$TOOL_EXE /s \"$SETUP_FOLDER\": exit status 1"$'\n'"$TOOL_EXE /s /u: exit status 0" "the tool's runs in the log"
    [ ! -e "$(linux_path "$SETUP_FOLDER")" ] ||
        fail "setup left its folder behind: $(ls -AR "$(linux_path "$SETUP_FOLDER")")"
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
    expect_contains "$log" "$TOOL_EXE /s \"$SETUP_FOLDER\": exit status 2"$'\nError: HotSync in progress!\n' \
        "tarnset's status and message in the log"
    expect_eq "$(tail -n 1 <<<"$log")" "exit status $STATUS" "setup's own exit status, last in the log"
    expect_not_contains "$log" "$TOOL_EXE /s /u" "no undoing run"
    [ ! -e "$(linux_path "$SETUP_FOLDER")" ] ||
        fail "setup left its folder behind: $(ls -AR "$(linux_path "$SETUP_FOLDER")")"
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
    # Kept in a file: each moment's checks run in a shell of their own.
    find "$temp" -mindepth 1 | sort >"$WORK/temp-before"
}

adapter_checks_uninstall_during_a_synchronisation_refused() {
    expect_installed_in "$SETUP_FOLDER"
}

adapter_checks_uninstall_during_a_synchronisation_removed() {
    expect_uninstalled_from "$SETUP_FOLDER"
    expect_setting_kept "a value setup did not write"
    local temp after
    temp=$(temp_folder)
    after=$(find "$temp" -mindepth 1 | sort)
    expect_eq "$(comm -13 "$WORK/temp-before" <(echo "$after") | grep -vxF "$temp/$CONDUIT_UNINSTALL_LOG")" \
        "" "left in TEMP"
}

# The files go, and the log says why nothing was unregistered and what may
# remain.
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_uninstalled_from "$SETUP_FOLDER"
    local log
    log=$(nsis_run_log)
    expect_contains "$log" "$TOOL_EXE /s /u: exit status 3"$'\nError: Conduit Manager, unable to access registry!' \
        "tarnset's status and message in the log"
    expect_contains "$log" "If the HotSync settings were kept, a registration of $CONDUIT_FILE_NAME may remain." \
        "what may remain, in the log"
}
