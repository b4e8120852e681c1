/*
 * Runs WriteFileAtomically on the real file system, in a scratch directory made for the running
 * test. The producer either finishes or throws, or the file system itself refuses the target. The
 * tests then compare the target's contents and the directory's listing with what should be there.
 * The listing matters because the temporary file sits beside the target, so a leftover would show
 * up as an extra name.
 */
#include "dxf/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dxf/dxf_error.h"

namespace zav::dxf {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test processes that run at the same time
    // out of each other's directories.
    directory_ = fs::temp_directory_path() /
                 ("zav-atomic-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The names in the directory: a failed write must leave no temporary file behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory_;
};

TEST_F(AtomicFileTest, WritesAllPiecesAndKeepsTheModeOfAReplacedFile) {
  const fs::path target = directory_ / "out.dxf";
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0640);
  // With the "a" before it, this fills the 1 MiB buffer three times and leaves one byte over, so
  // pieces are split across flushes and the last two bytes are written by Commit alone.
  const std::string big(3 << 20, 'x');  // larger than the gathering buffer
  WriteFileAtomically(target, [&](const ByteSink& sink) {
    sink("a");
    sink(big);
    sink("b");
  });
  EXPECT_EQ(Contents(target), "a" + big + "b");
  // mkstemp creates its file as 0600, so 0640 can only come from Commit copying the old file's
  // mode.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(), std::vector<std::string>{"out.dxf"});
}

TEST_F(AtomicFileTest, FailingProducerLeavesNoFileAndTheOldOneIntact) {
  const fs::path fresh = directory_ / "fresh.dxf";
  // The exception passes through WriteFileAtomically before Commit is reached, and the destructor
  // of the temporary file unlinks it.
  EXPECT_THROW(WriteFileAtomically(fresh, [](const ByteSink& sink) {
                 sink("partial");
                 throw std::runtime_error("disk on fire");
               }),
               std::runtime_error);
  EXPECT_TRUE(Names().empty());

  const fs::path existing = directory_ / "existing.dxf";
  { std::ofstream(existing) << "input"; }
  EXPECT_THROW(WriteFileAtomically(existing, [](const ByteSink&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(Contents(existing), "input");
  EXPECT_EQ(Names(), std::vector<std::string>{"existing.dxf"});
}

TEST_F(AtomicFileTest, FileSystemFailuresNameTheTarget) {
  // The target is a directory: the rename fails after the whole file was written.
  const fs::path occupied = directory_ / "occupied";
  fs::create_directories(occupied / "inside");
  try {
    WriteFileAtomically(occupied, [](const ByteSink& sink) { sink("bytes"); });
    ADD_FAILURE() << "no failure";
  } catch (const DxfError& error) {
    EXPECT_EQ(error.File(), occupied.string());
    EXPECT_NE(error.What().find("cannot replace"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"occupied"});
  // Without the parent directory mkstemp fails, so this error is thrown before the producer is
  // called.
  EXPECT_THROW(WriteFileAtomically(directory_ / "missing" / "out.dxf", [](const ByteSink&) {}),
               DxfError);
}

}  // namespace
}  // namespace zav::dxf
