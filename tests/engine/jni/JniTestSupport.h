#pragma once
// Shared pieces of the JNI tests. The test program's JVM has the project's jar and the test probe
// jar on its class path (set up before the first test).

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/jni/Call.h"
#include "engine/jni/JavaSide.h"
#include "engine/jni/Jvm.h"

namespace jnitest {

// The plug-in stand-in's class, found once.
const engine::jni::JClass& Plugin();

// "sendNative" with one text.
std::optional<std::string> SendNative(std::string_view text);

// Fails the test when the calling thread has a Java exception pending.
void ExpectNoPendingException();

// Starts every test with a fresh plug-in script and an empty engine message queue.
class JniTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace jnitest
