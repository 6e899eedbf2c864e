#!/usr/bin/env bash
# The MSI module's lines, taken from a document as written, in msitools'
# SampleMachine.wxs, a package nobody here wrote (per machine, with a
# MajorUpgrade and a ComponentGroupRef), built with wixl and finish-msi.sh
# as the document says, in its first version and the next:
#   msi_sample_build.sh SOURCE_DIR WINDOWS_BUILD CONDUIT_BUILD DOCUMENT SAMPLE OUT
# SAMPLE is the fetched SampleMachine.wxs; OUT gets first/SampleMachine.msi
# and next/SampleMachine.msi (one patch version later). The conduit is
# CONDUIT_BUILD's; the sample's own file gets a stand-in. The sample's
# folder, in the installing user's LocalAppDataFolder, goes under
# ProgramFilesFolder, as the module's folder rule asks of a package that
# runs the tool with the local system account's rights.
set -euo pipefail
source_dir=$1 windows=$2 conduit_build=$3 document=$4 sample=$5 out=$6
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/document_lib.sh"
source "$(dirname "$0")/msi_module_lib.sh"
# shellcheck source=/dev/null
source "$conduit_build/conduit-values.sh"

rm -rf "$out"
mkdir -p "$out"
msi_module_lines "$document" "$out"

# Builds the sample of VERSION into FOLDER, with the module's files, the
# conduit's and a stand-in for the sample's own exe.
build_sample() { # folder version
    local folder=$out/$1
    mkdir -p "$folder"
    sed -e "s/<?define VERSION=\"0.0.0.0\"?>/<?define VERSION=\"$2\"?>/" \
        -e 's/<Directory Id="LocalAppDataFolder">/<Directory Id="ProgramFilesFolder">/' "$sample" >"$folder/original.wxs"
    grep -qF "<?define VERSION=\"$2\"?>" "$folder/original.wxs" || fail "no VERSION define in $sample"
    grep -qF '<Directory Id="ProgramFilesFolder">' "$folder/original.wxs" || fail "no LocalAppDataFolder in $sample"
    msi_with_module "$folder/original.wxs" "$out/product.xml" "$out/feature.xml" >"$folder/SampleMachine.wxs" ||
        fail "no </Product> or </Feature> in $sample"
    rm "$folder/original.wxs"
    msi_module_files "$folder" "$source_dir" "$windows" "$conduit_build"
    cp "$windows/box_probe.exe" "$folder/FoobarAppl10.exe"
    msi_run_build_lines "$folder" "$out/build.sh" SampleMachine
}
build_sample first 0.0.0.0
build_sample next 0.0.1.0

msi=$out/first/SampleMachine.msi
table() { msiinfo export "$msi" "$1" | tr -d '\r'; }
files=$(table File | awk -F '\t' 'NR > 3 { print $3 }' | sort | tr '\n' '|')
expected=$(printf '%s\n' "$CONDUIT_DLL" "$CONDUIT_TOOL.exe" CondMgr.dll "$CONDUIT_WRAPPER" FoobarAppl10.exe |
    sort | tr '\n' '|')
[ "$files" = "$expected" ] || fail "the sample's files: $files, not $expected"
grep -qx $'TOOLFOLDER\tINSTALLFOLDER\t'"$CONDUIT_TOOL_FOLDER" <<<"$(table Directory)" ||
    fail "the tool's folder is not under the sample's INSTALLFOLDER: $(table Directory)"
grep -q $'^RegisterConduit\t$Conduit=3 AND (?Conduit<>3 OR REINSTALL)\t4010$' <<<"$(table InstallExecuteSequence)" ||
    fail "the registration does not follow the sample's conduit component"
grep -q $'^Installed OR (Privileged AND ALLUSERS=1)\t' <<<"$(table LaunchCondition)" || fail "no per-machine condition"

# finish-msi.sh --check finds everything in both finished packages, and
# names what an unfinished one lacks without changing it.
finish=$source_dir/examples/installer/finish-msi.sh
for package in "$msi" "$conduit_build/installers/package.msi"; do
    sh "$finish" --check "$package" || fail "finish-msi.sh --check refuses $(basename "$package")"
done
unfinished=$out/unfinished.msi
cp "$msi" "$unfinished"
msibuild "$unfinished" -q "UPDATE CustomAction SET Type = 1074 WHERE Action = 'RegisterConduit'"
msibuild "$unfinished" -q "DELETE FROM ActionText WHERE Action = 'UnregisterConduit'"
msibuild "$unfinished" -q "DELETE FROM InstallUISequence WHERE Action = 'ConduitRefuseFolder'"
before=$(sha256sum <"$unfinished")
! sh "$finish" --check "$unfinished" 2>"$out/check.err" || fail "finish-msi.sh --check takes an unfinished package"
said=$(cat "$out/check.err")
expect_contains "$said" "RegisterConduit=1074" "the action named"
expect_contains "$said" "a progress text (ActionText, ProgressText) for UnregisterConduit" "the text named"
expect_contains "$said" "the folder rule: SetConduitFolderRefusal and ConduitRefuseFolder" "the folder rule named"
after=$(sha256sum <"$unfinished")
expect_eq "$after" "$before" "the package checked, unchanged"
# An Upgrade table of the source's own beside MajorUpgrade's (as most wixl
# sources have: a row that removes earlier versions with its own property,
# and one that only detects a newer version): the check refuses a package
# whose undo of a failed upgrade misses that property, naming the
# condition; finish-msi.sh writes it, and the detecting row is not in it.
own_upgrade=$out/own-upgrade.msi
cp "$msi" "$own_upgrade"
upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')
msibuild "$own_upgrade" -q "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty) VALUES ('$upgrade_code', '0.0.0', '0.0.0.0', '', 256, '', 'OLDERVERSIONBEINGUPGRADED')"
msibuild "$own_upgrade" -q "INSERT INTO Upgrade (UpgradeCode, VersionMin, VersionMax, Language, Attributes, Remove, ActionProperty) VALUES ('$upgrade_code', '0.0.0.0', '', '', 258, '', 'NEWERVERSIONDETECTED')"
! sh "$finish" --check "$own_upgrade" 2>"$out/check.err" || fail "finish-msi.sh --check takes an upgrade its undo misses"
said=$(cat "$out/check.err")
expect_contains "$said" 'UndoUpgradeRegistration on $Conduit=3 AND ?Conduit<>3 AND (OLDERVERSIONBEINGUPGRADED OR WIX_UPGRADE_DETECTED) (finish-msi.sh writes it), not: $Conduit=3 AND ?Conduit<>3 AND WIX_UPGRADE_DETECTED' \
    "the undo's condition named"
sh "$finish" "$own_upgrade" || fail "finish-msi.sh refuses a package with an Upgrade table of its own"
undo=$(msiinfo export "$own_upgrade" InstallExecuteSequence | tr -d '\r' | awk -F '\t' '$1 == "UndoUpgradeRegistration" { print $2 }')
expect_eq "$undo" '$Conduit=3 AND ?Conduit<>3 AND (OLDERVERSIONBEINGUPGRADED OR WIX_UPGRADE_DETECTED)' \
    "the undo of every upgrade the table detects"
sh "$finish" --check "$own_upgrade" || fail "finish-msi.sh --check refuses the package it finished"
# A package that is not per machine (a source without InstallScope, as
# most samples are) is refused at the build, not at the installation.
cp "$msi" "$unfinished"
msibuild "$unfinished" -q "DELETE FROM Property WHERE Property = 'ALLUSERS'"
! sh "$finish" "$unfinished" 2>"$out/check.err" || fail "finish-msi.sh takes a package that is not per machine"
said=$(cat "$out/check.err")
expect_contains "$said" 'InstallScope="perMachine"' "the refusal's fix"
[ ! -e "$unfinished" ] || fail "the refused package kept"

# While each run of the tool waits, the progress window says so: the
# texts are the module's own, one per action.
texts=$(sed -n 's/.*<Property Id="ConduitActionText\.\([A-Za-z]*\)" Value="\([^"]*\)"\/>.*/\1\t\2\t/p' \
    "$source_dir/examples/installer/conduit-tool.wxi" | sort)
[ "$(wc -l <<<"$texts")" -eq 5 ] || fail "the module's progress texts: $texts"
for package in "$msi" "$conduit_build/installers/package.msi"; do
    rows=$(msiinfo export "$package" ActionText | tr -d '\r' | tail -n +4 | sort)
    expect_eq "$rows" "$texts" "$(basename "$package")'s ActionText"
done
# A failed upgrade brings the earlier version back only where its removal is
# inside the installation's transaction: right after InstallInitialize.
removal_inside_the_transaction() { # package
    msiinfo export "$1" InstallExecuteSequence | tr -d '\r' | awk -F '\t' '
        $1 == "InstallInitialize" { initialize = $3 } $1 == "RemoveExistingProducts" { removal = $3 }
        END { exit !(initialize != "" && removal == initialize + 1) }'
}
for package in "$msi" "$conduit_build/installers/package.msi"; do
    removal_inside_the_transaction "$package" ||
        fail "$(basename "$package") removes the earlier version outside its transaction: $(msiinfo export "$package" InstallExecuteSequence | tr -d '\r' | grep -E '^(InstallInitialize|RemoveExistingProducts)\s')"
done
features=$(table FeatureComponents | awk -F '\t' 'NR > 3 { print $1 "=" $2 }' | sort | tr '\n' ' ')
expect_features="ProductFeature=Conduit ProductFeature=ConduitTool ProductFeature=ProductComponent "
[ "$features" = "$expect_features" ] || fail "the sample's feature has $features, not $expect_features"
# The tool's folder is another product's here than in the conduit's own
# package: another component, kept and removed on its own.
tool_component() { msiinfo export "$1" Component | tr -d '\r' | awk -F '\t' '$1 == "ConduitTool" { print $2 }'; }
[ "$(tool_component "$msi")" != "$(tool_component "$conduit_build/installers/package.msi")" ] ||
    fail "the sample's tool component has the code of the conduit's own package: $(tool_component "$msi")"
[ "$(tool_component "$msi")" = "$(tool_component "$out/next/SampleMachine.msi")" ] ||
    fail "the sample's next version has another tool component"
echo "PASS: the lines of $(basename "$document") in SampleMachine.wxs, built for $CONDUIT_NAME"
