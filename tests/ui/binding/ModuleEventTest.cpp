/*
 * Loads a compiled module at run time and checks that the event class it brings can then be
 * created, listened to and raised through the helper. The same creation call is made before and
 * after the load, and only the second may succeed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "engine/hotload/Runtime.h"
#include "ui/binding/UIEvent.h"
#include "ui/binding/UIEventBaseHelper.h"

namespace bindingtest {
namespace {

using namespace LumoBind;

// Reads the file whole. A file that cannot be opened gives an empty vector, which is left for the
// load check to report.
std::vector<std::uint8_t> ModuleBytes() {
    std::ifstream in(std::string(UI_BINDING_TEST_MODULE_DIR) + "/ui_events.so", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(BindingTest, AHotLoadedModuleAddsItsEventClasses) {
    const std::vector<EUIEventParamType> types = {EUIEventParamType::Long,
                                                  EUIEventParamType::Ulong};
    EXPECT_EQ(UIEventBaseHelper::CreatorUIEventBase("u_EventScore", types), nullptr);

    engine::hotload::Runtime runtime;
    const auto loaded = runtime.LoadModule(ModuleBytes(), "ui_events.so");
    ASSERT_TRUE(loaded) << loaded.error;

    // Drops what the failed creation logged, so the last check covers only the time after the
    // load.
    log->Clear();
    // Declared after the runtime, so the handle and the event are destroyed before the runtime
    // that loaded their class.
    const auto event = UIEventBaseHelper::CreatorUIEventBase("u_EventScore", types);
    ASSERT_NE(event, nullptr);
    std::int64_t seen = 0;
    const auto handle = UIEventBaseHelper::AddEvent<std::int64_t, std::uint64_t>(
        *event, [&](std::int64_t score, std::uint64_t) { seen = score; });
    ASSERT_TRUE(handle);
    UIEventBaseHelper::Invoke<std::int64_t, std::uint64_t>(*event, -5, 7u);
    EXPECT_EQ(seen, -5);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace bindingtest
