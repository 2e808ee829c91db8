/*
 * Pins down the life of singletons under a central registry, using small types whose hooks write
 * to a shared trace and count their calls. Plain singletons are made on first access and held by
 * shared pointers. Component singletons sit on a scene object, made on access or placed by hand,
 * and are gone only once that object is destroyed at the end of a frame. The registry starts
 * closed, so a test opens it with Initialize before it expects instances, and steps the player
 * where a destruction has to take effect. Captured log lines confirm that refusals and misuse are
 * reported.
 */
#include "foundation/MonoSingleton.h"
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::LogLevel;
using engine::SceneObject;

using foundationtest::Trace;

// Records its hooks; the registry's size when OnInitSingleton ran tells whether it was
// registered by then.
template <class Self>
struct Recording {
    // -1 means that the init hook hasn't run; 0 is a real result, which a plain singleton gives.
    int countAtInit = -1;
    int inits = 0;
    int uses = 0;
    int disposals = 0;
    // Optional extra work for the dispose hook, through which a test can dispose another singleton
    // in the middle of a disposal.
    std::function<void()> onDispose;

    void Init(const char* name) {
        Trace().push_back(std::string(name) + ".Init");
        // Has to be read inside the hook: a plain singleton is registered right after it, and the
        // difference would be lost.
        countAtInit = SingletonMgr::Count();
        ++inits;
    }
    void Disposing(const char* name) {
        Trace().push_back(std::string(name) + ".Dispose");
        ++disposals;
        // Calling an empty function object would throw, and most tests set none.
        if (onDispose) onDispose();
    }
};

class Bag : public Singleton<Bag>, public Recording<Bag> {
public:
    // Counts objects made without Inst as well, so a refused access that still constructed
    // something would be noticed.
    Bag() { ++constructed; }
    static inline int constructed = 0;

protected:
    void OnInitSingleton() override { Init("Bag"); }
    void OnUseSingleton() override { ++uses; }
    void OnDispose() override { Disposing("Bag"); }
};

// A second plain type, created last in the tests that look at the order of disposal or dispose it
// from another hook.
class Box : public Singleton<Box>, public Recording<Box> {
protected:
    void OnInitSingleton() override { Init("Box"); }
    void OnDispose() override { Disposing("Box"); }
};

class Sound : public MonoSingleton<Sound>, public Recording<Sound> {
public:
    // Has its own trace entry, so that a test can see the component wake before its init hook
    // runs.
    void Awake() override { Trace().push_back("Sound.Awake"); }

protected:
    void OnInitSingleton() override { Init("Sound"); }
    void OnUseSingleton() override { ++uses; }
    void OnDispose() override { Disposing("Sound"); }
};

// A component singleton that access never creates: it becomes the instance when it is added to a
// scene object.
class Stage : public MonoSceneSingleton<Stage>, public Recording<Stage> {
protected:
    void OnInitSingleton() override { Init("Stage"); }
    void OnDispose() override { Disposing("Stage"); }
};

class Singletons : public foundationtest::PlayerTest {
protected:
    void SetUp() override {
        Trace().clear();
        // The counter is static and keeps its value from one test to the next.
        Bag::constructed = 0;
    }

    static Stage* PlaceStage(const char* name) {
        return SceneObject::Create(name)->AddComponent<Stage>();
    }
};

// These three messages differ only in the type name near their start.
const char* const kRefusedBag = " Bag 单例管理器已释放或未初始化 禁止使用";
const char* const kRefusedSound = " Sound 单例管理器已释放或未初始化 禁止使用";
const char* const kRefusedStage = " Stage 单例管理器已释放或未初始化 禁止使用";

TEST_F(Singletons, EveryAccessBeforeInitializeIsRefusedAndCreatesNothing) {
    struct Case {
        const char* what;
        std::function<bool()> access;  // true when it yielded an instance
        const char* refusal;
    };
    // The placed case also asks Exist, because a component returned by AddComponent need not have
    // become the instance.
    const Case cases[] = {
        {"plain", [] { return Bag::Inst() != nullptr; }, kRefusedBag},
        {"component", [] { return Sound::Inst() != nullptr; }, kRefusedSound},
        {"placed in the scene", [] { return PlaceStage("Placed") != nullptr && Stage::Exist(); },
         kRefusedStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->Clear();
        EXPECT_FALSE(c.access());
        EXPECT_TRUE(capture->Has(LogLevel::Error, c.refusal));
    }
    // The refusal has to come before anything is built: no Bag, no holder object for Sound, and no
    // hook or Awake in the trace.
    EXPECT_EQ(Bag::constructed, 0);
    EXPECT_EQ(SceneObject::Find("[Singleton]Sound"), nullptr);
    EXPECT_EQ(SingletonMgr::Count(), 0);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(Singletons, HooksRunInTheirOrderAroundRegistration) {
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> bag = Bag::Inst();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(Bag::Inst(), bag);
    EXPECT_EQ(Bag::Inst(), bag);
    Sound* sound = Sound::Inst();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Sound::Inst(), sound);

    EXPECT_EQ(Bag::constructed, 1);
    EXPECT_EQ(bag->inits, 1);
    EXPECT_EQ(bag->uses, 3);         // the first access included
    EXPECT_EQ(bag->countAtInit, 0);  // a plain singleton is registered after its hook
    EXPECT_EQ(sound->inits, 1);
    EXPECT_EQ(sound->uses, 2);
    // Bag is the first of the two and Sound itself the second, already counted while its own hook
    // runs.
    EXPECT_EQ(sound->countAtInit, 2);  // a component singleton before it
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Bag.Init", "Sound.Awake", "Sound.Init"}));
    EXPECT_EQ(SingletonMgr::Count(), 2);
}

TEST_F(Singletons, DisposeDisposesEveryoneOnceInCreationOrderThenRefusesAgain) {
    SingletonMgr::Initialize();
    // The shared pointers keep Bag and Box readable after the registry has let go of them. Sound
    // needs no such hold, as its object lives until the frame ends.
    std::shared_ptr<Bag> bag = Bag::Inst();
    Sound* sound = Sound::Inst();
    std::shared_ptr<Box> box = Box::Inst();
    Trace().clear();

    SingletonMgr::Dispose();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"Bag.Dispose", "Sound.Dispose", "Box.Dispose"}));
    EXPECT_EQ(SingletonMgr::Count(), 0);
    // The flag stays set after Dispose has returned, not just while the hooks run.
    EXPECT_TRUE(SingletonMgr::Disposing());
    EXPECT_TRUE(bag->Disposed());
    EXPECT_TRUE(sound->Disposed());
    EXPECT_TRUE(box->Disposed());
    EXPECT_EQ(bag->disposals + sound->disposals + box->disposals, 3);

    capture->Clear();
    EXPECT_EQ(Bag::Inst(), nullptr);
    EXPECT_TRUE(capture->Has(LogLevel::Error, kRefusedBag));
    // The disposed component stays the instance until its object goes at the end of the frame.
    EXPECT_EQ(Sound::Inst(), sound);
    player.StepFrames(1);
    EXPECT_FALSE(Sound::Exist());
    EXPECT_EQ(Sound::Inst(), nullptr);
    EXPECT_TRUE(capture->Has(LogLevel::Error, kRefusedSound));

    // Initialize opens the registry again: new instances.
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> again = Bag::Inst();
    ASSERT_NE(again, nullptr);
    // The old Bag is still held, so its address can't have been reused and the comparison really
    // tells two objects apart.
    EXPECT_NE(again, bag);
    EXPECT_FALSE(again->Disposed());
}

TEST_F(Singletons, AHookThatDisposesALaterSingletonDisposesItOnlyOnce) {
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> bag = Bag::Inst();
    std::shared_ptr<Box> box = Box::Inst();
    // Bag was created first and is disposed first, so its hook disposes Box while the registry
    // still has Box ahead of it.
    bag->onDispose = [] { EXPECT_TRUE(Box::DisposeInst()); };

    SingletonMgr::Dispose();
    // The one call comes from the hook; the registry's own walk must then pass over Box.
    EXPECT_EQ(box->disposals, 1);
    EXPECT_EQ(bag->disposals, 1);
    EXPECT_FALSE(Box::Exist());
}

TEST_F(Singletons, DisposingOneSingletonUnregistersItAndAnswersOnlyOnce) {
    // Having no instance counts as success, even while the registry is still closed.
    EXPECT_TRUE(Bag::DisposeInst());  // no instance
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> bag = Bag::Inst();
    ASSERT_EQ(SingletonMgr::Count(), 1);

    EXPECT_TRUE(Bag::DisposeInst());
    // Disposing an object again answers false and doesn't run its hook a second time, so the count
    // below stays at 1.
    EXPECT_FALSE(bag->Dispose());
    EXPECT_EQ(bag->disposals, 1);
    EXPECT_FALSE(Bag::Exist());
    EXPECT_EQ(SingletonMgr::Count(), 0);
    // While the registry is open, the next access makes a new one.
    EXPECT_NE(Bag::Inst(), bag);
    // The first Bag, and the one that the access just above created.
    EXPECT_EQ(Bag::constructed, 2);
}

TEST_F(Singletons, DisposingAStrayObjectLeavesTheLiveSingletonRegistered) {
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> live = Bag::Inst();
    // Made without Inst, so the registry doesn't know this object although its type is registered.
    auto stray = std::make_shared<Bag>();
    EXPECT_TRUE(stray->Dispose());
    EXPECT_EQ(Bag::Inst(), live);
    EXPECT_FALSE(live->Disposed());
    // Disposal may unregister only the registered object itself. If it went by type, the stray
    // would have removed the live one here.
    EXPECT_EQ(SingletonMgr::Count(), 1);

    Sound* sound = Sound::Inst();
    // Added by hand while an instance exists; it neither replaces that instance nor is registered
    // beside it.
    Sound* straySound = SceneObject::Create("Stray")->AddComponent<Sound>();
    ASSERT_NE(straySound, sound);
    EXPECT_TRUE(straySound->Dispose());
    player.StepFrames(1);  // the stray's object is destroyed
    EXPECT_EQ(SceneObject::Find("Stray"), nullptr);
    EXPECT_EQ(Sound::Inst(), sound);
    EXPECT_FALSE(sound->Disposed());
    // The live Bag and the live Sound.
    EXPECT_EQ(SingletonMgr::Count(), 2);
}

TEST_F(Singletons, AComponentSingletonLivesOnAHiddenPersistentObject) {
    SingletonMgr::Initialize();
    Sound* sound = Sound::Inst();
    ASSERT_NE(sound, nullptr);
    SceneObject* holder = sound->sceneObject();
    EXPECT_EQ(holder->name(), "[Singleton]Sound");
    // This mark is what carries the holder through the scene load below.
    EXPECT_TRUE(holder->isKeptAcrossLoads());
    EXPECT_EQ(holder->hideFlags(), engine::HideFlags::HideAndDontSave);

    engine::SceneManager::LoadScene("Next");
    // The load gets a frame to take effect before the instance is checked again.
    player.StepFrames(1);
    EXPECT_EQ(Sound::Inst(), sound);
}

TEST_F(Singletons, ADisposedComponentSingletonIsGoneAfterTheFrameAndMadeAnew) {
    SingletonMgr::Initialize();
    Sound* sound = Sound::Inst();
    // Turns null once the component is destroyed, whereas the raw pointer can't be asked.
    engine::Ref<Sound> first(sound);
    EXPECT_TRUE(Sound::DisposeInst());
    // Until the frame ends, access still returns the disposed component, and the registry still
    // counts it.
    EXPECT_EQ(Sound::Inst(), sound);
    EXPECT_EQ(SingletonMgr::Count(), 1);

    player.StepFrames(1);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(SingletonMgr::Count(), 0);
    EXPECT_EQ(capture->Count(LogLevel::Error), 0u);  // disposed first: no complaint
    Sound* second = Sound::Inst();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SingletonMgr::Count(), 1);
}

TEST_F(Singletons, DestroyingAComponentSingletonsObjectDirectlyIsReportedAndUnregisters) {
    SingletonMgr::Initialize();
    Sound* sound = Sound::Inst();
    // Destroys the holder without disposing the singleton first. It is still unregistered, but a
    // single error line names the object and the two calls meant for this purpose.
    engine::Object::Destroy(sound->sceneObject());
    player.StepFrames(1);
    EXPECT_FALSE(Sound::Exist());
    EXPECT_EQ(SingletonMgr::Count(), 0);
    ASSERT_EQ(capture->Count(LogLevel::Error), 1u);
    const engine::LogRecord line = capture->Records().back();
    EXPECT_NE(line.text.find("[Singleton]Sound"), std::string::npos);
    EXPECT_NE(line.text.find("Dispose"), std::string::npos);
    EXPECT_NE(line.text.find("DisposeInst"), std::string::npos);
}

TEST_F(Singletons, ASceneSingletonBecomesTheInstanceWhereItIsPlaced) {
    SingletonMgr::Initialize();
    Stage* stage = PlaceStage("Stage Root");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(Stage::Inst(), stage);
    // The object was created as "Stage Root"; becoming the instance renames it.
    EXPECT_EQ(stage->sceneObject()->name(), "[Singleton]Stage");
    EXPECT_TRUE(stage->sceneObject()->isKeptAcrossLoads());
    // Unlike the holder made for Sound, a placed object isn't hidden.
    EXPECT_EQ(stage->sceneObject()->hideFlags(), engine::HideFlags::None);
    // The 1 is Stage itself, which like Sound is registered before its init hook runs.
    EXPECT_EQ(stage->countAtInit, 1);
    EXPECT_EQ(SingletonMgr::Count(), 1);
}

TEST_F(Singletons, ASecondPlacedSceneSingletonDestroysItsOwnObject) {
    SingletonMgr::Initialize();
    Stage* first = PlaceStage("First");
    Stage* second = PlaceStage("Second");
    EXPECT_TRUE(capture->Has(LogLevel::Error, "Stage是单例组件，不能在场景中存在多个"));
    // The second component is turned away before its init hook. It can still be read on the next
    // line, because its object goes only at the end of the frame.
    EXPECT_EQ(second->inits, 0);
    player.StepFrames(1);
    EXPECT_EQ(SceneObject::Find("Second"), nullptr);
    EXPECT_EQ(Stage::Inst(), first);
    EXPECT_EQ(SingletonMgr::Count(), 1);
}

TEST_F(Singletons, ASceneSingletonIsNeverCreatedByAccess) {
    SingletonMgr::Initialize();
    // The registry is open, so the null comes from the kind of singleton and not from a closed
    // registry.
    EXPECT_EQ(Stage::Inst(), nullptr);
    EXPECT_TRUE(capture->Has(LogLevel::Error,
                             " Stage g_inst == null 这个是MonoSceneSingleton "
                             "需要自己创建对象的单例 不会自动创建"));
    EXPECT_EQ(SingletonMgr::Count(), 0);
}

TEST_F(Singletons, ComponentSingletonsRefuseOutsidePlay) {
    // Opened first, so that the refusals below come from the play state alone.
    SingletonMgr::Initialize();
    engine::Application::SetIsPlaying(false);
    struct Case {
        const char* what;
        std::function<bool()> access;
    };
    const Case cases[] = {
        {"created on access", [] { return Sound::Inst() != nullptr; }},
        {"placed in a scene", [] { return Stage::Inst() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->Clear();
        EXPECT_FALSE(c.access());
        EXPECT_TRUE(capture->Has(LogLevel::Error, "非运行时 禁止调用"));
    }
    EXPECT_EQ(SceneObject::Find("[Singleton]Sound"), nullptr);
}

TEST_F(Singletons, AfterTheQuitNeitherInitializeNorDisposeChangesAnything) {
    SingletonMgr::Initialize();
    std::shared_ptr<Bag> bag = Bag::Inst();
    // From here on the registry is frozen: Dispose leaves Bag alive and counted and doesn't even
    // set its flag, and Initialize only writes a line.
    engine::Application::Quit();
    EXPECT_TRUE(SingletonMgr::IsQuitting());

    SingletonMgr::Dispose();
    EXPECT_FALSE(bag->Disposed());
    EXPECT_EQ(SingletonMgr::Count(), 1);
    EXPECT_FALSE(SingletonMgr::Disposing());

    capture->Clear();
    SingletonMgr::Initialize();
    // An information line and not an error, unlike the refusals on access.
    EXPECT_TRUE(capture->Has(LogLevel::Info, "正在退出游戏 禁止初始化"));
    // Component singletons refuse while quitting: the game counts as no longer playing.
    EXPECT_EQ(Sound::Inst(), nullptr);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "非运行时 禁止调用"));
}

}  // namespace
