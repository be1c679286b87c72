// The tamrosk2 executable: a thin entry around Run.
#include <csignal>
#include <string>
#include <vector>

#include "common/console.h"
#include "driver/run.h"

int main(int argc, char** argv) {
#if defined(SIGPIPE)
  // A closed standard output must not end the run: the files are still written and the exit
  // status stays what it would be.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  tamrosk2::Console console(1);
  int status = tamrosk2::Run(args, console);
  console.Flush();
  return status;
}
