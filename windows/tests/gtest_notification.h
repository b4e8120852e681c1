// GoogleTest's thread start signal over a Win32 event: this mingw-w64's win32 thread model has
// no std::mutex, on which GoogleTest's own Notification is built. Included before its headers.
#pragma once

#ifdef __cplusplus
#include "../win32.h"

namespace testing::internal {

class Notification {
 public:
  Notification() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { ::CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { ::SetEvent(event_); }
  void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace testing::internal
#endif
