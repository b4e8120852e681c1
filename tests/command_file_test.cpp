// The drawing editor's command file that the installer puts beside the add-in
// (windows/ZAV_Parzello.lsp), read with our AutoLISP reader and its commands run with the
// editor's ActiveX functions over recording objects. The Wine suite runs the same file against
// the installed add-in and its type library.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lisp/interpreter.h"
#include "lisp/lisp_error.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/testing/activex_objects.h"

namespace zav {
namespace {

using lisp::Value;

std::string CommandFileText() {
  std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/windows/ZAV_Parzello.lsp", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records every call as one line, objects as #number (#1: the application); the add-in answers
// AppCommand with 0.
class RecordingObjects : public lisp::testing::ActiveXObjects {
 public:
  uint64_t Application() override { return 1; }
  uint64_t GetInterfaceObject(uint64_t application, const std::string& prog_id) override {
    calls.push_back("create " + std::to_string(application) + " " + prog_id);
    if (!installed) throw lisp::LispError(lisp::ErrorKind::kBadArgumentValue, "Klasse nicht registriert");
    return ++created + 1;
  }
  Value InvokeMethod(uint64_t object, const std::string& member, std::span<const Value> arguments) override {
    std::string line = "invoke " + std::to_string(object) + " " + member;
    for (const Value& a : arguments) {
      line += " " + (a.GetType() == lisp::Type::kEntity ? "#" + std::to_string(a.AsEntity().id) : lisp::Print(a));
    }
    calls.push_back(line);
    return Value(0);
  }
  void Release(uint64_t object) override { calls.push_back("release " + std::to_string(object)); }
  void CommandLine(const std::string& text) override { command_line += text; }

  bool installed = true;
  uint64_t created = 0;
  std::vector<std::string> calls;
  std::string command_line;
};

class CommandFileTest : public ::testing::Test {
 protected:
  // Loads the file as the editor does: every expression evaluated in turn.
  void Load() {
    const std::string text = CommandFileText();
    ASSERT_FALSE(text.empty()) << "windows/ZAV_Parzello.lsp not found";
    for (const Value& form : lisp::ReadAll(text, interpreter_.Symbols())) interpreter_.Evaluate(form);
  }
  void Command(const char* name) { interpreter_.Call(interpreter_.FunctionNamed(name), {}); }

  lisp::Interpreter interpreter_;
  RecordingObjects objects_;
  void SetUp() override { lisp::testing::InstallActiveXFunctions(interpreter_, objects_); }
};

TEST_F(CommandFileTest, LoadingDefinesTheCommandsAndCallsNothing) {
  Load();
  EXPECT_TRUE(objects_.calls.empty());
  EXPECT_EQ(objects_.command_line, "\nZAV_Parzello_17_00: Befehle PARZELLO und PARZELLO_BEENDEN geladen.");
  EXPECT_TRUE(interpreter_.FunctionNamed("C:PARZELLO").IsFunction());
  EXPECT_TRUE(interpreter_.FunctionNamed("C:PARZELLO_BEENDEN").IsFunction());
}

TEST_F(CommandFileTest, OneObjectCarriesTheCommandsUntilTheDialogIsUnloaded) {
  Load();
  Command("C:PARZELLO");
  Command("C:PARZELLO");  // the dialog again: the same object, no second one
  Command("C:PARZELLO_BEENDEN");
  Command("C:PARZELLO_BEENDEN");  // nothing held: nothing to say
  Load();                         // loading again keeps what a new command needs
  Command("C:PARZELLO");
  const std::vector<std::string> expected{
      "create 1 ZAV_Parzello_17_00.Application",
      "invoke 2 APPCOMMAND #1 \"|START_DLG|\" 0",
      "invoke 2 APPCOMMAND #1 \"|START_DLG|\" 0",
      "invoke 2 APPCOMMAND #1 \"|UNLOAD_DLL|\" 0",
      "release 2",
      "create 1 ZAV_Parzello_17_00.Application",
      "invoke 3 APPCOMMAND #1 \"|START_DLG|\" 0",
  };
  EXPECT_EQ(objects_.calls, expected);
}

TEST_F(CommandFileTest, WithoutTheAddinTheCommandLineSaysSoAndTheNextCommandTriesAgain) {
  Load();
  objects_.command_line.clear();
  objects_.installed = false;
  Command("C:PARZELLO");
  EXPECT_EQ(objects_.command_line, "\nZAV_Parzello_17_00 ist nicht installiert: Klasse nicht registriert");
  Command("C:PARZELLO_BEENDEN");
  objects_.installed = true;
  Command("C:PARZELLO");
  const std::vector<std::string> expected{
      "create 1 ZAV_Parzello_17_00.Application",
      "create 1 ZAV_Parzello_17_00.Application",
      "invoke 2 APPCOMMAND #1 \"|START_DLG|\" 0",
  };
  EXPECT_EQ(objects_.calls, expected);
}

}  // namespace
}  // namespace zav
