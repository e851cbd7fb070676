#!/usr/bin/env bash
# Draws the application icons (our own artwork) into icons/. Run by hand when the artwork changes;
# the results are committed. Needs ImageMagick's convert and node (for the .icns container).
set -euo pipefail
cd "$(dirname "$0")/.."
out=icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 512x512 master: a rounded indigo-to-violet tile holding a white dock bar with three app dots.
convert -size 512x512 xc:none \
  \( -size 512x512 gradient:'#4f46e5'-'#9333ea' \) \
  \( -size 512x512 xc:none -fill white -draw 'roundrectangle 16,16 495,495 112,112' \) \
  -delete 0 -alpha off -compose CopyOpacity -composite \
  -fill 'rgba(255,255,255,0.92)' -draw 'roundrectangle 88,312 423,400 44,44' \
  -fill '#22d3ee' -draw 'circle 156,356 156,328' \
  -fill '#f472b6' -draw 'circle 256,356 256,328' \
  -fill '#facc15' -draw 'circle 356,356 356,328' \
  -fill 'rgba(255,255,255,0.35)' -draw 'roundrectangle 88,136 423,168 16,16' \
  -fill 'rgba(255,255,255,0.25)' -draw 'roundrectangle 88,200 340,232 16,16' \
  "$work/master.png"

for size in 16 32 64 128 256; do
  convert "$work/master.png" -filter Lanczos -resize ${size}x${size} -strip "PNG32:$work/$size.png"
done
cp "$work/32.png" "$out/32x32.png"
cp "$work/128.png" "$out/128x128.png"
cp "$work/256.png" "$out/128x128@2x.png"
# The default window icon, as raw RGBA pixels (32 * 32 * 4 bytes).
convert "$work/32.png" -depth 8 "rgba:$out/32x32.rgba"
convert "$work/16.png" "$work/32.png" "$work/64.png" "$work/128.png" "$work/256.png" "$out/icon.ico"

# .icns: "icns", total length, then typed PNG chunks (type, length including the 8-byte header).
node - "$work" "$out/icon.icns" <<'JS'
const fs = require('fs');
const [dir, dest] = process.argv.slice(2);
const chunks = [['ic11', 32], ['ic12', 64], ['ic07', 128], ['ic13', 256], ['ic08', 256]].map(([type, size]) => {
  const png = fs.readFileSync(`${dir}/${size}.png`);
  const head = Buffer.alloc(8);
  head.write(type, 0, 'ascii');
  head.writeUInt32BE(png.length + 8, 4);
  return Buffer.concat([head, png]);
});
const body = Buffer.concat(chunks);
const head = Buffer.alloc(8);
head.write('icns', 0, 'ascii');
head.writeUInt32BE(body.length + 8, 4);
fs.writeFileSync(dest, Buffer.concat([head, body]));
JS
ls -l "$out"
