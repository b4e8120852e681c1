// The one place where a failure becomes an HRESULT: every COM method and exported function runs
// its body through GuardedResult, so that no exception crosses into the host.
#pragma once

#include <new>

#include "common/errors.h"
#include "windows/win32.h"

namespace zav::win {

// The HRESULT of the exception being handled: a host failure's own number when it is one,
// E_OUTOFMEMORY, or E_FAIL.
inline HRESULT CurrentFailure() {
  try {
    throw;
  } catch (const HostError& failure) {
    return failure.Number() < 0 ? static_cast<HRESULT>(failure.Number()) : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

template <class Body>
HRESULT GuardedResult(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (...) {
    return CurrentFailure();
  }
}

}  // namespace zav::win
