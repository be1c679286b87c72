# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the model seeds of fuzz/mutate-import: one small scene exported by Blender into every
format that tmdtool import reads, each into its own folder with the files it names beside it.

Run it headless, from the top of the checkout (Debian: `apt-get install blender python3-numpy`;
the 3DS file needs `assimp`, Debian's assimp-utils):

    blender -b --factory-startup --python fuzz/seeds/make_seeds.py -- [OUTPUT_DIRECTORY]

The output directory defaults to this script's own (fuzz/seeds). The scene: a textured crate
(a cube of six quadrilaterals with an 8 x 8 PNG image), a parented arm under it (both with
their own rotation, translation and scale), a sphere of 20 triangles with vertex colours and a
mirrored cone (scale -1 on x, whose faces turn the other way round). Every file it writes:

    glb/scene.glb                      glTF binary, the image inside
    gltf/scene.gltf, scene.bin, checker.png
    obj/scene.obj, scene.mtl, checker.png    with vertex colours on the sphere
    fbx/scene.fbx, checker.png         binary FBX 7.4
    dae/scene.dae, checker.png         COLLADA 1.4
    ply/scene.ply, ply/scene_ascii.ply     Stanford PLY, binary and text, with vertex colours
    3ds/scene.3ds, checker.png         Blender 3.4 writes no 3DS: `assimp export` of the OBJ

Each is a few kilobytes at most. Nothing is read from outside the scene the script builds.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile

import bpy

TEXTURE = "checker.png"
FORMATS = ("glb", "gltf", "obj", "fbx", "dae", "ply", "3ds")


def output_directory():
    args = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    return os.path.abspath(args[0] if args else os.path.dirname(os.path.abspath(__file__)))


def clear_scene():
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj, do_unlink=True)
    for mesh in list(bpy.data.meshes):
        bpy.data.meshes.remove(mesh)


def checker_image(directory):
    """An 8 x 8 RGBA image of four colours in 2 x 2 squares, saved as PNG."""
    image = bpy.data.images.new("checker", width=8, height=8, alpha=True)
    colours = [(0.9, 0.2, 0.1, 1), (0.1, 0.6, 0.9, 1), (1, 0.9, 0.2, 1), (0.2, 0.8, 0.3, 1)]
    pixels = []
    for y in range(8):
        for x in range(8):
            pixels.extend(colours[(x // 2 + y // 2) % 4])
    image.pixels = pixels
    image.filepath_raw = os.path.join(directory, TEXTURE)
    image.file_format = "PNG"
    image.save()
    return image


def material(name, colour=None, image=None, vertex_colours=False):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    shader = nodes["Principled BSDF"]
    base = shader.inputs["Base Color"]
    if colour is not None:
        base.default_value = colour
    if image is not None:
        texture = nodes.new("ShaderNodeTexImage")
        texture.image = image
        texture.interpolation = "Closest"
        mat.node_tree.links.new(texture.outputs["Color"], base)
    if vertex_colours:
        attribute = nodes.new("ShaderNodeVertexColor")
        attribute.layer_name = "Col"
        mat.node_tree.links.new(attribute.outputs["Color"], base)
    return mat


def add(obj_op, name, mat, location=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), **kw):
    obj_op(location=location, rotation=rotation, **kw)
    obj = bpy.context.active_object
    obj.scale = scale  # on the object, not baked into the mesh: the files carry it
    obj.name = name
    obj.data.name = name
    obj.data.materials.append(mat)
    return obj


def colour_vertices(obj):
    """Every corner gets its vertex's position as a colour: eight distinct colours at least."""
    mesh = obj.data
    layer = mesh.vertex_colors.new(name="Col")
    for loop in mesh.loops:
        co = mesh.vertices[loop.vertex_index].co
        layer.data[loop.index].color = (0.5 + co.x / 2, 0.5 + co.y / 2, 0.5 + co.z / 2, 1)


def build_scene(directory):
    clear_scene()
    image = checker_image(directory)
    deg = math.radians
    crate = add(bpy.ops.mesh.primitive_cube_add, "crate", material("crate", image=image),
                location=(-2.5, 0.5, 0), rotation=(0, 0, deg(20)), scale=(1, 1, 1.5))
    arm = add(bpy.ops.mesh.primitive_cylinder_add, "arm", material("arm", (0.7, 0.7, 0.75, 1)),
              location=(0, 0, 0), rotation=(deg(30), 0, 0), scale=(0.3, 0.3, 1), vertices=8,
              depth=2)
    arm.parent = crate
    arm.location = (0, 0, 2)
    sphere = add(bpy.ops.mesh.primitive_ico_sphere_add, "beacon",
                 material("beacon", vertex_colours=True), location=(0, 0, 1), subdivisions=1)
    colour_vertices(sphere)
    add(bpy.ops.mesh.primitive_cone_add, "mirrored", material("mirrored", (0.9, 0.1, 0.1, 1)),
        location=(2.5, 0, 0), rotation=(0, deg(10), 0), scale=(-1, 1, 1), vertices=8)
    bpy.ops.object.select_all(action="DESELECT")


def folder(root, name):
    path = os.path.join(root, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def export_all(root, scratch):
    gltf = bpy.ops.export_scene.gltf
    gltf(filepath=os.path.join(folder(root, "glb"), "scene.glb"), export_format="GLB",
         export_colors=True)
    gltf(filepath=os.path.join(folder(root, "gltf"), "scene.gltf"), export_format="GLTF_SEPARATE",
         export_colors=True)
    obj = os.path.join(folder(root, "obj"), "scene.obj")
    bpy.ops.wm.obj_export(filepath=obj, export_colors=True, path_mode="STRIP")
    bpy.ops.export_scene.fbx(filepath=os.path.join(folder(root, "fbx"), "scene.fbx"),
                             path_mode="STRIP", colors_type="SRGB", use_metadata=False)
    bpy.ops.wm.collada_export(filepath=os.path.join(folder(root, "dae"), "scene.dae"),
                              use_texture_copies=True)
    ply = folder(root, "ply")
    bpy.ops.export_mesh.ply(filepath=os.path.join(ply, "scene.ply"), use_colors=True)
    bpy.ops.export_mesh.ply(filepath=os.path.join(ply, "scene_ascii.ply"), use_colors=True,
                            use_ascii=True)
    for name in ("obj", "fbx", "dae"):
        if not os.path.exists(os.path.join(root, name, TEXTURE)):
            shutil.copy(os.path.join(scratch, TEXTURE), os.path.join(root, name))
    export_3ds(root, obj)


def export_3ds(root, obj):
    """Blender 3.4 has no 3DS exporter: Assimp's command-line tool converts the OBJ."""
    if shutil.which("assimp") is None:
        print("make_seeds: no assimp (Debian: assimp-utils); 3ds/ left as it is", file=sys.stderr)
        return
    target = os.path.join(folder(root, "3ds"), "scene.3ds")
    subprocess.run(["assimp", "export", obj, target, "-f3ds"], check=True,
                   stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(root, "obj", TEXTURE), os.path.join(root, "3ds"))


def main():
    root = output_directory()
    # The files are written in a scratch folder of a fixed name and then moved: the FBX file
    # holds its texture's absolute path too, which then names no folder of this machine's
    # checkout, and which the seed keeps (the importer finds such a texture by its file name).
    export = os.path.join(tempfile.gettempdir(), "scene-export")
    shutil.rmtree(export, ignore_errors=True)
    os.makedirs(os.path.join(export, "image"))
    build_scene(os.path.join(export, "image"))
    export_all(export, os.path.join(export, "image"))
    for name in FORMATS:
        if os.path.isdir(os.path.join(export, name)):
            shutil.rmtree(os.path.join(root, name), ignore_errors=True)
            shutil.move(os.path.join(export, name), os.path.join(root, name))
    shutil.rmtree(export)
    for name in FORMATS:
        for file in sorted(os.listdir(os.path.join(root, name))):
            path = os.path.join(root, name, file)
            print("make_seeds: %s/%s (%d bytes)" % (name, file, os.path.getsize(path)))


main()
