# Which of the test run's Wine sessions (wine_session.sh) a test runs in,
# for the scripts that run Windows programs; sourced. ctest hands each
# Wine test one session of the resource wine_session, as "id:N,slots:1";
# a test run by hand, without that resource, takes the first.
# Needs WINE_SESSIONS_DIR, the folder of the session files.

# Wine takes each process's ANSI code page, and how it reads the arguments,
# from the locale (LC_CTYPE): the cases expect those of a UTF-8 locale
# without a language (code page 1252), whatever locale the run was started
# in; a fresh Debian has none set, and its arguments outside ASCII came to
# setup garbled. A case that needs another sets its own.
export LC_ALL=C.UTF-8

wine_session_file() {
    local id=1
    if [[ "${CTEST_RESOURCE_GROUP_0_WINE_SESSION:-}" =~ (^|,)id:([0-9]+)(,|$) ]]; then
        id=${BASH_REMATCH[2]}
    fi
    echo "${WINE_SESSIONS_DIR:?the folder of the Wine sessions is not named}/session-$id.env"
}
