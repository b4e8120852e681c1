/*
 * Checks the choice of output and the keeping of backups on real files in a temporary folder. The
 * fixture gives each test a new folder with "in.dxf", holding the bytes "original", and an empty
 * "sub", and deletes it afterwards. PlanOutput is judged by which alternative its variant holds,
 * KeepBackup by the name it returns and the bytes then found on disk.
 */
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
    // The process id keeps test programs that run at the same time apart; tests within one process
    // share the path, hence the removal first.
    dir_ = fs::temp_directory_path() / ("zav_output_target_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    Write(dir_ / "in.dxf", "original");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // read or rename that follows.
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
  // The plan only proposes the first backup name; KeepBackup settles the one used.
  auto in_place = std::get<OutputTarget>(PlanOutput(in, std::nullopt, true));
  EXPECT_EQ(in_place.path, in);
  EXPECT_EQ(in_place.backup, fs::path(in.string() + ".bak"));
}

TEST_F(OutputTargetTest, SameFileSeesAHardLink) {
  fs::create_hard_link(dir_ / "in.dxf", dir_ / "link.dxf");
  EXPECT_TRUE(SameFile(dir_ / "in.dxf", dir_ / "link.dxf"));
  // With one file missing the comparison falls back to the names, which differ.
  EXPECT_FALSE(SameFile(dir_ / "in.dxf", dir_ / "missing.dxf"));
}

// Every run in place keeps the file it replaces under a name of its own; no backup is replaced.
TEST_F(OutputTargetTest, BackupsAreNumberedAndNeverReplaced) {
  fs::path in = dir_ / "in.dxf", bak = dir_ / "in.dxf.bak";
  std::vector<std::string> versions = {"original"};
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    fs::path kept = KeepBackup(in, bak);
    EXPECT_EQ(kept, run == 1 ? bak : fs::path(bak.string() + "." + std::to_string(run)));
    // The run replaces the input by renaming a new file over it, as the atomic writer does.
    versions.push_back("result of run " + std::to_string(run));
    Write(dir_ / "new", versions.back());
    // The rename puts another inode under the input's name. Writing into in.dxf directly would
    // change the backup too where that is a hard link to the same inode.
    fs::rename(dir_ / "new", in);
  }
  EXPECT_EQ(Read(bak), "original");
  // Each backup holds the input as it stood when its run began, so number 2 has the bytes "result
  // of run 1".
  EXPECT_EQ(Read(dir_ / "in.dxf.bak.2"), versions[1]);
  EXPECT_EQ(Read(dir_ / "in.dxf.bak.3"), versions[2]);
  EXPECT_EQ(Read(in), versions[3]);
}

TEST_F(OutputTargetTest, ANameTakenByAFolderIsPassedOver) {
  fs::create_directories(dir_ / "in.dxf.bak");
  // link reports EEXIST for a folder just as for a file, so the search moves on to number 2.
  EXPECT_EQ(KeepBackup(dir_ / "in.dxf", dir_ / "in.dxf.bak"), dir_ / "in.dxf.bak.2");
  EXPECT_TRUE(fs::is_directory(dir_ / "in.dxf.bak"));
}

TEST_F(OutputTargetTest, FailedBackupLeavesTheOlderOne) {
  fs::path bak = dir_ / "in.dxf.bak";
  Write(bak, "an older backup");
  EXPECT_THROW(KeepBackup(dir_ / "missing.dxf", bak), fs::filesystem_error);
  EXPECT_EQ(Read(bak), "an older backup");
  // The failure must not leave a new, empty backup behind either.
  EXPECT_FALSE(fs::exists(dir_ / "in.dxf.bak.2"));
}

TEST_F(OutputTargetTest, OutDirTakesTheInputsName) {
  auto plan = PlanOutput(dir_ / "in.dxf", std::nullopt, false, dir_ / "sub");
  ASSERT_TRUE(std::holds_alternative<OutputTarget>(plan));
  EXPECT_EQ(std::get<OutputTarget>(plan).path, dir_ / "sub" / "in.dxf");
  EXPECT_TRUE(std::holds_alternative<std::string>(PlanOutput(dir_ / "in.dxf", std::nullopt, false, dir_)))
      << "the input's own folder would overwrite it";
  // Refused for the mix of options, before any paths are compared.
  EXPECT_TRUE(std::holds_alternative<std::string>(PlanOutput(dir_ / "in.dxf", std::nullopt, true, dir_ / "sub")));
}

}  // namespace
}  // namespace zav::cli
