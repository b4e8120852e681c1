// What a run tells its observer, and that without one it does the same work with no extra calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_fixture.h"

namespace zav::testing {
namespace {

// Turns each callback into one line of text, kept in arrival order, so that a single vector
// comparison checks which calls came, with what values and in what sequence.
class Recorder : public RunObserver {
 public:
  void OutlinesFound(int32_t count) override { log.push_back("found " + std::to_string(count)); }
  void OutlineDone(int32_t index, int32_t count, bool has_polygon) override {
    log.push_back("done " + std::to_string(index) + "/" + std::to_string(count) + (has_polygon ? " polygon" : ""));
  }
  void OutlineStarted(const std::string& handle) override { log.push_back("outline " + handle); }
  void AttributeWritten(const std::string& reference, const std::string& attribute, const std::string& tag,
                        const std::string& old_text, const std::string& new_text) override {
    log.push_back("written " + reference + "/" + attribute + " " + tag + " '" + old_text + "' '" + new_text + "'");
  }
  void AttributeKept(const std::string& reference, const std::string& tag, const std::string& text) override {
    log.push_back("kept " + reference + " " + tag + " '" + text + "'");
  }
  void DeductionSubtracted(const std::string& handle, double area) override {
    // std::to_string writes a double with six decimals, so an area of 100 reads 100.000000.
    log.push_back("deducted " + handle + " " + std::to_string(area));
  }
  void MarkerAdded(const std::string& source, const std::string& copy) override {
    log.push_back("marked " + source + " by " + copy);
  }
  std::vector<std::string> log;
};

TEST(RunObserverTest, HearsEveryOutlineAndChange) {
  ParcelMap map;
  EntityId outline = map.Outline(0, 0, 100, 100);
  // The line counts among the three outlines found but gives no polygon: the log has "done 1/3"
  // for it with no "outline" entry before.
  map.build().Line("FLURST", {0, 0, 0}, {1, 1, 0});
  // Both corners coincide. Unlike the line, this one is announced with its handle, yet it ends
  // without a polygon too.
  EntityId degenerate = map.Outline(200, 0, 200, 0);
  EntityId inside = map.Deduction(10, 10, 20, 20);
  // Reaches past the east side at x = 100, so it is marked by a copy and its area is not
  // subtracted: the empty label gets 100 x 100 - 10 x 10 = 9900.
  EntityId crossing = map.Deduction(90, 10, 110, 20);
  EntityId empty = map.Label(50, 50);
  EntityId held = map.Label(60, 60, "x");
  Recorder recorder;
  map.Run(ParcelMap::Parameters(), &recorder);

  auto h = [&](EntityId e) { return map.drawing().HandleText(e); };
  // Stops the test unless exactly one copy was added, since the next line indexes the first.
  ASSERT_EQ(map.drawing().Changes().added_entities.size(), 1u);
  std::string copy = h(map.drawing().Changes().added_entities[0].entity);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{
                              "found 3",
                              "outline " + h(outline),
                              "deducted " + h(inside) + " 100.000000",
                              "marked " + h(crossing) + " by " + copy,
                              "written " + h(empty) + "/" + h(map.drawing().BlockReference(empty).attributes[0]) +
                                  " FLAECHE '' '9900,00'",
                              "kept " + h(held) + " FLAECHE 'x'",
                              "done 0/3 polygon",
                              "done 1/3",
                              "outline " + h(degenerate),
                              "done 2/3",
                          }));
}

TEST(RunObserverTest, WithoutObserverTheSameWorkAndNoHandleReads) {
  std::vector<std::string> texts[2];
  int handle_calls[2];
  // The loop value is both the switch for the observer and the index of the result slot: 0 runs
  // without, 1 with.
  for (int observed : {0, 1}) {
    ParcelMap map;
    map.Outline(0, 0, 100, 100);
    EntityId first = map.Label(50, 50);
    EntityId second = map.Label(70, 70, "x");
    Recorder recorder;
    map.Run(ParcelMap::Parameters(), observed ? &recorder : nullptr);
    texts[observed] = {map.Text(first), map.Text(second)};
    // Each round has its own map, so the count covers this round alone.
    handle_calls[observed] = map.application().Faults().Calls("Handle");
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(handle_calls[0], 0);  // no deduction candidates: handles are read only for the observer
  EXPECT_GT(handle_calls[1], 0);
}

}  // namespace
}  // namespace zav::testing
