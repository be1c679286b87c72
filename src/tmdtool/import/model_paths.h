// SPDX-License-Identifier: GPL-3.0-or-later
// Which files a model file may make the importer open: only files of the model's own folder. A
// model downloaded from anywhere must not read /etc/passwd into its vertices or turn any PNG on
// the disk into a texture, so a name that is absolute, climbs out with "..", or carries a
// scheme (a URI other than "data:") opens nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tmdtool/import/model.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {

enum class NameForm : unsigned char {
  kInFolder,  // a relative name below the model's folder: "tex/bricks.png"
  kAbsolute,  // a path of some machine: "/home/a/bricks.png", "C:\\work\\bricks.png", "\\x"
  kClimbs,    // a relative name with a ".." component: "../../etc/passwd"
  kScheme,    // a URI with a scheme: "http://...", "file:///..." (not "data:")
  kData,      // a "data:" URI, whose bytes are in the name itself
  kEmpty,     // nothing at all
};

// What `name` (as a model file gives it; '/' and '\\' both separate) is. Never fails.
NameForm FormOf(std::string_view name);

// The directory of the model file at `path`, with its separator, or empty for one in the
// working directory. Never fails.
std::string ModelDirectory(std::string_view path);

// The Failure (status 1) that refuses the `what` of `model` named `name`, a name outside the
// model's folder: "ship.gltf: buffer \"../x.bin\" lies outside the model's folder". Throws
// std::bad_alloc when memory runs out.
Failure OutsideFolder(std::string_view model, std::string_view what, std::string_view name);

// The path to open for a part of the model that `name` gives (a glTF buffer, an OBJ file's MTL
// file), `directory` being the model's own (with its separator, or empty). Throws Failure
// (status 1) naming `model` and `name` when `name` is not kInFolder: "ship.gltf: buffer
// \"../x.bin\" lies outside the model's folder".
std::string PartPath(const std::string& directory, const std::string& model, std::string_view what,
                     std::string_view name);

// The path to open for a texture that `name` gives: a name in the folder is opened there; an
// absolute one (a path of the author's machine) by its last component beside the model, which
// is how such a model is usually handed on. Throws Failure (status 1) naming `model` and `name`
// for a name that climbs out of the folder, has a scheme, or is empty.
std::string TexturePath(const std::string& directory, const std::string& model,
                        std::string_view name);

// The texture file that a material of `model` names `name`: its path as TexturePath gives it,
// and for a name in a folder of its own the file of that name beside the model, tried when the
// folder does not hold it. Throws as TexturePath.
SourceTexture TextureFile(const std::string& directory, const std::string& model,
                          std::string_view name);

// True when something in `files` has exactly the name `path`: where the exact name is missing,
// the file layer would find one in another case, which a part of a model never takes (its
// author named a file of their own machine). Never fails.
bool NamedExactly(platform::FileSystem& files, const std::string& path);

// The part at `path` (as PartPath gives it) opened in `files` where NamedExactly; nullptr when
// it cannot be opened.
std::unique_ptr<platform::InputFile> OpenPart(platform::FileSystem& files, const std::string& path);

}  // namespace tamrosk2::tmdtool::import
