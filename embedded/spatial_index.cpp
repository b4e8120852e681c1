#include "embedded/spatial_index.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <iterator>

namespace zav::embedded {
namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using Value = std::pair<BoostBox, IndexEntry>;

BoostBox ToBoost(const IndexBox& box) {
  return BoostBox(BoostPoint(box.x0, box.y0), BoostPoint(box.x1, box.y1));
}

}  // namespace

struct SpatialIndex::Tree {
  bgi::rtree<Value, bgi::rstar<16>> rtree;
};

SpatialIndex::SpatialIndex() : tree_(std::make_unique<Tree>()) {}
SpatialIndex::~SpatialIndex() = default;

void SpatialIndex::BulkLoad(std::vector<std::pair<IndexBox, IndexEntry>> items) {
  std::vector<Value> values;
  values.reserve(items.size());
  for (const auto& [box, entity] : items) values.emplace_back(ToBoost(box), entity);
  // The range constructor packs the tree (sort-tile-recursive), much faster than inserting.
  tree_->rtree = bgi::rtree<Value, bgi::rstar<16>>(values);
}

void SpatialIndex::Insert(const IndexBox& box, const IndexEntry& entry) {
  tree_->rtree.insert(Value(ToBoost(box), entry));
}

void SpatialIndex::Remove(const IndexBox& box, const IndexEntry& entry) {
  tree_->rtree.remove(Value(ToBoost(box), entry));
}

void SpatialIndex::Query(const IndexBox& area, std::vector<IndexEntry>& candidates) const {
  struct Collect {
    std::vector<IndexEntry>* out;
    Collect& operator=(const Value& value) {
      out->push_back(value.second);
      return *this;
    }
    Collect& operator*() { return *this; }
    Collect& operator++() { return *this; }
    Collect& operator++(int) { return *this; }
  };
  tree_->rtree.query(bgi::intersects(ToBoost(area)), Collect{&candidates});
}

std::size_t SpatialIndex::Size() const { return tree_->rtree.size(); }

}  // namespace zav::embedded
