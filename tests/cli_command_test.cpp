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
#include "cli/picture_code.h"
#include "picture/picture_module.h"

namespace zav::cli {
namespace {
namespace fs = std::filesystem;

// The sample is copied into each test's folder and never run on directly; tests also compare
// against it to show that the input was left byte for byte as it was.
const fs::path kSample = fs::path(ZAV_SOURCE_DIR) / "samples" / "parzellen.dxf";
// Tests rely on the positions here: element 1 is the outline layer's name, and skipping two
// elements drops that option with its value. Literals are split after an escape because a hex
// escape takes every hex digit that follows: in "\xBC" "cke" the c would otherwise become part of
// the escape.
const std::vector<std::string> kSampleJob = {
    "--outline-layer", "Flurst\xC3\xBC" "cke", "--deduction-layer", "Geb\xC3\xA4" "ude",
    "--block",         "Fl\xC3\xA4" "chenbeschriftung", "--tag", "FLAECHE"};

// What one command gave back. The summary is expected in out, unless the report or the parcel list
// goes to stdout; then it is expected in err.
struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// Binary mode keeps line ends as they are, which the byte comparisons and the checks for "\r\n"
// need. A file that cannot be opened reads as an empty string, so a missing file shows up as a
// failed comparison and not as an exception.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of this statement, so the bytes are in the file before
// a command opens it. An existing file is replaced.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// FLAECHE texts of the label references by their NR.
std::map<std::string, std::string> AreaTexts(const fs::path& path) {
  DrawingFile file = DrawingFile::Open(path);
  const embedded::Drawing& drawing = *file.Drawing();
  std::map<std::string, std::string> texts;
  for (embedded::EntityId entity : drawing.DrawingOrder()) {
    if (drawing.Kind(entity) != embedded::EntityKind::kBlockReference) continue;
    std::string number, area;
    // Any tag other than NR counts as the area, which fits the sample's labels with their two
    // tags. A block with a third attribute would leave whichever came last. Labels that share a
    // number overwrite each other in the map.
    for (embedded::EntityId attribute : drawing.BlockReference(entity).attributes) {
      const embedded::AttributeData& data = drawing.Attribute(attribute);
      (data.tag == "NR" ? number : area) = data.text;
    }
    texts[number] = area;
  }
  return texts;
}

// Marker copies in a drawing: red lightweight polylines on layer "0".
std::size_t MarkerCount(const fs::path& path) {
  DrawingFile file = DrawingFile::Open(path);
  const embedded::Drawing& drawing = *file.Drawing();
  std::size_t count = 0;
  for (embedded::EntityId entity : drawing.DrawingOrder()) {
    // The condition is a bool and adds 0 or 1. All three parts are needed: the sample's outlines
    // and buildings are lightweight polylines too, but on layers of their own.
    count += drawing.Kind(entity) == embedded::EntityKind::kLwPolyline &&
             drawing.LayerName(drawing.LayerOf(entity)) == "0" && drawing.Color(entity) == 1;
  }
  return count;
}

// Gives each test a folder of its own with a copy of the sample as map.dxf, and runs the command
// inside the test process with its two streams captured. Run adds the sample's job to the
// arguments, Parzello passes them as they are, and Leftovers shows which files a command left.
class ParzelloTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. Tests within one process
    // share the name in turn, so the folder is emptied before each test as well as after it.
    dir_ = fs::temp_directory_path() / ("zav_cli_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    input_ = dir_ / "map.dxf";
    fs::copy_file(kSample, input_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Parzello(std::vector<std::string> args) {
    // Main gets its arguments as a program does, with the command's name at index 0.
    args.insert(args.begin(), "parzello");
    // The pointers refer into the strings of args, so args must not change from here until Main
    // returns. No null pointer closes the list; the count passed along is its bound.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    // The picture code linked in, as the module would give it.
    auto linked = []() -> const picture::PictureFunctions& { return *zav_picture_functions(); };
    int code = Main(static_cast<int>(argv.size()), argv.data(), Console{out, err, false}, linked);
    return {code, out.str(), err.str()};
  }

  // The extra arguments come after the job, so an option that the job holds as well appears twice,
  // with the test's value last. A test that needs an option left out or a different layer passes a
  // changed job instead.
  Outcome Run(std::vector<std::string> extra, const std::vector<std::string>& job = kSampleJob) {
    std::vector<std::string> args = {"run", input_.string()};
    args.insert(args.end(), job.begin(), job.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Parzello(args);
  }

  // Every file in the folder but the input: what a command left behind.
  std::vector<std::string> Leftovers() const {
    // Looks at the top level only, and a folder counts by its own name. The iteration order is
    // unspecified, which does no harm while the tests expect at most one name; a longer expected
    // list would need sorting.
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
  // The order shows where a case breaks several rules at once: a layer of blanks with a distance
  // of 0 must be answered with the layer's message, and a distance of letters with a blank
  // separator with the distance's. The value 40000 exceeds the 16-bit maximum of 32767.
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
    // The sample's job is left out here, since it would supply the very names whose absence is
    // being checked.
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, kExitUsage);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // The first line break must also be the last character. An empty text would pass as well,
    // because both sides then come to npos; the check for the message above rules that out.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one message only: " << outcome.err;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(ParzelloTest, ExitCodesOfUsageAndFiles) {
  const std::string out = (dir_ / "out.dxf").string();
  // The text stops inside the HEADER section, with neither ENDSEC nor EOF, so the file exists but
  // cannot be read as a drawing.
  Write(dir_ / "broken.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Usage errors and file errors have different codes, and the table fixes which is which: an
    // unknown preview kind is a usage error, while a known kind in a missing folder is a file
    // error.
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
      {"preview folder missing",
       {"run", input_.string(), "-o", out, "--preview", (dir_ / "no" / "p.png").string()}, kExitFileFailed},
      {"parcels folder missing",
       {"run", input_.string(), "-o", out, "--parcels", (dir_ / "no" / "p.csv").string(), "--preview",
        (dir_ / "p.svg").string()},
       kExitFileFailed},
      {"preview of an unknown kind", {"run", input_.string(), "-o", out, "--preview", (dir_ / "p.gif").string()},
       kExitUsage},
      {"preview and report the same file",
       {"run", input_.string(), "-o", out, "--preview", (dir_ / "p.svg").string(), "--report",
        (dir_ / "p.svg").string()},
       kExitUsage},
      {"report and parcels both to stdout",
       {"run", input_.string(), "-o", out, "--report", "-", "--parcels", "-"}, kExitUsage},
      {"several inputs, one parcel list",
       {"run", input_.string(), (dir_ / "b.dxf").string(), "--out-dir", (dir_ / "o").string(), "--parcels", "p.csv"},
       kExitUsage},
      {"preview to stdout", {"run", input_.string(), "-o", out, "--preview", "-"}, kExitUsage},
      {"draw into an unknown kind", {"draw", input_.string(), "-o", (dir_ / "p.bmp").string()}, kExitUsage},
      {"draw a missing file", {"draw", (dir_ / "none.dxf").string(), "-o", (dir_ / "p.png").string()},
       kExitFileFailed},
      {"draw into a missing folder", {"draw", input_.string(), "-o", (dir_ / "no" / "p.png").string()},
       kExitFileFailed},
      {"several inputs and -o", {"run", input_.string(), input_.string(), "-o", out}, kExitUsage},
      {"one input twice", {"run", input_.string(), input_.string(), "--out-dir", (dir_ / "o").string()}, kExitUsage},
      {"several inputs, one report file",
       {"run", input_.string(), (dir_ / "b.dxf").string(), "--out-dir", (dir_ / "o").string(), "--report", "r.csv"},
       kExitUsage},
      {"--out-dir and --in-place", {"run", input_.string(), "--out-dir", (dir_ / "o").string(), "--in-place"},
       kExitUsage},
      {"--out-dir is the input's folder", {"run", input_.string(), "--out-dir", dir_.string()}, kExitUsage},
      {"a DWG drawing", {"info", (fs::path(ZAV_SOURCE_DIR) / "dxf" / "testdata" / "drawing.dwg").string()},
       kExitFileFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // The job is added so that a run does not fail merely for lack of names. The case without an
    // output has just two arguments and stays without the job; info and draw do not get it either.
    if (args.size() > 2 && args[0] == "run") args.insert(args.end(), kSampleJob.begin(), kSampleJob.end());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    EXPECT_FALSE(outcome.err.empty());
    EXPECT_FALSE(fs::exists(out));
    // Checked after each case, not just at the end, because some cases name the input itself as
    // the output, once through a path with a "." in it.
    EXPECT_EQ(Read(input_), Read(kSample));
  }
  // This file was made by the test. Once it is gone, anything listed was left by a command,
  // including an output folder "o" created before the arguments were refused.
  fs::remove(dir_ / "broken.dxf");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no temporary file stays behind";
}

TEST_F(ParzelloTest, HelpOfEachCommand) {
  // The first element spells out its type because the list's type is deduced from it; the bare
  // braces of the others could not supply one.
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"info", "--help"},
                                     {"draw", "--help"}}) {
    SCOPED_TRACE(args.front() + " " + args.back());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, kExitDone);
    EXPECT_NE(outcome.out.find("Exit codes"), std::string::npos);
  }
  Outcome run_help = Parzello({"run", "--help"});
  // The list is kept by hand, so a new option of run is covered here only once it is added.
  for (const char* option : {"--outline-layer", "--deduction-layer", "--block", "--tag", "--decimal-char",
                             "--decimals", "--prefix", "--suffix", "--overwrite", "--segment", "--seg-dist",
                             "--in-place", "--report", "--parcels", "--preview", "--preview-size"}) {
    EXPECT_NE(run_help.out.find(option), std::string::npos) << option;
  }
}

TEST_F(ParzelloTest, VersionAndWordsItDoesNotKnow) {
  Outcome version = Parzello({"--version"});
  EXPECT_EQ(version.exit_code, kExitDone);
  // The project's version, which the add-in's version resource carries too.
  const std::string project = Read(fs::path(ZAV_SOURCE_DIR) / "CMakeLists.txt");
  const std::string marker = "project(ZAV_Parzello VERSION ";
  // The version runs from the marker to the next blank: if the line went on with "1.2.3 LANGUAGES
  // CXX)", the result would be "1.2.3". A blank must therefore follow the version in the project
  // line.
  const std::size_t at = project.find(marker) + marker.size();
  EXPECT_EQ(version.out, "parzello " + project.substr(at, project.find(' ', at) - at) + "\n");
  // A near miss such as "rn" gets a suggestion, while "convert" is too far from any command and
  // gets the pointer to the help instead.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"misspelt command", {"rn", "x.dxf"}, "parzello: unknown command \"rn\"; did you mean \"run\"?"},
      {"other command", {"convert"}, "parzello: unknown command \"convert\" (parzello --help lists them)"},
      {"misspelt option", {"run", input_.string(), "--outline-layr", "X", "-o", "o.dxf"},
       "parzello run: unknown option \"--outline-layr\"; did you mean \"--outline-layer\"?"},
      {"misspelt option with its value", {"run", input_.string(), "--in-palce"},
       "parzello run: unknown option \"--in-palce\"; did you mean \"--in-place\"?"},
      {"an extra argument of info", {"info", input_.string(), "more"}, "parzello info: unexpected argument \"more\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Parzello(c.args);
    EXPECT_EQ(outcome.exit_code, kExitUsage);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the message. More text may follow it.
    EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
}

// Whatever bytes an input holds, what reaches the terminal is printable UTF-8.
TEST_F(ParzelloTest, NoRawBytesOfAnInputReachTheTerminal) {
  // The length is passed because a string built from the bare literal would end at its first zero
  // byte. The literal is split before "ELF" and "31m" since E and 3 are hex digits and would be
  // drawn into the escapes before them.
  Write(dir_ / "binary.dxf", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x1B[2J\x07\xFF\xFE\n\x9B" "31m\r\n", 22));
  Write(dir_ / "value.dxf", std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n 10\n1\x1B[2J\0x\n", 48));
  for (const char* file : {"binary.dxf", "value.dxf"}) {
    SCOPED_TRACE(file);
    Outcome outcome = Parzello({"info", (dir_ / file).string()});
    EXPECT_EQ(outcome.exit_code, kExitFileFailed);
    EXPECT_EQ(outcome.err.find('\x1B'), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\0'), std::string::npos) << outcome.err;
    // The byte 0xFF occurs in no valid UTF-8 text, so finding it would mean that input bytes were
    // passed on unconverted.
    EXPECT_EQ(outcome.err.find('\xFF'), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
  }
  Outcome dwg = Parzello({"info", (fs::path(ZAV_SOURCE_DIR) / "dxf" / "testdata" / "drawing.dwg").string()});
  EXPECT_NE(dwg.err.find("a DWG drawing (AC1032), not DXF; save it as ASCII DXF"), std::string::npos) << dwg.err;
}

// One good drawing and one damaged: the good one is written, the damaged one reported and left
// without output, and the exit code is the worst.
TEST_F(ParzelloTest, SeveralDrawingsEachOnItsOwn) {
  const fs::path damaged = dir_ / "damaged.dxf", out_dir = dir_ / "out";
  // The first 5000 bytes of the sample make a file that starts as a proper drawing and breaks off
  // before its end.
  Write(damaged, Read(input_).substr(0, 5000));
  // The damaged drawing comes first in the arguments, so with one job the run has to carry on
  // after a failure to reach the good one. Two jobs must give the same files and messages.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    // The braces in the report, parcel and preview paths are replaced by each input's name without
    // its extension, so map.dxf gets map.csv, map_parcels.csv and map.svg.
    std::vector<std::string> args = {"run", damaged.string(), input_.string(), "--out-dir", out_dir.string(),
                                     "--jobs", jobs, "--report", (out_dir / "{}.csv").string(),
                                     "--parcels", (out_dir / "{}_parcels.csv").string(), "--preview",
                                     (out_dir / "{}.svg").string()};
    args.insert(args.end(), kSampleJob.begin(), kSampleJob.end());
    Outcome outcome = Parzello(args);
    EXPECT_EQ(outcome.exit_code, kExitFileFailed);
    EXPECT_EQ(AreaTexts(out_dir / "map.dxf")["5"], "F=750,00m\xC2\xB2");
    EXPECT_TRUE(fs::exists(out_dir / "map.csv"));
    EXPECT_TRUE(fs::exists(out_dir / "map_parcels.csv"));
    EXPECT_TRUE(fs::exists(out_dir / "map.svg"));
    EXPECT_FALSE(fs::exists(out_dir / "damaged.dxf"));
    EXPECT_FALSE(fs::exists(out_dir / "damaged.csv"));
    EXPECT_FALSE(fs::exists(out_dir / "damaged_parcels.csv"));
    EXPECT_FALSE(fs::exists(out_dir / "damaged.svg"));
    EXPECT_NE(outcome.out.find(damaged.string() + ": failed, nothing written (exit code 1)\n"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find(input_.string() + " -> " + (out_dir / "map.dxf").string() + ": 6 on the outline layer"),
              std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("total: 2 drawings, 1 written, 1 failed;"), std::string::npos) << outcome.out;
    // Messages on stderr begin with the drawing they belong to, which tells them apart when
    // several are handled.
    EXPECT_NE(outcome.err.find(damaged.string() + ": parzello: " + damaged.string() + ":"), std::string::npos)
        << outcome.err;
    // Without this the second pass would find the files of the first, and the checks for existing
    // files would prove nothing.
    fs::remove_all(out_dir);
  }
  // The folder above was just removed, so the command has to create two levels, "out" and
  // "deeper".
  Outcome one = Run({"--out-dir", (out_dir / "deeper").string()});
  EXPECT_EQ(one.exit_code, kExitDone) << one.err;
  EXPECT_TRUE(fs::exists(out_dir / "deeper" / "map.dxf")) << "one drawing into a folder made for it";
  fs::remove_all(out_dir);

  fs::create_directories(dir_ / "sheets");
  fs::copy_file(input_, dir_ / "sheets" / "a.dxf");
  fs::copy_file(input_, dir_ / "sheets" / "b.dxf");
  // No shell stands between the test and Main, so the star arrives as it is and the command has to
  // expand it. The pattern sits at index 1, where it is exchanged below for one without a match.
  std::vector<std::string> pattern = {"run", (dir_ / "sheets" / "*.dxf").string(), "--out-dir", out_dir.string()};
  pattern.insert(pattern.end(), kSampleJob.begin(), kSampleJob.end());
  Outcome expanded = Parzello(pattern);
  EXPECT_EQ(expanded.exit_code, kExitDone) << expanded.err;
  EXPECT_NE(expanded.out.find("total: 2 drawings, 2 written, 0 failed;"), std::string::npos) << expanded.out;
  pattern[1] = (dir_ / "sheets" / "*.dwg").string();
  EXPECT_EQ(Parzello(pattern).exit_code, kExitUsage) << "a pattern that matches nothing";
  fs::remove_all(out_dir);
  fs::remove_all(dir_ / "sheets");

  // One input fails a check, since the drawing has no layer "nothing", and the other does not
  // exist. The shared exit code must be that of the check.
  std::vector<std::string> args = {"run", input_.string(), (dir_ / "missing.dxf").string(), "--in-place",
                                   "--outline-layer", "nothing"};
  // Starting at the third element leaves out the sample's own outline layer, so "nothing" is the
  // one given.
  args.insert(args.end(), kSampleJob.begin() + 2, kSampleJob.end());
  EXPECT_EQ(Parzello(args).exit_code, kExitUsage) << "a check failing is worse than a missing file";
}

TEST_F(ParzelloTest, ReportToStdoutInEitherDialect) {
  Outcome outcome = Run({"-o", (dir_ / "out.dxf").string(), "--report", "-", "--csv", "excel"});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  // The byte order mark has to be the very first thing on stdout, hence the match at position 0.
  // This dialect separates by semicolons; the default one, checked in the sample run, uses commas
  // and has no mark.
  EXPECT_EQ(outcome.out.rfind("\xEF\xBB\xBFkind;handle;tag;old_text;new_text;source_handle;attribute_handle\r\n", 0), 0u)
      << outcome.out;
  EXPECT_NE(outcome.out.find(";FLAECHE;;F=530,00m\xC2\xB2;"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("objects on the outline layer"), std::string::npos) << "the summary goes to stderr";
  EXPECT_NE(outcome.err.find("objects on the outline layer"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(ParzelloTest, ParcelsToStdoutInEitherDialect) {
  Outcome outcome = Run({"-o", (dir_ / "out.dxf").string(), "--parcels", "-", "--csv", "excel"});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  EXPECT_EQ(outcome.out.rfind("\xEF\xBB\xBFrow;handle;kind;vertices;closed;gross_area;", 0), 0u) << outcome.out;
  // The numbers agree with the label: 600,00 gross less 70,00 deducted gives the 530,00 written
  // for parcel 1. In the default dialect the same row has decimal points.
  EXPECT_NE(outcome.out.find("outline;39;LWPOLYLINE;4;closed;600,00;1;70,00;"), std::string::npos)
      << "areas with the decimal comma of such programs: " << outcome.out;
  EXPECT_NE(outcome.err.find("objects on the outline layer"), std::string::npos) << "the summary goes to stderr";
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(ParzelloTest, UnitsOtherThanMetresAreNamed) {
  std::string sample = Read(input_);
  // This must match the sample's text exactly, line breaks and blanks included. The assertion
  // stops the test if the sample changes, because replace would otherwise throw on the position
  // npos.
  const std::string metres = "$INSUNITS\n 70\n6\n";
  ASSERT_NE(sample.find(metres), std::string::npos);
  // Parcel 5 has an area of 750 square units. In centimetres that is 750 x 0.0001 = 0.0750 square
  // metres; in US survey feet of 1200/3937 m it is 750 x 0.0929034 = 69.6776. Without the
  // conversion the number stays 750,00 whatever the unit, and the warning is what tells the user.
  struct Case {
    const char* name;
    const char* units;  // the value line of $INSUNITS
    std::vector<std::string> options;
    const char* info;
    const char* warning;  // empty: none
    int exit_code;
    const char* value;
  } cases[] = {
      {"metres", "     6", {}, "units: metres ($INSUNITS 6)", "", kExitDone, "F=750,00m\xC2\xB2"},
      {"unitless", "     0", {}, "units: unitless ($INSUNITS 0)", "", kExitDone, "F=750,00m\xC2\xB2"},
      {"centimetres", "     5", {}, "units: centimetres ($INSUNITS 5)",
       "warning: the drawing's units are centimetres ($INSUNITS 5)", kExitDone, "F=750,00m\xC2\xB2"},
      {"centimetres converted", "     5", {"--convert-units", "--decimals", "4"}, "", "", kExitDone,
       "F=0,0750m\xC2\xB2"},
      {"US survey feet converted", "    21", {"--convert-units", "--decimals", "4"}, "units: US survey feet",
       "", kExitDone, "F=69,6776m\xC2\xB2"},
      {"unitless with the option", "     0", {"--convert-units"}, "", "as if in metres", kExitDone,
       "F=750,00m\xC2\xB2"},
      {"no unit of that number", "    99", {"--convert-units"}, "units: unknown ($INSUNITS 99)", "names no unit",
       kExitUsage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the untouched text, since after one replacement the metres entry
    // would no longer be found.
    std::string changed = sample;
    changed.replace(changed.find(metres), metres.size(), "$INSUNITS\n 70\n" + std::string(c.units) + "\n");
    Write(input_, changed);
    // An empty text means that the case makes no claim about the listing of info.
    if (*c.info) {
      EXPECT_NE(Parzello({"info", input_.string()}).out.find(c.info), std::string::npos);
    }
    const fs::path out = dir_ / "out.dxf";
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-o", out.string(), "--overwrite"});
    Outcome outcome = Run(options);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    if (*c.warning) {
      EXPECT_NE(outcome.err.find(c.warning), std::string::npos) << outcome.err;
    } else if (c.exit_code == kExitDone) {
      // A successful run without an expected warning must not mention units at all, so a stray
      // warning fails here too.
      EXPECT_EQ(outcome.err.find("units"), std::string::npos) << outcome.err;
    }
    if (c.exit_code == kExitDone) {
      EXPECT_EQ(AreaTexts(out)["5"], c.value);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
    // The last case expects no output file, so the one from the case before must be gone.
    fs::remove(out);
  }
}

TEST_F(ParzelloTest, NamesNotInTheDrawingWriteNothingAndSuggest) {
  std::vector<std::string> job = kSampleJob;
  // Element 1 is the outline layer. The name is spelt with "ue" for the umlaut, close enough to
  // the layer in the drawing for it to be suggested.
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
  // The whole text is compared, so a second warning would fail the test. Outline 3E is the sixth
  // outline, and the drawing holds five labels.
  EXPECT_EQ(outcome.err, "parzello run: warning: outlines without a label of block \"Fl\xC3\xA4" "chenbeschriftung\" "
                         "inside: 1 (3E)\n");
  const std::map<std::string, std::string> expected = {
      {"1", "F=530,00m\xC2\xB2"},  // a building inside; the crossing one is not subtracted
      {"2", "F=660,48m\xC2\xB2"},  // its label inside the arc, found with --segment
      {"3", "F=999,99m\xC2\xB2"},  // held a value
      {"4", "F=441,75m\xC2\xB2"},  // two nested buildings, both subtracted
      {"5", "F=750,00m\xC2\xB2"},
  };
  // Comparing whole maps also catches a label too many or one that is missing.
  EXPECT_EQ(AreaTexts(out), expected);
  EXPECT_EQ(Read(input_), Read(kSample));
  // The counts fit together: of five labels four are written, and parcel 3's is kept because
  // --overwrite is not given. The three deductions are one building in parcel 1 and two in parcel
  // 4.
  for (const char* line : {"objects on the outline layer:   6", "outlines that gave a polygon:   6",
                           "attributes written:             4", "attributes kept (held text):    1",
                           "deductions subtracted:          3", "crossing markers added:         2",
                           "crossings already marked:       0"}) {
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
  }
  std::string csv = Read(report);
  EXPECT_EQ(csv.rfind("kind,handle,tag,old_text,new_text,source_handle,attribute_handle\r\n", 0), 0u);
  // Handle 3A is the outline that the value came from, and 49 is the attribute that received it.
  // The field is quoted because its decimal comma is also the separator.
  EXPECT_NE(csv.find(",FLAECHE,,\"F=660,48m\xC2\xB2\",3A,49\r\n"), std::string::npos)
      << "parcel 2's outline and its label's attribute\n" << csv;
  std::size_t rows = 0, markers = 0;
  // Counts line ends, so the header is included and the last row must end with a line break to be
  // counted. Stepping by 2 moves past the pair just found.
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
  for (std::size_t at = csv.find("marker,"); at != std::string::npos; at = csv.find("marker,", at + 1)) ++markers;
  // One header, four attributes written and two markers make seven lines. The label that was kept
  // changed nothing and has no row.
  EXPECT_EQ(rows, 1u + 4u + 2u);
  EXPECT_EQ(markers, 2u) << "the building across two parcels is marked for each";
}

TEST_F(ParzelloTest, SampleRunListsTheParcelsAndDrawsThePreview) {
  const fs::path out = dir_ / "out.dxf", parcels = dir_ / "parcels.csv", preview = dir_ / "preview.png";
  Outcome outcome = Run({"-o", out.string(), "--parcels", parcels.string(), "--preview", preview.string(),
                         "--preview-size", "300"});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  std::istringstream csv(Read(parcels));
  std::vector<std::string> rows;
  // Lines are split at "\n", so the "\r" of each line end stays on the row; the full row compared
  // below therefore ends with it.
  for (std::string row; std::getline(csv, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 7u) << "a header and one row per parcel";
  EXPECT_EQ(rows[0].rfind("row,handle,kind,vertices,closed,gross_area,", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1], "outline,39,LWPOLYLINE,4,closed,600.00,1,70.00,1,0,1,43,530.00,\"F=530,00m\xC2\xB2\",written,NR=1\r");
  // The row of the sixth outline, the one without a label, must be present and say so, not be left
  // out of the list.
  EXPECT_NE(rows[6].find(",no label,"), std::string::npos) << rows[6];
  // These eight bytes are the PNG signature, so the picture's format followed from the extension
  // of the preview path.
  EXPECT_EQ(Read(preview).substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_NE(outcome.out.find("  preview: " + preview.string()), std::string::npos);
}

TEST_F(ParzelloTest, DrawShowsAnyDrawingWithoutRunningTheJob) {
  const fs::path svg = dir_ / "map.svg";
  // No layer, block or tag is passed: draw needs none of them, unlike run.
  Outcome outcome = Parzello({"draw", input_.string(), "-o", svg.string(), "--size", "500"});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  const std::string text = Read(svg);
  // --size is the map's longer side: the sample is a little wider than high, the legend beside.
  int width = 0, height = 0;
  const std::string view_box = "viewBox=\"0 0 ";
  const std::size_t box = text.find(view_box);
  ASSERT_NE(box, std::string::npos);
  // The text searched for already holds the two zeros of the origin, so the next two numbers are
  // the width and the height.
  std::istringstream(text.substr(box + view_box.size())) >> width >> height;
  EXPECT_GT(height, 450);
  EXPECT_LT(height, 500);
  EXPECT_GT(width, 500);
  // This is the value parcel 3's label holds in the sample. A run with --overwrite would have put
  // 539.52 there, so finding it shows that nothing was calculated.
  EXPECT_NE(text.find(">F=999,99m\xC2\xB2</text>"), std::string::npos) << "the attribute texts as they are";
  EXPECT_NE(text.find("Flurst\xC3\xBC" "cke: 6"), std::string::npos) << "the layers in the legend";
  EXPECT_EQ(Read(input_), Read(kSample));
}

TEST_F(ParzelloTest, WithoutSegmentationTheArcsLabelGoesToTheNeighbour) {
  const fs::path out = dir_ / "out.dxf";
  // Overwriting is needed here because parcel 3's label already holds 999,99, which would
  // otherwise be kept.
  ASSERT_EQ(Run({"-o", out.string(), "--overwrite", "--decimal-char", ".", "--prefix", "", "--suffix", ""})
                .exit_code,
            kExitDone);
  // Without --segment the arc counts as its straight chord. The label of parcel 2 then lies within
  // parcel 3's polygon and gets that area, so both labels show the same number instead of 660,48
  // for parcel 2.
  std::map<std::string, std::string> texts = AreaTexts(out);
  EXPECT_EQ(texts["2"], "539.52");  // parcel 3's value: the chord leaves the label outside parcel 2
  EXPECT_EQ(texts["3"], "539.52");  // overwritten
}

// Parcel 5 (750 m², nothing deducted) written with each option as START reads its field.
TEST_F(ParzelloTest, OptionsAreReadAsStartReadsTheFields) {
  // The decimals are read as a number and rounded: 3.5 gives four places and 2.5 gives two, halves
  // going to the even neighbour. In "1,9" reading stops at the comma, which leaves 1. An empty
  // field gives no places, yet the separator is still written, as in "750,".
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
    // Removing the file makes sure the next case is judged by what it wrote.
    fs::remove(out);
  }
}

TEST_F(ParzelloTest, ARunThatFindsNoLabelWarnsButWrites) {
  std::vector<std::string> job = kSampleJob;
  job[1] = "Geb\xC3\xA4" "ude";  // the buildings as outlines: no label lies inside one
  const fs::path out = dir_ / "out.dxf";
  Outcome outcome = Run({"-o", out.string()}, job);
  // The layer exists, so this is a finished run with nothing to label. A layer name that the
  // drawing lacks ends with the usage code instead and writes no file.
  EXPECT_EQ(outcome.exit_code, kExitDone);
  EXPECT_NE(outcome.err.find("warning: no reference of block"), std::string::npos) << outcome.err;
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(ParzelloTest, OutlinesThatGiveNoPolygonAreNamed) {
  // A chord longer than every outline: the segmentation gives no point, so no outline a value.
  const fs::path out = dir_ / "out.dxf";
  Outcome outcome = Run({"-o", out.string(), "--segment", "--seg-dist", "100000"});
  EXPECT_EQ(outcome.exit_code, kExitDone);
  // All six outlines are named by their handles, 39 to 3E, so the user can find them in the
  // drawing.
  const std::string named = "warning: outlines without a polygon: fewer than three points: 6 (39 3A 3B 3C 3D 3E)";
  EXPECT_NE(outcome.err.find(named), std::string::npos) << outcome.err;
  // The counterpart: without segmentation the same outlines do give polygons, so the warning above
  // came from the distance alone.
  Outcome plain = Run({"-o", out.string(), "--overwrite"});
  EXPECT_EQ(plain.err.find("without a polygon"), std::string::npos) << plain.err;
}

// Three runs in place over their own results: the markers are not stacked, every replaced file
// is kept under a name of its own, and the first backup stays the original byte for byte.
TEST_F(ParzelloTest, RunsInPlaceAgainAddNoMarkerAndKeepEveryBackup) {
  // Element 0 is the original, and element n is the file as run n left it.
  std::vector<std::string> versions = {Read(input_)};
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    // Without --overwrite the later runs would keep the labels filled by the first one instead of
    // writing them again.
    Outcome outcome = Run({"--in-place", "--overwrite"});
    ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
    // The building across the line between parcels 1 and 2 crosses both: the first run marks it
    // for each, later runs find both copies in place.
    EXPECT_EQ(MarkerCount(input_), 2u);
    EXPECT_NE(outcome.out.find(run == 1 ? "crossing markers added:         2" : "crossing markers added:         0"),
              std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(run == 1 ? "crossings already marked:       0" : "crossings already marked:       2"),
              std::string::npos) << outcome.out;
    versions.push_back(Read(input_));
  }
  // Each backup holds what its run found: the first the original, the second the result of run 1,
  // the third that of run 2. The result of run 3 is the input itself and has no backup yet.
  EXPECT_EQ(Read(input_.string() + ".bak"), versions[0]);
  EXPECT_EQ(Read(input_.string() + ".bak.2"), versions[1]);
  EXPECT_EQ(Read(input_.string() + ".bak.3"), versions[2]);
  EXPECT_EQ(AreaTexts(input_)["5"], "F=750,00m\xC2\xB2");
}

// A rename onto a folder fails whoever runs the test, root included; so does a backup name
// longer than the file system allows.
TEST_F(ParzelloTest, FailedWriteLeavesNoFileAndTheInputAsItWas) {
  const std::string original = Read(input_);
  // The folder "inside" makes the target a folder with contents, so finding it afterwards shows
  // that the failed write did not clear the target away.
  fs::create_directories(dir_ / "taken" / "inside");
  // The report tells of changes the drawing holds: without the drawing it is not written either.
  const std::string report = (dir_ / "changes.csv").string();
  Outcome outcome = Run({"-o", (dir_ / "taken").string(), "--report", report});
  EXPECT_EQ(outcome.exit_code, kExitFileFailed);
  EXPECT_TRUE(fs::exists(dir_ / "taken" / "inside"));
  EXPECT_FALSE(fs::exists(report)) << "no report of a drawing that was not written";

  const fs::path longest = dir_ / (std::string(251, 'm') + ".dxf");  // 255 characters: ".bak" is too long
  fs::copy_file(input_, longest);
  // Run would use map.dxf as the input, so the arguments are put together here for the file with
  // the long name.
  std::vector<std::string> job = {"run", longest.string(), "--in-place", "--report", report};
  job.insert(job.end(), kSampleJob.begin(), kSampleJob.end());
  outcome = Parzello(job);
  EXPECT_EQ(outcome.exit_code, kExitFileFailed);
  // The backup has to succeed before the drawing is replaced. With 251 + 4 characters the name
  // fits a limit of 255, but ".bak" would make it 259, so the run stops while the original is
  // still in place.
  EXPECT_NE(outcome.err.find("cannot keep the original"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(report));
  EXPECT_EQ(Read(longest), original);
  // This copy was made by the test, so it goes before the folder is listed; "taken" is then all
  // that may remain.
  fs::remove(longest);
  std::vector<std::string> left = Leftovers();
  EXPECT_EQ(left, (std::vector<std::string>{"taken"})) << "no temporary file stays behind";
}

// Thirty blocks, each holding two references to the next, under an outline with a label: the
// run's zoom to the extents takes the nested references by their blocks' boxes (flattened they
// were 2^29 lines, some 18 GB), so the run is over at once and writes the value.
TEST_F(ParzelloTest, DeeplyNestedBlocksRunAtOnce) {
  const fs::path nested = fs::path(ZAV_SOURCE_DIR) / "fuzz" / "corpus" / "embedded_drawing" / "nested_blocks_30x2.dxf";
  const std::string out = (dir_ / "out.dxf").string();
  // Nothing here measures time. Expanding every reference would show as a test that runs on or
  // exhausts the memory, not as a failed comparison.
  Outcome outcome = Parzello({"run", nested.string(), "-o", out, "--outline-layer", "P", "--block", "LBL", "--tag", "A"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  // The raw bytes are searched because the encoding is part of the check: the superscript two must
  // be the single byte B2, not the pair C2 B2 of UTF-8.
  EXPECT_NE(Read(out).find("  1\nF=400,00m\xB2\n"), std::string::npos);  // an R12 file: m² in ANSI_1252
}

TEST_F(ParzelloTest, InfoListsWhatTheOptionsNeed) {
  Outcome outcome = Parzello({"info", input_.string()});
  ASSERT_EQ(outcome.exit_code, kExitDone) << outcome.err;
  // The other tests build on these facts of the sample: six outlines but five labels leave one
  // outline without a label, and four buildings are the three subtracted plus the one that crosses
  // a parcel line. Each piece is looked for by itself, so the layout of the listing may change.
  for (const char* text : {"AC1032", "UTF-8", "Flurst\xC3\xBC" "cke", "6 LWPOLYLINE", "Geb\xC3\xA4" "ude",
                           "4 LWPOLYLINE", "Beschriftung", "5 INSERT", "Fl\xC3\xA4" "chenbeschriftung",
                           "5 references; tags FLAECHE, NR"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << outcome.out;
  }
}

}  // namespace
}  // namespace zav::cli
