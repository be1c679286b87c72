// SPDX-License-Identifier: GPL-3.0-or-later
#include "linker/driver/depfile.h"

#include <memory>

#include "platform/file.h"
#include "platform/process.h"

namespace tamrosk2 {

std::optional<std::string> EscapeForMake(std::string_view path) {
  // In DepfileText a target is followed directly by a blank or the rule's colon, so a trailing
  // backslash would escape that separator.
  if (path.empty() || path.back() == '\\' || path.back() == ':') return std::nullopt;
  std::string out;
  char previous = '\0';
  for (char c : path) {
    if (c == '\n' || c == '\r' || c == '\t') return std::nullopt;
    if (c == ' ' || c == '#' || c == ':') {
      // make and ninja count the backslashes before such a character differently.
      if (previous == '\\') return std::nullopt;
      out.push_back('\\');
    } else if (c == '$') {
      out.push_back('$');
    }
    out.push_back(c);
    // Holds the character of the path, not the backslash just added, so two blanks in a row are
    // each escaped instead of being refused.
    previous = c;
  }
  return out;
}

std::optional<std::string> DepfileText(const std::vector<std::string>& targets,
                                       const std::vector<std::string>& prerequisites) {
  std::string text;
  for (size_t i = 0; i < targets.size(); ++i) {
    std::optional<std::string> target = EscapeForMake(targets[i]);
    if (!target) return std::nullopt;
    text += (i == 0 ? "" : " ") + *target;
  }
  text += ":";
  for (const std::string& name : prerequisites) {
    std::optional<std::string> prerequisite = EscapeForMake(name);
    if (!prerequisite) return std::nullopt;
    // The backslash that continues a line comes before each name, so the last name leaves none
    // dangling: targets a and b with prerequisite c give "a b: \" and, on the next line, "  c".
    text += " \\\n  " + *prerequisite;
  }
  text += "\n";
  return text;
}

bool WriteDepfile(platform::FileSystem& files, const std::string& path, std::string_view text) {
  // The process id keeps the temporary name apart from that of a run beside this one.
  std::string temporary = path + "." + std::to_string(platform::ProcessId()) + ".tmp";
  std::unique_ptr<platform::OutputFile> file = files.CreateScratch(temporary);
  if (!file) return false;
  file->Write(text.data(), text.size());
  // Closing comes first, as its result tells whether the data was written, and a failed close must
  // keep the rename from replacing the earlier file.
  if (file->Close() && files.Rename(temporary, path)) return true;
  files.Delete(temporary);
  return false;
}

}  // namespace tamrosk2
