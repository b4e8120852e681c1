/*
 * Offers the host's object interface on top of the embedded drawing. The objects hold no geometry,
 * only the shared document and an entity id or a set's state, so two objects for one entity see
 * each other's changes. Members hand their name to the document's fault check before they touch
 * the drawing, and report failures as HostError with a code. Picks, copies, block attributes and
 * selection sets all produce entities through MakeEntityObject, which chooses the class by kind.
 * Selection sets share one state per name, and a flag in it makes objects of a deleted set fail.
 */
#include "embedded/host_objects.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/errors.h"
#include "common/text.h"
#include "embedded/ocs.h"
#include "embedded/point.h"
#include "embedded/selection_filter.h"

namespace zav::embedded {
namespace {

// SetLineweight takes exactly these values: 9 and 13 pass, 10 is refused and not rounded.
constexpr std::array<int32_t, 27> kLineweights = {-3, -2, -1, 0,  5,  9,  13,  15,  18,
                                                  20, 25, 30, 35, 40, 50, 53,  60,  70,
                                                  80, 90, 100, 106, 120, 140, 158, 200, 211};

std::string ObjectNameOf(const Drawing& drawing, EntityId entity) {
  switch (drawing.Kind(entity)) {
    case EntityKind::kLwPolyline: return "AcDbPolyline";
    case EntityKind::kPolyline2d: return "AcDb2dPolyline";
    case EntityKind::kBlockReference: return "AcDbBlockReference";
    case EntityKind::kAttribute: return "AcDbAttribute";
    case EntityKind::kAttributeDefinition: return "AcDbAttributeDefinition";
    case EntityKind::kLine: return "AcDbLine";
    case EntityKind::kCircle: return "AcDbCircle";
    case EntityKind::kArc: return "AcDbArc";
    case EntityKind::kText: return "AcDbText";
    // A generic entity carries its class name with it, so it leaves the switch and is looked up
    // below.
    case EntityKind::kGeneric: break;
  }
  return drawing.Generic(entity).object_name;
}

// The members every entity has.
class EntityObject : public virtual host::Entity {
 public:
  // The shared pointer keeps the document alive for as long as a caller holds one of its entities.
  EntityObject(std::shared_ptr<Document> document, EntityId entity)
      : document_(std::move(document)), entity_(entity) {}

  EntityId id() const { return entity_; }

  std::string Handle() override {
    Enter("Entity.Handle");
    return drawing().HandleText(entity_);
  }
  std::string ObjectName() override {
    Enter("Entity.ObjectName");
    return ObjectNameOf(drawing(), entity_);
  }
  std::string Layer() override {
    Enter("Entity.Layer");
    return drawing().LayerName(drawing().LayerOf(entity_));
  }
  void SetLayer(const std::string& layer) override {
    Enter("Entity.SetLayer");
    // Tested here so that an unknown layer gives the host's "not found" code and leaves the entity
    // unchanged.
    if (!drawing().FindLayer(layer)) throw HostError(host_error::kNotFound, "no layer \"" + layer + "\"");
    drawing().SetLayer(entity_, layer);
  }
  int32_t color() override {
    Enter("Entity.color");
    return drawing().Color(entity_);
  }
  void Setcolor(int32_t color) override {
    Enter("Entity.Setcolor");
    // Both ends are valid: 0 and 256 pass, -1 and 257 do not.
    if (color < 0 || color > 256) throw HostError(host_error::kInvalidArgument, "colour index out of range");
    drawing().SetColor(entity_, color);
  }
  int32_t Lineweight() override {
    Enter("Entity.Lineweight");
    return drawing().Lineweight(entity_);
  }
  void SetLineweight(int32_t lineweight) override {
    Enter("Entity.SetLineweight");
    if (std::find(kLineweights.begin(), kLineweights.end(), lineweight) == kLineweights.end()) {
      throw HostError(host_error::kInvalidArgument, "not a lineweight: " + std::to_string(lineweight));
    }
    drawing().SetLineweight(entity_, lineweight);
  }
  std::shared_ptr<host::Entity> Copy() override {
    Enter("Entity.Copy");
    // The copy is a new entity with its own id, wrapped in the class that fits its kind.
    return MakeEntityObject(document_, drawing().Copy(entity_));
  }
  void ScaleEntity(const Point3& BasePoint, double ScaleFactor) override {
    Enter("Entity.ScaleEntity");
    drawing().Scale(entity_, BasePoint, ScaleFactor);
  }
  // Setters write straight into the drawing, so there is nothing left to refresh; the call still
  // goes through the fault check.
  void Update() override { Enter("Entity.Update"); }
  host::BoundingBox GetBoundingBox() override {
    Enter("Entity.GetBoundingBox");
    const auto box = drawing().Extents(entity_);
    // An entity without extents is an error and not an empty box, which a caller could mistake for
    // a place in the drawing.
    if (!box) throw HostError(host_error::kFailed, "the entity has no extents");
    return {box->min, box->max};
  }

 protected:
  void Enter(const char* member) {
    // The handle is passed as a function, so it can be looked up on demand. The type needs its
    // namespace here because the member function Handle hides it.
    document_->Faults().Check(member, [&] { return std::optional<embedded::Handle>(drawing().HandleOf(entity_)); });
  }
  Drawing& drawing() { return document_->drawing(); }
  const std::shared_ptr<Document>& document() const { return document_; }

 private:
  std::shared_ptr<Document> document_;
  EntityId entity_;
};

class LwPolylineObject : public EntityObject, public host::LwPolyline {
 public:
  using EntityObject::EntityObject;

  // Gives x and y in turn and nothing else: vertices (1,2) and (3,4) become 1, 2, 3, 4. The values
  // are as stored; a caller combines them with Elevation and Normal itself.
  std::vector<double> Coordinates() override {
    Enter("LwPolyline.Coordinates");
    std::vector<double> xy;
    xy.reserve(2 * data().vertices.size());
    for (const Vertex& v : data().vertices) {
      xy.push_back(v.x);
      xy.push_back(v.y);
    }
    return xy;
  }
  double Elevation() override {
    Enter("LwPolyline.Elevation");
    return data().elevation;
  }
  Point3 Normal() override {
    Enter("LwPolyline.Normal");
    return data().normal;
  }
  bool Closed() override {
    Enter("LwPolyline.Closed");
    return data().closed;
  }
  double GetBulge(int32_t Index) override {
    Enter("LwPolyline.GetBulge");
    const auto& vertices = data().vertices;
    // With four vertices the indexes 0 to 3 are valid. The sign is tested before the cast to an
    // unsigned type.
    if (Index < 0 || static_cast<std::size_t>(Index) >= vertices.size()) {
      throw HostError(host_error::kInvalidArgument, "no vertex " + std::to_string(Index));
    }
    return vertices[static_cast<std::size_t>(Index)].bulge;
  }
  int32_t VertexCount() override {
    Enter("LwPolyline.VertexCount");
    return static_cast<int32_t>(data().vertices.size());
  }
  double Area() override {
    Enter("LwPolyline.Area");
    return drawing().Area(id());
  }

 private:
  // Fetched anew on each call, so no object holds a reference into the drawing between calls.
  const PolylineData& data() { return drawing().Polyline(id()); }
};

class BlockReferenceObject : public EntityObject, public host::BlockReference {
 public:
  using EntityObject::EntityObject;

  Point3 InsertionPoint() override {
    Enter("BlockReference.InsertionPoint");
    const auto& d = drawing().BlockReference(id());
    // The insertion point is stored in the reference's own coordinate system, whose axes follow
    // from the normal, while callers get world coordinates.
    return OcsToWorld(ArbitraryAxes(d.normal), d.insertion);
  }
  std::string Name() override {
    Enter("BlockReference.Name");
    return drawing().BlockName(drawing().BlockReference(id()).block);
  }
  bool HasAttributes() override {
    Enter("BlockReference.HasAttributes");
    return !drawing().BlockReference(id()).attributes.empty();
  }
  std::vector<std::shared_ptr<host::Attribute>> GetAttributes() override {
    Enter("BlockReference.GetAttributes");
    std::vector<std::shared_ptr<host::Attribute>> result;
    for (EntityId attribute : drawing().BlockReference(id()).attributes) {
      // The cast gives null for an entity of another kind, so this relies on the reference listing
      // attributes only.
      result.push_back(std::dynamic_pointer_cast<host::Attribute>(MakeEntityObject(document(), attribute)));
    }
    return result;
  }
};

class AttributeObject : public EntityObject, public host::Attribute {
 public:
  using EntityObject::EntityObject;

  std::string TagString() override {
    Enter("Attribute.TagString");
    return drawing().Attribute(id()).tag.str();
  }
  std::string TextString() override {
    Enter("Attribute.TextString");
    return drawing().Attribute(id()).text.str();
  }
  void SetTextString(const std::string& text) override {
    Enter("Attribute.SetTextString");
    // Goes through the drawing and not the record, as the other setters do.
    drawing().SetAttributeText(id(), text);
  }
};

// The key for selection set names, so that "Areas" and "AREAS" are the same set.
std::string UpperKey(const std::string& name) { return ToUpper(name); }

std::optional<Point3> Unit(const Point3& v) {
  const double length = std::sqrt(Dot(v, v));
  // Written as a negated "greater than" so that a length that is not a number is refused too;
  // dividing by a tiny length would give a meaningless direction.
  if (!(length > 1e-12)) return std::nullopt;
  return Point3{v[0] / length, v[1] / length, v[2] / length};
}

}  // namespace

// Makes a new object on each call, so two pointers to one entity differ and callers must compare
// handles instead. Kinds without a class of their own get the common members only.
std::shared_ptr<host::Entity> MakeEntityObject(const std::shared_ptr<Document>& document, EntityId entity) {
  switch (document->drawing().Kind(entity)) {
    case EntityKind::kLwPolyline: return std::make_shared<LwPolylineObject>(document, entity);
    case EntityKind::kBlockReference: return std::make_shared<BlockReferenceObject>(document, entity);
    case EntityKind::kAttribute: return std::make_shared<AttributeObject>(document, entity);
    default: return std::make_shared<EntityObject>(document, entity);
  }
}

// --- Utility ---------------------------------------------------------------------------

ScriptedPick EditorUtility::TakePick(const char* member, const std::string& prompt, bool nested) {
  // The order is fault check, prompt, pick: the prompt is on the command line even when the pick
  // is then cancelled.
  document_->Faults().Check(member);
  document_->AppendToCommandLine(prompt);
  const auto pick = document_->NextPick(prompt, nested);
  // No pick at all counts as a cancel, so a caller that asks until the user cancels comes to an
  // end.
  if (!pick || pick->kind == ScriptedPick::Kind::kCancel) {
    throw HostError(host_error::kCancelled, "the pick was cancelled");
  }
  // A miss has a code of its own, so a caller can ask again after it and stop on a cancel.
  if (pick->kind == ScriptedPick::Kind::kNothing) throw HostError(host_error::kFailed, "nothing was picked");
  return *pick;
}

host::EntityPick EditorUtility::GetEntity(const std::string& Prompt) {
  const ScriptedPick pick = TakePick("Utility.GetEntity", Prompt, false);
  // A pick on a nested object selects the reference it is seen through.
  const EntityId picked = pick.kind == ScriptedPick::Kind::kNested ? pick.reference : pick.entity;
  return {MakeEntityObject(document_, picked), pick.point};
}

host::SubEntityPick EditorUtility::GetSubEntity(const std::string& Prompt) {
  // Passes true for nested, and returns the inner entity itself where GetEntity returns the
  // reference around it.
  const ScriptedPick pick = TakePick("Utility.GetSubEntity", Prompt, true);
  host::SubEntityPick result;
  result.object = MakeEntityObject(document_, pick.entity);
  result.point = pick.point;
  // The identity matrix, which stands for an entity picked directly in the drawing.
  result.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (pick.kind == ScriptedPick::Kind::kNested) {
    const Drawing& drawing = document_->drawing();
    // Attributes are stored in world terms already; a block's own geometry is carried by the
    // reference's transformation.
    if (drawing.Kind(pick.entity) != EntityKind::kAttribute) result.matrix = drawing.BlockTransform(pick.reference);
    // Names the reference the entity was seen through; the context stays empty for a direct pick.
    result.context.push_back(MakeEntityObject(document_, pick.reference));
  }
  return result;
}

void EditorUtility::Prompt(const std::string& Message) {
  document_->Faults().Check("Utility.Prompt");
  document_->AppendToCommandLine(Message);
}

// Converts in two steps, from the source system to world and from world to the target, so no pair
// of systems needs a formula of its own.
Point3 EditorUtility::TranslateCoordinates(const Point3& point, int From, int To, bool Displacement,
                                           const Point3& OCSNormal) {
  document_->Faults().Check("Utility.TranslateCoordinates");
  constexpr int kUcs = 1;
  auto supported = [](int code) {
    return code == host::kWorldCoordinates || code == kUcs || code == host::kObjectCoordinates;
  };
  if (!supported(From) || !supported(To)) {
    throw HostError(host_error::kInvalidArgument, "unsupported coordinate system code");
  }
  const OcsAxes ocs = ArbitraryAxes(OCSNormal);
  OcsAxes ucs;
  Point3 ucs_origin{};
  if (const auto active = document_->ActiveUcsId()) {
    const UcsRecord& record = document_->drawing().Ucs(*active);
    // Only the X and Y axes are stored. The third follows from them: (1,0,0) and (0,1,0) give
    // (0,0,1).
    ucs = {record.x_axis, record.y_axis, Cross(record.x_axis, record.y_axis)};
    ucs_origin = record.origin;
  }
  Point3 world = point;
  if (From == host::kObjectCoordinates) world = OcsToWorld(ocs, point);
  if (From == kUcs) {
    world = OcsToWorld(ucs, point);
    // A displacement is a direction, so the origin must not move it. With the origin at (10,0,0)
    // and axes parallel to the world's, the point (1,2,0) becomes (11,2,0), but the displacement
    // stays (1,2,0).
    if (!Displacement) world = {world[0] + ucs_origin[0], world[1] + ucs_origin[1], world[2] + ucs_origin[2]};
  }
  if (To == host::kObjectCoordinates) return WorldToOcs(ocs, world);
  // Undoes the step above in reverse order: the origin comes off first, then the axes are applied.
  if (To == kUcs) return WorldToOcs(ucs, Displacement ? world : Minus(world, ucs_origin));
  return world;
}

// --- UCS -------------------------------------------------------------------------------

std::string EditorUcs::Name() {
  document_->Faults().Check("Ucs.Name");
  // An object without a coordinate system behind it answers with an empty name.
  return ucs_ ? document_->drawing().Ucs(*ucs_).name : std::string();
}

std::shared_ptr<host::Ucs> EditorUcsCollection::Add(const Point3& Origin, const Point3& XAxisPoint,
                                                    const Point3& YAxisPoint, const std::string& Name) {
  document_->Faults().Check("UcsCollection.Add");
  // Refuses blank names and those with reserved characters before the drawing is changed.
  if (Trim(Name).empty() || Name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) {
    throw HostError(host_error::kInvalidArgument, "not a UCS name: \"" + Name + "\"");
  }
  const auto x_axis = Unit(Minus(XAxisPoint, Origin));
  if (!x_axis) throw HostError(host_error::kInvalidArgument, "the X axis point lies on the origin");
  const Point3 toward_y = Minus(YAxisPoint, Origin);
  const double along_x = Dot(toward_y, *x_axis);
  // Takes the part along X out of the direction to the Y point, so that point need only lie off
  // the X axis. From the origin with X point (2,0,0) and Y point (3,4,0), along_x is 3, the rest
  // is (0,4,0) and the axis (0,1,0).
  const auto y_axis = Unit(Minus(toward_y, {x_axis->at(0) * along_x, x_axis->at(1) * along_x, x_axis->at(2) * along_x}));
  // Nothing is left after the subtraction when the three points are collinear, or when the Y point
  // is the origin.
  if (!y_axis) throw HostError(host_error::kInvalidArgument, "the axis points lie on one line");
  const UcsId id = document_->drawing().AddUcs({Name, Origin, *x_axis, *y_axis, false});
  return std::make_shared<EditorUcs>(document_, id);
}

// --- Selection sets --------------------------------------------------------------------

std::shared_ptr<Document> EditorSelectionSets::Owner() {
  // The document holds this collection, so the way back is a weak pointer; the local shared
  // pointer keeps the document alive during the call.
  auto document = document_.lock();
  if (!document) throw HostError(host_error::kFailed, "the document is closed");
  return document;
}

std::shared_ptr<host::SelectionSet> EditorSelectionSets::Item(const std::string& Name) {
  auto document = Owner();
  document->Faults().Check("SelectionSets.Item");
  auto found = sets_.find(UpperKey(Name));
  if (found == sets_.end()) throw HostError(host_error::kNotFound, "no selection set \"" + Name + "\"");
  // A new object on the shared state: what is selected, cleared or deleted through one object
  // shows in the others.
  return std::make_shared<EditorSelectionSet>(document, document->selection_sets_, found->second);
}

std::shared_ptr<host::SelectionSet> EditorSelectionSets::Add(const std::string& Name) {
  auto document = Owner();
  document->Faults().Check("SelectionSets.Add");
  if (Trim(Name).empty()) throw HostError(host_error::kInvalidArgument, "a selection set needs a name");
  auto key = UpperKey(Name);
  // An existing set is not handed out again; a caller who wants a fresh one under that name must
  // delete the old one first.
  if (sets_.count(key)) throw HostError(host_error::kDuplicate, "selection set \"" + Name + "\" exists");
  // The state keeps the name as given; only the map key is in upper case.
  auto state = std::make_shared<SetState>(SetState{Name, {}, false});
  sets_.emplace(std::move(key), state);
  return std::make_shared<EditorSelectionSet>(document, document->selection_sets_, state);
}

int32_t EditorSelectionSets::Count() {
  Owner()->Faults().Check("SelectionSets.Count");
  return static_cast<int32_t>(sets_.size());
}

// Removes the map's hold on the state alone; objects that still share it find its deleted flag. An
// unknown name does nothing.
void EditorSelectionSets::Remove(const std::string& name) { sets_.erase(UpperKey(name)); }

// Keeps a few finished matchers, so a repeated filter need not be prepared again. The reference
// returned is good only until the next call, which may replace that matcher.
const FilterMatcher& EditorSelectionSets::MatcherFor(const Drawing& drawing, const host::SelectionFilter& filter) {
  constexpr std::size_t kKept = 4;
  const std::size_t layers = drawing.LayerCount(), blocks = drawing.BlockCount();
  for (const KnownMatcher& known : matchers_) {
    // The layer and block counts belong to the key, so a matcher made before a layer or block was
    // added is not used afterwards.
    if (known.layers == layers && known.blocks == blocks && known.filter.types == filter.types &&
        known.filter.values == filter.values) {
      return known.matcher;
    }
  }
  KnownMatcher made{filter, layers, blocks, FilterMatcher(drawing, filter)};
  if (matchers_.size() < kKept) return matchers_.emplace_back(std::move(made)).matcher;
  // The slots are replaced in turn: with four kept, the fifth filter goes into slot 0, the sixth
  // into slot 1, and after slot 3 it starts over.
  KnownMatcher& replaced = matchers_[next_matcher_];
  next_matcher_ = (next_matcher_ + 1) % kKept;
  replaced = std::move(made);
  return replaced.matcher;
}

EditorSelectionSets::SetState& EditorSelectionSet::Live(const char* member) {
  // Comes before the test for deletion, so an injected fault also reaches a deleted set.
  document_->Faults().Check(member);
  if (state_->deleted) throw HostError(host_error::kFailed, "selection set \"" + state_->name + "\" was deleted");
  return *state_;
}

std::string EditorSelectionSet::Name() { return Live("SelectionSet.Name").name; }

void EditorSelectionSet::Merge(std::vector<EntityId> found) {
  auto& members = state_->members;
  // Takes the list over as it is, so it must name each entity once; duplicates are filtered only
  // in the path below.
  if (members.empty()) {
    members = std::move(found);
    return;
  }
  std::unordered_set<EntityId> present(members.begin(), members.end());
  for (EntityId e : found) {
    // New members go to the end and present ones keep their index for Item: {1,2} with {2,3} found
    // becomes {1,2,3}.
    if (present.insert(e).second) members.push_back(e);
  }
}

void EditorSelectionSet::Select(int Mode, const host::SelectionFilter& filter) {
  Live("SelectionSet.Select");
  // Other modes are refused before the set changes.
  if (Mode != host::kSelectAll) {
    throw HostError(host_error::kInvalidArgument, "unsupported selection mode " + std::to_string(Mode));
  }
  Drawing& drawing = document_->drawing();
  // Adds to the members already there; a caller who wants only the new result calls Clear first.
  Merge(drawing.SelectAll(owner_->MatcherFor(drawing, filter)));
}

void EditorSelectionSet::SelectByPolygon(int Mode, const std::vector<double>& PointsList,
                                         const host::SelectionFilter& filter) {
  Live("SelectionSet.SelectByPolygon");
  PolygonMode mode = PolygonMode::kWindow;
  switch (Mode) {
    case host::kSelectWindowPolygon: mode = PolygonMode::kWindow; break;
    case host::kSelectCrossingPolygon: mode = PolygonMode::kCrossing; break;
    case host::kSelectCoveredByPolygon: mode = PolygonMode::kCovered; break;
    // An unknown mode throws, so the initial value above is never used in its place.
    default: throw HostError(host_error::kInvalidArgument, "unsupported polygon mode " + std::to_string(Mode));
  }
  Drawing& drawing = document_->drawing();
  Merge(drawing.SelectByPolygon(PointsList, mode, owner_->MatcherFor(drawing, filter)));
}

void EditorSelectionSet::Clear() { Live("SelectionSet.Clear").members.clear(); }

void EditorSelectionSet::Delete() {
  EditorSelectionSets::SetState& state = Live("SelectionSet.Delete");
  // Marks the shared state, so other objects for this set fail from now on instead of seeing an
  // empty set.
  state.deleted = true;
  state.members.clear();
  // Frees the name for a new Add. The name stays valid while the map entry goes, because state_
  // still holds the state.
  owner_->Remove(state.name);
}

int32_t EditorSelectionSet::Count() { return static_cast<int32_t>(Live("SelectionSet.Count").members.size()); }

std::shared_ptr<host::Entity> EditorSelectionSet::Item(int32_t Index) {
  const auto& members = Live("SelectionSet.Item").members;
  // Indexes start at 0, so a set of three takes 0 to 2, and an empty set refuses them all.
  if (Index < 0 || static_cast<std::size_t>(Index) >= members.size()) {
    throw HostError(host_error::kOutOfRange, "no member " + std::to_string(Index));
  }
  return MakeEntityObject(document_, members[static_cast<std::size_t>(Index)]);
}

}  // namespace zav::embedded
