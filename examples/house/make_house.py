#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes house.gltf (with its buffer inside) and bricks.png: a small house as a modeller
# exports it, for the walk-through of tmdtool import in the README. Walls textured with
# bricks, a roof with a colour at each corner (linear, as glTF has them), a door of one flat
# colour on a double-sided material, and a chimney that is unlit. Y is up, faces wind
# counter-clockwise seen from outside.
import base64, json, struct, zlib

def png(width, height, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))

def brick(x, y):
    row = y // 8
    mortar = y % 8 == 7 or (x + (row % 2) * 8) % 16 == 15
    shade = (x * 7 + y * 3) % 5 * 6
    return (200, 200, 190) if mortar else (150 + shade, 60 + shade // 2, 40)

buffer = bytearray()
views, accessors, meshes, nodes = [], [], [], []

def add(data, kind, component, count, extra=None):
    while len(buffer) % 4:
        buffer.append(0)
    views.append({'buffer': 0, 'byteOffset': len(buffer), 'byteLength': len(data)})
    buffer.extend(data)
    accessor = {'bufferView': len(views) - 1, 'componentType': component, 'count': count, 'type': kind}
    accessor.update(extra or {})
    accessors.append(accessor)
    return len(accessors) - 1

def mesh(name, quads, material, uv=None, colours=None):
    """quads: lists of three or four corners, counter-clockwise seen from outside"""
    positions, uvs, cols, indices = [], [], [], []
    for q, quad in enumerate(quads):
        base = len(positions)
        positions += quad
        if uv:
            uvs += uv(quad)
        if colours:
            cols += colours[q]
        indices += [base, base + 1, base + 2] + ([base, base + 2, base + 3] if len(quad) == 4 else [])
    flat = [c for p in positions for c in p]
    attributes = {'POSITION': add(struct.pack('<%df' % len(flat), *flat), 'VEC3', 5126, len(positions),
                                  {'min': [min(p[i] for p in positions) for i in range(3)],
                                   'max': [max(p[i] for p in positions) for i in range(3)]})}
    if uv:
        flat = [c for t in uvs for c in t]
        attributes['TEXCOORD_0'] = add(struct.pack('<%df' % len(flat), *flat), 'VEC2', 5126, len(uvs))
    if colours:
        flat = [c for t in cols for c in t]
        attributes['COLOR_0'] = add(struct.pack('<%df' % len(flat), *flat), 'VEC4', 5126, len(cols))
    index = add(struct.pack('<%dI' % len(indices), *indices), 'SCALAR', 5125, len(indices))
    meshes.append({'primitives': [{'attributes': attributes, 'indices': index, 'material': material}]})
    nodes.append({'name': name, 'mesh': len(meshes) - 1})

w, d, h, top = 2.0, 1.5, 1.6, 2.6
walls = [
    [(-w, 0, d), (w, 0, d), (w, h, d), (-w, h, d)],        # front
    [(w, 0, -d), (-w, 0, -d), (-w, h, -d), (w, h, -d)],    # back
    [(-w, 0, -d), (-w, 0, d), (-w, h, d), (-w, h, -d)],    # left
    [(w, 0, d), (w, 0, -d), (w, h, -d), (w, h, d)],        # right
    [(-w, h, -d), (-w, h, d), (-w, top, 0)],               # left gable
    [(w, h, d), (w, h, -d), (w, top, 0)],                  # right gable
]
# The whole image on each wall, its top row at the top; the gables take the part of it that
# they cover.
def wall_uv(quad):
    if len(quad) == 3:
        return [(0.0, 0.6), (1.0, 0.6), (0.5, 0.0)]
    return [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)]
mesh('walls', walls, 0, uv=wall_uv)
gable = [[(-w, h, d), (w, h, d), (w, top, 0), (-w, top, 0)],   # roof, front slope
         [(w, h, -d), (-w, h, -d), (-w, top, 0), (w, top, 0)]]  # back slope
dark, light = (0.35, 0.04, 0.02, 1), (0.8, 0.12, 0.05, 1)
mesh('roof', gable, 1, colours=[[dark, dark, light, light], [dark, dark, light, light]])
door = [[(-0.35, 0, d + 0.01), (0.35, 0, d + 0.01), (0.35, 1.1, d + 0.01), (-0.35, 1.1, d + 0.01)]]
mesh('door', door, 2)
cx, cz, cw = 1.1, -0.5, 0.25
chimney = [
    [(cx - cw, 1.9, cz + cw), (cx + cw, 1.9, cz + cw), (cx + cw, 2.9, cz + cw), (cx - cw, 2.9, cz + cw)],
    [(cx + cw, 1.9, cz - cw), (cx - cw, 1.9, cz - cw), (cx - cw, 2.9, cz - cw), (cx + cw, 2.9, cz - cw)],
    [(cx - cw, 1.9, cz - cw), (cx - cw, 1.9, cz + cw), (cx - cw, 2.9, cz + cw), (cx - cw, 2.9, cz - cw)],
    [(cx + cw, 1.9, cz + cw), (cx + cw, 1.9, cz - cw), (cx + cw, 2.9, cz - cw), (cx + cw, 2.9, cz + cw)],
    [(cx - cw, 2.9, cz + cw), (cx + cw, 2.9, cz + cw), (cx + cw, 2.9, cz - cw), (cx - cw, 2.9, cz - cw)],
]
mesh('chimney', chimney, 3)

gltf = {
    'asset': {'version': '2.0', 'generator': 'examples/house/make_house.py'},
    'extensionsUsed': ['KHR_materials_unlit'],
    'scene': 0, 'scenes': [{'nodes': list(range(len(nodes)))}], 'nodes': nodes, 'meshes': meshes,
    'materials': [
        {'name': 'bricks', 'pbrMetallicRoughness': {'baseColorTexture': {'index': 0}}},
        {'name': 'tiles', 'pbrMetallicRoughness': {'baseColorFactor': [1, 1, 1, 1]}},
        {'name': 'door', 'doubleSided': True, 'pbrMetallicRoughness': {'baseColorFactor': [0.05, 0.12, 0.03, 1]}},
        {'name': 'soot', 'extensions': {'KHR_materials_unlit': {}},
         'pbrMetallicRoughness': {'baseColorFactor': [0.08, 0.08, 0.08, 1]}},
    ],
    'textures': [{'source': 0}], 'images': [{'uri': 'bricks.png'}],
    'accessors': accessors, 'bufferViews': views,
    'buffers': [{'byteLength': len(buffer),
                 'uri': 'data:application/octet-stream;base64,' + base64.b64encode(bytes(buffer)).decode()}],
}
with open('house.gltf', 'w') as f:
    json.dump(gltf, f, indent=1)
with open('bricks.png', 'wb') as f:
    f.write(png(64, 64, brick))
