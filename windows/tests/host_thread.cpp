/*
 * Runs a separate thread that owns a message-only window and a visible main window and pumps
 * messages in a single-threaded COM apartment, so tests can execute work there. Work travels as a
 * pointer in a window message: Run sends it and blocks until it finishes, Post queues a heap copy
 * and returns. The constructor waits until both windows exist, so their handles are usable once it
 * returns.
 */
#include "windows/tests/host_thread.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "windows/wide_text.h"

namespace zav::win::testing {
namespace {

constexpr UINT kRunMessage = WM_APP + 10;
constexpr UINT kPostMessage = WM_APP + 11;
constexpr wchar_t kMessagesClass[] = L"ZAV_TestHost_Messages";
constexpr wchar_t kMainClass[] = L"ZAV_TestHost_Main";

struct Job {
  // Borrowed, not copied: SendMessageW blocks in Run, so the caller's function and this Job
  // outlive the call.
  const std::function<void()>* work;
  std::string failure;
  bool failed = false;
};

}  // namespace

HostThread::HostThread() {
  ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = ::CreateThread(nullptr, 0, &HostThread::Main, this, 0, &thread_id_);
  ::WaitForSingleObject(ready_, INFINITE);
}

HostThread::~HostThread() {
  ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
  ::PostMessageW(messages_, WM_CLOSE, 0, 0);
  ::WaitForSingleObject(thread_, 10000);
  ::CloseHandle(thread_);
  ::CloseHandle(ready_);
}

DWORD WINAPI HostThread::Main(void* parameter) {
  auto* self = static_cast<HostThread*>(parameter);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &HostThread::Procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kMessagesClass;
  ::RegisterClassW(&window_class);
  window_class.lpfnWndProc = ::DefWindowProcW;
  window_class.lpszClassName = kMainClass;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  ::RegisterClassW(&window_class);
  self->messages_ = ::CreateWindowExW(0, kMessagesClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      window_class.hInstance, nullptr);
  self->main_window_ = ::CreateWindowExW(0, kMainClass, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700,
                                         nullptr, nullptr, window_class.hInstance, nullptr);
  ::SetEvent(self->ready_);
  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on error; testing for > 0 ends the loop on both.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::DestroyWindow(self->main_window_);
  ::DestroyWindow(self->messages_);
  ::CoUninitialize();
  return 0;
}

LRESULT CALLBACK HostThread::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunMessage) {
    auto* job = reinterpret_cast<Job*>(lparam);
    // Exceptions must not unwind through the system's message dispatch, so the failure is stored
    // in the Job for Run to rethrow.
    try {
      (*job->work)();
    } catch (const std::exception& failure) {
      job->failed = true;
      job->failure = failure.what();
    } catch (...) {
      job->failed = true;
      job->failure = "unknown failure";
    }
    return 0;
  }
  if (message == kPostMessage) {
    // Takes over the copy allocated by Post and frees it after the call.
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    (*work)();
    return 0;
  }
  if (message == WM_CLOSE) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void HostThread::Run(const std::function<void()>& work) {
  Job job{&work, {}, false};
  ::SendMessageW(messages_, kRunMessage, 0, reinterpret_cast<LPARAM>(&job));
  // Only the message text crosses threads; the original exception type is lost.
  if (job.failed) throw std::runtime_error("on the host thread: " + job.failure);
}

void HostThread::Post(std::function<void()> work) {
  auto* queued = new std::function<void()>(std::move(work));
  // A message that was never queued reaches no Procedure, so the copy is freed here.
  if (!::PostMessageW(messages_, kPostMessage, 0, reinterpret_cast<LPARAM>(queued))) delete queued;
}

void HostThread::SetMainWindowCaption(const std::string& caption) {
  ::SetWindowTextW(main_window_, Utf8ToWide(caption).c_str());
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  // With 50 ms the condition is checked at 0, 20 and 40, then once more after 60; with 0 it is
  // checked once.
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (condition()) return true;
    ::Sleep(20);
  }
  return condition();
}

}  // namespace zav::win::testing
