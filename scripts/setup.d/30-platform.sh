#!/usr/bin/env bash
# Desktop tools behind platform/bin (osascript, open, sips): clipboard, windows, file chooser,
# media players, text recognition and image sizes. Safe to run again.
set -euo pipefail

packages=(
  python3 xclip xdotool wmctrl zenity playerctl libglib2.0-bin xdg-utils
  tesseract-ocr tesseract-ocr-eng tesseract-ocr-por imagemagick
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "platform setup: apt-get install ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
