// Fault injection for the embedded editor's host members: a test names a member ("Area", or
// qualified "LwPolyline.Area"), optionally lets it succeed a number of times first, limits how
// often it fails and narrows it to one entity; the member then throws HostError. Every member
// also counts its calls, so tests can tell what was called. Members name themselves by string
// literals, and calls are counted by the literal's address: no hashing of names on every call.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "embedded/entity_data.h"

namespace zav::embedded {

struct FaultRule {
  std::string member;         // "Area" matches every class's Area; "LwPolyline.Area" only that
  int skip = 0;               // matching calls that still succeed first
  int times = -1;             // how many matching calls fail then; -1: all
  std::optional<Handle> handle = std::nullopt;  // only calls on this entity
  int32_t number = host_error::kInjected;
  bool out_of_memory = false;  // throws std::bad_alloc instead of HostError
};

class FaultInjector {
 public:
  void Add(FaultRule rule);
  void Clear();  // removes the rules; counts stay

  // Called on entry of every host member with its qualified name ("Class.Member", a string
  // literal) and, for entity members, what gives the entity's handle (asked only while there
  // are rules). Throws HostError when a rule fires.
  void Check(const char* qualified_member) {
    Check(qualified_member, [] { return std::optional<Handle>(); });
  }
  template <class HandleOf>
  void Check(const char* qualified_member, HandleOf&& handle_of) {
    ++calls_[qualified_member];
    if (!rules_.empty()) Fire(qualified_member, handle_of());
  }

  // Calls of a member so far, by qualified or plain name; failed calls included.
  int Calls(std::string_view member) const;
  // The qualified names of the members called so far, sorted: what a fault sweep has to fail.
  std::vector<std::string> CalledMembers() const;
  void ResetCalls();

 private:
  struct ActiveRule {
    FaultRule rule;
    int seen = 0;
  };
  void Fire(std::string_view qualified_member, std::optional<Handle> handle);

  std::vector<ActiveRule> rules_;
  std::unordered_map<const char*, int> calls_;  // by the address of the member's name
};

}  // namespace zav::embedded
