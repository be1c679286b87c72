// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/tmd/assembler.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "format/tmd_format.h"
#include "format/tmd_layout.h"
#include "linker/run/fault.h"
#include "linker/tmd/group_lists.h"
#include "linker/tmd/packet_table.h"
#include "linker/tmd/tmd_writer.h"
#include "platform/file.h"

namespace tamrosk2 {
namespace {

std::unique_ptr<platform::InputFile> OpenScratch(platform::FileSystem& files, const char* name) {
  std::unique_ptr<platform::InputFile> file = files.OpenInput(name);
  if (!file) Fail(Msg::kScratchCannotCreate, {name});
  return file;
}

// A scratch file shorter than its section is caught before the object table promises the
// missing bytes; the copy itself stops at the end of the file all the same.
void CheckHolds(const platform::InputFile& file, uint64_t words) {
  int64_t size = file.Size();
  if (size >= 0 && static_cast<uint64_t>(size) < words * kTmdWordBytes) {
    Fail(Msg::kFileEnded, {file.name()});
  }
}

// Calls visit(rsdIndex, packets) for every group list of `grp` from its read position: the
// groups of each RSD file in order, as many as its group count says.
template <typename Visit>
void ForEachGroup(platform::InputFile& grp, std::span<const ObjectSummary> summaries,
                  std::span<const PacketRange> ranges, Visit visit) {
  std::vector<uint64_t> packets;
  for (size_t r = 0; r < summaries.size(); ++r) {
    uint64_t groups = NonNegative(summaries[r].groupCount);
    for (uint64_t i = 0; i < groups; ++i) {
      ReadGroupList(grp, ranges[r], static_cast<int32_t>(i), packets);
      visit(r, packets);
    }
  }
}

// A side file, created just before its first word. One that cannot be created receives
// nothing and counts as failed, like one whose writes fail.
class SideFile {
 public:
  void Create(platform::FileSystem& files, const std::string& path) {
    file_ = files.CreateOutput(path);
    if (!file_) failed_ = true;
  }
  platform::OutputFile* get() const { return file_.get(); }
  void Close() {
    if (file_ && !file_->Close()) failed_ = true;
    file_.reset();
  }
  bool failed() const { return failed_; }

 private:
  std::unique_ptr<platform::OutputFile> file_;
  bool failed_ = false;
};

// Grouped output: the packets of the run in memory and, for each group, its packet list's
// length and bytes. The layout needs the size of every group's packets before any is written.
struct GroupedPackets {
  PacketTable packets;
  std::vector<PacketRange> ranges;
  std::vector<GroupExtent> groups;
};

void MeasureGroups(platform::InputFile& prim, platform::InputFile& grp,
                   std::span<const ObjectSummary> summaries, GroupedPackets& measured) {
  measured.ranges = PacketRanges(summaries);
  measured.packets.Load(prim, PacketTotal(measured.ranges));
  ForEachGroup(grp, summaries, measured.ranges, [&](size_t, const std::vector<uint64_t>& list) {
    uint64_t bytes = 0;
    for (uint64_t k : list) bytes += measured.packets.PacketBytes(k);
    measured.groups.push_back({static_cast<uint32_t>(list.size()), bytes});
  });
}

// The second walk over the group lists yields the very lists that were measured.
void WriteGroupedPackets(platform::InputFile& grp, std::span<const ObjectSummary> summaries,
                         GroupedPackets& measured, TmdWriter& writer, platform::OutputFile* side) {
  if (!grp.Seek(0, platform::SeekFrom::kStart)) Fail(Msg::kFileEnded, {grp.name()});
  ForEachGroup(grp, summaries, measured.ranges, [&](size_t, const std::vector<uint64_t>& list) {
    // Packets that follow each other in the file are copied as one run: bench/run --compare
    // at scale 1 with a packet a read: 596.1 instead of 558.5 million instructions grouped,
    // and 151.5 instead of 144.4 ms.
    auto copy = [&](std::span<const uint8_t> bytes) { writer.WriteWords(bytes, side); };
    for (size_t i = 0; i < list.size();) {
      size_t j = i + 1;
      while (j < list.size() && list[j] == list[j - 1] + 1) ++j;
      measured.packets.CopyRun(list[i], j - i, copy);
      i = j;
    }
  });
}

// The run's scratch files, in ScratchIndex order, opened for reading back.
using ScratchInputs = std::array<std::unique_ptr<platform::InputFile>, kScratchNames.size()>;

ScratchInputs OpenScratchFiles(platform::FileSystem& files) {
  ScratchInputs scratch;
  for (size_t i = 0; i < scratch.size(); ++i) scratch[i] = OpenScratch(files, kScratchNames[i]);
  return scratch;
}

void WriteObjectTable(const TmdLayout& layout, TmdWriter& writer) {
  for (const ObjectTableEntry& object : layout.objects) {
    std::array<uint8_t, kObjectEntryBytes> bytes;
    PutObjectTableEntry(object, bytes.data());
    writer.WriteEntry(bytes);
  }
}

}  // namespace

void AssembleTmd(RunContext& context, std::span<const ObjectSummary> summaries) {
  const RunOptions& options = context.options;
  Console& console = context.console;
  const bool grouped = options.groupMode != 0;

  std::unique_ptr<platform::OutputFile> tmd = context.files.CreateOutput(options.outputPath);
  if (!tmd) Fail(Msg::kTmdCannotOpen, {options.outputPath});

  const uint32_t objectCount =
      grouped ? static_cast<uint32_t>(context.groupTotal) : static_cast<uint32_t>(summaries.size());
  uint8_t header[kTmdHeaderBytes];
  PutTmdHeader({kTmdIdentifier, 0, objectCount}, header);
  tmd->Write(header, sizeof header);

  ScratchInputs scratch = OpenScratchFiles(context.files);
  platform::InputFile& prim = *scratch[kPrimScratch];
  platform::InputFile& vert = *scratch[kVertScratch];
  platform::InputFile& noml = *scratch[kNomlScratch];
  platform::InputFile& grp = *scratch[kGrpScratch];
  console.Print(Msg::kCreateTmdFile, {options.outputPath});

  GroupedPackets measured;
  if (grouped) MeasureGroups(prim, grp, summaries, measured);
  const TmdLayout layout = LayOutTmd(summaries, grouped, objectCount, measured.groups);
  if (!grouped) CheckHolds(prim, layout.primitiveBytes / kTmdWordBytes);
  CheckHolds(vert, layout.vertexBytes / kTmdWordBytes);
  CheckHolds(noml, layout.normalBytes / kTmdWordBytes);

  TmdWriter writer(console, *tmd, kTmdHeaderBytes, static_cast<uint32_t>(layout.fileBytes));
  WriteObjectTable(layout, writer);

  SideFile primitiveSide;
  if (options.primitiveSideFile) primitiveSide.Create(context.files, options.primitiveSidePath);
  if (grouped) {
    WriteGroupedPackets(grp, summaries, measured, writer, primitiveSide.get());
  } else {
    writer.CopyWords(prim, layout.primitiveBytes / kTmdWordBytes, primitiveSide.get());
  }
  // Closed before the vertex side file is created, which may bear the same name.
  primitiveSide.Close();

  SideFile vertexSide;
  if (options.vertexSideFile || options.normalSideFile) {
    vertexSide.Create(context.files, options.vertexSidePath);
  }
  writer.CopyWords(vert, layout.vertexBytes / kTmdWordBytes,
                   options.vertexSideFile ? vertexSide.get() : nullptr);
  writer.CopyWords(noml, layout.normalBytes / kTmdWordBytes,
                   options.normalSideFile ? vertexSide.get() : nullptr);

  console.Print(Msg::kProgressEnd);
  for (std::unique_ptr<platform::InputFile>& file : scratch) file.reset();
  vertexSide.Close();
  const bool tmdWritten = tmd->Close();

  // One message, for the file that matters most.
  if (!tmdWritten) Fail(Msg::kWriteFailed, {options.outputPath});
  if (primitiveSide.failed()) Fail(Msg::kWriteFailed, {options.primitiveSidePath});
  if (vertexSide.failed()) Fail(Msg::kWriteFailed, {options.vertexSidePath});
}

}  // namespace tamrosk2
