// The installer package, checked from inside the Windows it was installed into. The suite's
// script installs it (msiexec /i /qn) before the suite runs and uninstalls it (msiexec /x /qn)
// before it runs UninstalledPackageTest alone; ZAV_PACKAGE names the .msi and ZAV_INSTALL_DIR
// the folder it installs into. In between it installs a later version over it (UpgradedPackageTest). Every file and registry row is taken from the package's own tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <msi.h>
#include <msiquery.h>

#include "windows/registration.h"
#include "windows/tests/version_resource.h"
#include "windows/wide_text.h"
#include "windows/win32.h"

namespace zav::win::testing {
namespace {

// An unset variable reads as empty text, the same as one set to nothing, so the fixture has one
// case to test.
std::wstring Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::wstring() : Utf8ToWide(value);
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again: "aXb" with X replaced by XX becomes "aXXb", and the search goes on at index 3. `from`
// must not be empty, because an empty string is found at every position and the loop would not
// end.
std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One row of the Registry table. An empty name stands for the key's default value, which is how
// ValueText looks it up.
struct RegistryRow {
  int root;
  std::wstring key, name, value;
};

// The package's tables, read through the installer's own database functions.
class Package {
 public:
  // A package that cannot be opened leaves the handle at 0. Nothing is thrown, so a caller has to
  // ask IsOpen before it relies on the tables.
  explicit Package(const std::wstring& path) {
    if (::MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, &database_) != ERROR_SUCCESS) database_ = 0;
  }
  ~Package() {
    if (database_ != 0) ::MsiCloseHandle(database_);
  }
  bool IsOpen() const { return database_ != 0; }

  // Returns each record as a row of `fields` texts. A query that cannot be opened gives no rows,
  // so a table the package does not have reads like an empty one. The SelfReg check relies on
  // this.
  std::vector<std::vector<std::wstring>> Rows(const wchar_t* query, UINT fields) const {
    std::vector<std::vector<std::wstring>> rows;
    MSIHANDLE view = 0;
    if (::MsiDatabaseOpenViewW(database_, query, &view) != ERROR_SUCCESS) return rows;
    ::MsiViewExecute(view, 0);
    // Each fetched record is a handle of its own; the loop's step closes it before the next fetch
    // overwrites the variable.
    for (MSIHANDLE record = 0; ::MsiViewFetch(view, &record) == ERROR_SUCCESS; ::MsiCloseHandle(record)) {
      std::vector<std::wstring>& row = rows.emplace_back();
      // Record fields count from 1 while the row's texts count from 0, so the first column of the
      // query ends up in row[0].
      for (UINT field = 1; field <= fields; ++field) {
        wchar_t text[1024] = {};
        // The size is counted in characters, not bytes, and the call overwrites it with the
        // length, so it is set afresh for each field.
        DWORD size = 1024;
        ::MsiRecordGetStringW(record, field, text, &size);
        row.push_back(text);
      }
    }
    ::MsiCloseHandle(view);
    return rows;
  }

  std::wstring Property(const std::wstring& name) const {
    for (const auto& row : Rows(L"SELECT `Property`, `Value` FROM `Property`", 2)) {
      if (row[0] == name) return row[1];
    }
    return {};
  }

  // The registry rows with the installed DLL's path and folder filled in.
  std::vector<RegistryRow> Registry(const std::wstring& install_dir) const {
    std::vector<RegistryRow> rows;
    for (const auto& row : Rows(L"SELECT `Root`, `Key`, `Name`, `Value` FROM `Registry`", 4)) {
      std::wstring value = Replace(row[3], L"[#AddinDllFile]", install_dir + L"\\ZAV_Parzello_17_00.dll");
      rows.push_back({std::stoi(row[0]), row[1], row[2], Replace(value, L"[INSTALLDIR]", install_dir + L"\\")});
    }
    return rows;
  }

  // The long names of the files it installs.
  std::vector<std::wstring> Files() const {
    std::vector<std::wstring> names;
    for (const auto& row : Rows(L"SELECT `FileName` FROM `File`", 1)) {
      // The column holds either one name or a short and a long one joined by a bar. In
      // "ABC~1.DLL|Abcdef.dll" the bar is at index 9, so the text from index 10 on is kept.
      const size_t bar = row[0].find(L'|');
      names.push_back(bar == std::wstring::npos ? row[0] : row[0].substr(bar + 1));
    }
    return names;
  }

 private:
  // 0 means that no database is open; any other handle belongs to this object and is closed by its
  // destructor.
  MSIHANDLE database_ = 0;
};

constexpr int kMsiLocalMachine = 2;  // the Root column's number for HKEY_LOCAL_MACHINE
// The registry view that matches the bitness of this test program. It is given explicitly so that
// the checks read the side on which a DLL of the same bitness is registered.
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

bool KeyExists(const std::wstring& key, REGSAM view) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

std::wstring ValueText(const std::wstring& key, const std::wstring& name, REGSAM view) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return L"<none>";
  wchar_t text[1024] = {};
  DWORD size = sizeof text;
  const LSTATUS status =
      ::RegGetValueW(opened, nullptr, name.empty() ? nullptr : name.c_str(), RRF_RT_REG_SZ, nullptr, text, &size);
  ::RegCloseKey(opened);
  return status == ERROR_SUCCESS ? std::wstring(text) : L"<none>";
}

bool FileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The installer lists a product under its ProductCode, so two versions with different codes have
// different keys here.
std::wstring UninstallKey(const Package& package) {
  return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + package.Property(L"ProductCode");
}

// The three aliases below share this fixture but give the tests separate suite names, so a filter
// can pick the suite that fits the current state of the machine. A failed assertion in SetUp keeps
// the test body from running.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_dir_ = Environment("ZAV_INSTALL_DIR");
    ASSERT_FALSE(install_dir_.empty()) << "ZAV_INSTALL_DIR names the package's folder";
    ASSERT_TRUE(package_.IsOpen()) << "ZAV_PACKAGE names the .msi";
  }

  std::wstring install_dir_;
  Package package_{Environment("ZAV_PACKAGE")};
};

using InstalledPackageTest = PackageTest;
using UninstalledPackageTest = PackageTest;
using UpgradedPackageTest = PackageTest;

TEST_F(InstalledPackageTest, FilesRegistrationAndProductAreThere) {
  for (const std::wstring& name : package_.Files()) {
    SCOPED_TRACE(WideToUtf8(name));
    EXPECT_TRUE(FileExists(install_dir_ + L"\\" + name));
  }
  const std::vector<RegistryRow> rows = package_.Registry(install_dir_);
  // Without a lower limit, a table that could not be read would give no rows and the loop below
  // would pass without checking anything.
  EXPECT_GE(rows.size(), 16u);
  for (const RegistryRow& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.key + L" " + row.name));
    EXPECT_EQ(row.root, kMsiLocalMachine) << "per machine";
    EXPECT_EQ(WideToUtf8(ValueText(row.key, row.name, kOwnView)), WideToUtf8(row.value));
  }
  // The class is served by the installed DLL, in the apartment of its caller.
  CLSID class_id{};
  ASSERT_EQ(::CLSIDFromProgID(kProgId, &class_id), S_OK);
  // A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
  wchar_t guid[40] = {};
  ::StringFromGUID2(class_id, guid, 40);
  const std::wstring server = L"Software\\Classes\\CLSID\\" + std::wstring(guid) + L"\\InprocServer32";
  EXPECT_EQ(WideToUtf8(ValueText(server, L"", kOwnView)), WideToUtf8(install_dir_ + L"\\ZAV_Parzello_17_00.dll"));
  EXPECT_EQ(WideToUtf8(ValueText(server, L"ThreadingModel", kOwnView)), "Apartment");

  // Product name, version and maker as the DLL's version resource states them.
  const std::wstring dll = install_dir_ + L"\\ZAV_Parzello_17_00.dll";
  EXPECT_EQ(package_.Property(L"ProductName"), VersionString(dll, L"ProductName"));
  EXPECT_EQ(package_.Property(L"ProductVersion"), VersionString(dll, L"ProductVersion"));
  EXPECT_EQ(package_.Property(L"Manufacturer"), VersionString(dll, L"CompanyName"));
  // The comparison above only shows that package and DLL agree. This one pins the number itself
  // and has to be changed along with the product version.
  EXPECT_EQ(package_.Property(L"ProductVersion"), L"2.1.12");
  EXPECT_EQ(package_.Property(L"ALLUSERS"), L"1");
  EXPECT_FALSE(package_.Property(L"UpgradeCode").empty());
  EXPECT_TRUE(KeyExists(UninstallKey(package_), kOwnView)) << "listed among the installed programs";
  EXPECT_TRUE(package_.Rows(L"SELECT `File_` FROM `SelfReg`", 1).empty()) << "no self-registration";
}

// ZAV_LATER_PACKAGE, the same package with a later version, was installed over this one.
TEST_F(UpgradedPackageTest, TheLaterVersionReplacedThisOne) {
  const Package later(Environment("ZAV_LATER_PACKAGE"));
  ASSERT_TRUE(later.IsOpen()) << "ZAV_LATER_PACKAGE names the later .msi";
  const std::wstring upgrade_code = package_.Property(L"UpgradeCode");
  // The shared UpgradeCode is what makes the two packages related products; the differing
  // ProductCode makes the later one a product of its own instead of a repair of the first.
  ASSERT_EQ(later.Property(L"UpgradeCode"), upgrade_code);
  ASSERT_NE(later.Property(L"ProductCode"), package_.Property(L"ProductCode"));
  std::vector<std::wstring> installed;
  wchar_t product[39] = {};
  // The index starts at 0 and rises until the call reports no further product. The buffer holds
  // the 38 characters of a product code and the terminator.
  for (DWORD i = 0; ::MsiEnumRelatedProductsW(upgrade_code.c_str(), 0, i, product) == ERROR_SUCCESS; ++i) {
    installed.push_back(product);
  }
  EXPECT_EQ(installed, std::vector<std::wstring>{later.Property(L"ProductCode")}) << "only the later version";
  wchar_t version[32] = {};
  DWORD size = 32;
  ::MsiGetProductInfoW(later.Property(L"ProductCode").c_str(), INSTALLPROPERTY_VERSIONSTRING, version, &size);
  EXPECT_EQ(std::wstring(version), later.Property(L"ProductVersion"));
  EXPECT_FALSE(KeyExists(UninstallKey(package_), kOwnView)) << "the earlier version is no longer listed";
  for (const std::wstring& name : later.Files()) {
    SCOPED_TRACE(WideToUtf8(name));
    EXPECT_TRUE(FileExists(install_dir_ + L"\\" + name));
  }
  CLSID class_id{};
  EXPECT_EQ(::CLSIDFromProgID(kProgId, &class_id), S_OK);
}

TEST_F(UninstalledPackageTest, NothingIsLeft) {
  for (const std::wstring& name : package_.Files()) {
    SCOPED_TRACE(WideToUtf8(name));
    EXPECT_FALSE(FileExists(install_dir_ + L"\\" + name));
  }
  EXPECT_FALSE(FileExists(install_dir_)) << "the folder is gone";
  // The rows still come from the .msi file, which can be read whether or not the product is
  // installed.
  for (const RegistryRow& row : package_.Registry(install_dir_)) {
    SCOPED_TRACE(WideToUtf8(row.key));
    // Both views are checked, so a key left behind on the side of the other bitness is found too.
    EXPECT_FALSE(KeyExists(row.key, KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExists(row.key, KEY_WOW64_64KEY));
  }
  CLSID class_id{};
  EXPECT_NE(::CLSIDFromProgID(kProgId, &class_id), S_OK) << "no ProgID";
  EXPECT_FALSE(KeyExists(UninstallKey(package_), kOwnView));
}

}  // namespace
}  // namespace zav::win::testing
