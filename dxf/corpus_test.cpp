// Every drawing of the shared corpus either comes back byte for byte or is refused with a
// message naming the file and the place; which one is decided per file below.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "dxf/document.h"
#include "dxf/dxf_error.h"
#include "common/testing/missing_input.h"

namespace zav::dxf {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(ZAV_SHARED_DIR) / "corpus" / "dxf";

// Files refused on purpose, with a part of the expected message.
const std::map<std::string, std::string> kRefused = {
    {"ezdxf-bin_dxf_r12.dxf", "binary DXF is not supported"},
    {"ezdxf-bin_dxf_r13.dxf", "binary DXF is not supported"},
    {"ezdxf-bin_dxf_r2000.dxf", "binary DXF is not supported"},
    {"netdxf-sample_binary.dxf", "binary DXF is not supported"},
    {"ixmilia-diamond-bin.dxf", "binary DXF is not supported"},
    {"ezdxf-duplicate_handles.dxf", ":1443: expected a unique handle, found handle 2 again (first at line 991)"},
    {"ezdxf-recover01.dxf", ":1141: expected 0/SECTION or 0/EOF, found group code 9 outside any section"},
    {"ezdxf-recover02.dxf", ":1919: expected 0/TABLE or 0/ENDSEC, found 0/BLOCK_RECORD"},
    {"ezdxf-r12_blocks_with_no_names.dxf", "expected 2/<block name> in 0/BLOCK"},
};

// A file that cannot be opened gives an empty string, which then differs from the output of the
// document read.
std::string ReadBytes(const fs::path& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

TEST(CorpusTest, EveryFileRoundTripsOrIsRefusedWithItsPlace) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus at " << kCorpus << " (../shared is absent)");
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
    std::string name = entry.path().filename().string();
    std::string lower = name;
    // Only the copy is lowered, so "PLAN.DXF" counts as a drawing while the lookup in kRefused
    // uses the name as it is on disk. The cast is needed because tolower is undefined for negative
    // char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!lower.ends_with(".dxf")) continue;
    ++files;
    SCOPED_TRACE(name);
    // The end iterator means that the file must be read; an entry means that it must be refused
    // with that text.
    auto refused = kRefused.find(name);
    try {
      Document document = Document::Read(entry.path());
      EXPECT_EQ(refused, kRefused.end()) << "read although it should be refused";
      // A mismatch prints just the short message, where EXPECT_EQ would print both files.
      EXPECT_TRUE(document.Bytes() == ReadBytes(entry.path())) << "output differs from input";
    } catch (const DxfError& error) {
      // The next line dereferences `refused`, so a refusal without an entry has to stop here. That
      // returns from the whole test, and the files after this one are not tried.
      ASSERT_NE(refused, kRefused.end()) << error.what();
      EXPECT_NE(std::string(error.what()).find(refused->second), std::string::npos) << error.what();
      EXPECT_EQ(error.File(), entry.path().string());
    }
  }
  // Guards against passing on a directory that exists but holds hardly any drawings: at least 41
  // must have been tried.
  EXPECT_GT(files, 40);
}

}  // namespace
}  // namespace zav::dxf
