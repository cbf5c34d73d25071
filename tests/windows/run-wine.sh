#!/usr/bin/env bash
# The Windows DLLs under test: the exports and imports of both; then the
# 32-bit one registered with regsvr32 in a fresh 32-bit Wine prefix, driven
# through COM by ComClient and unregistered again; then both side by side in
# a fresh 64-bit prefix, each in its own registry view; in each prefix also
# FontManager.exe, silently and through its dialog (fontmanager-wine.sh).
#   run-wine.sh <32-bit build folder> <64-bit build folder> <snvfont>
# snvfont (a Linux build) makes the client's voice folders from the fixture.
set -uo pipefail

x86=$(realpath "$1")
x64=$(realpath "$2")
snvfont=$(realpath "$3")
fixtures=$(realpath "$(dirname "$0")/../fixtures")
passed=0
failed=0

check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

exports_of() {  # exports_of <objdump> <dll>: the exported names, sorted
  "$1" -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort
}

# Every DLL the engine imports must be one of Windows' own.
only_system_imports() {  # only_system_imports <objdump> <dll>
  local foreign
  foreign=$("$1" -p "$2" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' |
    grep -vxE 'kernel32\.dll|user32\.dll|advapi32\.dll|ole32\.dll|oleaut32\.dll|winmm\.dll|msvcrt\.dll|shell32\.dll|api-ms-win-.*\.dll')
  [ -z "$foreign" ] || { echo "  imports beyond Windows: $foreign"; return 1; }
}

expected_exports=$(printf '%s\n' DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)

check_dll() {  # check_dll <dll> <objdump> <file format>
  local dll=$1 objdump=$2 format=$3
  check "$dll exists" test -f "$dll" || return
  check "$dll is $format" bash -c "'$objdump' -f '$dll' | grep -q 'file format $format'"
  local names
  names=$(exports_of "$objdump" "$dll")
  check "$dll exports exactly the four Dll... functions (has: $(echo $names))" test "$names" = "$expected_exports"
  check "$dll needs only Windows' own libraries" only_system_imports "$objdump" "$dll"
  # What is shipped names no folder of the machine it was built on.
  check "$dll carries no build-tree path" bash -c "! grep -qF '$(dirname "$(dirname "$(dirname "$dll")")")' '$dll'"
}

# shellcheck source=fontmanager-wine.sh
source "$(dirname "$0")/fontmanager-wine.sh"
check "a private X display for the dialogs" fontmanager_start_display
trap fontmanager_stop_display EXIT

check_dll "$x86/engine/sapi/SonvelSAPI.dll" i686-w64-mingw32-objdump pei-i386
check_dll "$x64/engine/sapi/SonvelSAPI.dll" x86_64-w64-mingw32-objdump pei-x86-64

# Two data folders: the machine's with "Sonvel Anna" and "Sonvel Bernd", the
# user's with the same font under other names; German names, as German
# Windows gives them.
voices="$x86/wine-voices"
machine="$voices/Gemeinsame Stimmen"
user="$voices/Jürgens Stimmen"
rm -rf "$voices"
mkdir -p "$machine" "$user"
check "the machine's voices build" "$snvfont" build "$fixtures/two-voices.txt" -o "$machine/two.snv"
sed -e 's/Sonvel Anna/Sonvel Carla/' -e 's/Sonvel Bernd/Sonvel Dora/' "$fixtures/two-voices.txt" >"$voices/user.txt"
check "the user's voices build" "$snvfont" build "$voices/user.txt" -o "$user/Größere Auswahl.snv"

# Fresh prefixes, without the Mono and Gecko installers and without a sound
# driver: the tests never touch a sound card.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
unset DISPLAY WAYLAND_DISPLAY

fresh_prefix() {  # fresh_prefix <folder> <win32|win64>
  export WINEPREFIX=$1 WINEARCH=$2
  rm -rf "$WINEPREFIX"
  check "a fresh $WINEARCH Wine prefix" wine wineboot --init
  wineserver --wait
}

# The engine class as its ProgID names it, and whether its server in the
# given view (32 or 64) is the DLL of that width.
class_id() { wine reg query 'HKCR\SonvelSAPI.SonvelTTSEngine\CLSID' /ve 2>/dev/null | tr -d '\r' | grep -o '{[-0-9A-Fa-f]*}'; }
serves() {  # serves <clsid> <view> <build folder>
  local server
  server=$(wine reg query "HKCR\\CLSID\\$1\\InprocServer32" /ve "/reg:$2" 2>/dev/null | tr -d '\r')
  [[ "$server" == *"$(winepath -w "$3/engine/sapi/SonvelSAPI.dll")"* ]]
}
class_gone() { ! wine reg query "HKCR\\CLSID\\$1" "/reg:$2" >/dev/null 2>&1; }

regsvr() {  # regsvr <view> <args...>: the regsvr32 of that width
  local view=$1
  shift
  if [ "$view" = 32 ] && [ "$WINEARCH" = win64 ]; then
    wine 'C:\windows\syswow64\regsvr32.exe' "$@"
  else
    wine regsvr32 "$@"
  fi
}

run_client() {  # run_client <build folder> <label>
  local build=$1
  echo "ComClient ($2):"
  check "the COM client passes ($2)" wine "$build/tests/windows/ComClient.exe" \
    "$(winepath -w "$build/engine/sapi/SonvelSAPI.dll")" "$(winepath -w "$build/wine-trace.txt")" \
    "$(winepath -w "$machine")" "$(winepath -w "$user")"
}

dll32=$(winepath -w "$x86/engine/sapi/SonvelSAPI.dll")
dll64=$(winepath -w "$x64/engine/sapi/SonvelSAPI.dll")

# 32-bit Windows.
fresh_prefix "$x86/wine-prefix" win32
check "regsvr32 registers the DLL" regsvr 32 /s "$dll32"
clsid=$(class_id)
check "the ProgID names a class" test -n "$clsid"
check "the class's server is the DLL" serves "$clsid" 32 "$x86"
run_client "$x86" "32-bit Windows"
check "regsvr32 /u unregisters the DLL" regsvr 32 /u /s "$dll32"
check "the ProgID is gone" bash -c '! wine reg query "HKCR\\SonvelSAPI.SonvelTTSEngine" >/dev/null 2>&1'
check "the class key is gone" class_gone "$clsid" 32
fontmanager_checks "$x86" 32 "32-bit Windows"
wineserver --kill

# 64-bit Windows with both DLLs, each registered in the view of its width.
fresh_prefix "$x64/wine-prefix" win64
check "regsvr32 registers the 64-bit DLL" regsvr 64 /s "$dll64"
check "regsvr32 registers the 32-bit DLL" regsvr 32 /s "$dll32"
clsid=$(class_id)
check "the 64-bit view serves the 64-bit DLL" serves "$clsid" 64 "$x64"
check "the 32-bit view serves the 32-bit DLL" serves "$clsid" 32 "$x86"
run_client "$x64" "64-bit DLL on 64-bit Windows"
run_client "$x86" "32-bit DLL on 64-bit Windows"
check "regsvr32 /u unregisters the 32-bit DLL" regsvr 32 /u /s "$dll32"
check "the 32-bit class key is gone" class_gone "$clsid" 32
check "the 64-bit view still serves the 64-bit DLL" serves "$clsid" 64 "$x64"
check "regsvr32 /u unregisters the 64-bit DLL" regsvr 64 /u /s "$dll64"
check "the 64-bit class key is gone" class_gone "$clsid" 64
fontmanager_checks "$x64" 64 "64-bit Windows"
fontmanager_checks "$x86" 32 "32-bit FontManager on 64-bit Windows"
wineserver --kill

echo "run-wine.sh: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
