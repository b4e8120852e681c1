// The system's view of the drawing editor's automation objects: the members the run, the
// dialog and the picks rely on. Objects are shared references; a caller releases one by
// dropping it. Every member may fail and then throws HostError with the host's number.
// Type tests are dynamic casts: an Entity that is a LwPolyline, BlockReference or Attribute.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/value.h"
#include "host/automation.h"

namespace zav::host {

using Point3 = std::array<double, 3>;

class HostApplication;
class HostDocument;
class Utility;
class SelectionSets;
class SelectionSet;
class UcsCollection;
class Ucs;
class Entity;
class LwPolyline;
class BlockReference;
class Attribute;

// Coordinate systems of TranslateCoordinates.
inline constexpr int kWorldCoordinates = 0;
inline constexpr int kObjectCoordinates = 4;

// Selection modes.
inline constexpr int kSelectAll = 5;            // Select: every object passing the filter
inline constexpr int kSelectWindowPolygon = 6;  // SelectByPolygon: wholly inside
inline constexpr int kSelectCrossingPolygon = 7;  // SelectByPolygon: inside or crossing
// SelectByPolygon: inside or touching the boundary from inside, nothing outside. Not a mode of
// the drawing editor's own, which refuses it; the embedded editor answers it for the command
// line's choice to subtract touching deductions (RunChoices::SubtractTouching).
inline constexpr int kSelectCoveredByPolygon = 1007;

// Two parallel arrays: DXF group codes (0 type, 2 block name, 8 layer) and their values.
struct SelectionFilter {
  std::vector<int16_t> types;
  std::vector<Value> values;
};

// The events of the host application that the dialog receives.
class ApplicationEvents {
 public:
  virtual ~ApplicationEvents() = default;
  virtual void BeginQuit(bool& Cancel) = 0;
  virtual void SysVarChanged(const std::string& SysvarName, const Value& newVal) = 0;
};

// Holds an event connection; dropping it disconnects.
using EventConnection = std::shared_ptr<void>;

class HostApplication {
 public:
  virtual ~HostApplication() = default;
  virtual std::shared_ptr<HostDocument> ActiveDocument() = 0;  // fails when there is none
  virtual std::string Caption() = 0;                           // the main window's title
  virtual std::string Version() = 0;                           // e.g. "17.0s (LMS Tech)"
  virtual std::shared_ptr<Automation> GetInterfaceObject(const std::string& ProgID) = 0;
  virtual void ZoomExtents() = 0;
  virtual void ZoomWindow(const Point3& LowerLeft, const Point3& UpperRight) = 0;
  // The sink receives BeginQuit and SysVarChanged until the connection is dropped.
  // The host keeps no ownership of the sink: it must outlive the connection.
  virtual EventConnection ConnectEvents(ApplicationEvents& sink) = 0;
};

class HostDocument {
 public:
  virtual ~HostDocument() = default;
  virtual std::shared_ptr<host::Utility> Utility() = 0;
  virtual std::shared_ptr<host::SelectionSets> SelectionSets() = 0;
  virtual std::shared_ptr<UcsCollection> UserCoordinateSystems() = 0;
  virtual std::shared_ptr<Ucs> ActiveUCS() = 0;
  virtual void SetActiveUCS(const std::shared_ptr<Ucs>& ucs) = 0;
  virtual std::shared_ptr<HostApplication> Application() = 0;
};

struct EntityPick {
  std::shared_ptr<Entity> object;
  Point3 point{};
};

struct SubEntityPick {
  std::shared_ptr<Entity> object;  // the innermost object under the pick
  Point3 point{};
  std::array<double, 16> matrix{};                // 4x4, row-major: nested object to world
  std::vector<std::shared_ptr<Entity>> context;   // containers, innermost first
};

class Utility {
 public:
  virtual ~Utility() = default;
  // Lets the user pick one object; fails when the pick is cancelled or empty.
  virtual EntityPick GetEntity(const std::string& Prompt) = 0;
  virtual SubEntityPick GetSubEntity(const std::string& Prompt) = 0;
  virtual void Prompt(const std::string& Message) = 0;  // written to the command line
  virtual Point3 TranslateCoordinates(const Point3& point, int From, int To, bool Displacement,
                                      const Point3& OCSNormal) = 0;
};

class SelectionSets {
 public:
  virtual ~SelectionSets() = default;
  virtual std::shared_ptr<SelectionSet> Item(const std::string& Name) = 0;  // fails when absent
  virtual std::shared_ptr<SelectionSet> Add(const std::string& Name) = 0;   // fails when present
  virtual int32_t Count() = 0;
};

class SelectionSet {
 public:
  virtual ~SelectionSet() = default;
  virtual std::string Name() = 0;
  // Mode 5 with both corner points left out: every object of the drawing passing the filter.
  virtual void Select(int Mode, const SelectionFilter& filter) = 0;
  // Modes 6 and 7; the points are a VertexList (x, y, z per point, world coordinates).
  virtual void SelectByPolygon(int Mode, const std::vector<double>& PointsList,
                               const SelectionFilter& filter) = 0;
  virtual void Clear() = 0;   // empties the set
  virtual void Delete() = 0;  // removes the set from the collection
  virtual int32_t Count() = 0;
  virtual std::shared_ptr<Entity> Item(int32_t Index) = 0;
};

class Ucs {
 public:
  virtual ~Ucs() = default;
  virtual std::string Name() = 0;
};

class UcsCollection {
 public:
  virtual ~UcsCollection() = default;
  virtual std::shared_ptr<Ucs> Add(const Point3& Origin, const Point3& XAxisPoint,
                                   const Point3& YAxisPoint, const std::string& Name) = 0;
};

struct BoundingBox {
  Point3 min{};
  Point3 max{};
};

class Entity {
 public:
  virtual ~Entity() = default;
  virtual std::string Handle() = 0;
  virtual std::string ObjectName() = 0;  // "AcDbPolyline", "AcDbBlockReference", ...
  virtual std::string Layer() = 0;
  virtual void SetLayer(const std::string& layer) = 0;
  virtual int32_t color() = 0;
  virtual void Setcolor(int32_t color) = 0;
  virtual int32_t Lineweight() = 0;
  virtual void SetLineweight(int32_t lineweight) = 0;
  virtual std::shared_ptr<Entity> Copy() = 0;  // a new entity, placed after the original
  virtual void ScaleEntity(const Point3& BasePoint, double ScaleFactor) = 0;
  virtual void Update() = 0;
  virtual BoundingBox GetBoundingBox() = 0;  // world coordinates
};

class LwPolyline : public virtual Entity {
 public:
  virtual std::vector<double> Coordinates() = 0;  // x0, y0, x1, y1, ... in object coordinates
  // The number of vertices: a host that keeps them can say so without handing out the points.
  virtual int32_t VertexCount() { return static_cast<int32_t>(Coordinates().size() / 2); }
  virtual double Elevation() = 0;
  virtual Point3 Normal() = 0;
  virtual bool Closed() = 0;
  virtual double GetBulge(int32_t Index) = 0;
  virtual double Area() = 0;  // square drawing units, arcs included, open ones as if closed
};

class BlockReference : public virtual Entity {
 public:
  virtual Point3 InsertionPoint() = 0;
  virtual std::string Name() = 0;
  virtual bool HasAttributes() = 0;
  virtual std::vector<std::shared_ptr<Attribute>> GetAttributes() = 0;
};

class Attribute : public virtual Entity {
 public:
  virtual std::string TagString() = 0;
  virtual std::string TextString() = 0;
  virtual void SetTextString(const std::string& text) = 0;
};

}  // namespace zav::host
