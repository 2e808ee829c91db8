/*
 * Asks whether packaged files exist, through the Java activity, and checks what is remembered of
 * the answers. Each test points the activity at a temporary folder, creates files there and
 * queries relative paths. Answers are kept per path for the whole process, so a file changed after
 * the first query goes unnoticed; a query made without an activity is the exception and leaves
 * nothing behind.
 */
#include "launcher/StreamingAssetsHelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"
#include "engine/jni/Jvm.h"

namespace {

namespace fs = std::filesystem;
namespace names = engine::jni::names;

void Touch(const fs::path& path) {
    // The stream does not create folders, so paths such as late/arrival.txt need their parent made
    // first.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "packaged";
}

// A packaged-files folder for the activity stand-in. The answers are cached for the process, so
// every test asks for paths of its own.
class StreamingAssetsHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check in SetUp also skips the test body, which would otherwise call into Java
        // without a running machine.
        ASSERT_TRUE(engine::jni::Jvm::Get().Running());
        // The process id keeps test processes running side by side out of each other's folder.
        m_root =
            fs::path(::testing::TempDir()) / ("stg-launcher-assets-" + std::to_string(::getpid()));
        // Removes what an interrupted run with the same process id may have left.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        ASSERT_TRUE(engine::jni::SetPackagedFilesFolder(m_root));
    }
    void TearDown() override {
        engine::jni::SetPackagedFilesFolder({});
        fs::remove_all(m_root);
    }

    // Sets com.stg.engine.StgPlayer.currentActivity, which native code only reads.
    static void SetActivity(jobject activity) {
        JNIEnv* env = engine::jni::Env();
        const engine::jni::JClass player = engine::jni::JClass::Find(names::kPlayer);
        jfieldID field = env->GetStaticFieldID(player.get(), names::kCurrentActivity.data(),
                                               names::kCurrentActivitySignature.data());
        // Stops before a null field id is handed to JNI.
        ASSERT_NE(field, nullptr);
        env->SetStaticObjectField(player.get(), field, activity);
    }

    fs::path m_root;
};

TEST_F(StreamingAssetsHelperTest, AFalseAnswerIsCachedLikeATrueOne) {
    Touch(m_root / "present.txt");
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("present.txt"));
    // Asked before the file exists, which is what puts the false answer into the cache.
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("late/arrival.txt"));

    // The package changes; the first answers stay.
    Touch(m_root / "late/arrival.txt");
    fs::remove(m_root / "present.txt");
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("late/arrival.txt"));
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("present.txt"));

    // A path not asked before is asked of the activity.
    Touch(m_root / "late/second.txt");
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("late/second.txt"));
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("late/missing.txt"));
}

TEST_F(StreamingAssetsHelperTest, WithoutAnActivityTheAnswerIsFalseAndNotCached) {
    Touch(m_root / "later.txt");
    const engine::jni::JClass player = engine::jni::JClass::Find(names::kPlayer);
    std::optional<engine::jni::JLocal> local = engine::jni::GetStaticObjectField(
        player, names::kCurrentActivity, names::kCurrentActivitySignature);
    ASSERT_TRUE(local && *local);
    // Holds on to the activity while the static field is null, so that the same object can be put
    // back.
    const engine::jni::JObject activity(*local);

    SetActivity(nullptr);
    {
        // Captures the log for this one query, so the error counted below belongs to it.
        engine::ScopedLogCapture log;
        EXPECT_FALSE(StreamingAssetsHelper::FileExists("later.txt"));
        EXPECT_GE(log->Count(engine::LogLevel::Error), 1u);
    }
    // The activity returns before the same path is asked again: true now proves that the earlier
    // false was not kept. Later tests in this process need the field restored as well.
    SetActivity(activity.get());
    EXPECT_TRUE(StreamingAssetsHelper::FileExists("later.txt"));
}

}  // namespace
