#!/usr/bin/env bash
# The case table, run by the kit (setup-check.exe), against every setup a
# description in setups/ names: the example setups and setups written
# elsewhere that took in a module. One kit run per case, which stages the
# case's scenario once. An example setup's description has a file of checks
# beside it (setups/<name>.sh) with what the setup's own suite checks of the
# same scenario, at the case's moments (adapter_checks_<case>_<moment>):
# the kit writes each moment into a folder and waits, and this script
# answers it, so that the checks read the scenario as it stands.
# Usage: SETUP_DESCRIPTION=<name> wine_setup_cases.sh CASE (see wine_lib.sh
# for what it needs; KIT_MOMENTS lists every case's moments as
# <case>_<moment>).
source "$(dirname "$0")/wine_lib.sh"
shopt -s inherit_errexit
use_conduit_build
SETUPS=$(cd "$(dirname "$0")/setups" && pwd)
DESCRIPTION=$SETUPS/${SETUP_DESCRIPTION:?no setup description named}.txt
[ -f "$DESCRIPTION" ] || fail "no description $DESCRIPTION"
KIT_EXE=$CONDUIT_BUILD/sim/setup-check.exe
[ -f "$KIT_EXE" ] || fail "no kit in $CONDUIT_BUILD/sim"
setup_forget() { :; }
# What a setup's runs need beside the kit while it runs (a box a person
# would answer), given the kit's process.
setup_beside_the_kit() { :; }
CHECKS=$SETUPS/$SETUP_DESCRIPTION.sh
# shellcheck disable=SC1090
[ ! -f "$CHECKS" ] || source "$CHECKS"
# Where the descriptions find the build's setups.
TARNSET_CONDUIT_BUILD=$(windows_path "$CONDUIT_BUILD")
export TARNSET_CONDUIT_BUILD

# A check at a moment no case has would never run: a check that cannot fail.
refuse_checks_of_no_moment() {
    local check moments=" ${KIT_MOMENTS:?no moments of the kit named} "
    for check in $(declare -F | sed -n 's/^declare -f adapter_checks_//p'); do
        [[ "$moments" == *" $check "* ]] ||
            fail "setups/$SETUP_DESCRIPTION.sh: adapter_checks_$check is at no moment of a case"
    done
}

# What a case leaves of its setup goes with it, however the case ends (the
# kit removes what it made; a case of another suite may have left more).
setup_cleanup() {
    stop_windows_programs
    setup_forget
}

# The kit's last run, as it wrote it at a moment: STATUS, SETUP_LOG and
# TOOL_LOG (Linux paths; NSIS_LOG and MSI_TOOL_LOG too, as the checks name
# them), SETUP_FOLDER.
read_moment() { # file
    local key value
    while IFS='=' read -r key value; do
        case "$key" in
        status) STATUS=$value ;;
        setup_log) SETUP_LOG=${value:+$(linux_path "$value")} ;;
        tool_log) TOOL_LOG=${value:+$(linux_path "$value")} ;;
        folder) SETUP_FOLDER=$value ;;
        esac
    done < <(tr -d '\r' <"$1")
    NSIS_LOG=${SETUP_LOG:-} MSI_TOOL_LOG=${TOOL_LOG:-}
}

# Runs the checks of one moment and answers it: <moment file>.done, empty
# when they passed, else what failed.
answer_moment() { # file
    local name=${1##*/} hook status
    hook=adapter_checks_${name//./_}
    set +e
    (
        set -e
        read_moment "$1"
        ! declare -F "$hook" >/dev/null || "$hook"
        expect_no_earlier_failure
    ) >"$WORK/checks.out" 2>"$WORK/checks.err"
    status=$?
    set -e
    if [ "$status" -ne 0 ] && [ ! -s "$WORK/checks.err" ]; then
        echo "$hook ended $status" >"$WORK/checks.err"
    fi
    [ "$status" -ne 0 ] || : >"$WORK/checks.err"
    cp "$WORK/checks.err" "$1.answer"
    mv "$1.answer" "$1.done"
}

# Answers every moment the kit writes while it runs.
answer_moments() { # kit's process
    local asked
    while kill -0 "$1" 2>/dev/null; do
        for asked in "$WORK/moments"/*; do
            case "$asked" in *.done | *.new | *.answer | */\*) continue ;; esac
            [ -e "$asked.done" ] || answer_moment "$asked"
        done
        sleep 0.1
    done
}

run_case_through_the_kit() { # case
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnset-e2e.XXXXXX")
    trap end_scene EXIT
    HOTSYNC=$WORK/HotSync
    mkdir "$WORK/moments"
    # An Inno setup refuses to install over a file another case left for the
    # restart.
    ! grep -qx 'family = inno' "$DESCRIPTION" || forget_pending_renames
    setup_forget
    (cd "$WORK" && WINEDEBUG=+msgbox timeout 550 "$WINE" "$KIT_EXE" "$(windows_path "$DESCRIPTION")" --case "$1" \
        --work "$(windows_path "$WORK")" --moments "$(windows_path "$WORK/moments")") \
        >"$WORK/kit.out" 2>"$WORK/setup-trace" &
    local kit=$! status=0 report beside
    setup_beside_the_kit "$kit" &
    beside=$!
    answer_moments "$kit"
    wait "$kit" || status=$?
    wait "$beside" || fail "what ran beside the kit ended $?"
    read_exactly report <(tr -d '\r' <"$WORK/kit.out")
    printf '%s' "$report"
    expect_eq "$status" 0 "the kit's exit status"
    expect_contains "$report" "[1/1] $1: passed"$'\n' "the case, passed"
}

SCENE_CLEANUP=setup_cleanup
refuse_checks_of_no_moment
[[ "$1" =~ ^[a-z0-9_]+$ ]] || fail "no case '$1'"
eval "case_$1() { run_case_through_the_kit $1; }"
run_wine_case "$1"
