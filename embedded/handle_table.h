// Handles to entities, compact for the usual case of handles given in increasing order: the
// entities in that order (the entity records hold the handles), and a hash map for the few that
// come out of order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "embedded/chunked_table.h"
#include "embedded/entity_data.h"

namespace zav::embedded {

class HandleTable {
 public:
  // `handle_of(entity)` gives the handle of an entity added before.
  template <class HandleOf>
  std::optional<EntityId> Find(Handle handle, HandleOf&& handle_of) const {
    if (handle > highest_) return std::nullopt;  // the out-of-order ones lie below it too
    std::size_t low = 0, high = ascending_.size();  // the first with a handle >= `handle`
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (handle_of(ascending_[middle]) < handle) low = middle + 1;
      else high = middle;
    }
    if (low < ascending_.size() && handle_of(ascending_[low]) == handle) return ascending_[low];
    auto other = out_of_order_.find(handle);
    if (other != out_of_order_.end()) return other->second;
    return std::nullopt;
  }
  void Add(Handle handle, EntityId entity) {
    if (ascending_.empty() || handle > highest_) {
      ascending_.push_back(entity);
      highest_ = handle;
    } else {
      out_of_order_.emplace(handle, entity);
    }
  }

 private:
  ChunkedTable<EntityId> ascending_;
  Handle highest_ = 0;
  std::unordered_map<Handle, EntityId> out_of_order_;
};

// Upper-case hexadecimal, no leading zeros.
std::string HexText(Handle handle);

}  // namespace zav::embedded
