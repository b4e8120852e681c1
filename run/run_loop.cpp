#include "run/run_loop.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/errors.h"
#include "common/skip_and_continue.h"
#include "common/text.h"
#include "geometry/outline_vertices.h"
#include "run/area_value.h"
#include "run/present_markers.h"
#include "run/selection_queries.h"

namespace zav {
namespace {

constexpr const char* kTempUcsName = "ZAV_TempUCS";
// References are shrunk about their insertion points for the run, so that a label is found by
// the point it stands on even when its graphics reach beyond the outline.
constexpr double kShrinkFactor = 0.001;
constexpr double kRestoreFactor = 1000.0;
// Segmented outlines are begun on the host in blocks of this many, in loop order: enough to keep
// the workers busy, few enough that a block's AutoLISP texts stay small.
constexpr int32_t kOutlinesPerBlock = 256;

// A named set that GetSelectionSet could not provide fails the statement that needs it.
host::SelectionSet& Held(const std::shared_ptr<host::SelectionSet>& set) {
  if (!set) throw HostError(host_error::kNotFound, "selection set missing");
  return *set;
}

class Run {
 public:
  Run(const RunParameters& parameters, const RunChoices& choices, RunObserver* observer,
      host::HostDocument& document, const std::shared_ptr<host::HostApplication>& lisp_application)
      : parameters_(parameters),
        choices_(choices),
        observer_(observer),
        document_(document),
        lisp_application_(lisp_application),
        uses_deductions_(!Trim(parameters.PolygonLayerAbzugsflaechen).empty()),
        deduction_filter_(LayerFilter(ToUpper(parameters.PolygonLayerAbzugsflaechen))) {}

  void Execute() {
    SetUp();
    for (int32_t i = 0; i < outline_count_; ++i) {
      if (parameters_.CalcSegmentierung && (!working_ || i == working_->end())) EvaluateAhead(i);
      bool has_polygon = ProcessOutline(i);
      if (observer_) observer_->OutlineDone(i, outline_count_, has_polygon);
    }
    TearDown();
  }

 private:
  void SetUp() {
    saved_ucs_ = mode_.Value([&] { return document_.ActiveUCS(); }).value_or(nullptr);
    mode_.Step([&] { document_.SetActiveUCS(CreateTempUCS(document_, kTempUcsName)); });
    application_ = mode_.Value([&] { return document_.Application(); }).value_or(nullptr);
    ZoomExtents();
    outlines_ = GetSelectionSet(document_, "OutLines", true);
    window_ = GetSelectionSet(document_, "IslandLinesWindow", true);
    crossing_ = GetSelectionSet(document_, "IslandLinesCrossing", true);
    labels_ = GetSelectionSet(document_, "Labels", true);
    if (SelectBlocksByName(labels_, parameters_.BlName, true) > 0) {
      shrunk_ = ScaleBlocks(*labels_, kShrinkFactor);
    }
    if (choices_.SkipPresentMarkers) present_.Gather(markers_ = GetSelectionSet(document_, "Markers", true));
    outline_count_ = SelectByLayer(outlines_, parameters_.PolygonLayer);
    if (observer_) observer_->OutlinesFound(std::max(outline_count_, 0));
  }

  // Member i of the outline set as the loop begins it: the member (none when it could not be
  // had), the handle for the observer and, segmented, the outline's polygon.
  struct Begun {
    std::shared_ptr<host::Entity> member;
    std::optional<std::string> handle;  // of a lightweight polyline, when someone looks on
    VertexList polygon;
  };

  Begun Begin(int32_t i) {
    Begun begun;
    begun.member = mode_.Value([&] { return outlines_->Item(i); }).value_or(nullptr);
    // The handle is asked for only when someone looks on.
    if (observer_ && dynamic_cast<host::LwPolyline*>(begun.member.get())) {
      begun.handle = mode_.Value([&] { return begun.member->Handle(); }).value_or("");
    }
    return begun;
  }

  // A block of members begun ahead, segmented: their units evaluating on the host meanwhile.
  struct Block {
    int32_t first = 0;
    std::vector<Begun> begun;
    std::optional<BegunSegmentation> segmentation;
    int32_t end() const { return first + static_cast<int32_t>(begun.size()); }
  };

  // Begins the members from `first` on, a block of them, and hands their units to the host: the
  // host's calls for each on this thread, the AutoLISP in one request. Each polygon is told to
  // the observer as soon as it is read.
  Block BeginBlock(int32_t first) {
    Block block{first, {}, std::nullopt};
    const int32_t end = std::min(outline_count_, first + kOutlinesPerBlock);
    std::vector<std::optional<std::vector<std::string>>> units;
    for (int32_t i = first; i < end; ++i) {
      Begun& begun = block.begun.emplace_back(Begin(i));
      auto* outline = dynamic_cast<host::LwPolyline*>(begun.member.get());
      units.push_back(outline ? SegmentationUnit(*outline, parameters_.SplineSegDist) : std::nullopt);
    }
    BegunSegmentation::EachPolygon each;
    if (observer_) each = [observer = observer_, first](size_t k, const VertexList& polygon) {
      observer->PolygonAhead(first + static_cast<int32_t>(k), polygon);
    };
    block.segmentation.emplace(lisp_application_, std::move(units), std::move(each));
    return block;
  }

  // Makes the members from `first` on, the block begun on the host (or else one begun now), the
  // ones the loop works on, each polygon taken as the loop reaches it; and begins the block after
  // them at once, so that the host takes it up as soon as it is through with this one.
  void EvaluateAhead(int32_t first) {
    working_.reset();
    working_.emplace(evaluating_ && evaluating_->first == first ? std::move(*evaluating_) : BeginBlock(first));
    evaluating_.reset();
    if (working_->end() < outline_count_) evaluating_.emplace(BeginBlock(working_->end()));
  }

  // Member i of the block the loop works on, with its segmented polygon: waits for the host until
  // the polygon is read.
  Begun TakeAhead(int32_t i) {
    const auto k = static_cast<size_t>(i - working_->first);
    Begun begun = std::move(working_->begun[k]);
    begun.polygon = working_->segmentation->Take(k);
    return begun;
  }

  // Whether member i of the outline set gave a polygon.
  bool ProcessOutline(int32_t i) {
    Begun begun = parameters_.CalcSegmentierung ? TakeAhead(i) : Begin(i);
    if (begun.member && observer_) observer_->OutlineBegun(i, *begun.member);
    auto outline = std::dynamic_pointer_cast<host::LwPolyline>(begun.member);
    if (!outline) return false;
    if (begun.handle) observer_->OutlineStarted(*begun.handle);
    VertexList polygon = parameters_.CalcSegmentierung
                             ? std::move(begun.polygon)
                             : GetOutlineVertices(document_, lisp_application_, *outline, false, 0.0);
    if (observer_) observer_->OutlinePolygon(polygon);
    // A failure here leaves the outline's labels or its value in doubt: then nothing is
    // written for it, rather than a wrong value or a value into another outline's labels.
    SkipAndContinue labels_doubt, deductions_doubt;
    SkipAndContinue& deduction_sets = uses_deductions_ ? deductions_doubt : mode_;
    labels_doubt.Step([&] { Held(labels_).Clear(); });
    deduction_sets.Step([&] { Held(window_).Clear(); });
    deduction_sets.Step([&] { Held(crossing_).Clear(); });
    if (polygon.size() / 3 <= 2) return false;

    mode_.Step([&] {
      host::BoundingBox box = outline->GetBoundingBox();
      if (application_) application_->ZoomWindow(box.min, box.max);
    });
    int32_t label_count = labels_doubt.Value([&] {
      return SelectBlocksInPolygon(Held(labels_), parameters_.BlName, polygon);
    }).value_or(0);
    double deductions = uses_deductions_ ? Deductions(*outline, polygon, deductions_doubt) : 0.0;
    if (!labels_doubt.Failed() && !deductions_doubt.Failed() && label_count > 0) {
      WriteLabels(*outline, label_count, deductions);
    }
    return true;
  }

  // The sum of the areas of the deduction polylines wholly inside the outline; those crossing its
  // boundary get a marker copy instead. Failures that leave the sum in doubt go to `doubt`.
  double Deductions(host::LwPolyline& outline, const VertexList& polygon, SkipAndContinue& doubt) {
    // The window set holds what is subtracted: wholly inside, or also touching from inside.
    const int inside_mode = choices_.SubtractTouching ? host::kSelectCoveredByPolygon : host::kSelectWindowPolygon;
    doubt.Step([&] { Held(window_).SelectByPolygon(inside_mode, polygon, deduction_filter_); });
    doubt.Step([&] { Held(crossing_).SelectByPolygon(host::kSelectCrossingPolygon, polygon, deduction_filter_); });
    int32_t candidates = doubt.Value([&] { return Held(crossing_).Count(); }).value_or(0);
    if (doubt.Failed() || candidates <= 0) return 0.0;
    auto outline_handle = doubt.Value([&] { return outline.Handle(); });
    auto inside = doubt.Value([&] { return WindowHandles(); });
    if (!outline_handle || !inside) return 0.0;

    double sum = 0.0;
    for (int32_t c = 0; c < candidates; ++c) {
      doubt.Step([&] {
        auto candidate = std::dynamic_pointer_cast<host::LwPolyline>(crossing_->Item(c));
        if (!candidate) return;
        std::string handle = candidate->Handle();
        if (handle == *outline_handle) return;  // an outline never deducts itself
        if (std::binary_search(inside->begin(), inside->end(), handle)) {
          double area = candidate->Area();
          sum += area;
          if (observer_) observer_->DeductionSubtracted(handle, area);
        } else {
          Mark(*candidate, handle);
        }
      });
    }
    return sum;
  }

  // The handles of the window set, sorted: read once per outline rather than once per candidate.
  std::vector<std::string> WindowHandles() {
    host::SelectionSet& window = Held(window_);
    int32_t count = window.Count();
    std::vector<std::string> handles;
    handles.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t w = 0; w < count; ++w) handles.push_back(window.Item(w)->Handle());
    std::sort(handles.begin(), handles.end());
    return handles;
  }

  // Adds a red, heavy copy of a deduction polyline that crosses the outline, unless asked to
  // leave it out where an identical one was in the drawing before the run. Copies this run adds
  // do not count: a deduction crossing two outlines is marked for each, as in the dialog's run.
  void Mark(host::LwPolyline& candidate, const std::string& handle) {
    if (choices_.SkipPresentMarkers) {
      auto present = mode_.Value([&] { return present_.Find(candidate); });
      if (present && *present) {
        if (observer_) observer_->MarkerPresent(handle, **present);
        return;
      }
    }
    auto copy = mode_.Value([&] { return candidate.Copy(); }).value_or(nullptr);
    if (!copy) return;
    mode_.Step([&] { copy->SetLayer(kMarkerLayer); });
    mode_.Step([&] { copy->Setcolor(kMarkerColor); });
    mode_.Step([&] { copy->SetLineweight(kMarkerLineweight); });
    mode_.Step([&] { copy->Update(); });
    auto copy_handle = observer_ ? mode_.Value([&] { return copy->Handle(); }) : std::nullopt;
    if (observer_) observer_->MarkerAdded(handle, copy_handle.value_or(""));
  }

  void WriteLabels(host::LwPolyline& outline, int32_t label_count, double deductions) {
    auto area = mode_.Value([&] { return outline.Area(); });
    if (!area) return;
    double value = (*area - deductions) * choices_.AreaFactor;
    if (observer_) observer_->ValueComputed(value);
    for (int32_t b = 0; b < label_count; ++b) {
      mode_.Step([&] {
        auto reference = std::dynamic_pointer_cast<host::BlockReference>(labels_->Item(b));
        if (!reference) return;
        if (observer_) observer_->LabelFound(*reference);
        WriteValueToAttribute(*reference, value, parameters_, observer_);
      });
    }
  }

  void TearDown() {
    ScaleBlocks(shrunk_, kRestoreFactor);
    shrunk_.Clear();
    outlines_.reset();
    labels_.reset();
    if (saved_ucs_) mode_.Step([&] { document_.SetActiveUCS(saved_ucs_); });
    mode_.Step([&] { document_.SelectionSets()->Item("OutLines")->Delete(); });
    mode_.Step([&] { document_.SelectionSets()->Item("Labels")->Delete(); });
    if (markers_) mode_.Step([&] { markers_->Delete(); });
    markers_.reset();
    ZoomExtents();
    saved_ucs_.reset();
    mode_.Clear();
  }

  void ZoomExtents() {
    if (application_) mode_.Step([&] { application_->ZoomExtents(); });
  }

  const RunParameters& parameters_;
  const RunChoices& choices_;
  RunObserver* observer_;
  host::HostDocument& document_;
  const std::shared_ptr<host::HostApplication>& lisp_application_;
  const bool uses_deductions_;
  const host::SelectionFilter deduction_filter_;

  SkipAndContinue mode_;  // the run's own error mode: a failing statement is passed over
  std::shared_ptr<host::Ucs> saved_ucs_;
  std::shared_ptr<host::HostApplication> application_;
  std::shared_ptr<host::SelectionSet> outlines_, window_, crossing_, labels_;
  std::shared_ptr<host::SelectionSet> markers_;  // only to gather the present markers
  PresentMarkers present_;
  ScaledReferences shrunk_;
  int32_t outline_count_ = 0;
  // Segmented.
  std::optional<Block> working_;     // the block the loop works on
  std::optional<Block> evaluating_;  // the block after it, begun on the host
};

}  // namespace

void ProcessOutlines(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                     const RunParameters& parameters, RunObserver* observer, const RunChoices& choices) {
  Run(parameters, choices, observer, document, application).Execute();
}

std::shared_ptr<host::Ucs> CreateTempUCS(host::HostDocument& document, const std::string& name) {
  return document.UserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, name);
}

ScaledReferences ScaleBlocks(host::SelectionSet& set, double factor) {
  SkipAndContinue mode;  // a failing member is skipped
  ScaledReferences scaled;
  int32_t count = mode.Value([&] { return set.Count(); }).value_or(0);
  scaled.Reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    mode.Step([&] {
      auto reference = std::dynamic_pointer_cast<host::BlockReference>(set.Item(i));
      if (!reference) return;
      host::Point3 base = reference->InsertionPoint();
      reference->ScaleEntity(base, factor);
      scaled.Add(reference, base);
      reference->Update();
    });
  }
  return scaled;
}

void ScaleBlocks(const ScaledReferences& references, double factor) {
  SkipAndContinue mode;  // a failing reference is skipped
  references.ForEach([&](host::BlockReference& reference, const host::Point3& base) {
    mode.Step([&] {
      reference.ScaleEntity(base, factor);
      reference.Update();
    });
  });
}

}  // namespace zav
