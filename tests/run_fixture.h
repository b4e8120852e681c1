// A parcel map on the embedded drawing editor for the run's integration tests: outlines on
// "FLURST", deductions on "GEB", label block "PARZ" with the tags "FLAECHE" and "NR", and ways to
// read what a run left behind (attribute texts, marker copies, UCS, selection sets, sizes).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/builder.h"
#include "embedded/drawing.h"
#include "embedded/editor.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"
#include "run/run_parameters.h"

namespace zav::testing {

using embedded::EntityId;

// One map per test or per table case, opened in an editor of its own.
class ParcelMap {
 public:
  ParcelMap() : build_(*drawing_) { build_.LabelBlock("PARZ", {"FLAECHE", "NR"}); }
  ParcelMap(const ParcelMap&) = delete;
  ParcelMap& operator=(const ParcelMap&) = delete;
  ~ParcelMap() { ReleaseVLApplication(); }

  // The parameters of a plain run over the map, value texts without prefix and suffix.
  static RunParameters Parameters() {
    RunParameters parameters;
    parameters.PolygonLayer = "FLURST";
    parameters.PolygonLayerAbzugsflaechen = "GEB";
    parameters.BlName = "PARZ";
    parameters.AttTagString = "FLAECHE";
    parameters.ValuePrefix = "";
    parameters.ValueSuffix = "";
    return parameters;
  }

  EntityId Outline(double x0, double y0, double x1, double y1) {
    return build_.Rectangle("FLURST", x0, y0, x1, y1);
  }
  EntityId Deduction(double x0, double y0, double x1, double y1) {
    return build_.Rectangle("GEB", x0, y0, x1, y1);
  }
  EntityId Label(double x, double y, std::string area_text = "", double scale = 1, double rotation = 0) {
    embedded::InsertPlacement placement;
    placement.scale = {scale, scale, scale};
    placement.rotation = rotation;
    return build_.Insert("LABEL", "PARZ", {x, y, 0}, {{"FLAECHE", std::move(area_text)}, {"NR", "7"}},
                         placement);
  }

  // Opens the drawing in the editor.
  embedded::Document& Open() {
    if (!document_) document_ = application_->Open(drawing_);
    return *document_;
  }

  void Run(const RunParameters& parameters = Parameters(), RunObserver* observer = nullptr,
           const RunChoices& choices = {}) {
    ProcessOutlines(Open(), application_, parameters, observer, choices);
  }

  // The text of the reference's attribute with that tag.
  std::string Text(EntityId reference, const std::string& tag = "FLAECHE") const {
    for (EntityId attribute : drawing_->BlockReference(reference).attributes) {
      if (drawing_->Attribute(attribute).tag == tag) return drawing_->Attribute(attribute).text.str();
    }
    ADD_FAILURE() << "no attribute " << tag;
    return "";
  }

  // The copies the run added, as source handles; each checked to be a red, heavy copy on "0".
  std::vector<EntityId> MarkerSources() const {
    std::vector<EntityId> sources;
    for (const auto& added : drawing_->Changes().added_entities) {
      EXPECT_EQ(drawing_->LayerName(drawing_->LayerOf(added.entity)), "0");
      EXPECT_EQ(drawing_->Color(added.entity), 1);
      EXPECT_EQ(drawing_->Lineweight(added.entity), 200);
      EXPECT_EQ(drawing_->Kind(added.entity), embedded::EntityKind::kLwPolyline);
      sources.push_back(added.source);
    }
    return sources;
  }

  // Makes the host member fail (all classes' when unqualified), after `skip` good calls, `times`
  // times (-1: always).
  void Fail(std::string member, int skip = 0, int times = -1, bool out_of_memory = false) {
    embedded::FaultRule rule;
    rule.member = std::move(member);
    rule.skip = skip;
    rule.times = times;
    rule.out_of_memory = out_of_memory;
    application_->Faults().Add(rule);
  }

  // The host members called so far, by their qualified names.
  std::vector<std::string> CalledMembers() const { return application_->Faults().CalledMembers(); }

  bool HasSelectionSet(const std::string& name) {
    auto sets = Open().SelectionSets();
    try {
      sets->Item(name);
      return true;
    } catch (const HostError&) {
      return false;
    }
  }

  embedded::Drawing& drawing() { return *drawing_; }
  embedded::DrawingBuilder& build() { return build_; }
  embedded::Application& application() { return *application_; }
  std::shared_ptr<host::HostApplication> host_application() const { return application_; }

 private:
  std::shared_ptr<embedded::Drawing> drawing_ = std::make_shared<embedded::Drawing>();
  embedded::DrawingBuilder build_;
  std::shared_ptr<embedded::Application> application_ = embedded::Application::Create();
  std::shared_ptr<embedded::Document> document_;
};

}  // namespace zav::testing
