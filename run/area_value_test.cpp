/*
 * Checks the formatter directly against tables of values, and the attribute writer against mocked
 * host objects. The fixture builds a block reference from pairs of tag and text, runs the writer
 * with fixed formatting, and collects each write as a string. Tests then compare that list, or an
 * observer's log, with the expected one. Writes do not change what a mocked attribute reads back.
 */
#include "run/area_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/errors.h"
#include "host/testing/host_mocks.h"

namespace zav {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using testing::MockAttribute;
using testing::MockBlockReference;

TEST(FormatAreaValueTest, Table) {
  struct Case {
    const char* name;
    double value;
    int16_t decimals;
    const char* separator;
    const char* prefix;
    const char* suffix;
    const char* text;
  };
  // Rounding works on the stored binary value. 0.125 and 98765432.125 are exact halves at 2
  // places, so they go to the even digit 2. 2.675 is stored slightly below its decimal spelling,
  // so it gives 2,67 and not 2,68. The bytes C2 B2 are the UTF-8 form of the superscript two.
  const Case cases[] = {
      {"defaults", 123.456, 2, ",", "F=", "m\xC2\xB2", "F=123,46m\xC2\xB2"},
      {"whole number", 5, 2, ",", "F=", "m\xC2\xB2", "F=5,00m\xC2\xB2"},
      {"point separator", 123.456, 2, ".", "F=", "m\xC2\xB2", "F=123.46m\xC2\xB2"},
      {"longer separator", 1.5, 1, " dot ", "", "", "1 dot 5"},
      {"no decimals keeps the separator", 12.4, 0, ",", "", "", "12,"},
      {"no decimals rounds", 12.5000001, 0, ",", "", "", "13,"},
      {"below one keeps its zero", 0.5, 2, ",", "", "", "0,50"},
      {"negative after the prefix", -7.26, 1, ",", "F=", "", "F=-7,3"},
      {"an exact half rounds to even", 0.125, 2, ",", "", "", "0,12"},
      {"tiny negative rounds to an unsigned zero", -0.001, 2, ",", "", "", "0,00"},
      {"negative zero", -0.0, 1, ",", "", "", "0,0"},
      {"no grouping", 1234567.891, 2, ",", "", "", "1234567,89"},
      {"survey-sized area", 98765432.125, 2, ",", "", "", "98765432,12"},
      {"correct rounding of the binary value", 2.675, 2, ",", "", "", "2,67"},
      {"empty prefix and suffix", 3, 1, ",", "", "", "3,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatAreaValue(c.value, c.decimals, c.separator, c.prefix, c.suffix), c.text);
  }
}

// 300 places are cut to 255 without an error. The size is the leading zero and the separator, 2
// characters, plus the 255 decimals.
TEST(FormatAreaValueTest, DecimalsBeyondTheLimitGive255) {
  std::string text = FormatAreaValue(0.1, 300, ",", "", "");
  ASSERT_EQ(text.size(), 2u + 255u);
  EXPECT_EQ(text.substr(0, 22), "0,10000000000000000555");  // the binary value, exactly
  EXPECT_EQ(FormatAreaValue(0.1, 255, ",", "", ""), text);
}

// Each call breaks one precondition: a negative count of places, a value that is no number, and an
// infinite one. The first throws before the value is looked at.
TEST(FormatAreaValueTest, RefusesWhatCannotBeWritten) {
  EXPECT_THROW(FormatAreaValue(1, -1, ",", "", ""), Error);
  EXPECT_THROW(FormatAreaValue(NAN, 2, ",", "", ""), Error);
  EXPECT_THROW(FormatAreaValue(INFINITY, 2, ",", "", ""), Error);
}

// A label reference with attributes given as (tag, text); records what is written.
class WriteValueTest : public ::testing::Test {
 protected:
  // Appends to the attributes already held, so a test that calls it repeatedly must clear them
  // first. The write action captures its tag by value because the loop's reference ends with each
  // pass.
  void Give(std::vector<std::pair<std::string, std::string>> attributes) {
    for (auto& [tag, text] : attributes) {
      auto attribute = std::make_shared<NiceMock<MockAttribute>>();
      ON_CALL(*attribute, TagString()).WillByDefault(Return(tag));
      ON_CALL(*attribute, TextString()).WillByDefault(Return(text));
      ON_CALL(*attribute, SetTextString(_)).WillByDefault([this, tag](const std::string& t) {
        written_.push_back(tag + "=" + t);
      });
      attributes_.push_back(attribute);
    }
    // Return takes its value now, so this has to follow the loop; an empty list makes the writer
    // leave at its first check.
    ON_CALL(reference_, HasAttributes()).WillByDefault(Return(!attributes_.empty()));
    // The list is built at each call, and its pointers share the mocks, so a test can still change
    // the behaviour of a mock after this.
    ON_CALL(reference_, GetAttributes()).WillByDefault([this] {
      return std::vector<std::shared_ptr<host::Attribute>>(attributes_.begin(), attributes_.end());
    });
    ON_CALL(reference_, Handle()).WillByDefault(Return("A1"));
  }
  // Fixes the value and its format so that every write has the text "F=10,5"; only the tag, the
  // overwrite rule and the observer vary.
  void Write(const std::string& tag, bool overwrite, RunObserver* observer = nullptr) {
    RunParameters parameters;
    parameters.AttTagString = tag;
    parameters.OverWriteValues = overwrite;
    parameters.DecimalCharCount = 1;
    parameters.DecimalChar = ",";
    parameters.ValuePrefix = "F=";
    parameters.ValueSuffix = "";
    WriteValueToAttribute(reference_, 10.5, parameters, observer);
  }

  NiceMock<MockBlockReference> reference_;
  std::vector<std::shared_ptr<NiceMock<MockAttribute>>> attributes_;
  // One "tag=text" entry per write, in order: "F=F=10,5" is the tag F with the text "F=10,5".
  std::vector<std::string> written_;
};

TEST_F(WriteValueTest, OverwriteRule) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string tag;
    bool overwrite;
    std::vector<std::string> written;
  };
  // The umlaut literals are split because a hexadecimal escape takes in every hexadecimal digit
  // that follows: C after \x84 and c after \xA4 would become part of the escape.
  const std::vector<Case> cases = {
      {"tag in lower case finds upper case", {{"FLAECHE", ""}}, "flaeche", false, {"FLAECHE=F=10,5"}},
      {"tag in upper case finds lower case", {{"flaeche", ""}}, "FLAECHE", false, {"flaeche=F=10,5"}},
      {"umlaut tags compare without case", {{"FL\xC3\x84" "CHE", ""}}, "fl\xC3\xA4" "che", false,
       {"FL\xC3\x84" "CHE=F=10,5"}},
      {"both attributes of the tag", {{"F", ""}, {"NR", ""}, {"F", ""}}, "F", false, {"F=F=10,5", "F=F=10,5"}},
      {"a blank is text and is kept", {{"F", " "}}, "F", false, {}},
      {"held text is overwritten when asked", {{"F", "old"}}, "F", true, {"F=F=10,5"}},
      {"no attribute of that tag", {{"NR", ""}}, "F", true, {}},
      {"no attributes", {}, "F", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture object, so the attributes and writes of the case before must go
    // first.
    attributes_.clear();
    written_.clear();
    Give(c.attributes);
    Write(c.tag, c.overwrite);
    EXPECT_EQ(written_, c.written);
  }
}

TEST_F(WriteValueTest, AFailingAttributeLeavesTheRestOfTheReference) {
  Give({{"F", ""}, {"F", ""}, {"F", ""}});
  // A later ON_CALL takes precedence over the one set in Give. The first attribute is written, the
  // second throws, and the third is never reached, which leaves a single entry.
  ON_CALL(*attributes_[1], SetTextString(_)).WillByDefault([](const std::string&) {
    throw HostError(host_error::kFailed, "locked");
  });
  EXPECT_THROW(Write("F", false), HostError);
  EXPECT_EQ(written_, (std::vector<std::string>{"F=F=10,5"}));
}

// Keeps both kinds of event in one log, so their order is checked along with their contents.
class RecordingObserver : public RunObserver {
 public:
  void AttributeWritten(const std::string& handle, const std::string& tag, const std::string& old_text,
                        const std::string& new_text) override {
    log.push_back("written " + handle + " " + tag + " '" + old_text + "' '" + new_text + "'");
  }
  void AttributeKept(const std::string& handle, const std::string& tag, const std::string& text) override {
    log.push_back("kept " + handle + " " + tag + " '" + text + "'");
  }
  std::vector<std::string> log;
};

// Both tags match F without regard to case, yet the log shows each as the attribute spells it. The
// empty one is written; the other holds text and is kept because overwriting is off.
TEST_F(WriteValueTest, ObserverHearsOfWrittenAndKeptAttributes) {
  Give({{"F", ""}, {"f", "held"}});
  RecordingObserver observer;
  Write("F", false, &observer);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"written A1 F '' 'F=10,5'", "kept A1 f 'held'"}));
}

// The writer asks for the handle only on behalf of an observer, which spares a host call for each
// reference.
TEST_F(WriteValueTest, WithoutObserverTheHandleIsNotRead) {
  Give({{"F", ""}});
  EXPECT_CALL(reference_, Handle()).Times(0);
  Write("F", false);
}

}  // namespace
}  // namespace zav
