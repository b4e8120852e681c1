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

// The tree holds each box in floats about an origin, with the item's position: 20 bytes a value
// instead of 48. The boxes and the areas asked for are rounded alike, and rounding keeps order,
// so every box that meets an area still does in floats; a query's candidates from the tree are
// then tested on the item's own box, so the answer is exact.
using TreePoint = bg::model::point<float, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeValue = std::pair<TreeBox, uint32_t>;
// Packed when built from all entities at once; quadratic splits for the few that come later.
using Tree = bgi::rtree<TreeValue, bgi::quadratic<16>>;

constexpr uint32_t kAbsent = std::numeric_limits<uint32_t>::max();
// More pending changes than one in this many entities: the tree is packed again. Each pending
// change keeps the box the tree holds (48 bytes): when all labels grow back at the end of a run
// the list would reach this share of the items before the switch.
constexpr std::size_t kRepackShare = 32;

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
  // Entities whose box the tree does not hold yet, with the box it holds for them (none for a
  // new entity). They go into the tree at the next query: one by one when few; when many, by
  // packing the whole tree again, which is cheaper than as many removals and insertions and
  // needs no record of each change.
  struct Pending {
    EntityId entity;
    std::optional<IndexBox> in_tree;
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
  std::vector<uint32_t> positions;  // of the tree's candidates, while a query is answered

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
  void MarkPending(EntityId entity, std::optional<IndexBox> in_tree) {
    answer_known = false;
    const uint32_t position = slot[entity];
    if (repack || is_pending[position]) return;  // the tree still holds the box it held before
    if (pending.size() >= items.size() / kRepackShare) {
      repack = true;
      pending.Clear();
      is_pending.assign(is_pending.size(), false);
      return;
    }
    is_pending[position] = true;
    pending.push_back({entity, in_tree});
  }
  // The tree's boxes are about this point: the mean centre of the items' boxes when packed, so
  // that floats keep millimetres across a map at survey coordinates.
  double origin_x = 0, origin_y = 0;

  TreeBox ToTree(const IndexBox& box) const {
    return {{static_cast<float>(box.x0 - origin_x), static_cast<float>(box.y0 - origin_y)},
            {static_cast<float>(box.x1 - origin_x), static_cast<float>(box.y1 - origin_y)}};
  }
  TreeValue ValueAt(uint32_t position) const { return {ToTree(items[position].box), position}; }

  // Bulk loading packs the nodes. The values are made from the items as the tree takes them, by
  // their positions: a copy of all values first would add to the peak of a large drawing. The
  // packing keeps an iterator and a point per value, so the iterator is a bare position that
  // reaches the items through the state this thread is packing.
  static thread_local const State* packing;
  template <class Positions>
  class ValueIterator
      : public boost::iterator_adaptor<ValueIterator<Positions>, Positions, TreeValue, boost::use_default, TreeValue> {
   public:
    ValueIterator() = default;
    explicit ValueIterator(Positions at) : ValueIterator::iterator_adaptor_(at) {}

   private:
    friend class boost::iterator_core_access;
    TreeValue dereference() const { return packing->ValueAt(*this->base()); }
  };
  template <class Positions>
  void PackFrom(Positions first, Positions last) {
    packing = this;
    tree = Tree(ValueIterator<Positions>(first), ValueIterator<Positions>(last));
    packing = nullptr;
  }
  void PlaceOrigin() {
    double sum_x = 0, sum_y = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const IndexBox& box = items[i].box;
      const double x = (box.x0 + box.x1) / 2, y = (box.y0 + box.y1) / 2;
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      sum_x += x;
      sum_y += y;
      ++counted;
    }
    origin_x = counted ? sum_x / static_cast<double>(counted) : 0;
    origin_y = counted ? sum_y / static_cast<double>(counted) : 0;
  }
  void Pack() {
    tree = Tree();  // the old nodes go before the new ones are made
    PlaceOrigin();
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
      const uint32_t position = slot[p.entity];
      if (p.in_tree && Usable(*p.in_tree)) tree.remove(TreeValue(ToTree(*p.in_tree), position));
      if (Usable(items[position].box)) tree.insert(ValueAt(position));
      is_pending[position] = false;
    }
    pending.ClearKeepingFirstChunk();  // a run adds a few at a time between queries
  }
};

thread_local const SpatialIndex::State* SpatialIndex::State::packing = nullptr;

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
  s.MarkPending(entity, item->box);
  item->box = box;
}

void SpatialIndex::SetEntry(const IndexEntry& entry) {
  State& s = *state_;
  IndexItem* item = s.Find(entry.entity);
  if (!item || item->entry == entry) return;
  item->entry = entry;  // the tree holds only the box and the position
  s.answer_known = false;
}

void SpatialIndex::Query(const IndexBox& area, std::vector<IndexItem>& candidates) const {
  State& s = *state_;
  if (!s.answer_known || !(s.answered_area == area)) {
    s.CatchUp();
    s.answer.clear();
    if (Usable(area)) {
      // The tree's candidates first, their items asked for from memory at once, then tested:
      // on a large drawing each item is far from the last, and the fetches then overlap.
      s.positions.clear();
      s.tree.query(bgi::intersects(s.ToTree(area)), boost::make_function_output_iterator([&](const TreeValue& value) {
                     s.positions.push_back(value.second);
                     __builtin_prefetch(&s.items[value.second]);
                   }));
      for (uint32_t position : s.positions) {
        const IndexItem& item = s.items[position];
        if (item.box.Meets(area)) s.answer.push_back(item);
      }
    }
    s.answered_area = area;
    s.answer_known = true;
  }
  candidates.insert(candidates.end(), s.answer.begin(), s.answer.end());
}

std::size_t SpatialIndex::Size() const { return state_->items.size(); }

}  // namespace zav::embedded
