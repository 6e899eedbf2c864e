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
#   right after InstallInitialize), so that a failed upgrade brings it back.
# It checks the result, and removes a package it cannot finish. Running it
# again on a finished package changes nothing.
set -eu
package=${1:?usage: finish-msi.sh PACKAGE.msi}

fail() {
    echo "finish-msi.sh: $*" >&2
    rm -f "$package"
    exit 1
}
table() { msiinfo export "$package" "$1" | tr -d '\r'; }
query() { msibuild "$package" -q "$1"; }

# wixl ends with 0 even when its preprocessor has left it no document (after
# a define it could not read): it then writes a package without a product.
table Property 2>/dev/null | grep -q '^ProductCode	' || fail "$package has no product: see wixl's messages"

# 0x22 an exe in a working directory, 0x400 deferred, 0x800 as the local
# system account: 3106; 0x40 its status ignored (the forced removal): 3170;
# 0x100 only in a rollback, status ignored: 3426.
query "UPDATE CustomAction SET Type = 3106 WHERE Action = 'RegisterConduit' OR Action = 'UnregisterConduit'"
query "UPDATE CustomAction SET Type = 3170 WHERE Action = 'UnregisterConduitForced'"
query "UPDATE CustomAction SET Type = 3426 WHERE Action = 'UndoUnregistration' OR Action = 'UndoUpgradeRegistration'"

for action in $(table CustomAction | awk -F '\t' 'NR > 3 && $1 ~ /JScript$/ && $2 % 64 == 51 { print $1 }'); do
    query "UPDATE CustomAction SET Type = 37, Source = '' WHERE Action = '$action'"
done

# wixl makes the tool's component code from its folder's Id and its file's
# name alone: the same in every package that takes conduit-tool.wxs,
# wherever its folder is, and Windows Installer would take two products'
# tool folders for one component (kept while either is installed, at the
# first one's place). Each product line gets its own, made from its upgrade
# code, the same in each of its versions.
upgrade_code=$(table Property | sed -n 's/^UpgradeCode	//p')
[ -n "$upgrade_code" ] || fail "$package has no upgrade code"
component_code=$(printf 'ConduitTool %s' "$upgrade_code" | sha1sum | awk '{
    h = toupper($1)
    printf "{%s-%s-5%s-8%s-%s}", substr(h, 1, 8), substr(h, 9, 4), substr(h, 13, 3), substr(h, 16, 3), substr(h, 19, 12)
}')
query "UPDATE Component SET ComponentId = '$component_code' WHERE Component = 'ConduitTool'"

# The upgrade's rows that stop short of this version (0x200 unset).
# Attributes is part of the row's key: each is written anew, 0x200 added.
version=$(table Property | sed -n 's/^ProductVersion	//p')
upgrades_short_of_this_version() {
    table Upgrade | awk -F '\t' -v version="$version" \
        'NR > 3 && $7 == "WIX_UPGRADE_DETECTED" && $3 == version && int($5 / 512) % 2 == 0'
}
upgrades_short_of_this_version | awk -F '\t' -v q="'" '{
        print "DELETE FROM Upgrade WHERE UpgradeCode = " q $1 q " AND ActionProperty = " q $7 q
        print "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty) " \
            "VALUES (" q $1 q ", " q $2 q ", " q $3 q ", " q $4 q ", " $5 + 512 ", " q $6 q ", " q $7 q ")"
    }' | while IFS= read -r statement; do query "$statement"; done
[ -z "$(upgrades_short_of_this_version)" ] || fail "the upgrade of $package does not take its own version"

# wixl has no MajorUpgrade Schedule and puts RemoveExistingProducts before
# InstallInitialize: the earlier version, its registration with it, would be
# gone before the upgrade's transaction begins, and a failed upgrade would
# leave neither version. Right after InstallInitialize, a rollback
# reinstalls it, and its own undo action registers it again.
sequence_of() { table InstallExecuteSequence | awk -F '\t' -v action="$1" 'NR > 3 && $1 == action { print $3 }'; }
removal=$(sequence_of RemoveExistingProducts)
if [ -n "$removal" ]; then
    initialize=$(sequence_of InstallInitialize)
    [ -n "$initialize" ] || fail "$package has no InstallInitialize"
    taken=$(table InstallExecuteSequence | awk -F '\t' -v s=$((initialize + 1)) 'NR > 3 && $3 == s && $1 != "RemoveExistingProducts" { print $1 }')
    [ -z "$taken" ] || fail "$package has $taken right after InstallInitialize, where the upgrade's removal goes"
    query "UPDATE InstallExecuteSequence SET Sequence = $((initialize + 1)) WHERE Action = 'RemoveExistingProducts'"
    [ "$(sequence_of RemoveExistingProducts)" = $((initialize + 1)) ] ||
        fail "the upgrade of $package does not remove the earlier version inside its transaction"
fi

actions=$(table CustomAction | awk -F '\t' '$3 == "TOOLFOLDER" { print $1 "=" $2 }' | sort | tr '\n' ' ')
expected="RegisterConduit=3106 UndoUnregistration=3426 UndoUpgradeRegistration=3426"
expected="$expected UnregisterConduit=3106 UnregisterConduitForced=3170 "
[ "$actions" = "$expected" ] ||
    fail "the tool's actions in $package are not as conduit-tool.wxi writes them (in TOOLFOLDER: $actions)"
[ "$(table Component | awk -F '\t' '$1 == "ConduitTool" { print $2 }')" = "$component_code" ] ||
    fail "the tool's component in $package has no code of its own"
table FeatureComponents | awk -F '\t' 'NR > 3 && $2 == "ConduitTool"' | grep -q . ||
    fail "the tool's files are in no feature of $package: add <ComponentGroupRef Id=\"ConduitTool\"/> to the conduit DLL's feature"
if table CustomAction | awk -F '\t' 'NR > 3 && $1 ~ /JScript$/ && $2 != 37' | grep -q .; then
    fail "a JScript action of $package is not one"
fi
