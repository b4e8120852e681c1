// Draws the entities of an embedded drawing with a QPainter: lines, polylines with their arcs,
// circles, arcs, texts and block references with their block's entities and their attribute
// texts, in the colour their layer or the reference gives them. Curves become chords a quarter of
// a device unit from the curve; texts below a readable height are counted and left out.
#pragma once

#include <QColor>
#include <QFont>
#include <QPolygonF>

#include "embedded/drawing.h"
#include "picture/device_map.h"
#include "picture/picture.h"

class QPainter;

namespace zav::picture {

struct EntityStyle {
  bool greyed = false;           // the drawing under a result
  bool black_attributes = false; // attribute texts stand out in black
  double device_per_mm = 3.78;   // line widths follow the lineweights
};

class EntityPainter {
 public:
  EntityPainter(QPainter& painter, const embedded::Drawing& drawing, const DeviceMap& device,
                const EntityStyle& style, PaintStats& stats);

  // A model-space entity.
  void Paint(embedded::EntityId entity);
  // A polyline's path on the device (closed ones end at their first point again).
  QPolygonF PolylinePath(embedded::EntityId entity) const;
  QPointF DevicePoint(const embedded::Point3& world) const;

 private:
  struct Context {
    PlaneMap map;                  // from the container's coordinates to the device
    embedded::LayerId layer = 0;   // what layer "0" and by-block colours take inside a block
    int32_t color = 7;
    int32_t lineweight = -3;
    bool in_block = false;
    int depth = 0;
  };

  void PaintIn(embedded::EntityId entity, const Context& context);
  void PaintReference(embedded::EntityId reference, const Context& context);
  void PaintText(const std::string& text, const embedded::TextPlacement& placement, const Context& context,
                 const QColor& color);
  // Points of a polyline, circle or arc, appended to `path`.
  void AddPolyline(const embedded::PolylineData& polyline, const PlaneMap& map, QPolygonF& path) const;
  void AddArc(const PlaneMap& map, double cx, double cy, double r, double start, double sweep, QPolygonF& path) const;
  PlaneMap OcsMap(const embedded::Point3& normal, double elevation, const PlaneMap& container) const;
  // An entity's layer, colour index and lineweight after "0", by-layer and by-block are applied.
  struct Resolved {
    embedded::LayerId layer = 0;
    int32_t color = 7;
    int32_t lineweight = -3;
    bool shown = true;  // its layer is not switched off
  };
  Resolved Resolve(embedded::EntityId entity, const Context& context) const;
  // Whether the entity is drawn at all (its layer is not off), and in what colour and width.
  bool Style(embedded::EntityId entity, const Context& context, QColor& color, double& width) const;
  // `dashes`: the pen's dash pattern in device units (dash, gap, ...); empty draws a full line.
  void Stroke(const QPolygonF& path, const QColor& color, double width, const QVector<qreal>& dashes = {});
  // The entity's layer's linetype on the device; empty where it is continuous or too fine to see.
  QVector<qreal> Dashes(embedded::EntityId entity, const Context& context) const;

  QPainter& painter_;
  const embedded::Drawing& drawing_;
  const DeviceMap& device_;
  EntityStyle style_;
  PaintStats& stats_;
  QFont font_;
  double cap_height_ = 70;  // of the font at its size, in font units
  double descent_ = 20;
  embedded::LayerId layer_zero_ = 0;
};

}  // namespace zav::picture
