#!/usr/bin/env bash
# The kit (setup-check.exe) against copies of the example NSIS setup with a
# fault planted in each, built here from the example's sources and the
# module with one line changed: the case the fault breaks fails, and its
# report says why. Each run's report is kept in ARTEFACT_DIR.
# Usage: wine_kit_cases.sh CASE (see wine_lib.sh for what it needs).
source "$(dirname "$0")/wine_lib.sh"
shopt -s inherit_errexit
use_conduit_build
source "$(dirname "$0")/nsis_example_lib.sh"
KIT_EXE=$CONDUIT_BUILD/sim/setup-check.exe
SOURCES=$(dirname "$0")/../../examples/installer

# A copy of the example setup built from setup.nsi and the module changed
# by `sed_script`, as `name`.exe in $WORK/setups, at `version`.
build_faulty_setup() { # name version sed_script
    local copy=$WORK/sources
    mkdir -p "$copy" "$WORK/setups"
    cp "$SOURCES/setup.nsi" "$copy/"
    sed "$3" "$SOURCES/hotsync-conduit.nsh" >"$copy/hotsync-conduit.nsh"
    ! cmp -s "$SOURCES/hotsync-conduit.nsh" "$copy/hotsync-conduit.nsh" || fail "the fault for $1 changed nothing"
    makensis -V2 -WX -DVERSION="$2" -DFILES="$INSTALLERS/files" -DOUTFILE="$WORK/setups/$1.exe" \
        -DCONDUIT="$CONDUIT_BUILD/conduit.nsh" "$copy/setup.nsi" >"$WORK/makensis.log" 2>&1 ||
        fail "makensis could not build $1: $(cat "$WORK/makensis.log")"
}

# Runs the kit on the description `text` (written beside the setups) for
# `case`; KIT_STATUS and KIT_REPORT are its exit status and report, which
# is kept as artefacts/kit-<name>.txt.
run_kit() { # name text case
    printf '%s\n' "$2" >"$WORK/setups/$1.txt"
    cp "$INSTALLERS"/conduit-setup*.exe "$WORK/setups/"
    KIT_STATUS=0
    (cd "$WORK" && timeout 500 "$WINE" "$KIT_EXE" "$(windows_path "$WORK/setups/$1.txt")" --case "$3" \
        --work "$(windows_path "$WORK/kit")") >"$WORK/kit.out" 2>"$WORK/kit.err" || KIT_STATUS=$?
    read_exactly KIT_REPORT <(tr -d '\r' <"$WORK/kit.out")
    mkdir -p "$ARTEFACT_DIR"
    printf '%s' "$KIT_REPORT" >"$ARTEFACT_DIR/kit-$1-$CONDUIT_TOOL.txt"
}

expect_case_failed() { # case step expected found
    expect_eq "$KIT_STATUS" 1 "the kit's exit status; its report: $KIT_REPORT"
    expect_contains "$KIT_REPORT" "[1/1] $1: FAILED"$'\n'"    step:     $2"$'\n'"    expected: $3"$'\n'"    found:    $4"$'\n' \
        "the failed case in the report"
    expect_contains "$KIT_REPORT" "| $1 | FAILED |" "the summary's row"
}

# The module's undo runs the tool's /u after its 2, which it answers before
# it changes anything: the other install's registration goes.
case_removal_after_a_busy_refusal() {
    new_scene
    build_faulty_setup busy-removal "$VERSION" '/^!macro _ConduitJudgeFailure$/,/^!macroend$/s/^\(    \${If} \$ConduitFailedStatus == \)\${CONDUIT_TOOL_BUSY}$/\1never/'
    run_kit busy-removal $'family = nsis\nsetup = busy-removal.exe' busy_install_refused_with_nothing_changed
    expect_case_failed busy_install_refused_with_nothing_changed \
        "the other registration untouched: the registration of $CONDUIT_CREATOR_ID" \
        "type=1 name=C:\\old\\$CONDUIT_DLL" "no registration"
    expect_contains "$KIT_REPORT" "$TOOL_EXE /s /u: exit status 0" "the removal in the setup's log"
}

# The upgrade deletes the earlier DLL where it should keep it aside: a
# refused upgrade cannot put it back.
case_earlier_dll_not_kept_aside() {
    new_scene
    build_faulty_setup lost-dll "$NEXT_VERSION" 's/^\(        \)Rename "\$INSTDIR\\\${CONDUIT_DLL}" "\$INSTDIR\\\${CONDUIT_DLL}\.previous"$/\1Delete "$INSTDIR\\${CONDUIT_DLL}"/'
    run_kit lost-dll $'family = nsis\nsetup = conduit-setup.exe\nnext = lost-dll.exe' \
        failed_upgrade_keeps_the_earlier_install
    expect_case_failed failed_upgrade_keeps_the_earlier_install \
        "the earlier DLL in its place: $DEFAULT_FOLDER_32\\$CONDUIT_DLL" "the earlier DLL" "no file"
    expect_contains "$KIT_REPORT" "The earlier $CONDUIT_DLL could not be put back" "why, from the setup's log"
}

# The uninstaller goes on when the tool says a synchronisation is in progress.
case_uninstall_during_a_synchronisation_goes_on() {
    new_scene
    build_faulty_setup sync-uninstall "$VERSION" '/^    \${ElseIf} \$ConduitStatus == \${CONDUIT_TOOL_BUSY}$/,/^        StrCpy \$ConduitRemove 0$/{/StrCpy \$ConduitRemove 0/d}'
    run_kit sync-uninstall $'family = nsis\nsetup = sync-uninstall.exe' uninstall_during_a_synchronisation
    expect_case_failed uninstall_during_a_synchronisation \
        "uninstall: \"$DEFAULT_FOLDER_32\\$UNINSTALLER\" /S" "exit status 1618 (uninstall_busy)" "exit status 0"
    expect_contains "$KIT_REPORT" "$TOOL_EXE /s /u: exit status 2" "the tool's refusal, from the uninstaller's log"
}

VERSION=$(sed -n 's/^project(tarnset VERSION \([0-9.]*\) .*/\1/p' "$SOURCES/../../CMakeLists.txt")
NEXT_VERSION=${VERSION%.*}.$((${VERSION##*.} + 1))
# The default folder as the kit reads %ProgramFiles% in a 32-bit prefix.
DEFAULT_FOLDER_32=$DEFAULT_FOLDER
run_wine_case "$1"
