/*
 * Exercises the preference store from typed values in memory to the JSON file in a folder of the
 * test's own, including files that are torn, corrupt, replaced by something else or left by an
 * interrupted save. The usual path is Open, set, Save, Reopen and read back, so that the values
 * read come from the file and not from memory. The store is shared by the whole process, which is
 * why the fixture restarts the player to empty it and removes the save hook after each test.
 * Crashes are real: a forked child ends itself at a chosen step of its save, and the parent then
 * opens what is left on disk.
 */
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::detail::PrefsSaveStep;
using stg_test::WriteFile;

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string, not a failure.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A fresh data folder per test, and a store that starts empty: the fresh player's.
class PrefsTest : public stg_test::PlayerTest {
protected:
    // The hook belongs to the store and not to the fixture, so left in place it would run in the
    // saves of later tests.
    void TearDown() override { engine::detail::SetPrefsSaveHookForTests(nullptr); }

    fs::path File() const { return m_folder / Prefs::kFileName; }

    // Forgets everything in memory and reads the folder again, as a new run of the program would.
    void Reopen() {
        RestartPlayer();
        // ASSERT returns only from Reopen; after a failure the calling test still goes on.
        ASSERT_TRUE(Prefs::Open(m_folder));
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder)) names.push_back(e.path().filename());
        // A directory iterator gives its entries in no fixed order, so they are sorted for
        // comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before m_folder, which is initialised from it; members are initialised in
    // the order of declaration.
    stg_test::TempFolder m_temp{"prefs-test"};
    const fs::path m_folder = m_temp.path();
};

TEST_F(PrefsTest, EachKeyKeepsItsType) {
    ASSERT_TRUE(Prefs::Open(m_folder));
    Prefs::SetInt("volume", 3);
    Prefs::SetFloat("gain", 0.25f);
    Prefs::SetString("Setting.Language", "ChineseSimplified");

    // One row holds what each of the three getters must return for a key: the getter of the stored
    // type gives the value, the others give the caller's default without converting.
    struct Case {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults: -1, -1.5, "none".
    const Case cases[] = {
        {"volume", 3, -1.5f, "none"},
        {"gain", -1, 0.25f, "none"},
        {"Setting.Language", -1, -1.5f, "ChineseSimplified"},
        {"missing", -1, -1.5f, "none"},
    };
    // The first pass reads from memory, the second from the file, against the same table.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (pass ? " after reopening" : ""));
            EXPECT_EQ(Prefs::GetInt(c.key, -1), c.asInt);
            // Exact comparison is fine here: 0.25 and -1.5 have exact binary forms.
            EXPECT_EQ(Prefs::GetFloat(c.key, -1.5f), c.asFloat);
            EXPECT_EQ(Prefs::GetString(c.key, "none"), c.asString);
        }
        ASSERT_TRUE(Prefs::Save());
        Reopen();
    }

    // Setting another type replaces the value and its type.
    Prefs::SetString("volume", "loud");
    // The old 3 is gone with its type, so the int getter falls back to its default.
    EXPECT_EQ(Prefs::GetInt("volume", -1), -1);
    EXPECT_EQ(Prefs::GetString("volume"), "loud");
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetString("missing"), "");
}

TEST_F(PrefsTest, ValuesSurviveTheFileExactly) {
    ASSERT_TRUE(Prefs::Open(m_folder));
    // Values that a careless text form would lose: 0.1f has no exact binary form, and the next two
    // are the lowest finite and the smallest positive float.
    const float floats[] = {0.1f, -3.4028235e38f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        Prefs::SetFloat("f" + std::to_string(i), floats[i]);
    }
    // Kept out of the array because NaN is not equal to itself, so EXPECT_EQ would fail even on a
    // correct result.
    Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Prefs::SetInt("min", std::numeric_limits<std::int32_t>::min());
    Prefs::SetInt("max", std::numeric_limits<std::int32_t>::max());
    Prefs::SetString("text", "音量 \"quoted\"\n\\ |");
    Prefs::SetString("", "empty key");
    ASSERT_TRUE(Prefs::Save());
    Reopen();

    for (std::size_t i = 0; i < std::size(floats); ++i) {
        EXPECT_EQ(Prefs::GetFloat("f" + std::to_string(i)), floats[i]) << i;
    }
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
    EXPECT_EQ(Prefs::GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Prefs::GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Prefs::GetString("text"), "音量 \"quoted\"\n\\ |");
    EXPECT_EQ(Prefs::GetString(""), "empty key");

    // The file is plain JSON with the documented shape.
    const auto doc = nlohmann::json::parse(ReadFile(File()));
    EXPECT_EQ(doc.at("format"), 1);
    // Each value is an object whose one member is named after its type, which is how the type
    // survives the file. JSON has no number for NaN, so it is written as text.
    EXPECT_EQ(doc.at("values").at("max"), nlohmann::json({{"int", 2147483647}}));
    EXPECT_EQ(doc.at("values").at("nan"), nlohmann::json({{"float", "NaN"}}));
}

TEST_F(PrefsTest, DeletesAreSavedToo) {
    ASSERT_TRUE(Prefs::Open(m_folder));
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    ASSERT_TRUE(Prefs::Save());
    // Both keys are already in the file, so the delete counts as a change and the next save has to
    // write the file again without "a".
    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, UnsavedChangesAreWrittenAtQuitAndAtClose) {
    ASSERT_TRUE(Prefs::Open(m_folder));
    Prefs::SetInt("coins", 10);
    EXPECT_TRUE(Prefs::IsDirty());
    // Neither opening the folder nor setting a value creates the file; here Quit is the first to
    // write it.
    EXPECT_FALSE(fs::exists(File()));
    engine::Application::Quit();
    EXPECT_FALSE(Prefs::IsDirty());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 10);

    Prefs::SetInt("coins", 11);
    // No Save call comes before this, so the 11 read below can only have been written by Close.
    Prefs::Close();
    Reopen();
    EXPECT_EQ(Prefs::GetInt("coins"), 11);
}

TEST_F(PrefsTest, SavingNeedsAnOpenFolderAndChanges) {
    engine::ScopedLogCapture capture;
    Prefs::SetInt("kept", 1);  // in memory until a folder is open
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(capture->Contains("no folder is open"));
    EXPECT_EQ(Prefs::GetInt("kept"), 1);

    ASSERT_TRUE(Prefs::Open(m_folder));
    // The value set before Open does not count as a change to the opened store, so Save succeeds
    // without creating a file.
    EXPECT_TRUE(Prefs::Save());  // nothing changed: nothing written
    EXPECT_FALSE(fs::exists(File()));

    // A folder that cannot be created: a file stands in its place.
    WriteFile(m_folder / "blocker", "x");
    EXPECT_FALSE(Prefs::Open(m_folder / "blocker" / "data"));
    EXPECT_TRUE(capture->Contains("cannot create the folder"));
    // A failed Open does not fall back to the folder that was open before; none is open
    // afterwards.
    EXPECT_EQ(Prefs::folder(), fs::path());
}

TEST_F(PrefsTest, TextsThatAreNotUtf8AreRefused) {
    engine::ScopedLogCapture capture;
    ASSERT_TRUE(Prefs::Open(m_folder));
    const std::string bad[] = {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"};
    // Each text is tried once as a value and once as a key, so the five texts must log ten errors.
    for (const auto& text : bad) {
        Prefs::SetString("k", text);
        Prefs::SetInt(text, 1);
    }
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 2 * std::size(bad));
    Prefs::SetString("ok", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");  // é € and an emoji
    // The refused calls do not stand in the way of saving the accepted text.
    EXPECT_TRUE(Prefs::Save());
}

// --- a crash between two saves -----------------------------------------------------------------

PrefsSaveStep g_crashAt;
// Differs from the 0 and 1 with which the child reports the result of Save, so the parent can tell
// a planned crash from a finished or failed save.
constexpr int kCrashedExit = 42;

void CrashAtChosenStep(PrefsSaveStep step) {
    // _exit ends the process at once, without destructors, exit handlers or flushing of streams,
    // so nothing tidies up the half-done save.
    if (step == g_crashAt) ::_exit(kCrashedExit);
}

// Without a crashAt the child's save runs to its end. expectNewValues says which generation the
// parent must then find.
struct CrashCase {
    const char* name;
    std::optional<PrefsSaveStep> crashAt;
    bool expectNewValues;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsCrash : public PrefsTest, public testing::WithParamInterface<CrashCase> {};

TEST_P(PrefsCrash, TheFileHoldsTheOldOrTheNewValues) {
    const CrashCase& c = GetParam();
    ASSERT_TRUE(Prefs::Open(m_folder));
    // Enough values that half a file is plainly torn.
    for (int i = 0; i < 500; ++i) Prefs::SetInt("k" + std::to_string(i), 1);
    Prefs::SetString("generation", "old");
    ASSERT_TRUE(Prefs::Save());

    // The child inherits a copy of the store with its folder open. Its changes to memory stay in
    // the child; only what it writes to the folder reaches the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to leave through _exit on every path. Returning would run the fixture's
    // teardown and the remaining tests a second time, in a folder the parent still uses.
    if (child == 0) {
        // The second save, in a process that dies at the chosen point.
        if (c.crashAt) {
            // Set before the hook is installed, because the hook compares each step with it.
            g_crashAt = *c.crashAt;
            engine::detail::SetPrefsSaveHookForTests(CrashAtChosenStep);
        }
        for (int i = 0; i < 500; ++i) Prefs::SetInt("k" + std::to_string(i), 2);
        Prefs::SetString("generation", "new");
        ::_exit(Prefs::Save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 42 also proves that the save reached the chosen step; had the hook never matched,
    // the code would be 0 or 1.
    EXPECT_EQ(WEXITSTATUS(status), c.crashAt ? kCrashedExit : 0);

    engine::ScopedLogCapture capture;
    Reopen();
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 0u) << "the file was read as corrupt";
    const std::string generation = c.expectNewValues ? "new" : "old";
    const int value = c.expectNewValues ? 2 : 1;
    EXPECT_EQ(Prefs::GetString("generation"), generation);
    // Checks every key, since a mix of 1s and 2s would mean that only part of a save got through.
    // ASSERT stops at the first wrong one.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(Prefs::GetInt("k" + std::to_string(i)), value) << i;
    // No leftover of the interrupted save stays behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});

    // And the store saves normally afterwards.
    Prefs::SetString("generation", "later");
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetString("generation"), "later");
}

// The rename is the turning point: a crash at either step before it leaves the old file untouched,
// while one after it finds the new file already in place.
INSTANTIATE_TEST_SUITE_P(Prefs, PrefsCrash,
                         testing::Values(CrashCase{"NoCrash", std::nullopt, true},
                                         CrashCase{"HalfWayThroughTheTemporaryFile",
                                                   PrefsSaveStep::TempPartlyWritten, false},
                                         CrashCase{"BeforeTheRename", PrefsSaveStep::TempWritten,
                                                   false},
                                         CrashCase{"AfterTheRename", PrefsSaveStep::Renamed, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- unusable files ------------------------------------------------------------------------------

struct CorruptCase {
    const char* name;
    std::string contents;
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsCorrupt : public PrefsTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorrupt, IsLoggedAndKeptAside) {
    const std::string contents = GetParam().contents;
    WriteFile(File(), contents);
    engine::ScopedLogCapture capture;
    // Open still succeeds on a bad file: the store starts empty and can be used.
    ASSERT_TRUE(Prefs::Open(m_folder));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture->Contains("is corrupt")) << capture->Texts().front();
    EXPECT_TRUE(capture->Contains("prefs.json.corrupt"));
    // Several of the cases name "a", so this also shows that no part of a rejected file is taken
    // over.
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(ReadFile(m_folder / "prefs.json.corrupt"), contents);

    // New values go to a new file; the kept copy stays as it was.
    Prefs::SetInt("fresh", 1);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);
    EXPECT_EQ(ReadFile(m_folder / "prefs.json.corrupt"), contents);

    // A second bad file does not replace the first kept copy.
    WriteFile(File(), "second bad file");
    // The name prefs.json.corrupt is taken by now, so the second file gets the suffix .1.
    Reopen();
    EXPECT_EQ(ReadFile(m_folder / "prefs.json.corrupt"), contents);
    EXPECT_EQ(ReadFile(m_folder / "prefs.json.corrupt.1"), "second bad file");
}

// IntOutOfRange is well-formed JSON, but 3000000000 is above the int32 maximum of 2147483647.
// TwoTypes is refused because a value must have exactly one type.
INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsCorrupt,
    testing::Values(
        CorruptCase{"Empty", ""}, CorruptCase{"TornJson", R"({"format":1,"values":{"a":{"in)"},
        CorruptCase{"NotAnObject", "[1,2,3]"},
        CorruptCase{"UnknownFormat", R"({"format":2,"values":{}})"},
        CorruptCase{"WrongValueType", R"({"format":1,"values":{"a":{"int":"three"}}})"},
        CorruptCase{"IntOutOfRange", R"({"format":1,"values":{"a":{"int":3000000000}}})"},
        CorruptCase{"UnknownType", R"({"format":1,"values":{"a":{"bool":true}}})"},
        CorruptCase{"TwoTypes", R"({"format":1,"values":{"a":{"int":1,"float":1.0}}})"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PrefsTest, AnUnreadableFileIsKeptAsideToo) {
    fs::create_directory(File());  // opens, but cannot be read
    engine::ScopedLogCapture capture;
    ASSERT_TRUE(Prefs::Open(m_folder));
    EXPECT_TRUE(capture->Contains("cannot read"));
    EXPECT_TRUE(fs::is_directory(m_folder / "prefs.json.corrupt"));
    // Only with the directory moved out of the way can a regular file take its name.
    Prefs::SetInt("a", 1);
    EXPECT_TRUE(Prefs::Save());
}

// What may stand in the file's place: a link (to a device or to a file elsewhere), a FIFO, a
// file far too large. None is followed, waited on or read whole; it is kept aside as it is, the
// store starts empty, and the next save writes a regular file of its own.
struct PlantedCase {
    const char* name;
    // Puts the entry at `file`; `outside` is a second folder that holds a valid prefs.json for a
    // link to point to.
    void (*plant)(const fs::path& file, const fs::path& outside);
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
    *os << c.name;
}

// Valid on purpose: if the store read it through a link, key "a" would appear, and the test checks
// that it does not.
const char* const kOutsideFile = R"({"format":1,"values":{"a":{"int":1}}})";

class PrefsPlanted : public PrefsTest, public testing::WithParamInterface<PlantedCase> {};

TEST_P(PrefsPlanted, IsNeitherFollowedNorReadAndIsKeptAside) {
    stg_test::TempFolder outside{"prefs-outside"};
    WriteFile(outside.path() / "prefs.json", kOutsideFile);
    GetParam().plant(File(), outside.path());
    // symlink_status looks at the link itself and not at its target, so the later comparison shows
    // that a link was kept as a link and a FIFO as a FIFO.
    const fs::file_type planted = fs::symlink_status(File()).type();

    engine::ScopedLogCapture capture;
    // A plain blocking open of the FIFO would wait for a writer, and /dev/zero never ends, so a
    // store that simply read the entry would hang here instead of failing.
    ASSERT_TRUE(Prefs::Open(m_folder));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture->Contains("cannot read")) << capture->Texts().front();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(fs::symlink_status(m_folder / "prefs.json.corrupt").type(), planted);

    Prefs::SetInt("fresh", 2);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    // Saving must replace the entry in the folder and leave a link's former target as it was.
    EXPECT_EQ(ReadFile(outside.path() / "prefs.json"), kOutsideFile);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsPlanted,
    testing::Values(PlantedCase{"LinkToADevice",
                                [](const fs::path& file, const fs::path&) {
                                    fs::create_symlink("/dev/zero", file);
                                }},
                    PlantedCase{"LinkToAFileElsewhere",
                                [](const fs::path& file, const fs::path& outside) {
                                    fs::create_symlink(outside / "prefs.json", file);
                                }},
                    PlantedCase{"Fifo",
                                [](const fs::path& file, const fs::path&) {
                                    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                                }},
                    PlantedCase{"FarTooLarge",
                                [](const fs::path& file, const fs::path&) {
                                    WriteFile(file, kOutsideFile);
                                    // Grows the valid text to 1 GiB with zero bytes.
                                    fs::resize_file(
                                        file, std::uintmax_t{1} << 30);  // sparse: no disk used
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

// A link planted where a save could put its temporary file is not written through: the
// temporary file has a name of its own, created exclusively.
TEST_F(PrefsTest, ALinkPlantedBesideTheFileIsNotWrittenThrough) {
    stg_test::TempFolder outside{"prefs-outside"};
    const fs::path victim = outside.path() / "victim";
    WriteFile(victim, "keep me");
    ASSERT_TRUE(Prefs::Open(m_folder));
    // Takes the obvious name for a temporary file; a save that simply opened that name for writing
    // would overwrite the victim.
    fs::create_symlink(victim, m_folder / "prefs.json.tmp");
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(File())));
    Reopen();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(ReadFile(victim), "keep me");
}

// Four threads set and read 200 keys each while saves from all of them overlap. The thread number
// is part of the key, so no thread can change what another reads back.
TEST_F(PrefsTest, CallsFromSeveralThreadsAreSafe) {
    ASSERT_TRUE(Prefs::Open(m_folder));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
                Prefs::SetInt(key, i);
                EXPECT_EQ(Prefs::GetInt(key, -1), i);
                // Saves at i = 0, 50, 100 and 150, in the midst of the other threads' writes.
                if (i % 50 == 0) Prefs::Save();
            }
        });
    }
    for (auto& th : threads) th.join();
    // A thread's own last save comes at 150, so this one makes sure that the keys up to 199 are in
    // the file.
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Prefs::GetInt("t" + std::to_string(t) + ".199"), 199);
}

}  // namespace
