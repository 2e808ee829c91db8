/*
 * Sets and reads cached preferences while looking at the store behind them, to pin down when a
 * value comes from the cache, the store or the default, and when it is written. A group key
 * prefixes the store key, so "volume" in group "u100" becomes "u100|volume", and the tests switch
 * that group between calls. The integer tests build their preference over an accessor that counts
 * writes, which exposes writes that leave the stored value unchanged. Where the cache would hide
 * the store, a test builds a second preference on the same key. The array tests also check the
 * stored text and the errors logged.
 */
#include "foundation/Prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/support/PlayerTest.h"

namespace {

using LumoFramework::ArrPrefs;
using LumoFramework::BoolPrefs;
using LumoFramework::EnumPrefs;
using LumoFramework::FloatPrefs;
using LumoFramework::IGroupKey;
using LumoFramework::IntAccessor;
using LumoFramework::IntPrefs;
using LumoFramework::RwFlag;
using LumoFramework::RwFlagExt;
using LumoFramework::StringPrefs;
using Store = engine::Prefs;

// The numbers matter as well as the names: a single preference stores High as 2, while an array
// stores it as "High". Low is the zero value, so it is also what an unreadable array piece turns
// into.
enum class Quality : int32_t { Low = 0, Mid = 1, High = 2 };

}  // namespace

// A specialization has to be declared in a namespace that encloses the template's own, which the
// unnamed namespace does not; that is why it is closed here and opened again below.
template <>
struct LumoFramework::EnumNames<Quality> {
    // Array text is matched against these names with case, so "high" is not found, and a value
    // with no entry, such as 7, cannot be stored in an array.
    static constexpr EnumEntry<Quality> Items[] = {
        {Quality::Low, "Low"}, {Quality::Mid, "Mid"}, {Quality::High, "High"}};
};

namespace {

// A group key the test switches, as a game does on changing account.
class TestGroup final : public IGroupKey {
public:
    explicit TestGroup(std::string key) : m_key(std::move(key)) {}
    int32_t Version() const override { return m_version; }
    std::string Key() const override { return m_key; }
    // Key and version change together, as one event. The group knows nothing of the preferences
    // that use it, so they find out only when they are next used.
    void Switch(std::string key) {
        m_key = std::move(key);
        ++m_version;
    }
    // Raises the version but keeps the key, to show that a version change alone does not cause a
    // write.
    void BumpVersionOnly() { ++m_version; }

private:
    std::string m_key;
    int32_t m_version = 1;
};

// The real integer accessor, counting the values it writes to the store.
class CountingIntAccessor final : public LumoFramework::Prefs<int32_t>::IPrefsAccessor {
public:
    bool HasKey(std::string_view key) const override { return IntAccessor::Inst.HasKey(key); }
    int32_t Get(std::string_view key) const override { return IntAccessor::Inst.Get(key); }
    // Counts first, then forwards, so the store really changes and can be checked next to the
    // count.
    void Set(std::string_view key, const int32_t& value) const override {
        ++writes;
        IntAccessor::Inst.Set(key, value);
    }
    // Mutable because the interface declares Set const.
    mutable int writes = 0;
};

// The fresh player's store, empty and in memory.
class StoredPrefs : public stg_test::PlayerTest {
protected:
    // Each call builds a new preference with nothing cached, so a second call in a test sees what
    // the store holds. The default is 5, chosen to differ from the type's zero.
    LumoFramework::Prefs<int32_t> Volume(std::shared_ptr<const IGroupKey> group = nullptr) {
        return LumoFramework::Prefs<int32_t>("volume", std::move(group), 5, m_counter);
    }
    int Writes() const { return m_counter.writes; }

    // Shared by the preferences a test makes, so their writes add up. GoogleTest builds a new
    // fixture for each test, which starts the count at zero again.
    CountingIntAccessor m_counter;
};

TEST_F(StoredPrefs, UngroupedValueReadsTheDefaultAndWritesOnlyChanges) {
    auto volume = Volume();
    EXPECT_EQ(volume.Value(), 5);
    // The default is only handed back, not saved by the read.
    EXPECT_FALSE(Store::HasKey("volume"));

    volume.SetValue(3);
    EXPECT_EQ(Store::GetInt("volume"), 3);
    EXPECT_EQ(Writes(), 1);

    volume.SetValue(3);
    EXPECT_EQ(Writes(), 1) << "setting the cached value again writes nothing";

    volume.SetValue(4);
    EXPECT_EQ(Store::GetInt("volume"), 4);
    EXPECT_EQ(Writes(), 2);
    EXPECT_EQ(volume.Value(), 4);
}

TEST_F(StoredPrefs, ASetBeforeAnyReadAlwaysWrites) {
    // Nothing is cached yet, so even the default goes to the store.
    auto volume = Volume();
    // 5 equals the default, so a set that compared with the default instead of the cache would
    // skip this write.
    volume.SetValue(5);
    EXPECT_EQ(Writes(), 1);
    EXPECT_EQ(Store::GetInt("volume"), 5);
}

TEST_F(StoredPrefs, AReadValueIsCachedAndNotWrittenBack) {
    Store::SetInt("volume", 7);
    auto volume = Volume();
    EXPECT_EQ(volume.Value(), 7);
    Store::SetInt("volume", 8);
    EXPECT_EQ(volume.Value(), 7) << "the cache answers after the first read";
    // Compared with the cached 7, not with the 8 now in the store, so nothing is written and the
    // store keeps 8.
    volume.SetValue(7);
    EXPECT_EQ(Writes(), 0);
}

TEST_F(StoredPrefs, DeleteReadsAsTheTypesZeroUntilANewPreferenceReadsTheDefault) {
    auto volume = Volume();
    volume.SetValue(3);
    volume.Delete();
    EXPECT_FALSE(Store::HasKey("volume"));
    EXPECT_EQ(volume.Value(), 0) << "the type's zero, not the default 5";
    EXPECT_EQ(Writes(), 1);
    // The new object has no cached zero; it finds no key and falls back to 5.
    EXPECT_EQ(Volume().Value(), 5);
}

// The stored pairs use full store keys, with the group prefix where there is one.
struct GroupedReadCase {
    std::string what;
    std::vector<std::pair<std::string, int32_t>> stored;
    int32_t expected;
};

TEST_F(StoredPrefs, AGroupedValueFallsBackToTheBareKeyThenTheDefault) {
    const std::vector<GroupedReadCase> cases = {
        {"own key", {{"u100|volume", 2}, {"volume", 9}}, 2},
        {"bare key", {{"volume", 9}}, 9},
        {"other group only", {{"u200|volume", 8}}, 5},
        {"nothing", {}, 5},
    };
    for (const GroupedReadCase& c : cases) {
        // The rows share one store. Without this, the bare 9 of the second row would still be
        // there for the third, which would read 9 instead of 5.
        Store::DeleteAll();
        for (const auto& [key, value] : c.stored) Store::SetInt(key, value);
        auto volume = Volume(std::make_shared<TestGroup>("u100"));
        EXPECT_EQ(volume.StoreKey(), "u100|volume") << c.what;
        EXPECT_EQ(volume.Value(), c.expected) << c.what;
    }
    // Falling back does not copy the bare value or the default to the group's own key.
    EXPECT_EQ(Writes(), 0);
}

TEST_F(StoredPrefs, AGroupChangeMovesAWrittenValueToTheNewKey) {
    auto group = std::make_shared<TestGroup>("u100");
    auto volume = Volume(group);
    volume.SetValue(3);
    EXPECT_EQ(Store::GetInt("u100|volume"), 3);
    EXPECT_EQ(Writes(), 1);

    group->Switch("u200");
    // This read has to come before the store checks, since using the preference is what carries
    // the value over: the old key goes and the 3 is written once more, which makes two writes.
    EXPECT_EQ(volume.Value(), 3);
    EXPECT_FALSE(Store::HasKey("u100|volume"));
    EXPECT_EQ(Store::GetInt("u200|volume"), 3);
    EXPECT_EQ(Writes(), 2);

    // A new version with the same key moves nothing.
    group->BumpVersionOnly();
    EXPECT_EQ(volume.Value(), 3);
    EXPECT_EQ(Writes(), 2);
}

TEST_F(StoredPrefs, AGroupChangeRereadsAValueThatWasOnlyRead) {
    Store::SetInt("u100|volume", 2);
    Store::SetInt("u200|volume", 8);
    auto group = std::make_shared<TestGroup>("u100");
    auto volume = Volume(group);
    EXPECT_EQ(volume.Value(), 2);

    group->Switch("u200");
    EXPECT_EQ(volume.Value(), 8);
    EXPECT_EQ(Store::GetInt("u100|volume"), 2) << "a value only read stays where it was";

    // Neither "u300|volume" nor "volume" exists, so the default answers; the 8 read under u200 is
    // not carried along.
    group->Switch("u300");
    EXPECT_EQ(volume.Value(), 5);
    EXPECT_EQ(Writes(), 0);
}

struct DeleteThenSwitchCase {
    std::string what;
    bool newKeyStored;  // u200|volume holds 8 before the switch
    int32_t expected;
};

// After a delete, a group change must not write the deleted (zero) value under the new key.
TEST_F(StoredPrefs, AGroupChangeAfterADeleteWritesNothing) {
    const std::vector<DeleteThenSwitchCase> cases = {
        {"new key stored", true, 8},
        {"new key absent", false, 5},
    };
    for (const DeleteThenSwitchCase& c : cases) {
        Store::DeleteAll();
        // The fixture lives through both rows, so without the reset the second would count two
        // writes.
        m_counter.writes = 0;
        if (c.newKeyStored) Store::SetInt("u200|volume", 8);
        auto group = std::make_shared<TestGroup>("u100");
        auto volume = Volume(group);
        volume.SetValue(3);
        volume.Delete();
        EXPECT_EQ(volume.Value(), 0) << c.what;

        group->Switch("u200");
        // With 8 stored under the new key the read gives 8; with no key it gives the default 5.
        // The zero from the delete shows up in neither.
        EXPECT_EQ(volume.Value(), c.expected) << c.what;
        EXPECT_EQ(Writes(), 1) << c.what << ": only the first set was written";
        EXPECT_FALSE(Store::HasKey("u100|volume")) << c.what;
        EXPECT_EQ(Store::HasKey("u200|volume"), c.newKeyStored) << c.what;
        if (c.newKeyStored) {
            EXPECT_EQ(Store::GetInt("u200|volume"), 8) << c.what;
        }
    }
}

TEST_F(StoredPrefs, ADeleteAfterAGroupChangeRemovesTheNewKeyOnly) {
    Store::SetInt("volume", 9);
    auto group = std::make_shared<TestGroup>("u100");
    auto volume = Volume(group);
    volume.SetValue(3);
    group->Switch("u200");
    // No read comes between the switch and this call, so the delete itself meets the pending group
    // change. The 3 is gone from the old key and is not written to the new one, so the count stays
    // at 1.
    volume.Delete();
    EXPECT_FALSE(Store::HasKey("u100|volume"));
    EXPECT_FALSE(Store::HasKey("u200|volume"));
    EXPECT_EQ(Store::GetInt("volume"), 9) << "the bare key is not the preference's to delete";
    EXPECT_EQ(Writes(), 1);
    // Still the zero left by the delete, although the bare key holds 9 and a new preference would
    // fall back to it.
    EXPECT_EQ(volume.Value(), 0);
}

TEST(RwFlagExt, MarksUnmarksAndTestsBits) {
    EXPECT_EQ(RwFlagExt::Mark(RwFlag::Read, RwFlag::Write), RwFlag::Full);
    EXPECT_EQ(RwFlagExt::Unmark(RwFlag::Full, RwFlag::Read), RwFlag::Write);
    RwFlag f = RwFlag::None;
    RwFlagExt::MarkSelf(f, RwFlag::Read);
    EXPECT_EQ(f, RwFlag::Read);
    RwFlagExt::UnmarkSelf(f, RwFlag::Read);
    EXPECT_EQ(f, RwFlag::None);
    EXPECT_TRUE(RwFlagExt::Has(RwFlag::Full, RwFlag::Read));
    // Has needs all the asked bits, and Read lacks the Write bit of Full. Overlaps is content with
    // one shared bit, so the same pair passes there.
    EXPECT_FALSE(RwFlagExt::Has(RwFlag::Read, RwFlag::Full));
    EXPECT_TRUE(RwFlagExt::Overlaps(RwFlag::Read, RwFlag::Full));
    EXPECT_FALSE(RwFlagExt::Overlaps(RwFlag::Read, RwFlag::Write));
}

// ---- the typed preferences over the real store ---------------------------------------------

TEST_F(StoredPrefs, TypedPreferencesStoreTheirValuesAsTheStoreTypes) {
    IntPrefs count("count", nullptr, 5);
    EXPECT_EQ(count.Value(), 5);
    count.SetValue(7);
    const int32_t asInt = count;
    EXPECT_EQ(asInt, 7);
    EXPECT_EQ(Store::GetInt("count"), 7);

    FloatPrefs scale("scale", nullptr, 1.5f);
    EXPECT_EQ(scale.Value(), 1.5f);
    scale.SetValue(0.25f);
    EXPECT_EQ(Store::GetFloat("scale"), 0.25f);

    StringPrefs name("name", std::make_shared<TestGroup>("u1"), "guest");
    EXPECT_EQ(name.Value(), "guest");
    name.SetValue("kim");
    EXPECT_EQ(Store::GetString("u1|name"), "kim");

    EnumPrefs<Quality> quality("quality", nullptr, Quality::Mid);
    EXPECT_EQ(quality.Value(), Quality::Mid);
    quality.SetValue(Quality::High);
    EXPECT_EQ(Store::GetInt("quality"), 2);
    Store::SetInt("quality2", 0);
    // A stored 0 counts as a value and wins over the default High; only an absent key would give
    // the default.
    EXPECT_EQ(EnumPrefs<Quality>("quality2", nullptr, Quality::High).Value(), Quality::Low);
}

TEST_F(StoredPrefs, BoolIsTrueExactlyWhenTheStoredIntegerIsOne) {
    const std::vector<std::pair<int32_t, bool>> cases = {
        {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& [stored, expected] : cases) {
        Store::SetInt("sound", stored);
        // The default is true, so a false for 2 or -1 can only come from the stored number. A new
        // preference for each row keeps the cache out of it.
        EXPECT_EQ(BoolPrefs("sound", nullptr, true).Value(), expected) << stored;
    }
    // The loop leaves -1 behind, which would read as false and hide the default checked next.
    Store::DeleteKey("sound");
    BoolPrefs sound("sound", nullptr, true);
    EXPECT_TRUE(sound.Value());
    sound.SetValue(false);
    EXPECT_EQ(Store::GetInt("sound"), 0);
    sound.SetValue(true);
    EXPECT_EQ(Store::GetInt("sound"), 1);
}

TEST_F(StoredPrefs, SettingTheEmptyTextAfterADeleteWritesNothing) {
    StringPrefs name("name", nullptr, "guest");
    name.SetValue("kim");
    name.Delete();
    EXPECT_EQ(name.Value(), "");
    // The delete left the empty text in the cache, so this set matches it and is skipped. On a
    // preference not yet read or set, the same call would write.
    name.SetValue("");
    EXPECT_FALSE(Store::HasKey("name"));
}

// ---- arrays ------------------------------------------------------------------------------

template <class T>
void ExpectRoundTrip(const std::vector<T>& values, const std::string& text) {
    Store::DeleteAll();
    ArrPrefs<T> arr("list", nullptr);
    arr.Set(values);
    EXPECT_EQ(Store::GetString("list"), text);
    EXPECT_EQ(arr.Get(), values) << text << " (cached)";
    // The new object has to parse the text, whereas the read before it can be answered from the
    // cache.
    EXPECT_EQ(ArrPrefs<T>("list", nullptr).Get(), values) << text << " (read from the store)";
}

TEST_F(StoredPrefs, ArraysKeepEachElementTypeExactly) {
    ExpectRoundTrip<int32_t>({1, 2, 3}, "1|2|3");
    ExpectRoundTrip<int32_t>({-7}, "-7");
    // Booleans and 64-bit integers above 2^53 read back as they were set.
    ExpectRoundTrip<bool>({true, false, true}, "True|False|True");
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992; passing
    // through floating point would show here.
    ExpectRoundTrip<int64_t>({9007199254740993, std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()},
                             "9007199254740993|-9223372036854775808|9223372036854775807");
    ExpectRoundTrip<uint64_t>({std::numeric_limits<uint64_t>::max()}, "18446744073709551615");
    ExpectRoundTrip<uint8_t>({0, 255}, "0|255");
    ExpectRoundTrip<double>({0.1, -2.5e300}, "0.1|-2.5e+300");
    ExpectRoundTrip<float>({0.1f, 1.0f / 3.0f}, "0.1|0.33333334");
    // An empty element between two others survives because the separators mark its place.
    ExpectRoundTrip<std::string>({"a", "", "b c"}, "a||b c");
    ExpectRoundTrip<Quality>({Quality::High, Quality::Low}, "High|Low");
}

TEST_F(StoredPrefs, NonFiniteFloatsRoundTrip) {
    const float inf = std::numeric_limits<float>::infinity();
    ArrPrefs<float> arr("list", nullptr);
    // NaN is not equal to itself, so comparing whole vectors as the round-trip helper does would
    // fail; the elements are checked one by one instead.
    arr.Set({inf, -inf, std::numeric_limits<float>::quiet_NaN()});
    const std::vector<float> back = ArrPrefs<float>("list", nullptr).Get();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], inf);
    EXPECT_EQ(back[1], -inf);
    EXPECT_TRUE(std::isnan(back[2]));
}

TEST_F(StoredPrefs, AnEmptyArrayDeletesAndAMissingKeyReadsEmpty) {
    ArrPrefs<int32_t> arr("list", nullptr);
    EXPECT_TRUE(arr.Get().empty());
    arr.Set({1, 2});
    // An empty array and one that was never set look the same in the store: there is no key.
    arr.Set({});
    EXPECT_FALSE(Store::HasKey("list"));
    EXPECT_TRUE(arr.Get().empty());
    EXPECT_TRUE(ArrPrefs<int32_t>("list", nullptr).Get().empty());
}

struct StoredTextCase {
    std::string stored;
    std::vector<int32_t> expected;
    // One error is expected for each unreadable piece, not one for each array.
    std::size_t errors;
};

TEST_F(StoredPrefs, StoredPiecesThatAreNotTheElementTypeReadAsZeroAndAreLogged) {
    // Spaces and a single sign are accepted, so " +7 " gives 7. An empty piece is an error, and so
    // are a fraction, a double sign and 99999999999, which is above the int32_t limit of
    // 2147483647. A bad piece becomes 0 in place, so its neighbours keep their positions.
    const std::vector<StoredTextCase> cases = {
        {"1|2|3", {1, 2, 3}, 0},
        {" +7 |-0", {7, 0}, 0},
        {"1||3", {1, 0, 3}, 1},
        {"1|x|3", {1, 0, 3}, 1},
        {"2.5|+-1|99999999999", {0, 0, 0}, 3},
        {"True", {0}, 1},
    };
    for (const StoredTextCase& c : cases) {
        Store::SetString("list", c.stored);
        engine::ScopedLogCapture log;
        EXPECT_EQ(ArrPrefs<int32_t>("list", nullptr).Get(), c.expected) << c.stored;
        EXPECT_EQ(log->Count(engine::LogLevel::Error), c.errors) << c.stored;
    }
    // Only the first piece is a known name: "high" differs in case and "3" is a number, so both
    // read as Low and log an error.
    Store::SetString("levels", "High|high|3");
    {
        engine::ScopedLogCapture enumLog;
        EXPECT_EQ(ArrPrefs<Quality>("levels", nullptr).Get(),
                  (std::vector<Quality>{Quality::High, Quality::Low, Quality::Low}));
        EXPECT_EQ(enumLog->Count(engine::LogLevel::Error), 2u);
    }
    // Unlike enum names, booleans are read without regard to case or outer spaces; only "yes"
    // fails, and it reads as false.
    Store::SetString("flags", "true| FALSE |yes");
    engine::ScopedLogCapture log;
    EXPECT_EQ(ArrPrefs<bool>("flags", nullptr).Get(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u);
}

TEST_F(StoredPrefs, AnElementThatWouldNotReadBackIsRefusedAndTheStoredArrayKept) {
    ArrPrefs<std::string> names("names", nullptr);
    names.Set({"a", "b"});
    ArrPrefs<Quality> levels("levels", nullptr);
    levels.Set({Quality::Low});
    engine::ScopedLogCapture log;
    // "x|y" would read back as two elements. The whole call is refused, so "ok" is not stored
    // either.
    names.Set({"ok", "x|y"});
    names.Set({""});  // stored as "", which reads back as no element at all
    levels.Set({Quality::High, static_cast<Quality>(7)});
    // One error for each of the three refused calls.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 3u);
    EXPECT_EQ(Store::GetString("names"), "a|b");
    // The refused calls left the cache alone too, so it still agrees with the store.
    EXPECT_EQ(names.Get(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Store::GetString("levels"), "Low");
    EXPECT_EQ(levels.Get(), (std::vector<Quality>{Quality::Low}));
}

TEST_F(StoredPrefs, ArraysFollowTheirGroup) {
    auto group = std::make_shared<TestGroup>("s1");
    ArrPrefs<int32_t> arr("list", group);
    arr.Set({4, 5});
    EXPECT_EQ(Store::GetString("s1|list"), "4|5");
    group->Switch("s2");
    // The array was set, not just read, so this first use after the switch moves its text to the
    // new key, as with a single value.
    EXPECT_EQ(arr.Get(), (std::vector<int32_t>{4, 5}));
    EXPECT_FALSE(Store::HasKey("s1|list"));
    EXPECT_EQ(Store::GetString("s2|list"), "4|5");
}

}  // namespace
