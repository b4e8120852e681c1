/*
 * Runs the three pick functions against a mocked document and utility installed as
 * CurrentDocument. Picks sets what the user's next pick yields, and each message sent to Prompt is
 * collected in command_line, so a test can compare both the returned text and what the user was
 * told. The cases cover matching and wrong object types, a cancelled pick, a missing document and
 * a read that fails.
 */
#include "dialog/picks.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "host/shared_references.h"
#include "host/testing/host_mocks.h"

namespace zav {
namespace {

using ::testing::NiceMock;
using ::testing::Return;
using ::testing::Throw;
using zav::testing::MockAttribute;
using zav::testing::MockBlockReference;
using zav::testing::MockDocument;
using zav::testing::MockEntity;
using zav::testing::MockUtility;

// Installs the mocked document in the global CurrentDocument for each test and clears it
// afterwards, so that no test sees another one's document.
class PicksTest : public ::testing::Test {
 protected:
  PicksTest() {
    ON_CALL(*document, Utility()).WillByDefault(Return(utility));
    // Appends rather than replaces, so a second, unexpected message would show up in the
    // comparison.
    ON_CALL(*utility, Prompt(::testing::_)).WillByDefault([this](const std::string& text) { command_line += text; });
    CurrentDocument = document;
  }
  ~PicksTest() override { CurrentDocument.reset(); }

  // The user's next pick: an object, or a cancel.
  void Picks(std::shared_ptr<host::Entity> object) {
    // A null object stands for a cancel, which the host signals by throwing. Both pick calls are
    // set up alike, so one case table can serve functions that use either of them.
    if (!object) {
      ON_CALL(*utility, GetEntity(::testing::_)).WillByDefault(Throw(HostError(host_error::kCancelled, "cancel")));
      ON_CALL(*utility, GetSubEntity(::testing::_)).WillByDefault(Throw(HostError(host_error::kCancelled, "cancel")));
      return;
    }
    ON_CALL(*utility, GetEntity(::testing::_)).WillByDefault(Return(host::EntityPick{object, {}}));
    ON_CALL(*utility, GetSubEntity(::testing::_)).WillByDefault(Return(host::SubEntityPick{object, {}, {}, {}}));
  }

  std::shared_ptr<NiceMock<MockDocument>> document = std::make_shared<NiceMock<MockDocument>>();
  std::shared_ptr<NiceMock<MockUtility>> utility = std::make_shared<NiceMock<MockUtility>>();
  std::string command_line;
};

TEST_F(PicksTest, TakesTheValueOfTheRightKindOfObjectOrSaysWhatWasWrong) {
  // The mock types matter as much as their values: the plain entity fails the casts to block
  // reference and attribute, while the block reference also passes as an entity and so gives its
  // layer.
  auto line = std::make_shared<NiceMock<MockEntity>>();
  ON_CALL(*line, Layer()).WillByDefault(Return("Gebaeude"));
  auto reference = std::make_shared<NiceMock<MockBlockReference>>();
  ON_CALL(*reference, Layer()).WillByDefault(Return("Beschriftung"));
  ON_CALL(*reference, Name()).WillByDefault(Return("FlstNr"));
  auto attribute = std::make_shared<NiceMock<MockAttribute>>();
  ON_CALL(*attribute, TagString()).WillByDefault(Return("Flaeche"));

  using Pick = std::string (*)(const std::string&, const std::string&);
  struct Case {
    const char* name;
    Pick pick;
    std::shared_ptr<host::Entity> object;
    const char* result;
    const char* command_line;
  };
  // Each call passes "old" as the current text, so "old" as the result means that the field kept
  // its text.
  const Case cases[] = {
      {"layer of any object", PickLayer, line, "Gebaeude", ""},
      {"layer of a block reference", PickLayer, reference, "Beschriftung", ""},
      {"layer, cancelled", PickLayer, nullptr, "old", "\r\nKein Element ausgewählt"},
      {"block name", PickBlockName, reference, "FlstNr", ""},
      {"block name of a line", PickBlockName, line, "old", "\r\nGewähltes Element ist keine BlockReferenz"},
      {"block name, cancelled", PickBlockName, nullptr, "old", "\r\nKein Element ausgewählt"},
      {"tag as the host spells it", PickAttributeTag, attribute, "Flaeche", ""},
      {"tag of a block's geometry", PickAttributeTag, line, "old", "\r\nGewähltes Element ist keinAttribut"},
      {"tag, cancelled", PickAttributeTag, nullptr, "old", "\r\nKein Element ausgewählt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so the text of the previous case has to go first.
    command_line.clear();
    Picks(c.object);
    EXPECT_EQ(c.pick("prompt", "old"), c.result);
    EXPECT_EQ(command_line, c.command_line);
  }
}

TEST_F(PicksTest, PromptsWithTheTextItIsGiven) {
  // The expectations below name no action, so they fall back on the cancel set here; only the
  // prompt text is under test.
  Picks(nullptr);
  EXPECT_CALL(*utility, GetEntity("Objekt f\xC3\xBCr Layerbestimmung ausw\xC3\xA4hlen: "));
  // The literal is split after \xA4 because a hex escape takes in all hex digits that follow, and
  // the "c" of "cheneintragung" is one. The "h" in "ausw\xC3\xA4hlen" is not, so no split is
  // needed there.
  EXPECT_CALL(*utility, GetEntity("Block f\xC3\xBCr Fl\xC3\xA4" "cheneintragung ausw\xC3\xA4hlen: "));
  EXPECT_CALL(*utility, GetSubEntity("Attribut f\xC3\xBCr Fl\xC3\xA4" "cheneintragung ausw\xC3\xA4hlen: "));
  PickLayer(kPromptLayer, "");
  PickBlockName(kPromptBlock, "");
  PickAttributeTag(kPromptAttribute, "");
}

TEST_F(PicksTest, WithoutADocumentNothingFailsAndNothingIsWritten) {
  // Both the pick and the message about it now fail on the missing document, and neither failure
  // may reach the caller.
  CurrentDocument.reset();
  EXPECT_EQ(PickLayer(kPromptLayer, "FLST"), "FLST");
  EXPECT_EQ(PickBlockName(kPromptBlock, "B"), "B");
  EXPECT_EQ(PickAttributeTag(kPromptAttribute, "T"), "T");
  EXPECT_EQ(command_line, "");
}

TEST_F(PicksTest, AFailingReadOfThePickedObjectKeepsTheText) {
  auto reference = std::make_shared<NiceMock<MockBlockReference>>();
  // The pick and the cast succeed and only reading the name throws, which exercises the last step
  // of the path alone.
  ON_CALL(*reference, Name()).WillByDefault(Throw(HostError(host_error::kInjected, "Name")));
  Picks(reference);
  EXPECT_EQ(PickBlockName(kPromptBlock, "old"), "old");
}

}  // namespace
}  // namespace zav
