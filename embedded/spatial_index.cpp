#include "embedded/spatial_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace zav::embedded {
namespace {

constexpr std::size_t kFanout = 16;
// Additions searched one by one before they go into the tree of additions.
constexpr std::size_t kPendingLimit = 64;
// The tree of additions joins the main tree once it holds this many, or a sixteenth of the main
// tree when that is more: rebuilding stays a small share of the work per addition.
constexpr std::size_t kAdditionsLimit = 4096;
constexpr uint32_t kNowhere = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kTierShift = 30;
constexpr uint32_t kPositionMask = (uint32_t{1} << kTierShift) - 1;
enum Tier : uint32_t { kMain = 0, kAdditions = 1, kPending = 2 };

using Leaf = IndexItem;

constexpr IndexBox kEmptyBox{INFINITY, INFINITY, -INFINITY, -INFINITY};
static_assert(kFanout <= 32, "a node's children are tested into a 32-bit mask");

// IndexBox::Meets without short-circuits, for testing many boxes in a row.
bool Meet(const IndexBox& a, const IndexBox& b) {
  return (a.x0 <= b.x1) & (b.x0 <= a.x1) & (a.y0 <= b.y1) & (b.y0 <= a.y1);
}

// Grows `into` to contain `box`; a NaN side is passed over (such a box meets nothing anyway).
void Unite(IndexBox& into, const IndexBox& box) {
  if (box.x0 < into.x0) into.x0 = box.x0;
  if (box.y0 < into.y0) into.y0 = box.y0;
  if (box.x1 > into.x1) into.x1 = box.x1;
  if (box.y1 > into.y1) into.y1 = box.y1;
}

// Position along the Hilbert curve through a 65536 x 65536 grid: boxes close on the curve are
// close in the plane, so runs of them make compact nodes. Without branches: they would be
// mispredicted half of the time.
uint32_t HilbertKey(uint32_t x, uint32_t y) {
  uint32_t key = 0;
  for (int bit = 15; bit >= 0; --bit) {
    const uint32_t rx = (x >> bit) & 1;
    const uint32_t ry = (y >> bit) & 1;
    key = (key << 2) | ((3 * rx) ^ ry);
    const uint32_t flip = 0xFFFF & (0u - (rx & (ry ^ 1)));  // rx == 1, ry == 0: mirror
    x ^= flip;
    y ^= flip;
    const uint32_t swap = (x ^ y) & (0u - (ry ^ 1));  // ry == 0: exchange x and y
    x ^= swap;
    y ^= swap;
  }
  return key;
}

// Sorts by the upper 32 bits, stable: four passes of eight bits.
void RadixSort(std::vector<uint64_t>& keys) {
  std::vector<uint64_t> other(keys.size());
  for (int shift = 32; shift < 64; shift += 8) {
    std::size_t start[257] = {};
    for (uint64_t key : keys) ++start[((key >> shift) & 0xFF) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (uint64_t key : keys) other[start[(key >> shift) & 0xFF]++] = key;
    keys.swap(other);
  }
}

// Maps a coordinate to one of 65536 cells along an axis. The cells span the range of all but
// the outermost hundredth of a sample of the boxes' centres, so that a few boxes far off do not
// crowd all others into a few cells; those outside share the end cells.
class Cells {
 public:
  explicit Cells(std::vector<double> sample) {
    if (sample.empty()) return;
    std::sort(sample.begin(), sample.end());
    const std::size_t margin = sample.size() / 100;
    low_ = sample[margin];
    const double high = sample[sample.size() - 1 - margin];
    const double per_unit = high > low_ ? kLast / (high - low_) : 0;
    per_unit_ = std::isfinite(per_unit) ? per_unit : 0;
  }

  uint32_t Of(double value) const {
    const double cell = (value - low_) * per_unit_;
    if (!(cell > 0)) return 0;  // NaN too
    if (cell >= kLast) return kLast;
    return static_cast<uint32_t>(cell);
  }

 private:
  static constexpr uint32_t kLast = 65535;
  double low_ = 0;
  double per_unit_ = 0;
};

// One packed R-tree: the leaves in Hilbert order of their centres, then the boxes of the nodes
// level by level up to the root; node i of a level covers children i * kFanout onwards.
class PackedTree {
 public:
  void Build(std::vector<Leaf> leaves) {
    leaves_.clear();
    nodes_.clear();
    level_start_.clear();
    if (leaves.empty()) return;
    Order(leaves);
    level_start_.push_back(0);
    std::size_t below = leaves_.size();
    std::size_t count = (below + kFanout - 1) / kFanout;
    for (std::size_t i = 0; i < count; ++i) {
      IndexBox box = kEmptyBox;
      for (std::size_t j = i * kFanout; j < std::min(below, (i + 1) * kFanout); ++j) Unite(box, leaves_[j].box);
      nodes_.push_back(box);
    }
    while (count > 1) {
      const std::size_t first = level_start_.back();
      level_start_.push_back(nodes_.size());
      below = count;
      count = (below + kFanout - 1) / kFanout;
      for (std::size_t i = 0; i < count; ++i) {
        IndexBox box = kEmptyBox;
        for (std::size_t j = i * kFanout; j < std::min(below, (i + 1) * kFanout); ++j) Unite(box, nodes_[first + j]);
        nodes_.push_back(box);
      }
    }
    level_start_.push_back(nodes_.size());
  }

  std::vector<Leaf> TakeLeaves() {
    std::vector<Leaf> leaves = std::move(leaves_);
    Build({});
    return leaves;
  }

  std::size_t Size() const { return leaves_.size(); }
  const std::vector<Leaf>& Leaves() const { return leaves_; }
  const Leaf& At(std::size_t position) const { return leaves_[position]; }
  Leaf& At(std::size_t position) { return leaves_[position]; }

  // After the box of a leaf changed: its ancestors grow to contain it.
  void Grow(std::size_t position) {
    const IndexBox& box = leaves_[position].box;
    std::size_t node = position;
    for (std::size_t level = 0; level + 1 < level_start_.size(); ++level) {
      node /= kFanout;
      Unite(nodes_[level_start_[level] + node], box);
    }
  }

  void Query(const IndexBox& area, std::vector<IndexEntry>& out) const {
    if (leaves_.empty() || !Meet(nodes_.back(), area)) return;
    QueryNode(level_start_.size() - 2, 0, area, out);
  }

 private:
  void Order(const std::vector<Leaf>& leaves) {
    constexpr std::size_t kSample = 4096;
    auto centre = [](double a, double b) { return a / 2 + b / 2; };
    std::vector<double> xs, ys;
    const std::size_t step = std::max<std::size_t>(1, leaves.size() / kSample);
    for (std::size_t i = 0; i < leaves.size(); i += step) {
      const IndexBox& box = leaves[i].box;
      const double x = centre(box.x0, box.x1), y = centre(box.y0, box.y1);
      if (std::isfinite(x)) xs.push_back(x);
      if (std::isfinite(y)) ys.push_back(y);
    }
    const Cells cells_x(std::move(xs)), cells_y(std::move(ys));
    std::vector<uint64_t> keys;  // key << 32 | position in `leaves`
    keys.reserve(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      const IndexBox& box = leaves[i].box;
      const uint32_t key = HilbertKey(cells_x.Of(centre(box.x0, box.x1)), cells_y.Of(centre(box.y0, box.y1)));
      keys.push_back(uint64_t{key} << 32 | i);
    }
    RadixSort(keys);
    leaves_.reserve(leaves.size());
    for (uint64_t key : keys) leaves_.push_back(leaves[key & 0xFFFFFFFF]);
  }

  // The children are tested all at once into a bit mask, then those that meet are visited:
  // fewer mispredicted branches than testing one after the other.
  void QueryNode(std::size_t level, std::size_t node, const IndexBox& area, std::vector<IndexEntry>& out) const {
    const std::size_t first = node * kFanout;
    uint32_t meeting = 0;
    if (level == 0) {
      const std::size_t end = std::min(leaves_.size(), first + kFanout);
      for (std::size_t j = first; j < end; ++j) meeting |= uint32_t{Meet(leaves_[j].box, area)} << (j - first);
      for (; meeting != 0; meeting &= meeting - 1) out.push_back(leaves_[first + std::countr_zero(meeting)].entry);
      return;
    }
    const IndexBox* children = &nodes_[level_start_[level - 1]];
    const std::size_t end = std::min(level_start_[level] - level_start_[level - 1], first + kFanout);
    for (std::size_t j = first; j < end; ++j) meeting |= uint32_t{Meet(children[j], area)} << (j - first);
    for (; meeting != 0; meeting &= meeting - 1) QueryNode(level - 1, first + std::countr_zero(meeting), area, out);
  }

  std::vector<Leaf> leaves_;
  std::vector<IndexBox> nodes_;
  std::vector<std::size_t> level_start_;  // where each level begins in nodes_, and where they end
};

}  // namespace

struct SpatialIndex::State {
  std::vector<uint32_t> slot;  // per entity: tier << kTierShift | position, or kNowhere
  PackedTree main, additions;
  std::vector<Leaf> pending;
  // The last answer, until the index changes: a run's selections ask for one area several
  // times in a row (labels, deductions inside, deductions crossing).
  bool answer_known = false;
  IndexBox answered_area;
  std::vector<IndexEntry> answer;

  void SetSlot(EntityId entity, uint32_t value) {
    if (entity >= slot.size()) slot.resize(std::size_t{entity} + 1, kNowhere);
    slot[entity] = value;
  }

  uint32_t SlotOf(EntityId entity) const { return entity < slot.size() ? slot[entity] : kNowhere; }

  void Place(const PackedTree& tree, Tier tier) {
    const auto& leaves = tree.Leaves();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      SetSlot(leaves[i].entry.entity, tier << kTierShift | static_cast<uint32_t>(i));
    }
  }

  const Leaf* Find(EntityId entity) const {
    const uint32_t slot_value = SlotOf(entity);
    if (slot_value == kNowhere) return nullptr;
    const uint32_t position = slot_value & kPositionMask;
    switch (slot_value >> kTierShift) {
      case kMain: return &main.At(position);
      case kAdditions: return &additions.At(position);
      default: return &pending[position];
    }
  }
  Leaf* Find(EntityId entity) { return const_cast<Leaf*>(std::as_const(*this).Find(entity)); }

  void FlushPending() {
    std::vector<Leaf> leaves = additions.TakeLeaves();
    leaves.insert(leaves.end(), pending.begin(), pending.end());
    pending.clear();
    if (leaves.size() >= std::max(kAdditionsLimit, main.Size() / 16)) {
      std::vector<Leaf> all = main.TakeLeaves();
      all.insert(all.end(), leaves.begin(), leaves.end());
      leaves.clear();
      main.Build(std::move(all));
      Place(main, kMain);
    } else {
      additions.Build(std::move(leaves));
      Place(additions, kAdditions);
    }
  }
};

SpatialIndex::SpatialIndex() : state_(std::make_unique<State>()) {}
SpatialIndex::~SpatialIndex() = default;

void SpatialIndex::Build(std::vector<IndexItem> items) {
  State& s = *state_;
  s.answer_known = false;
  s.slot.clear();
  s.pending.clear();
  s.additions.Build({});
  s.main.Build(std::move(items));
  s.Place(s.main, kMain);
}

void SpatialIndex::Insert(const IndexBox& box, const IndexEntry& entry) {
  State& s = *state_;
  s.answer_known = false;
  s.SetSlot(entry.entity, kPending << kTierShift | static_cast<uint32_t>(s.pending.size()));
  s.pending.push_back({box, entry});
  if (s.pending.size() >= kPendingLimit) s.FlushPending();
}

const IndexBox* SpatialIndex::BoxOf(EntityId entity) const {
  const Leaf* leaf = std::as_const(*state_).Find(entity);
  return leaf ? &leaf->box : nullptr;
}

void SpatialIndex::SetBox(EntityId entity, const IndexBox& box) {
  State& s = *state_;
  Leaf* leaf = s.Find(entity);
  if (!leaf) return;
  s.answer_known = false;
  leaf->box = box;
  const uint32_t slot_value = s.SlotOf(entity);
  const uint32_t position = slot_value & kPositionMask;
  if (slot_value >> kTierShift == kMain) s.main.Grow(position);
  if (slot_value >> kTierShift == kAdditions) s.additions.Grow(position);
}

void SpatialIndex::SetEntry(const IndexEntry& entry) {
  if (Leaf* leaf = state_->Find(entry.entity)) {
    state_->answer_known = false;
    leaf->entry = entry;
  }
}

void SpatialIndex::Query(const IndexBox& area, std::vector<IndexEntry>& candidates) const {
  State& s = *state_;
  if (!s.answer_known || !(s.answered_area == area)) {
    s.answer.clear();
    s.main.Query(area, s.answer);
    s.additions.Query(area, s.answer);
    for (const Leaf& leaf : s.pending) {
      if (leaf.box.Meets(area)) s.answer.push_back(leaf.entry);
    }
    s.answered_area = area;
    s.answer_known = true;
  }
  candidates.insert(candidates.end(), s.answer.begin(), s.answer.end());
}

std::size_t SpatialIndex::Size() const {
  return state_->main.Size() + state_->additions.Size() + state_->pending.size();
}

}  // namespace zav::embedded
