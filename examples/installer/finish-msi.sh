#!/bin/sh
# Finishes a package that wixl 0.101 built with conduit-tool.wxi and
# conduit-tool.wxs, in place: what wixl cannot write itself, written into its
# tables with msibuild (Debian 12: apt-get install wixl msitools).
#   finish-msi.sh PACKAGE.msi
# - the tool's runs become exe actions with a working directory (type 34),
#   deferred, without impersonation; their undo actions run only in a
#   rollback;
# - a property setter (type 51) whose name ends in JScript becomes inline JScript
#   (type 37), its value the script;
# - MajorUpgrade's upgrade of earlier versions also takes a build of the
#   same version (its highest version inclusive), and removes the earlier
#   version inside the installation's transaction (RemoveExistingProducts
#   right after InstallInitialize), so that a failed upgrade brings it back;
# - the undo of a failed upgrade follows every upgrade the package's Upgrade
#   table detects, whatever property it sets (a source's own <Upgrade>, as
#   OLDERVERSIONBEINGUPGRADED, beside MajorUpgrade's WIX_UPGRADE_DETECTED);
# - the progress window's text for each run of the tool (ActionText), from
#   the module's ConduitActionText.<action> properties;
# - the folder rule's refusal (ConduitRefuseFolder) becomes an error action
#   (type 19), its value the message.
# It refuses a package that is not per machine, checks the result, and
# removes a package it cannot finish. Running it again on a finished package
# changes nothing.
#   finish-msi.sh --check PACKAGE.msi
# changes nothing: it checks that a package, built by wixl and finished, or
# built by the WiX toolset with the guide's recipe, has what the module
# needs, and names each thing missing.
set -eu
check_only=no
if [ "${1:-}" = --check ]; then
    check_only=yes
    shift
fi
package=${1:?usage: finish-msi.sh [--check] PACKAGE.msi}

fail() {
    echo "finish-msi.sh: $*" >&2
    [ "$check_only" = yes ] || rm -f "$package"
    exit 1
}
table() { msiinfo export "$package" "$1" | tr -d '\r'; }
has_table() { msiinfo tables "$package" | tr -d '\r' | grep -qx "$1"; }
query() { msibuild "$package" -q "$1"; }
property() { table Property | sed -n "s/^$1	//p"; }

# wixl ends with 0 even when its preprocessor has left it no document (after
# a define it could not read): it then writes a package without a product.
table Property 2>/dev/null | grep -q '^ProductCode	' || fail "$package has no product: see wixl's messages"
# The registration is machine-wide, and so is the product's registry: a
# per-user package would fail at every installation on the user's machine.
[ "$(property ALLUSERS)" = 1 ] ||
    fail "$package is not per machine (no ALLUSERS=1): give its <Package> InstallScope=\"perMachine\""

# The tool's actions and their types. 0x22 an exe in a working directory,
# 0x400 deferred, 0x800 as the local system account: 3106; 0x40 its status
# ignored (the forced removal): 3170; 0x100 only in a rollback, status
# ignored: 3426.
TOOL_ACTIONS="RegisterConduit=3106 UndoUnregistration=3426 UndoUpgradeRegistration=3426"
TOOL_ACTIONS="$TOOL_ACTIONS UnregisterConduit=3106 UnregisterConduitForced=3170"

mend_action_types() {
    for action_type in $TOOL_ACTIONS; do
        query "UPDATE CustomAction SET Type = ${action_type#*=} WHERE Action = '${action_type%=*}'"
    done
    query "UPDATE CustomAction SET Type = 19, Source = '' WHERE Action = 'ConduitRefuseFolder'"
    for action in $(table CustomAction | awk -F '\t' 'NR > 3 && $1 ~ /JScript$/ && $2 % 64 == 51 { print $1 }'); do
        query "UPDATE CustomAction SET Type = 37, Source = '' WHERE Action = '$action'"
    done
}

# wixl makes the tool's component code from its folder's Id and its file's
# name alone: the same in every package that takes conduit-tool.wxs,
# wherever its folder is, and Windows Installer would take two products'
# tool folders for one component (kept while either is installed, at the
# first one's place). Each product line gets its own, made from its upgrade
# code, the same in each of its versions.
own_component_code() {
    upgrade_code=$(property UpgradeCode)
    [ -n "$upgrade_code" ] || fail "$package has no upgrade code"
    printf 'ConduitTool %s' "$upgrade_code" | sha1sum | awk '{
        h = toupper($1)
        printf "{%s-%s-5%s-8%s-%s}", substr(h, 1, 8), substr(h, 9, 4), substr(h, 13, 3), substr(h, 16, 3), substr(h, 19, 12)
    }'
}

# The upgrade's rows that stop short of this version (0x200 unset).
# Attributes is part of the row's key: each is written anew, 0x200 added.
upgrades_short_of_this_version() {
    table Upgrade | awk -F '\t' -v version="$(property ProductVersion)" \
        'NR > 3 && $7 == "WIX_UPGRADE_DETECTED" && $3 == version && int($5 / 512) % 2 == 0'
}
mend_upgrade_rows() {
    upgrades_short_of_this_version | awk -F '\t' -v q="'" '{
            print "DELETE FROM Upgrade WHERE UpgradeCode = " q $1 q " AND ActionProperty = " q $7 q
            print "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty) " \
                "VALUES (" q $1 q ", " q $2 q ", " q $3 q ", " q $4 q ", " $5 + 512 ", " q $6 q ", " q $7 q ")"
        }' | while IFS= read -r statement; do query "$statement"; done
}

# The properties that the Upgrade table sets on a version the upgrade
# removes: its rows without OnlyDetect (0x2), not those that only detect a
# newer version (a downgrade). A failed upgrade must register the earlier
# version again whichever row found it.
upgrade_properties() {
    has_table Upgrade || return 0
    table Upgrade | awk -F '\t' 'NR > 3 && int($5 / 2) % 2 == 0 { print $7 }' | sort -u
}
# The conduit's component, as RegisterConduit names it; each run follows it.
conduit_component() {
    table InstallExecuteSequence | awk -F '\t' '$1 == "RegisterConduit" { print $2 }' |
        sed -n 's/^\$\([A-Za-z_][A-Za-z0-9_.]*\)=3 .*/\1/p'
}
# UndoUpgradeRegistration's condition for those properties (the module's
# WIX_UPGRADE_DETECTED where the table removes nothing).
undo_upgrade_condition() { # component property...
    undo_component=$1
    shift
    [ "$#" -gt 0 ] || set -- WIX_UPGRADE_DETECTED
    if [ "$#" -eq 1 ]; then
        undo_upgrades_of=$1
    else
        undo_upgrades_of="($(printf '%s\n' "$@" | awk 'NR > 1 { printf " OR " } { printf "%s", $0 }'))"
    fi
    echo "\$$undo_component=3 AND ?$undo_component<>3 AND $undo_upgrades_of"
}
mend_undo_of_the_upgrade() {
    component=$(conduit_component)
    # The check below names a registration on no component.
    [ -n "$component" ] || return 0
    properties=$(upgrade_properties)
    for property in $properties; do
        expr "$property" : '[A-Z_][A-Z0-9_.]*$' >/dev/null ||
            fail "$package's Upgrade table sets $property, not a public property"
    done
    # shellcheck disable=SC2086 # one property a word
    query "UPDATE InstallExecuteSequence SET Condition = '$(undo_upgrade_condition "$component" $properties)' WHERE Action = 'UndoUpgradeRegistration'"
}

# wixl has no MajorUpgrade Schedule and puts RemoveExistingProducts before
# InstallInitialize: the earlier version, its registration with it, would be
# gone before the upgrade's transaction begins, and a failed upgrade would
# leave neither version. Right after InstallInitialize, a rollback
# reinstalls it, and its own undo action registers it again.
sequence_of() { table InstallExecuteSequence | awk -F '\t' -v action="$1" 'NR > 3 && $1 == action { print $3 }'; }
mend_removal_of_the_earlier_version() {
    removal=$(sequence_of RemoveExistingProducts)
    [ -n "$removal" ] || return 0
    initialize=$(sequence_of InstallInitialize)
    [ -n "$initialize" ] || fail "$package has no InstallInitialize"
    taken=$(table InstallExecuteSequence | awk -F '\t' -v s=$((initialize + 1)) 'NR > 3 && $3 == s && $1 != "RemoveExistingProducts" { print $1 }')
    [ -z "$taken" ] || fail "$package has $taken right after InstallInitialize, where the upgrade's removal goes"
    query "UPDATE InstallExecuteSequence SET Sequence = $((initialize + 1)) WHERE Action = 'RemoveExistingProducts'"
}

# wixl writes no ActionText: the module's texts come as properties, and
# become the table's rows (Windows Installer shows an action's row while it
# runs; the Description is not a formatted field).
mend_action_texts() {
    has_table ActionText || query 'CREATE TABLE `ActionText` (`Action` CHAR(72) NOT NULL, `Description` LONGCHAR LOCALIZABLE, `Template` LONGCHAR LOCALIZABLE PRIMARY KEY `Action`)'
    table Property | awk -F '\t' -v q="'" 'NR > 3 && $1 ~ /^ConduitActionText\./ {
            action = substr($1, 19)
            print "DELETE FROM ActionText WHERE Action = " q action q
            print "INSERT INTO ActionText (Action, Description, Template) VALUES (" q action q ", " q $2 q ", " q q ")"
            print "DELETE FROM Property WHERE Property = " q $1 q
        }' | while IFS= read -r statement; do query "$statement"; done
}

if [ "$check_only" = no ]; then
    mend_action_types
    query "UPDATE Component SET ComponentId = '$(own_component_code)' WHERE Component = 'ConduitTool'"
    mend_upgrade_rows
    mend_undo_of_the_upgrade
    mend_removal_of_the_earlier_version
    mend_action_texts
fi

# What the module needs, checked whoever built the package; every thing
# missing is named.
missing=""
lacks() { missing="$missing
- $*"; }

actions=$(table CustomAction | awk -F '\t' '$3 == "TOOLFOLDER" { print $1 "=" $2 }' | sort | tr '\n' ' ')
expected=$(for action_type in $TOOL_ACTIONS; do echo "$action_type"; done | sort | tr '\n' ' ')
[ "$actions" = "$expected" ] ||
    lacks "the tool's actions as conduit-tool.wxi writes them, in TOOLFOLDER ($expected), not $actions"
if [ "$check_only" = no ]; then
    [ "$(table Component | awk -F '\t' '$1 == "ConduitTool" { print $2 }')" = "$(own_component_code)" ] ||
        lacks "a code of the tool's component of its own"
fi
table FeatureComponents | awk -F '\t' 'NR > 3 && $2 == "ConduitTool"' | grep -q . ||
    lacks "the tool's files in the conduit DLL's feature: add <ComponentGroupRef Id=\"ConduitTool\"/> to it"
component=$(conduit_component)
conditions=$(table InstallExecuteSequence | awk -F '\t' -v actions=" $TOOL_ACTIONS " \
    'NR > 3 && index(actions, " " $1 "=") && $1 != "UndoUpgradeRegistration" { print $1 "\t" $2 }' | sort)
expected=$(printf '%s\n' \
    "RegisterConduit	\$$component=3 AND (?$component<>3 OR REINSTALL)" \
    "UndoUnregistration	\$$component=2 AND NOT FORCEREMOVAL" \
    "UnregisterConduit	\$$component=2 AND NOT FORCEREMOVAL" \
    "UnregisterConduitForced	\$$component=2 AND FORCEREMOVAL")
[ -n "$component" ] && [ "$conditions" = "$expected" ] ||
    lacks "the tool's runs on the conduit component's states, as conduit-tool.wxi schedules them, not: $(echo $conditions)"
# The undo of a failed upgrade: on the component's states and on one or
# more properties, at least every property the Upgrade table sets on a
# version it removes (P, or (P OR Q ...)).
undo_upgrade=$(table InstallExecuteSequence | awk -F '\t' '$1 == "UndoUpgradeRegistration" { print $2 }')
undo_upgrades=$(printf '%s\n' "$undo_upgrade" | awk -v states="\$$component=3 AND ?$component<>3 AND " '
    index($0, states) == 1 {
        upgrades = substr($0, length(states) + 1)
        if (upgrades ~ /^\(.*\)$/) upgrades = substr(upgrades, 2, length(upgrades) - 2)
        n = split(upgrades, names, / OR /)
        for (i = 1; i <= n; i++) if (names[i] ~ /^[A-Z_][A-Z0-9_.]*$/) print names[i]; else print "?"
    }' | sort -u)
# A condition that is not the module's, such as a property with an AND,
# covers nothing.
case "$undo_upgrades" in *'?'*) undo_upgrades="" ;; esac
uncovered=$(upgrade_properties | grep -vxF "$undo_upgrades" || true)
properties=$(upgrade_properties | tr '\n' ' ')
# shellcheck disable=SC2086 # one property a word
[ -n "$component" ] && [ -n "$undo_upgrades" ] && [ -z "$uncovered" ] ||
    lacks "the undo of a failed upgrade for every upgrade the Upgrade table detects: UndoUpgradeRegistration on $(undo_upgrade_condition "${component:-Conduit}" $properties) (finish-msi.sh writes it), not: $undo_upgrade"
[ "$(sequence_of RestoreConduitFolder)" ] && [ "$(sequence_of RestoreConduitFolder)" -lt "$(sequence_of CostFinalize)" ] &&
    table AppSearch | grep -q '^CONDUITFOLDERREMEMBERED	' ||
    lacks "the remembered folder read back before CostFinalize (CONDUITFOLDERREMEMBERED, RestoreConduitFolder)"
[ "$(table Registry | awk -F '\t' '$3 ~ /\\\[UpgradeCode\]$/ && ($4 == "ConduitFolder" || $4 == "ProductCode")' | wc -l)" -eq 2 ] ||
    lacks "the remembered folder and product code (ConduitFolder, ProductCode) in the registry"
[ "$(property ALLUSERS)" = 1 ] || lacks "per machine: InstallScope=\"perMachine\""
table LaunchCondition | grep -q '^Installed OR (Privileged AND ALLUSERS=1)	' ||
    lacks "the launch condition Installed OR (Privileged AND ALLUSERS=1)"
[ -z "$(upgrades_short_of_this_version)" ] ||
    lacks "an upgrade that takes its own version (AllowSameVersionUpgrades)"
removal=$(sequence_of RemoveExistingProducts)
[ -z "$removal" ] || [ "$removal" = $(($(sequence_of InstallInitialize) + 1)) ] ||
    lacks "the earlier version removed inside the transaction, right after InstallInitialize (Schedule=\"afterInstallInitialize\")"
for action_type in $TOOL_ACTIONS; do
    has_table ActionText && table ActionText | awk -F '\t' -v a="${action_type%=*}" 'NR > 3 && $1 == a && $2 != ""' | grep -q . ||
        lacks "a progress text (ActionText, ProgressText) for ${action_type%=*}"
done
# The folder rule, refused before anything is changed, in both sequences
# (the UI's for a box, the execution's for a silent run): right after the
# folders are resolved, before the installation validates them.
conduit_folder=$(table Directory | awk -F '\t' '$1 == "TOOLFOLDER" { print $2 }')
folder_rule="NOT Installed AND NOT ConduitAnyFolder AND NOT ($conduit_folder ~<< ProgramFilesFolder OR (ProgramFiles64Folder AND $conduit_folder ~<< ProgramFiles64Folder))"
folder_rule_in() { # sequence
    table "$1" | awk -F '\t' -v rule="$folder_rule" -v cost="$(table "$1" | awk -F '\t' '$1 == "CostFinalize" { print $3 }')" '
        NR > 3 && $2 == rule && $3 > cost && $3 < cost + 100 { at[$1] = $3 }
        END { exit !(at["ConduitRefuseFolder"] != "" && at["SetConduitFolderRefusal"] == at["ConduitRefuseFolder"] - 1) }'
}
table CustomAction | awk -F '\t' 'NR > 3 && ($1 == "ConduitRefuseFolder" && $2 == 19 && $4 == "[ConduitFolderRefusal]" ||
        $1 == "SetConduitFolderRefusal" && $2 % 64 == 51 && $3 == "ConduitFolderRefusal" && $4 != "")' | wc -l | grep -qx 2 &&
    folder_rule_in InstallUISequence && folder_rule_in InstallExecuteSequence ||
    lacks "the folder rule: SetConduitFolderRefusal and ConduitRefuseFolder, an error action (type 19), right after CostFinalize in InstallUISequence and InstallExecuteSequence, as conduit-tool.wxi schedules them"
if table CustomAction | awk -F '\t' 'NR > 3 && $1 ~ /JScript$/ && $2 != 37' | grep -q .; then
    lacks "a JScript action that is one (type 37)"
fi
[ -z "$missing" ] || fail "$package lacks what the module needs:$missing"
