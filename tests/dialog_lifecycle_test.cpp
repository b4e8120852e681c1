// The life of the dialog beside the drawing editor: opening, showing again, hiding by the close
// button, unloading by Cancel, Escape, the host quitting and "UNLOAD_DLL", and the references
// to the host that each leaves behind.
#include "tests/dialog_fixture.h"

#include "host/testing/host_mocks.h"

namespace zav::testing {
namespace {

// Command results are 16 bits wide and 0 stands for success, so a failure whose number would come
// out as 0 has to be replaced by kUnexpectedFailure.
TEST(CommandResult, NoFailureReadsAsSuccess) {
  struct Case {
    int32_t number;
    int16_t result;
  };
  // A number that fits 16 bits stays as it is, -5 included. A wider one keeps its low word:
  // 0x80004005 gives 0x4005 and 0x80020009 gives 9. The low word of 0x80040000 is 0, which would
  // read as success, so kUnexpectedFailure takes its place, as it does for the number 0.
  const Case cases[] = {{91, 91},
                        {-5, -5},
                        {32767, 32767},
                        {static_cast<int32_t>(0x80004005), 0x4005},
                        {static_cast<int32_t>(0x80020009), 9},
                        {static_cast<int32_t>(0x80040000), kUnexpectedFailure},
                        {0, kUnexpectedFailure}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(CommandResult(c.number), c.result);
  }
}

TEST_F(DialogTest, StartDlgOpensTheDialogLoadedPlacedAndVisible) {
  EXPECT_EQ(Command("|START_DLG|"), 0);
  ASSERT_NE(app->DialogReference(), nullptr);
  embedded::HeadlessWindow& w = Window();
  EXPECT_TRUE(w.IsVisible());
  EXPECT_TRUE(w.IsActive());
  EXPECT_EQ(w.Caption(), "ZAV_Parzello_17_00");
  EXPECT_EQ(w.StatusPanelText(1), "ZAV_Parzello_17_00 (02.01.0012)");
  EXPECT_EQ(w.StatusPanelText(3), ComponentVersion().LegalCopyright);
  // The two bytes C2 B2 are the UTF-8 form of the superscript two, so the field shows square
  // metres.
  EXPECT_EQ(w.Text("TXT_ValueSuffix"), "m\xC2\xB2");
  EXPECT_EQ(w.FocusedControl(), "TXT_PolygonLayer");
  EXPECT_EQ(w.Left(), 0);
  EXPECT_EQ(CurrentApplication, host);
  EXPECT_EQ(CurrentDocument, host->document);
  // One event sink is attached to the host; through it the dialog hears of the host quitting.
  EXPECT_EQ(host->sinks.size(), 1u);
  // First use: the designed values and the position are stored at once.
  EXPECT_EQ(Stored("F_MAIN\\TXT_SplineSegDist"), "0,10");
  EXPECT_EQ(Stored("F_MAIN\\CHK_CalcSegmentierung"), "0");
  EXPECT_EQ(Stored("Form_X"), "0");
  EXPECT_EQ(Stored("Form_Y"), "0");
}

TEST_F(DialogTest, CommandWordIsTheFirstTokenAfterTheDelimiter) {
  struct Case {
    const char* command;
    bool opens;
  };
  // The word is compared without regard to case and must match whole: START_DLGX opens nothing.
  // Two delimiters in a row make the first token empty, so "||START_DLG" opens nothing either,
  // although the word follows later.
  const Case cases[] = {{"|START_DLG", true},  {"|start_dlg|more|tokens", true}, {"#Start_Dlg#", true},
                        {"START_DLG", false},  {"||START_DLG", false},          {"", false},
                        {"|UNLOAD_DLL|", false}, {"|START_DLGX|", false},
                        {"\xC2\xA7START_DLG\xC2\xA7", true},  // "§": the delimiter is a character, not a byte
                        {"\xC2\xA7START_DLG", true},          {"\xC2" "START_DLG", true}};  // a lone byte is one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case needs an add-in object without a dialog, because once a dialog is held any word
    // but START_DLG and UNLOAD_DLL shows it, and the result would no longer depend on the word
    // under test.
    Application fresh(toolkit, store, NoRun);
    fresh.AppCommand(host, c.command);
    EXPECT_EQ(fresh.DialogReference() != nullptr, c.opens);
    EXPECT_EQ(CurrentApplication != nullptr, c.opens) << "no dialog held: the references go";
  }
}

TEST_F(DialogTest, OtherWordsBringAHeldDialogForward) {
  Command("|START_DLG|");
  // Puts the host's window in front, so that the dialog has to be activated again by the command.
  // Clearing the recorded calls afterwards also restarts the count behind WindowsCreated, which is
  // why 0 is expected below although START_DLG created a window.
  toolkit.ActivateWindowByTitle(host->caption);
  toolkit.ClearCalls();
  for (const char* command : {"", "||START_DLG", "|SHOW|"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Command(command), 0);
    EXPECT_TRUE(Window().IsActive());
  }
  EXPECT_EQ(WindowsCreated(), 0);
  auto topmost = std::find(toolkit.Calls().begin(), toolkit.Calls().end(), "PlaceTopmost");
  ASSERT_NE(topmost, toolkit.Calls().end());
  EXPECT_EQ(*(topmost + 1), "PlaceNotTopmost") << "in front once, not kept on top";
}

// Closing from the title bar is a hide, not an unload: values and position are stored and the
// references and the event sink are given up, while the window and the dialog object live on for
// the next command.
TEST_F(DialogTest, CloseButtonHidesSavesAndLetsTheHostGo) {
  Command("|START_DLG|");
  Window().Type("TXT_BlName", "FLSTNR");
  Window().Drag(1500, 900);
  Window().CloseFromTitleBar();
  EXPECT_FALSE(Window().IsDestroyed());
  EXPECT_FALSE(Window().IsVisible());
  EXPECT_EQ(toolkit.ActiveTitle(), host->caption) << "the drawing editor's window is active";
  EXPECT_EQ(Stored("F_MAIN\\TXT_BlName"), "FLSTNR");
  EXPECT_EQ(Stored("Form_X"), "1500");
  EXPECT_EQ(Stored("Form_Y"), "900");
  EXPECT_EQ(CurrentApplication, nullptr);
  EXPECT_EQ(CurrentDocument, nullptr);
  EXPECT_TRUE(host->sinks.empty());
  EXPECT_NE(app->DialogReference(), nullptr);
}

TEST_F(DialogTest, AnotherWordAfterTheCloseButtonShowsTheSameDialogListeningAgain) {
  Command("|START_DLG|");
  Window().Type("TXT_BlName", "FLSTNR");
  Window().CloseFromTitleBar();
  // START_DLG only creates a dialog where none is held. With a hidden one it succeeds and changes
  // nothing, so it takes another word, here SHOW, to bring the window back.
  EXPECT_EQ(Command("|START_DLG|"), 0);
  EXPECT_FALSE(Window().IsVisible()) << "a held dialog is left alone by START_DLG";
  EXPECT_EQ(Command("|SHOW|"), 0);
  EXPECT_EQ(WindowsCreated(), 1) << "shown again without loading again";
  EXPECT_TRUE(Window().IsVisible());
  EXPECT_EQ(Window().Text("TXT_BlName"), "FLSTNR");
  EXPECT_EQ(Window().Left(), 0);
  EXPECT_EQ(CurrentApplication, host);
  EXPECT_EQ(app->DialogReference()->ThisAcadApp(), host);
  // Listening again, the dialog saves and unloads when the host quits.
  Window().Type("TXT_AttTagString", "FL");
  // The true result means that the dialog did not cancel the quit. The event arrives only because
  // SHOW attached the sink again after the close button had removed it.
  EXPECT_TRUE(host->FireBeginQuit());
  EXPECT_TRUE(Window().IsDestroyed());
  EXPECT_EQ(Stored("F_MAIN\\TXT_AttTagString"), "FL");
}

TEST_F(DialogTest, CancelEscapeAndQuitUnloadAfterSavingAndADialogStaysHeld) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing. They reach the
    // fixture through the parameter, so the members they use must be public in DialogTest.
    void (*close)(DialogTest&);
  };
  const Case cases[] = {
      {"Cancel", [](DialogTest& t) { t.Window().Click("CMD_Cancel"); }},
      {"Escape in a field", [](DialogTest& t) {
         t.Window().ClickInto("TXT_ValuePrefix");
         // Key code 27 is Escape. Shift is held down as well, to show that the modifier does not
         // keep the key from closing the dialog.
         t.Window().PressKey(27, dialog::kShiftMask);
       }},
      {"host quits", [](DialogTest& t) { EXPECT_TRUE(t.host->FireBeginQuit()) << "the quit goes on"; }},
      {"operating system", [](DialogTest& t) { t.Window().CloseBySystem(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command("|START_DLG|");
    Window().Type("TXT_ValuePrefix", "A");
    Window().Drag(300, 200);
    c.close(*this);
    EXPECT_TRUE(Window().IsDestroyed());
    EXPECT_EQ(Stored("F_MAIN\\TXT_ValuePrefix"), "F=A");
    EXPECT_EQ(Stored("Form_X"), "300");
    ASSERT_NE(app->DialogReference(), nullptr);
    // Unloading destroys the window but not the dialog object, so UNLOAD_DLL still finds a held
    // dialog and returns 0 instead of kNoDialogHeld. That command also makes room for the next
    // case, whose START_DLG would otherwise be ignored.
    EXPECT_FALSE(app->DialogReference()->IsLoaded());
    EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
    EXPECT_EQ(app->DialogReference(), nullptr);
    EXPECT_EQ(CurrentApplication, nullptr);
    // Type appends to the text already in the field. Without this reset the next case would load
    // "F=A" and store "F=AA".
    Store("F_MAIN\\TXT_ValuePrefix", "F=");
  }
  EXPECT_TRUE(toolkit.Failures().empty());
}

// The values survive through the store, not through the window: Cancel saves and destroys the
// first window, and SHOW builds a second one that reads the layer name back.
TEST_F(DialogTest, AnotherWordAfterCancelLoadsTheDialogAgainWithItsStoredValues) {
  Command("|START_DLG|");
  Window().Type("TXT_PolygonLayer", "FLST");
  Window().Click("CMD_Cancel");
  EXPECT_EQ(Command("|START_DLG|"), 0);
  EXPECT_EQ(WindowsCreated(), 1) << "a held dialog is left alone by START_DLG";
  EXPECT_EQ(Command("|SHOW|"), 0);
  EXPECT_EQ(WindowsCreated(), 2);
  EXPECT_TRUE(Window().IsVisible());
  EXPECT_EQ(Window().Text("TXT_PolygonLayer"), "FLST");
}

TEST_F(DialogTest, UnloadDllSavesUnloadsAndReleasesEverything) {
  Command("|START_DLG|");
  // The backspace removes the one digit the field starts with, so that "3" replaces it instead of
  // being appended.
  Window().Type("TXT_DecimalCharCount", "\b3");
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
  EXPECT_EQ(app->DialogReference(), nullptr);
  EXPECT_EQ(Stored("F_MAIN\\TXT_DecimalCharCount"), "3");
  EXPECT_EQ(CurrentApplication, nullptr);
  EXPECT_EQ(CurrentDocument, nullptr);
  EXPECT_EQ(VLApplication, nullptr);
  EXPECT_TRUE(host->sinks.empty());
}

// A pick waits in the host while the host carries out "UNLOAD_DLL" (its command line, a
// script): the dialog, whose handler is still on the stack, stays; the command fails with
// kDialogBusy, and once the handler is done the unload goes through. Freeing the dialog there
// was a use after free (AddressSanitizer shows it in the sanitizer build).
TEST_F(DialogTest, UnloadDllWhileAHandlerRunsIsRefusedAndTheDialogStays) {
  // Hands the dialog a mocked utility object, through which the pick button's handler asks the
  // host for an entity.
  struct PickingDocument : FakeDocument {
    std::shared_ptr<host::Utility> utility;
    std::shared_ptr<host::Utility> Utility() override { return utility; }
  };
  auto utility = std::make_shared<::testing::NiceMock<MockUtility>>();
  auto document = std::make_shared<PickingDocument>();
  document->utility = utility;
  // Must come before START_DLG, which takes the current document from the host when it opens the
  // dialog.
  host->document = document;
  // Stays empty unless the mock is called, which tells a pick that did not reach the host from a
  // command that returned some number.
  std::optional<int16_t> nested;
  // Runs inside the click handler: first the nested command, then the exception that stands for a
  // cancelled pick. The return type is spelled out because the body returns nothing from which it
  // could be deduced.
  ON_CALL(*utility, GetEntity(::testing::_)).WillByDefault([&](const std::string&) -> host::EntityPick {
    nested = Command("|UNLOAD_DLL|");
    throw HostError(host_error::kCancelled, "cancelled");
  });
  Command("|START_DLG|");
  Window().SetText("TXT_PolygonLayer", "FLST");
  Window().Click("CMD_Select_PolygonLayer");
  ASSERT_TRUE(nested.has_value()) << "the pick reached the host";
  EXPECT_EQ(*nested, kDialogBusy);
  ASSERT_NE(app->DialogReference(), nullptr);
  EXPECT_FALSE(Window().IsDestroyed());
  EXPECT_EQ(Window().Text("TXT_PolygonLayer"), "FLST");
  // Click has returned and the handler is off the stack, so the same command now goes through and
  // stores the field.
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
  EXPECT_EQ(app->DialogReference(), nullptr);
  EXPECT_EQ(Stored("F_MAIN\\TXT_PolygonLayer"), "FLST");
}

// The same while the dialog is brought forward and lets pending messages through.
TEST_F(DialogTest, UnloadDllFromAPendingMessageOfFormVisibleIsRefused) {
  Command("|START_DLG|");
  std::optional<int16_t> nested;
  // Queued only after the dialog is open, so that it is SHOW which lets the message through and
  // not the opening.
  toolkit.QueuePendingMessage([&] { nested = Command("|UNLOAD_DLL|"); });
  EXPECT_EQ(Command("|SHOW|"), 0);
  ASSERT_TRUE(nested.has_value()) << "FormVisible let the pending message through";
  EXPECT_EQ(*nested, kDialogBusy);
  EXPECT_NE(app->DialogReference(), nullptr);
}

// Releasing the add-in object closes the dialog by code: what was typed is stored.
TEST_F(DialogTest, ReleasingTheInstanceStoresTheTypedValues) {
  Command("|START_DLG|");
  // SetText replaces the whole text of the field, where Type adds to it.
  Window().SetText("TXT_BlName", "FLSTNR");
  Window().Drag(1200, 0);
  app.reset();
  EXPECT_EQ(Stored("F_MAIN\\TXT_BlName"), "FLSTNR");
  EXPECT_EQ(Stored("Form_X"), "1200");
}

// The references are dropped even on the failing path, so a host that sends UNLOAD_DLL twice is
// not kept alive by the second call.
TEST_F(DialogTest, UnloadDllWithoutADialogFailsAndStillReleases) {
  EXPECT_EQ(Command("|UNLOAD_DLL|"), kNoDialogHeld);
  EXPECT_EQ(CurrentApplication, nullptr);
  EXPECT_EQ(CurrentDocument, nullptr);
}

TEST_F(DialogTest, WithoutHostObjectNothingIsCarriedOutAndEarlierReferencesGo) {
  // Set by hand so that there is an earlier reference to lose: without a host the command returns
  // 0, opens nothing and still clears it.
  CurrentApplication = host;
  EXPECT_EQ(app->AppCommand(nullptr, "|START_DLG|", 1), 0);
  EXPECT_EQ(app->DialogReference(), nullptr);
  EXPECT_EQ(CurrentApplication, nullptr);
}

TEST_F(DialogTest, HostWithoutActiveDocumentOpensNothingAndReportsTheFailedRead) {
  host->document = nullptr;
  EXPECT_EQ(Command("|START_DLG|"), CommandResult(host_error::kNoActiveDocument));
  // Makes sure that the comparison above expects a real failure and not two zeros.
  EXPECT_NE(CommandResult(host_error::kNoActiveDocument), 0);
  EXPECT_EQ(app->DialogReference(), nullptr);
  EXPECT_EQ(CurrentApplication, nullptr);
}

TEST_F(DialogTest, FailureWhileLoadingIsTheCommandsResult) {
  // Makes attaching to the host's events fail during loading. No window comes of it, but the
  // dialog object stays held, so SHOW can load it once the events work again.
  host->events_fail = true;
  EXPECT_EQ(Command("|START_DLG|"), 0x0202);
  EXPECT_EQ(toolkit.LastWindow(), nullptr);
  host->events_fail = false;
  EXPECT_EQ(Command("|SHOW|"), 0) << "the held dialog loads itself when it is shown";
  EXPECT_TRUE(Window().IsVisible());
}

TEST_F(DialogTest, StoredPositionsOffTheScreenArePutAtZero) {
  toolkit.SetScreenSize(28800, 16200);
  struct Case {
    const char* x;
    const char* y;
    float left;
    float top;
  };
  // Each axis is judged by itself. The screen size is still accepted, 28800 stays and 28801
  // becomes 0, as do negative numbers and text that is no number. The comma is the decimal sign,
  // and the half in "1234,5" is dropped.
  const Case cases[] = {
      {"-300", "500", 0, 500},      {"28800", "16200", 28800, 16200}, {"28801", "16201", 0, 0},
      {"1234,5", "99999", 1234, 0}, {"0,5", "abc", 0, 0},             {"27000", "-1", 27000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + " / " + c.y);
    Store("Form_X", c.x);
    Store("Form_Y", c.y);
    Application fresh(toolkit, store, NoRun);
    fresh.AppCommand(host, "|START_DLG|");
    EXPECT_EQ(Window().Left(), c.left);
    EXPECT_EQ(Window().Top(), c.top);
  }
}

// Dragging alone stores nothing. Activation reads the store again, so the window goes from 4000
// back to 600, and to 0 vertically, where no position was set.
TEST_F(DialogTest, ActivatedAgainTheDialogJumpsBackToItsStoredPosition) {
  Store("Form_X", "600");
  Command("|START_DLG|");
  Window().Drag(4000, 3000);
  toolkit.ActivateWindowByTitle(host->caption);
  Window().ComeBack();
  EXPECT_EQ(Window().Left(), 600);
  EXPECT_EQ(Window().Top(), 0);
}

TEST_F(DialogTest, FailureInAWindowHandlerIsReportedAndTheDialogGoesOn) {
  Command("|START_DLG|");
  // The close handler needs the host's caption to activate the host's window, so this makes it
  // fail midway. The error ends up in the toolkit's list of failures and does not take the dialog
  // down.
  host->caption_fails = true;
  Window().CloseFromTitleBar();
  ASSERT_EQ(toolkit.Failures().size(), 1u);
  EXPECT_EQ(toolkit.Failures()[0].number, host_error::kInjected);
  EXPECT_FALSE(Window().IsDestroyed()) << "the close button never unloads";
  host->caption_fails = false;
  EXPECT_EQ(Command("|SHOW|"), 0);
  EXPECT_TRUE(Window().IsVisible());
}

TEST_F(DialogTest, PickWithoutUsableDocumentHidesAndShowsTheDialogAndKeepsTheField) {
  Command("|START_DLG|");
  Window().SetText("TXT_BlName", "FLSTNR");
  Window().Drag(1200, 0);
  toolkit.ClearCalls();
  Window().Click("CMD_Select_BlName");
  EXPECT_EQ(Window().Text("TXT_BlName"), "FLSTNR");
  EXPECT_TRUE(Window().IsVisible());
  // The pick has to store the dragged position itself: showing the dialog activates it, and
  // activation moves it to the stored place, which would otherwise still be 0.
  EXPECT_EQ(Stored("Form_X"), "1200");
  EXPECT_EQ(Window().Left(), 1200) << "shown again in the same place";
  // A copy, so that the three iterators below belong to one vector and can be compared by order.
  std::vector<std::string> calls = toolkit.Calls();
  auto hide = std::find(calls.begin(), calls.end(), "Hide");
  auto activate = std::find(calls.begin(), calls.end(), "ActivateWindowByTitle " + host->caption);
  auto show = std::find(calls.begin(), calls.end(), "Show");
  // A call that is missing yields end(), which is not less than anything, so the chain also fails
  // when Hide or the activation did not happen. Only Show, the last, needs a check of its own.
  EXPECT_TRUE(hide < activate && activate < show && show != calls.end());
}

}  // namespace
}  // namespace zav::testing
