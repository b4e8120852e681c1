// The registry: the settings store where the platform keeps application settings, and the
// DLL's own registration, machine-wide and per user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "windows/registry_settings_store.h"
#include "windows/wide_text.h"
#include "windows/win32.h"

namespace zav::win::testing {
namespace {

// The test deletes this whole tree before it starts and again at the end, so values left by an
// interrupted run cannot influence it. The name must therefore stay one that no real application
// uses.
constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\ZAV_TEST_STORE";

std::wstring ReadString(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text;
  if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"<none>";
  return text;
}

// No view is named, so the key is looked up in the view of this program's own bitness.
bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY handle = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  ::RegCloseKey(handle);
  return true;
}

TEST(RegistrySettingsStore, OneStringValuePerKeyUnderApplicationAndSection) {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  RegistrySettingsStore store;
  // Nothing is stored yet, so the given default comes back. "MARKER" is never saved, which makes
  // it a sure sign in the checks below that no stored value was found.
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "2", "F_MAIN\\TXT_ValueSuffix", "MARKER"), "MARKER");
  store.SaveSetting("ZAV_TEST_STORE", "2", "F_MAIN\\TXT_ValueSuffix", "m²");
  store.SaveSetting("ZAV_TEST_STORE", "2", "Form_X", "1234,5");
  store.SaveSetting("ZAV_TEST_STORE", "2", "Form_X", "300");  // replaces
  store.SaveSetting("ZAV_TEST_STORE", "2", "F_MAIN\\TXT_PolygonLayer", "");
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "2", "F_MAIN\\TXT_ValueSuffix", "MARKER"), "m²");
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "2", "Form_X", "MARKER"), "300");
  // A saved empty text counts as a setting: it comes back empty and is not replaced by the
  // default.
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "2", "F_MAIN\\TXT_PolygonLayer", "MARKER"), "");
  // The same key under another section is not found, so sections do not share values.
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "1", "Form_X", "MARKER"), "MARKER");
  // Where other programs reading application settings find them: a REG_SZ value per key.
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\2", L"F_MAIN\\TXT_ValueSuffix"), L"m\u00B2");

  // A value of another type is no setting of ours.
  HKEY section = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kSettingsKey) + L"\\2").c_str(), 0, KEY_SET_VALUE, &section),
            ERROR_SUCCESS);
  const DWORD number = 7;
  ::RegSetValueExW(section, L"Zahl", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  ::RegCloseKey(section);
  EXPECT_EQ(store.GetSetting("ZAV_TEST_STORE", "2", "Zahl", "MARKER"), "MARKER");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
}

// The DLL under test, loaded into this process; its path comes from ZAV_DLL.
class Registration : public ::testing::Test {
 protected:
  using Install = HRESULT(STDAPICALLTYPE*)(BOOL, PCWSTR);
  using Plain = HRESULT(STDAPICALLTYPE*)();

  // A skip or a failed assertion returns from here early and the test body does not run. TearDown
  // still does, which is why it checks module_ before freeing the library.
  void SetUp() override {
    const char* path = std::getenv("ZAV_DLL");
    if (path == nullptr) GTEST_SKIP() << "ZAV_DLL does not name the add-in DLL";
    path_ = Utf8ToWide(path);
    module_ = ::LoadLibraryW(path_.c_str());
    ASSERT_NE(module_, nullptr);
    // GetProcAddress returns an untyped address. The signature comes from the cast alone, so
    // Install and Plain have to match the DLL's exports exactly, calling convention included.
    install_ = reinterpret_cast<Install>(reinterpret_cast<void*>(::GetProcAddress(module_, "DllInstall")));
    register_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(::GetProcAddress(module_, "DllRegisterServer")));
    unregister_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(::GetProcAddress(module_, "DllUnregisterServer")));
    can_unload_ = reinterpret_cast<Plain>(reinterpret_cast<void*>(::GetProcAddress(module_, "DllCanUnloadNow")));
    ASSERT_TRUE(install_ && register_ && unregister_ && can_unload_);
  }
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  // The path is relative to the root key, so the same text serves for the machine-wide entries
  // under HKEY_LOCAL_MACHINE and the user's own under HKEY_CURRENT_USER.
  static std::wstring ClassKey() { return L"Software\\Classes\\CLSID\\{B06DCF1A-906B-4B3C-B617-E28B99EC3F2D}"; }

  // Compared character by character with the registered server path, so ZAV_DLL has to give the
  // path in the form in which the DLL registers itself.
  std::wstring path_;
  HMODULE module_ = nullptr;
  Install install_ = nullptr;
  Plain register_ = nullptr;
  Plain unregister_ = nullptr;
  Plain can_unload_ = nullptr;
};

// Writes to HKEY_LOCAL_MACHINE, for which the test needs administrator rights.
TEST_F(Registration, MachineWideEntriesNameTheServerAndItsTypeLibrary) {
  ASSERT_EQ(register_(), S_OK);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, ClassKey() + L"\\InprocServer32", nullptr), path_);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, ClassKey() + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\ZAV_Parzello_17_00.Application\\CLSID", nullptr),
            L"{B06DCF1A-906B-4B3C-B617-E28B99EC3F2D}");
  // Below the library's GUID come its version 1.0, the language 0 for neutral, and the platform,
  // which depends on the bitness of this build.
  const std::wstring library = L"Software\\Classes\\TypeLib\\{B5AC9431-BBE2-4DEC-A05E-8D86E40F5DDA}\\1.0\\0\\" +
                               std::wstring(sizeof(void*) == 8 ? L"win64" : L"win32");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, library, nullptr), path_);

  // The type library registered is the one the DLL carries.
  ITypeLib* loaded = nullptr;
  // The same GUID as in the registry path above, written as a structure; 1, 0 and 0 are again the
  // version and the language.
  ASSERT_EQ(::LoadRegTypeLib({0xB5AC9431, 0xBBE2, 0x4DEC, {0xA0, 0x5E, 0x8D, 0x86, 0xE4, 0x0F, 0x5D, 0xDA}}, 1, 0, 0,
                             &loaded),
            S_OK);
  BSTR name = nullptr;
  // Index -1 asks for the documentation of the library itself rather than of one of its types.
  loaded->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
  EXPECT_EQ(BstrToUtf8(name), "ZAV_Parzello_17_00");
  ::SysFreeString(name);
  // _Application's one member: AppCommand with three optional by-reference parameters and a
  // 16-bit result.
  ITypeInfo* info = nullptr;
  ASSERT_EQ(loaded->GetTypeInfoOfGuid({0x971566CD, 0xA968, 0x4AB1, {0x83, 0x32, 0xE0, 0x53, 0x2A, 0x53, 0x44, 0x9B}},
                                      &info),
            S_OK);
  wchar_t member[] = L"AppCommand";
  LPOLESTR names[1] = {member};
  MEMBERID id = 0;
  ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
  FUNCDESC* function = nullptr;
  // The loop needs no count: past the last function GetFuncDesc fails and the assertion ends the
  // test. Descriptions that do not match are released at once, while the matching one is kept
  // until its checks are done.
  for (UINT i = 0; function == nullptr; ++i) {
    FUNCDESC* candidate = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &candidate), S_OK);
    if (candidate->memid == id) {
      function = candidate;
    } else {
      info->ReleaseFuncDesc(candidate);
    }
  }
  // The dispatch view of the dual interface: the result is the member's value.
  ASSERT_EQ(function->cParams, 3);
  EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_I2);
  const VARTYPE types[3] = {VT_DISPATCH, VT_BSTR, VT_I2};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const ELEMDESC& parameter = function->lprgelemdescParam[p];
    EXPECT_TRUE(parameter.paramdesc.wParamFlags & PARAMFLAG_FOPT);
    EXPECT_TRUE(parameter.paramdesc.wParamFlags & PARAMFLAG_FIN);
    // Fatal on purpose, since lptdesc in the next line is valid only for a pointer type.
    ASSERT_EQ(parameter.tdesc.vt, VT_PTR);
    EXPECT_EQ(parameter.tdesc.lptdesc->vt, types[p]);
  }
  info->ReleaseFuncDesc(function);
  info->Release();
  loaded->Release();

  // Unregistration removes everything and may run again; registration restores it.
  EXPECT_EQ(unregister_(), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\ZAV_Parzello_17_00.Application"));
  EXPECT_EQ(unregister_(), S_OK);
  // The registration is left in place. PerUserEntriesThroughDllInstall expects the machine-wide
  // class key to exist, so it depends on this state.
  EXPECT_EQ(register_(), S_OK);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
}

TEST_F(Registration, PerUserEntriesThroughDllInstall) {
  ASSERT_EQ(install_(TRUE, L"user"), S_OK);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, ClassKey() + L"\\InprocServer32", nullptr), path_);
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, ClassKey() + L"\\ProgID", nullptr), L"ZAV_Parzello_17_00.Application");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\Interface\\{971566CD-A968-4AB1-8332-E0532A53449B}"));
  // Written in capitals here, so the test also covers that the word is accepted regardless of
  // case. The repeat further down shows that removing entries which are already gone succeeds.
  EXPECT_EQ(install_(FALSE, L"USER"), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ClassKey()));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\ZAV_Parzello_17_00.Application"));
  EXPECT_EQ(install_(FALSE, L"user"), S_OK);
  // An unknown word is refused, and the next check shows that the refused call has written no
  // entries for the user.
  EXPECT_EQ(install_(TRUE, L"jemand"), E_INVALIDARG);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ClassKey()));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey())) << "the machine-wide entries stay";
  // With no object or lock outstanding, the DLL reports that it may be unloaded.
  EXPECT_EQ(can_unload_(), S_OK);
}

}  // namespace
}  // namespace zav::win::testing
