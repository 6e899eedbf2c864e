# The example Inno Setup setup (examples/installer/setup.iss): where it
# keeps what, and the readers of its install, for its own suite
# (wine_inno_cases.sh) and for its adapter's checks of the case table's
# cases (setups/inno.sh). Needs use_conduit_build.
source "$(dirname "${BASH_SOURCE[0]}")/inno_adapter_lib.sh"
PRODUCT_KEY="HKLM\\Software\\$CONDUIT_FILE_NAME"
UNINSTALL_KEYS='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# One entry for every version: the AppId, the conduit's upgrade code.
UNINSTALL_KEY="$UNINSTALL_KEYS\\{$CONDUIT_UPGRADE_CODE}_is1"
DEFAULT_FOLDER="C:\\Program Files\\$CONDUIT_FILE_NAME"
UNINSTALLER=unins000.exe
TOOL_SUBFOLDER=$CONDUIT_TOOL
# The files an upgrade keeps aside as <file>.previous until it has run to its end.
EARLIER_FILES=("$CONDUIT_DLL" "$TOOL_SUBFOLDER/$TOOL_EXE" "$TOOL_SUBFOLDER/CondMgr.dll")
VERSION=$(sed -n 's/^project(tarnset VERSION \([0-9.]*\) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")

expect_entry() { # version folder, or nothing for none
    local uninstall
    uninstall=$(registry_tree "$UNINSTALL_KEYS")
    local found=""
    if [ -n "$(value_in_tree "$uninstall" "$UNINSTALL_KEY" DisplayVersion)" ]; then
        found="$(value_in_tree "$uninstall" "$UNINSTALL_KEY" DisplayVersion) $(value_in_tree "$uninstall" "$UNINSTALL_KEY" InstallLocation)"
    fi
    expect_eq "$found" "$1" "Add/Remove Programs entry"
}

expect_installed_in() { # Windows folder [version]
    expect_setup_files_in "$1"
    local folder file
    folder=$(linux_path "$1")
    for file in "${EARLIER_FILES[@]}"; do
        [ ! -e "$folder/$file.previous" ] || fail "the earlier $file's copy left behind"
    done
    expect_entry "${2:-$VERSION} $1\\" "one entry, in the install folder"
    expect_eq "$(manager_state)" 1 "HotSync Manager running again"
}

# Nothing at all of a folder, the folder itself neither.
expect_no_folder() { # Windows folder
    [ ! -e "$(linux_path "$1")" ] || fail "setup left $(ls -AR "$(linux_path "$1")") in $1"
}

expect_nothing_left_in() { # Windows folder
    expect_no_folder "$1"
    expect_entry "" "no entry"
}

# No box in the last run: read before the next run writes its own trace.
expect_no_box() { # what
    local trace
    trace=$(cat "$WORK/setup-trace")
    expect_not_contains "$trace" "trace:msgbox" "$1"
}
