/*
 * Decides whether a host member's call fails under the rules a test has added, and reports the
 * call counts. Check counts the call first and enters Fire only while rules exist, so a call that
 * throws is counted too. Each rule keeps its own tally of matching calls.
 */
#include "embedded/fault_injection.h"

#include <algorithm>
#include <new>

namespace zav::embedded {
namespace {

std::string_view PlainName(std::string_view qualified) {
  const auto dot = qualified.rfind('.');
  return dot == std::string_view::npos ? qualified : qualified.substr(dot + 1);
}

bool NameMatches(const std::string& rule_member, std::string_view qualified) {
  return rule_member == qualified || rule_member == PlainName(qualified);
}

}  // namespace

void FaultInjector::Add(FaultRule rule) { rules_.push_back({std::move(rule), 0}); }

void FaultInjector::Clear() { rules_.clear(); }

void FaultInjector::Fire(std::string_view qualified_member, std::optional<Handle> handle) {
  for (auto& active : rules_) {
    const FaultRule& rule = active.rule;
    if (!NameMatches(rule.member, qualified_member)) continue;
    // A rule bound to an entity also passes over calls that supply no handle.
    if (rule.handle && rule.handle != handle) continue;
    // Only matching calls advance the tally. With skip 2 and times 1, tallies 0 and 1 succeed, 2
    // fails and 3 succeeds again. A throw ends the loop, so later rules don't see that call.
    const int seen = active.seen++;
    if (seen < rule.skip) continue;
    if (rule.times >= 0 && seen >= rule.skip + rule.times) continue;
    if (rule.out_of_memory) throw std::bad_alloc();
    throw HostError(rule.number, "injected failure of " + std::string(qualified_member));
  }
}

int FaultInjector::Calls(std::string_view member) const {
  int total = 0;
  for (const auto& [address, count] : calls_) {
    const std::string_view name(address);
    // Counts are kept by address, so names are compared as text here; a plain name sums over all
    // classes having that member.
    if (name == member || PlainName(name) == member) total += count;
  }
  return total;
}

std::vector<std::string> FaultInjector::CalledMembers() const {
  std::vector<std::string> members;
  for (const auto& [address, count] : calls_)
    if (count > 0) members.emplace_back(address);
  std::sort(members.begin(), members.end());
  return members;
}

void FaultInjector::ResetCalls() { calls_.clear(); }

}  // namespace zav::embedded
