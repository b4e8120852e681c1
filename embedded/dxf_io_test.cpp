/*
 * Opens DXF drawings from literal text, from a shared corpus and from scripts' output, changes
 * some of them through the editor's host objects and checks what is saved. The DxfFile and the
 * editor work on one shared Drawing, so a change made through a host object shows in the next
 * Bytes() or Save(). Exact expectations are built by replacing pieces of the input text, which
 * also proves that the rest kept its bytes. ezdxf, run as an external Python script, is a second
 * reader whose report is matched line by line. Tests that need ezdxf or the corpus skip where it
 * is absent.
 */
#include "embedded/dxf_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "dxf/dxf_error.h"
#include "dxf/group_codes.h"
#include "embedded/editor.h"
#include "host/visual_lisp_bridge.h"
#include "run/run_loop.h"
#include "common/testing/missing_input.h"

namespace zav::embedded {
namespace {

namespace fs = std::filesystem;

// The corpus lies outside the source tree and may be absent, so the tests that use it check for
// the directory first.
const fs::path kCorpus = fs::path(ZAV_SHARED_DIR) / "corpus" / "dxf";
// The script prints one fact per line, such as "audit 0" or "handseed 4E"; the expectations below
// depend on this exact wording.
const fs::path kChecker = fs::path(ZAV_SOURCE_DIR) / "dxf" / "testdata" / "ezdxf_check.py";
const fs::path kFixtureMaker = fs::path(ZAV_SOURCE_DIR) / "dxf" / "testdata" / "make_labelled.py";

// Binary mode keeps line ends and code-page bytes as they are on disk, which the byte comparisons
// need. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Asks the same interpreter that later runs the scripts, so a yes here holds for them too. The
// exit status is 0 only when the import succeeds.
bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") == 0; }

// The lines a command prints.
std::vector<std::string> OutputOf(const std::string& command) {
  // The deleter closes the pipe on each way out and is not called for a null pointer, so a failed
  // popen simply gives no lines. The command's exit status is dropped; callers judge by the
  // output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::vector<std::string> lines;
  // fgets takes at most 4095 characters at a time, so a longer output line would arrive as several
  // entries.
  std::array<char, 4096> buffer{};
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) {
    std::string line = buffer.data();
    // The last line may come without a newline, hence the test before removing it.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What ezdxf sees in a file: the lines of the checker's report.
std::vector<std::string> EzdxfReport(const fs::path& path) {
  // Standard error is merged in, so a Python traceback ends up in the report and is printed with a
  // failed expectation.
  return OutputOf("/usr/bin/python3 '" + kChecker.string() + "' '" + path.string() + "' 2>&1");
}

// A labelled drawing written by ezdxf in a version and code page; the handles of its block
// reference and its polyline.
std::pair<std::string, std::string> MakeLabelled(const char* version, const char* code_page,
                                                 const fs::path& path) {
  // Standard error is not merged here, because the first line of output must be the two handles
  // and nothing else.
  auto lines = OutputOf("/usr/bin/python3 '" + kFixtureMaker.string() + "' " + version + " " +
                        code_page + " '" + path.string() + "'");
  // The handles are separated by white space. Without any output both strings stay empty.
  std::istringstream handles(lines.empty() ? "" : lines[0]);
  std::pair<std::string, std::string> result;
  handles >> result.first >> result.second;
  return result;
}

// Compares whole lines, not parts: "audit 0" does not match a line that merely begins with it, and
// an attribute text must agree to its last character.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives each test a directory of its own and an editor for the drawing of a DxfFile. The directory
// goes with the test, so output files need no cleaning up in the tests themselves.
class DxfIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    directory_ = fs::temp_directory_path() /
                 ("zav-dxf-io-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // The drawing opened in an editor, so that it is changed through the host interface.
  std::shared_ptr<Document> OpenInEditor(DxfFile& file) {
    // The application is kept in the fixture so that it lives on after this call, for as long as
    // the test uses the document. A second call replaces it, as the loop over encodings does for
    // each case.
    application_ = Application::Create();
    return application_->Open(file.drawing(), "drawing.dxf");
  }

  // Finds an entity by its handle, given as hexadecimal text, and returns its host object as the
  // wanted type. An entity of another type gives null through the dynamic cast, which some callers
  // assert against before they use the result.
  template <class Object>
  std::shared_ptr<Object> Host(Document& document, std::string_view handle) {
    auto entity = document.drawing().FindByHandle(handle);
    EXPECT_TRUE(entity) << handle;
    return std::dynamic_pointer_cast<Object>(document.EntityObject(*entity));
  }

  fs::path directory_;
  std::shared_ptr<Application> application_;
};

// Without any change, saving must give back the input byte for byte, whatever release, code page
// or line ends a drawing has.
TEST_F(DxfIoTest, EveryReadableCorpusDrawingOpensAndSavesUnchanged) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus at " << kCorpus << " (../shared is absent)");
  int opened = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
    // Both spellings occur in the corpus, for example "ezdxf-text.dxf" and
    // "ezdxf-POLI-ALL210_12.DXF"; on a case-sensitive comparison one test would miss the other.
    if (entry.path().extension() != ".dxf" && entry.path().extension() != ".DXF") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::unique_ptr<DxfFile> file;
    try {
      file = DxfFile::Open(entry.path());
    } catch (const dxf::DxfError&) {
      continue;  // the refused files are the DXF document's business
    }
    ++opened;
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both whole files on a
    // mismatch.
    EXPECT_TRUE(file->Bytes() == ReadBytes(entry.path()));
  }
  // Refused files are skipped above, so a reader that refused everything would pass the loop; this
  // lower bound catches that.
  EXPECT_GT(opened, 35);
}

TEST_F(DxfIoTest, EntitiesLandInTheirSpaces) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus (../shared is absent)");
  // The expected numbers of entities at the top level of model space and paper space, for each
  // drawing.
  const struct {
    const char* file;
    std::size_t model;
    std::size_t paper;
  } cases[] = {
      {"ezdxf-text.dxf", 222, 4},
      {"dxfparser-api-cw750-details.dxf", 1372, 37},
      {"ezdxf-POLI-ALL210_12.DXF", 31, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto file = DxfFile::Open(kCorpus / c.file);
    EXPECT_EQ(file->drawing()->DrawingOrder(Space::kModel).size(), c.model);
    EXPECT_EQ(file->drawing()->DrawingOrder(Space::kPaper).size(), c.paper);
  }
}

// The three layers differ in group 62: a positive number, a negative one and none at all.
TEST(DxfIoLayerTest, LayersKeepTheirColoursAndWhetherTheyAreOn) {
  auto file = DxfFile::FromBytes(
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n3\n"
      "  0\nLAYER\n  2\nRED\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nOFF\n 70\n0\n 62\n-5\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nPLAIN\n 70\n0\n  6\nCONTINUOUS\n"
      "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n",
      "layers.dxf");
  const Drawing& drawing = *file->drawing();
  EXPECT_EQ(drawing.LayerColor(*drawing.FindLayer("RED")), 1);
  // DXF marks a layer that is off by a negative colour. The sign is kept, so the one number tells
  // both the colour 5 and that the layer is off.
  EXPECT_EQ(drawing.LayerColor(*drawing.FindLayer("OFF")), -5);
  EXPECT_EQ(drawing.LayerColor(*drawing.FindLayer("PLAIN")), 7) << "no colour given";
  // The layer table above does not list "0", yet the drawing has it, with the same default colour
  // as a layer that gives none.
  EXPECT_EQ(drawing.LayerColor(*drawing.FindLayer("0")), 7);
}

// Colour is a 16-bit group; a file that holds a larger number there still opens, reads it as a
// number that does not parse, and is written back unchanged.
TEST(DxfIoPropertiesTest, ColourBeyondSixteenBitsOpensAndSavesUnchanged) {
  // 40000 lies above 32767, the largest signed 16-bit number.
  const std::string bytes =
      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n  8\n0\n 62\n40000\n"
      " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";
  auto file = DxfFile::FromBytes(bytes, "wide.dxf");
  const Drawing& drawing = *file->drawing();
  const EntityId line = *drawing.FindByHandle(0x2A);
  // The result is 0, neither 40000 nor the value it would wrap to in 16 bits, 40000 - 65536 =
  // -25536.
  EXPECT_EQ(drawing.Color(line), 0);
  // The colour read as 0 must not count as a change, or the save would replace the 40000.
  EXPECT_TRUE(file->Bytes() == bytes);
}

// A drawing of many entities (read on worker threads): each lands in its space, in the file's
// order, with its own numbers, texts and layer.
TEST(DxfIoManyEntitiesTest, EntitiesKeepTheFilesOrderAndTheirOwnData) {
  // 3000 of each make 9000 top-level entities, well above kParallelFromItems (4096), so the worker
  // threads are used where the machine has at least two hardware threads.
  const std::size_t kTriples = 3000;  // a polyline, a labelled reference and a line each
  std::string bytes = "  0\nSECTION\n  2\nENTITIES\n";
  uint64_t handle = 0x100;
  // Handles run on without gaps, five to each round of the loop: polyline, reference, attribute,
  // SEQEND, line. The checks below compute them from i alone and rely on this order.
  auto next = [&handle] { return dxf::HandleText(handle++); };
  for (std::size_t i = 0; i < kTriples; ++i) {
    const std::string n = std::to_string(i);
    // The numbers and the layer depend on i, so data mixed up between two entities shows. For i =
    // 10 the layer is P3 and the vertices are (10.5, 0), (1, 10) with bulge 0.25, and (2, 2).
    bytes += "  0\nLWPOLYLINE\n  5\n" + next() + "\n  8\nP" + std::to_string(i % 7) +
             "\n 90\n3\n 70\n1\n 10\n" + n + ".5\n 20\n0.0\n 10\n1.0\n 20\n" + n +
             ".0\n 42\n0.25\n 10\n2.0\n 20\n2.0\n";
    bytes += "  0\nINSERT\n  5\n" + next() + "\n  8\nLABELS\n 66\n1\n  2\nLABEL\n 10\n" + n +
             ".0\n 20\n1.0\n 30\n0.0\n";
    bytes += "  0\nATTRIB\n  5\n" + next() + "\n  8\nLABELS\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n0.2\n"
             "  1\nNo. " + n + "\n  2\nNUMBER\n";
    bytes += "  0\nSEQEND\n  5\n" + next() + "\n  8\nLABELS\n";
    // Every fifth line carries group 67 with value 1, which puts it into paper space; the others
    // stay in model space.
    bytes += "  0\nLINE\n  5\n" + next() + "\n  8\n0\n" + (i % 5 == 0 ? " 67\n1\n" : "") +
             " 10\n0.0\n 20\n0.0\n 11\n" + n + ".0\n 21\n1.0\n";
  }
  bytes += "  0\nENDSEC\n  0\nEOF\n";
  auto file = DxfFile::FromBytes(bytes, "many.dxf");
  const Drawing& drawing = *file->drawing();
  const std::vector<EntityId> model = drawing.DrawingOrder(Space::kModel);
  const std::vector<EntityId> paper = drawing.DrawingOrder(Space::kPaper);
  // Of 9000 entities, 3000 / 5 = 600 lines are in paper space, which leaves 8400 in model space.
  // Attributes and SEQEND records are not counted as entities of a space.
  ASSERT_EQ(model.size(), 3 * kTriples - kTriples / 5);
  ASSERT_EQ(paper.size(), kTriples / 5);
  // Position in the model space order. It moves on only when an entity is taken from model space,
  // so it stays put for a line in paper space.
  std::size_t at = 0;
  for (std::size_t i = 0; i < kTriples; ++i) {
    SCOPED_TRACE(i);
    const uint64_t first = 0x100 + 5 * i;
    const EntityId polyline = model[at++];
    ASSERT_EQ(drawing.HandleOf(polyline), first);
    EXPECT_EQ(drawing.LayerName(drawing.LayerOf(polyline)), "P" + std::to_string(i % 7));
    ASSERT_EQ(drawing.Polyline(polyline).vertices.size(), 3u);
    EXPECT_EQ(drawing.Polyline(polyline).vertices[0].x, i + 0.5);
    EXPECT_EQ(drawing.Polyline(polyline).vertices[1].y, static_cast<double>(i));
    EXPECT_EQ(drawing.Polyline(polyline).vertices[1].bulge, 0.25);
    const EntityId reference = model[at++];
    ASSERT_EQ(drawing.HandleOf(reference), first + 1);
    EXPECT_EQ(drawing.BlockReference(reference).insertion[0], static_cast<double>(i));
    ASSERT_EQ(drawing.BlockReference(reference).attributes.size(), 1u);
    const EntityId attribute = drawing.BlockReference(reference).attributes[0];
    EXPECT_EQ(drawing.HandleOf(attribute), first + 2);
    EXPECT_EQ(drawing.Attribute(attribute).text, "No. " + std::to_string(i));
    // The paper lines are those of i = 0, 5, 10 and so on, so the line of i = 10 is paper[2].
    const EntityId line = i % 5 == 0 ? paper[i / 5] : model[at++];
    ASSERT_EQ(drawing.HandleOf(line), first + 4);
    EXPECT_EQ(drawing.Line(line).end[0], static_cast<double>(i));
  }
  EXPECT_TRUE(file->Bytes() == bytes);
}

// What a run does to a drawing: attribute texts, a red marker copy of a polyline, the temporary
// UCS. The output is sound for ezdxf, which reads the values back; the rest keeps its bytes.
TEST_F(DxfIoTest, RunChangesAreWrittenSoundly) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus (../shared is absent)");
  ZAV_SKIP_UNLESS(HaveEzdxf(), "python3-ezdxf is not installed");
  auto file = DxfFile::Open(kCorpus / "ezdxf-text.dxf");
  auto document = OpenInEditor(*file);
  auto reference = Host<host::BlockReference>(*document, "756");
  ASSERT_TRUE(reference);
  // The fourth attribute of this reference is the one ezdxf reports under the tag TAG-NORMAL. Its
  // new text has characters beyond ASCII, which must survive the encoding of the file.
  reference->GetAttributes().at(3)->SetTextString("F=1.234,50m² Flächenmaß");
  auto outline = Host<host::LwPolyline>(*document, "43A");
  ASSERT_TRUE(outline);
  // The copy is a new entity with a handle of its own. The properties set on it below must not
  // reach the original.
  auto marker = outline->Copy();
  marker->SetLayer("0");
  marker->Setcolor(1);
  marker->SetLineweight(200);
  document->UserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "ZAV_TempUCS");

  const fs::path output = directory_ / "out.dxf";
  file->Save(output);
  const std::vector<std::string> report = EzdxfReport(output);
  EXPECT_TRUE(Contains(report, "audit 0")) << ::testing::PrintToString(report);
  EXPECT_TRUE(Contains(report, "attrib 756 TAG-NORMAL F=1.234,50m² Flächenmaß"));
  // The line holds handle, type, layer, colour and lineweight. A lineweight is in hundredths of a
  // millimetre, so 200 is 2 mm.
  EXPECT_TRUE(Contains(report, "entity " + marker->Handle() + " LWPOLYLINE 0 1 200"));
  // 256 and -1 are the values for colour and lineweight taken from the layer.
  EXPECT_TRUE(Contains(report, "entity 43A LWPOLYLINE 0 256 -1"));  // the original stays as it was
  EXPECT_TRUE(Contains(report, "ucs ZAV_TempUCS 0,0,0 1,0,0 0,1,0"));
  // The last line of the report is the handle seed. "handseed " has nine characters, and the
  // number after it is hexadecimal.
  const uint64_t seed = std::stoull(report.back().substr(9), nullptr, 16);
  // The seed is the next free handle, so it must lie above those given out; otherwise a program
  // that adds an entity later would use a handle twice.
  EXPECT_GT(seed, std::stoull(marker->Handle(), nullptr, 16));

  // Read again, the changes are there and nothing else moved: a second save is identical.
  auto reread = DxfFile::Open(output);
  EXPECT_EQ(reread->Bytes(), ReadBytes(output));
  // Save() has written once already; asking for the bytes again must not apply the changes a
  // second time.
  EXPECT_EQ(file->Bytes(), ReadBytes(output));
  const Drawing& drawing = *reread->drawing();
  auto copy = drawing.FindByHandle(marker->Handle());
  ASSERT_TRUE(copy);
  EXPECT_EQ(drawing.Polyline(*copy).vertices.size(), drawing.Polyline(*drawing.FindByHandle("43A")).vertices.size());
  EXPECT_TRUE(drawing.FindUcs("ZAV_TempUCS"));
}

// A layer's linetype becomes its dashes in drawing units, $LTSCALE applied; a continuous or an
// unknown linetype, and a layer naming none, give a full line.
TEST_F(DxfIoTest, LayerLinetypesBecomeDashes) {
  // The layer names DASHDOT while the table says DashDot, so the lookup has to ignore case. Layer
  // FREMD names a linetype the table lacks, and OHNE has no group 6.
  const std::string bytes =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$LTSCALE\n 40\n2.0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n 70\n2\n"
      "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n0\n  3\nSolid line\n 72\n65\n 73\n0\n 40\n0.0\n"
      "  0\nLTYPE\n  2\nDashDot\n 70\n0\n  3\n_ . _\n 72\n65\n 73\n4\n 40\n1.0\n"
      " 49\n0.5\n 49\n-0.25\n 49\n0.0\n 49\n-0.25\n  0\nENDTAB\n"
      "  0\nTABLE\n  2\nLAYER\n 70\n4\n"
      "  0\nLAYER\n  2\nGRENZE\n 70\n0\n 62\n1\n  6\nDASHDOT\n"
      "  0\nLAYER\n  2\nFLST\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nLAYER\n  2\nOHNE\n 70\n0\n 62\n7\n"
      "  0\nLAYER\n  2\nFREMD\n 70\n0\n 62\n7\n  6\nUNBEKANNT\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  auto file = DxfFile::FromBytes(bytes, "linetypes.dxf");
  const Drawing& drawing = *file->drawing();
  const struct {
    const char* layer;
    std::vector<double> dashes;
  } cases[] = {
      {"GRENZE", {1.0, -0.5, 0.0, -0.5}}, {"FLST", {}}, {"OHNE", {}}, {"FREMD", {}}, {"0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    ASSERT_TRUE(drawing.FindLayer(c.layer));
    EXPECT_EQ(drawing.LayerDashes(*drawing.FindLayer(c.layer)), c.dashes);
  }
  EXPECT_EQ(file->Bytes(), bytes);  // read, not changed
}

// Texts with "m²" and umlauts, written into drawings of the old code-page kinds and of UTF-8.
TEST_F(DxfIoTest, TextsSurviveInEveryEncoding) {
  ZAV_SKIP_UNLESS(HaveEzdxf(), "python3-ezdxf is not installed");
  // \xC4 is the single byte for Ä in code page 1252. The literal is split after it in FLÄCHE
  // because the following C is a hexadecimal digit and would become part of the escape; the U in
  // GEBÄUDE is none.
  const std::string r12 =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
      "  9\n$HANDSEED\n  5\n30\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
      "  0\nLAYER\n  2\nGEB\xC4UDE\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nLABEL\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
      "  0\nATTDEF\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\n\n  3\nArea\n  2\nFL\xC4""CHE\n 70\n0\n"
      "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nINSERT\n  5\n20\n  8\nGEB\xC4UDE\n 66\n1\n  2\nLABEL\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
      "  0\nATTRIB\n  5\n21\n  8\nGEB\xC4UDE\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n1.0\n  1\n\n  2\nFL\xC4""CHE\n 70\n0\n"
      "  0\nSEQEND\n  5\n22\n  8\nGEB\xC4UDE\n"
      "  0\nLINE\n  5\n23\n  8\nGEB\xC4UDE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n5.0\n 21\n5.0\n 31\n0.0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    std::string name;
    std::string bytes;
    std::string insert, copied, copied_type;
    std::string omega;  // how ezdxf shows an Ω written into the file
  };
  // Code pages 1252 and 1250 have no Ω, so it is written as the escape \U+03A9. R2018 files are
  // UTF-8 and hold the character itself.
  std::vector<Case> cases = {{"R12 in cp1252", r12, "20", "23", "LINE", "\\U+03A9"}};
  const struct {
    const char* version;
    const char* code_page;
    const char* omega;
  } made[] = {{"R2000", "ANSI_1252", "\\U+03A9"}, {"R2004", "ANSI_1250", "\\U+03A9"}, {"R2018", "ANSI_1252", "Ω"}};
  for (const auto& m : made) {
    const fs::path path = directory_ / (std::string(m.version) + ".dxf");
    // The second handle is that of the polyline, which is the entity copied in these drawings; the
    // R12 drawing has a line for that.
    auto [insert, outline] = MakeLabelled(m.version, m.code_page, path);
    cases.push_back({std::string(m.version) + " " + m.code_page, ReadBytes(path), insert, outline, "LWPOLYLINE", m.omega});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = DxfFile::FromBytes(c.bytes, c.name);
    const Drawing& drawing = *file->drawing();
    // The source text here is UTF-8, so the layer is found only if its name was decoded from the
    // file's code page.
    ASSERT_TRUE(drawing.FindLayer("GEBÄUDE"));
    auto document = OpenInEditor(*file);
    auto reference = Host<host::BlockReference>(*document, c.insert);
    ASSERT_EQ(reference->GetAttributes().size(), 1u);
    EXPECT_EQ(reference->GetAttributes()[0]->TagString(), "FLÄCHE");
    reference->GetAttributes()[0]->SetTextString("F=12,50m² Größe Ω");
    // The copy stays on the layer GEBÄUDE, so its record needs the layer name encoded anew.
    auto copy = Host<host::Entity>(*document, c.copied)->Copy();
    copy->Setcolor(1);
    const fs::path output = directory_ / "encoded.dxf";
    file->Save(output);
    const std::vector<std::string> report = EzdxfReport(output);
    EXPECT_TRUE(Contains(report, "audit 0")) << ::testing::PrintToString(report);
    // ezdxf leaves \U+ escapes as they are in these versions; what the code page holds it reads.
    EXPECT_TRUE(Contains(report, "attrib " + c.insert + " FLÄCHE F=12,50m² Größe " + c.omega))
        << ::testing::PrintToString(report);
    EXPECT_TRUE(Contains(report, "entity " + copy->Handle() + " " + c.copied_type + " GEBÄUDE 1 -1"))
        << ::testing::PrintToString(report);
    // Unlike ezdxf, this reader turns the escape back into the character, so the text must come
    // back complete in each encoding.
    auto reread = DxfFile::Open(output);
    auto attribute = reread->drawing()->BlockReference(*reread->drawing()->FindByHandle(c.insert)).attributes[0];
    EXPECT_EQ(reread->drawing()->Attribute(attribute).text, "F=12,50m² Größe Ω");
  }
}

}  // namespace
}  // namespace zav::embedded

namespace zav::embedded {
namespace {

// An R12 drawing without handles and without tables: a reference with an attribute and a line.
const std::string kBareR12 =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nLABEL\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    "  0\nCIRCLE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n"
    "  0\nATTDEF\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n0.25\n  1\n\n  3\nArea\n  2\nAREA\n 70\n0\n"
    "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nINSERT\n  8\n0\n 66\n1\n  2\nLABEL\n 10\n3.5\n 20\n-2.25\n 30\n0.0\n"
    "  0\nATTRIB\n  8\n0\n 10\n3.5\n 20\n-2.25\n 30\n0.0\n 40\n0.25\n  1\n\n  2\nAREA\n 70\n0\n"
    "  0\nSEQEND\n  8\n0\n"
    "  0\nLINE\n  8\nWALLS\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

// Starts each test with the bare R12 drawing open in an editor and its two entities at hand.
class DxfIoEditTest : public DxfIoTest {
 protected:
  void SetUp() override {
    // The base part must run first, since it makes the directory into which a test may save.
    DxfIoTest::SetUp();
    file_ = DxfFile::FromBytes(kBareR12, "bare.dxf");
    document_ = OpenInEditor(*file_);
    // The file has no handles to look for, so the entities are taken by their order: the INSERT,
    // then the LINE. ATTRIB and SEQEND belong to the reference, and the CIRCLE and ATTDEF to the
    // block, which leaves two.
    const auto order = file_->drawing()->DrawingOrder(Space::kModel);
    ASSERT_EQ(order.size(), 2u);
    reference_ = std::dynamic_pointer_cast<host::BlockReference>(document_->EntityObject(order[0]));
    line_ = document_->EntityObject(order[1]);
  }

  // The tests ask this object for the output after they have changed the drawing through the host
  // objects below.
  std::unique_ptr<DxfFile> file_;
  std::shared_ptr<Document> document_;
  std::shared_ptr<host::BlockReference> reference_;
  std::shared_ptr<host::Entity> line_;
};

// The run shrinks every label and restores it: the numbers come back exactly, so do the bytes.
TEST_F(DxfIoEditTest, ShrinkingAndRestoringKeepsTheBytes) {
  // The base point is read once, before the first scaling, so that both scalings use the same
  // centre. The comparison at the end is exact: a remainder of rounding written into the position,
  // the scale or the text height would show.
  const host::Point3 base = reference_->InsertionPoint();
  reference_->ScaleEntity(base, 0.001);
  reference_->ScaleEntity(base, 1000);
  EXPECT_EQ(file_->Bytes(), kBareR12);
}

// A scaling that remains is written for that reference and its attribute only.
TEST_F(DxfIoEditTest, RemainingScalingIsWrittenForThatEntityOnly) {
  // Scaling by 2 about the origin moves the insertion point from (3.5, -2.25) to (7, -4.5) and
  // doubles the attribute's height from 0.25 to 0.5.
  reference_->ScaleEntity({0, 0, 0}, 2);
  const std::string output = file_->Bytes();
  std::string expected = kBareR12;
  // Replaces the first place where the text occurs. A failed ASSERT leaves only the lambda, so the
  // string stays as it was and the comparison that follows fails too.
  auto replace = [&expected](const std::string& from, const std::string& to) {
    std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  // The reference had no scale groups, which means a scale of 1, so 41 to 43 are added after the
  // insertion point. The block, its ATTDEF height of 0.25 and the line are not part of the
  // expected change.
  replace("  2\nLABEL\n 10\n3.5\n 20\n-2.25\n 30\n0.0\n  0\nATTRIB\n  8\n0\n 10\n3.5\n 20\n-2.25\n 30\n0.0\n 40\n0.25\n",
          "  2\nLABEL\n 10\n7.0\n 20\n-4.5\n 30\n0.0\n 41\n2.0\n 42\n2.0\n 43\n2.0\n"
          "  0\nATTRIB\n  8\n0\n 10\n7.0\n 20\n-4.5\n 30\n0.0\n 40\n0.5\n");
  EXPECT_EQ(output, expected);
  auto reread = DxfFile::FromBytes(output, "scaled.dxf");
  const Drawing& drawing = *reread->drawing();
  const EntityId reference = drawing.DrawingOrder(Space::kModel)[0];
  EXPECT_EQ(drawing.BlockReference(reference).scale, (Point3{2, 2, 2}));
  EXPECT_EQ(drawing.Attribute(drawing.BlockReference(reference).attributes[0]).placement.height, 0.5);
}

// Without handles in the file, copies get none either; the UCS table is made where it belongs.
TEST_F(DxfIoEditTest, DrawingWithoutHandlesOrTablesGetsSoundAdditions) {
  auto copy = line_->Copy();
  copy->SetLayer("0");
  copy->Setcolor(1);
  copy->SetLineweight(200);  // R12 has no lineweights: not written
  reference_->GetAttributes()[0]->SetTextString("12,5");
  document_->UserCoordinateSystems()->Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "ZAV_TempUCS");
  const std::string output = file_->Bytes();
  // The copy stands right behind its original. Its colour goes in after the layer, and there is no
  // group 370 for the lineweight.
  const std::string line = "  0\nLINE\n  8\nWALLS\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
  const std::string marker = "  0\nLINE\n  8\n0\n 62\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
  EXPECT_NE(output.find(line + marker + "  0\nENDSEC\n"), std::string::npos) << output;
  // The drawing has no TABLES section, so one is made between HEADER and BLOCKS, holding just the
  // UCS table with a count of 1.
  EXPECT_NE(output.find("  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nUCS\n 70\n1\n"
                        "  0\nUCS\n  2\nZAV_TempUCS\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                        " 11\n1.0\n 21\n0.0\n 31\n0.0\n 12\n0.0\n 22\n1.0\n 32\n0.0\n"
                        "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("  1\n12,5\n  2\nAREA\n"), std::string::npos);
  // A group 5 anywhere in the output would be a handle, which neither the copy nor the UCS record
  // may bring into this drawing.
  EXPECT_EQ(output.find("\n  5\n"), std::string::npos);
  auto reread = DxfFile::FromBytes(output, "again.dxf");
  EXPECT_TRUE(reread->drawing()->FindUcs("ZAV_TempUCS"));
  EXPECT_EQ(reread->drawing()->DrawingOrder(Space::kModel).size(), 3u);
  // The skip stands this late so that the checks on the bytes run without ezdxf as well.
  ZAV_SKIP_UNLESS(HaveEzdxf(), "python3-ezdxf is not installed");
  const fs::path path = directory_ / "bare-out.dxf";
  file_->Save(path);
  const auto report = EzdxfReport(path);
  EXPECT_TRUE(Contains(report, "audit 0")) << ::testing::PrintToString(report);
  EXPECT_TRUE(Contains(report, "ucs ZAV_TempUCS 0,0,0 1,0,0 0,1,0")) << ::testing::PrintToString(report);
}

// A UCS name the file has already is redefined in place, never added twice.
TEST_F(DxfIoTest, ExistingUcsIsRedefinedNotRepeated) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus (../shared is absent)");
  auto file = DxfFile::Open(kCorpus / "ezdxf-4_world.dxf");
  ASSERT_EQ(file->drawing()->UcsCount(), 1u);
  const UcsRecord existing = file->drawing()->Ucs(0);
  auto document = OpenInEditor(*file);
  // If the file already had this origin, the test could pass without anything being written.
  ASSERT_NE(existing.origin, (Point3{5, 6, 0}));
  // The second and third arguments are points on the axes, not directions: (6,6,0) less the origin
  // (5,6,0) gives the X axis (1,0,0), and (5,7,0) gives the Y axis (0,1,0).
  document->UserCoordinateSystems()->Add({5, 6, 0}, {6, 6, 0}, {5, 7, 0}, existing.name);
  auto reread = DxfFile::FromBytes(file->Bytes(), "redefined.dxf");
  ASSERT_EQ(reread->drawing()->UcsCount(), 1u);
  EXPECT_EQ(reread->drawing()->Ucs(0).origin, (Point3{5, 6, 0}));
  EXPECT_EQ(reread->drawing()->Ucs(0).x_axis, (Point3{1, 0, 0}));
  EXPECT_EQ(reread->drawing()->Ucs(0).y_axis, (Point3{0, 1, 0}));
}

}  // namespace
}  // namespace zav::embedded

namespace zav::embedded {
namespace {

// One old-style polyline in a drawing of the given header: three vertices, the second with an
// arc, elevation 2.5 and a normal pointing down.
std::string OnePolyline(const std::string& header, int flags, int vertex_flags) {
  // Builds the drawing from text. `header` is a whole HEADER section or empty, `flags` becomes
  // group 70 of the POLYLINE, and `vertex_flags` group 70 of each of its three vertices.
  std::string vertices;
  const char* points[] = {" 10\n0.0\n 20\n0.0\n", " 10\n10.0\n 20\n0.0\n 42\n0.5\n", " 10\n10.0\n 20\n8.0\n"};
  for (const char* point : points)
    vertices += std::string("  0\nVERTEX\n  8\nFLURST\n") + point + " 30\n0.0\n 70\n" + std::to_string(vertex_flags) + "\n";
  // The elevation is group 30 of the POLYLINE itself. The vertices have 0.0 there, so a reader
  // that took it from them would not find 2.5.
  return header + "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\nFLURST\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n2.5\n"
                  " 70\n" + std::to_string(flags) + "\n210\n0.0\n220\n0.0\n230\n-1.0\n" + vertices +
         "  0\nSEQEND\n  8\nFLURST\n  0\nENDSEC\n  0\nEOF\n";
}

std::string Header(const std::string& version) {
  return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + version + "\n  0\nENDSEC\n";
}

// Drawings before R13 show their plain 2D polylines as lightweight ones; fitted polylines, 3D
// kinds and the polylines of later releases stay what they are.
TEST(DxfIoPolylineTest, OldStylePolylinesOpenAsTheDrawingEditorOpensThem) {
  // The flags are sums of bits: 3 is closed (1) with curve fitting (2), and 128 | 64 marks a
  // polyface vertex. A drawing without a version counts as one before R13.
  const struct {
    const char* name;
    std::string header;
    int flags;
    int vertex_flags;
    EntityKind kind;
  } cases[] = {
      {"R12, closed", Header("AC1009"), 1, 0, EntityKind::kLwPolyline},
      {"R10", Header("AC1006"), 1, 0, EntityKind::kLwPolyline},
      {"no header", "", 1, 0, EntityKind::kLwPolyline},
      {"header without a version", "  0\nSECTION\n  2\nHEADER\n  9\n$INSBASE\n 10\n0.0\n 20\n0.0\n  0\nENDSEC\n", 0,
       0, EntityKind::kLwPolyline},
      {"R12, curve-fit", Header("AC1009"), 3, 0, EntityKind::kPolyline2d},
      {"R12, spline-fit", Header("AC1009"), 4, 0, EntityKind::kPolyline2d},
      {"R12, vertices made by curve fitting", Header("AC1009"), 1, 1, EntityKind::kPolyline2d},
      {"R12, curve-fit tangents", Header("AC1009"), 1, 2, EntityKind::kPolyline2d},
      {"R12, spline vertices", Header("AC1009"), 1, 8, EntityKind::kPolyline2d},
      {"R12, spline frame", Header("AC1009"), 1, 16, EntityKind::kPolyline2d},
      {"R12, 3D", Header("AC1009"), 8, 32, EntityKind::kGeneric},
      {"R12, polygon mesh", Header("AC1009"), 16, 64, EntityKind::kGeneric},
      {"R12, polyface mesh", Header("AC1009"), 64, 128 | 64, EntityKind::kGeneric},
      {"R2000", Header("AC1015"), 1, 0, EntityKind::kPolyline2d},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = OnePolyline(c.header, c.flags, c.vertex_flags);
    auto file = DxfFile::FromBytes(bytes, "polyline.dxf");
    const Drawing& drawing = *file->drawing();
    ASSERT_EQ(drawing.DrawingOrder(Space::kModel).size(), 1u);
    const EntityId polyline = drawing.DrawingOrder(Space::kModel)[0];
    EXPECT_EQ(drawing.Kind(polyline), c.kind);
    EXPECT_EQ(drawing.LayerName(drawing.LayerOf(polyline)), "FLURST");
    // Only a polyline that opened as a lightweight one has its data compared; for the other kinds
    // the test checks the kind, the layer and the bytes.
    if (c.kind == EntityKind::kLwPolyline) {
      const PolylineData& data = drawing.Polyline(polyline);
      ASSERT_EQ(data.vertices.size(), 3u);
      EXPECT_EQ(data.vertices[1].x, 10);
      EXPECT_EQ(data.vertices[1].bulge, 0.5);
      EXPECT_EQ(data.vertices[2].y, 8);
      // Bit 1 of the flags means closed. The header without a version is the one lightweight case
      // with flags 0, and so the open one.
      EXPECT_EQ(data.closed, (c.flags & 1) != 0);
      EXPECT_EQ(data.elevation, 2.5);
      EXPECT_EQ(data.normal, (Point3{0, 0, -1}));
    }
    // However a polyline is shown in the drawing, an unchanged one is saved with the records it
    // came in.
    EXPECT_EQ(file->Bytes(), bytes);
  }
}

// A lasting change of such a polyline goes into its own records: the numbers into the VERTEX
// records, the layer and colour into the vertices and the SEQEND as well.
TEST(DxfIoPolylineTest, ChangesOfAnOpenedPolylineGoIntoItsRecords) {
  const std::string bytes = OnePolyline(Header("AC1009"), 1, 0);
  auto file = DxfFile::FromBytes(bytes, "polyline.dxf");
  auto application = Application::Create();
  auto document = application->Open(file->drawing(), "polyline.dxf");
  auto polyline = document->EntityObject(file->drawing()->DrawingOrder(Space::kModel)[0]);
  // Scaling by 2 about the origin doubles the coordinates and the elevation, 2.5 to 5. The bulge
  // is a ratio and stays 0.5.
  polyline->ScaleEntity({0, 0, 0}, 2);
  polyline->SetLayer("0");
  polyline->Setcolor(1);
  std::string expected = bytes;
  auto replace = [&expected](const std::string& from, const std::string& to) {
    std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  // The POLYLINE's own point stays 0,0 and only its group 30 changes. Its layer is followed by
  // group 66 and that of a vertex by group 10, so the searches below cannot hit this record.
  replace("  8\nFLURST\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n2.5\n", "  8\n0\n 62\n1\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n5.0\n");
  replace("  8\nFLURST\n 10\n0.0\n", "  8\n0\n 62\n1\n 10\n0.0\n");
  replace("  8\nFLURST\n 10\n10.0\n 20\n0.0\n", "  8\n0\n 62\n1\n 10\n20.0\n 20\n0.0\n");
  replace("  8\nFLURST\n 10\n10.0\n 20\n8.0\n", "  8\n0\n 62\n1\n 10\n20.0\n 20\n16.0\n");
  // The SEQEND has no geometry and takes over only the layer and the colour.
  replace("SEQEND\n  8\nFLURST\n", "SEQEND\n  8\n0\n 62\n1\n");
  EXPECT_EQ(file->Bytes(), expected);
  auto reread = DxfFile::FromBytes(expected, "again.dxf");
  const EntityId again = reread->drawing()->DrawingOrder(Space::kModel)[0];
  const PolylineData& data = reread->drawing()->Polyline(again);
  EXPECT_EQ(data.vertices[2].x, 20);
  EXPECT_EQ(data.vertices[1].bulge, 0.5);
  EXPECT_EQ(data.elevation, 5);
}

}  // namespace
}  // namespace zav::embedded

namespace zav::embedded {
namespace {

const fs::path kR12Map = fs::path(ZAV_SOURCE_DIR) / "embedded" / "testdata" / "r12_parcels.dxf";
const fs::path kToR2000 = fs::path(ZAV_SOURCE_DIR) / "embedded" / "testdata" / "as_lightweight_r2000.py";

// The job run over the file's drawing opened in a fresh editor: outlines on
// FLURST, deductions on GEB, values into FLAECHE of the block PARZ, START's defaults otherwise.
void RunJob(DxfFile& file) {
  // The application and the document end with this function. What the job did remains in the
  // drawing, which `file` shares, and is read there or saved afterwards.
  auto application = Application::Create();
  auto document = application->Open(file.drawing(), "map.dxf");
  RunParameters parameters;
  parameters.PolygonLayer = "FLURST";
  parameters.PolygonLayerAbzugsflaechen = "GEB";
  parameters.BlName = "PARZ";
  parameters.AttTagString = "FLAECHE";
  ProcessOutlines(*document, application, parameters);
  ReleaseVLApplication();
}

// The texts of the attribute FLAECHE of every block reference, in drawing order.
std::vector<std::string> AreaTexts(const Drawing& drawing) {
  // A reference without such an attribute adds nothing, while one with an empty text adds an empty
  // string, so a value the job did not fill in still has its place in the list.
  std::vector<std::string> texts;
  for (EntityId entity : drawing.DrawingOrder(Space::kModel)) {
    if (drawing.Kind(entity) != EntityKind::kBlockReference) continue;
    for (EntityId attribute : drawing.BlockReference(entity).attributes)
      if (drawing.Attribute(attribute).tag == "FLAECHE") texts.push_back(drawing.Attribute(attribute).text.str());
  }
  return texts;
}

// The expected output: `input` with the value of the code-1 tag that follows the handle's
// group head replaced.
void SetAttributeText(std::string& bytes, const std::string& handle, const std::string& text) {
  // The search includes the record's head, so the same digits elsewhere in the file are not taken
  // for the handle. The handle has to follow ATTRIB directly.
  const std::size_t head = bytes.find("  0\nATTRIB\n  5\n" + handle + "\n");
  ASSERT_NE(head, std::string::npos) << handle;
  // "\n  1\n" has five characters, so `value` is where the text begins. For an empty text the next
  // newline stands right there, and the new text is simply inserted.
  const std::size_t value = bytes.find("\n  1\n", head) + 5;
  bytes.replace(value, bytes.find('\n', value) - value, text);
}

// Changes the first occurrence only, so `from` must be long enough to be unique. A text that is
// not found fails the test and leaves `bytes` alone.
void Replace(std::string& bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

// Parcels as POLYLINE in an R12 file: the values are those of the same map with lightweight
// polylines, the marker copy is a POLYLINE group of its own with new handles, and nothing else
// changes but the attribute texts, the temporary UCS and the handle seed.
TEST_F(DxfIoTest, JobOverAnR12MapWritesItsValuesAndKeepsTheRest) {
  const std::string input = ReadBytes(kR12Map);
  auto file = DxfFile::Open(kR12Map);
  RunJob(*file);
  const std::vector<std::string> values = {
      "F=1453,43m²",  // an arc bulging out, less the building inside
      "F=999,00m²",   // held text kept
      "F=1150,00m²",  // less the building inside, not the one crossing
      "",             // a curve-fit outline is no lightweight polyline
  };
  EXPECT_EQ(AreaTexts(*file->drawing()), values);

  std::string expected = input;
  // The input is in a code page where \xB2 is the superscript two; the values above are UTF-8.
  // Only two texts change: the held one and the empty one of the curve-fit outline keep their
  // bytes.
  SetAttributeText(expected, "38", "F=1453,43m\xB2");
  SetAttributeText(expected, "40", "F=1150,00m\xB2");
  // Seven handles are used from 47 on: the POLYLINE, four vertices (48 to 4B), the SEQEND (4C) and
  // the UCS record (4D). That leaves 4E as the next free one.
  Replace(expected, "$HANDSEED\n  5\n47\n", "$HANDSEED\n  5\n4E\n");
  // The table exists but is empty, so the record goes into it and the count rises from 0 to 1.
  Replace(expected, "  0\nTABLE\n  2\nUCS\n 70\n0\n  0\nENDTAB\n",
          "  0\nTABLE\n  2\nUCS\n 70\n1\n  0\nUCS\n  5\n4D\n  2\nZAV_TempUCS\n 70\n0\n"
          " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n 12\n0.0\n 22\n1.0\n 32\n0.0\n  0\nENDTAB\n");
  // The marker has the layer and colour set by the job in each of its records, and the vertices
  // have no group 70.
  std::string marker = "  0\nPOLYLINE\n  5\n47\n  8\n0\n 62\n1\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n1\n";
  const char* corners[][2] = {{"95.0", "10.0"}, {"105.0", "10.0"}, {"105.0", "20.0"}, {"95.0", "20.0"}};
  const char* vertex_handles[] = {"48", "49", "4A", "4B"};
  for (int i = 0; i < 4; ++i)
    marker += std::string("  0\nVERTEX\n  5\n") + vertex_handles[i] + "\n  8\n0\n 62\n1\n 10\n" + corners[i][0] +
              "\n 20\n" + corners[i][1] + "\n 30\n0.0\n";
  marker += "  0\nSEQEND\n  5\n4C\n  8\n0\n 62\n1\n";
  // The copy goes behind the SEQEND of its source, not behind the POLYLINE record, which would
  // tear the source's vertices from it.
  const std::string crossing_end = "  0\nSEQEND\n  5\n30\n  8\nGEB\n";
  Replace(expected, crossing_end, crossing_end + marker);
  const fs::path output = directory_ / "out.dxf";
  file->Save(output);
  EXPECT_TRUE(ReadBytes(output) == expected);

  // Read again, the marker is a lightweight polyline like its source, and a save changes nothing.
  auto reread = DxfFile::Open(output);
  EXPECT_TRUE(reread->Bytes() == expected);
  const Drawing& drawing = *reread->drawing();
  const EntityId copy = *drawing.FindByHandle("47");
  EXPECT_EQ(drawing.Kind(copy), EntityKind::kLwPolyline);
  EXPECT_EQ(drawing.Polyline(copy).vertices.size(), 4u);
  // The areas are compared exactly, as the corners must come back from the file with the same
  // numbers.
  EXPECT_EQ(drawing.Area(copy), drawing.Area(*drawing.FindByHandle("2B")));

  // The byte comparisons above run without Python; the report and the R2000 twin need it.
  ZAV_SKIP_UNLESS(HaveEzdxf(), "python3-ezdxf is not installed");
  const std::vector<std::string> report = EzdxfReport(output);
  // The lines on 2B and on the attribute NR check that the source polyline and an attribute the
  // job does not fill in are as before.
  for (const char* line :
       {"audit 0", "attrib 37 FLAECHE F=1453,43m²", "attrib 3B FLAECHE F=999,00m²", "attrib 3F FLAECHE F=1150,00m²",
        "attrib 43 FLAECHE ", "attrib 37 NR 1", "entity 47 POLYLINE 0 1 -1", "shape 47 1 95,10,0 105,10,0 105,20,0 95,20,0",
        "entity 2B POLYLINE GEB 256 -1", "shape 2B 1 95,10,0 105,10,0 105,20,0 95,20,0",
        "ucs ZAV_TempUCS 0,0,0 1,0,0 0,1,0", "handseed 4E"})
    EXPECT_TRUE(Contains(report, line)) << line << "\n" << ::testing::PrintToString(report);

  // The same map with lightweight polylines in R2000 gets the same values.
  const fs::path twin = directory_ / "twin.dxf";
  // The script writes the twin file, so a failure has to end the test before that file is opened.
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + kToR2000.string() + "' '" + kR12Map.string() + "' '" +
                         twin.string() + "'").c_str()),
            0);
  auto twin_file = DxfFile::Open(twin);
  RunJob(*twin_file);
  EXPECT_EQ(AreaTexts(*twin_file->drawing()), values);
  // The marker is the only entity the job adds here too.
  EXPECT_EQ(twin_file->drawing()->Changes().added_entities.size(), 1u);
}

// Every plain 2D polyline of an R12 corpus drawing copied as a marker: ezdxf finds the copies
// sound and shaped like their originals.
TEST_F(DxfIoTest, MarkerCopiesOfCorpusR12Polylines) {
  ZAV_SKIP_UNLESS(fs::is_directory(kCorpus), "no DXF corpus (../shared is absent)");
  ZAV_SKIP_UNLESS(HaveEzdxf(), "python3-ezdxf is not installed");
  auto file = DxfFile::Open(kCorpus / "ezdxf-POLI-ALL210_12.DXF");
  auto document = OpenInEditor(*file);
  std::vector<std::pair<std::string, std::string>> copies;  // original, copy
  for (EntityId entity : file->drawing()->DrawingOrder(Space::kModel)) {
    // Curve-fit and spline-fit polylines open as kPolyline2d and are passed over.
    if (file->drawing()->Kind(entity) != EntityKind::kLwPolyline) continue;
    auto copy = document->EntityObject(entity)->Copy();
    copy->SetLayer("0");
    copy->Setcolor(1);
    copies.emplace_back(file->drawing()->HandleText(entity), copy->Handle());
  }
  // Of the 31 entities in this drawing's model space, 30 are plain polylines. The count also keeps
  // the checks below from passing on an empty list.
  EXPECT_EQ(copies.size(), 30u);
  const fs::path output = directory_ / "markers.dxf";
  file->Save(output);
  const std::vector<std::string> report = EzdxfReport(output);
  EXPECT_TRUE(Contains(report, "audit 0")) << ::testing::PrintToString(report);
  // Returns what follows "shape <handle> ", that is, the closed flag and the points without the
  // handle, so that two entities can be compared. The 7 stands for "shape " and the blank after
  // the handle.
  auto shape = [&report](const std::string& handle) {
    for (const std::string& line : report)
      if (line.starts_with("shape " + handle + " ")) return line.substr(7 + handle.size());
    return std::string("none");
  };
  for (const auto& [original, copy] : copies) {
    SCOPED_TRACE(original);
    EXPECT_TRUE(Contains(report, "entity " + copy + " POLYLINE 0 1 -1"));
    EXPECT_EQ(shape(copy), shape(original));
    // If ezdxf reported neither shape, both would be "none" and count as equal; this rules that
    // out.
    EXPECT_NE(shape(original), "none");
  }
}

}  // namespace
}  // namespace zav::embedded
