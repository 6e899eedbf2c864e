# What a case of Gajim's setup (nsis-gajim.txt) leaves beside what the kit
# removes: its shortcuts (Start menu for the user and for all, desktop,
# start-up), so that no case sees another's.
source "$(dirname "${BASH_SOURCE[0]}")/../nsis_adapter_lib.sh"

setup_forget() {
    local profile
    profile=$(linux_path "$(nsis_profile_folder "")")
    rm -rf "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Gajim" \
        "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup/Gajim.lnk" \
        "$profile/Desktop/Gajim.lnk" "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Gajim"
}
