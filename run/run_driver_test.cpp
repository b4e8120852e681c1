/*
 * Tests the reading of the dialog's texts on its own, then a whole press of START with fake host
 * objects. The reading tests change single fields of a valid set and look at which of the three
 * outcomes is filled in. The press tests record the dialog's calls and the runs started. They also
 * check CurrentDocument, which outlives a press and is therefore reset after each test.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/errors.h"
#include "host/shared_references.h"

namespace zav {
namespace {

// Fills the three required fields that are blank by default. Distance and separator pass with
// their defaults "0,10" and ",", so a test sees only the failure it causes itself.
RunFieldTexts Filled() {
  RunFieldTexts t;
  t.PolygonLayer = "FLST";
  t.BlName = "FLSTNR";
  t.AttTagString = "FLAECHE";
  return t;
}

TEST(ReadRunFields, ChecksInOrderAndStopsAtTheFirstMissingField) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(RunFieldTexts&);
    const char* field;
    const char* message;
  };
  // The first case makes all five checked fields fail, which shows that the layer is reported
  // first. Another sets both a zero distance and a blank separator, and the distance is the one
  // named. "abc" and a lone comma hold no leading number and read as 0.
  const Case cases[] = {
      {"everything blank", [](RunFieldTexts& t) { t = {}; t.SplineSegDist = ""; t.DecimalChar = ""; },
       "TXT_PolygonLayer", "Kein PLine-Layer angegeben"},
      {"layer of blanks", [](RunFieldTexts& t) { t.PolygonLayer = "   "; }, "TXT_PolygonLayer",
       "Kein PLine-Layer angegeben"},
      {"block and tag blank", [](RunFieldTexts& t) { t.BlName = " "; t.AttTagString = ""; }, "TXT_BlName",
       "Kein BlockName angegeben"},
      {"tag blank", [](RunFieldTexts& t) { t.AttTagString = ""; }, "TXT_AttTagString", "Kein Attribut angegeben"},
      {"distance zero before separator blank", [](RunFieldTexts& t) { t.SplineSegDist = "0,000"; t.DecimalChar = " "; },
       "TXT_SplineSegDist", "Kein Wert fuer Segmentierung-Abstand angegeben"},
      {"distance of letters", [](RunFieldTexts& t) { t.SplineSegDist = "abc"; }, "TXT_SplineSegDist",
       "Kein Wert fuer Segmentierung-Abstand angegeben"},
      {"distance lone comma", [](RunFieldTexts& t) { t.SplineSegDist = ","; }, "TXT_SplineSegDist",
       "Kein Wert fuer Segmentierung-Abstand angegeben"},
      {"separator one blank", [](RunFieldTexts& t) { t.DecimalChar = " "; }, "TXT_DecimalChar",
       "Kein Dezimalzeichen angegeben"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a valid set each time, so that one case's change does not reach the next.
    RunFieldTexts t = Filled();
    c.change(t);
    RunFieldsReading r = ReadRunFields(t);
    ASSERT_TRUE(r.failed_check.has_value());
    EXPECT_EQ(r.failed_check->field, c.field);
    EXPECT_EQ(r.failed_check->message, c.message);
    EXPECT_FALSE(r.parameters.has_value());
  }
}

// Layers, block name and tag lose their outer blanks. Separator and prefix keep theirs, so " ,"
// and " A = " come back unchanged, and an empty suffix stays empty.
TEST(ReadRunFields, TurnsTextsIntoValues) {
  RunFieldTexts t;
  t.PolygonLayer = "  FLST ";
  t.PolygonLayerAbzugsflaechen = " GEB ";
  t.BlName = " FLSTNR";
  t.AttTagString = "FLAECHE  ";
  t.OverWriteValues = 1;
  t.DecimalCharCount = "3";
  t.DecimalChar = " ,";
  t.ValuePrefix = " A = ";
  t.ValueSuffix = "";
  t.CalcSegmentierung = 2;  // only 1 is ticked
  t.SplineSegDist = "2,5";
  RunFieldsReading r = ReadRunFields(t);
  ASSERT_TRUE(r.parameters.has_value());
  const RunParameters& p = *r.parameters;
  EXPECT_EQ(p.PolygonLayer, "FLST");
  EXPECT_EQ(p.PolygonLayerAbzugsflaechen, "GEB");
  EXPECT_EQ(p.BlName, "FLSTNR");
  EXPECT_EQ(p.AttTagString, "FLAECHE");
  EXPECT_TRUE(p.OverWriteValues);
  EXPECT_EQ(p.DecimalCharCount, 3);
  EXPECT_EQ(p.DecimalChar, " ,");
  EXPECT_EQ(p.ValuePrefix, " A = ");
  EXPECT_EQ(p.ValueSuffix, "");
  EXPECT_FALSE(p.CalcSegmentierung);
  EXPECT_DOUBLE_EQ(p.SplineSegDist, 2.5);
}

TEST(ReadRunFields, ReadsDecimalPlacesAndChordDistance) {
  struct Case {
    const char* decimals;
    int16_t want_decimals;
    const char* distance;
    double want_distance;
  };
  // The two numbers treat a comma differently. The decimal places are read as they stand, so "2,9"
  // stops at the comma and gives 2. In the distance commas become points first, so "2,5,1" turns
  // into "2.5.1" and gives 2.5. Empty decimal places read as 0, and -1 passes here, although
  // FormatAreaValue refuses it later.
  const Case cases[] = {
      {"2", 2, "0,10", 0.1},  {"", 0, "1,5", 1.5},     {"2.5", 2, "-3", -3.0}, {"3.5", 4, " 7,25x", 7.25},
      {"007", 7, "0,001", 0.001}, {"2,9", 2, "0.5", 0.5}, {"-1", -1, "1e2", 100.0}, {"32767", 32767, "2,5,1", 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.decimals) + " / " + c.distance);
    RunFieldTexts t = Filled();
    t.DecimalCharCount = c.decimals;
    t.SplineSegDist = c.distance;
    RunFieldsReading r = ReadRunFields(t);
    ASSERT_TRUE(r.parameters.has_value());
    EXPECT_EQ(r.parameters->DecimalCharCount, c.want_decimals);
    EXPECT_DOUBLE_EQ(r.parameters->SplineSegDist, c.want_distance);
  }
}

// 32768 and -32769 lie just outside the 16-bit range of -32768 to 32767. This outcome is separate
// from a failed check, so no field is named and the caller has to test the flag.
TEST(ReadRunFields, DecimalPlacesBeyondSixteenBitsStartNoRunAndNameNoField) {
  for (const char* text : {"32768", "-32769", "1e10", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    RunFieldTexts t = Filled();
    t.DecimalCharCount = text;
    RunFieldsReading r = ReadRunFields(t);
    EXPECT_TRUE(r.decimal_count_out_of_range);
    EXPECT_FALSE(r.parameters.has_value());
    EXPECT_FALSE(r.failed_check.has_value());
  }
}

// The host application of a START press: with or without an active document.
class FakeApplication : public host::HostApplication {
 public:
  std::shared_ptr<host::HostDocument> document;
  std::shared_ptr<host::HostDocument> ActiveDocument() override {
    // Throws when there is no document; the press also treats a null document as a failure.
    if (!document) throw HostError(host_error::kNoActiveDocument, "no document");
    return document;
  }
  std::string Caption() override { return "Editor"; }
  std::string Version() override { return "17.0"; }
  std::shared_ptr<host::Automation> GetInterfaceObject(const std::string&) override { return nullptr; }
  void ZoomExtents() override {}
  void ZoomWindow(const host::Point3&, const host::Point3&) override {}
  host::EventConnection ConnectEvents(host::ApplicationEvents&) override { return nullptr; }
};

// Stands in for a document by its address only: the tests compare pointers, and its members return
// null.
class FakeDocument : public host::HostDocument {
 public:
  std::shared_ptr<host::Utility> Utility() override { return nullptr; }
  std::shared_ptr<host::SelectionSets> SelectionSets() override { return nullptr; }
  std::shared_ptr<host::UcsCollection> UserCoordinateSystems() override { return nullptr; }
  std::shared_ptr<host::Ucs> ActiveUCS() override { return nullptr; }
  void SetActiveUCS(const std::shared_ptr<host::Ucs>&) override {}
  std::shared_ptr<host::HostApplication> Application() override { return nullptr; }
};

// Message, focus and unload share one log, so a test can check their order as well as their
// number.
class FakeStartDialog : public StartDialog {
 public:
  RunFieldTexts texts = Filled();
  // Holds no document at first, so a test has to set one before a press can reach the run.
  std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
  std::vector<std::string> log;
  RunFieldTexts FieldTexts() override { return texts; }
  void ShowMessage(const std::string& text) override { log.push_back("message " + text); }
  void SetFocus(const std::string& field) override { log.push_back("focus " + field); }
  std::shared_ptr<host::HostApplication> ThisAcadApp() override { return application; }
  void Unload() override { log.push_back("unload"); }
};

class StartPress : public testing::Test {
 protected:
  // CurrentDocument is shared by the whole program. Without the reset a document from one test
  // would still be there in the next, and the check for a null one could fail.
  void TearDown() override { CurrentDocument.reset(); }
  void Press() {
    CMD_Start_Click(dialog, [&](host::HostDocument& document, const std::shared_ptr<host::HostApplication>&,
                                const RunParameters& p) {
      // The record is copied because the reference belongs to the press and ends with it.
      runs.push_back(p);
      run_documents.push_back(&document);
    });
  }
  FakeStartDialog dialog;
  std::vector<RunParameters> runs;
  std::vector<host::HostDocument*> run_documents;
};

// Two presses give two runs on the same document, and the empty log shows that the dialog neither
// reported anything nor unloaded.
TEST_F(StartPress, RunsOnTheActiveDocumentFetchedAfresh) {
  auto document = std::make_shared<FakeDocument>();
  dialog.application->document = document;
  Press();
  Press();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].BlName, "FLSTNR");
  EXPECT_EQ(CurrentDocument, document);
  EXPECT_EQ(run_documents, (std::vector<host::HostDocument*>{document.get(), document.get()}));
  EXPECT_TRUE(dialog.log.empty());
}

// A document is available here, so CurrentDocument stays null only because the failed check
// returns before the host is asked.
TEST_F(StartPress, FailedCheckShowsItsMessageFocusesTheFieldAndLeavesTheDocumentAlone) {
  dialog.application->document = std::make_shared<FakeDocument>();
  dialog.texts.BlName = "";
  Press();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"message Kein BlockName angegeben", "focus TXT_BlName"}));
  EXPECT_EQ(CurrentDocument, nullptr);
}

// The first press meets an application whose ActiveDocument throws, the second a dialog that holds
// no application. Both end in an unload without a message.
TEST_F(StartPress, WithoutActiveDocumentOrHostTheDialogUnloadsSilently) {
  Press();
  dialog.application = nullptr;
  Press();
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"unload", "unload"}));
}

// 40000 is above 32767, so the reading holds neither parameters nor a failed check. The press
// still fetches the document, hence the last expectation, and the dialog stays open.
TEST_F(StartPress, DecimalPlacesOutOfRangeStartNoRunAndShowNothing) {
  dialog.application->document = std::make_shared<FakeDocument>();
  dialog.texts.DecimalCharCount = "40000";
  Press();
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(dialog.log.empty());
  EXPECT_NE(CurrentDocument, nullptr);
}

}  // namespace
}  // namespace zav
