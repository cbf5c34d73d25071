#!/usr/bin/env bash
# SnvSetup under Wine, as a user meets it: the packing chain makes an
# installer from the folder of `make installer` (the 32-bit engine, the demo
# voice, the product's script), the same bytes as the installer made here;
# that installer runs silently in a fresh 32-bit prefix and leaves the files,
# the engine's COM registration, EnginePath, the log and the uninstall
# entries; the uninstall entry's command takes them away again.
# Runs under an X server (xvfb-run): the installer owns a hidden window.
#   run-setup-wine.sh <32-bit build folder> <installer folder of make installer>
set -uo pipefail

x86=$(realpath "$1")
made=$(realpath "$2")
work="$x86/wine-setup"
[ -n "$work" ] && [ -d "$x86" ] && [ -f "$made/SonvelSetup.exe" ] || { echo "run-setup-wine.sh: no build at $1 or $2"; exit 1; }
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

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
export WINEPREFIX="$work/prefix" WINEARCH=win32
rm -rf "$work"
mkdir -p "$work/pack/payload"
check "a fresh win32 Wine prefix" wine wineboot --init
wineserver --wait

reg_value() {  # reg_value <key> <value name, or /ve>: the data, or nothing
  local name=(/v "$2")
  [ "$2" = /ve ] && name=(/ve)
  wine reg query "$1" "${name[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p' | head -1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
unix_path() { winepath -u "$1" 2>/dev/null; }
marker_of() { od -A n -t x1 -j 56 -N 4 "$1" | tr -d ' \n'; }

# The packing chain: "/b payload" in the folder of the program.
cp "$x86/setup/windows/SnvSetup.exe" "$work/pack/"
cp "$made"/payload/* "$work/pack/payload/"
(cd "$work/pack" && wine SnvSetup.exe /b payload)
wineserver --wait
packed="$work/pack/SnvSetup.exe"
check "packing marks the program as an installer" test "$(marker_of "$packed")" = 53465800
check "packing deletes its packing copy" test ! -e "$work/pack/SnvSetup\$.EXE"
check "packing under Windows gives the installer of make installer" cmp -s "$packed" "$made/SonvelSetup.exe"
installer="$work/SonvelSetup.exe"
cp "$made/SonvelSetup.exe" "$installer"

# A silent installation.
wine "$installer" /admin
status=$?
wineserver --wait
check "the silent installation returns 0 (got $status)" test "$status" -eq 0
engine_key='HKLM\Software\Tervane\Sonvel\SAPI 5'
engine_path=$(reg_value "$engine_key" EnginePath)
check "EnginePath names the destination ($engine_path)" test -n "$engine_path"
destination=$(unix_path "$engine_path")
check "the engine is installed" test -f "$destination/SonvelSAPI.dll"
check "the demo voice is installed" test -f "$destination/sonvel-demo.snv"
check "the log records the engine" grep -q 'Files=SonvelSAPI.dll;DllUnregisterServer' "$destination/Log.inf"
check "the log counts the voice" grep -q 'sonvel-demo.snv=1' "$destination/Log.inf"
clsid=$(reg_value 'HKCR\SonvelSAPI.SonvelTTSEngine\CLSID' /ve)
check "the engine registered its class ($clsid)" test -n "$clsid"
server=$(reg_value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve)
check "the class's server is the installed DLL ($server)" test "$(unix_path "$server")" -ef "$destination/SonvelSAPI.dll"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Snv.snv.sapi'
check "the engine's uninstall entry is named" test "$(reg_value "$uninstall_key" DisplayName)" = \
  "Sonvel 4 SAPI 5.1 Speechengine"
check "the voice has an uninstall entry" key_exists 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Snv.snv.voice'
voice_token='HKLM\SOFTWARE\Microsoft\Speech\Voices\Tokens\Varena (de)'
check "FontManager registered the demo voice" key_exists "$voice_token"
uninstall=$(reg_value "$uninstall_key" UninstallString)
uninstaller=$(unix_path "$(echo "$uninstall" | cut -d' ' -f1)")
check "the uninstaller is in the Windows directory ($uninstall)" test -f "$uninstaller"
check "the uninstaller carries no marker" test "$(marker_of "$uninstaller")" = 00000000
check "the temporary directory is gone" bash -c "! ls -d '$WINEPREFIX'/drive_c/users/*/Temp/~STP* >/dev/null 2>&1"

# The uninstall entry's command, silent.
read -r -a words <<<"$uninstall"
wine "${words[@]}" /admin
status=$?
wineserver --wait
check "the uninstall returns 0 (got $status)" test "$status" -eq 0
# The engine's registration keeps its library loaded in the uninstaller
# (its type library stays open), so the folder may only go at the restart.
pending=$(reg_value 'HKLM\System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations)
check "the destination holds no file" bash -c "[ -z \"\$(find '$destination' -type f 2>/dev/null)\" ]"
check "the destination is gone or goes at the restart" bash -c "[ ! -e '$destination' ] || [[ '$pending' == *SAPI5* ]]"
check "the engine's class is unregistered" bash -c "! wine reg query 'HKCR\\CLSID\\$clsid' >/dev/null 2>&1"
check "EnginePath is removed" test -z "$(reg_value "$engine_key" EnginePath)"
check "FontManager removed the voice token" bash -c "! wine reg query '$voice_token' >/dev/null 2>&1"
check "the uninstall entries are gone" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1 &&
  ! wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Snv.snv.voice' >/dev/null 2>&1"
wineserver --kill

echo "run-setup-wine.sh: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
