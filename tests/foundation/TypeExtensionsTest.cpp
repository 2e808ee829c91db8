/*
 * Checks the search for registered types by their base and the compile-time test for plain
 * structs. A small family of classes is registered at namespace scope, each with its direct base,
 * and the search is then asked for the descendants of several of them. The struct checks are
 * decided while compiling and need nothing at run time.
 */
#include "foundation/TypeExtensions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace {

using LumoFramework::AppDomainExt;
using LumoFramework::TypeExtensions;

class IProbeListener {
public:
    virtual ~IProbeListener() = default;
    virtual void OnProbe() = 0;
};
class ProbeListener : public IProbeListener {
public:
    void OnProbe() override {}
};
// Two steps below the interface, so it is found only if the search follows the chain of bases.
class LoudProbeListener : public ProbeListener {};
class Unrelated {
public:
    virtual ~Unrelated() = default;
};

// The second argument is the direct base, with void for none. The search goes by what is
// registered here, so a class with a wrong base in this list would be missed.
STG_REGISTER_TYPE(IProbeListener, void, "FoundationTests.IProbeListener");
STG_REGISTER_TYPE(Unrelated, void, "FoundationTests.Unrelated");
STG_REGISTER_TYPE(ProbeListener, IProbeListener, "FoundationTests.ProbeListener");
STG_REGISTER_TYPE(LoudProbeListener, ProbeListener, "FoundationTests.LoudProbeListener");

std::vector<std::string> Names(const std::vector<const engine::TypeInfo*>& types) {
    std::vector<std::string> names;
    // name() gives the short name, without the "FoundationTests." it was registered under.
    for (const engine::TypeInfo* type : types) names.push_back(type->name());
    return names;
}

TEST(AppDomainExt, TypesByInterfaceFollowTheRegisteredBases) {
    const engine::TypeInfo* listener = engine::TypeInfo::Of<IProbeListener>();
    // A fatal check, since the pointer is dereferenced right after.
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(Names(AppDomainExt::GetTypesByInterface(*listener)),
              (std::vector<std::string>{"ProbeListener", "LoudProbeListener"}));
    // The type asked about is not part of its own result. The comparison above also fixes the
    // order, nearer type first.
    EXPECT_EQ(Names(AppDomainExt::GetTypesByInterface(*engine::TypeInfo::Of<ProbeListener>())),
              std::vector<std::string>{"LoudProbeListener"});
    EXPECT_TRUE(AppDomainExt::GetTypesByInterface(*engine::TypeInfo::Of<Unrelated>()).empty());
}

struct PlainRecord {
    int id;
    float weight;
};
enum class EKind { A };

TEST(TypeExtensions, PlainRecordsAreStructs) {
    // A wrong answer stops the build instead of failing the test. Const makes no difference, while
    // numbers, enums and classes such as std::string or one with virtual methods don't count as
    // structs.
    static_assert(TypeExtensions::IsStruct<PlainRecord>());
    static_assert(TypeExtensions::IsStruct<const engine::Vector3>());
    static_assert(TypeExtensions::IsStruct<engine::Color>());
    static_assert(!TypeExtensions::IsStruct<int>());
    static_assert(!TypeExtensions::IsStruct<EKind>());
    static_assert(!TypeExtensions::IsStruct<std::string>());
    static_assert(!TypeExtensions::IsStruct<Unrelated>());
    static_assert(!TypeExtensions::IsStruct<engine::SceneObject>());
    SUCCEED();
}

}  // namespace
