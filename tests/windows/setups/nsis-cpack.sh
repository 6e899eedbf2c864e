# What a case of CPack's setup (nsis-cpack.txt) leaves beside what the kit
# removes: its Start menu folder, so that no case sees another's.
setup_forget() {
    rm -rf "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sample"
}
