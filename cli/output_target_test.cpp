#include "cli/output_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace zav::cli {
namespace {
namespace fs = std::filesystem;

class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zav_output_target_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    Write(dir_ / "in.dxf", "original");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(OutputTargetTest, RefusesTheInputAsOutputUnlessInPlace) {
  fs::path in = dir_ / "in.dxf";
  struct Case {
    const char* name;
    std::optional<fs::path> output;
    bool in_place;
    bool refused;
  } cases[] = {
      {"other file", dir_ / "out.dxf", false, false},
      {"same path", in, false, true},
      {"same file by another path", dir_ / "sub" / ".." / "in.dxf", false, true},
      {"no output at all", std::nullopt, false, true},
      {"in place", std::nullopt, true, false},
      {"in place and -o", dir_ / "out.dxf", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = PlanOutput(in, c.output, c.in_place);
    EXPECT_EQ(std::holds_alternative<std::string>(plan), c.refused);
  }
  auto in_place = std::get<OutputTarget>(PlanOutput(in, std::nullopt, true));
  EXPECT_EQ(in_place.path, in);
  EXPECT_EQ(in_place.backup, fs::path(in.string() + ".bak"));
}

TEST_F(OutputTargetTest, SameFileSeesAHardLink) {
  fs::create_hard_link(dir_ / "in.dxf", dir_ / "link.dxf");
  EXPECT_TRUE(SameFile(dir_ / "in.dxf", dir_ / "link.dxf"));
  EXPECT_FALSE(SameFile(dir_ / "in.dxf", dir_ / "missing.dxf"));
}

TEST_F(OutputTargetTest, BackupSurvivesTheReplacementOfTheOriginal) {
  fs::path in = dir_ / "in.dxf", bak = dir_ / "in.dxf.bak";
  Write(bak, "an older backup");
  KeepBackup(in, bak);
  // The run replaces the input by renaming a new file over it, as the atomic writer does.
  Write(dir_ / "new", "changed");
  fs::rename(dir_ / "new", in);
  EXPECT_EQ(Read(bak), "original");
  EXPECT_EQ(Read(in), "changed");
  EXPECT_FALSE(fs::exists(dir_ / "in.dxf.bak.tmp"));
}

TEST_F(OutputTargetTest, FailedBackupLeavesTheOlderOne) {
  fs::path bak = dir_ / "in.dxf.bak";
  Write(bak, "an older backup");
  EXPECT_THROW(KeepBackup(dir_ / "missing.dxf", bak), fs::filesystem_error);
  EXPECT_EQ(Read(bak), "an older backup");
}

}  // namespace
}  // namespace zav::cli
