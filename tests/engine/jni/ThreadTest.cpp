/*
 * Checks JNI calls made from threads that the JVM did not create. A worker is attached by its
 * first call and detached when it exits, which the test observes through Java's own thread count.
 * Global references and the plug-in class are then shared by several workers at once, and every
 * text they send has to arrive.
 */
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/jni/JniTestSupport.h"

namespace {

using engine::jni::CallStatic;
using engine::jni::JClass;
using engine::jni::NeboPluginStandIn;
using jnitest::JniTest;

class JniThreads : public JniTest {};

// Live Java threads of the main thread group, where attached native threads go.
std::int32_t JavaThreadCount() {
    static const auto* thread = new JClass(JClass::Find("java.lang.Thread"));
    // A failed call gives -1, which the check for a count above zero catches.
    return CallStatic<std::int32_t>(*thread, "activeCount", "()I").value_or(-1);
}

// Lets the main thread look at the world while a worker waits inside its body.
class Gate {
public:
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The condition lets a Wait that comes after Open return at once, and sends a spurious
        // wake-up back to waiting.
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

TEST_F(JniThreads, ACallFromAnotherThreadAttachesItAndItsExitDetachesIt) {
    // Taken before the worker starts, as the later counts are compared with it.
    const std::int32_t before = JavaThreadCount();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(NeboPluginStandIn::ScriptAnswer("from the worker"));

    Gate called;
    Gate finish;
    std::optional<std::string> answer;
    std::thread worker([&] {
        answer = jnitest::SendNative("worker text");
        called.Open();
        // Keeps the worker alive while the main thread counts; if it exited earlier, it would be
        // detached and the extra thread gone.
        finish.Wait();
    });
    called.Wait();
    EXPECT_EQ(JavaThreadCount(), before + 1);
    finish.Open();
    worker.join();

    EXPECT_EQ(answer, "from the worker");
    EXPECT_EQ(NeboPluginStandIn::Received(), std::vector<std::string>{"worker text"});
    EXPECT_EQ(JavaThreadCount(), before);
}

TEST_F(JniThreads, GlobalReferencesServeEveryThreadAndCallsFromManyThreadsAllArrive) {
    // One plug-in object, made here and used from the workers, as the transport keeps it.
    const engine::jni::JObject plugin = engine::jni::NewObject(jnitest::Plugin());
    ASSERT_TRUE(plugin);
    // The hash stands for the object: workers must get the same value through the shared
    // reference.
    const std::optional<std::int32_t> identity =
        engine::jni::CallMethod<std::int32_t>(plugin, "hashCode", "()I");
    ASSERT_TRUE(identity);

    constexpr int kThreads = 4;
    constexpr int kCalls = 50;
    std::vector<std::thread> workers;
    // Each worker writes only its own element, so the vectors need no lock; the results are read
    // after every join.
    std::vector<int> answered(kThreads, 0);
    std::vector<int> sameObject(kThreads, 0);  // not vector<bool>: its bits share bytes
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the workers run.
        workers.emplace_back([&, t] {
            sameObject[t] =
                engine::jni::CallMethod<std::int32_t>(plugin, "hashCode", "()I") == identity;
            for (int i = 0; i < kCalls; ++i) {
                if (jnitest::SendNative("t" + std::to_string(t) + "-" + std::to_string(i))) {
                    ++answered[t];
                }
            }
        });
    }
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(answered[t], kCalls);
        EXPECT_TRUE(sameObject[t]);
    }
    std::optional<std::vector<std::string>> received = NeboPluginStandIn::Received();
    ASSERT_TRUE(received);
    // 4 threads with 50 calls each must leave 200 recorded texts; a lost update in the recording
    // would show here.
    EXPECT_EQ(received->size(), static_cast<std::size_t>(kThreads * kCalls));
    EXPECT_EQ(NeboPluginStandIn::ConstructedCount(), 1);
}

}  // namespace
