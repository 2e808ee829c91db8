/*
 * Checks the registry that finds classes by name, knows their bases, creates them and calls their
 * named methods. The classes are declared first and registered by the macros at the end, and the
 * tests then reach them through lookup by string or by C++ type. One class is left out of those
 * macros so that a test can register and unregister it itself. Failed requests are expected to
 * return null or false and to log a definite message, which the tests capture.
 */
#include "engine/core/TypeInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace {

using engine::TypeInfo;

// A plain class tree, with the registered base not first among the bases, as interfaces are.
struct Bookkeeping {
    virtual ~Bookkeeping() = default;
    int entries = 7;
};
struct IMessage {
    // An object created by name is owned and deleted through this base, so the destructor has to
    // be virtual for the whole derived object to be destroyed.
    virtual ~IMessage() = default;
    virtual std::string Kind() const = 0;
};
// IMessage is the second base and so does not lie at the start of the object. A pointer to it has
// to be adjusted from the object's address, and reusing the raw address would reach the wrong
// virtual table.
struct AndroidMessage : Bookkeeping, IMessage {
    std::string Kind() const override { return "android"; }
};

// Has a pure virtual method, so it can be registered and looked up but not instantiated.
class AbstractPart : public engine::Component {
public:
    virtual void Required() = 0;
};

class Pinged : public engine::Component {
public:
    void Ping() { ++pings; }
    int pings = 0;
};
// Registers no method of its own, so a call by name has to find Ping through its base.
class PingedLater : public Pinged {};

// Two classes whose registered names differ just in the part before the dot.
struct SameA {};
struct SameB {};
// Not registered with the others at the end: its test needs to see the name both appear and
// vanish.
class ModuleThing : public engine::Component {};

class TypeInfoTest : public coretest::PlayerTest {};

TEST_F(TypeInfoTest, FindsTypesByQualifiedOrUniqueSimpleName) {
    struct Case {
        const char* name;
        const TypeInfo* expected;
    };
    // A name fits either in full or by the part after its last dot. The bare prefix "coretest"
    // therefore finds nothing.
    const Case cases[] = {
        {"coretest.Tracer", TypeInfo::Of<coretest::Tracer>()},
        {"Tracer", TypeInfo::Of<coretest::Tracer>()},
        {"engine.RectTransform", TypeInfo::Of<engine::RectTransform>()},
        {"NeboZenkoSDK_Common.AndroidMessage", TypeInfo::Of<AndroidMessage>()},
        {"AndroidMessage", TypeInfo::Of<AndroidMessage>()},
        {"coretest", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeInfo::Find(c.name), c.expected) << c.name;
    ASSERT_NE(TypeInfo::Of<AndroidMessage>(), nullptr);
    EXPECT_EQ(TypeInfo::Of<AndroidMessage>()->name(), "AndroidMessage");

    engine::ScopedLogCapture log;
    // An ambiguous short name gives null and a log entry instead of an arbitrary one of the two.
    // The full name still works.
    EXPECT_EQ(TypeInfo::Find("Same"), nullptr) << "two types share the simple name";
    EXPECT_TRUE(log->Contains("fits several registered types"));
    EXPECT_EQ(TypeInfo::Find("b.Same"), TypeInfo::Of<SameB>());
}

TEST_F(TypeInfoTest, AncestryFollowsTheRegisteredBases) {
    const TypeInfo& rect = *TypeInfo::Of<engine::RectTransform>();
    const TypeInfo& transform = *TypeInfo::Of<engine::Transform>();
    const TypeInfo& component = *TypeInfo::Of<engine::Component>();
    const TypeInfo& object = *TypeInfo::Of<engine::Object>();
    EXPECT_EQ(rect.base(), &transform);
    EXPECT_TRUE(rect.IsSubclassOf(component));
    EXPECT_TRUE(rect.IsSubclassOf(object));
    // IsSubclassOf is strict and leaves out the type itself, while Is counts it.
    EXPECT_FALSE(rect.IsSubclassOf(rect));
    EXPECT_TRUE(rect.Is(rect));
    EXPECT_FALSE(transform.IsSubclassOf(rect));
    // Its registered base, IMessage, has none of its own, so the chain ends without reaching
    // Object.
    EXPECT_FALSE(TypeInfo::Of<AndroidMessage>()->IsSubclassOf(object));
    EXPECT_EQ(object.base(), nullptr);
}

TEST_F(TypeInfoTest, CreatesByNameThroughTheRightBase) {
    std::unique_ptr<IMessage> message =
        TypeInfo::Find("NeboZenkoSDK_Common.AndroidMessage")->CreateAs<IMessage>();
    ASSERT_NE(message, nullptr);
    // Both lines fail if the created object's address is handed out without the step to its second
    // base. The cast back to Bookkeeping also shows that the constructor ran, since entries holds
    // 7.
    EXPECT_EQ(message->Kind(), "android");
    EXPECT_EQ(dynamic_cast<Bookkeeping&>(*message).entries, 7);

    engine::SceneObject* holder = engine::SceneObject::Create("Holder");
    engine::Component* counter = holder->AddComponent(*TypeInfo::Find("coretest.Counter"));
    ASSERT_NE(counter, nullptr);
    player.StepFrames(2);
    EXPECT_EQ(dynamic_cast<coretest::Counter&>(*counter).updates, 2);
    // Asking for the base type gives the first component that fits, which is the transform every
    // scene object starts with.
    EXPECT_EQ(holder->GetComponent(*TypeInfo::Of<engine::Component>()), holder->transform());
    EXPECT_EQ(holder->GetComponent(*TypeInfo::Of<coretest::Counter>()), counter);
}

TEST_F(TypeInfoTest, RefusesWhatCannotBeCreated) {
    engine::SceneObject* holder = engine::SceneObject::Create("Holder");
    struct Case {
        const char* what;
        // Reports whether anything was created, so that AddComponent and CreateAs, which return
        // different types, fit in one table.
        std::function<bool()> attempt;
        const char* error;
    };
    const Case cases[] = {
        {"abstract component",
         [&] { return holder->AddComponent(*TypeInfo::Of<AbstractPart>()) != nullptr; },
         "TypeInfo: \"coretest.AbstractPart\" cannot be created by name (no public default "
         "constructor, or abstract)"},
        {"not a component",
         [&] { return holder->AddComponent(*TypeInfo::Of<AndroidMessage>()) != nullptr; },
         "AddComponent: \"NeboZenkoSDK_Common.AndroidMessage\" is not a component"},
        {"not of the asked base",
         [&] { return TypeInfo::Of<AndroidMessage>()->CreateAs<engine::Component>() != nullptr; },
         "TypeInfo: \"NeboZenkoSDK_Common.AndroidMessage\" is not a engine.Component"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's error from satisfying a later check.
        engine::ScopedLogCapture log;
        EXPECT_FALSE(c.attempt()) << c.what;
        EXPECT_TRUE(log->Has(engine::LogLevel::Error, c.error)) << c.what;
    }
    // Still just the transform: a refused component leaves nothing behind on the object.
    EXPECT_EQ(holder->componentCount(), 1u);
}

TEST_F(TypeInfoTest, NamedMethodsAreInherited) {
    auto* later = engine::SceneObject::Create("Later")->AddComponent<PingedLater>();
    EXPECT_TRUE(engine::InvokeMethod(*later, "Ping"));
    EXPECT_EQ(later->pings, 1);
}

TEST_F(TypeInfoTest, RegistrationLastsAsLongAsItsRegistrationObject) {
    {
        // The inner block matters, because the name is given up when this object is destroyed at
        // its end.
        engine::TypeRegistration module(
            engine::TypeBuilder<ModuleThing, engine::Component>("module.ModuleThing"));
        EXPECT_TRUE(module.registered());
        EXPECT_EQ(TypeInfo::Find("module.ModuleThing"), &module.type());
    }
    EXPECT_EQ(TypeInfo::Find("module.ModuleThing"), nullptr) << "unregistered with its module";

    engine::ScopedLogCapture log;
    {
        // The refused registration must remember that it owns nothing. Otherwise its destructor
        // would remove the first registration, which the last check looks up again.
        engine::TypeRegistration duplicate(
            engine::TypeBuilder<coretest::Tracer, engine::Component>("coretest.Tracer"));
        EXPECT_FALSE(duplicate.registered());
    }
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "TypeInfo: \"coretest.Tracer\" is already registered; the second "
                         "registration is ignored"));
    EXPECT_EQ(TypeInfo::Find("coretest.Tracer"), TypeInfo::Of<coretest::Tracer>())
        << "the refused duplicate undid nothing";
}

TEST_F(TypeInfoTest, RegistrationSurvivesStaticLinkingOfAnUnreferencedFile) {
    // Looked up by text alone, with no use of the class. A linker takes an object file from a
    // static library when something refers to it, so this name is found just if the file was
    // linked in regardless.
    const TypeInfo* alone = TypeInfo::Find("coretest.RegisteredAlone");
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->CanCreate());
    EXPECT_NE(engine::SceneObject::Create("Alone")->AddComponent(*alone), nullptr);
}

}  // namespace

// A base of void marks the top of a tree, so base() is null there. The registered names are free
// text and need not match the C++ namespace.
STG_REGISTER_TYPE(IMessage, void, "NeboZenkoSDK_Common.IMessage");
STG_REGISTER_TYPE(AndroidMessage, IMessage, "NeboZenkoSDK_Common.AndroidMessage");
STG_REGISTER_TYPE(AbstractPart, engine::Component, "coretest.AbstractPart");
STG_REGISTER_TYPE(Pinged, engine::Component, "coretest.Pinged", .Method("Ping", &Pinged::Ping));
STG_REGISTER_TYPE(PingedLater, Pinged, "coretest.PingedLater");
STG_REGISTER_TYPE(SameA, void, "a.Same");
STG_REGISTER_TYPE(SameB, void, "b.Same");
