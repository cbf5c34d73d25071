#!/usr/bin/env bash
# The Linux SnvSetup as an installer of its own: packed with its archive in
# the trailer form, run silently over a private registry and folders, and
# its uninstaller copy run on the log.
#   linux-installer.sh <SnvSetup> <snvsetup-pack>
set -euo pipefail

program=$1
pack=$2
work=$(mktemp -d /tmp/sonvel-linux-installer-XXXXXX)
trap 'rm -rf "$work"' EXIT
export SONVEL_REGISTRY="$work/registry" SONVEL_WINDOWS_DIR="$work/windows" TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data"
mkdir -p "$work/payload" "$work/tmp" "$work/registry"

fail() { echo "FAILED: $*"; exit 1; }

cat >"$work/payload/Setup.inf" <<INF
[DefaultInstall]
Title=Sonvel
Install=c
Alias=Snv
[c]
Friendly=Sonvel Hallo
Directory=d
Files=f
Registry=r
Uninstall=u
[f]
hello.txt=hello.txt
[r]
Where=HKCU,Software\\Tervane\\Sonvel\\SAPI 5,EnginePath,\$DestPath\$,uninstall
[u]
Alias=Snv
[d]
Default=FILE,L,$work/Größere Auswahl
INF
echo hallo >"$work/payload/hello.txt"
"$pack" "$program" "$work/payload" "$work/installer" || fail "packing"
test -x "$work/installer" || fail "the installer is executable"

"$work/installer" /admin || fail "the installation (exit $?)"
test "$(cat "$work/Größere Auswahl/hello.txt")" = hallo || fail "the file is installed"
grep -q "EnginePath\"=\"$work/Größere Auswahl\"" "$work/registry/HKEY_CURRENT_USER.reg" || fail "EnginePath is written"
grep -q 'UninstallString' "$work/registry/HKEY_LOCAL_MACHINE.reg" || fail "the uninstall entry is written"
test -z "$(ls -A "$work/tmp")" || fail "the temporary directory is removed"
uninstaller="$work/windows/SnvSetup.exe"
cmp -s "$uninstaller" "$program" || fail "the uninstaller is the stub without its archive"

"$uninstaller" /u "$work/Größere Auswahl/Log.inf" c Snv /admin || fail "the uninstall (exit $?)"
test ! -e "$work/Größere Auswahl/hello.txt" || fail "the file is removed"
! grep -q "EnginePath" "$work/registry/HKEY_CURRENT_USER.reg" || fail "EnginePath is removed"
! grep -q 'UninstallString' "$work/registry/HKEY_LOCAL_MACHINE.reg" || fail "the uninstall entry is removed"
echo "linux-installer.sh: 1 passed, 0 failed"
