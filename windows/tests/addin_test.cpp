// The add-in as the drawing editor meets it: created by its ProgID, AppCommand called late-bound
// with "|START_DLG|", and its dialog worked as a user would (this thread) while the host's
// user-interface thread runs the add-in and the test drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <commctrl.h>
#include <wrl/client.h>

#include "dialog/main_form_design.h"
#include "lisp/interpreter.h"
#include "lisp/reader.h"
#include "windows/com_ids.h"
#include "windows/com_ptr.h"
#include "windows/tests/version_resource.h"
#include "windows/tests/com_activex_objects.h"
#include "windows/tests/fake_host.h"
#include "windows/tests/host_thread.h"
#include "windows/variant.h"
#include "windows/wide_text.h"
#include "windows/win32.h"

namespace zav::win::testing {
namespace {

using Microsoft::WRL::ComPtr;

constexpr wchar_t kDialogClass[] = L"ZAV_Parzello_Dialog";
// The application's level of the settings path; the values the tests read and write lie in its
// subkey "2".
constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\ZAV_PARZELLO_17_00";

// Cuts the text at 1023 characters. The message is sent to the window's own thread, so the call
// waits until that thread handles messages and must not be made while it is blocked.
std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string TextOf(HWND window) { return WideToUtf8(WindowText(window)); }

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::wstring Setting(const wchar_t* name) {
  wchar_t text[512] = {};
  DWORD size = sizeof text;
  const std::wstring section = std::wstring(kSettingsKey) + L"\\2";
  if (::RegGetValueW(HKEY_CURRENT_USER, section.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return text;
}

// Creates the key when it is missing, as it is after SetUp has deleted the tree. A test calls this
// before the command that opens the dialog, since the stored place is applied on opening.
void Store(const wchar_t* name, const wchar_t* value) {
  const std::wstring section = std::wstring(kSettingsKey) + L"\\2";
  ::RegSetKeyValueW(HKEY_CURRENT_USER, section.c_str(), name, REG_SZ, value,
                    static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

// Writes the screen's pixels under `window` as a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::string& path) {
  RECT frame{};
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height means the rows run from the bottom up, which is the order a BMP file holds
  // them in, so the bits can be written out without turning them over.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // The section's memory is directly readable through `bits`. GDI may batch its drawing, so the
  // copy is flushed before the pixels are read.
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old bitmap goes back into the device context before the new one is deleted, because a
  // bitmap that is still selected cannot be deleted.
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  ::GdiFlush();
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
  // The size covers both headers and the padded rows; the last field is the offset of the pixels,
  // 14 + 40 = 54 bytes.
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + row * height),
                        0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out != nullptr;
  if (out != nullptr) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, row * height, 1, out);
    std::fclose(out);
  }
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return written;
}

// Gives each test an empty settings store, a host thread with a small drawing, and a new add-in
// instance. COM objects and the drawing are handled through host_.Run, while the test's own thread
// finds the windows and sends them messages. Run has finished its function when it returns, so
// results captured by reference can be read directly afterwards.
class AddinTest : public ::testing::Test {
 protected:
  // An ASSERT inside a function given to Run leaves that function alone and not the test, so later
  // steps still run after such a failure. Creating the instance needs the add-in to be registered,
  // because its ProgID is looked up first.
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    // Parcel A, 100 x 50, with a building of 10 x 10 inside; parcel B, 60 x 40, with a building
    // crossing its edge. A label block in each.
    parcel_a_ = drawing_.AddPolyline("FLURSTUECK", {0, 0, 100, 0, 100, 50, 0, 50});
    // 10 x 10 wholly inside parcel A, so A's expected area is 5000 - 100 = 4900.
    building_ = drawing_.AddPolyline("GEBAEUDE", {10, 10, 20, 10, 20, 20, 10, 20});
    drawing_.AddPolyline("FLURSTUECK", {200, 0, 260, 0, 260, 40, 200, 40});
    // Runs from x = 250 to 270 while parcel B ends at 260: one half lies inside, the other
    // outside.
    crossing_ = drawing_.AddPolyline("GEBAEUDE", {250, 10, 270, 10, 270, 20, 250, 20});
    // The labels stand at the centres of their parcels. Block name FL_NR and attribute tag FLAECHE
    // are what the start test later enters in the dialog.
    label_a_ = drawing_.AddLabel("FL_NR", {50, 25, 0}, "FLAECHE", "");
    label_b_ = drawing_.AddLabel("FL_NR", {230, 20, 0}, "FLAECHE", "");
    host_.SetMainWindowCaption(drawing_.caption);
    host_.Run([&] {
      application_ = Adopt(MakeFakeApplication(drawing_));
      CLSID class_id{};
      ASSERT_EQ(::CLSIDFromProgID(L"ZAV_Parzello_17_00.Application", &class_id), S_OK);
      ASSERT_EQ(::CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&addin_)), S_OK);
    });
  }

  // The references are released on the thread that obtained them, the add-in first, while the
  // application it was given still exists.
  void TearDown() override {
    host_.Run([&] {
      addin_.Reset();
      application_.Reset();
    });
  }

  // AppCommand as a late-bound caller makes it: the host object, the command, StartModal 0.
  int16_t Command(const std::string& command, bool with_host = true) {
    // Stays -1 when an ASSERT below leaves the lambda early, so a failed call is not mistaken for
    // the answer 0.
    int16_t result = -1;
    host_.Run([&] {
      DISPID id = 0;
      wchar_t name[] = L"AppCommand";
      LPOLESTR names[1] = {name};
      ASSERT_EQ(addin_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
      // Invoke takes its arguments last to first: StartModal, then the command, then the host
      // object. Without a host, the first parameter is passed as one left out by the caller.
      Variant arguments[3] = {Variant::Int16(0), Variant::Text(command),
                              with_host ? Variant::Dispatch(application_.Get()) : Variant::Missing()};
      // Invoke needs a contiguous array of plain VARIANTs. These copies are not cleared here;
      // `arguments` keeps the originals and has to outlive the call.
      VARIANT raw[3] = {*arguments[0], *arguments[1], *arguments[2]};
      DISPPARAMS parameters{raw, nullptr, 3, 0};
      Variant answer;
      ASSERT_EQ(addin_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, &*answer, nullptr, nullptr), S_OK);
      ASSERT_EQ(answer->vt, VT_I2);
      result = answer->iVal;
    });
    return result;
  }

  // Searches anew on each call, so it follows a dialog that was unloaded and opened again. A
  // hidden dialog is found too; null means that no such window exists.
  HWND Dialog() { return ::FindWindowW(kDialogClass, L"ZAV_Parzello_17_00"); }

  // A twip is 1/1440 inch. At 96 dpi, 1500 twips are 1500 * 96 / 1440 = 100 pixels; MulDiv rounds
  // to the nearest pixel.
  int Pixels(int twips, int axis) {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, axis);
    ::ReleaseDC(nullptr, screen);
    return ::MulDiv(twips, dpi, 1440);
  }

  // The control of the design at its position: found by where it stands in the client area.
  HWND Control(const std::string& name) {
    // A control in a frame has its position relative to that frame, so the frame's own position is
    // added, one level deep. The sum is the place in the dialog's client area.
    const dialog::WindowDesign design = dialog::MainFormDesign();
    POINT at{};
    for (const auto& control : design.controls) {
      if (control.name != name) continue;
      at = {control.position.left, control.position.top};
      for (const auto& frame : design.controls) {
        if (frame.name == control.container) at = {at.x + frame.position.left, at.y + frame.position.top};
      }
    }
    const POINT expected{Pixels(at.x, LOGPIXELSX), Pixels(at.y, LOGPIXELSY)};
    HWND found = nullptr;
    // Walks the dialog's direct children, so a control that belongs to a frame must also be a
    // child window of the dialog to be found. Null is returned when nothing stands at the expected
    // place.
    for (HWND child = ::GetWindow(Dialog(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(nullptr, Dialog(), reinterpret_cast<POINT*>(&rect), 2);
      // One pixel of tolerance allows for rounding from twips. The status bar is left out here, so
      // callers that need it look for its window class.
      if (std::abs(rect.left - expected.x) <= 1 && std::abs(rect.top - expected.y) <= 1 &&
          ClassOf(child) != STATUSCLASSNAMEW) {
        found = child;
      }
    }
    return found;
  }

  // GetFocus would answer for the calling thread; the focus wanted here belongs to the host
  // thread. The structure's size must be set or the query fails.
  HWND Focused() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(host_.Id(), &info);
    return info.hwndFocus;
  }

  // "#32770" is the system's window class for dialogs, which message boxes use as well.
  HWND MessageBoxWindow() { return ThreadWindow(L"#32770"); }

  // A visible top-level window of the host thread with that window class.
  HWND ThreadWindow(const wchar_t* window_class) {
    // Carries the wanted class into the callback and the window found back out; the second half
    // stays null when none matches.
    std::pair<const wchar_t*, HWND> search{window_class, nullptr};
    ::EnumThreadWindows(host_.Id(), &AddinTest::Match, reinterpret_cast<LPARAM>(&search));
    return search.second;
  }
  // Returning TRUE goes on with the enumeration, FALSE ends it, so the first match wins.
  static BOOL CALLBACK Match(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(parameter);
    if (ClassOf(window) != search->first) return TRUE;
    // Visibility is required of the system dialog class alone. A tooltip window is hidden until it
    // pops up and must still be found.
    if (std::wstring(search->first) == L"#32770" && !::IsWindowVisible(window)) return TRUE;
    search->second = window;
    return FALSE;
  }

  // Sends the characters straight to the field, which needs no focus for it. Each one passes the
  // field's own input filter, unlike text set through SetText.
  void Type(HWND field, const std::wstring& characters) {
    for (wchar_t c : characters) ::SendMessageW(field, WM_CHAR, c, 1);
  }

  // Replaces the whole text at once without any WM_CHAR. The converted string is a temporary,
  // which is enough because SendMessage returns after the text has been taken over.
  void SetText(HWND field, const std::string& text) {
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
  }

  // Declared first and therefore destroyed last: the thread outlives the drawing and the COM
  // pointers below.
  HostThread host_;
  FakeDrawing drawing_;  // touched on the host thread only, or while it waits
  std::shared_ptr<FakeEntity> parcel_a_, building_, crossing_, label_a_, label_b_;
  ComPtr<IDispatch> application_;
  ComPtr<IDispatch> addin_;
};

// The stored place is in twips: at 96 dpi, -300 is 20 pixels left of the screen and 1500 is 100
// pixels down. The left edge is corrected to 0, while the top is kept.
TEST_F(AddinTest, TheDialogOpensBesideTheEditorWithItsDesign) {
  Store(L"Form_X", L"-300");  // off the screen: the dialog comes to the left edge
  Store(L"Form_Y", L"1500");
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), nullptr) << "the dialog has no owner";
  EXPECT_FALSE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) << "topmost only for a moment";
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  EXPECT_EQ(frame.left, 0);
  EXPECT_NEAR(frame.top, Pixels(1500, LOGPIXELSY), 1);
  RECT client{};
  ::GetClientRect(dialog, &client);
  // At 96 dpi the client area is 526 x 238 pixels.
  EXPECT_NEAR(client.right, Pixels(7890, LOGPIXELSX), 1);
  EXPECT_NEAR(client.bottom, Pixels(3570, LOGPIXELSY), 1);

  // Every control at its place with its designed caption or text (the store was empty).
  const dialog::WindowDesign design = dialog::MainFormDesign();
  for (const auto& control : design.controls) {
    if (control.kind == dialog::ControlKind::StatusBar) continue;
    SCOPED_TRACE(control.name);
    HWND handle = Control(control.name);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(TextOf(handle), control.text);
  }

  // Tooltips, umlauts included.
  HWND tips = ThreadWindow(TOOLTIPS_CLASSW);
  ASSERT_NE(tips, nullptr);
  for (const auto& control : design.controls) {
    SCOPED_TRACE(control.name);
    wchar_t text[512] = {};
    TOOLINFOW tool{};
    // The size without the structure's last member, which older versions of the common controls
    // also accept; with a size it does not know, the tooltip control would not return the text.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = dialog;
    // A tool is identified by its owner window together with this id, here the control's window
    // handle.
    tool.uId = reinterpret_cast<UINT_PTR>(Control(control.name));
    tool.lpszText = text;
    if (control.kind == dialog::ControlKind::StatusBar) continue;
    ::SendMessageW(tips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    // A control without a tooltip leaves the zeroed buffer as it is, which then equals an empty
    // tooltip in the design.
    EXPECT_EQ(WideToUtf8(text), control.tooltip);
  }

  // The status bar: caption and version, a free panel, the rights notice of the version resource.
  HWND status = ::FindWindowExW(dialog, nullptr, STATUSCLASSNAMEW, nullptr);
  ASSERT_NE(status, nullptr);
  // With no array to fill, the message just returns the number of panels.
  EXPECT_EQ(::SendMessageW(status, SB_GETPARTS, 0, 0), 3);
  auto panel = [&](int index) {
    wchar_t text[256] = {};
    ::SendMessageW(status, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_EQ(panel(0), L"ZAV_Parzello_17_00 (02.01.0012)");
  EXPECT_EQ(panel(1), L"");
  // The comparisons with the DLL's version resource run when the environment names the DLL;
  // otherwise they are left out.
  if (const char* dll = std::getenv("ZAV_DLL")) {
    EXPECT_EQ(panel(2), VersionString(Utf8ToWide(dll), L"LegalCopyright"));
    EXPECT_EQ(VersionString(Utf8ToWide(dll), L"ProductName"), L"ZAV_Parzello_17_00");
    EXPECT_EQ(VersionString(Utf8ToWide(dll), L"ProductVersion"), L"2.1.12");
  }

  // The focus starts in the first field and Tab walks the tab order, whatever has the focus.
  ASSERT_TRUE(WaitFor([&] { return Focused() == Control("TXT_PolygonLayer"); }));
  std::vector<std::string> order;
  // 17 steps for the 17 expected entries, so the last Tab has to lead back to the first field. The
  // key is sent to the focused window and bypasses the host's message loop, so the window
  // procedures themselves must move the focus.
  for (int step = 0; step < 17; ++step) {
    HWND focus = Focused();
    for (const auto& control : design.controls) {
      // A focus on a window that is no control of the design adds nothing, and the list then comes
      // out too short.
      if (Control(control.name) == focus) order.push_back(control.name);
    }
    ::SendMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
  }
  const std::vector<std::string> expected{
      "TXT_PolygonLayer", "CMD_Select_PolygonLayer", "TXT_PolygonLayerAbzugsflaechen",
      "CMD_Select_PolygonLayerAbzugsflaechen", "TXT_BlName", "CMD_Select_BlName", "TXT_AttTagString",
      "CMD_Select_AttTagString", "TXT_DecimalChar", "TXT_DecimalCharCount", "TXT_ValuePrefix", "TXT_ValueSuffix",
      "CHK_OverWriteValues", "CMD_Cancel", "CMD_Start", "TXT_SplineSegDist", "CHK_CalcSegmentierung"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(Focused(), Control("TXT_PolygonLayer")) << "Tab wraps around";

  if (const char* path = std::getenv("ZAV_SCREENSHOT")) {
    // Leaves the host thread time to paint before the pixels are copied from the screen.
    Sleep(300);
    EXPECT_TRUE(SaveScreenshot(dialog, path));
  }
  EXPECT_EQ(Command("|START_DLG|"), 0) << "a second START_DLG leaves the dialog alone";
  EXPECT_EQ(Dialog(), dialog);
}

// Measured in the font the dialog's controls really use: every caption fits its control, every
// control of a frame lies inside it, and no control covers another.
TEST_F(AddinTest, EveryCaptionFitsAndNoControlCoversAnother) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  const dialog::WindowDesign design = dialog::MainFormDesign();
  // A control with its rectangle in the dialog's client coordinates, whatever frame it belongs to,
  // so that the rectangles can be compared directly.
  struct Placed {
    std::string name, container;
    RECT rect;
  };
  std::vector<Placed> placed;
  for (const auto& control : design.controls) {
    SCOPED_TRACE(control.name);
    // Control() passes over the status bar, so that one is found by its window class.
    HWND handle = control.kind == dialog::ControlKind::StatusBar ? ::FindWindowExW(dialog, nullptr, STATUSCLASSNAMEW, nullptr)
                                                                 : Control(control.name);
    ASSERT_NE(handle, nullptr);
    RECT rect{};
    ::GetWindowRect(handle, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    placed.push_back({control.name, control.container, rect});
    if (control.text.empty() || control.kind == dialog::ControlKind::StatusBar) continue;

    HDC dc = ::GetDC(handle);
    // A fresh device context holds the system's default font, so the control's own font is
    // selected before measuring and the old one put back before the context is released.
    HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(handle, WM_GETFONT, 0, 0)));
    const std::wstring text = Utf8ToWide(control.text);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(handle, dc);
    RECT client{};
    ::GetClientRect(handle, &client);
    // The room the control leaves its text: a check box's box and the gap after it, a button's
    // edges, a frame's indent on either side of its caption, a text field's margins.
    int room = client.right;
    switch (control.kind) {
      case dialog::ControlKind::CheckBox: room -= ::GetSystemMetrics(SM_CXMENUCHECK) + 4; break;
      // With edges of 2 pixels this takes off 8, so a button 100 pixels wide has room for 92
      // pixels of text.
      case dialog::ControlKind::Button: room -= 4 * ::GetSystemMetrics(SM_CXEDGE); break;
      case dialog::ControlKind::Frame: room -= 2 * metrics.tmAveCharWidth; break;
      case dialog::ControlKind::TextField: {
        const DWORD margins = static_cast<DWORD>(::SendMessageW(handle, EM_GETMARGINS, 0, 0));
        // The answer holds the left margin in its low word and the right one in its high word.
        room -= LOWORD(margins) + HIWORD(margins) + 1;
        break;
      }
      default: break;
    }
    EXPECT_LE(extent.cx, room) << "\"" << control.text << "\" is cut off: " << extent.cx << " pixels for " << room;
    EXPECT_LE(extent.cy, client.bottom) << "\"" << control.text << "\" is too high for its control";
  }
  for (const Placed& member : placed) {
    if (member.container.empty()) continue;
    for (const Placed& frame : placed) {
      if (frame.name != member.container) continue;
      RECT both{};
      ::IntersectRect(&both, &member.rect, &frame.rect);
      // The intersection equals the member's rectangle just when no part of it reaches beyond the
      // frame.
      EXPECT_TRUE(::EqualRect(&both, &member.rect)) << member.name << " lies outside its frame " << frame.name;
    }
  }
  for (size_t a = 0; a < placed.size(); ++a) {
    for (size_t b = a + 1; b < placed.size(); ++b) {
      // A frame and a control inside it overlap by design. Two controls of the same frame are
      // still compared, as are controls of different frames.
      if (placed[a].name == placed[b].container || placed[b].name == placed[a].container) continue;
      RECT both{};
      // The right and bottom edges of a RECT are exclusive, so controls that merely touch do not
      // count as overlapping.
      EXPECT_FALSE(::IntersectRect(&both, &placed[a].rect, &placed[b].rect))
          << placed[a].name << " and " << placed[b].name << " overlap by " << both.right - both.left << " x "
          << both.bottom - both.top << " pixels";
    }
  }
}

TEST_F(AddinTest, StartChecksTheFieldsThenWritesTheAreas) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);

  // With the fields empty, START names the first missing one in a message box.
  ::PostMessageW(Control("CMD_Start"), BM_CLICK, 0, 0);
  // The click was posted because a message box runs its own loop inside the handler: a sent click
  // would not return before the box is closed, and closing it is this thread's task.
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = MessageBoxWindow()) != nullptr; }));
  EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), "Kein PLine-Layer angegeben");
  EXPECT_EQ(TextOf(box), "ZAV_Parzello_17_00");
  ::SendMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return MessageBoxWindow() == nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return Focused() == Control("TXT_PolygonLayer"); }));

  // Typing into the numeric fields: only what can belong to their number gets in.
  HWND distance = Control("TXT_SplineSegDist");
  SetText(distance, "");
  Type(distance, L"1a,5,x.-");
  // The letters, the second comma, the point and the minus are refused; the first comma is the
  // decimal sign and stays.
  EXPECT_EQ(TextOf(distance), "1,5");
  HWND places = Control("TXT_DecimalCharCount");
  SetText(places, "");
  Type(places, L"3-.,x");
  EXPECT_EQ(TextOf(places), "3");
  // The backspace arrives as a character too and must pass the filter; it deletes the 3, which
  // makes way for the 1.
  Type(places, L"\b");
  Type(places, L"1");
  // This 1 stays in the field and gives the one decimal place in the areas below.
  EXPECT_EQ(TextOf(places), "1");

  SetText(Control("TXT_PolygonLayer"), "FLURSTUECK");
  SetText(Control("TXT_PolygonLayerAbzugsflaechen"), "GEBAEUDE");
  SetText(Control("TXT_BlName"), "FL_NR");
  SetText(Control("TXT_AttTagString"), "FLAECHE");
  ::SendMessageW(Control("CMD_Start"), BM_CLICK, 0, 0);

  // START was sent this time, so the run is over when the call returns and its results can be
  // checked without waiting. That holds as long as the run opens no message box.
  host_.Run([&] {
    EXPECT_EQ(label_a_->attributes[0]->text, "F=4900,0m\xC2\xB2") << "5000 less the building inside";
    // 60 x 40 = 2400: the half of the crossing building that lies inside parcel B is not taken
    // off.
    EXPECT_EQ(label_b_->attributes[0]->text, "F=2400,0m\xC2\xB2") << "the crossing building is not deducted";
    EXPECT_EQ(label_a_->scale, 1.0) << "the labels have their size back";
    EXPECT_EQ(drawing_.active_ucs, "Welt");
    // The selection sets used during the run must not remain in the drawing.
    EXPECT_FALSE(drawing_.selection_sets.count("OutLines"));
    EXPECT_FALSE(drawing_.selection_sets.count("Labels"));
    int markers = 0;
    for (const auto& e : drawing_.entities) {
      // A marker is a different entity with the same corner points, so the crossing building
      // itself is excluded by its pointer.
      if (e->coordinates == crossing_->coordinates && e != crossing_) {
        ++markers;
        EXPECT_EQ(e->color, 1);
        EXPECT_EQ(e->lineweight, 200);
      }
    }
    EXPECT_EQ(markers, 1) << "one red copy of the crossing building";
  });
  EXPECT_TRUE(::IsWindowVisible(dialog)) << "the dialog stays open after a run";
}

TEST_F(AddinTest, PicksCloseButtonEscapeAndUnload) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);

  // Sets what the next pick in the drawing returns, done on the host thread because the drawing
  // belongs to it.
  host_.Run([&] { drawing_.picks = {building_}; });
  ::SendMessageW(Control("CMD_Select_PolygonLayerAbzugsflaechen"), BM_CLICK, 0, 0);
  // The field receives the layer of the picked entity. The click was sent, so the pick is over and
  // the dialog is back by now.
  EXPECT_EQ(TextOf(Control("TXT_PolygonLayerAbzugsflaechen")), "GEBAEUDE");
  EXPECT_TRUE(::IsWindowVisible(dialog)) << "shown again after the pick";

  host_.Run([&] { drawing_.picks = {nullptr}; });  // the user cancels
  SetText(Control("TXT_BlName"), "FL_NR");
  ::SendMessageW(Control("CMD_Select_BlName"), BM_CLICK, 0, 0);
  // A cancelled pick leaves the field's text alone and reports on the editor's command line, not
  // in a message box.
  EXPECT_EQ(TextOf(Control("TXT_BlName")), "FL_NR");
  host_.Run([&] {
    ASSERT_FALSE(drawing_.command_line.empty());
    EXPECT_EQ(drawing_.command_line.back(), "\r\nKein Element ausgew\xC3\xA4hlt");
  });

  // The close button only hides the dialog and gives the editor its window back.
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The close command was posted, so its effect has to be waited for.
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }));
  EXPECT_TRUE(::IsWindow(dialog));
  EXPECT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == host_.MainWindow(); }));
  // Hiding stores the fields and the place. The backslash is part of the value's name, which
  // combines F_MAIN with the control's name.
  EXPECT_EQ(Setting(L"F_MAIN\\TXT_PolygonLayerAbzugsflaechen"), L"GEBAEUDE");
  EXPECT_NE(Setting(L"Form_X"), L"<none>");

  // Another command word shows it again; Escape in a field unloads it.
  EXPECT_EQ(Command("|ZEIGEN|"), 0);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  SetText(Control("TXT_AttTagString"), "FLAECHE");
  ::SendMessageW(Control("TXT_AttTagString"), WM_KEYDOWN, VK_ESCAPE, 1);
  // Escape destroys the window, unlike the close button. The key was sent, so no waiting is
  // needed.
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(Setting(L"F_MAIN\\TXT_AttTagString"), L"FLAECHE");

  // Although its window is gone, the add-in still holds the dialog, so the first unload succeeds
  // and the second finds nothing to let go.
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
  EXPECT_NE(Command("|UNLOAD_DLL|"), 0) << "no dialog held any more";

  // A new instance shows the stored values.
  host_.Run([&] {
    CLSID class_id{};
    ::CLSIDFromProgID(L"ZAV_Parzello_17_00.Application", &class_id);
    // The old instance is let go before the new one is created, so the texts seen below can come
    // from the store and not from fields kept in memory.
    addin_.Reset();
    ASSERT_EQ(::CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&addin_)), S_OK);
  });
  ASSERT_EQ(Command("|START_DLG|"), 0);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(TextOf(Control("TXT_PolygonLayerAbzugsflaechen")), "GEBAEUDE");
  EXPECT_EQ(TextOf(Control("TXT_AttTagString")), "FLAECHE");
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);

  // With every object gone, the DLL may be unloaded.
  host_.Run([&] {
    // Leaves the pointer null, so the release in TearDown has nothing more to do.
    addin_.Reset();
    // Looks the module up without adding a reference. The DLL is still loaded although its objects
    // are gone, so its exported function can be called.
    HMODULE module = ::GetModuleHandleW(L"ZAV_Parzello_17_00.dll");
    ASSERT_NE(module, nullptr);
    auto can_unload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module, "DllCanUnloadNow")));
    EXPECT_EQ(can_unload(), S_OK);
  });
}

TEST_F(AddinTest, TheHostQuittingUnloadsTheDialog) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  SetText(Control("TXT_PolygonLayer"), "FLURSTUECK");
  // Starts as true, so the check below fails if the quit event is not carried out.
  bool cancelled = true;
  host_.Run([&] { cancelled = FireBeginQuit(application_.Get()); });
  EXPECT_FALSE(cancelled) << "the quit goes on";
  // The event ran on the host thread and Run waited for it, so the dialog must be gone and its
  // fields stored already.
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_EQ(Setting(L"F_MAIN\\TXT_PolygonLayer"), L"FLURSTUECK");
  // The window is destroyed but the dialog object is still held; this call lets it go, which must
  // come before the event connections are counted.
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
  host_.Run([&] { EXPECT_EQ(ConnectedSinks(application_.Get()), 0u) << "a dialog let go hears no more events"; });
}

TEST_F(AddinTest, LeavingTheChordFieldAtZeroAsksAgain) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND distance = Control("TXT_SplineSegDist");
  SetText(distance, "0,000");
  // A thread can give the focus to its own windows but not to another thread's, so this runs on
  // the host thread.
  host_.Run([&] { ::SetFocus(distance); });
  ::SendMessageW(distance, WM_KEYDOWN, VK_TAB, 1);  // on to the next field
  // The Tab was sent, so the box has to open after the key has been handled. Opened inside the
  // handling, it would keep the send from returning and this thread could not close it.
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = MessageBoxWindow()) != nullptr; }));
  EXPECT_EQ(TextOf(::GetDlgItem(box, 0xFFFF)), "Wert 'Segementierung Abstand' darf nicht 0.0 sein");
  ::SendMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return Focused() == distance; })) << "the focus comes back to the field";
  // The refused zero stays in the field for the user to correct.
  EXPECT_EQ(TextOf(distance), "0,000");
}

TEST_F(AddinTest, AFailureInAWindowHandlerIsReportedAndTheHostGoesOn) {
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  // From here on, reading the drawing's caption fails, which makes the window handler fail in the
  // middle of hiding the dialog.
  host_.Run([&] { drawing_.caption_fails = true; });
  // Hiding activates the editor's window by its caption, which now cannot be read.
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = MessageBoxWindow()) != nullptr; }));
  // The message has to contain the text of the failure; what stands around it is left open.
  EXPECT_NE(TextOf(::GetDlgItem(box, 0xFFFF)).find("Zugriff verweigert"), std::string::npos)
      << TextOf(::GetDlgItem(box, 0xFFFF));
  ::SendMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return MessageBoxWindow() == nullptr; }));
  // The caption is readable again before the unload, so that step is tested without the failure.
  host_.Run([&] { drawing_.caption_fails = false; });
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0) << "the host thread still serves the add-in";
}

TEST_F(AddinTest, AMinimisedDialogComesBackAtItsPlace) {
  Store(L"Form_X", L"1500");
  Store(L"Form_Y", L"1500");
  ASSERT_EQ(Command("|START_DLG|"), 0);
  HWND dialog = Dialog();
  // Run returns after the window is minimised, so its state can be checked at once.
  host_.Run([&] { ::ShowWindow(dialog, SW_MINIMIZE); });
  ASSERT_TRUE(::IsIconic(dialog));
  EXPECT_EQ(Command("|ZEIGEN|"), 0);
  EXPECT_FALSE(::IsIconic(dialog));
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  // While minimised, a window's rectangle is not its normal place, so this also shows that the
  // dialog was really restored.
  EXPECT_NEAR(frame.left, Pixels(1500, LOGPIXELSX), 1);
  host_.Run([&] { ::ShowWindow(dialog, SW_MINIMIZE); });
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // hiding stores the restored place
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }));
  EXPECT_NEAR(std::stod(Setting(L"Form_X")), 1500, 15);
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
}

// A call that leaves out the host object is answered with 0 like a success, but opens no dialog.
TEST_F(AddinTest, WithoutAHostObjectNothingIsCarriedOut) {
  EXPECT_EQ(Command("|START_DLG|", false), 0);
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(AddinTest, OneObjectAnswersItsInterfacesAndDescribesItself) {
  host_.Run([&] {
    ComPtr<IUnknown> identity;
    // COM demands the same IUnknown pointer from an object whichever interface it is asked
    // through, so this pointer serves as the object's identity.
    ASSERT_EQ(addin_.As(&identity), S_OK);
    for (const IID* id : {&IID_IUnknown, &IID_IDispatch, &kInterfaceId}) {
      ComPtr<IUnknown> answer;
      ASSERT_EQ(addin_->QueryInterface(*id, reinterpret_cast<void**>(answer.GetAddressOf())), S_OK);
      ComPtr<IUnknown> same;
      ASSERT_EQ(answer.As(&same), S_OK);
      EXPECT_EQ(same.Get(), identity.Get()) << "one COM identity";
    }
    void* other = identity.Get();  // a stale value the refusal must clear
    EXPECT_EQ(addin_->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // A null place for the answer must be refused with an error and not written to.
    EXPECT_EQ(addin_->QueryInterface(IID_IDispatch, nullptr), E_POINTER);

    UINT count = 0;
    ASSERT_EQ(addin_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    // Index 0 is the one type description the object has; index 1 is refused further down.
    ASSERT_EQ(addin_->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(attributes->guid == kInterfaceId);
    // The attributes belong to the type information and are given back to it, after the comparison
    // that reads them.
    info->ReleaseTypeAttr(attributes);
    // Starts out non-null, so the check after the refused call shows that the pointer was cleared.
    ITypeInfo* none = info.Get();
    EXPECT_EQ(addin_->GetTypeInfo(1, 0, &none), DISP_E_BADINDEX);
    EXPECT_EQ(none, nullptr);
    wchar_t unknown[] = L"KeinMitglied";
    LPOLESTR names[1] = {unknown};
    DISPID id = 0;
    EXPECT_EQ(addin_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);

    // The class object: a factory only, that creates no aggregated instances.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(::CoGetClassObject(kClassId, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)), S_OK);
    ComPtr<IDispatch> not_dispatch;
    EXPECT_EQ(factory.As(&not_dispatch), E_NOINTERFACE);
    void* aggregated = identity.Get();
    // An aggregated object may be asked for IUnknown and nothing else at its creation. The request
    // is correct in that respect, so aggregation itself is the reason for the refusal.
    EXPECT_EQ(factory->CreateInstance(identity.Get(), IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
  });
}

// Calls through the vtable without names or VARIANTs. Host and command are passed by address, so
// the test also checks that both come back unchanged.
TEST_F(AddinTest, EarlyBoundCallersUseTheDualInterface) {
  host_.Run([&] {
    ComPtr<_Application> typed;
    ASSERT_EQ(addin_.As(&typed), S_OK);
    short result = -1;
    Bstr command("|START_DLG|");
    BSTR text = command.Get();
    IDispatch* host = application_.Get();
    ASSERT_EQ(typed->AppCommand(&host, &text, nullptr, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text, command.Get()) << "the command string is not changed";
    EXPECT_EQ(host, application_.Get());
    // Null for each optional argument means that it was left out; the call still succeeds and
    // gives 0.
    ASSERT_EQ(typed->AppCommand(nullptr, nullptr, nullptr, &result), S_OK);  // everything left out
    EXPECT_EQ(result, 0);
  });
  // The dialog opened by the first call is still there after the empty one.
  EXPECT_NE(Dialog(), nullptr);
  EXPECT_EQ(Command("|UNLOAD_DLL|"), 0);
  EXPECT_EQ(Dialog(), nullptr);
}

}  // namespace
}  // namespace zav::win::testing

namespace zav::win::testing {
namespace {

// The installed command file, loaded as the editor loads it: PARZELLO opens the dialog and
// PARZELLO_BEENDEN unloads it, each call matching the add-in's type library.
TEST_F(AddinTest, TheCommandFileOpensAndUnloadsTheDialogAsTheTypeLibraryDescribes) {
  const char* path = std::getenv("ZAV_COMMAND_FILE");
  // The variable is required: without it this test fails and is not skipped.
  ASSERT_NE(path, nullptr) << "ZAV_COMMAND_FILE names the installed ZAV_Parzello.lsp";
  // Read in binary, so the interpreter gets the file's bytes without any conversion of line ends.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  ASSERT_FALSE(text.str().empty()) << path;

  std::unique_ptr<ComActiveXObjects> objects;
  std::unique_ptr<lisp::Interpreter> editor;
  // The interpreter and its COM objects are created on the host thread, where the commands also
  // run, as they would in the editor.
  host_.Run([&] {
    objects = std::make_unique<ComActiveXObjects>(application_.Get());
    editor = std::make_unique<lisp::Interpreter>();
    lisp::testing::InstallActiveXFunctions(*editor, *objects);
    // The forms are read with the interpreter's own symbol table, so the names in the file and
    // those it looks up are the same symbols. Evaluating them defines the commands called next.
    for (const lisp::Value& form : lisp::ReadAll(text.str(), editor->Symbols())) editor->Evaluate(form);
    editor->Call(editor->FunctionNamed("C:PARZELLO"), {});
  });
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  host_.Run([&] { editor->Call(editor->FunctionNamed("C:PARZELLO_BEENDEN"), {}); });
  EXPECT_FALSE(::IsWindow(dialog));

  // Collects calls that disagree with the add-in's type library; an empty list means that the
  // command file fits it.
  EXPECT_EQ(objects->mismatches, std::vector<std::string>{});
  // The arguments are recorded in the order they are written, host object first, not in the
  // reversed order of Invoke.
  const std::vector<std::string> calls{"APPCOMMAND <object> \"|START_DLG|\" 0",
                                       "APPCOMMAND <object> \"|UNLOAD_DLL|\" 0"};
  EXPECT_EQ(objects->calls, calls);
  EXPECT_EQ(objects->command_line, "\nZAV_Parzello_17_00: Befehle PARZELLO und PARZELLO_BEENDEN geladen.");
  EXPECT_EQ(objects->LiveObjects(), 1u) << "the add-in's object is let go; the application stays";
  // Both are destroyed on the host thread that created them. The interpreter goes first, because
  // the functions installed in it were given `objects`.
  host_.Run([&] {
    editor.reset();
    objects.reset();
  });
}

}  // namespace
}  // namespace zav::win::testing
