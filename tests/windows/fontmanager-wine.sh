# FontManager.exe under Wine, sourced by run-wine.sh (its check function,
# $fixtures and $snvfont): silent registration and removal, then the dialog
# on a private Xvfb display, clicked through by FontManagerDriver, with a
# screenshot in the log. x_screenshot comes from the Linux build beside
# snvfont.

x_screenshot="$(dirname "$(dirname "$(dirname "$snvfont")")")/tests/fontmanager/x_screenshot"
fontmanager_display=""
fontmanager_xvfb=""

fontmanager_start_display() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  fontmanager_xvfb=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  fontmanager_display=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  [ "$fontmanager_display" != ":" ]
}

fontmanager_stop_display() {
  [ -n "$fontmanager_xvfb" ] && kill "$fontmanager_xvfb" 2>/dev/null && wait "$fontmanager_xvfb" 2>/dev/null
  fontmanager_xvfb=""
}

token_value() {  # token_value <token> <value> <view>: the Attributes value
  wine reg query "HKLM\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\$1\\Attributes" /v "$2" "/reg:$3" 2>/dev/null |
    tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}
token_gone() { ! wine reg query "HKLM\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\$1" "/reg:$2" >/dev/null 2>&1; }

# fontmanager_checks <build folder> <registry view 32|64> <label>
fontmanager_checks() {
  local build=$1 view=$2 label=$3
  local exe="$build/fontmanager/win32/FontManager.exe"
  local work="$build/wine-fontmanager"
  local fonts="$work/Schriften für Stimmen"
  echo "FontManager ($label):"
  local started=$SECONDS
  rm -rf "$work"
  mkdir -p "$fonts" "$work/markers"
  sed -e 's/Sonvel Anna/Varena (de)/' "$fixtures/two-voices.txt" >"$work/varena.txt"
  check "the Varena font builds" "$snvfont" build "$work/varena.txt" -o "$fonts/Varena.snv"

  # The dialog needs the display from Wine's first process on.
  wineserver --kill
  wineserver --wait
  export DISPLAY=$fontmanager_display
  wine reg add 'HKCU\Software\Tervane\Sonvel\SAPI 5' /v EnginePath /d "$(winepath -w "$fonts")" /f >/dev/null 2>&1
  wine reg add 'HKLM\SOFTWARE\Microsoft\Speech\Voices\Tokens\Fremde Stimme\Attributes' /v Vendor \
    /d 'Anderer Hersteller' /f "/reg:$view" >/dev/null 2>&1

  check "FontManager /S registers Varena (de) ($label)" wine "$exe" /S
  check "its token says Female ($label)" test "$(token_value 'Varena (de)' Gender "$view")" = Female
  check "its token says Adult ($label)" test "$(token_value 'Varena (de)' Age "$view")" = Adult
  check "FontManager /s /u removes it ($label)" wine "$exe" /s /u
  check "its token is gone ($label)" token_gone 'Varena (de)' "$view"
  check "another vendor's token stays ($label)" test "$(token_value 'Fremde Stimme' Vendor "$view")" = 'Anderer Hersteller'

  local shot="$build/fontmanager-wine-$WINEARCH.png"
  wine "$build/tests/windows/FontManagerDriver.exe" "$(winepath -w "$exe")" "$(winepath -w "$work/markers")" &
  local driver=$!
  for _ in $(seq 600); do
    [ -e "$work/markers/shown" ] && break
    kill -0 "$driver" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "$work/markers/shown" ]; then
    check "a screenshot of the dialog ($label)" "$x_screenshot" "$shot" && echo "screenshot: $shot"
    touch "$work/markers/taken"
  fi
  check "the dialog clicked through writes the token ($label)" wait "$driver"
  unset DISPLAY
  echo "FontManager ($label): $((SECONDS - started)) s"
}
