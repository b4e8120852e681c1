/*
 * Answers the host:: interfaces by turning each member into a by-name read, write or call on an
 * IDispatch object. Control starts at MakeDispatchApplication; from there ActiveDocument leads to
 * the document and its children, and entities come back through MakeDispatchEntity, which picks
 * the class. Arguments go out as Variants in parameter order, and results come back through
 * ToValue, ToDispatch or ToPoint. An object the host returns gets a new wrapper with its own
 * reference, so wrappers do not depend on the one they came from. Failures travel as HostError,
 * thrown here or by DispatchObject.
 */
#include "windows/dispatch_host.h"

#include <utility>
#include <vector>

#include "common/errors.h"
#include "windows/dispatch_object.h"
#include "windows/event_connection.h"
#include "windows/variant.h"

namespace zav::win {
namespace {

using Microsoft::WRL::ComPtr;
using host::Point3;

// Every wrapper holds the host object it stands for.
class Wrapper {
 public:
  // The object must not be null, since DispatchObject calls through it unchecked. DispatchObject
  // takes its own reference, so callers may pass the pointer of a temporary ComPtr.
  explicit Wrapper(IDispatch* object) : object_(std::make_shared<DispatchObject>(object)) {}
  // The pointer is borrowed: no reference is added, and it is good only while something else, such
  // as this wrapper, holds the object.
  IDispatch* Dispatch() const { return object_->Get(); }

 protected:
  // Const, yet it gives a changeable object: a call may add to DispatchObject's member id cache,
  // which does not alter what the wrapper stands for.
  DispatchObject& Object() const { return *object_; }
  // The Variant that Read returns lives to the end of the full expression, so the VARIANT it is
  // dereferenced to is still valid while ToValue converts it. The three readers below rely on the
  // same.
  std::string Text(const char* property) const { return ToValue(*Object().Read(property)).AsText(); }
  double Number(const char* property) const { return ToValue(*Object().Read(property)).AsDouble(); }
  int32_t Integer(const char* property) const { return ToValue(*Object().Read(property)).AsInt32(); }
  bool Flag(const char* property) const { return ToValue(*Object().Read(property)).AsBool(); }
  // An object property or method result that must not be Nothing.
  static ComPtr<IDispatch> Required(const Variant& result, const char* member) {
    ComPtr<IDispatch> object = ToDispatch(*result);
    // Stopping here keeps a null pointer out of the wrapper constructors, and names the member
    // that gave it.
    if (!object) throw HostError(host_error::kFailed, std::string(member) + ": the host returned no object");
    return object;
  }

 private:
  std::shared_ptr<DispatchObject> object_;
};

// Takes two or more numbers: {3, 4} becomes (3, 4, 0), and numbers after the third are ignored. An
// empty or one-number result throws under the member's name.
Point3 ToPoint(const Variant& variant, const char* member) {
  const std::vector<double> numbers = ToDoubles(*variant);
  if (numbers.size() < 2) throw HostError(host_error::kTypeMismatch, std::string(member) + ": not a point");
  return {numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0.0};
}

// Sends three doubles in every case, so a point read with two numbers goes back with a z of 0.
Variant FromPoint(const Point3& point) { return Variant::Doubles({point[0], point[1], point[2]}); }

// The object a wrapper stands for, for arguments that take one of the host's objects back.
template <class Interface>
IDispatch* DispatchOf(const std::shared_ptr<Interface>& object, const char* member) {
  // A sideways cast: the host interface does not derive from Wrapper, but the wrapper classes here
  // inherit both. A null shared_ptr also ends up as a null wrapper, so it is refused with the same
  // error as a foreign object.
  auto* wrapper = dynamic_cast<const Wrapper*>(object.get());
  if (wrapper == nullptr) {
    throw HostError(host_error::kTypeMismatch, std::string(member) + ": not an object of this host");
  }
  return wrapper->Dispatch();
}

// The filter's two arrays; a filter without entries is left out, as the host expects.
void AppendFilter(std::vector<Variant>& arguments, const host::SelectionFilter& filter) {
  // The types alone decide; with no types, any values are dropped too. Two placeholders are still
  // added, so the argument count is the same with and without a filter.
  if (filter.types.empty()) {
    arguments.push_back(Variant::Missing());
    arguments.push_back(Variant::Missing());
    return;
  }
  // Types go as 16-bit integers and values as variants, the entry at one index of the first array
  // belonging to the same index of the second.
  arguments.push_back(Variant::Int16s(filter.types));
  arguments.push_back(Variant::Values(filter.values));
}

// Members shared by all entities, and the class used as it is for types without a wrapper of their
// own. Entity is a virtual base, so that a subclass which also inherits an interface with a
// virtual Entity has a single Entity, answered by the overrides here.
class DispatchEntity : public virtual host::Entity, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::string Handle() override { return Text("Handle"); }
  std::string ObjectName() override { return Text("ObjectName"); }
  std::string Layer() override { return Text("Layer"); }
  void SetLayer(const std::string& layer) override { Object().Write("Layer", Variant::Text(layer)); }
  int32_t color() override { return Integer("color"); }
  void Setcolor(int32_t color) override { Object().Write("color", Variant::Int32(color)); }
  int32_t Lineweight() override { return Integer("Lineweight"); }
  void SetLineweight(int32_t lineweight) override { Object().Write("Lineweight", Variant::Int32(lineweight)); }
  std::shared_ptr<host::Entity> Copy() override {
    // Goes through MakeDispatchEntity, so the copy gets its class from its own ObjectName.
    // Required has ruled out null, so the result is never null.
    return MakeDispatchEntity(Required(Object().Call("Copy"), "Copy").Get());
  }
  void ScaleEntity(const Point3& BasePoint, double ScaleFactor) override {
    std::vector<Variant> arguments;
    arguments.push_back(FromPoint(BasePoint));
    arguments.push_back(Variant::Double(ScaleFactor));
    Object().Call("ScaleEntity", arguments);
  }
  void Update() override { Object().Call("Update"); }
  host::BoundingBox GetBoundingBox() override {
    // ByRef makes the arguments refer to these two locals, which the host fills during the call.
    // They must therefore outlive the call and be read only after it; a corner left unfilled does
    // not pass as a point.
    Variant min_point;
    Variant max_point;
    std::vector<Variant> arguments;
    arguments.push_back(Variant::ByRef(min_point));
    arguments.push_back(Variant::ByRef(max_point));
    Object().Call("GetBoundingBox", arguments);
    return {ToPoint(min_point, "GetBoundingBox"), ToPoint(max_point, "GetBoundingBox")};
  }
};

class DispatchLwPolyline final : public host::LwPolyline, public DispatchEntity {
 public:
  using DispatchEntity::DispatchEntity;
  std::vector<double> Coordinates() override { return ToDoubles(*Object().Read("Coordinates")); }
  double Elevation() override { return Number("Elevation"); }
  Point3 Normal() override { return ToPoint(Object().Read("Normal"), "Normal"); }
  bool Closed() override { return Flag("Closed"); }
  // The index is passed on unchecked; if the host rejects it, Call throws its HostError.
  double GetBulge(int32_t Index) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Int32(Index));
    return ToValue(*Object().Call("GetBulge", arguments)).AsDouble();
  }
  double Area() override { return Number("Area"); }
};

class DispatchAttribute final : public host::Attribute, public DispatchEntity {
 public:
  using DispatchEntity::DispatchEntity;
  std::string TagString() override { return Text("TagString"); }
  std::string TextString() override { return Text("TextString"); }
  void SetTextString(const std::string& text) override { Object().Write("TextString", Variant::Text(text)); }
};

class DispatchBlockReference final : public host::BlockReference, public DispatchEntity {
 public:
  using DispatchEntity::DispatchEntity;
  Point3 InsertionPoint() override { return ToPoint(Object().Read("InsertionPoint"), "InsertionPoint"); }
  std::string Name() override { return Text("Name"); }
  bool HasAttributes() override { return Flag("HasAttributes"); }
  std::vector<std::shared_ptr<host::Attribute>> GetAttributes() override {
    // The Value keeps the array and its objects alive for the loop below, which works with plain
    // pointers into them.
    const Value attributes = ToValue(*Object().Call("GetAttributes"));
    std::vector<std::shared_ptr<host::Attribute>> result;
    if (attributes.IsEmpty()) return result;  // no attributes: some hosts give no array at all
    for (const Value& element : attributes.AsArray()) {
      // ToValue hands objects over as host::Automation; the cast gets back to the DispatchObject
      // and so to the IDispatch pointer. A null object fails the cast as well and is reported as a
      // type mismatch.
      auto* object = dynamic_cast<DispatchObject*>(element.AsObject().get());
      if (object == nullptr) throw HostError(host_error::kTypeMismatch, "GetAttributes: not an object");
      // The class is known from the method called, so ObjectName is not read for each element as
      // MakeDispatchEntity would do.
      result.push_back(std::make_shared<DispatchAttribute>(object->Get()));
    }
    return result;
  }
};

class DispatchUcs final : public host::Ucs, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::string Name() override { return Text("Name"); }
};

class DispatchUcsCollection final : public host::UcsCollection, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::shared_ptr<host::Ucs> Add(const Point3& Origin, const Point3& XAxisPoint, const Point3& YAxisPoint,
                                 const std::string& Name) override {
    std::vector<Variant> arguments;
    arguments.push_back(FromPoint(Origin));
    arguments.push_back(FromPoint(XAxisPoint));
    arguments.push_back(FromPoint(YAxisPoint));
    arguments.push_back(Variant::Text(Name));
    // The ComPtr from Required lasts until the statement ends, by which time the new wrapper has
    // its own reference.
    return std::make_shared<DispatchUcs>(Required(Object().Call("Add", arguments), "Add").Get());
  }
};

class DispatchSelectionSet final : public host::SelectionSet, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::string Name() override { return Text("Name"); }
  // Sends five arguments: mode, two corners, filter types and filter values. Mode 5 with an empty
  // filter goes out as the number 5 followed by four missing arguments.
  void Select(int Mode, const host::SelectionFilter& filter) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Int32(Mode));
    arguments.push_back(Variant::Missing());  // corner points: not used by the modes we call
    arguments.push_back(Variant::Missing());
    AppendFilter(arguments, filter);
    Object().Call("Select", arguments);
  }
  // Sends four arguments, as there are no corner points here. PointsList goes out as one flat
  // array, and its length is not checked.
  void SelectByPolygon(int Mode, const std::vector<double>& PointsList,
                       const host::SelectionFilter& filter) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Int32(Mode));
    arguments.push_back(Variant::Doubles(PointsList));
    AppendFilter(arguments, filter);
    Object().Call("SelectByPolygon", arguments);
  }
  void Clear() override { Object().Call("Clear"); }
  void Delete() override { Object().Call("Delete"); }
  int32_t Count() override { return Integer("Count"); }
  // Each call builds a new wrapper, so asking twice for the same index gives two C++ objects over
  // the host's one; comparing the shared pointers does not tell whether the entities are the same.
  std::shared_ptr<host::Entity> Item(int32_t Index) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Int32(Index));
    return MakeDispatchEntity(Required(Object().Call("Item", arguments), "Item").Get());
  }
};

class DispatchSelectionSets final : public host::SelectionSets, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::shared_ptr<host::SelectionSet> Item(const std::string& Name) override { return Named("Item", Name); }
  std::shared_ptr<host::SelectionSet> Add(const std::string& Name) override { return Named("Add", Name); }
  int32_t Count() override { return Integer("Count"); }

 private:
  // Item and Add differ only in the method name, which also labels the error when the host returns
  // no object.
  std::shared_ptr<host::SelectionSet> Named(const char* method, const std::string& name) {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Text(name));
    return std::make_shared<DispatchSelectionSet>(Required(Object().Call(method, arguments), method).Get());
  }
};

class DispatchUtility final : public host::Utility, public Wrapper {
 public:
  using Wrapper::Wrapper;
  host::EntityPick GetEntity(const std::string& Prompt) override {
    ComPtr<IDispatch> picked;
    Variant point;
    std::vector<Variant> arguments;
    // The host writes an owned reference straight into `picked`, which is empty at this point and
    // releases that reference on leaving the function.
    arguments.push_back(Variant::ByRefDispatch(picked.ReleaseAndGetAddressOf()));
    arguments.push_back(Variant::ByRef(point));
    arguments.push_back(Variant::Text(Prompt));
    Object().Call("GetEntity", arguments);
    host::EntityPick pick;
    pick.object = MakeDispatchEntity(picked.Get());
    // Without an object the point may never have been written, and ToPoint would throw on it. The
    // caller then gets a pick with a null object instead of an error.
    if (pick.object) pick.point = ToPoint(point, "GetEntity");
    return pick;
  }
  host::SubEntityPick GetSubEntity(const std::string& Prompt) override {
    ComPtr<IDispatch> picked;
    Variant point;
    Variant matrix;
    Variant context;
    std::vector<Variant> arguments;
    arguments.push_back(Variant::ByRefDispatch(picked.ReleaseAndGetAddressOf()));
    arguments.push_back(Variant::ByRef(point));
    arguments.push_back(Variant::ByRef(matrix));
    arguments.push_back(Variant::ByRef(context));
    arguments.push_back(Variant::Text(Prompt));
    Object().Call("GetSubEntity", arguments);
    host::SubEntityPick pick;
    pick.object = MakeDispatchEntity(picked.Get());
    // The other outputs count only when something was picked, so they are left unconverted here
    // and the pick keeps its defaults.
    if (!pick.object) return pick;
    pick.point = ToPoint(point, "GetSubEntity");
    // An unset matrix becomes an empty list, so the loop below does nothing and pick.matrix keeps
    // its initial values.
    const std::vector<double> numbers = ToValue(*matrix).IsEmpty() ? std::vector<double>() : ToDoubles(*matrix);
    // Bounded by both sizes: three numbers set entries 0 to 2 and leave the rest alone, while
    // surplus numbers are ignored.
    for (size_t i = 0; i < numbers.size() && i < pick.matrix.size(); ++i) pick.matrix[i] = numbers[i];
    const Value containers = ToValue(*context);
    if (!containers.IsEmpty()) {
      for (const Value& element : containers.AsArray()) {
        if (!element.IsObject()) continue;  // some hosts list object ids here: not used
        // An object of another Automation class is skipped, unlike in GetAttributes, where it is
        // an error: the pick is usable without its containers.
        auto* object = dynamic_cast<DispatchObject*>(element.AsObject().get());
        if (object != nullptr) pick.context.push_back(MakeDispatchEntity(object->Get()));
      }
    }
    return pick;
  }
  void Prompt(const std::string& Message) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Text(Message));
    Object().Call("Prompt", arguments);
  }
  Point3 TranslateCoordinates(const Point3& point, int From, int To, bool Displacement,
                              const Point3& OCSNormal) override {
    std::vector<Variant> arguments;
    arguments.push_back(FromPoint(point));
    arguments.push_back(Variant::Int32(From));
    arguments.push_back(Variant::Int32(To));
    // The flag travels as a 16-bit 1 or 0, not as a VARIANT_BOOL, whose true value is -1.
    arguments.push_back(Variant::Int16(Displacement ? 1 : 0));
    arguments.push_back(FromPoint(OCSNormal));
    return ToPoint(Object().Call("TranslateCoordinates", arguments), "TranslateCoordinates");
  }
};

class DispatchDocument final : public host::HostDocument, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::shared_ptr<host::Utility> Utility() override { return Child<DispatchUtility>("Utility"); }
  std::shared_ptr<host::SelectionSets> SelectionSets() override {
    return Child<DispatchSelectionSets>("SelectionSets");
  }
  std::shared_ptr<host::UcsCollection> UserCoordinateSystems() override {
    return Child<DispatchUcsCollection>("UserCoordinateSystems");
  }
  std::shared_ptr<host::Ucs> ActiveUCS() override { return Child<DispatchUcs>("ActiveUCS"); }
  void SetActiveUCS(const std::shared_ptr<host::Ucs>& ucs) override {
    // DispatchOf runs before Write is entered, so a null or foreign ucs throws without the host
    // being called.
    Object().Write("ActiveUCS", Variant::Dispatch(DispatchOf(ucs, "ActiveUCS")));
  }
  std::shared_ptr<host::HostApplication> Application() override {
    return MakeDispatchApplication(Required(Object().Read("Application"), "Application").Get());
  }

 private:
  template <class Wrapped>
  std::shared_ptr<Wrapped> Child(const char* property) {
    // Reads the property on every call and wraps the result anew; nothing is cached, so the answer
    // follows the host's current state.
    return std::make_shared<Wrapped>(Required(Object().Read(property), property).Get());
  }
};

class DispatchApplication final : public host::HostApplication, public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::shared_ptr<host::HostDocument> ActiveDocument() override {
    // Uses ToDispatch instead of Required, so that a null document gets its own error number,
    // which callers can tell from a general failure.
    ComPtr<IDispatch> document = ToDispatch(*Object().Read("ActiveDocument"));
    if (!document) throw HostError(host_error::kNoActiveDocument, "ActiveDocument: no drawing is open");
    return std::make_shared<DispatchDocument>(document.Get());
  }
  std::string Caption() override { return Text("Caption"); }
  std::string Version() override { return Text("Version"); }
  std::shared_ptr<host::Automation> GetInterfaceObject(const std::string& ProgID) override {
    std::vector<Variant> arguments;
    arguments.push_back(Variant::Text(ProgID));
    // The object has no host:: interface here, so the bare DispatchObject is returned and its
    // members are reached by name through host::Automation.
    return std::make_shared<DispatchObject>(
        Required(Object().Call("GetInterfaceObject", arguments), "GetInterfaceObject").Get());
  }
  void ZoomExtents() override { Object().Call("ZoomExtents"); }
  void ZoomWindow(const Point3& LowerLeft, const Point3& UpperRight) override {
    std::vector<Variant> arguments;
    arguments.push_back(FromPoint(LowerLeft));
    arguments.push_back(FromPoint(UpperRight));
    Object().Call("ZoomWindow", arguments);
  }
  host::EventConnection ConnectEvents(host::ApplicationEvents& sink) override {
    // The connection keeps a plain pointer to `sink`, so the sink must outlive the returned
    // connection.
    return ConnectApplicationEvents(Dispatch(), sink);
  }
};

}  // namespace

std::shared_ptr<host::HostApplication> MakeDispatchApplication(IDispatch* application) {
  return std::make_shared<DispatchApplication>(application);
}

std::shared_ptr<host::Entity> MakeDispatchEntity(IDispatch* object) {
  if (object == nullptr) return nullptr;
  // A temporary DispatchObject does this one read; the wrapper made below builds its own. If the
  // object has no ObjectName, the HostError passes to the caller.
  const std::string name = ToValue(*DispatchObject(object).Read("ObjectName")).AsText();
  // Names are compared whole and with case, so "AcDb2dPolyline" does not match here and becomes a
  // plain DispatchEntity.
  if (name == "AcDbPolyline") return std::make_shared<DispatchLwPolyline>(object);
  if (name == "AcDbBlockReference" || name == "AcDbMInsertBlock") {
    return std::make_shared<DispatchBlockReference>(object);
  }
  if (name == "AcDbAttribute") return std::make_shared<DispatchAttribute>(object);
  // An unlisted type still offers the common members, while a dynamic cast to one of the special
  // interfaces gives null.
  return std::make_shared<DispatchEntity>(object);
}

}  // namespace zav::win
