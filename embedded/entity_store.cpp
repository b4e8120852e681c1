/*
 * Registers and finds layers, blocks and UCS records by name, and hands out entity handles. An id
 * is a position in the matching vector, and a map keyed by the upper-cased name leads to it; the
 * vectors only grow, so ids stay valid. Add runs the number checks before TakeHandle, so a colour
 * out of range uses up no handle.
 */
#include "embedded/entity_store.h"

#include <algorithm>

#include "common/text.h"

namespace zav::embedded {
namespace {

constexpr int32_t kDefaultLayerColor = 7;  // white on dark, black on light

std::string Key(std::string_view name) { return ToUpper(name); }

template <class Id>
std::optional<Id> FindKey(const std::unordered_map<std::string, Id>& by_key, std::string_view name) {
  auto found = by_key.find(Key(name));
  if (found == by_key.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::string HexText(Handle handle) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Runs at least once, so 0 gives "0"; 0x2AF puts F, then A, then 2 in front.
  do {
    text.insert(text.begin(), kDigits[handle & 0xF]);
    handle >>= 4;
  } while (handle != 0);
  return text;
}

// Layer "0" thereby gets id 0, the value last_layer_ starts with.
EntityStore::EntityStore() { Layer("0"); }

void EntityStore::NoEntity(EntityId id) { throw Error("no entity " + std::to_string(id)); }

int16_t EntityStore::ColorNumber(int32_t color) {
  if (color < INT16_MIN || color > INT16_MAX) throw Error("colour " + std::to_string(color) + " out of range");
  return static_cast<int16_t>(color);
}

int16_t EntityStore::LineweightNumber(int32_t lineweight) {
  if (lineweight < INT16_MIN || lineweight > INT16_MAX) {
    throw Error("lineweight " + std::to_string(lineweight) + " out of range");
  }
  return static_cast<int16_t>(lineweight);
}

LayerId EntityStore::Layer(std::string_view name) {
  // A file holds its entities in runs on one layer: the last answer first.
  if (last_layer_ < layer_names_.size() && layer_names_[last_layer_] == name) return last_layer_;
  // The shortcut compares exact spelling; another letter case of a known name is resolved here and
  // keeps the first spelling.
  auto key = Key(name);
  auto found = layers_by_key_.find(key);
  if (found != layers_by_key_.end()) return last_layer_ = found->second;
  const auto id = static_cast<LayerId>(layer_names_.size());
  layer_names_.emplace_back(name);
  // Names, colours and dashes are indexed by the same id, so the three vectors must grow together.
  layer_colors_.push_back(kDefaultLayerColor);
  layer_dashes_.emplace_back();
  layers_by_key_.emplace(std::move(key), id);
  return last_layer_ = id;
}

std::optional<LayerId> EntityStore::FindLayer(std::string_view name) const {
  return FindKey(layers_by_key_, name);
}

BlockId EntityStore::NewBlock(std::string name, Point3 base_point) {
  const auto id = static_cast<BlockId>(blocks_.size());
  blocks_by_key_.emplace(Key(name), id);
  blocks_.push_back({std::move(name), base_point, {}});
  return id;
}

std::optional<BlockId> EntityStore::FindBlock(std::string_view name) const {
  return FindKey(blocks_by_key_, name);
}

UcsId EntityStore::AddUcs(UcsRecord record) {
  auto key = Key(record.name);
  auto found = ucs_by_key_.find(key);
  if (found != ucs_by_key_.end()) {
    UcsRecord& existing = ucs_[found->second];
    // The assignment replaces the whole record, so the flag is saved first; the id stays the same.
    const bool from_file = existing.from_file;
    existing = std::move(record);
    existing.from_file = from_file;
    return found->second;
  }
  const auto id = static_cast<UcsId>(ucs_.size());
  ucs_.push_back(std::move(record));
  ucs_by_key_.emplace(std::move(key), id);
  return id;
}

std::optional<UcsId> EntityStore::FindUcs(std::string_view name) const { return FindKey(ucs_by_key_, name); }

void EntityStore::SetNextHandle(Handle next) {
  Handle highest = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) highest = std::max(highest, records_[i].handle);
  // With 0x20 the highest handle in use, a request for 5 gives 0x21; an empty store given 0 starts
  // at 1, as 0 means "assign one".
  next_handle_ = std::max({next, highest + 1, Handle{1}});
}

Handle EntityStore::TakeHandle(Handle wanted) {
  if (wanted == 0) wanted = next_handle_;
  if (FindByHandle(wanted)) throw Error("duplicate handle " + HexText(wanted));
  // Keeps the counter past every handle taken: from 10, taking 50 moves it to 51, and taking 20
  // later leaves it there.
  next_handle_ = std::max(next_handle_, wanted + 1);
  return wanted;
}

}  // namespace zav::embedded
