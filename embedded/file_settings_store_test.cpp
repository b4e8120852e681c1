/*
 * Checks FileSettingsStore against real files: the exact bytes it writes, what it reads back, and
 * what it does with lines it did not write itself. Each fixture test works in its own temporary
 * folder, and Content and WriteContent reach the file without going through the store, so the
 * expected bytes do not depend on the code under test. Several tests open a second store on the
 * same path, because settings have to travel through the file and not through one object's memory.
 * The last test has no fixture; it changes environment variables and puts them back.
 */
#include "embedded/file_settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/errors.h"

namespace zav::embedded {
namespace {

namespace fs = std::filesystem;

class FileSettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, the test name the tests of one run.
    folder = fs::temp_directory_path() / ("zav-settings-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so leftovers of an aborted run go first; remove_all accepts a
    // missing folder.
    fs::remove_all(folder);
    // Only the path is set here. The folder stays absent, so a test that saves first also checks
    // that the store creates it.
    file = folder / "zav-parzello" / "settings.ini";
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Content() const {
    // Binary mode keeps "\r\n" visible as two bytes. A missing file gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteContent(const std::string& content) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // a store opens it.
    std::ofstream(file, std::ios::binary) << content;
  }
  fs::path folder;
  fs::path file;
};

TEST_F(FileSettingsStoreTest, MissingFileReadsAsEmptyAndFirstWriteCreatesFolderAndFile) {
  FileSettingsStore store(file);
  EXPECT_EQ(store.GetSetting("APP", "2", "K", "fallback"), "fallback");
  store.SaveSetting("ZAV_PARZELLO_17_00", "2", "F_MAIN\\TXT_BlName", "FLSTNR");
  store.SaveSetting("ZAV_PARZELLO_17_00", "2", "Form_X", "0");
  // Both keys land under one header, in the order they were saved, and the backslash inside a key
  // is written unchanged.
  EXPECT_EQ(Content(), "[ZAV_PARZELLO_17_00\\2]\nF_MAIN\\TXT_BlName=FLSTNR\nForm_X=0\n");
}

TEST_F(FileSettingsStoreTest, EveryTextComesBackExactly) {
  // Each text strains a plain "key=value" line in its own way: blanks at the ends, an equals sign,
  // line breaks, something that looks like an escape, a header or a comment.
  const char* texts[] = {"",     " ,",        "a = b",          "100%",   "two\nlines\r\n", "  both ends  ",
                         "m\xC2\xB2", "%41 stays", "[not a header]", ";semi", "tab\tinside", "\\back\\slash"};
  FileSettingsStore store(file);
  int n = 0;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string key = std::string("F_MAIN\\K") + std::to_string(n++);
    store.SaveSetting("APP", "2", key, text);
    store.SaveSetting("APP", "2", text, key);  // the text as a key, too
    // A fresh store has to get the text from the file, so a mistake in writing cannot hide behind
    // remembered values.
    FileSettingsStore reader(file);
    EXPECT_EQ(reader.GetSetting("APP", "2", key, "absent"), text);
    // The empty text is checked as a value only.
    if (*text) {
      EXPECT_EQ(reader.GetSetting("APP", "2", text, "absent"), key);
    }
    EXPECT_TRUE(reader.Problems().empty());
  }
}

TEST_F(FileSettingsStoreTest, NamesMatchWithoutRegardToCaseAndSectionsAreApart) {
  FileSettingsStore store(file);
  store.SaveSetting("ZAV_PARZELLO_17_00", "2", "F_MAIN\\TXT_BlName", "new");
  store.SaveSetting("ZAV_PARZELLO_17_00", "1", "F_MAIN\\TXT_BlName", "old");
  // Differs from the first save in case alone, so it must replace "new" and leave section 1 at
  // "old".
  store.SaveSetting("zav_parzello_17_00", "2", "f_main\\txt_blname", "newer");
  EXPECT_EQ(store.GetSetting("ZAV_Parzello_17_00", "2", "F_MAIN\\TXT_BLNAME", ""), "newer");
  EXPECT_EQ(store.GetSetting("ZAV_PARZELLO_17_00", "1", "F_MAIN\\TXT_BlName", ""), "old");
  EXPECT_EQ(store.GetSetting("OTHER", "2", "F_MAIN\\TXT_BlName", "none"), "none");
}

TEST_F(FileSettingsStoreTest, KeepsLinesItDoesNotUnderstandAndSaysWhere) {
  WriteContent("; written by hand\r\nstray line\n[APP\\2]\n  K = spaced  \n\n# end\n");
  FileSettingsStore store(file);
  EXPECT_EQ(store.GetSetting("APP", "2", "K", ""), "spaced");
  ASSERT_EQ(store.Problems().size(), 1u);
  EXPECT_NE(store.Problems()[0].find("settings.ini:2:"), std::string::npos) << store.Problems()[0];
  store.SaveSetting("APP", "2", "New", "v");
  store.SaveSetting("APP", "2", "K", "changed");
  // The line of K is rewritten without its blanks, and New follows the section's last key instead
  // of going below the blank line and "# end".
  EXPECT_EQ(Content(), "; written by hand\r\nstray line\n[APP\\2]\nK=changed\nNew=v\n\n# end\n");
}

// Saving one key leaves every other line as it was: its line ending, and a value that ends in
// a carriage return or a tab before one.
TEST_F(FileSettingsStoreTest, KeepsTheBytesOfLinesItDoesNotWrite) {
  // A line ends in "\n" or "\r\n", and a carriage return before that belongs to the value:
  // "A=1\r\r\n" holds "1\r". In the row that ends in "A=1\r\r", the line gets "\r\n" when K is
  // added after it; with a bare "\n" the last carriage return would count as part of the ending
  // and A would shrink to "1\r".
  const struct {
    const char* name;
    std::string before;
    std::string after;
    std::string a;  // the value of key A, read after the save
  } cases[] = {
      {"CRLF lines", "[APP\\2]\r\nA=1\r\nK=old\r\n", "[APP\\2]\r\nA=1\r\nK=new\r\n", "1"},
      {"CR of another value", "[APP\\2]\nA=1\r\r\nB=2\t\r\nK=old\n", "[APP\\2]\nA=1\r\r\nB=2\t\r\nK=new\n", "1\r"},
      {"new key in a CRLF file", "[APP\\2]\r\nA=1\r\n", "[APP\\2]\r\nA=1\r\nK=new\r\n", "1"},
      {"last line without an ending", "[APP\\2]\nK=old\n; end", "[APP\\2]\nK=new\n; end", "none"},
      {"new section after a last line without an ending", "; only", "; only\n\n[APP\\2]\nK=new\n", "none"},
      {"CR at the end of the file", "[APP\\2]\nA=1\r\r", "[APP\\2]\nA=1\r\r\r\nK=new\n", "1\r\r"},
      {"new section in a CRLF file", "; only\r\n", "; only\r\n\r\n[APP\\2]\r\nK=new\r\n", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteContent(c.before);
    FileSettingsStore store(file);
    store.SaveSetting("APP", "2", "K", "new");
    EXPECT_EQ(Content(), c.after);
    EXPECT_EQ(store.GetSetting("APP", "2", "A", "none"), c.a);
  }
}

TEST_F(FileSettingsStoreTest, TwoProgramsKeepEachOthersKeysAndLeaveNoTemporaryFiles) {
  FileSettingsStore first(file);
  FileSettingsStore second(file);
  first.SaveSetting("APP", "2", "A", "1");
  // This store was created before the first one saved A, so it must take up the file's present
  // content or A would be lost.
  second.SaveSetting("APP", "2", "B", "2");
  first.SaveSetting("APP", "2", "Form_X", "100");
  second.SaveSetting("APP", "2", "Form_X", "200");  // the last close wins
  EXPECT_EQ(first.GetSetting("APP", "2", "A", ""), "1");
  EXPECT_EQ(first.GetSetting("APP", "2", "B", ""), "2");
  EXPECT_EQ(first.GetSetting("APP", "2", "Form_X", ""), "200");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    ++entries;
    // A temporary file left beside the settings would fail here and raise the count below.
    EXPECT_EQ(entry.path().filename(), "settings.ini");
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(FileSettingsStoreTest, UnwritableFileFailsWithItsName) {
  // Unlike permission bits, a folder in the way also stops a test run as root.
  fs::create_directories(file);  // a folder where the file should be
  FileSettingsStore store(file);
  try {
    store.SaveSetting("APP", "2", "K", "v");
    FAIL() << "the write should fail";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST(FileSettingsStoreDefaultPath, FollowsTheUsersConfigurationFolder) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied, because setenv and unsetenv may invalidate what getenv returned; afterwards the
  // pointers serve only as "was set" flags.
  std::string config = saved_config ? saved_config : "";
  std::string home = saved_home ? saved_home : "";
  ::setenv("HOME", "/home/surveyor", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(FileSettingsStore::DefaultPath(), fs::path("/cfg/zav-parzello/settings.ini"));
  ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(FileSettingsStore::DefaultPath(), fs::path("/home/surveyor/.config/zav-parzello/settings.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no folder to derive a path from.
  EXPECT_THROW(FileSettingsStore::DefaultPath(), Error);
  if (saved_config) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace zav::embedded
