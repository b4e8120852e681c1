/*
 * Checks Registry against an in-memory store, reading the raw stored text beside the returned
 * value. The fixture pairs one store with a registry of major version 2, so sections 0 and 1 stand
 * for older versions and 3 for a newer one. The conversion cases instead build a store and a
 * registry each, and compare both the returned value and what section 2 holds after the read.
 */
#include "settings/registry.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "settings/memory_settings_store.h"

namespace zav {
namespace {

constexpr const char* kApp = "ZAV_PARZELLO_17_00";

class RegistryTest : public testing::Test {
 protected:
  std::optional<std::string> Stored(const char* section, const char* key) { return store.Stored(kApp, section, key); }
  MemorySettingsStore store;
  // The registry holds a reference to the store, so the store has to be declared, and thus
  // constructed, before it.
  Registry registry{store, "ZAV_Parzello_17_00", 2};
};

TEST_F(RegistryTest, WritesUnderTheUpperCasedProductAndTheMajorVersion) {
  EXPECT_EQ(registry.Application(), kApp);
  EXPECT_EQ(registry.Section(), "2");
  struct Case {
    SettingValue value;
    const char* text;
  };
  const Case cases[] = {
      {int16_t{-300}, "-300"}, {int32_t{70000}, "70000"}, {1234.5f, "1234.5"}, {0.1f, "0.1"},
      {2.5, "2.5"},            {true, "True"},            {false, "False"},    {std::string("a;b=c"), "a;b=c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(registry.WriteSetting("K", c.value));
    EXPECT_EQ(Stored("2", "K"), c.text);
  }
}

TEST_F(RegistryTest, RefusedWriteGivesFalse) {
  store.RefuseWrites(true);
  EXPECT_FALSE(registry.WriteSetting("K", std::string("v")));
  EXPECT_EQ(store.Count(), 0u);
}

TEST_F(RegistryTest, FallsBackThroughOlderSectionsOnlyAndSkipsTheMarker) {
  // Section 3 lies above the registry's version 2, where the search starts, so its text must not
  // turn up.
  store.SaveSetting(kApp, "3", "K", "from a newer version");
  store.SaveSetting(kApp, "1", "K", "from version 1");
  store.SaveSetting(kApp, "0", "K", "from version 0");
  EXPECT_EQ(registry.ReadSetting("K", std::string("default")), SettingValue(std::string("from version 1")));
  EXPECT_FALSE(Stored("2", "K").has_value()) << "a value from an older section is not copied forward";

  // With the marker in sections 2 and 1, both count as not holding the key and the search goes on
  // to 0.
  store.SaveSetting(kApp, "2", "K", kAbsentMarker);
  store.SaveSetting(kApp, "1", "K", kAbsentMarker);
  EXPECT_EQ(registry.ReadSetting("K", std::string("default")), SettingValue(std::string("from version 0")));
}

TEST_F(RegistryTest, ConvertsByTheDefaultsTypeAndWritesTheDefaultBackWhenEqual) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // under section 2
    SettingValue default_value;
    SettingValue want;
    std::optional<std::string> written;  // what section 2 holds afterwards
  };
  const Case cases[] = {
      {"nothing stored, integer", std::nullopt, int16_t{0}, int16_t{0}, "0"},
      {"integer rounded down", "1234,5", int16_t{0}, 1234.0, "1234,5"},
      {"negative integer", "-300", int16_t{0}, -300.0, "-300"},
      {"rounds towards minus infinity", "-0.5", int16_t{0}, -1.0, "-0.5"},
      {"equal once rounded: text back", "0,5", int16_t{0}, std::string("0,5"), "0"},
      {"letters read as 0", "links", int32_t{7}, 0.0, "links"},
      {"single not rounded", "2.75", 1.0f, 2.75, "2.75"},
      {"double equal", "1.5", 1.5, std::string("1.5"), "1.5"},
      {"boolean differs", "Wahr", false, true, "Wahr"},
      {"boolean number", "0", true, false, "0"},
      {"boolean equal", "true", true, std::string("true"), "True"},
      {"text differs", "FLST", std::string(""), std::string("FLST"), "FLST"},
      {"text equal", "F=", std::string("F="), std::string("F="), "F="},
      {"nothing stored, text", std::nullopt, std::string("m\xC2\xB2"), std::string("m\xC2\xB2"), "m\xC2\xB2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh store keeps a default written back by one case from being found by the next.
    MemorySettingsStore fresh;
    Registry reader(fresh, "ZAV_Parzello_17_00", 2);
    if (c.stored) fresh.SaveSetting(kApp, "2", "K", *c.stored);
    // Variant equality also compares the held type: 1234.0 demands a double, and an int16_t of
    // 1234 would fail.
    EXPECT_EQ(reader.ReadSetting("K", c.default_value), c.want);
    EXPECT_EQ(fresh.Stored(kApp, "2", "K"), c.written);
  }
}

TEST_F(RegistryTest, TextThatIsNoBooleanFailsTheRead) {
  // The word is neither a known boolean nor a number, so SettingBoolean throws, and ReadSetting
  // lets the error through before it writes anything back.
  store.SaveSetting(kApp, "2", "K", "vielleicht");
  EXPECT_THROW(registry.ReadSetting("K", true), Error);
}

TEST_F(RegistryTest, StoreMatchesNamesWithoutRegardToCase) {
  store.SaveSetting("zav_parzello_17_00", "2", "f_main\\txt_blname", "FLSTNR");
  EXPECT_EQ(registry.ReadSetting("F_MAIN\\TXT_BlName", std::string()), SettingValue(std::string("FLSTNR")));
}

}  // namespace
}  // namespace zav
