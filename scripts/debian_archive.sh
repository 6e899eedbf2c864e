# Sourced: debian_archive prints the address of the Debian archive that this
# machine's own apt sources use for Debian 12 (bookworm) itself, so that a
# mirror, a proxy's address or a snapshot is kept as it is; nothing when no
# source serves bookworm.
debian_archive() {
    apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
        awk '$1 == "bookworm" { print $2; exit }'
}
