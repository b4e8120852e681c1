// Several tasks at once, each in a child process of its own: a task that crashes or runs out of
// memory takes only itself down, and the run's shared state (the current document, the Visual
// LISP object) is each child's own. Results come back as bytes through a temporary file.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zav::cli {

// Runs task(0) ... task(count - 1), at most `jobs` at a time, each in a forked child; the
// calling process must have no other threads. As each ends, `done(index, result)` is called
// in the caller's process with the bytes the task returned, or with none and a reason when the
// child ended without a result (a signal, a failure to start it).
void RunInProcesses(std::size_t count, int jobs, const std::function<std::string(std::size_t index)>& task,
                    const std::function<void(std::size_t index, const std::optional<std::string>& result,
                                             const std::string& failure)>& done);

}  // namespace zav::cli
