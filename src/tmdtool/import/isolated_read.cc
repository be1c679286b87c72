// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmdtool/import/isolated_read.h"

#include <variant>

#include "platform/file.h"
#include "platform/isolated_run.h"
#include "tmdtool/import/handover.h"
#include "tmdtool/import/model_reader.h"
#include "tmdtool/util/failure.h"

namespace tamrosk2::tmdtool::import {
namespace {

// Reads a model either directly in this process or in a sandboxed child with limits on memory and
// processor time. The child's work turns both outcomes of ReadModel, a model or a Failure, into
// one byte vector, which the parent decodes to return the model or throw the Failure again. A
// child that ends without a hand-over becomes a Failure too, with kExitUsageOrIo when it could not
// be started or sandboxed and kExitFailedCheck otherwise.
constexpr uint64_t kMiB = 1 << 20;

// The directory the model lies in, by the name under which it exists: the reader may read
// beneath it only.
std::string ModelDirectory(platform::FileSystem& files, const std::string& model) {
  std::string path = platform::NativePath(model);
  size_t slash = path.find_last_of('/');
  // A bare "ship.fbx" gives an empty string, not "."; "ships/a.fbx" goes on as "ships/", with its
  // slash.
  if (slash == std::string::npos) return "";
  std::string directory = path.substr(0, slash + 1);
  // When the directory cannot be resolved, the name as given is used, so this step itself never
  // refuses a model.
  return files.ResolveExisting(directory).value_or(directory);
}

// The one message for a child that handed nothing over.
Failure Unfinished(const platform::IsolatedOutcome& outcome, const ImportOptions& options) {
  const std::string& model = options.model;
  using platform::IsolatedEnd;
  switch (outcome.end) {
    case IsolatedEnd::kOutOfMemory:
      return {kExitFailedCheck, model + ": the model reader went past its memory limit of " +
                                    std::to_string(options.reader.memoryMiB) +
                                    " MiB (--reader-memory)"};
    case IsolatedEnd::kTimeLimit:
      return {kExitFailedCheck, model + ": the model reader went past its time limit of " +
                                    std::to_string(options.reader.seconds) + " s (--reader-time)"};
    case IsolatedEnd::kSignal:
      return {kExitFailedCheck, model + ": the model reader crashed (signal " +
                                    std::to_string(outcome.signal) + ", " + outcome.signalName +
                                    ")"};
    case IsolatedEnd::kResultTooLarge:
      return {kExitFailedCheck, model +
                                    ": the model reader's hand-over is malformed: larger than "
                                    "its memory limit of " +
                                    std::to_string(options.reader.memoryMiB) + " MiB"};
    case IsolatedEnd::kSandboxFailed:
      return {kExitUsageOrIo,
              model + ": the model reader's sandbox cannot be set up (" + outcome.what + ")"};
    case IsolatedEnd::kNotStarted:
      return {kExitUsageOrIo,
              model + ": the model reader cannot be started (" + outcome.what + ")"};
    // Takes the ends without a case above, such as a child that exited by itself. kHandedOver does
    // not get here, because the caller tests for it first.
    default:
      return {kExitFailedCheck, model + ": the model reader ended with exit status " +
                                    std::to_string(outcome.status) +
                                    " without handing the model over"};
  }
}

}  // namespace

#if defined(__ELF__)
// Weak, so that a test build's own takes its place when linked beside this library.
__attribute__((weak)) void ReaderChildStarts(const std::string&) {}
#else
void ReaderChildStarts(const std::string&) {}
#endif

std::vector<uint8_t> ReadIntoHandOver(platform::FileSystem& files, const std::string& path,
                                      const ReadLimits& limits) {
  try {
    // EncodeModel stands inside the try because it throws Failure as well, for a string too long
    // to hand over. Only Failure becomes bytes; std::bad_alloc leaves this function.
    return EncodeModel(ReadModel(files, path, limits));
  } catch (const Failure& failure) {
    return EncodeFailure(failure);
  }
}

SourceModel ReadModelIsolated(platform::FileSystem& files, const ImportOptions& options) {
  const std::string& model = options.model;
  // Compared by address, so any FileSystem object other than the real one is read in this process,
  // whatever the options ask for.
  if (&files != &platform::RealFiles() || !options.reader.ownProcess ||
      !platform::IsolationAvailable()) {
    return ReadModel(files, model, options.limits);
  }
  // A file that cannot be opened needs no child: ReadModel refuses it, reading nothing.
  if (!files.OpenInput(model)) return ReadModel(files, model, options.limits);
  platform::IsolationLimits limits;
  // kMiB is 64 bits wide, and so is the product: 4096 MiB gives 4294967296 bytes, which 32 bits
  // could not hold.
  limits.memoryBytes = options.reader.memoryMiB * kMiB;
  limits.processorSeconds = options.reader.seconds;
  limits.readableDirectory = ModelDirectory(files, model);
  // The child cannot have built a model larger than its memory.
  limits.maxResultBytes = limits.memoryBytes;
  platform::IsolatedOutcome outcome = platform::RunIsolated(limits, [&files, &model, &options] {
    ReaderChildStarts(model);
    return ReadIntoHandOver(files, model, options.limits);
  });
  // Must come before the decoding, since only kHandedOver means that the result is a hand-over. A
  // Failure that the reader itself met also arrives as kHandedOver and is thrown further down.
  if (outcome.end != platform::IsolatedEnd::kHandedOver) throw Unfinished(outcome, options);
  std::variant<SourceModel, Failure> handedOver =
      WithContext(model + ": ", "", [&outcome] { return DecodeHandOver(outcome.result); });
  outcome.result = std::vector<uint8_t>();  // the memory goes back before the passes
  if (Failure* failure = std::get_if<Failure>(&handedOver)) throw std::move(*failure);
  return std::get<SourceModel>(std::move(handedOver));
}

}  // namespace tamrosk2::tmdtool::import
