// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/run/messages.h"

#include <array>
#include <cstdlib>

namespace tamrosk2 {
namespace {

using namespace std::string_view_literals;

// Readable text, then its code page 932 bytes, then the English text that stands in its place
// on a terminal that does not read Japanese. The bytes are proven against the readable text
// by a test that re-encodes it with iconv. The English texts keep the names and numbers of
// the Japanese ones, in the same order.
constexpr std::array kMessages = std::to_array<MessageText>({
    // first banner line
    {Msg::kBannerTitle, "tamrosk2.exe ver.1.2\n", "tamrosk2.exe ver.1.2\n"sv,
     "tamrosk2 version 1.2\n"},
    // second banner line
    {Msg::kBannerSubtitle, "RSD to TMD model linker\n", "RSD to TMD model linker\n"sv,
     "RSD to TMD model linker\n"},
    {Msg::kUsage01, "Update 2000/8/18\n", "Update 2000/8/18\n"sv, "Updated 2000/8/18\n"},
    {Msg::kUsage02, "Usage   : tamrosk2.exe [options] RSD_filename\n",
     "Usage   : tamrosk2.exe [options] RSD_filename\n"sv,
     "Usage: tamrosk2 [options] RSD_name [RSD_name ...]\n"},
    {Msg::kUsage03, "options :\n", "options :\n"sv, "Options:\n"},
    {Msg::kUsage04, "        -o TMD_filename : \n", "        -o TMD_filename : \n"sv,
     "  -o TMD_name\n"},
    // names the output file, the default being a.tmd
    {Msg::kUsage05, "             出力ファイル名を指定します.デフォルトは<a.tmd>です.\n",
     "             "
     "\217o\227\315\203t\203@\203C\203\213\226\274\202\360\216w\222\350\202\265\202\334\202\267."
     "\203f\203t\203H\203\213\203g\202\315<a.tmd>\202\305\202\267.\n"sv,
     "        names the TMD file to write (default: a.tmd).\n"},
    {Msg::kUsage06, "        -g              : \n", "        -g              : \n"sv, "  -g\n"},
    // builds one object per group
    {Msg::kUsage07, "             グループ単位でオブジェクトを形成します.\n",
     "             "
     "\203O\203\213\201[\203v\222P\210\312\202\305\203I\203u\203W\203F\203N\203g\202\360\214`"
     "\220\254\202\265\202\334\202\267.\n"sv,
     "        makes one TMD object of each group instead of each RSD file.\n"},
    {Msg::kUsage08, "        -p filename      : \n", "        -p filename      : \n"sv,
     "  -p name\n"},
    // forms the primitive data
    {Msg::kUsage09, "             プリミティブ情報を形成します.\n",
     "             "
     "\203v\203\212\203~\203e\203B\203u\217\356\225\361\202\360\214`"
     "\220\254\202\265\202\334\202\267.\n"sv,
     "        also writes the primitive section to the file name.\n"},
    {Msg::kUsage10, "        -v filename      : \n", "        -v filename      : \n"sv,
     "  -v name\n"},
    // forms the vertex data
    {Msg::kUsage11, "             頂点情報を形成します.\n",
     "             \222\270\223_\217\356\225\361\202\360\214`\220\254\202\265\202\334\202\267.\n"sv,
     "        also writes the vertex section to the file name.\n"},
    {Msg::kUsage12, "        -n filename     : \n", "        -n filename     : \n"sv,
     "  -n name\n"},
    // forms the vertex and normal data
    {Msg::kUsage13, "             頂点･法線情報を形成します.\n",
     "             "
     "\222\270\223_\245\226@\220\374\217\356\225\361\202\360\214`\220\254\202\265\202\334\202\267."
     "\n"sv,
     "        also writes the vertex and normal sections to the file name.\n  --depfile name\n     "
     "   also writes the names of the files read, as make rules.\n  --help, --version\n        "
     "prints this text, or the version, and exits.\n"},
    // the file names of -p, -v, -n may have any extension
    {Msg::kUsage14, "※-p,-v,-n オプションのfilenameの拡張子は自由です.\n",
     "\201\246-p,-v,-n "
     "\203I\203v\203V\203\207\203\223\202\314filename\202\314\212g\222\243\216q\202\315\216\251"
     "\227R\202\305\202\267.\n"sv,
     "The names of -p, -v, -n and --depfile may have any extension,\n"},
    // nor can they be left out
    {Msg::kUsage15, "　また,省略もできません.\n",
     "\201@\202\334\202\275,\217\310\227\252\202\340\202\305\202\253\202\334\202\271\202\361.\n"sv,
     "but they cannot be left out.\n"},
    // an RSD file is read (the name as typed)
    {Msg::kReadRsdFile, "Read RSD file [%s] :\n", "Read RSD file [%s] :\n"sv,
     "Reading RSD file [%s]:\n"},
    {Msg::kReadingVertex, "Reading Vertex data\n", "Reading Vertex data\n"sv, "Reading vertices\n"},
    {Msg::kReadingNormal, "Reading Normal data\n", "Reading Normal data\n"sv, "Reading normals\n"},
    {Msg::kReadingPrimitive, "Reading Primitive data\n", "Reading Primitive data\n"sv,
     "Reading primitives\n"},
    {Msg::kReadingGroup, "Reading Group data\n", "Reading Group data\n"sv, "Reading groups\n"},
    // the TMD file is written
    {Msg::kCreateTmdFile, "Create TMD file [%s] :\n", "Create TMD file [%s] :\n"sv,
     "Writing TMD file [%s]:\n"},
    // ends the assembler's progress line
    {Msg::kProgressEnd, "\n", "\n"sv, "\n"},
    // the named RSD file can't be opened
    {Msg::kRsdCannotOpen, "%s:指定のRSDﾌｧｲﾙを開けません.\n",
     "%s:\216w\222\350\202\314RSD\314\247\262\331\202\360\212J\202\257\202\334\202\271\202\361.\n"sv,
     "%s: cannot open the RSD file.\n"},
    // the directory is wrong
    {Msg::kDirectoryWrong, "ディレクトリの指定が違います.\n",
     "\203f\203B\203\214\203N\203g\203\212\202\314\216w\222\350\202\252\210\341\202\242\202\334"
     "\202\267.\n"sv,
     "Cannot change to the directory of the RSD file.\n"},
    // the RSD file has an error (perhaps)
    {Msg::kRsdError, "RSDﾌｧｲﾙに間違いがあります.(たぶん...)\n",
     "RSD\314\247\262\331\202\311\212\324\210\341\202\242\202\252\202\240\202\350\202\334\202\267."
     "(\202\275\202\324\202\361...)\n"sv,
     "The RSD file has an error: it ends before its PLY, MAT, GRP, NTEX or TEX lines.\n"},
    // the named PLY, MAT or GRP file can't be opened
    {Msg::kModelFileCannotOpen, "%s:指定の%sﾌｧｲﾙを開けません.\n",
     "%s:\216w\222\350\202\314%s\314\247\262\331\202\360\212J\202\257\202\334\202\271\202\361.\n"sv,
     "%s: cannot open the %s file.\n"},
    // the texture count is invalid
    {Msg::kTextureCountInvalid, "ﾃｸｽﾁｬ個数が不正です.\n",
     "\303\270\275\301\254\214\302\220\224\202\252\225s\220\263\202\305\202\267.\n"sv,
     "The texture count (NTEX) is invalid.\n"},
    // the named TIM file can't be opened
    {Msg::kTimCannotOpen, "%s:指定のTIMﾌｧｲﾙを開けません.\n",
     "%s:\216w\222\350\202\314TIM\314\247\262\331\202\360\212J\202\257\202\334\202\271\202\361.\n"sv,
     "%s: cannot open the TIM file.\n"},
    // the MAT line's shading letter is invalid
    {Msg::kMatShadingInvalid, "MATﾌｧｲﾙのｼｪｰﾃﾞｨﾝｸﾞ指定が不正です.\n",
     "MAT\314\247\262\331\202\314\274\252\260\303\336\250\335\270\336\216w\222\350\202\252\225s"
     "\220\263\202\305\202\267.\n"sv,
     "The MAT file has an invalid shading letter.\n"},
    // the MAT line's material letter is invalid
    {Msg::kMatMaterialInvalid, "MATﾌｧｲﾙのﾏﾃﾘｱﾙ･ﾀｲﾌﾟ指定が不正です.\n",
     "MAT\314\247\262\331\202\314\317\303\330\261\331\245\300\262\314\337\216w\222\350\202\252\225"
     "s\220\263\202\305\202\267.\n"sv,
     "The MAT file has an invalid material type.\n"},
    // a polygon's vertex index is out of range
    {Msg::kVertexIndexInvalid, "PLY Polygon no.%d,vertex index.%d : 頂点ｲﾝﾃﾞｯｸｽ値が不正です.\n",
     "PLY Polygon no.%d,vertex index.%d : "
     "\222\270\223_\262\335\303\336\257\270\275\222l\202\252\225s\220\263\202\305\202\267.\n"sv,
     "PLY polygon %d, vertex index %d: the vertex index is invalid.\n"},
    // a polygon's normal index is out of range
    {Msg::kNormalIndexInvalid, "PLY Polygon no.%d,normal index.%d : 法線ｲﾝﾃﾞｯｸｽ値が不正です.\n",
     "PLY Polygon no.%d,normal index.%d : "
     "\226@\220\374\262\335\303\336\257\270\275\222l\202\252\225s\220\263\202\305\202\267.\n"sv,
     "PLY polygon %d, normal index %d: the normal index is invalid.\n"},
    // the polygon kind is not supported
    {Msg::kFlagUnsupported, "PLY no.%d : サポート外のFLAG値です.\n",
     "PLY no.%d : \203T\203|\201[\203g\212O\202\314FLAG\222l\202\305\202\267.\n"sv,
     "PLY polygon %d: the FLAG value is not supported.\n"},
    // the primitive is not supported
    {Msg::kPrimitiveUnsupported, "MAT no.%d,PLY no.%d : ｻﾎﾟｰﾄ外のﾌﾟﾘﾐﾃｨﾌﾞ情報があります.\n",
     "MAT no.%d,PLY no.%d : "
     "\273\316\337\260\304\212O\202\314\314\337\330\320\303\250\314\336\217\356\225\361\202\252"
     "\202\240\202\350\202\334\202\267.\n"sv,
     "MAT entry %d, PLY polygon %d: this primitive is not supported.\n"},
    // a GRP header line is wrong
    {Msg::kGrpDescriptionError, "GRPﾌｧｲﾙの記述に間違いがあります.\n",
     "GRP\314\247\262\331\202\314\213L\217q\202\311\212\324\210\341\202\242\202\252\202\240\202"
     "\350\202\334\202\267.\n"sv,
     "The GRP file has an error in a group header.\n"},
    // a group's polygon count and its lines disagree
    {Msg::kGrpCountMismatch, "GRP Group No.%d : ポリゴン数とポリゴン記述行の内容が不一致です.\n",
     "GRP Group No.%d : "
     "\203|\203\212\203S\203\223\220\224\202\306\203|"
     "\203\212\203S\203\223\213L\217q\215s\202\314\223\340\227e\202\252\225s\210\352\222v\202\305"
     "\202\267.\n"sv,
     "GRP group %d: the polygon count does not match the polygon lines.\n"},
    // the TMD file can't be created
    {Msg::kTmdCannotOpen, "%s:指定のTMDﾌｧｲﾙを開けません.\n",
     "%s:\216w\222\350\202\314TMD\314\247\262\331\202\360\212J\202\257\202\334\202\271\202\361.\n"sv,
     "%s: cannot create the TMD file.\n"},
    // the name is too long
    {Msg::kNameTooLong, "%s:ﾌｧｲﾙ名が長すぎます.\n",
     "%s:\314\247\262\331\226\274\202\252\222\267\202\267\202\254\202\334\202\267.\n"sv,
     "%s: the file name is too long.\n"},
    // the scratch file cannot be created
    {Msg::kScratchCannotCreate, "%s:作業ﾌｧｲﾙを作成できません.\n",
     "%s:"
     "\215\354\213\306\314\247\262\331\202\360\215\354\220\254\202\305\202\253\202\334\202\271\202"
     "\361.\n"sv,
     "%s: cannot create the scratch file.\n"},
    // the side file is the output file
    {Msg::kSameAsOutput, "%s:出力ﾌｧｲﾙと同じﾌｧｲﾙです.\n",
     "%s:\217o\227\315\314\247\262\331\202\306\223\257\202\266\314\247\262\331\202\305\202\267.\n"sv,
     "%s: the same file as another output.\n"},
    // the path is a scratch file's name
    {Msg::kScratchName, "%s:作業ﾌｧｲﾙと同じ名前です.\n",
     "%s:\215\354\213\306\314\247\262\331\202\306\223\257\202\266\226\274\221O\202\305\202\267.\n"sv,
     "%s: this is the name of a scratch file.\n"},
    // the file ends too early
    {Msg::kFileEnded, "%s:ﾌｧｲﾙが途中で終わっています.\n",
     "%s:"
     "\314\247\262\331\202\252\223r\222\206\202\305\217I\202\355\202\301\202\304\202\242\202\334"
     "\202\267.\n"sv,
     "%s: the file ends too early.\n"},
    // a number has too many characters
    {Msg::kTokenTooLong, "数値の桁数が多すぎます.\n",
     "\220\224\222l\202\314\214\205\220\224\202\252\221\275\202\267\202\254\202\334\202\267.\n"sv,
     "A number has too many characters.\n"},
    // the TIM file's headers are cut short
    {Msg::kTimShort, "%s:TIMﾌｧｲﾙのﾍｯﾀﾞが足りません.\n",
     "%s:"
     "TIM\314\247\262\331\202\314\315\257\300\336\202\252\221\253\202\350\202\334\202\271\202\361."
     "\n"sv,
     "%s: the TIM file ends inside its headers.\n"},
    // the polygon number is invalid
    {Msg::kPolygonNumberInvalid, "MAT no.%d,PLY no.%d : ﾎﾟﾘｺﾞﾝ番号が不正です.\n",
     "MAT no.%d,PLY no.%d : "
     "\316\337\330\272\336\335\224\324\215\206\202\252\225s\220\263\202\305\202\267.\n"sv,
     "MAT entry %d, PLY polygon %d: the polygon number is invalid.\n"},
    // the texture number is invalid
    {Msg::kTextureNumberInvalid, "MAT no.%d : ﾃｸｽﾁｬ番号が不正です.\n",
     "MAT no.%d : \303\270\275\301\254\224\324\215\206\202\252\225s\220\263\202\305\202\267.\n"sv,
     "MAT entry %d: the texture number is invalid.\n"},
    // a count in the GRP file is negative
    {Msg::kGrpNegativeCount, "GRPﾌｧｲﾙの個数指定が負の値です.\n",
     "GRP\314\247\262\331\202\314\214\302\220\224\216w\222\350\202\252\225\211\202\314\222l\202"
     "\305\202\267.\n"sv,
     "A count in the GRP file is negative.\n"},
    // a group's polygon index is invalid
    {Msg::kGroupIndexInvalid, "GRP Group No.%d : ﾎﾟﾘｺﾞﾝ番号 %d が不正です.\n",
     "GRP Group No.%d : \316\337\330\272\336\335\224\324\215\206 %d "
     "\202\252\225s\220\263\202\305\202\267.\n"sv,
     "GRP group %d: polygon number %d is invalid.\n"},
    // the file cannot be written
    {Msg::kWriteFailed, "%s:ﾌｧｲﾙに書き込めません.\n",
     "%s:\314\247\262\331\202\311\217\221\202\253\215\236\202\337\202\334\202\271\202\361.\n"sv,
     "%s: cannot write to the file.\n"},
    // memory cannot be allocated
    {Msg::kOutOfMemory, "ﾒﾓﾘを確保できません.\n",
     "\322\323\330\202\360\212m\225\333\202\305\202\253\202\334\202\271\202\361.\n"sv,
     "Out of memory.\n"},
    // an RSD name held '/' where '\\' makes the directory that the file lies in; %s is the
    // command line that reads it there
    {Msg::kHintBackslashes,
     "ヒント: RSDファイル名のディレクトリの区切りは'/'ではなく'\\'です. "
     "次のように実行してください: %s\n",
     "\203q\203\223\203g: "
     "RSD\203t\203@\203C\203\213\226\274\202\314\203f\203B\203\214\203N\203g\203\212\202\314"
     "\213\346\220\330\202\350\202\315'/'\202\305\202\315\202\310\202\255'\\'\202\305\202\267. "
     "\216\237\202\314\202\346\202\244\202\311\216\300\215s\202\265\202\304\202\255\202\276"
     "\202\263\202\242: %s\n"sv,
     "Hint: an RSD name separates its directories with '\\', not '/'; try: %s\n"},
    // the command line is empty
    {Msg::kHintNoArguments,
     "ヒント: リンクするRSDファイル名を指定してください. 例: tamrosk2 -o car.tmd car\n",
     "\203q\203\223\203g: "
     "\203\212\203\223\203N\202\267\202\351RSD\203t\203@\203C\203\213\226\274\202\360\216w"
     "\222\350\202\265\202\304\202\255\202\276\202\263\202\242. \227\341: tamrosk2 -o car.tmd car\n"sv,
     "Hint: name the RSD files to link, as in: tamrosk2 -o car.tmd car\n"},
    // the word is not an option
    {Msg::kHintNotAnOption, "ヒント: \"%s\" はオプションではありません(一覧は tamrosk2 --help).\n",
     "\203q\203\223\203g: \"%s\" "
     "\202\315\203I\203v\203V\203\207\203\223\202\305\202\315\202\240\202\350\202\334\202\271"
     "\202\361(\210\352\227\227\202\315 tamrosk2 --help).\n"sv,
     "Hint: \"%s\" is not an option (tamrosk2 --help lists them).\n"},
    // the option that takes a name was the last argument
    {Msg::kHintNameMissing, "ヒント: \"%s\" の後に名前が必要ですが, 最後の引数でした.\n",
     "\203q\203\223\203g: \"%s\" "
     "\202\314\214\343\202\311\226\274\221O\202\252\225K\227v\202\305\202\267\202\252, "
     "\215\305\214\343\202\314\210\370\220\224\202\305\202\265\202\275.\n"sv,
     "Hint: \"%s\" needs a name after it, but it was the last argument.\n"},
    // only options, no RSD name
    {Msg::kHintNoRsdName, "ヒント: オプションの後にRSDファイル名がありません.\n",
     "\203q\203\223\203g: "
     "\203I\203v\203V\203\207\203\223\202\314\214\343\202\311RSD\203t\203@\203C\203\213\226"
     "\274\202\252\202\240\202\350\202\334\202\271\202\361.\n"sv,
     "Hint: no RSD name follows the options.\n"},
});

constexpr bool InEnumOrder() {
  for (size_t i = 0; i < kMessages.size(); ++i) {
    if (static_cast<size_t>(kMessages[i].id) != i) return false;
  }
  return true;
}
static_assert(InEnumOrder(), "the message table must follow the order of Msg");

}  // namespace

std::span<const MessageText> AllMessages() { return kMessages; }

std::string_view MessageBytes(Msg id) { return kMessages[static_cast<size_t>(id)].bytes; }

std::string_view MessageFormat(Msg id, Texts texts) {
  const MessageText& message = kMessages[static_cast<size_t>(id)];
  switch (texts) {
    case Texts::kJapanese:
      return message.readable;
    case Texts::kEnglish:
      return message.english;
    case Texts::kShiftJis:
      break;
  }
  return message.bytes;
}

void MessageArg::AppendTo(std::string& out) const {
  if (is_number_) {
    AppendDecimal(out, number_);
  } else {
    out.append(text_);
  }
}

void AppendDecimal(std::string& out, int32_t value, int width) {
  char digits[12];
  int length = 0;
  // Work on the magnitude as unsigned so that INT32_MIN needs no special case.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[length++] = '-';
  for (int pad = length; pad < width; ++pad) out.push_back(' ');
  while (length > 0) out.push_back(digits[--length]);
}

namespace {

// Replaces each %s and %d of `format` by the next argument that `put` appends. A Shift-JIS
// trail byte is never '%', nor is any byte of a UTF-8 sequence, so the scan is safe on every
// form of the texts.
template <typename Put>
std::string Substitute(std::string_view format, size_t count, Put put) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd')) {
      if (next < count) put(out, next++);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

}  // namespace

std::string FormatMessage(Msg id, std::initializer_list<MessageArg> args) {
  return FormatMessage(Texts::kShiftJis, id, args);
}

std::string FormatMessage(Texts texts, Msg id, std::initializer_list<MessageArg> args) {
  return Substitute(MessageFormat(id, texts), args.size(),
                    [&](std::string& out, size_t k) { args.begin()[k].AppendTo(out); });
}

std::string FormatMessage(Texts texts, Msg id, std::span<const std::string> args) {
  return Substitute(MessageFormat(id, texts), args.size(),
                    [&](std::string& out, size_t k) { out.append(args[k]); });
}

std::vector<std::string> ArgumentTexts(std::initializer_list<MessageArg> args) {
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (const MessageArg& arg : args) arg.AppendTo(texts.emplace_back());
  return texts;
}

}  // namespace tamrosk2
