// The automation boundary: values crossing it, calls by member name with their failures and out
// parameters, the host's objects over the test drawing editor, and its events.
#include <gtest/gtest.h>

#include <wrl/client.h>

#include "common/errors.h"
#include "host/visual_lisp_bridge.h"
#include "windows/com_ptr.h"
#include "windows/dispatch_host.h"
#include "windows/dispatch_object.h"
#include "windows/tests/fake_dispatch.h"
#include "windows/tests/fake_host.h"
#include "windows/variant.h"
#include "windows/wide_text.h"

namespace zav::win::testing {
namespace {

using Microsoft::WRL::ComPtr;

// The euro sign goes in as the three UTF-8 bytes E2 82 AC and must come out as the single wide
// unit U+20AC, so a conversion that widened byte by byte would fail here. A null BSTR is a legal
// empty string in COM and must read as "".
TEST(WideText, GermanTextsSurviveTheRoundTrip) {
  const std::string text = "Text nach dem Flächenwert: m² \xE2\x82\xAC";
  const std::wstring wide = Utf8ToWide(text);
  EXPECT_EQ(wide, L"Text nach dem Fl\u00E4chenwert: m\u00B2 \u20AC");
  EXPECT_EQ(WideToUtf8(wide), text);
  Bstr bstr(text);
  EXPECT_EQ(BstrToUtf8(bstr.Get()), text);
  EXPECT_EQ(BstrToUtf8(nullptr), "");
}

// The type tag is checked apart from the value, because an automation server goes by vt: -7 must
// arrive as VT_I2 and 70000, which does not fit 16 bits, as VT_I4. The way back must then yield a
// Value equal to the one sent.
TEST(VariantValue, EveryKindOfValueCrossesBothWays) {
  const struct {
    const char* name;
    Value value;
    VARTYPE type;
  } cases[] = {
      {"empty", Value(), VT_EMPTY},
      {"boolean", Value(true), VT_BOOL},
      {"16-bit", Value(int16_t{-7}), VT_I2},
      {"32-bit", Value(int32_t{70000}), VT_I4},
      {"double", Value(2.5), VT_R8},
      {"text", Value("Fläche"), VT_BSTR},
      {"doubles", Value(Value::Doubles{1, 2, 3}), VT_ARRAY | VT_R8},
      {"mixed array", Value(Value::Array{Value("LWPOLYLINE"), Value(int16_t{8})}), VT_ARRAY | VT_VARIANT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant variant = FromValue(c.value);
    EXPECT_EQ(variant->vt, c.type);
    EXPECT_EQ(ToValue(*variant), c.value);
  }
}

TEST(VariantValue, ReadsThroughReferencesAndTurnsMatricesRowByRow) {
  Variant target = Variant::Text("innen");
  Variant reference = Variant::ByRef(target);
  EXPECT_EQ(ToValue(*reference).AsText(), "innen");

  // A 2 x 3 array m(row, column) = 10 * row + column, filled element by element.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
  Variant matrix;
  matrix->vt = VT_ARRAY | VT_R8;
  matrix->parray = ::SafeArrayCreate(VT_R8, 2, bounds);
  for (LONG row = 0; row < 2; ++row) {
    for (LONG column = 0; column < 3; ++column) {
      LONG index[2] = {row, column};
      double value = 10.0 * row + column;
      ASSERT_EQ(::SafeArrayPutElement(matrix->parray, index, &value), S_OK);
    }
  }
  EXPECT_EQ(ToDoubles(*matrix), (std::vector<double>{0, 1, 2, 10, 11, 12}));

  // Numbers in a variant array, as some servers send points.
  Variant numbers = Variant::Values({Value(int16_t{1}), Value(2.5), Value(int32_t{3})});
  EXPECT_EQ(ToDoubles(*numbers), (std::vector<double>{1, 2.5, 3}));
  // Text is not parsed into numbers, even when it looks like a list of them; the conversion fails
  // with HostError.
  EXPECT_THROW(ToDoubles(*Variant::Text("1,2,3")), HostError);
}

// An object whose members fail in the ways automation servers fail.
class FailingObject : public FakeDispatch {
 public:
  FailingObject() {
    AddMember(L"Refuse", [](const FakeArguments&) -> Variant {
      throw FakeFailure{static_cast<HRESULT>(0x80200010), "Schlüssel nicht gefunden"};
    });
    // The first argument is copied into a Variant of its own before anything is written, since At
    // refers to the caller's variable and SetOut overwrites it. Called with ("links", 3.5) it
    // leaves (3.5, "links"); without the copy both slots would end up as 3.5.
    AddMember(L"Swap", [](const FakeArguments& a) {
      Variant first = FromValue(ToValue(a.At(0)));
      a.SetOut(0, FromValue(ToValue(a.At(1))));
      a.SetOut(1, std::move(first));
      return Variant::Int16(2);
    });
    AddProperty(L"Name", [this] { return Variant::Text(name_); },
                [this](const VARIANT& v) { name_ = ToValue(v).AsText(); });
  }

 private:
  std::string name_ = "alt";
};

// The two failures come from different steps. "Refuse" is found and fails inside Invoke, so number
// and text travel in EXCEPINFO; "NoSuchMember" already fails when its name is looked up and has
// only the HRESULT.
TEST(DispatchObject, FailuresCarryTheServersNumberAndText) {
  ComPtr<IDispatch> object = Adopt<IDispatch>(new FailingObject());
  DispatchObject automation(object.Get());
  try {
    automation.Call("Refuse");
    FAIL() << "no failure";
  } catch (const HostError& failure) {
    EXPECT_EQ(failure.Number(), static_cast<int32_t>(0x80200010));
    EXPECT_NE(std::string(failure.what()).find("Schlüssel nicht gefunden"), std::string::npos) << failure.what();
    // The object's own message does not contain the member name, so finding "Refuse" here shows
    // that the calling side adds it.
    EXPECT_NE(std::string(failure.what()).find("Refuse"), std::string::npos);
  }
  try {
    automation.GetProperty("NoSuchMember");
    FAIL() << "no failure";
  } catch (const HostError& failure) {
    EXPECT_EQ(failure.Number(), static_cast<int32_t>(DISP_E_UNKNOWNNAME));
  }
}

TEST(DispatchObject, PropertiesAndOutParametersByName) {
  ComPtr<IDispatch> object = Adopt<IDispatch>(new FailingObject());
  DispatchObject automation(object.Get());
  automation.PutProperty("name", Value("neu"));  // member names are not case-sensitive
  EXPECT_EQ(automation.GetProperty("Name").AsText(), "neu");
  // The arguments sit in a named vector because CallMethod writes the out values back into it; the
  // assertions below read the swapped pair from there, while the returned 2 is the method's own
  // result.
  std::vector<Value> arguments{Value("links"), Value(3.5)};
  EXPECT_EQ(automation.CallMethod("Swap", arguments).AsInt32(), 2);
  EXPECT_EQ(arguments[0], Value(3.5));
  EXPECT_EQ(arguments[1], Value("links"));
}

// The test drawing: one outline with a label inside and a line, behind the host interface.
class DispatchHostTest : public ::testing::Test {
 protected:
  // The order of the additions is the order in which a selection lists the entities: outline,
  // label, line, with the handles 100, 101 and 102. The tests rely on it when they ask for Item(0)
  // to Item(2).
  void SetUp() override {
    outline_ = drawing_.AddPolyline("FLURSTUECK", {0, 0, 100, 0, 100, 50, 0, 50});
    label_ = drawing_.AddLabel("FL_NR", {50, 25, 0}, "FLAECHE", "");
    FakeEntity line;
    line.object_name = "AcDbLine";
    line.layer = "RAND";
    drawing_.AddEntity(line);
    raw_application_ = Adopt(MakeFakeApplication(drawing_));
    application_ = MakeDispatchApplication(raw_application_.Get());
    document_ = application_->ActiveDocument();
  }

  // Declared first so that it is destroyed last: the automation objects held by the members below
  // keep references to this drawing.
  FakeDrawing drawing_;
  std::shared_ptr<FakeEntity> outline_;
  std::shared_ptr<FakeEntity> label_;
  ComPtr<IDispatch> raw_application_;
  std::shared_ptr<host::HostApplication> application_;
  std::shared_ptr<host::HostDocument> document_;
};

TEST_F(DispatchHostTest, EntitiesAreTypedAsTheHostReportsThem) {
  auto set = document_->SelectionSets()->Add("Alle");
  set->Select(host::kSelectAll, {});
  // Three and not four, because the label's attribute belongs to its block reference and is not in
  // the drawing's own entity list.
  ASSERT_EQ(set->Count(), 3);
  auto polyline = std::dynamic_pointer_cast<host::LwPolyline>(set->Item(0));
  ASSERT_NE(polyline, nullptr);
  // The outline is 100 by 50, which gives 5000.
  EXPECT_DOUBLE_EQ(polyline->Area(), 5000.0);
  EXPECT_EQ(polyline->Coordinates(), outline_->coordinates);
  EXPECT_EQ(polyline->Normal(), (host::Point3{0, 0, 1}));
  auto reference = std::dynamic_pointer_cast<host::BlockReference>(set->Item(1));
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->Name(), "FL_NR");
  auto attributes = reference->GetAttributes();
  ASSERT_EQ(attributes.size(), 1u);
  // The write has to pass through the automation object to the entity shared with the fixture, so
  // it is read back from label_ and not from the wrapper.
  attributes[0]->SetTextString("F=5000,00m²");
  EXPECT_EQ(label_->attributes[0]->text, "F=5000,00m²");
  auto line = set->Item(2);
  // An entity that is neither polyline nor block reference still comes back as a usable general
  // entity, whose layer can be read.
  EXPECT_EQ(std::dynamic_pointer_cast<host::LwPolyline>(line), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<host::BlockReference>(line), nullptr);
  EXPECT_EQ(line->Layer(), "RAND");
}

TEST_F(DispatchHostTest, SelectionsPassTheFilterAndPolygonArraysTheHostRequires) {
  // The fake host refuses filter types that are not 16-bit integer arrays, values that are not
  // variant arrays and points that are not double arrays, as the drawing editor does.
  auto set = document_->SelectionSets()->Add("Labels");
  // The polygon runs one unit outside the outline, so both the outline and the label at (50, 25)
  // lie within it. The filter for type and block name leaves only the label, and "fl_nr" also
  // shows that names match without regard to case.
  set->SelectByPolygon(host::kSelectWindowPolygon, {-1, -1, 0, 101, -1, 0, 101, 51, 0, -1, 51, 0},
                       {{0, 2}, {Value("INSERT"), Value("fl_nr")}});
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->Handle(), label_->handle);
  // Select adds to what the set already holds, so without this the label would remain and the
  // count would be 2.
  set->Clear();
  set->Select(host::kSelectAll, {{8}, {Value("flurstueck")}});
  EXPECT_EQ(set->Count(), 1);
  EXPECT_THROW(document_->SelectionSets()->Add("Labels"), HostError);  // present already
  EXPECT_THROW(document_->SelectionSets()->Item("Fehlt"), HostError);
}

TEST_F(DispatchHostTest, OutParametersOfPicksAndBoundingBoxes) {
  auto utility = document_->Utility();
  // Picks are served from the front of this queue: first the attribute, then the outline, and the
  // null entry stands for a cancelled pick.
  drawing_.picks = {label_->attributes[0], outline_, nullptr};
  host::SubEntityPick nested = utility->GetSubEntity("Attribut wählen: ");
  auto attribute = std::dynamic_pointer_cast<host::Attribute>(nested.object);
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->TagString(), "FLAECHE");
  // Elements 0 and 5 are the first two diagonal places of a 4 x 4 matrix stored flat, where the
  // identity has ones.
  EXPECT_EQ(nested.matrix[0], 1.0);
  EXPECT_EQ(nested.matrix[5], 1.0);

  host::EntityPick pick = utility->GetEntity("Objekt wählen: ");
  ASSERT_NE(pick.object, nullptr);
  EXPECT_EQ(pick.object->Layer(), "FLURSTUECK");
  EXPECT_EQ(pick.point, (host::Point3{1, 1, 0}));
  host::BoundingBox box = pick.object->GetBoundingBox();
  EXPECT_EQ(box.min, (host::Point3{0, 0, 0}));
  EXPECT_EQ(box.max, (host::Point3{100, 50, 0}));

  try {
    utility->GetEntity("Objekt wählen: ");  // the user cancels
    FAIL() << "a cancelled pick must fail";
  } catch (const HostError& failure) {
    // The expected number is the one the host put in EXCEPINFO.
    EXPECT_EQ(failure.Number(), static_cast<int32_t>(0x80020009));
  }
  // The cancelled pick is listed too, since the host notes the prompt before it looks for an
  // entity.
  EXPECT_EQ(drawing_.pick_prompts, (std::vector<std::string>{"Attribut wählen: ", "Objekt wählen: ", "Objekt wählen: "}));
}

TEST_F(DispatchHostTest, CoordinateSystemsAndTheMissingDocument) {
  auto ucs = document_->UserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "ZAV_TempUCS");
  // Read before the switch, because afterwards the property would give the temporary system and
  // the old one could not be put back.
  auto saved = document_->ActiveUCS();
  document_->SetActiveUCS(ucs);
  EXPECT_EQ(drawing_.active_ucs, "ZAV_TempUCS");
  document_->SetActiveUCS(saved);
  EXPECT_EQ(drawing_.active_ucs, "Welt");
  EXPECT_EQ(document_->Utility()->TranslateCoordinates({3, 4, 0}, host::kObjectCoordinates, host::kWorldCoordinates,
                                                       false, {0, 0, 1}),
            (host::Point3{3, 4, 0}));
  // The application object reads this flag at each access to ActiveDocument, so the one made in
  // SetUp sees the change.
  drawing_.has_document = false;
  try {
    application_->ActiveDocument();
    FAIL() << "no document must fail";
  } catch (const HostError& failure) {
    EXPECT_EQ(failure.Number(), host_error::kNoActiveDocument);
  }
}

TEST_F(DispatchHostTest, AutoLispRunsThroughTheVisualLispObjectByName) {
  drawing_.has_visual_lisp = true;
  // The bridge keeps its Visual LISP object from call to call. Dropping it first makes the count
  // of requests below start from a known state, whatever ran before.
  ReleaseVLApplication();
  // "read" hands back an object that goes to "eval" as a by-reference argument.
  EXPECT_EQ(EvaluateLisp(application_, "(SigFunc1)"), Value("=(SigFunc1)"));
  EXPECT_EQ(EvaluateLisp(application_, "(setq a 1)"), Value("=(setq a 1)"));
  EXPECT_EQ(drawing_.interface_requests, std::vector<std::string>{"VL.Application.1"}) << "acquired once";
  // With the kept object gone the next evaluation must ask the host again. That request is
  // refused, the result is empty, and the refused request still counts, which makes two.
  ReleaseVLApplication();
  drawing_.has_visual_lisp = false;
  EXPECT_TRUE(EvaluateLisp(application_, "(SigFunc1)").IsEmpty());
  EXPECT_EQ(drawing_.interface_requests.size(), 2u);
}

class QuitRecorder : public host::ApplicationEvents {
 public:
  void BeginQuit(bool& Cancel) override {
    ++quits;
    // Assigned in both cases, so a sink that does not want to cancel also writes its false back to
    // the host.
    Cancel = cancel;
  }
  void SysVarChanged(const std::string&, const Value&) override {}
  int quits = 0;
  bool cancel = false;
};

TEST_F(DispatchHostTest, BeginQuitReachesTheSinkUntilTheConnectionIsDropped) {
  // Declared before the connection, so it is destroyed after it and events cannot reach a dead
  // sink at the end of the test.
  QuitRecorder sink;
  host::EventConnection connection = application_->ConnectEvents(sink);
  EXPECT_EQ(ConnectedSinks(raw_application_.Get()), 1u);
  EXPECT_FALSE(FireBeginQuit(raw_application_.Get()));
  sink.cancel = true;
  EXPECT_TRUE(FireBeginQuit(raw_application_.Get())) << "the sink's Cancel goes back to the host";
  EXPECT_EQ(sink.quits, 2);
  connection.reset();
  EXPECT_EQ(ConnectedSinks(raw_application_.Get()), 0u);
  // Fired with no sink connected; the unchanged count of 2 shows that the event no longer arrives.
  FireBeginQuit(raw_application_.Get());
  EXPECT_EQ(sink.quits, 2);
}

}  // namespace
}  // namespace zav::win::testing
