// SPDX-License-Identifier: GPL-3.0-or-later
// A glTF 2.0 file as the glTF reader takes it in: the JSON text (a .gltf file, or the JSON
// chunk of a .glb file, whose container is checked before anything else reads it), parsed by
// tinygltf, and beside it the bytes of its buffers and the references of its images, which
// are read here. tinygltf gets the JSON text without its "buffers" and "images": its own GLB
// parser, its file reads and its image decoder, which trust the lengths a file gives, never
// see a byte of the file.
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tamrosk2::tmdtool::import {

// The chunks of a GLB file, pointing into its bytes.
struct GlbChunks {
  std::span<const uint8_t> json;
  std::optional<std::span<const uint8_t>> bin;  // the BIN chunk, where the file has one
};

// The JSON chunk and the BIN chunk of the GLB file `bytes`: a 12-byte header ("glTF", version
// 2, a total length within `bytes`), then chunks of an 8-byte header (length, type) and that
// many bytes, a multiple of 4, inside the total length; the JSON chunk first, the BIN chunk
// second if there is one, chunks of other types skipped. Throws Failure (status 1) naming
// `path` ("ship.glb: not a model file that can be read (...)") for any other bytes, before
// anything is allocated for a length the file gives.
GlbChunks SplitGlb(std::span<const uint8_t> bytes, const std::string& path);

// An image of the file, as its "images" entry gives it.
struct GltfImage {
  std::string name;
  std::string uri;          // as the file spells it; empty for an image in a buffer view
  int64_t bufferView = -1;  // the buffer view that holds the image's file, or -1
};

struct GltfDocument {
  tinygltf::Model model;                          // all but its buffers and images
  std::vector<std::span<const uint8_t>> buffers;  // each buffer's byteLength bytes
  std::vector<GltfImage> images;
  std::vector<std::vector<uint8_t>> storage;  // what `buffers` point into
};

// The glTF file at `path` in `files`: a GLB file when `binary`, else JSON text. Buffers come
// from the BIN chunk (a GLB file's buffer 0 without a uri), from base64 data URIs, or from a
// file of the model's own folder, read through `files` (model_paths.h's PartPath; a file
// named twice is read once); each must hold its byteLength, but one that no buffer view
// names is left empty and unread. The JSON text may nest 64 levels
// deep. Throws Failure naming `path`: status 2 for the file, or a buffer's file, that cannot
// be opened; status 1 for a GLB container, JSON text, buffer or image entry that cannot be
// read, a buffer's name that lies outside the folder, and a file of another glTF version
// than 2. Throws std::bad_alloc when memory runs out.
GltfDocument ReadGltfDocument(platform::FileSystem& files, const std::string& path, bool binary);

// The bytes of a base64 data URI ("data:[<media type>];base64,<data>"), whatever its media
// type; nothing for a URI that is no such thing or of 2^31 characters or more. Throws
// std::bad_alloc when memory runs out.
std::optional<std::vector<uint8_t>> DataUriBytes(const std::string& uri);

// `uri` with its percent escapes ("%20") turned into the bytes they stand for; an escape
// without two hexadecimal digits stays as it is. Never fails (but for std::bad_alloc).
std::string DecodedUri(const std::string& uri);

}  // namespace tamrosk2::tmdtool::import
