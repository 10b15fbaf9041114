#!/usr/bin/env python3
"""Writes the demo 3D object as a 3DS file: a cube whose six faces have their
own materials, with a pointer on the +x face so its rotation reads at a glance.
Usage: make-3ds.py OUT.3ds"""
import struct
import sys


def chunk(cid, payload):
    return struct.pack('<HI', cid, 6 + len(payload)) + payload


def cstr(text):
    return text.encode('ascii') + b'\0'


# name, diffuse colour (0..255)
MATERIALS = [
    ('red', (230, 40, 40)), ('green', (40, 200, 60)), ('blue', (50, 80, 230)),
    ('yellow', (240, 220, 40)), ('magenta', (220, 50, 220)), ('cyan', (40, 220, 230)),
    ('white', (245, 245, 245)),
]


def material(name, rgb):
    colour = chunk(0x0011, bytes(rgb))           # 24-bit colour
    return chunk(0xAFFF, chunk(0xA000, cstr(name)) + chunk(0xA010, colour) + chunk(0xA020, colour))


def build_mesh():
    verts, faces = [], []   # faces: (a, b, c, material)

    def quad(p, mat):
        base = len(verts)
        verts.extend(p)
        faces.append((base, base + 1, base + 2, mat))
        faces.append((base, base + 2, base + 3, mat))

    s = 0.7
    # counter-clockwise seen from outside
    quad([(s, -s, -s), (s, s, -s), (s, s, s), (s, -s, s)], 'red')          # +x
    quad([(-s, -s, -s), (-s, -s, s), (-s, s, s), (-s, s, -s)], 'cyan')     # -x
    quad([(-s, s, -s), (-s, s, s), (s, s, s), (s, s, -s)], 'green')        # +y
    quad([(-s, -s, -s), (s, -s, -s), (s, -s, s), (-s, -s, s)], 'magenta')  # -y
    quad([(-s, -s, s), (s, -s, s), (s, s, s), (-s, s, s)], 'blue')         # +z
    quad([(-s, -s, -s), (-s, s, -s), (s, s, -s), (s, -s, -s)], 'yellow')   # -z
    # pointer: a flat-based pyramid standing on the +x face, off centre
    t, c, r = 1.25, 0.25, 0.2
    apex = len(verts)
    verts.append((t, c, c))
    ring = [(s, c - r, c - r), (s, c + r, c - r), (s, c + r, c + r), (s, c - r, c + r)]
    first = len(verts)
    verts.extend(ring)
    for i in range(4):
        faces.append((first + i, first + (i + 1) % 4, apex, 'white'))
    return verts, faces


def trimesh(verts, faces):
    body = chunk(0x4110, struct.pack('<H', len(verts)) + b''.join(struct.pack('<3f', *v) for v in verts))
    face_data = struct.pack('<H', len(faces)) + b''.join(struct.pack('<4H', a, b, c, 7) for a, b, c, _ in faces)
    for name, _ in MATERIALS:
        used = [i for i, f in enumerate(faces) if f[3] == name]
        if used:
            face_data += chunk(0x4130, cstr(name) + struct.pack('<H', len(used)) +
                               b''.join(struct.pack('<H', i) for i in used))
    body += chunk(0x4120, face_data)
    return chunk(0x4100, body)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-3ds.py OUT.3ds')
    verts, faces = build_mesh()
    edit = chunk(0x3D3E, struct.pack('<I', 3))
    edit += b''.join(material(n, c) for n, c in MATERIALS)
    edit += chunk(0x4000, cstr('Object') + trimesh(verts, faces))
    data = chunk(0x4D4D, chunk(0x0002, struct.pack('<I', 3)) + chunk(0x3D3D, edit))
    with open(sys.argv[1] + '.tmp', 'wb') as out:
        out.write(data)
    import os
    os.replace(sys.argv[1] + '.tmp', sys.argv[1])


if __name__ == '__main__':
    main()
