// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

RunResult RunTamrosk2With(const std::string& directory, const std::vector<std::string>& args,
                          const RunSetup& setup) {
  // TAMROSK2_TEST_BINARY runs another build of the program (a Windows one, say) and
  // TAMROSK2_TEST_WRAPPER the command that starts it (wine, say), for the same cases.
  const char* binary = std::getenv("TAMROSK2_TEST_BINARY");
  const char* wrapper = std::getenv("TAMROSK2_TEST_WRAPPER");
  std::string program = !setup.program.empty()                 ? setup.program
                        : binary != nullptr && *binary != '\0' ? binary
                                                               : TAMROSK2_BINARY;
  std::string launcher = wrapper != nullptr ? wrapper : "";
  // The environment is put together before the fork: the child only execs.
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
  std::vector<std::string> added = setup.environment;
  for (std::string& entry : added) environment.push_back(entry.data());
  environment.push_back(nullptr);
  int pipeFds[2];
  int errFds[2] = {-1, -1};
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  if (setup.captureErrors && pipe2(errFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (setup.captureErrors) {
      dup2(errFds[1], 2);
      close(errFds[0]);
      close(errFds[1]);
    }
    if (setup.fileSizeBytes >= 0) {
      rlimit limit{static_cast<rlim_t>(setup.fileSizeBytes),
                   static_cast<rlim_t>(setup.fileSizeBytes)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (setup.userId >= 0) {
      auto id = static_cast<uid_t>(setup.userId);
      if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0) {
        _exit(126);
      }
    }
    if (chdir(directory.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    environ = environment.data();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  if (setup.closedOutput) close(pipeFds[0]);
  if (setup.captureErrors) close(errFds[1]);
  // Read in threads so that the time limit holds even when the child never writes.
  RunResult result;
  auto drain = [](int fd, std::string& into) {
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) into.append(chunk, got);
  };
  std::thread reader([&] {
    if (!setup.closedOutput) drain(pipeFds[0], result.output);
  });
  std::thread errReader([&] {
    if (setup.captureErrors) drain(errFds[0], result.errors);
  });
  int waitStatus = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(setup.timeoutSeconds);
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
  reader.join();
  errReader.join();
  if (!setup.closedOutput) close(pipeFds[0]);
  if (setup.captureErrors) close(errFds[0]);
  result.status = !killed && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return result;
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

std::string UsageBytes() {
  return Sjis(
      "Update 2000/8/18\n"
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
      "　また,省略もできません.\n");
}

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
