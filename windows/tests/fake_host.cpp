/*
 * Plays the drawing editor for the tests as a tree of automation objects over one FakeDrawing. The
 * application hands out a document, which hands out utility, selection sets and coordinate
 * systems; these objects are mostly made anew at each access, while the drawing holds the state,
 * so the drawing must outlive them. Arguments are checked strictly for their VARIANT types, and a
 * wrong one fails the call by throwing FakeFailure. The application also offers one connection
 * point, through which FireBeginQuit reaches the connected sinks and collects their wish to
 * cancel.
 */
#include "windows/com_ptr.h"
#include "windows/tests/fake_host.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cwchar>

#include <wrl/client.h>

#include "common/text.h"
#include "windows/com_object.h"
#include "windows/dispatch_object.h"
#include "windows/tests/fake_dispatch.h"
#include "windows/wide_text.h"

namespace zav::win::testing {
namespace {

using Microsoft::WRL::ComPtr;

// The id of the event interface. FindConnectionPoint and Advise both go by it, so a sink must
// answer QueryInterface for exactly this id.
const IID kEventsId = {0x10723CA4, 0x474A, 0x4D5F, {0xAC, 0xB5, 0x41, 0x3D, 0x16, 0x09, 0xBE, 0x6B}};
const IID kApplicationTypeId = {0xE0E12137, 0x3894, 0x422C, {0x8D, 0xA9, 0xC3, 0xC7, 0xDC, 0x87, 0x5C, 0x99}};
// The DISPID under which the quit event is sent to a sink's Invoke.
constexpr DISPID kBeginQuitId = 2;

bool SameName(const std::string& a, const std::string& b) { return ToUpper(a) == ToUpper(b); }

// The host's refusal of a call, as its automation interface reports it.
[[noreturn]] void Refuse(const std::string& what) { throw FakeFailure{E_INVALIDARG, what}; }

Variant Point(const host::Point3& p) { return Variant::Doubles({p[0], p[1], p[2]}); }

host::Point3 ReadPoint(const VARIANT& variant) {
  if (variant.vt != (VT_ARRAY | VT_R8)) throw FakeFailure{DISP_E_TYPEMISMATCH, "a point must be an array of doubles"};
  const std::vector<double> n = ToDoubles(variant);
  if (n.size() != 3) throw FakeFailure{DISP_E_TYPEMISMATCH, "a point has three coordinates"};
  return {n[0], n[1], n[2]};
}

std::string DxfType(const FakeEntity& e) {
  if (e.object_name == "AcDbPolyline") return "LWPOLYLINE";
  if (e.object_name == "AcDbBlockReference") return "INSERT";
  if (e.object_name == "AcDbAttribute") return "ATTRIB";
  // Every other object name counts as a line.
  return "LINE";
}

// The filter's two arrays, typed as the host requires them.
bool PassesFilter(const FakeEntity& e, const FakeArguments& arguments, size_t first) {
  // With the first filter argument left out, everything passes. If it is given, the second must be
  // there too, or At fails the call.
  if (arguments.IsMissing(first)) return true;
  const VARIANT& types = arguments.At(first);
  const VARIANT& values = arguments.At(first + 1);
  if (types.vt != (VT_ARRAY | VT_I2)) throw FakeFailure{DISP_E_TYPEMISMATCH, "filter types must be 16-bit integers"};
  if (values.vt != (VT_ARRAY | VT_VARIANT)) throw FakeFailure{DISP_E_TYPEMISMATCH, "filter values must be variants"};
  const Value::Array codes = ToValue(types).AsArray();
  const Value::Array data = ToValue(values).AsArray();
  if (codes.size() != data.size()) Refuse("filter arrays differ in length");
  if (e.object_name == "AcDbAttribute") return false;  // attributes are no drawing objects of their own
  // All conditions must hold together: codes {0, 2} with "INSERT" and "fl_nr" accept only block
  // references of that block. Code 0 compares the type, 2 the block name and 8 the layer, each
  // without regard to case.
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string wanted = data[i].AsText();
    switch (codes[i].AsInt32()) {
      case 0: if (!SameName(DxfType(e), wanted)) return false; break;
      case 2: if (!SameName(e.block_name, wanted)) return false; break;
      case 8: if (!SameName(e.layer, wanted)) return false; break;
      default: Refuse("unknown filter code");
    }
  }
  return true;
}

std::vector<std::pair<double, double>> Outline(const std::vector<double>& flat) {
  std::vector<std::pair<double, double>> points;
  // Takes the numbers in pairs of x and y; the bound i + 1 leaves out a last number without a
  // partner.
  for (size_t i = 0; i + 1 < flat.size(); i += 2) points.emplace_back(flat[i], flat[i + 1]);
  return points;
}

// Even-odd rule: counts the edges that a ray from the point towards larger x crosses, and an odd
// count means inside. For (50, 25) in the rectangle from (-1, -1) to (101, 51) only the edge at x
// = 101 lies to the right, so the result is true.
bool Inside(const std::vector<std::pair<double, double>>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const auto [xi, yi] = polygon[i];
    const auto [xj, yj] = polygon[j];
    // The first comparison holds only when the edge's ends lie on different sides of y, so yj - yi
    // cannot be zero in the division; horizontal edges drop out here.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

bool SegmentsCross(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
                   std::pair<double, double> d) {
  auto side = [](auto p, auto q, auto r) {
    // The cross product: its sign tells on which side of the line from p to q the point r lies,
    // and zero means on the line.
    return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
  };
  // Each segment must have its ends strictly on opposite sides of the other. Segments that merely
  // touch at an end or lie on one line do not count as crossing.
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

std::vector<std::pair<double, double>> EntityPoints(const FakeEntity& e) {
  if (e.object_name == "AcDbPolyline") return Outline(e.coordinates);
  // Anything but a polyline is judged by its insertion point alone.
  return {{e.insertion[0], e.insertion[1]}};
}

// Mode 6: every point of the entity inside; mode 7: one inside, or an edge crossing.
bool InPolygon(const FakeEntity& e, const std::vector<std::pair<double, double>>& polygon, int mode) {
  const auto points = EntityPoints(e);
  // An entity without points gives true here, as all_of does for an empty range.
  const bool all = std::all_of(points.begin(), points.end(), [&](auto p) { return Inside(polygon, p.first, p.second); });
  if (mode == 6) return all;
  if (std::any_of(points.begin(), points.end(), [&](auto p) { return Inside(polygon, p.first, p.second); })) return true;
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t k = 0; k < polygon.size(); ++k) {
      // The modulo closes both outlines by joining the last point to the first. A single-point
      // entity yields a segment of length zero, whose side values are all zero, so it cannot cross
      // anything.
      if (SegmentsCross(points[i], points[(i + 1) % points.size()], polygon[k], polygon[(k + 1) % polygon.size()])) {
        return true;
      }
    }
  }
  return false;
}

// For the outline 0,0 100,0 100,50 0,50 the four terms are 0, 5000, 5000 and 0; half their sum is
// 5000. The absolute value makes the direction of drawing irrelevant.
double ShoelaceArea(const std::vector<double>& flat) {
  const auto points = Outline(flat);
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto [x1, y1] = points[i];
    const auto [x2, y2] = points[(i + 1) % points.size()];
    twice += x1 * y2 - x2 * y1;
  }
  return std::abs(twice) / 2;
}

// Takes over the reference that the caller holds, as a newly made object has one, and adds none.
// For a pointer that someone else keeps, Variant::Dispatch is used instead.
Variant Object(IDispatch* object) {
  Variant variant;
  variant->vt = VT_DISPATCH;
  variant->pdispVal = object;  // the new reference goes into the VARIANT
  return variant;
}

class FakeEntityObject final : public FakeDispatch {
 public:
  // The handlers refer to the entity by plain reference, which stays valid because entity_ shares
  // its ownership for as long as this object lives. Writes go straight to the shared entity, so
  // every other wrapper of the same entity shows them.
  FakeEntityObject(FakeDrawing& drawing, std::shared_ptr<FakeEntity> entity) : entity_(std::move(entity)) {
    FakeEntity& e = *entity_;
    AddProperty(L"Handle", [&e] { return Variant::Text(e.handle); });
    AddProperty(L"ObjectName", [&e] { return Variant::Text(e.object_name); });
    AddProperty(L"Layer", [&e] { return Variant::Text(e.layer); }, [&e](const VARIANT& v) { e.layer = ToValue(v).AsText(); });
    AddProperty(L"color", [&e] { return Variant::Int32(e.color); }, [&e](const VARIANT& v) { e.color = ToValue(v).AsInt32(); });
    AddProperty(L"Lineweight", [&e] { return Variant::Int32(e.lineweight); },
                [&e](const VARIANT& v) { e.lineweight = ToValue(v).AsInt32(); });
    AddMember(L"Copy", [&drawing, &e](const FakeArguments&) {
      // The copied structure still carries the original's handle; AddEntity replaces it, so the
      // new entity has its own.
      FakeEntity copy = e;
      return Object(MakeFakeEntity(drawing, drawing.AddEntity(copy)));
    });
    AddMember(L"ScaleEntity", [&e](const FakeArguments& a) {
      const host::Point3 base = ReadPoint(a.At(0));
      const double factor = a.Number(1);
      // Moves the insertion point along the line from the base point. With base 10, insertion 50
      // and factor 0.5 the result is 10 + 40 * 0.5 = 30. The factor is also multiplied into the
      // entity's scale, so repeated calls add up.
      for (int i = 0; i < 3; ++i) e.insertion[i] = base[i] + (e.insertion[i] - base[i]) * factor;
      e.scale *= factor;
      return Variant();
    });
    AddMember(L"Update", [](const FakeArguments&) { return Variant(); });
    AddMember(L"GetBoundingBox", [&e](const FakeArguments& a) {
      const auto points = EntityPoints(e);
      // The box starts inside out, so the first point replaces both corners. An entity with only
      // an insertion point gets a box whose two corners coincide.
      host::Point3 low{1e300, 1e300, 0};
      host::Point3 high{-1e300, -1e300, 0};
      for (auto [x, y] : points) {
        low = {std::min(low[0], x), std::min(low[1], y), 0};
        high = {std::max(high[0], x), std::max(high[1], y), 0};
      }
      a.SetOut(0, Point(low));
      a.SetOut(1, Point(high));
      return Variant();
    });
    // The remaining members depend on the object name at the time the wrapper is made. Asking a
    // line for its Area thus fails as an unknown name.
    if (e.object_name == "AcDbPolyline") {
      AddProperty(L"Coordinates", [&e] { return Variant::Doubles(e.coordinates); });
      AddProperty(L"Elevation", [] { return Variant::Double(0); });
      AddProperty(L"Normal", [] { return Point({0, 0, 1}); });
      AddProperty(L"Closed", [] { return Variant::Bool(true); });
      AddMember(L"GetBulge", [](const FakeArguments&) { return Variant::Double(0); });
      AddProperty(L"Area", [&e] { return Variant::Double(ShoelaceArea(e.coordinates)); });
    }
    if (e.object_name == "AcDbBlockReference") {
      AddProperty(L"InsertionPoint", [&e] { return Point(e.insertion); });
      AddProperty(L"Name", [&e] { return Variant::Text(e.block_name); });
      AddProperty(L"HasAttributes", [&e] { return Variant::Bool(!e.attributes.empty()); });
      AddMember(L"GetAttributes", [&drawing, &e](const FakeArguments&) {
        std::vector<Value> attributes;
        // Each call wraps the attributes anew, yet the wrappers share the drawing's attribute
        // entities, so a text set through one of them lasts.
        for (const auto& attribute : e.attributes) {
          Variant object = Object(MakeFakeEntity(drawing, attribute));
          attributes.push_back(ToValue(*object));
        }
        return Variant::Values(attributes);
      });
    }
    if (e.object_name == "AcDbAttribute") {
      AddProperty(L"TagString", [&e] { return Variant::Text(e.tag); });
      AddProperty(L"TextString", [&e] { return Variant::Text(e.text); },
                  [&e](const VARIANT& v) { e.text = ToValue(v).AsText(); });
    }
  }

 private:
  std::shared_ptr<FakeEntity> entity_;
};

class FakeSelectionSet final : public FakeDispatch {
 public:
  // The object keeps only the set's name and looks the members up in the drawing at each call. Two
  // objects for one name therefore show the same content, and an object whose set was deleted
  // refuses its calls.
  FakeSelectionSet(FakeDrawing& drawing, std::string name) {
    // The return type is written out because a lambda would otherwise return a copy of the vector,
    // and Clear or Select would change only that copy.
    auto members = [&drawing, name]() -> std::vector<std::shared_ptr<FakeEntity>>& {
      auto set = drawing.selection_sets.find(name);
      if (set == drawing.selection_sets.end()) Refuse("the selection set " + name + " was deleted");
      return set->second;
    };
    AddProperty(L"Name", [name] { return Variant::Text(name); });
    AddProperty(L"Count", [members] { return Variant::Int32(static_cast<int32_t>(members().size())); });
    AddMember(L"Clear", [members](const FakeArguments&) {
      members().clear();
      return Variant();
    });
    AddMember(L"Delete", [&drawing, name](const FakeArguments&) {
      drawing.selection_sets.erase(name);
      return Variant();
    });
    AddMember(L"Item", [&drawing, members](const FakeArguments& a) {
      const int32_t index = a.Integer(0);
      auto& set = members();
      if (index < 0 || static_cast<size_t>(index) >= set.size()) throw FakeFailure{DISP_E_BADINDEX, "no such member"};
      return Object(MakeFakeEntity(drawing, set[static_cast<size_t>(index)]));
    });
    AddMember(L"Select", [&drawing, members](const FakeArguments& a) {
      if (a.Integer(0) != 5) Refuse("only mode 5 is served");
      // The two point arguments sit between mode and filter and must be passed as omitted, which
      // puts the filter at positions 3 and 4.
      if (!a.IsMissing(1) || !a.IsMissing(2)) Refuse("mode 5 takes no points");
      auto& set = members();
      for (const auto& e : drawing.entities) {
        // An entity already in the set is not added again, so selecting twice leaves the count
        // unchanged. New ones follow in drawing order.
        if (PassesFilter(*e, a, 3) && std::find(set.begin(), set.end(), e) == set.end()) set.push_back(e);
      }
      return Variant();
    });
    AddMember(L"SelectByPolygon", [&drawing, members](const FakeArguments& a) {
      const int mode = a.Integer(0);
      if (mode != 6 && mode != 7) Refuse("polygon modes are 6 and 7");
      if (a.At(1).vt != (VT_ARRAY | VT_R8)) throw FakeFailure{DISP_E_TYPEMISMATCH, "points must be doubles"};
      const std::vector<double> points = ToDoubles(a.At(1));
      // Points come as x, y, z in one flat array, so three corners take nine numbers. The z values
      // are then dropped and the test is made in the plane.
      if (points.size() % 3 != 0 || points.size() < 9) Refuse("a polygon needs three points of three coordinates");
      std::vector<std::pair<double, double>> polygon;
      for (size_t i = 0; i < points.size(); i += 3) polygon.emplace_back(points[i], points[i + 1]);
      auto& set = members();
      for (const auto& e : drawing.entities) {
        // The filter follows the points directly here, at positions 2 and 3, as this call has no
        // second point argument.
        if (PassesFilter(*e, a, 2) && InPolygon(*e, polygon, mode) && std::find(set.begin(), set.end(), e) == set.end()) {
          set.push_back(e);
        }
      }
      return Variant();
    });
  }
};

class FakeNamedObject final : public FakeDispatch {
 public:
  explicit FakeNamedObject(std::string name) {
    AddProperty(L"Name", [name] { return Variant::Text(name); });
  }
};

// Asks through IDispatch by name and does not cast to a class of this program, so any object with
// a readable Name will do.
std::string NameOf(const VARIANT& object) {
  ComPtr<IDispatch> dispatch = ToDispatch(object);
  if (!dispatch) Refuse("no object");
  DISPID id = 0;
  // A writable array, because GetIDsOfNames takes non-const string pointers.
  wchar_t name[] = L"Name";
  LPOLESTR names[1] = {name};
  if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) Refuse("not a named object");
  DISPPARAMS none{};
  Variant result;
  if (FAILED(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &*result, nullptr, nullptr))) {
    Refuse("name unreadable");
  }
  return ToValue(*result).AsText();
}

class FakeDocument final : public FakeDispatch {
 public:
  FakeDocument(FakeDrawing& drawing, IDispatch* application) {
    // The document holds a counted reference to the application. This makes no cycle, because the
    // application creates a document at each access and keeps none.
    ComPtr<IDispatch> app(application);
    AddProperty(L"Application", [app] { return Variant::Dispatch(app.Get()); });
    AddProperty(L"Utility", [&drawing] { return Object(MakeUtility(drawing)); });
    AddProperty(L"SelectionSets", [&drawing] { return Object(MakeSelectionSets(drawing)); });
    AddProperty(L"UserCoordinateSystems", [&drawing] { return Object(MakeUcsCollection(drawing)); });
    AddProperty(L"ActiveUCS", [&drawing] { return Object(new FakeNamedObject(drawing.active_ucs)); },
                [&drawing](const VARIANT& v) {
                  const std::string name = NameOf(v);
                  // "Welt" is accepted without having been added, which lets a caller put the
                  // world system back. Any other name must first have gone through Add.
                  if (name != "Welt" && std::find(drawing.ucs_names.begin(), drawing.ucs_names.end(), name) ==
                                            drawing.ucs_names.end()) {
                    Refuse("unknown UCS " + name);
                  }
                  drawing.active_ucs = name;
                });
  }

 private:
  static IDispatch* MakeUtility(FakeDrawing& drawing) {
    auto* utility = new FakeDispatch();
    // Shared by both pick functions, whose prompt stands at different places: third for GetEntity
    // and fifth for GetSubEntity, after matrix and context.
    auto pick = [&drawing](const FakeArguments& a, size_t prompt) {
      drawing.pick_prompts.push_back(a.Text(prompt));
      std::shared_ptr<FakeEntity> picked = drawing.picks.empty() ? nullptr : drawing.picks.front();
      if (!drawing.picks.empty()) drawing.picks.pop_front();
      // An empty queue and a null entry both fail the call like a cancelled pick. The null entry
      // has already been removed, so the next pick goes on with what follows it.
      if (!picked) throw FakeFailure{static_cast<HRESULT>(0x80020009), "Benutzereingabe ist eine Schlüsselwort"};
      a.SetOut(0, Object(MakeFakeEntity(drawing, picked)));
      a.SetOut(1, Point({1, 1, 0}));
    };
    utility->AddMember(L"GetEntity", [pick](const FakeArguments& a) {
      // Looks at Raw and not At, because At reads through the reference and would hide how the
      // variable was passed.
      if (a.Raw(0).vt != (VT_BYREF | VT_DISPATCH)) throw FakeFailure{DISP_E_TYPEMISMATCH, "Object is IDispatch**"};
      pick(a, 2);
      return Variant();
    });
    utility->AddMember(L"GetSubEntity", [pick](const FakeArguments& a) {
      if (a.Raw(0).vt != (VT_BYREF | VT_DISPATCH)) throw FakeFailure{DISP_E_TYPEMISMATCH, "Object is IDispatch**"};
      pick(a, 4);
      std::vector<double> identity(16, 0.0);
      // Steps of five reach elements 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix stored flat.
      for (int i = 0; i < 4; ++i) identity[static_cast<size_t>(i * 5)] = 1.0;
      a.SetOut(2, Variant::Doubles(identity));
      // The context argument is written as an empty value, so it too must be passed by reference.
      a.SetOut(3, Variant());
      return Variant();
    });
    utility->AddMember(L"Prompt", [&drawing](const FakeArguments& a) {
      drawing.command_line.push_back(a.Text(0));
      return Variant();
    });
    utility->AddMember(L"TranslateCoordinates", [](const FakeArguments& a) {
      if (a.Integer(1) != 4 || a.Integer(2) != 0) Refuse("only object to world is served");
      return Point(ReadPoint(a.At(0)));  // the outlines lie in the world plane
    });
    return utility;
  }

  static IDispatch* MakeSelectionSets(FakeDrawing& drawing) {
    auto* sets = new FakeDispatch();
    sets->AddProperty(L"Count", [&drawing] { return Variant::Int32(static_cast<int32_t>(drawing.selection_sets.size())); });
    sets->AddMember(L"Item", [&drawing](const FakeArguments& a) {
      const std::string name = a.Text(0);
      if (!drawing.selection_sets.count(name)) Refuse("no selection set " + name);
      return Object(new FakeSelectionSet(drawing, name));
    });
    sets->AddMember(L"Add", [&drawing](const FakeArguments& a) {
      const std::string name = a.Text(0);
      if (drawing.selection_sets.count(name)) throw FakeFailure{static_cast<HRESULT>(0x800700B7), "duplicate"};
      // Indexing alone creates the empty entry. The object returned below needs it, since it finds
      // its members by name.
      drawing.selection_sets[name];
      return Object(new FakeSelectionSet(drawing, name));
    });
    return sets;
  }

  static IDispatch* MakeUcsCollection(FakeDrawing& drawing) {
    auto* collection = new FakeDispatch();
    collection->AddMember(L"Add", [&drawing](const FakeArguments& a) {
      // The points are read only so that a wrong type or length fails the call; their values are
      // not kept.
      for (size_t i = 0; i < 3; ++i) ReadPoint(a.At(i));
      const std::string name = a.Text(3);
      // Adding a name that is already there succeeds and lists it once, unlike the selection sets,
      // where a duplicate fails.
      if (std::find(drawing.ucs_names.begin(), drawing.ucs_names.end(), name) == drawing.ucs_names.end()) {
        drawing.ucs_names.push_back(name);
      }
      return Object(new FakeNamedObject(name));
    });
    return collection;
  }
};

class FakeApplication;

// The one connection point of the application: its event interface and the connected sinks.
class FakeConnectionPoint final : public IConnectionPoint {
 public:
  explicit FakeConnectionPoint(IConnectionPointContainer* container) : container_(container) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
      *object = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The point is a member of the application and has no lifetime of its own, so its references are
  // counted on the application. Whoever holds the point thereby keeps the whole application alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return container_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return container_->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* id) override {
    *id = kEventsId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    *container = container_;
    container_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    ComPtr<IDispatch> events;
    // The sink is asked for the event interface itself, so an object that does not implement it is
    // turned away here and not at the first event. The pointer is then used as IDispatch, through
    // which events are delivered.
    if (FAILED(sink->QueryInterface(kEventsId, reinterpret_cast<void**>(events.GetAddressOf())))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    // Cookies count up from 1, and the list entry holds a reference to the sink until Unadvise
    // erases it.
    sinks_.push_back({++last_cookie_, events});
    *cookie = last_cookie_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    auto sink = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
    if (sink == sinks_.end()) return CONNECT_E_NOCONNECTION;
    sinks_.erase(sink);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;

 private:
  // A plain pointer, because a counted one would make the application keep itself alive.
  IConnectionPointContainer* container_;
  DWORD last_cookie_ = 0;
};

class FakeEnumPoints final : public ComObject<IEnumConnectionPoints> {
 public:
  // The held point counts as a reference to the application, so an enumerator may outlive the
  // caller's own pointer to it.
  explicit FakeEnumPoints(IConnectionPoint* point) : point_(point) {}
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    ULONG given = 0;
    if (count > 0 && !done_) {
      points[0] = point_.Get();
      points[0]->AddRef();
      given = 1;
      done_ = true;
    }
    if (fetched != nullptr) *fetched = given;
    // S_OK only when everything asked for was delivered. The first Next(1) returns S_OK, the
    // second S_FALSE with nothing; a Next(2) at the start gives one point and S_FALSE.
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override {
    done_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints**) override { return E_NOTIMPL; }

 private:
  ComPtr<IConnectionPoint> point_;
  bool done_ = false;
};

ITypeInfo* TestTypeInfo(REFGUID id) {
  // Loaded once, at the first call, from the type library in the running executable, and without
  // registering it. If loading fails the pointer stays null, the function returns null, and
  // GetTypeInfo then answers E_NOTIMPL.
  static ComPtr<ITypeLib> library = [] {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    ComPtr<ITypeLib> loaded;
    ::LoadTypeLibEx(path, REGKIND_NONE, &loaded);
    return loaded;
  }();
  ITypeInfo* info = nullptr;
  if (library) library->GetTypeInfoOfGuid(id, &info);
  return info;
}

// Visual LISP as far as the bridge reaches it: ActiveDocument, Functions, Item, funcall.
IDispatch* MakeVisualLisp() {
  // "read" does not evaluate anything: it wraps the text in an object, which the caller has to
  // pass on to "eval".
  auto* function_read = new FakeDispatch();
  function_read->AddMember(L"funcall", [](const FakeArguments& a) {
    auto* expression = new FakeDispatch();
    const std::string text = a.Text(0);
    expression->AddProperty(L"Text", [text] { return Variant::Text(text); });
    return Object(expression);
  });
  auto* function_eval = new FakeDispatch();
  function_eval->AddMember(L"funcall", [](const FakeArguments& a) {
    ComPtr<IDispatch> expression = ToDispatch(a.At(0));
    if (!expression) Refuse("eval takes an expression");
    DispatchObject read(expression.Get());
    // The result is the text with "=" in front, so "(SigFunc1)" gives "=(SigFunc1)" and a test can
    // see that the expression went through both steps.
    return Variant::Text("=" + read.GetProperty("Text").AsText());
  });
  // Each object is adopted as soon as it is complete and captured by the handler of the next one
  // out. The chain from application over document to functions thus owns its parts and is freed
  // with its outermost object.
  ComPtr<IDispatch> read = Adopt<IDispatch>(function_read);
  ComPtr<IDispatch> eval = Adopt<IDispatch>(function_eval);
  auto* functions = new FakeDispatch();
  functions->AddMember(L"Item", [read, eval](const FakeArguments& a) {
    const std::string name = a.Text(0);
    if (name != "read" && name != "eval") Refuse("no function " + name);
    return Variant::Dispatch(name == "read" ? read.Get() : eval.Get());
  });
  ComPtr<IDispatch> held_functions = Adopt<IDispatch>(functions);
  auto* document = new FakeDispatch();
  document->AddProperty(L"Functions", [held_functions] { return Variant::Dispatch(held_functions.Get()); });
  ComPtr<IDispatch> held_document = Adopt<IDispatch>(document);
  auto* visual_lisp = new FakeDispatch();
  visual_lisp->AddProperty(L"ActiveDocument", [held_document] { return Variant::Dispatch(held_document.Get()); });
  return visual_lisp;
}

class FakeApplication final : public FakeDispatch, public IConnectionPointContainer {
 public:
  // The handlers capture this without counting it. They live inside the object, so the pointer
  // cannot outlast it, and a counted one would keep the object from ever being freed.
  explicit FakeApplication(FakeDrawing& drawing) : point_(this) {
    type_info_ = Adopt(TestTypeInfo(kApplicationTypeId));
    AddProperty(L"Caption", [&drawing] {
      if (drawing.caption_fails) throw FakeFailure{E_ACCESSDENIED, "Zugriff verweigert"};
      return Variant::Text(drawing.caption);
    });
    AddProperty(L"Version", [&drawing] { return Variant::Text(drawing.version); });
    AddProperty(L"ActiveDocument", [this, &drawing] {
      if (!drawing.has_document) throw FakeFailure{static_cast<HRESULT>(0x80040005), "Keine Zeichnung geöffnet"};
      return Object(new FakeDocument(drawing, this));
    });
    AddMember(L"ZoomExtents", [&drawing](const FakeArguments&) {
      ++drawing.zooms;
      return Variant();
    });
    AddMember(L"ZoomWindow", [&drawing](const FakeArguments& a) {
      // Both corners are read only to refuse wrongly typed points; what is recorded is the number
      // of zooms.
      ReadPoint(a.At(0));
      ReadPoint(a.At(1));
      ++drawing.zooms;
      return Variant();
    });
    AddMember(L"GetInterfaceObject", [&drawing](const FakeArguments& a) -> Variant {
      // Noted before the check below, so a refused request is counted as well.
      drawing.interface_requests.push_back(a.Text(0));
      if (!drawing.has_visual_lisp) {
        throw FakeFailure{REGDB_E_CLASSNOTREG, "Problem beim Laden der Anwendung " + a.Text(0)};
      }
      return Object(MakeVisualLisp());
    });
  }

  // Only the container interface is answered here, as FakeDispatch knows nothing of it; all other
  // ids go to the base class.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(this);
      AddRef();
      return S_OK;
    }
    return FakeDispatch::QueryInterface(riid, object);
  }
  // Both bases declare AddRef and Release. These overrides lead both to the single count in
  // FakeDispatch, so a reference taken through one interface can be released through the other.
  ULONG STDMETHODCALLTYPE AddRef() override { return FakeDispatch::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return FakeDispatch::Release(); }
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
    *points = new FakeEnumPoints(&point_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (riid != kEventsId) return CONNECT_E_NOCONNECTION;
    *point = &point_;
    point_.AddRef();
    return S_OK;
  }

  bool FireBeginQuit() {
    // One variable serves all sinks in turn, so a later sink finds what an earlier one wrote, and
    // the last value written decides.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    auto sinks = point_.sinks_;  // a sink may disconnect while it handles the event
    for (auto& [cookie, sink] : sinks) {
      VARIANT argument;
      // Passed by reference, so a sink writes its answer directly into cancel. The result of
      // Invoke is not looked at; a sink that fails without writing leaves the value as it was.
      argument.vt = VT_BYREF | VT_BOOL;
      argument.pboolVal = &cancel;
      DISPPARAMS parameters{&argument, nullptr, 1, 0};
      sink->Invoke(kBeginQuitId, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    }
    return cancel != VARIANT_FALSE;
  }
  size_t Sinks() const { return point_.sinks_.size(); }

 protected:
  ITypeInfo* TypeInformation() override { return type_info_.Get(); }

 private:
  FakeConnectionPoint point_;
  ComPtr<ITypeInfo> type_info_;
};

}  // namespace

std::shared_ptr<FakeEntity> FakeDrawing::AddEntity(FakeEntity entity) {
  // Replaces any handle passed in. The number follows the count of entities, 100 for the first and
  // 101 for the second, and stays unique as long as entities are only added.
  entity.handle = std::to_string(100 + entities.size());
  entities.push_back(std::make_shared<FakeEntity>(std::move(entity)));
  return entities.back();
}

std::shared_ptr<FakeEntity> FakeDrawing::AddPolyline(const std::string& layer, std::vector<double> coordinates) {
  FakeEntity e;
  e.object_name = "AcDbPolyline";
  e.layer = layer;
  e.coordinates = std::move(coordinates);
  return AddEntity(std::move(e));
}

std::shared_ptr<FakeEntity> FakeDrawing::AddLabel(const std::string& block, host::Point3 at, const std::string& tag,
                                                  const std::string& text) {
  FakeEntity attribute;
  attribute.object_name = "AcDbAttribute";
  attribute.tag = tag;
  attribute.text = text;
  // The attribute is not in the entity list and gets no handle from AddEntity. It takes the number
  // of entities before its block is added, so a label placed after one polyline has the attribute
  // handle "A1".
  attribute.handle = "A" + std::to_string(entities.size());
  FakeEntity e;
  e.object_name = "AcDbBlockReference";
  e.layer = "BESCHRIFTUNG";
  e.block_name = block;
  e.insertion = at;
  e.attributes.push_back(std::make_shared<FakeEntity>(std::move(attribute)));
  return AddEntity(std::move(e));
}

IDispatch* MakeFakeApplication(FakeDrawing& drawing) { return new FakeApplication(drawing); }

IDispatch* MakeFakeEntity(FakeDrawing& drawing, const std::shared_ptr<FakeEntity>& entity) {
  return new FakeEntityObject(drawing, entity);
}

// The cast is unchecked: the pointer must come from MakeFakeApplication, and any other object
// would give undefined behaviour. The same holds for ConnectedSinks.
bool FireBeginQuit(IDispatch* application) { return static_cast<FakeApplication*>(application)->FireBeginQuit(); }

size_t ConnectedSinks(IDispatch* application) { return static_cast<FakeApplication*>(application)->Sinks(); }

}  // namespace zav::win::testing
