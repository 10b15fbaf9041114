#!/usr/bin/env bash
# Builds the media the mixer tests share: solid-colour clips (lossless RGB,
# so the decoded colours are exact), the filler movie, a flat square 3D model,
# and an interface folder with images and fonts. Usage: make_fixtures.sh OUT REPO
set -euo pipefail
out="$1"
repo="$2"
mkdir -p "$out/clips" "$out/interface" "$out/_3D"

clip() {   # name colour [seconds]
  local f="$out/clips/$1.mov"
  [ -s "$f" ] && return 0
  ffmpeg -v error -y -f lavfi -i "color=c=$2:s=64x48:r=25:d=${3:-2}" -c:v qtrle -pix_fmt rgb24 "$f"
}
clip red 0xff0000
clip green 0x00ff00
clip blue 0x0000ff
clip base 0x4080c0      # the bottom layer in blend cases
clip warm 0xc86432      # a layer drawn over it
clip grey 0x808080
clip white 0xffffff
clip dark 0x202020
clip c0 0x102030
clip c1 0x304050
clip c2 0x506070
clip c3 0x708090
clip c4 0x90a0b0
[ -s "$out/interface/null.mov" ] || cp "$out/clips/dark.mov" "$out/interface/null.mov"

# A unit square centred on the origin in the x-y plane, facing the viewer
# from both sides.
python3 - "$out/_3D/3DObject.3ds" <<'PY'
import struct, sys
def chunk(cid, payload): return struct.pack('<HI', cid, 6 + len(payload)) + payload
verts = [(-0.5, -0.5, 0), (0.5, -0.5, 0), (0.5, 0.5, 0), (-0.5, 0.5, 0)]
faces = [(0, 1, 2), (0, 2, 3), (0, 2, 1), (0, 3, 2)]
vdata = struct.pack('<H', len(verts)) + b''.join(struct.pack('<fff', *v) for v in verts)
fdata = struct.pack('<H', len(faces)) + b''.join(struct.pack('<HHHH', a, b, c, 7) for a, b, c in faces)
mesh = chunk(0x4100, chunk(0x4110, vdata) + chunk(0x4120, fdata))
obj = chunk(0x4000, b'square\0' + mesh)
data = chunk(0x4D4D, chunk(0x0002, struct.pack('<I', 3)) + chunk(0x3D3D, obj))
open(sys.argv[1], 'wb').write(data)
PY

for f in "$repo/data/interface/"*.png; do
  [ -e "$f" ] && cp -u "$f" "$out/interface/"
done
"$repo/tools/make-fonts" "$out"
touch "$out/stamp"
