#include "run/selection_queries.h"

#include "common/skip_and_continue.h"

namespace zav {

host::SelectionFilter LayerFilter(const std::string& layer) {
  return {{8}, {Value(layer)}};
}

host::SelectionFilter BlockFilter(const std::string& block_name) {
  return {{0, 2}, {Value("INSERT"), Value(block_name)}};
}

std::shared_ptr<host::SelectionSet> GetSelectionSet(host::HostDocument& document,
                                                    const std::string& name, bool recreate) {
  SkipAndContinue mode;  // each refused step is passed over
  std::shared_ptr<host::SelectionSet> set;
  // The lookup fails when there is no set of that name; then nothing is deleted.
  mode.Step([&] {
    auto present = document.SelectionSets()->Item(name);
    if (recreate) present->Delete();
  });
  mode.Step([&] { set = document.SelectionSets()->Add(name); });
  // Adding fails when the set is still there (kept, or its deletion refused).
  if (!set) mode.Step([&] { set = document.SelectionSets()->Item(name); });
  if (set && recreate) mode.Step([&] { set->Clear(); });
  return set;
}

int32_t SelectByLayer(const std::shared_ptr<host::SelectionSet>& set, const std::string& layer) {
  if (!set) return -1;
  SkipAndContinue mode;  // each refused step is passed over
  host::SelectionFilter filter = LayerFilter(layer);
  mode.Step([&] { set->Clear(); });
  mode.Step([&] { set->Select(host::kSelectAll, filter); });
  return mode.Value([&] { return set->Count(); }).value_or(0);
}

int32_t SelectBlocksByName(const std::shared_ptr<host::SelectionSet>& set,
                           const std::string& block_name, bool clear) {
  if (!set) return -1;
  SkipAndContinue mode;  // each refused step is passed over
  if (clear) mode.Step([&] { set->Clear(); });
  host::SelectionFilter filter = BlockFilter(block_name);
  mode.Step([&] { set->Select(host::kSelectAll, filter); });
  return mode.Value([&] { return set->Count(); }).value_or(0);
}

int32_t SelectBlocksInPolygon(host::SelectionSet& set, const std::string& block_name,
                              const VertexList& polygon) {
  host::SelectionFilter filter = BlockFilter(block_name);
  set.Clear();
  set.SelectByPolygon(host::kSelectWindowPolygon, polygon, filter);
  return set.Count();
}

}  // namespace zav
