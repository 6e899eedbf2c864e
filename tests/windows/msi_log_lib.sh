# What msiexec's verbose log of a case's last run ($WORK/msiexec.log) says
# of the MSI module's actions, for the example package's suite and the
# adapters' packages alike.

# The package's runs of the wrapper (and a case's FailHere) as msiexec's
# verbose log of the last run names them, in order: msiexec names each
# deferred or undo action once as it schedules it and once as it runs it;
# the ones after the failing run are the rollback's. A run that left no log
# fails the reading.
actions_started() {
    [ -f "$WORK/msiexec.log" ] || fail "no log $WORK/msiexec.log"
    tr -d '\0\r' <"$WORK/msiexec.log" |
        sed -nE 's/^Action start [0-9:]+: (Undo[A-Za-z]*|RegisterConduit|UnregisterConduit[A-Za-z]*|FailHere)\.$/\1/p' |
        tr '\n' ' '
}
