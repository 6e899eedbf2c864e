# What the example Inno Setup setup's own suite (wine_inno_cases.sh) checks
# of the table's scenarios beyond the table, at the kit's moments of them
# (wine_setup_cases.sh runs them): the last run's STATUS, SETUP_LOG (its
# log) and SETUP_FOLDER are the kit's.
source "$(dirname "${BASH_SOURCE[0]}")/../inno_example_lib.sh"

setup_forget() {
    forget_example_installs
}

# The default folder has a space: tarnset's run and its message in the
# log, no box, and the entry named as the NSIS example and the package
# name theirs.
adapter_checks_install_to_the_default_folder_installed() {
    expect_no_box "no box during the install"
    expect_installed_in "$SETUP_FOLDER"
    local log entry
    log=$(adapter_log)
    expect_contains "$log" "$TOOL_EXE /s \"$SETUP_FOLDER\": exit status 0"$'\n'"$INSTALLED_LINE" \
        "tarnset's run in the log"
    entry=$(registry_tree "$UNINSTALL_KEY")
    expect_eq "$(value_in_tree "$entry" "$UNINSTALL_KEY" DisplayName)" "$CONDUIT_NAME conduit for HotSync" \
        "the entry's display name"
}

# tarnset made part of the registration, then failed: setup ran it again
# to remove that, and rolled back the whole folder.
adapter_checks_failed_registration_undone_refused() {
    local log
    log=$(adapter_log)
    expect_contains "$log" "$TOOL_EXE /s \"$SETUP_FOLDER\": exit status 1"$'\n' "the failed run in the log"
    expect_contains "$log" "$TOOL_EXE /s /u: exit status 0"$'\n' "the undoing run in the log"
    expect_no_folder "$SETUP_FOLDER"
}

# The tool's status and message, no undoing run (the earlier registration
# would go with it), the include's reason last, no folder left. (No box
# without /SUPPRESSMSGBOXES either: wine_inno_cases.sh's
# silent_failures_show_no_box.)
adapter_checks_busy_install_refused_with_nothing_changed_refused() {
    local log
    log=$(adapter_log)
    expect_contains "$log" "$TOOL_EXE /s \"$SETUP_FOLDER\": exit status 2"$'\nError: HotSync in progress!' \
        "tarnset's status and message in the log"
    expect_not_contains "$log" "Running $TOOL_EXE /s /u" "no undoing run"
    expect_stop_reason Setup "Error: HotSync in progress!"$'\n'"A HotSync synchronisation is in progress. Run setup again when it has finished."
    expect_no_folder "$SETUP_FOLDER"
}

# Stopped before any file went, with the reason last in the log.
adapter_checks_uninstall_during_a_synchronisation_refused() {
    expect_stop_reason "The uninstall" "Nothing was removed: a synchronisation is in progress."
    expect_installed_in "$SETUP_FOLDER"
}

adapter_checks_uninstall_during_a_synchronisation_removed() {
    expect_no_folder "$SETUP_FOLDER"
}

# Nothing to unregister: tarnset answers 3, the files go all the same, and
# the log says what may remain (the HotSync settings may outlive its files,
# and their registration too).
adapter_checks_uninstall_after_hotsync_is_gone_removed() {
    expect_no_folder "$SETUP_FOLDER"
    local log
    log=$(adapter_log)
    expect_contains "$log" "$TOOL_EXE /s /u: exit status 3"$'\nError: Conduit Manager, unable to access registry!' \
        "tarnset's status and message in the log"
    expect_contains "$log" "a registration may remain if the HotSync settings were kept." "what 3 may leave"
}

# The uninstall, like the setups before it, shows no box.
adapter_checks_nothing_left_at_the_end_removed() {
    expect_no_box "no box during the uninstall"
}
