#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HotloadTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace {

using engine::LogLevel;
using engine::TypeInfo;
using hotloadtest::Bytes;
using hotloadtest::ModuleBytes;

class ModuleLoadTest : public hotloadtest::RuntimeTest {};

std::vector<std::string> QualifiedNames(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string> names;
    for (const TypeInfo* type : types) names.push_back(type->qualifiedName());
    return names;
}

TEST_F(ModuleLoadTest, ModuleFromBytesRegistersClassesThatRunItsCode) {
    engine::ScopedLogCapture log;
    const auto loaded = runtime.LoadModule(ModuleBytes("alpha"), "alpha.so");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.module->name(), "Test.Alpha");
    EXPECT_EQ(runtime.FindModule("Test.Alpha"), loaded.module);
    EXPECT_EQ(QualifiedNames(loaded.module->types()),
              (std::vector<std::string>{"Test.Alpha.Greeter", "Test.Alpha.Counter",
                                        "Test.Alpha.Settings"}));
    EXPECT_TRUE(log->Has(LogLevel::Info,
                         "Hot-update module \"Test.Alpha\" loaded from alpha.so: 3 classes"));

    const TypeInfo* greeterType = TypeInfo::Find("Test.Alpha.Greeter");
    const TypeInfo* counterType = TypeInfo::Find("Test.Alpha.Counter");
    ASSERT_NE(greeterType, nullptr);
    ASSERT_NE(counterType, nullptr);
    EXPECT_TRUE(greeterType->isComponent());
    EXPECT_FALSE(TypeInfo::Find("Test.Alpha.Settings")->isComponent());

    auto* object = engine::SceneObject::Create("Host");
    engine::Component* greeter = object->AddComponent(*greeterType);
    ASSERT_NE(object->AddComponent(*counterType), nullptr);
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->GetType(), greeterType);

    player.StepFrames(3);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Greeter started on Host"));
    const TypeInfo::Method* greet = greeterType->FindMethod("Greet");
    ASSERT_NE(greet, nullptr);
    greet->call(*greeter);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Greeter greets Host: hello"));

    engine::Object::Destroy(object);
    player.StepFrames(1);
    EXPECT_TRUE(log->Has(LogLevel::Info, "Test.Alpha.Counter updated 4"));
}

TEST_F(ModuleLoadTest, DifferentModulesLoadSideBySide) {
    // Each module gets its own memory file; were a descriptor number reused, the dynamic loader
    // would hand the second load the first module again.
    for (const char* variant : {"alpha", "beta"}) {
        const auto loaded = runtime.LoadModule(ModuleBytes(variant), variant);
        ASSERT_TRUE(loaded) << variant << ": " << loaded.error;
    }
    EXPECT_NE(runtime.FindModule("Test.Alpha"), nullptr);
    EXPECT_NE(runtime.FindModule("Test.Beta"), nullptr);
    EXPECT_NE(TypeInfo::Find("Test.Alpha.Greeter"), nullptr);
    EXPECT_NE(TypeInfo::Find("Test.Beta.Greeter"), nullptr);
    EXPECT_EQ(runtime.modules().size(), 2u);
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes Patched(Bytes bytes, std::size_t offset, std::uint8_t value) {
    bytes.at(offset) = value;
    return bytes;
}

TEST_F(ModuleLoadTest, UnloadableModulesFailWithTheirReasonAndRegisterNothing) {
    const std::string_view text =
        "not a shared object at all, though long enough to fill the whole of an ELF header";
    const Bytes alpha = ModuleBytes("alpha");
    const std::string notShared = "not a shared object for this program: ";
    struct Case {
        const char* label;
        Bytes bytes;
        std::string reason;  // a part of the error
    };
    const Case cases[] = {
        {"empty", {}, notShared + "too short for an ELF header"},
        {"text", Bytes(text.begin(), text.end()), notShared + "not an ELF file"},
        // Cut off after its headers: mapped as it stands, it would kill the process.
        {"truncated", Truncated(alpha, 4096), notShared + "a segment reaches past the end"},
        {"other machine", Patched(alpha, 18, 0x28), notShared + "built for another machine"},
        {"32-bit", Patched(alpha, 4, 1), notShared + "built for another machine"},
        {"executable", Patched(alpha, 16, 2), notShared + "not a shared object"},
        {"unresolved symbol", ModuleBytes("unresolved"),
         "the dynamic loader refused it: /proc/self/fd/"},
        {"no entry", ModuleBytes("no_entry"),
         "not a hot-update module: it has no entry function StgHotloadModuleEntry"},
        {"future API", ModuleBytes("future_api"),
         "built for module API version 999, this program has version 1"},
        {"other build", ModuleBytes("other_build"), "built with \"another compiler\""},
        {"nameless", ModuleBytes("nameless"), "its name is empty or not printable ASCII"},
        // The module's own code runs inside the loader's error handling.
        {"entry throws", ModuleBytes("throwing_entry"),
         "its entry function threw: the entry refuses to answer"},
        {"registration throws", ModuleBytes("throwing_registration"),
         "its class registration threw (not a std::exception)"},
    };
    const std::size_t typesBefore = TypeInfo::All().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto loaded = runtime.LoadModule(c.bytes, c.label);
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
        if (std::string_view(c.label) == "unresolved symbol") {
            EXPECT_NE(loaded.error.find("FunctionThatNothingDefines"), std::string::npos);
        }
        EXPECT_EQ(TypeInfo::All().size(), typesBefore);
    }
    EXPECT_TRUE(runtime.modules().empty());
    // The failures leave the runtime usable.
    EXPECT_TRUE(runtime.LoadModule(ModuleBytes("alpha"), "alpha"));
}

TEST_F(ModuleLoadTest, SecondModuleOfTheSameNameFails) {
    ASSERT_TRUE(runtime.LoadModule(ModuleBytes("alpha"), "alpha"));
    // The same bytes again, and other bytes that give themselves the same name.
    for (const char* variant : {"alpha", "alpha_again"}) {
        SCOPED_TRACE(variant);
        const auto loaded = runtime.LoadModule(ModuleBytes(variant), variant);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(loaded.error, "a module named \"Test.Alpha\" is already loaded");
    }
    EXPECT_EQ(TypeInfo::Find("Test.AlphaAgain.Greeter"), nullptr);
    EXPECT_EQ(runtime.modules().size(), 1u);
}

// The memory file a module runs from is sealed before the loader maps it: its bytes, those that
// run and those HasBytes compares with, can no longer change.
TEST_F(ModuleLoadTest, AModulesMemoryFileIsSealedAgainstChange) {
    const auto loaded = runtime.LoadModule(ModuleBytes("beta"), "sealed-beta");
    ASSERT_TRUE(loaded) << loaded.error;
    int fd = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.find("memfd:stg-module:sealed-beta") != std::string::npos) {
            fd = std::stoi(entry.path().filename().string());
        }
    }
    ASSERT_GE(fd, 0) << "the module's memory file is not open";
    const int seals = ::fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL),
              F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    const std::uint8_t byte = 0;
    EXPECT_EQ(::pwrite(fd, &byte, 1, 0), -1);
    EXPECT_EQ(::ftruncate(fd, 0), -1);
    EXPECT_TRUE(loaded.module->HasBytes(ModuleBytes("beta")));
}

// A caller that meets bytes again asks the module whether they are its own.
TEST_F(ModuleLoadTest, AModuleTellsWhetherBytesAreTheOnesItWasLoadedFrom) {
    const Bytes alpha = ModuleBytes("alpha");
    const auto loaded = runtime.LoadModule(alpha, "alpha");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.module->size(), alpha.size());

    Bytes lastChanged = alpha;
    lastChanged.back() ^= 1;
    Bytes firstChanged = alpha;
    firstChanged.front() ^= 1;
    struct Case {
        const char* name;
        Bytes bytes;
        bool same;
    };
    const Case cases[] = {
        {"the same bytes", alpha, true},
        {"the last byte changed", lastChanged, false},
        {"the first byte changed", firstChanged, false},
        {"one byte short", Bytes(alpha.begin(), alpha.end() - 1), false},
        {"another module", ModuleBytes("beta"), false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loaded.module->HasBytes(c.bytes), c.same) << c.name;
    }
}

TEST_F(ModuleLoadTest, ModuleWithAClassNameTakenFailsAndKeepsNoneOfItsClasses) {
    engine::ScopedLogCapture log;
    ASSERT_TRUE(runtime.LoadModule(ModuleBytes("alpha"), "alpha"));
    const TypeInfo* alphaCounter = TypeInfo::Find("Test.Alpha.Counter");

    const auto loaded = runtime.LoadModule(ModuleBytes("clash"), "clash");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.error, "classes already registered elsewhere: \"Test.Alpha.Counter\"");
    EXPECT_EQ(runtime.FindModule("Test.Clash"), nullptr);
    EXPECT_EQ(TypeInfo::Find("Test.Clash.Greeter"), nullptr);
    EXPECT_EQ(TypeInfo::Find("Test.Alpha.Counter"), alphaCounter);
}

TEST(ModuleLifetimeTest, EndingARuntimeTakesItsClassesAwayAndTheModuleCanLoadAgain) {
    {
        engine::hotload::Runtime first;
        ASSERT_TRUE(first.LoadModule(ModuleBytes("alpha"), "alpha"));
        ASSERT_NE(TypeInfo::Find("Test.Alpha.Greeter"), nullptr);
    }
    EXPECT_EQ(TypeInfo::Find("Test.Alpha.Greeter"), nullptr);

    // The first copy stays mapped under its memory file's path; the new load must get its own.
    engine::hotload::Runtime second;
    const auto loaded = second.LoadModule(ModuleBytes("beta"), "beta");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.module->name(), "Test.Beta");
    ASSERT_TRUE(second.LoadModule(ModuleBytes("alpha"), "alpha again"));
    EXPECT_NE(TypeInfo::Find("Test.Alpha.Greeter"), nullptr);
}

// ---- Encrypted modules --------------------------------------------------------------------------

TEST_F(ModuleLoadTest, EncryptedModuleDecryptsWithTheDerivedKeyAndIvAndLoads) {
    const Bytes encrypted =
        hotloadtest::ReadFile(std::string(HOTLOAD_TEST_MODULE_DIR) + "/alpha.so.aes");
    const Bytes key = hotloadtest::SeedBytes(HOTLOAD_TEST_KEY_SEED, 32);
    const Bytes iv = hotloadtest::SeedBytes(HOTLOAD_TEST_IV_SEED, 16);

    // The encrypted bytes themselves are no module.
    EXPECT_FALSE(runtime.LoadModule(encrypted, "still encrypted"));

    // A wrong IV garbles only the first block, the ELF header: it decrypts, but does not load.
    Bytes wrongIv = iv;
    wrongIv[0] ^= 0x01;
    const auto garbled = hotloadtest::Decrypt(encrypted, key, wrongIv);
    ASSERT_NE(garbled, nullptr);
    EXPECT_EQ(runtime.LoadModule(*garbled, "wrong IV").error,
              "not a shared object for this program: not an ELF file");

    const auto plain = hotloadtest::Decrypt(encrypted, key, iv);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, ModuleBytes("alpha"));
    const auto loaded = runtime.LoadModule(*plain, "Test.Alpha.dll");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_NE(TypeInfo::Find("Test.Alpha.Greeter"), nullptr);
}

}  // namespace
