# What the Inno Setup suite and checks (wine_inno_cases.sh, setups/inno.sh)
# share, sourced by them after wine_lib.sh: setup's log, and why the include
# stopped a run.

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
