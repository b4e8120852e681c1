/*
 * Checks where GroupDraft puts new tags and which ones it finds. Each test builds a draft from a
 * list of tags, changes it and compares the resulting order of group codes as one string, so that
 * a tag in the wrong place shows up.
 */
#include "dxf/group_draft.h"

#include <gtest/gtest.h>

namespace zav::dxf {
namespace {

// The first tag gives only its value, as the constructor adds the code-0 tag itself; the list must
// not be empty.
GroupDraft Draft(const std::vector<DraftTag>& tags) {
  GroupDraft draft(tags.front().value);
  for (std::size_t i = 1; i < tags.size(); ++i) draft.Add(tags[i].code, tags[i].value);
  return draft;
}

// A blank follows each code, the last one too, so the expected strings end in a blank.
std::string Codes(const GroupDraft& draft) {
  std::string codes;
  for (const DraftTag& tag : draft.Tags()) codes += std::to_string(tag.code) + " ";
  return codes;
}

// A missing shared property goes where the format orders it; an existing one is changed in place.
TEST(GroupDraftTest, EntityPropertiesGoWhereTheFormatOrdersThem) {
  // The layer stands behind a bracket and a subclass marker here, but directly behind the type in
  // the R12 tags below.
  const std::vector<DraftTag> modern = {{0, "LWPOLYLINE"}, {5, "2A"},  {102, "{ACAD_REACTORS"},
                                        {330, "1F"},       {102, "}"}, {330, "1F"},
                                        {100, "AcDbEntity"}, {8, "HOUSES"}, {6, "DASHED"},
                                        {100, "AcDbPolyline"}, {90, "4"}};
  const std::vector<DraftTag> r12 = {{0, "LINE"}, {8, "0"}, {62, "3"}, {10, "1.0"}};
  const struct {
    const char* name;
    std::vector<DraftTag> tags;
    int16_t code;
    const char* codes;
  } cases[] = {
      {"colour after linetype", modern, 62, "0 5 102 330 102 330 100 8 6 62 100 90 "},
      {"lineweight after linetype", modern, 370, "0 5 102 330 102 330 100 8 6 370 100 90 "},
      {"linetype right after layer", r12, 6, "0 8 6 62 10 "},
      {"lineweight after colour", r12, 370, "0 8 62 370 10 "},
      {"existing colour changed", r12, 62, "0 8 62 10 "},
      {"without a layer after the handle", {{0, "LINE"}, {5, "1"}, {10, "0"}}, 62, "0 5 62 10 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroupDraft draft = Draft(c.tags);
    draft.SetEntityProperty(c.code, "7");
    EXPECT_EQ(Codes(draft), c.codes);
    EXPECT_EQ(draft.Tags()[*draft.Find(c.code)].value, "7");
  }
}

// Data tags exclude application data and extension data: a code found there is not "the" value.
TEST(GroupDraftTest, ApplicationAndExtensionDataAreNotDataTags) {
  GroupDraft draft = Draft({{0, "INSERT"}, {102, "{ACAD_XDICTIONARY"}, {360, "9"}, {102, "}"},
                            {8, "0"}, {1001, "APP"}, {1040, "5.0"}, {41, "9.0"}});
  EXPECT_FALSE(draft.Find(360));
  EXPECT_FALSE(draft.Find(41));  // inside the extension data
  ASSERT_TRUE(draft.Set(41, "2.0"));
  // 8 is the last data tag, so the new 41 goes between it and 1001.
  EXPECT_EQ(Codes(draft), "0 102 360 102 8 41 1001 1040 41 ");
  EXPECT_FALSE(draft.Set(42, "2.0", 43));  // no such anchor
  draft.RemoveApplicationData("ACAD_XDICTIONARY");
  EXPECT_EQ(Codes(draft), "0 8 41 1001 1040 41 ");
  // Only the 41 put in by Set goes; the one behind 1001 is extension data.
  draft.RemoveAll(41);
  EXPECT_EQ(Codes(draft), "0 8 1001 1040 41 ");
}

}  // namespace
}  // namespace zav::dxf
