// Taking over a reference that a creator handed out. mingw-w64's ComPtr::Attach adds a
// reference of its own (unlike the platform's), so the face adopts objects through this instead.
#pragma once

#include <wrl/client.h>

namespace zav::win {

template <class Interface>
Microsoft::WRL::ComPtr<Interface> Adopt(Interface* created) {
  Microsoft::WRL::ComPtr<Interface> held(created);  // adds a reference
  if (created != nullptr) created->Release();       // gives up the creator's one
  return held;
}

}  // namespace zav::win
