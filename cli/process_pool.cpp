#include "cli/process_pool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace zav::cli {
namespace {

struct Child {
  std::size_t index;
  std::FILE* result;  // the child's bytes, read once it has ended
};

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  return bytes;
}

// The child's side: the task's bytes into the file, then an exit that runs no handlers of the
// parent's (no flushing of its buffers, no test framework's teardown).
[[noreturn]] void RunChild(const std::function<std::string(std::size_t)>& task, std::size_t index, std::FILE* file) {
  int status = 0;
  try {
    std::string bytes = task(index);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) status = 3;
  } catch (...) {
    status = 3;
  }
  ::_exit(status);
}

std::string Failure(int status) {
  if (WIFSIGNALED(status)) return std::string("stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                  strsignal(WTERMSIG(status)) + ")";
  return "ended without a result (status " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

void RunInProcesses(std::size_t count, int jobs, const std::function<std::string(std::size_t)>& task,
                    const std::function<void(std::size_t, const std::optional<std::string>&, const std::string&)>& done) {
  std::map<pid_t, Child> running;
  std::size_t next = 0;
  while (next < count || !running.empty()) {
    while (next < count && static_cast<int>(running.size()) < jobs) {
      std::size_t index = next++;
      std::FILE* file = std::tmpfile();
      std::fflush(nullptr);  // nothing buffered is written twice
      pid_t pid = file ? ::fork() : -1;
      if (pid == 0) RunChild(task, index, file);
      if (pid < 0) {
        if (file) std::fclose(file);
        done(index, std::nullopt, std::string("could not start: ") + std::strerror(errno));
        continue;
      }
      running.emplace(pid, Child{index, file});
    }
    if (running.empty()) continue;
    int status = 0;
    pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) {  // the children cannot be waited for (cannot happen while they run)
      for (auto& [lost, child] : running) {
        done(child.index, std::nullopt, std::string("lost: ") + std::strerror(errno));
        std::fclose(child.result);
      }
      running.clear();
      continue;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;  // not one of ours
    Child child = it->second;
    running.erase(it);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) done(child.index, ReadAll(child.result), "");
    else done(child.index, std::nullopt, Failure(status));
    std::fclose(child.result);
  }
}

}  // namespace zav::cli
