/*
 * Checks saving and opening of DrawingDocument on real files. Each test works on its own copy of a
 * sample drawing in a fresh temporary folder, and the sample's bytes are kept in memory as the
 * reference. The tests alter one text, save, and compare bytes on disk with what Bytes() gave
 * beforehand; the failure cases also look for files left behind.
 */
#include "desktop/drawing_document.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "desktop/testing/write_limit.h"
#include "dxf/dxf_error.h"

namespace zav::desktop {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DrawingDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time apart.
    folder_ = fs::temp_directory_path() / ("zav_desktop_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    original_ = Read(fs::path(ZAV_SOURCE_DIR) / "samples/parzellen.dxf");
    path_ = folder_ / "flur.dxf";
    // The temporary stream closes at the end of the statement, so the copy is complete before a
    // test opens it.
    std::ofstream(path_, std::ios::binary) << original_;
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Changes one attribute text, as a run would.
  static void ChangeSomething(DrawingDocument& document) {
    embedded::Drawing& drawing = *document.Drawing();
    for (embedded::EntityId e : drawing.DrawingOrder()) {
      if (drawing.Kind(e) == embedded::EntityKind::kBlockReference && !drawing.BlockReference(e).attributes.empty()) {
        drawing.SetAttributeText(drawing.BlockReference(e).attributes[0], "F=1,00m²");
        break;
      }
    }
    // The edit goes straight to the drawing, past the document, so the flag is set by hand.
    document.MarkModified();
  }

  fs::path folder_, path_;
  std::string original_;
};

// Saving over the file keeps the replaced one as FILE.bak; saving again keeps the one saved before
// as FILE.bak.2, since no backup is ever replaced.
TEST_F(DrawingDocumentTest, SaveKeepsTheReplacedFileAsBackup) {
  auto document = DrawingDocument::Open(path_);
  EXPECT_EQ(document->Bytes(), original_);  // lossless
  ChangeSomething(*document);
  const std::string changed = document->Bytes();
  // Stops here if the sample had no attribute to change; the comparisons below would then prove
  // nothing.
  ASSERT_NE(changed, original_);
  document->Save();
  EXPECT_FALSE(document->Modified());
  EXPECT_EQ(Read(path_), changed);
  EXPECT_EQ(Read(folder_ / "flur.dxf.bak"), original_);
  // Nothing changed since the first save, yet the file is replaced again, so the second backup
  // holds the changed bytes.
  document->Save();
  EXPECT_EQ(Read(folder_ / "flur.dxf.bak"), original_);
  EXPECT_EQ(Read(folder_ / "flur.dxf.bak.2"), changed);
}

TEST_F(DrawingDocumentTest, SaveAsWritesElsewhereWithoutBackupAndMovesThere) {
  auto document = DrawingDocument::Open(path_);
  ChangeSomething(*document);
  document->SaveAs(folder_ / "neu.dxf");
  EXPECT_EQ(document->Path(), folder_ / "neu.dxf");
  EXPECT_EQ(Read(path_), original_);
  EXPECT_FALSE(fs::exists(folder_ / "neu.dxf.bak"));
  EXPECT_FALSE(fs::exists(folder_ / "flur.dxf.bak"));
}

// A save that cannot be written loses nothing: the file is unchanged, the drawing keeps its
// changes and its file, and no temporary file is left behind.
TEST_F(DrawingDocumentTest, FailedSaveLosesNothing) {
  auto document = DrawingDocument::Open(path_);
  ChangeSomething(*document);
  const std::string changed = document->Bytes();
  // The save is held as a function so that it runs inside the loop, between the checks.
  struct Case {
    const char* name;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"save as into a missing folder", [&] { document->SaveAs(folder_ / "missing" / "x.dxf"); }},
      {"save on a disk that takes no more", [&] {
         // Lives only until the lambda ends, so the limit is gone when the checks read the files.
         testing::ScopedWriteLimit full_disk;
         document->Save();
       }},
  };
  // Both cases use the same document: the second relies on the first failure having left path,
  // flag and drawing untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(c.save());
    EXPECT_EQ(document->Path(), path_);
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(Read(path_), original_);
    EXPECT_EQ(document->Bytes(), changed);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    // The backup (a second name of the file's bytes) may stand; no temporary file does.
    EXPECT_TRUE(names == std::vector<std::string>{"flur.dxf"} ||
                names == (std::vector<std::string>{"flur.dxf", "flur.dxf.bak"}))
        << ::testing::PrintToString(names);
  }
}

TEST_F(DrawingDocumentTest, DamagedFileNamesFileAndLine) {
  // Half of the file cuts the drawing off before its end.
  std::ofstream(path_, std::ios::binary) << original_.substr(0, original_.size() / 2);
  try {
    DrawingDocument::Open(path_);
    FAIL() << "a truncated drawing opened";
  } catch (const dxf::DxfError& error) {
    // Only the file name is compared, whatever folder part the error carries.
    EXPECT_EQ(fs::path(error.File()).filename(), "flur.dxf");
    EXPECT_GT(error.Line(), 0u);
  }
}

}  // namespace
}  // namespace zav::desktop
