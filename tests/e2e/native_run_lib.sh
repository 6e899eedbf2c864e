# Running the native tool in an end-to-end case; sourced after lib.sh. Needs
# TARNSET. TARNSET_RUNNER, if set, is a command that runs the tool, such as
# valgrind.

# Runs the tool from the installer folder; sets STATUS, OUT and ERR. A run is
# stopped after 100 s, well before ctest stops the case, so that a hang
# still shows what the tool printed.
run_tarnset() {
    local output_file=$WORK/stdout error_file=$WORK/stderr runner
    read -r -a runner <<<"${TARNSET_RUNNER:-}"
    STATUS=0
    (cd "$INSTALLER" && HOTSYNC_SIM_DIR=$HOTSYNC timeout 100 "${runner[@]}" "$TARNSET" "$@") >"$output_file" \
        2>"$error_file" || STATUS=$?
    read_exactly OUT "$output_file"
    read_exactly ERR "$error_file"
}

expect_run() { # status stdout stderr
    expect_eq "$STATUS" "$1" "exit status"
    expect_eq "$OUT" "$2" "standard output"
    expect_eq "$ERR" "$3" "standard error"
}
