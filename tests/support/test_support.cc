// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tamrosk2::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tamrosk2-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may take rights away from a directory; give them back so it can be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::Join(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

ScopedChdir::ScopedChdir(const std::string& directory) : previous_(fs::current_path().string()) {
  fs::current_path(directory);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

RunResult RunTamrosk2(const std::string& directory, const std::vector<std::string>& args,
                      int timeoutSeconds, bool closedOutput) {
  RunSetup setup;
  setup.timeoutSeconds = timeoutSeconds;
  setup.closedOutput = closedOutput;
  return RunTamrosk2With(directory, args, setup);
}

namespace {

// The program's path as execve takes it: a name without a slash is looked up on PATH, as a
// shell would; one that is not found stays as it is and fails to start.
std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return name;
    rest.remove_prefix(colon + 1);
  }
}

// Reads `fd` to its end into `into`, then closes it.
void Drain(int fd, std::string& into) {
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) into.append(chunk, static_cast<size_t>(got));
  close(fd);
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  // Everything the child needs is made here: between fork and exec a threaded process may
  // only make calls that are safe in a signal handler, and no allocation is. The pipes are
  // closed on exec, so that no other run started meanwhile inherits them and holds them open.
  std::string path = ProgramPath(run.argv.at(0));
  std::vector<std::string> copies = run.argv;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const char* directory = run.directory.c_str();
  // The last change of a name counts; a name changed at all is dropped from the inherited
  // entries.
  std::vector<std::string> added, changed;
  for (auto change = run.environment.rbegin(); change != run.environment.rend(); ++change) {
    std::string name = change->substr(0, change->find('='));
    if (std::find(changed.begin(), changed.end(), name) != changed.end()) continue;
    changed.push_back(name);
    if (change->find('=') != std::string::npos) added.push_back(*change);
  }
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view name(*entry);
    name = name.substr(0, name.find('='));
    if (std::find(changed.begin(), changed.end(), name) == changed.end()) {
      environment.push_back(*entry);
    }
  }
  for (std::string& entry : added) environment.push_back(entry.data());
  environment.push_back(nullptr);
  rlimit limit{static_cast<rlim_t>(run.fileSizeBytes), static_cast<rlim_t>(run.fileSizeBytes)};
  auto id = static_cast<uid_t>(run.userId);

  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (run.terminal) {
    // out[0] is the terminal's master side, out[1] the program's side; its master reports EIO
    // once the program's side is closed, which ends the reading.
    if (openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    fcntl(out[0], F_SETFD, FD_CLOEXEC);
    fcntl(out[1], F_SETFD, FD_CLOEXEC);
  } else if (pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (run.captureError && pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // dup2 clears close-on-exec on the copy only.
    if (dup2(out[1], 1) < 0) _exit(126);
    if (run.captureError && dup2(err[1], 2) < 0) _exit(126);
    // Nothing else this process has open goes along, whoever opened it without close-on-exec.
    close_range(3, ~0U, 0);
    if (run.fileSizeBytes >= 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    if (run.userId >= 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)) {
      _exit(126);
    }
    if (chdir(directory) != 0) _exit(127);
    execve(path.c_str(), argv.data(), environment.data());
    _exit(127);
  }
  close(out[1]);
  if (run.captureError) close(err[1]);
  if (run.closedOutput) close(out[0]);
  // Read in threads so that the time limit holds even when the child never writes.
  ProgramResult result;
  std::thread outReader([&] {
    if (!run.closedOutput) Drain(out[0], result.out);
  });
  std::thread errReader([&] {
    if (run.captureError) Drain(err[0], result.err);
  });
  int waitStatus = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  bool killed = false;
  while (waitpid(child, &waitStatus, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &waitStatus, 0);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outReader.join();
  errReader.join();
  result.status = !killed && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return result;
}

RunResult RunTamrosk2With(const std::string& directory, const std::vector<std::string>& args,
                          const RunSetup& setup) {
  // TAMROSK2_TEST_BINARY runs another build of the program (a Windows one, say) and
  // TAMROSK2_TEST_WRAPPER the command that starts it (wine, say), for the same cases.
  const char* binary = std::getenv("TAMROSK2_TEST_BINARY");
  const char* wrapper = std::getenv("TAMROSK2_TEST_WRAPPER");
  std::string program = !setup.program.empty()                 ? setup.program
                        : binary != nullptr && *binary != '\0' ? binary
                                                               : TAMROSK2_BINARY;
  ProgramRun run;
  run.directory = directory;
  if (wrapper != nullptr && *wrapper != '\0') run.argv.push_back(wrapper);
  run.argv.push_back(program);
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.timeoutSeconds = setup.timeoutSeconds;
  run.closedOutput = setup.closedOutput;
  run.fileSizeBytes = setup.fileSizeBytes;
  run.userId = setup.userId;
  // A developer's own setting changes no test.
  run.environment = {"TAMROSK2_MESSAGES"};
  run.environment.insert(run.environment.end(), setup.environment.begin(), setup.environment.end());
  run.terminal = setup.terminal;
  run.captureError = setup.captureErrors;
  ProgramResult done = RunProgram(run);
  return {std::move(done.out), std::move(done.err), done.status};
}

std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path().string());
    }
  }
  return files;
}

RunSetup FailingAllocationSetup(const std::string& program, const std::string& failAt,
                                const std::string& countPath) {
  RunSetup setup;
  setup.program = program;
  setup.captureErrors = true;
  setup.environment = {"TAMROSK2_FAIL_ALLOCATION=" + failAt,
                       "TAMROSK2_ALLOCATION_COUNT=" + countPath};
  return setup;
}

uint64_t AllocationCount(const std::string& countPath) {
  std::string count = ReadFile(countPath);
  return count.empty() ? 0 : std::stoull(count);
}

const std::string& TestLocales() {
  static TempDir directory;
  static const std::string path = [] {
    const std::string built = directory.path();
    // Debian ships no Shift-JIS locale ready-made; -c writes it although its charmap is not
    // ASCII-compatible.
    const std::string commands = "localedef -i ja_JP -f UTF-8 '" + built +
                                 "/ja_JP.UTF-8' && localedef -c -i ja_JP -f SHIFT_JIS '" + built +
                                 "/ja_JP.SJIS' 2>/dev/null; localedef -i en_US -f UTF-8 '" + built +
                                 "/en_US.UTF-8'";
    if (std::system(commands.c_str()) != 0) return std::string();
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.SJIS", "en_US.UTF-8"}) {
      if (!fs::exists(built + "/" + name)) return std::string();
    }
    return built;
  }();
  return path;
}

std::string Sjis(std::string_view utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 in iconv");
  std::string input(utf8);
  std::string output(input.size() * 2 + 16, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<size_t>(-1)) throw std::runtime_error("iconv failed");
  output.resize(output.size() - outLeft);
  return output;
}

std::string BannerBytes() { return "tamrosk2.exe ver.1.2\nRSD to TMD model linker\n"; }

std::string UsageText() {
  return "Update 2000/8/18\n"
         "Usage   : tamrosk2.exe [options] RSD_filename\n"
         "options :\n"
         "        -o TMD_filename : \n"
         "             出力ファイル名を指定します.デフォルトは<a.tmd>です.\n"
         "        -g              : \n"
         "             グループ単位でオブジェクトを形成します.\n"
         "        -p filename      : \n"
         "             プリミティブ情報を形成します.\n"
         "        -v filename      : \n"
         "             頂点情報を形成します.\n"
         "        -n filename     : \n"
         "             頂点･法線情報を形成します.\n"
         "※-p,-v,-n オプションのfilenameの拡張子は自由です.\n"
         "　また,省略もできません.\n";
}

std::string UsageBytes() { return Sjis(UsageText()); }

std::string U16(uint32_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string U32(uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }

std::string TimBytes(const TimImage& tim) {
  std::string bytes = U32(0x10) + U32(tim.flags);
  if (tim.flags & 8) {
    uint32_t entryBytes = uint32_t{tim.clutWidth} * tim.clutHeight * 2;
    bytes += U32(12 + entryBytes) + U16(tim.clutX) + U16(tim.clutY) + U16(tim.clutWidth) +
             U16(tim.clutHeight) + std::string(entryBytes, '\0');
  }
  uint32_t pixelBytes = uint32_t{tim.imageWidth} * tim.imageHeight * 2;
  bytes += U32(12 + pixelBytes) + U16(tim.imageX) + U16(tim.imageY) + U16(tim.imageWidth) +
           U16(tim.imageHeight) + std::string(pixelBytes, '\x55');
  return bytes;
}

}  // namespace tamrosk2::testing
