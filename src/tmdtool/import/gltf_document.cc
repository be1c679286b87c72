// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/gltf_document.h"

#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string_view>

#include "format/little_endian.h"
#include "tmdtool/import/model_paths.h"
#include "tmdtool/import/reader_support.h"
#include "tmdtool/util/failure.h"
#include "tmdtool/util/file_io.h"
#include "tmdtool/util/memory_watch.h"

namespace tamrosk2::tmdtool::import {
namespace {

using Json = nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67;   // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr size_t kGlbHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
// tinygltf copies "extras" and "extensions" recursively, a level of the call stack for each
// level of the JSON text; real files nest fewer than 10.
constexpr int kMaxJsonDepth = 64;

[[noreturn]] void Fault(const std::string& path, const std::string& sentence) {
  throw Failure{kExitFailedCheck, path + ": " + sentence};
}

std::string Chunk(size_t index) { return "chunk " + std::to_string(index); }

std::string Directory(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The message of an exception of nlohmann-json, without the name it starts with
// ("[json.exception.parse_error.101] ") and on one line.
std::string JsonMessage(const std::exception& e) {
  std::string message = e.what();
  if (message.starts_with("[json.exception.")) {
    size_t end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return message;
}

// True when arrays and objects nest more than `limit` deep in the JSON text `text`. The count
// is exact for text that parses, the only text that goes on to be copied.
bool NestsDeeperThan(std::span<const uint8_t> text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character, a quote perhaps
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

Json ParseJson(std::span<const uint8_t> text, const std::string& path) {
  // Checked before the parser's own checks: its callbacks, which could count the depth, cost
  // time in proportion to an array's length for each of its elements.
  if (NestsDeeperThan(text, kMaxJsonDepth)) {
    NotReadable(path,
                "its JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  Json document;
  try {
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    NotReadable(path, JsonMessage(e));
  }
  if (!document.is_object()) NotReadable(path, "its JSON text is not an object");
  return document;
}

// The array `key` of the document, taken out of it (an empty one where there is none).
Json TakeArray(Json& document, const char* key, const std::string& path) {
  auto found = document.find(key);
  if (found == document.end()) return Json::array();
  Json taken = std::move(*found);
  document.erase(found);
  if (!taken.is_array()) Fault(path, std::string("\"") + key + "\" is not an array");
  return taken;
}

// The member `key` of the entry `what` of "buffers" or "images", if it is there; throws for
// one that is not of the kind glTF gives it: a string, or a whole number of 0 or more.
Json* Member(Json& entry, const char* key, Json::value_t kind, const std::string& what,
             const std::string& path) {
  auto found = entry.find(key);
  if (found == entry.end()) return nullptr;
  if (found->type() != kind) {
    Fault(path, what + "'s \"" + key + "\" is not " +
                    (kind == Json::value_t::string ? "a string" : "a whole number of 0 or more"));
  }
  return &*found;
}

// Reads the buffers of the file, each through the one way its entry names.
class BufferReader {
 public:
  BufferReader(platform::FileSystem& files, const std::string& path, GltfDocument& document)
      : files_(files), path_(path), directory_(Directory(path)), document_(document) {}

  void Read(Json& buffers, std::optional<std::span<const uint8_t>> bin) {
    std::vector<bool> viewed(buffers.size());
    for (const tinygltf::BufferView& view : document_.model.bufferViews) {
      if (view.buffer >= 0 && size_t(view.buffer) < viewed.size())
        viewed[size_t(view.buffer)] = true;
    }
    for (size_t i = 0; i < buffers.size(); ++i) {
      std::string what = "buffer " + std::to_string(i);
      Json& entry = buffers[i];
      if (!entry.is_object()) Fault(path_, what + " is not an object");
      // A buffer that no view names is never read (a file left out of a model handed on).
      if (!viewed[i]) {
        document_.buffers.emplace_back();
        continue;
      }
      Json* length = Member(entry, "byteLength", Json::value_t::number_unsigned, what, path_);
      if (length == nullptr) Fault(path_, what + " has no byteLength");
      Json* uri = Member(entry, "uri", Json::value_t::string, what, path_);
      std::span<const uint8_t> bytes;
      if (uri != nullptr) {
        bytes = Bytes(uri->get_ref<const std::string&>(), what);
        *uri = nullptr;  // a data URI's text goes before the next buffer's
      } else if (i == 0 && bin) {
        bytes = *bin;  // the BIN chunk, as GLB gives it to the first buffer without a uri
      } else {
        Fault(path_, what + " has no uri" + (bin ? "" : " and the file no BIN chunk"));
      }
      uint64_t byteLength = length->get<uint64_t>();
      if (bytes.size() < byteLength) {
        Fault(path_, what + " holds " + std::to_string(bytes.size()) + " bytes, fewer than its " +
                         "byteLength of " + std::to_string(byteLength));
      }
      document_.buffers.push_back(bytes.first(byteLength));
    }
  }

 private:
  std::span<const uint8_t> Bytes(const std::string& uri, const std::string& what) {
    if (FormOf(uri) == NameForm::kData) {
      std::optional<std::vector<uint8_t>> bytes = DataUriBytes(uri);
      if (!bytes) Fault(path_, what + "'s data URI is not base64 text of less than 2 GiB");
      return document_.storage.emplace_back(std::move(*bytes));
    }
    std::string file = PartPath(directory_, path_, "buffer", DecodedUri(uri));
    auto [at, fresh] = read_.try_emplace(file, document_.storage.size());
    if (fresh) {
      std::unique_ptr<platform::InputFile> input = files_.OpenInput(file);
      if (!input) {
        throw Failure{kExitUsageOrIo, path_ + ": " + what + ": " + file + ": cannot be opened"};
      }
      document_.storage.push_back(ReadRest(*input));
    }
    return document_.storage[at->second];
  }

  platform::FileSystem& files_;
  const std::string& path_;
  std::string directory_;
  GltfDocument& document_;
  std::map<std::string, size_t> read_;  // the files read, by path, into `storage`
};

std::vector<GltfImage> ReadImages(Json& images, const std::string& path) {
  std::vector<GltfImage> out;
  for (size_t i = 0; i < images.size(); ++i) {
    std::string what = "image " + std::to_string(i);
    Json& entry = images[i];
    if (!entry.is_object()) Fault(path, what + " is not an object");
    GltfImage& image = out.emplace_back();
    if (Json* name = Member(entry, "name", Json::value_t::string, what, path)) {
      image.name = std::move(name->get_ref<std::string&>());
    }
    // Its "mimeType" is not looked at: the bytes tell PNG from JPEG.
    if (Json* uri = Member(entry, "uri", Json::value_t::string, what, path)) {
      image.uri = std::move(uri->get_ref<std::string&>());
    } else if (Json* view =
                   Member(entry, "bufferView", Json::value_t::number_unsigned, what, path)) {
      image.bufferView = static_cast<int64_t>(std::min<uint64_t>(view->get<uint64_t>(), INT64_MAX));
    } else {
      Fault(path, what + " has neither a uri nor a bufferView");
    }
  }
  return out;
}

// The image loader tinygltf is given: it takes nothing, and the document holds no images for
// it anyway.
bool KeepNoImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*) {
  return true;
}

// The file callbacks tinygltf is given: no file exists for it.
tinygltf::FsCallbacks NoFiles() {
  return {
      [](const std::string&, void*) { return false; },
      [](const std::string& path, void*) { return path; },
      [](std::vector<unsigned char>*, std::string*, const std::string&, void*) { return false; },
      [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
        return false;
      },
      nullptr};
}

tinygltf::Model ParseModel(const Json& document, const std::string& path) {
  std::string text = document.dump();
  if (text.size() > UINT32_MAX) NotReadable(path, "its JSON text is longer than 4 GiB");
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(KeepNoImage, nullptr);
  loader.SetFsCallbacks(NoFiles());
  tinygltf::Model model;
  std::string err, warn;
  if (!loader.LoadASCIIFromString(&model, &err, &warn, text.data(),
                                  static_cast<unsigned>(text.size()), "",
                                  tinygltf::REQUIRE_VERSION)) {
    // tinygltf reports every exception, a failed allocation's too, as a file it cannot read.
    if (MemoryRanOut()) throw std::bad_alloc();
    size_t end = err.find('\n');
    NotReadable(path, err.substr(0, end));
  }
  const std::string& version = model.asset.version;
  if (!version.starts_with('2')) {
    Fault(path, "glTF version \"" + version + "\"; only version 2 can be read");
  }
  for (const std::string& name : model.extensionsRequired) {
    if (name == "KHR_draco_mesh_compression" || name == "EXT_meshopt_compression") {
      Fault(path, "its meshes are compressed (" + name + "), which cannot be read");
    }
  }
  return model;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

GlbChunks SplitGlb(std::span<const uint8_t> bytes, const std::string& path) {
  if (bytes.size() < kGlbHeaderSize) {
    NotReadable(path, "a GLB file starts with a header of 12 bytes; the file holds " +
                          std::to_string(bytes.size()));
  }
  if (GetU32(bytes.data()) != kGlbMagic) {
    NotReadable(path, "it does not start with \"glTF\", as a GLB file does");
  }
  uint32_t version = GetU32(bytes.data() + 4);
  if (version != 2) NotReadable(path, "GLB version " + std::to_string(version) + ", not 2");
  uint32_t length = GetU32(bytes.data() + 8);
  if (length > bytes.size() || length < kGlbHeaderSize) {
    NotReadable(path, "its header gives a length of " + std::to_string(length) +
                          " bytes, and the file holds " + std::to_string(bytes.size()));
  }
  GlbChunks chunks;
  size_t at = kGlbHeaderSize, index = 0;
  for (; at < length; ++index) {
    if (length - at < kChunkHeaderSize) {
      NotReadable(path, Chunk(index) + "'s header does not fit in the length the header gives");
    }
    uint32_t size = GetU32(bytes.data() + at), type = GetU32(bytes.data() + at + 4);
    at += kChunkHeaderSize;
    if (size > length - at) {
      NotReadable(path, Chunk(index) + " claims " + std::to_string(size) + " bytes, where " +
                            std::to_string(length - at) + " are left");
    }
    if (size % 4 != 0) {
      NotReadable(path,
                  Chunk(index) + "'s length " + std::to_string(size) + " is not a multiple of 4");
    }
    std::span<const uint8_t> data = bytes.subspan(at, size);
    if (index == 0 && type != kJsonChunk) NotReadable(path, "its first chunk is not JSON text");
    if (index == 0) chunks.json = data;
    if (index > 0 && type == kBinChunk) {
      if (index != 1) NotReadable(path, "its BIN chunk is not the second chunk");
      chunks.bin = data;
    }
    at += size;  // a chunk of another type belongs to an extension and is skipped
  }
  if (index == 0) NotReadable(path, "it holds no chunk");
  return chunks;
}

GltfDocument ReadGltfDocument(platform::FileSystem& files, const std::string& path, bool binary) {
  std::unique_ptr<platform::InputFile> input = files.OpenInput(path);
  if (!input) throw Failure{kExitUsageOrIo, path + ": cannot be opened"};
  std::vector<uint8_t> bytes = ReadRest(*input);
  input.reset();
  GlbChunks chunks{bytes, std::nullopt};
  if (binary) chunks = SplitGlb(bytes, path);
  Json json = ParseJson(chunks.json, path);
  GltfDocument document;
  // A GLB file's bytes stay, moved, for its BIN chunk; a JSON file's are done with.
  if (binary) document.storage.push_back(std::move(bytes));
  bytes = std::vector<uint8_t>();
  Json buffers = TakeArray(json, "buffers", path);
  Json images = TakeArray(json, "images", path);
  document.model = ParseModel(json, path);
  json = Json();
  BufferReader(files, path, document).Read(buffers, chunks.bin);
  document.images = ReadImages(images, path);
  return document;
}

std::optional<std::vector<uint8_t>> DataUriBytes(const std::string& uri) {
  static constexpr std::string_view kBase64 = ";base64";
  size_t comma = uri.find(',');
  // tinygltf's decoder counts the text in an int, and reads past a longer one.
  if (uri.size() > INT32_MAX || comma == std::string::npos || comma < kBase64.size() ||
      std::string_view(uri).substr(comma - kBase64.size(), kBase64.size()) != kBase64) {
    return std::nullopt;
  }
  std::vector<unsigned char> bytes;
  std::string mimeType;
  // tinygltf decodes base64 behind the few media types it knows; any other gets one of them.
  bool decoded =
      tinygltf::IsDataURI(uri)
          ? tinygltf::DecodeDataURI(&bytes, mimeType, uri, 0, false)
          : tinygltf::DecodeDataURI(&bytes, mimeType,
                                    "data:application/octet-stream;base64," + uri.substr(comma + 1),
                                    0, false);
  if (!decoded) bytes.clear();  // it decodes to no bytes at all
  return bytes;
}

std::string DecodedUri(const std::string& uri) {
  std::string out;
  out.reserve(uri.size());
  for (size_t i = 0; i < uri.size(); ++i) {
    int high = i + 2 < uri.size() && uri[i] == '%' ? HexDigit(uri[i + 1]) : -1;
    int low = high >= 0 ? HexDigit(uri[i + 2]) : -1;
    if (low < 0) {
      out += uri[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace tamrosk2::tmdtool::import
