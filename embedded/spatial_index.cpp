#include "embedded/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/iterator/iterator_adaptor.hpp>

#include "embedded/chunked_table.h"

namespace zav::embedded {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
// The tree holds a box with what a filter needs of the entity, so that a query's answer needs
// no further lookups (on a large drawing each would miss the caches).
using TreeValue = std::pair<BoostBox, IndexEntry>;
// Packed when built from all entities at once; quadratic splits for the few that come later.
using Tree = bgi::rtree<TreeValue, bgi::quadratic<16>>;

constexpr uint32_t kAbsent = std::numeric_limits<uint32_t>::max();
// More pending changes than one in this many entities: the tree is packed again. Each pending
// change keeps the item the tree holds (64 bytes): when all labels grow back at the end of a run
// the list would reach this share of the items before the switch.
constexpr std::size_t kRepackShare = 32;

BoostBox ToBoost(const IndexBox& box) { return {{box.x0, box.y0}, {box.x1, box.y1}}; }

// A box with a NaN side meets nothing; the tree must not see it.
bool Usable(const IndexBox& box) {
  return !std::isnan(box.x0) && !std::isnan(box.y0) && !std::isnan(box.x1) && !std::isnan(box.y1);
}

}  // namespace

struct SpatialIndex::State {
  Tree tree;
  // By entity id: the position in `items`, or kAbsent.
  ChunkedTable<uint32_t> slot;
  // Grows by chunks: the few entities added during a run (marker copies) never make a copy of
  // all items, which on a large drawing would be the peak of the run's memory.
  ChunkedTable<IndexItem> items;
  // Entities whose item the tree does not hold yet, with the item it holds for them (none for a
  // new entity). They go into the tree at the next query: one by one when few; when many, by
  // packing the whole tree again, which is cheaper than as many removals and insertions and
  // needs no record of each change.
  struct Pending {
    EntityId entity;
    std::optional<IndexItem> in_tree;
  };
  // By chunks too: it grows to its share of the items as all labels grow back, where a doubling
  // vector would hold its old and new storage at once at the end of a large run.
  ChunkedTable<Pending> pending;
  std::vector<bool> is_pending;  // by position in `items`
  bool repack = false;
  // The last answer, kept until the index changes: a run asks for one area several times.
  IndexBox answered_area;
  bool answer_known = false;
  std::vector<IndexItem> answer;

  IndexItem* Find(EntityId entity) {
    if (entity >= slot.size() || slot[entity] == kAbsent) return nullptr;
    return &items[slot[entity]];
  }
  void Remember(const IndexItem& item) {
    while (slot.size() <= item.entry.entity) slot.push_back(kAbsent);
    slot[item.entry.entity] = static_cast<uint32_t>(items.size());
    items.push_back(item);
    is_pending.push_back(false);
  }
  void MarkPending(EntityId entity, std::optional<IndexItem> in_tree) {
    answer_known = false;
    const uint32_t position = slot[entity];
    if (repack || is_pending[position]) return;  // the tree still holds the item it held before
    if (pending.size() >= items.size() / kRepackShare) {
      repack = true;
      pending.Clear();
      is_pending.assign(is_pending.size(), false);
      return;
    }
    is_pending[position] = true;
    pending.push_back({entity, in_tree});
  }
  // Bulk loading packs the nodes. The values are made from the items as the tree takes them, by
  // their positions: a copy of all values first would add half the index to the peak of a large
  // drawing. The packing keeps an iterator and a point per value, so the iterator is a bare
  // position (8 bytes) that reaches the items through the table this thread is packing.
  static thread_local const ChunkedTable<IndexItem>* packing;
  template <class Positions>
  class ValueIterator
      : public boost::iterator_adaptor<ValueIterator<Positions>, Positions, TreeValue, boost::use_default, TreeValue> {
   public:
    ValueIterator() = default;
    explicit ValueIterator(Positions at) : ValueIterator::iterator_adaptor_(at) {}

   private:
    friend class boost::iterator_core_access;
    TreeValue dereference() const {
      const IndexItem& item = (*packing)[*this->base()];
      return TreeValue(ToBoost(item.box), item.entry);
    }
  };
  template <class Positions>
  void PackFrom(Positions first, Positions last) {
    packing = &items;
    tree = Tree(ValueIterator<Positions>(first), ValueIterator<Positions>(last));
    packing = nullptr;
  }
  void Pack() {
    tree = Tree();  // the old nodes go before the new ones are made
    const auto count = static_cast<uint32_t>(items.size());
    uint32_t first_unusable = 0;
    while (first_unusable < count && Usable(items[first_unusable].box)) ++first_unusable;
    if (first_unusable == count) {  // all of them, mostly: no list of positions
      PackFrom(boost::counting_iterator<uint32_t>(0), boost::counting_iterator<uint32_t>(count));
      return;
    }
    std::vector<uint32_t> usable;
    usable.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (Usable(items[i].box)) usable.push_back(i);
    }
    PackFrom(usable.data(), usable.data() + usable.size());
  }
  void CatchUp() {
    if (repack) {
      Pack();
      repack = false;
      return;
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const Pending& p = pending[i];
      if (p.in_tree && Usable(p.in_tree->box)) tree.remove(TreeValue(ToBoost(p.in_tree->box), p.in_tree->entry));
      const IndexItem& item = items[slot[p.entity]];
      if (Usable(item.box)) tree.insert(TreeValue(ToBoost(item.box), item.entry));
      is_pending[slot[p.entity]] = false;
    }
    pending.ClearKeepingFirstChunk();  // a run adds a few at a time between queries
  }
};

thread_local const ChunkedTable<IndexItem>* SpatialIndex::State::packing = nullptr;

SpatialIndex::SpatialIndex() : state_(std::make_unique<State>()) {}
SpatialIndex::~SpatialIndex() = default;

void SpatialIndex::Build(std::vector<IndexItem> items) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  for (const IndexItem& item : items) s.Remember(item);
  s.Pack();
}

void SpatialIndex::Insert(const IndexBox& box, const IndexEntry& entry) {
  State& s = *state_;
  s.Remember({box, entry});
  s.MarkPending(entry.entity, std::nullopt);
}

const IndexBox* SpatialIndex::BoxOf(EntityId entity) const {
  IndexItem* item = state_->Find(entity);
  return item ? &item->box : nullptr;
}

void SpatialIndex::SetBox(EntityId entity, const IndexBox& box) {
  State& s = *state_;
  IndexItem* item = s.Find(entity);
  if (!item || item->box == box) return;
  s.MarkPending(entity, *item);
  item->box = box;
}

void SpatialIndex::SetEntry(const IndexEntry& entry) {
  State& s = *state_;
  IndexItem* item = s.Find(entry.entity);
  if (!item || item->entry == entry) return;
  s.MarkPending(entry.entity, *item);
  item->entry = entry;
}

void SpatialIndex::Query(const IndexBox& area, std::vector<IndexItem>& candidates) const {
  State& s = *state_;
  if (!s.answer_known || !(s.answered_area == area)) {
    s.CatchUp();
    s.answer.clear();
    if (Usable(area)) {
      s.tree.query(bgi::intersects(ToBoost(area)),
                   boost::make_function_output_iterator([&](const TreeValue& value) {
                     const BoostPoint& low = value.first.min_corner();
                     const BoostPoint& high = value.first.max_corner();
                     s.answer.push_back({{low.get<0>(), low.get<1>(), high.get<0>(), high.get<1>()}, value.second});
                   }));
    }
    s.answered_area = area;
    s.answer_known = true;
  }
  candidates.insert(candidates.end(), s.answer.begin(), s.answer.end());
}

std::size_t SpatialIndex::Size() const { return state_->items.size(); }

}  // namespace zav::embedded
