// The embedded editor through the host interface: selection sets and filters, coordinates,
// UCS, picks, the application and its events, entity members and fault injection.
#include "embedded/editor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "embedded/builder.h"

namespace zav::embedded {
namespace {

using host::SelectionFilter;

// Turns a host failure into its number and a normal return into 0. Exceptions of other types pass
// through and fail the test.
int32_t ErrorNumber(const std::function<void()>& call) {
  try {
    call();
  } catch (const HostError& e) {
    return e.Number();
  }
  return 0;
}

// A parcel map in miniature: two outlines on "Parzellen", a building on "Gebaeude", two labels
// and a circle.
class EditorTest : public ::testing::Test {
 protected:
  // The order of creation matters: an unfiltered selection is expected to return the entities in
  // this order. The outlines share the edge x = 10, and the circle lies inside the first one,
  // which the polygon test relies on. FLAECHE is an attribute tag of LABEL, so label_ carries an
  // attribute.
  EditorTest() : drawing_(std::make_shared<Drawing>()), builder_(*drawing_) {
    builder_.LabelBlock("LABEL", {"FLAECHE"});
    builder_.LabelBlock("OTHER", {"X"});
    outline_ = builder_.Rectangle("Parzellen", 0, 0, 10, 10);
    second_outline_ = builder_.Rectangle("Parzellen", 10, 0, 20, 10);
    building_ = builder_.Rectangle("Gebaeude", 2, 2, 4, 4);
    label_ = builder_.Insert("Beschriftung", "LABEL", {5, 5, 0}, {{"FLAECHE", ""}});
    other_ = builder_.Insert("Beschriftung", "OTHER", {15, 5, 0});
    circle_ = builder_.Circle("Parzellen", {5, 5, 0}, 1);
    app_ = Application::Create();
    document_ = app_->Open(drawing_);
  }

  std::shared_ptr<host::SelectionSet> NewSet(const std::string& name) {
    return document_->SelectionSets()->Add(name);
  }

  // Must stay before builder_, which binds to *drawing_; members are initialised in the order
  // declared.
  std::shared_ptr<Drawing> drawing_;
  DrawingBuilder builder_;
  EntityId outline_, second_outline_, building_, label_, other_, circle_;
  std::shared_ptr<Application> app_;
  std::shared_ptr<Document> document_;
};

// Follows one set from creation to deletion. Names match without regard to case, so "OUTLINES"
// collides with "OutLines" and "outlines" finds it.
TEST_F(EditorTest, SelectionSetCollectionRules) {
  auto sets = document_->SelectionSets();
  EXPECT_EQ(ErrorNumber([&] { sets->Item("OutLines"); }), host_error::kNotFound);
  auto set = sets->Add("OutLines");
  EXPECT_EQ(ErrorNumber([&] { sets->Add("OUTLINES"); }), host_error::kDuplicate);
  EXPECT_EQ(sets->Count(), 1);

  // A filter is two parallel lists, group codes and values; code 8 is the layer. Both outlines and
  // the circle lie on it, hence 3.
  set->Select(host::kSelectAll, {{8}, {"Parzellen"}});
  EXPECT_EQ(set->Count(), 3);
  // The same set by name, with its members; selecting again adds nothing twice.
  auto again = sets->Item("outlines");
  again->Select(host::kSelectAll, {{8}, {"Parzellen"}});
  EXPECT_EQ(again->Count(), 3);
  // Index 0 is the outline drawn first; with three members, 3 is the first index out of range.
  EXPECT_EQ(set->Item(0)->Handle(), drawing_->HandleText(outline_));
  EXPECT_EQ(ErrorNumber([&] { set->Item(3); }), host_error::kOutOfRange);

  set->Clear();
  EXPECT_EQ(again->Count(), 0);
  set->Delete();
  EXPECT_EQ(sets->Count(), 0);
  EXPECT_EQ(ErrorNumber([&] { sets->Item("OutLines"); }), host_error::kNotFound);
  EXPECT_NE(ErrorNumber([&] { again->Count(); }), 0);  // a deleted set is gone for all its holders
  auto fresh = sets->Add("OutLines");
  EXPECT_EQ(fresh->Count(), 0);
}

// Runs one set through a table of filters, then tries filters that must be refused. Several codes
// in one filter must all match.
TEST_F(EditorTest, FiltersByTypeBlockNameAndLayer) {
  struct Case {
    const char* name;
    SelectionFilter filter;
    std::vector<EntityId> expected;
  };
  // Code 0 is the entity type, 2 the block name, 8 the layer. Names are patterns without regard to
  // case: a comma separates alternatives and a leading ~ negates, so "~LABEL" among the inserts
  // leaves OTHER.
  const Case cases[] = {
      {"layer, other letter case", {{8}, {"PARZELLEN"}}, {outline_, second_outline_, circle_}},
      {"layer wildcard", {{8}, {"Geb*,Besch*"}}, {building_, label_, other_}},
      {"references of a block", {{0, 2}, {"INSERT", "label"}}, {label_}},
      {"block name wildcard", {{0, 2}, {"INSERT", "~LABEL"}}, {other_}},
      {"type", {{0}, {"LWPOLYLINE"}}, {outline_, second_outline_, building_}},
      {"type and layer", {{0, 8}, {"CIRCLE", "Parzellen"}}, {circle_}},
      {"unknown block", {{0, 2}, {"INSERT", "NONE"}}, {}},
      {"no filter", {}, {outline_, second_outline_, building_, label_, other_, circle_}},
  };
  auto set = NewSet("S");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Select adds to what the set holds, so the previous case's members must go first.
    set->Clear();
    set->Select(host::kSelectAll, c.filter);
    std::vector<EntityId> found;
    // Handles are turned back into ids; comparing the vectors checks the order as well as the
    // members.
    for (int32_t i = 0; i < set->Count(); ++i) found.push_back(*drawing_->FindByHandle(set->Item(i)->Handle()));
    EXPECT_EQ(found, c.expected);
  }
  // Refused in turn: two codes with one value, a group code that is not supported, a number where
  // the layer needs text, and a selection mode Select does not take.
  EXPECT_EQ(ErrorNumber([&] { set->Select(host::kSelectAll, {{8, 0}, {"P"}}); }), host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { set->Select(host::kSelectAll, {{62}, {"1"}}); }), host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { set->Select(host::kSelectAll, {{8}, {int32_t{1}}}); }), host_error::kTypeMismatch);
  EXPECT_EQ(ErrorNumber([&] { set->Select(2, {}); }), host_error::kInvalidArgument);
}

// The polygon is a flat list of x, y, z triples, here the four corners of the first outline. The
// building lies inside it too, but the layer filter keeps it out of both counts.
TEST_F(EditorTest, PolygonSelectionsThroughTheHost) {
  const std::vector<double> first_parcel = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
  auto window = NewSet("IslandLinesWindow");
  auto crossing = NewSet("IslandLinesCrossing");
  window->SelectByPolygon(host::kSelectWindowPolygon, first_parcel, {{8}, {"PARZELLEN"}});
  crossing->SelectByPolygon(host::kSelectCrossingPolygon, first_parcel, {{8}, {"PARZELLEN"}});
  EXPECT_EQ(window->Count(), 1);  // the circle; both outlines touch the polygon
  EXPECT_EQ(window->Item(0)->ObjectName(), "AcDbCircle");
  // The second outline counts because it shares the edge x = 10.
  EXPECT_EQ(crossing->Count(), 3);
  EXPECT_EQ(ErrorNumber([&] { window->SelectByPolygon(8, first_parcel, {}); }), host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { window->SelectByPolygon(6, {0, 0, 0, 1, 1, 0}, {}); }), host_error::kInvalidArgument);
}

// Carries points to the world and back. The algorithm takes world y as helper axis when the unit
// normal's x and y are both below 1/64 in size, and world z otherwise: 0.01 is below 0.0156, while
// (1,1,1) scales to 0.577.
TEST_F(EditorTest, TranslateCoordinatesByTheArbitraryAxisAlgorithm) {
  auto utility = document_->Utility();
  const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);
  struct Case {
    const char* name;
    Point3 normal;
    Point3 point;
    Point3 world;
  };
  const Case cases[] = {
      {"world normal", {0, 0, 1}, {32'500'000.125, 5'600'000.5, 3}, {32'500'000.125, 5'600'000.5, 3}},
      {"normal down: x and z turn", {0, 0, -1}, {32'500'000.125, 5'600'000.5, 3}, {-32'500'000.125, 5'600'000.5, -3}},
      // Ax = Wz x N = (-1,1,0)/sqrt2, Ay = N x Ax = (-1,-1,2)/sqrt6.
      {"normal (1,1,1)", {1, 1, 1}, {1, 2, 3},
       {-1 / r2 - 2 / r6 + 3 / r3, 1 / r2 - 2 / r6 + 3 / r3, 4 / r6 + 3 / r3}},
      // Near the world z axis the world y axis takes its place: Ax = Wy x N.
      {"normal near z", {0.01, 0, 1}, {1, 0, 0}, {1 / std::hypot(1, 0.01), 0, -0.01 / std::hypot(1, 0.01)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point3 world = utility->TranslateCoordinates(c.point, host::kObjectCoordinates, host::kWorldCoordinates,
                                                       false, c.normal);
    // The tolerance grows with the value: 1e-12 for small numbers, about 3.3e-5 for
    // 32,500,000.125, where neighbouring doubles already lie some 4e-9 apart and a fixed 1e-12
    // would demand exact equality.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(world[i], c.world[i], 1e-12 * std::max(1.0, std::abs(c.world[i])));
    const Point3 back = utility->TranslateCoordinates(world, host::kWorldCoordinates, host::kObjectCoordinates,
                                                      false, c.normal);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.point[i], 1e-12 * std::max(1.0, std::abs(c.point[i])));
  }
  // A double holds .125 at this size without loss, so turning the axis has to give the plain
  // negative.
  EXPECT_EQ(utility->TranslateCoordinates({32'500'000.125, 1, 0}, 4, 0, false, {0, 0, -1}),
            (Point3{-32'500'000.125, 1, 0}));  // exact, not merely close
  EXPECT_EQ(ErrorNumber([&] { utility->TranslateCoordinates({0, 0, 0}, 2, 0, false, {0, 0, 1}); }),
            host_error::kInvalidArgument);
}

TEST_F(EditorTest, UcsAddActivateAndRestore) {
  auto saved = document_->ActiveUCS();  // the world system
  EXPECT_EQ(saved->Name(), "");
  auto ucs_collection = document_->UserCoordinateSystems();
  auto temp = ucs_collection->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "ZAV_TempUCS");
  document_->SetActiveUCS(temp);
  EXPECT_EQ(document_->ActiveUCS()->Name(), "ZAV_TempUCS");
  // Adding a name that exists leaves one record, so repeated runs do not pile up UCSs.
  ucs_collection->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "ZAV_TempUCS");  // a second run
  EXPECT_EQ(drawing_->UcsCount(), 1u);
  document_->SetActiveUCS(saved);
  EXPECT_FALSE(document_->ActiveUcsId());

  // A moved UCS carries points to the world system.
  auto moved = ucs_collection->Add({100, 200, 0}, {100, 201, 0}, {99, 200, 0}, "TURNED");
  document_->SetActiveUCS(moved);
  // The three arguments of Add are points: origin (100,200), x axis towards (100,201), y axis
  // towards (99,200). So 1 along x is +1 in world y, and 2 along y is -2 in world x: (100-2,
  // 200+1) = (98,201).
  EXPECT_EQ(document_->Utility()->TranslateCoordinates({1, 2, 0}, 1, 0, false, {0, 0, 1}), (Point3{98, 201, 0}));
  // Both axis points lie on one line with the origin, so they span no plane.
  EXPECT_EQ(ErrorNumber([&] { ucs_collection->Add({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, "FLAT"); }),
            host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { ucs_collection->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "a*b"); }),
            host_error::kInvalidArgument);
  auto other_app = Application::Create();
  auto other_document = other_app->Open(std::make_shared<Drawing>());
  EXPECT_EQ(ErrorNumber([&] { other_document->SetActiveUCS(moved); }), host_error::kInvalidArgument);
}

// Six queued picks are used up in order by the calls below, and a seventh call meets the empty
// queue.
TEST_F(EditorTest, ScriptedPicks) {
  const EntityId attribute = drawing_->BlockReference(label_).attributes[0];
  const EntityId frame = drawing_->BlockEntities(*drawing_->FindBlock("LABEL"))[0];
  document_->QueuePick(ScriptedPick::Entity(building_, {3, 3, 0}));
  document_->QueuePick(ScriptedPick::Nested(attribute, label_));
  document_->QueuePick(ScriptedPick::Nested(attribute, label_));
  document_->QueuePick(ScriptedPick::Nested(frame, label_));
  document_->QueuePick(ScriptedPick::Nothing());
  document_->QueuePick(ScriptedPick::Cancel());
  auto utility = document_->Utility();

  EXPECT_EQ(document_->PendingPicks(), 6u);
  auto plain = utility->GetEntity("Objekt: ");
  EXPECT_EQ(document_->PendingPicks(), 5u);
  EXPECT_EQ(plain.object->Layer(), "Gebaeude");
  EXPECT_EQ(plain.point, (Point3{3, 3, 0}));
  // A plain pick of something nested takes the reference it is seen through.
  EXPECT_TRUE(std::dynamic_pointer_cast<host::BlockReference>(utility->GetEntity("Block: ").object));

  auto nested = utility->GetSubEntity("Attribut: ");
  auto picked_attribute = std::dynamic_pointer_cast<host::Attribute>(nested.object);
  ASSERT_TRUE(picked_attribute);
  EXPECT_EQ(picked_attribute->TagString(), "FLAECHE");
  // The context lists the references around the picked object; label_ is not itself nested in a
  // block, so there is one.
  ASSERT_EQ(nested.context.size(), 1u);
  EXPECT_EQ(nested.context[0]->Handle(), drawing_->HandleText(label_));

  auto geometry = utility->GetSubEntity("Attribut: ");
  EXPECT_FALSE(std::dynamic_pointer_cast<host::Attribute>(geometry.object));
  // The matrix is stored row by row, four entries each, so 3 and 7 hold the x and y shift.
  EXPECT_EQ(geometry.matrix[3], 5);  // block to world: moved to the insertion point (5,5)
  EXPECT_EQ(geometry.matrix[7], 5);

  // A click on empty space fails differently from Esc, so a caller can ask again after the first
  // and stop after the second. An empty queue without a source counts as Esc.
  EXPECT_EQ(ErrorNumber([&] { utility->GetEntity("x: "); }), host_error::kFailed);
  EXPECT_EQ(ErrorNumber([&] { utility->GetEntity("x: "); }), host_error::kCancelled);
  EXPECT_EQ(ErrorNumber([&] { utility->GetSubEntity("x: "); }), host_error::kCancelled);  // queue empty
  utility->Prompt("\r\nKein Element ausgewählt");
  // Prompts are logged even when the pick then fails, which is why "x: " stands there three times.
  EXPECT_EQ(document_->CommandLine(),
            "Objekt: Block: Attribut: Attribut: x: x: x: \r\nKein Element ausgewählt");
}

// Once the scripted picks are used up, the pick source answers, told the prompt and whether the
// pick may reach inside a block reference.
TEST_F(EditorTest, PickSourceAnswersAfterTheQueue) {
  const EntityId attribute = drawing_->BlockReference(label_).attributes[0];
  std::vector<std::pair<std::string, bool>> asked;
  document_->QueuePick(ScriptedPick::Entity(building_));
  document_->SetPickSource([&](const std::string& prompt, bool nested) {
    asked.emplace_back(prompt, nested);
    EXPECT_EQ(document_->CommandLine().substr(document_->CommandLine().size() - prompt.size()), prompt);
    return nested ? ScriptedPick::Nested(attribute, label_) : ScriptedPick::Cancel();
  });
  auto utility = document_->Utility();

  EXPECT_EQ(utility->GetEntity("Objekt: ").object->Layer(), "Gebaeude");  // from the queue
  EXPECT_EQ(ErrorNumber([&] { utility->GetEntity("Block: "); }), host_error::kCancelled);
  auto nested = std::dynamic_pointer_cast<host::Attribute>(utility->GetSubEntity("Attribut: ").object);
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->TagString(), "FLAECHE");
  // "Objekt: " is absent because the queued pick answered it; the flag is true for GetSubEntity
  // alone.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"Block: ", false}, {"Attribut: ", true}}));
}

TEST_F(EditorTest, EntityMembers) {
  auto outline = std::dynamic_pointer_cast<host::LwPolyline>(document_->EntityObject(outline_));
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->ObjectName(), "AcDbPolyline");
  EXPECT_EQ(outline->Coordinates(), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10}));
  EXPECT_TRUE(outline->Closed());
  EXPECT_DOUBLE_EQ(outline->Area(), 100);
  // Four vertices have the indices 0 to 3. Unlike Item of a selection set, a bad index gives
  // kInvalidArgument here.
  EXPECT_EQ(ErrorNumber([&] { outline->GetBulge(4); }), host_error::kInvalidArgument);
  const auto box = outline->GetBoundingBox();
  EXPECT_EQ(box.max, (Point3{10, 10, 0}));

  auto label = std::dynamic_pointer_cast<host::BlockReference>(document_->EntityObject(label_));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Name(), "LABEL");
  EXPECT_EQ(label->InsertionPoint(), (Point3{5, 5, 0}));
  ASSERT_TRUE(label->HasAttributes());
  auto attribute = label->GetAttributes().at(0);
  EXPECT_EQ(attribute->ObjectName(), "AcDbAttribute");
  attribute->SetTextString("F=100,00m²");
  EXPECT_EQ(attribute->TextString(), "F=100,00m²");

  // The marker copy of a crossing building.
  auto copy = document_->EntityObject(building_)->Copy();
  EXPECT_NE(copy->Handle(), drawing_->HandleText(building_));
  // Layer "0" can be used though the fixture draws nothing on it, while an unknown name further
  // down is refused rather than created.
  copy->SetLayer("0");
  copy->Setcolor(1);
  copy->SetLineweight(200);
  copy->Update();
  EXPECT_EQ(copy->Layer(), "0");
  EXPECT_EQ(copy->color(), 1);
  EXPECT_EQ(copy->Lineweight(), 200);
  EXPECT_EQ(ErrorNumber([&] { copy->SetLineweight(201); }), host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { copy->Setcolor(257); }), host_error::kInvalidArgument);
  EXPECT_EQ(ErrorNumber([&] { copy->SetLayer("No such layer"); }), host_error::kNotFound);
  EXPECT_EQ(document_->EntityObject(circle_)->ObjectName(), "AcDbCircle");
}

TEST_F(EditorTest, FaultInjection) {
  auto outline = std::dynamic_pointer_cast<host::LwPolyline>(document_->EntityObject(outline_));
  auto building = std::dynamic_pointer_cast<host::LwPolyline>(document_->EntityObject(building_));
  FaultInjector& faults = app_->Faults();

  // Skip 1 and times 1 let the first call through, fail the second and let the third through.
  faults.Add({.member = "LwPolyline.Area", .skip = 1, .times = 1});
  EXPECT_EQ(ErrorNumber([&] { outline->Area(); }), 0);
  EXPECT_EQ(ErrorNumber([&] { outline->Area(); }), host_error::kInjected);
  EXPECT_EQ(ErrorNumber([&] { outline->Area(); }), 0);
  faults.Clear();

  // Tied to one entity by its handle, so the outline still answers; number replaces the default
  // kInjected.
  faults.Add({.member = "Handle", .handle = drawing_->HandleOf(building_), .number = host_error::kFailed});
  EXPECT_EQ(ErrorNumber([&] { outline->Handle(); }), 0);
  EXPECT_EQ(ErrorNumber([&] { building->Handle(); }), host_error::kFailed);
  faults.Clear();

  faults.Add({.member = "SelectionSets.Add"});
  EXPECT_EQ(ErrorNumber([&] { NewSet("Labels"); }), host_error::kInjected);
  // The bare member name matches the check made as "Application.ActiveDocument".
  faults.Add({.member = "ActiveDocument"});
  EXPECT_EQ(ErrorNumber([&] { app_->ActiveDocument(); }), host_error::kInjected);

  // Counts include calls that failed and survive Clear: three for Area, although Clear ran twice
  // since.
  EXPECT_EQ(faults.Calls("LwPolyline.Area"), 3);
  EXPECT_EQ(faults.Calls("Handle"), 2);
  EXPECT_EQ(faults.Calls("Update"), 0);
}

TEST(Application, DocumentsVersionAndInterfaceObjects) {
  auto app = Application::Create();
  EXPECT_EQ(ErrorNumber([&] { app->ActiveDocument(); }), host_error::kNoActiveDocument);
  EXPECT_EQ(ErrorNumber([&] { app->ZoomExtents(); }), host_error::kNoActiveDocument);
  EXPECT_EQ(app->Version().substr(0, 2), "17");
  app->SetVersion("18.0s (LMS Tech)");
  EXPECT_EQ(app->Version(), "18.0s (LMS Tech)");

  auto first = app->Open(std::make_shared<Drawing>(), "first.dxf");
  auto second = app->Open(std::make_shared<Drawing>(), "second.dxf");
  EXPECT_EQ(app->ActiveDocument(), second);
  EXPECT_EQ(app->Caption(), "Drawing Editor - [second.dxf]");
  app->Activate(first);
  EXPECT_EQ(app->ActiveDocument(), first);
  EXPECT_EQ(first->Application(), app);
  app->Close(first);
  EXPECT_EQ(app->ActiveDocument(), second);

  struct Probe : host::Automation {
    Value GetProperty(const std::string&) override { return Value("probe"); }
    void PutProperty(const std::string&, const Value&) override {}
    Value CallMethod(const std::string&, std::vector<Value>&) override { return {}; }
  };
  int made = 0;
  // The factory runs when the object is asked for, not at registration; made counts its runs.
  app->RegisterInterfaceObject("VL.Application.16", [&](Application&) {
    ++made;
    return std::make_shared<Probe>();
  });
  EXPECT_EQ(app->GetInterfaceObject("vl.application.16")->GetProperty("x"), Value("probe"));
  EXPECT_EQ(made, 1);
  // The whole ProgID must match: this one is a prefix of the registered name and is still not
  // found.
  EXPECT_EQ(ErrorNumber([&] { app->GetInterfaceObject("VL.Application.1"); }), host_error::kNotFound);
}

TEST(Application, EventsReachConnectedSinks) {
  struct Sink : host::ApplicationEvents {
    bool cancel = false;
    int quits = 0;
    std::string last_variable;
    void BeginQuit(bool& Cancel) override {
      ++quits;
      Cancel = cancel;
    }
    void SysVarChanged(const std::string& name, const Value&) override { last_variable = name; }
  };
  auto app = Application::Create();
  Sink sink;
  auto connection = app->ConnectEvents(sink);
  EXPECT_TRUE(app->FireBeginQuit());
  sink.cancel = true;
  EXPECT_FALSE(app->FireBeginQuit());
  app->FireSysVarChanged("DWGNAME", Value("a.dxf"));
  EXPECT_EQ(sink.last_variable, "DWGNAME");
  connection.reset();
  // The sink's cancel is still true, so going on shows that it was no longer asked; quits stays at
  // the 2 from before.
  EXPECT_TRUE(app->FireBeginQuit());
  EXPECT_EQ(sink.quits, 2);
}

TEST_F(EditorTest, ZoomsKeepTheView) {
  app_->ZoomWindow({10, 10, 0}, {2, 3, 0});
  EXPECT_EQ(document_->CurrentView().lower_left, (Point3{2, 3, 0}));
  EXPECT_EQ(document_->CurrentView().upper_right, (Point3{10, 10, 0}));
  // The two outlines together reach from (0,0) to (20,10), and the other entities add nothing to
  // that.
  app_->ZoomExtents();
  EXPECT_EQ(document_->CurrentView().lower_left, (Point3{0, 0, 0}));
  EXPECT_EQ(document_->CurrentView().upper_right, (Point3{20, 10, 0}));
}

}  // namespace
}  // namespace zav::embedded
