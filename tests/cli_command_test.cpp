// The parzello command as a user meets it: its exit codes and messages, the START checks in
// their order, what it writes (only ever a whole file), the backup of --in-place, the report and
// the values on the sample drawing, read back with the project's own DXF reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/drawing_file.h"
#include "cli/parzello.h"

namespace zav::cli {
namespace {
namespace fs = std::filesystem;

const fs::path kSample = fs::path(ZAV_SOURCE_DIR) / "samples" / "parzellen.dxf";
const std::vector<std::string> kSampleJob = {
    "--outline-layer", "Flurst\xC3\xBC" "cke", "--deduction-layer", "Geb\xC3\xA4" "ude",
    "--block",         "Fl\xC3\xA4" "chenbeschriftung", "--tag", "FLAECHE"};

struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// FLAECHE texts of the label references by their NR.
std::map<std::string, std::string> AreaTexts(const fs::path& path) {
  DrawingFile file = DrawingFile::Open(path);
  const embedded::Drawing& drawing = *file.Drawing();
  std::map<std::string, std::string> texts;
  for (embedded::EntityId entity : drawing.DrawingOrder()) {
    if (drawing.Kind(entity) != embedded::EntityKind::kBlockReference) continue;
    std::string number, area;
    for (embedded::EntityId attribute : drawing.BlockReference(entity).attributes) {
      const embedded::AttributeData& data = drawing.Attribute(attribute);
      (data.tag == "NR" ? number : area) = data.text;
    }
    texts[number] = area;
  }
  return texts;
}

class ParzelloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zav_cli_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    input_ = dir_ / "map.dxf";
    fs::copy_file(kSample, input_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Parzello(std::vector<std::string> args) {
    args.insert(args.begin(), "parzello");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    int code = Main(static_cast<int>(argv.size()), argv.data(), Console{out, err, false});
    return {code, out.str(), err.str()};
  }

  Outcome Run(std::vector<std::string> extra, const std::vector<std::string>& job = kSampleJob) {
    std::vector<std::string> args = {"run", input_.string()};
    args.insert(args.end(), job.begin(), job.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Parzello(args);
  }

  // Every file in the folder but the input: what a command left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path() != input_) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  fs::path input_;
};

TEST_F(ParzelloTest, ChecksRunInStartsOrderWithItsMessages) {
  const std::string out = (dir_ / "out.dxf").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"nothing given", {}, "Kein PLine-Layer angegeben (--outline-layer)"},
      {"layer of blanks", {"--outline-layer", "  ", "--seg-dist", "0"}, "Kein PLine-Layer angegeben"},
      {"block missing", {"--outline-layer", "L", "--tag", "T"}, "Kein BlockName angegeben (--block)"},
      {"tag missing", {"--outline-layer", "L", "--block", "B"}, "Kein Attribut angegeben (--tag)"},
      {"distance of letters, separator blank",
       {"--outline-layer", "L", "--block", "B", "--tag", "T", "--seg-dist", "abc", "--decimal-char", " "},
       "Kein Wert fuer Segmentierung-Abstand angegeben (--seg-dist)"},
      {"distance zero with a comma", {"--outline-layer", "L", "--block", "B", "--tag", "T", "--seg-dist", "0,0"},
       "Kein Wert fuer Segmentierung-Abstand angegeben"},
      {"separator blank", {"--outline-layer", "L", "--block", "B", "--tag", "T", "--decimal-char", " "},
       "Kein Dezimalzeichen angegeben (--decimal-char)"},
      {"decimals beyond 16 bits", {"--outline-layer", "L", "--block", "B", "--tag", "T", "--decimals", "40000"},
       "--decimals \"40000\""},
      {"negative decimals", {"--outline-layer", "L", "--block", "B", "--tag", "T", "--decimals=-1"},
       "--decimals \"-1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"run", input_.string(), "-o", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, kExitUsage);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one message only: " << outcome.err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(ParzelloTest, ExitCodesOfUsageAndFiles) {
  const std::string out = (dir_ / "out.dxf").string();
  Write(dir_ / "broken.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {"no command", {}, kExitUsage},
      {"unknown command", {"convert"}, kExitUsage},
      {"unknown option", {"run", input_.string(), "-o", out, "--colour", "red"}, kExitUsage},
      {"no output", {"run", input_.string()}, kExitUsage},
      {"output is the input", {"run", input_.string(), "-o", input_.string()}, kExitUsage},
      {"output is the input by another path", {"run", input_.string(), "-o", (dir_ / "." / "map.dxf").string()},
       kExitUsage},
      {"-o and --in-place", {"run", input_.string(), "-o", out, "--in-place"}, kExitUsage},
      {"input missing", {"run", (dir_ / "none.dxf").string(), "-o", out}, kExitFileFailed},
      {"input broken", {"run", (dir_ / "broken.dxf").string(), "-o", out}, kExitFileFailed},
      {"output folder missing", {"run", input_.string(), "-o", (dir_ / "no" / "out.dxf").string()}, kExitFileFailed},
      {"report folder missing",
       {"run", input_.string(), "-o", out, "--report", (dir_ / "no" / "r.csv").string()}, kExitFileFailed},
      {"info on a missing file", {"info", (dir_ / "none.dxf").string()}, kExitFileFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    if (args.size() > 2 && args[0] == "run") args.insert(args.end(), kSampleJob.begin(), kSampleJob.end());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    EXPECT_FALSE(outcome.err.empty());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Read(input_), Read(kSample));
  }
  fs::remove(dir_ / "broken.dxf");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no temporary file stays behind";
}

// Memory running out anywhere in a command ends it with its message and exit code 1.
TEST(ParzelloBoundaryTest, RunningOutOfMemoryEndsTheCommandWithAMessage) {
  std::ostringstream out, err;
  const int code = CarryOut(Console{out, err, false}, []() -> int { throw std::bad_alloc(); });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.str(), "parzello: out of memory; the run stopped and wrote nothing\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(ParzelloTest, HelpOfEachCommand) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"info", "--help"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, kExitDone);
    EXPECT_NE(outcome.out.find("Exit codes"), std::string::npos);
  }
  Outcome run_help = Parzello({"run", "--help"});
  for (const char* option : {"--outline-layer", "--deduction-layer", "--block", "--tag", "--decimal-char",
                             "--decimals", "--prefix", "--suffix", "--overwrite", "--segment", "--seg-dist",
                             "--in-place", "--report"}) {
    EXPECT_NE(run_help.out.find(option), std::string::npos) << option;
  }
}

TEST_F(ParzelloTest, NamesNotInTheDrawingWriteNothingAndSuggest) {
  std::vector<std::string> job = kSampleJob;
  job[1] = "Flurstuecke";
  Outcome outcome = Run({"-o", (dir_ / "out.dxf").string()}, job);
  EXPECT_EQ(outcome.exit_code, kExitUsage);
  EXPECT_NE(outcome.err.find("did you mean \"Flurst\xC3\xBC" "cke\"?"), std::string::npos) << outcome.err;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ParzelloTest, SampleRunWritesTheValuesAndTheReport) {
  const fs::path out = dir_ / "out.dxf", report = dir_ / "report.csv";
  Outcome outcome = Run({"-o", out.string(), "--segment", "--report", report.string()});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::map<std::string, std::string> expected = {
      {"1", "F=530,00m\xC2\xB2"},  // a building inside; the crossing one is not subtracted
      {"2", "F=660,48m\xC2\xB2"},  // its label inside the arc, found with --segment
      {"3", "F=999,99m\xC2\xB2"},  // held a value
      {"4", "F=441,75m\xC2\xB2"},  // two nested buildings, both subtracted
      {"5", "F=750,00m\xC2\xB2"},
  };
  EXPECT_EQ(AreaTexts(out), expected);
  EXPECT_EQ(Read(input_), Read(kSample));
  for (const char* line : {"objects on the outline layer:   6", "outlines that gave a polygon:   6",
                           "attributes written:             4", "attributes kept (held text):    1",
                           "deductions subtracted:          3", "crossing markers added:         2"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
  }
  std::string csv = Read(report);
  EXPECT_EQ(csv.rfind("kind,handle,tag,old_text,new_text,source_handle\r\n", 0), 0u);
  EXPECT_NE(csv.find(",FLAECHE,,\"F=660,48m\xC2\xB2\",\r\n"), std::string::npos) << csv;
  std::size_t rows = 0, markers = 0;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
  for (std::size_t at = csv.find("marker,"); at != std::string::npos; at = csv.find("marker,", at + 1)) ++markers;
  EXPECT_EQ(rows, 1u + 4u + 2u);
  EXPECT_EQ(markers, 2u);
}

TEST_F(ParzelloTest, WithoutSegmentationTheArcsLabelGoesToTheNeighbour) {
  const fs::path out = dir_ / "out.dxf";
  ASSERT_EQ(Run({"-o", out.string(), "--overwrite", "--decimal-char", ".", "--prefix", "", "--suffix", ""})
                .exit_code,
            kExitDone);
  std::map<std::string, std::string> texts = AreaTexts(out);
  EXPECT_EQ(texts["2"], "539.52");  // parcel 3's value: the chord leaves the label outside parcel 2
  EXPECT_EQ(texts["3"], "539.52");  // overwritten
}

// Parcel 5 (750 m², nothing deducted) written with each option as START reads its field.
TEST_F(ParzelloTest, OptionsAreReadAsStartReadsTheFields) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {"defaults", {}, "F=750,00m\xC2\xB2"},
      {"decimals rounded, halves to even", {"--decimals", "3.5"}, "F=750,0000m\xC2\xB2"},
      {"decimals 2.5", {"--decimals", "2.5"}, "F=750,00m\xC2\xB2"},
      {"decimals empty: none, the separator stays", {"--decimals", ""}, "F=750,m\xC2\xB2"},
      {"decimals with a comma: the leading number", {"--decimals", "1,9"}, "F=750,0m\xC2\xB2"},
      {"separator kept with its blank", {"--decimal-char", " ,"}, "F=750 ,00m\xC2\xB2"},
      {"longer separator", {"--decimal-char", "dot"}, "F=750dot00m\xC2\xB2"},
      {"no prefix and suffix", {"--prefix", "", "--suffix", ""}, "750,00"},
      {"names with blanks around and in other case",
       {"--outline-layer", "  FLURST\xC3\x9C" "CKE ", "--block", " fl\xC3\xA4" "chenbeschriftung", "--tag", "flaeche "},
       "F=750,00m\xC2\xB2"},
      {"segmented with a point distance", {"--segment", "--seg-dist", "0.5"}, "F=750,00m\xC2\xB2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out.dxf";
    std::vector<std::string> args = {"-o", out.string(), "--overwrite"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome outcome = Run(args);
    ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
    EXPECT_EQ(AreaTexts(out)["5"], c.text);
    fs::remove(out);
  }
}

TEST_F(ParzelloTest, ARunThatFindsNoLabelWarnsButWrites) {
  std::vector<std::string> job = kSampleJob;
  job[1] = "Geb\xC3\xA4" "ude";  // the buildings as outlines: no label lies inside one
  const fs::path out = dir_ / "out.dxf";
  Outcome outcome = Run({"-o", out.string()}, job);
  EXPECT_EQ(outcome.exit_code, kExitDone);
  EXPECT_NE(outcome.err.find("warning: no reference of block"), std::string::npos) << outcome.err;
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(ParzelloTest, InPlaceKeepsTheOriginalAsBackup) {
  const std::string original = Read(input_);
  Outcome outcome = Run({"--in-place"});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(Read(input_.string() + ".bak"), original);
  EXPECT_NE(Read(input_), original);
  EXPECT_EQ(AreaTexts(input_)["5"], "F=750,00m\xC2\xB2");
  // A second run in place: the backup is now the first run's result.
  const std::string first_result = Read(input_);
  ASSERT_EQ(Run({"--in-place", "--overwrite"}).exit_code, kExitDone);
  EXPECT_EQ(Read(input_.string() + ".bak"), first_result);
}

// A rename onto a folder fails whoever runs the test, root included.
TEST_F(ParzelloTest, FailedWriteLeavesNoFileAndTheInputAsItWas) {
  const std::string original = Read(input_);
  fs::create_directories(dir_ / "taken" / "inside");
  // The report tells of changes the drawing holds: without the drawing it is not written either.
  const std::string report = (dir_ / "changes.csv").string();
  Outcome outcome = Run({"-o", (dir_ / "taken").string(), "--report", report});
  EXPECT_EQ(outcome.exit_code, kExitFileFailed);
  EXPECT_TRUE(fs::exists(dir_ / "taken" / "inside"));
  EXPECT_FALSE(fs::exists(report)) << "no report of a drawing that was not written";

  fs::create_directories(dir_ / "map.dxf.bak" / "inside");  // the backup cannot be kept
  outcome = Run({"--in-place", "--report", report});
  EXPECT_EQ(outcome.exit_code, kExitFileFailed);
  EXPECT_FALSE(fs::exists(report));
  EXPECT_NE(outcome.err.find("map.dxf.bak"), std::string::npos) << outcome.err;
  EXPECT_EQ(Read(input_), original);
  std::vector<std::string> left = Leftovers();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"map.dxf.bak", "taken"})) << "no temporary file stays behind";
}

// Thirty blocks, each holding two references to the next, under an outline with a label: the
// run's zoom to the extents takes the nested references by their blocks' boxes (flattened they
// were 2^29 lines, some 18 GB), so the run is over at once and writes the value.
TEST_F(ParzelloTest, DeeplyNestedBlocksRunAtOnce) {
  const fs::path nested = fs::path(ZAV_SOURCE_DIR) / "fuzz" / "corpus" / "embedded_drawing" / "nested_blocks_30x2.dxf";
  const std::string out = (dir_ / "out.dxf").string();
  Outcome outcome = Parzello({"run", nested.string(), "-o", out, "--outline-layer", "P", "--block", "LBL", "--tag", "A"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_NE(Read(out).find("  1\nF=400,00m\xB2\n"), std::string::npos);  // an R12 file: m² in ANSI_1252
}

TEST_F(ParzelloTest, InfoListsWhatTheOptionsNeed) {
  Outcome outcome = Parzello({"info", input_.string()});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  for (const char* text : {"AC1032", "UTF-8", "Flurst\xC3\xBC" "cke", "6 LWPOLYLINE", "Geb\xC3\xA4" "ude",
                           "4 LWPOLYLINE", "Beschriftung", "5 INSERT", "Fl\xC3\xA4" "chenbeschriftung",
                           "5 references; tags FLAECHE, NR"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << outcome.out;
  }
}

}  // namespace
}  // namespace zav::cli
