# Which of the test run's Wine sessions (wine_session.sh) a test runs in,
# for the scripts that run Windows programs; sourced. ctest hands each
# Wine test one session of the resource wine_session, as "id:N,slots:1";
# a test run by hand, without that resource, takes the first.
# Needs WINE_SESSIONS_DIR, the folder of the session files.

wine_session_file() {
    local id=1
    if [[ "${CTEST_RESOURCE_GROUP_0_WINE_SESSION:-}" =~ (^|,)id:([0-9]+)(,|$) ]]; then
        id=${BASH_REMATCH[2]}
    fi
    echo "${WINE_SESSIONS_DIR:?the folder of the Wine sessions is not named}/session-$id.env"
}
