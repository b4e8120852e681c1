// The drawing editor's user-interface thread for the tests: a single-threaded COM apartment
// with a message loop, where the add-in and the fake host live. The test's own thread plays
// the user: it runs code on the host thread with Run and works the dialog with messages.
#pragma once

#include <functional>
#include <string>

#include "windows/win32.h"

namespace zav::win::testing {

class HostThread {
 public:
  HostThread();   // starts the thread and waits until its loop runs
  ~HostThread();  // ends the loop and waits for the thread
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  // Runs `work` on the host thread and returns when it is done; an exception in it is
  // rethrown here as std::runtime_error. Also runs while the host thread is inside a modal loop.
  void Run(const std::function<void()>& work);
  // Queues `work` on the host thread and returns at once.
  void Post(std::function<void()> work);
  DWORD Id() const { return thread_id_; }
  // The host's main window, with the drawing editor's caption.
  HWND MainWindow() const { return main_window_; }
  void SetMainWindowCaption(const std::string& caption);

 private:
  static DWORD WINAPI Main(void* self);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HANDLE thread_ = nullptr;
  DWORD thread_id_ = 0;
  HANDLE ready_ = nullptr;
  HWND messages_ = nullptr;
  HWND main_window_ = nullptr;
};

// Waits up to `milliseconds` for `condition`, letting time pass between tries.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000);

}  // namespace zav::win::testing
