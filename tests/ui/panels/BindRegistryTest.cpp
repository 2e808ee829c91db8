// The registry of generated UI classes: building its maps from the game's records, its duplicate
// rules, every lookup's failure text, refusal and reset, and the class handles of the records.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PanelsTestSupport.h"
#include "engine/core/TypeInfo.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/UIBindVo.h"
#include "ui/panels/UIType.h"

namespace registrytest {

// Generated classes as the code generator writes them: a generated base per class, the game's
// class below it.
class MainPanelBase : public LumoFramework::BasePanel {};
// The game's class is the one to be created and looked up; the generated base only stands between
// it and the framework's base.
class MainPanel : public MainPanelBase {};
class ShopPanelBase : public LumoFramework::BasePanel {};
class ShopPanel : public ShopPanelBase {};
class ItemView : public LumoFramework::BaseView {};
class Badge : public LumoFramework::BaseComponent {};
// Registered as a type but put in no record, for the lookup of a class that the registry doesn't
// know.
class UnlistedPanel : public LumoFramework::BasePanel {};

}  // namespace registrytest

// The name given here is the qualified name that `TypeInfo::Find` takes. The parent has to match
// the C++ base.
STG_REGISTER_TYPE(registrytest::MainPanelBase, LumoFramework::BasePanel, "tests.MainPanelBase");
STG_REGISTER_TYPE(registrytest::MainPanel, registrytest::MainPanelBase, "tests.MainPanel");
STG_REGISTER_TYPE(registrytest::ShopPanelBase, LumoFramework::BasePanel, "tests.ShopPanelBase");
STG_REGISTER_TYPE(registrytest::ShopPanel, registrytest::ShopPanelBase, "tests.ShopPanel");
STG_REGISTER_TYPE(registrytest::ItemView, LumoFramework::BaseView, "tests.ItemView");
STG_REGISTER_TYPE(registrytest::Badge, LumoFramework::BaseComponent, "tests.Badge");
STG_REGISTER_TYPE(registrytest::UnlistedPanel, LumoFramework::BasePanel, "tests.UnlistedPanel");

namespace registrytest {
namespace {

using namespace LumoFramework;
using panelstest::Lines;

// The template arguments are the framework base, the generated base and the class to create, the
// last being the key for lookups by class. The function arguments are package and resource name,
// the key for lookups by path.
UIBindVo MainRecord() {
    return UIBindVo::Of<BasePanel, MainPanelBase, MainPanel>("Main", "MainPanel");
}
UIBindVo ShopRecord() {
    return UIBindVo::Of<BasePanel, ShopPanelBase, ShopPanel>("Shop", "ShopPanel");
}
// A class without a generated base stands in both places.
UIBindVo ItemRecord() {
    return UIBindVo::Of<BaseView, ItemView, ItemView>("Main", "ItemView");
}
UIBindVo BadgeRecord() {
    return UIBindVo::Of<BaseComponent, Badge, Badge>("Common", "Badge");
}

class BindRegistryTest : public panelstest::PanelsTest {
protected:
    // Installs a record function that counts its calls from now on.
    void Records(std::vector<UIBindVo> records) {
        // Starts the count anew, so `calls` covers just the function installed last.
        calls = 0;
        // The records are copied into the function, which can therefore be called long after the
        // caller's list is gone. It also holds the fixture, for the counter.
        UIBindHelper::SetInternalGameGetUIBindVoFunc([this, records] {
            ++calls;
            return records;
        });
    }

    int calls = 0;
};

TEST_F(BindRegistryTest, EveryRecordIsFoundByPathByClassAndPanelsByName) {
    Records({MainRecord(), ShopRecord(), ItemRecord(), BadgeRecord()});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    EXPECT_TRUE(UIBindHelper::IsInit());
    // The registry asks for the records once and answers later lookups from its own maps.
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "MainPanel"), MainRecord());
    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "ItemView"), ItemRecord());
    EXPECT_EQ(UIBindHelper::GetBindVoByType<ShopPanel>(), ShopRecord());
    EXPECT_EQ(UIBindHelper::GetBindVoByType(UIType::Of<Badge>()), BadgeRecord());
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), MainRecord());
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("ShopPanel"), ShopRecord());
    EXPECT_EQ(Errors(), Lines{});
}

// A clash is settled differently by each map: by path the first record stays and the clash is
// logged, by panel name the later one wins. By class there is no clash, as the two records create
// different classes.
TEST_F(BindRegistryTest, TwoRecordsOfOneTemplateKeepTheFirstByPathAndTheLaterByPanelName) {
    const UIBindVo first = UIBindVo::Of<BasePanel, MainPanelBase, MainPanel>("Main", "MainPanel");
    const UIBindVo second = UIBindVo::Of<BasePanel, ShopPanelBase, ShopPanel>("Main", "MainPanel");
    Records({first, second});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    // Exactly one line, although the panel name clashes as well; that replacement is silent.
    EXPECT_EQ(Errors(), Lines{"重复资源 请检查 Main MainPanel"});

    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "MainPanel"), first);
    EXPECT_EQ(UIBindHelper::GetBindVoByType<MainPanel>(), first);
    EXPECT_EQ(UIBindHelper::GetBindVoByType<ShopPanel>(), second);
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), second);
}

TEST_F(BindRegistryTest, ALaterRecordOfTheSameClassReplacesTheEarlierByClass) {
    // Same class, but another package and resource, so the paths don't clash and both stay
    // reachable by path.
    const UIBindVo other = UIBindVo::Of<BasePanel, MainPanelBase, MainPanel>("Other", "MainAlt");
    Records({MainRecord(), other});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    // By class the later record wins, with no message, as the empty error list below confirms.
    EXPECT_EQ(UIBindHelper::GetBindVoByType<MainPanel>(), other);
    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "MainPanel"), MainRecord());
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(BindRegistryTest, OnlyPanelsAreFoundByPanelName) {
    // A view whose resource name is a panel's does not take the panel's place.
    const UIBindVo view = UIBindVo::Of<BaseView, ItemView, ItemView>("Other", "MainPanel");
    // The view comes after the panel on purpose: the later record wins by panel name, so a view
    // let into that map would replace the panel here.
    Records({MainRecord(), view, ItemRecord()});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), MainRecord());
    log->Clear();
    // The view is in the registry, as other lookups would show, but its name isn't in the panel
    // map.
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("ItemView"), std::nullopt);
    EXPECT_EQ(Errors(), Lines{"未获取到这个包信息 请检查  ItemView"});
}

TEST_F(BindRegistryTest, EveryLookupFailureLogsItsTextAndGivesNone) {
    // One package, `Main`, so that an unknown package and an unknown resource inside a known one
    // can be told apart by their texts.
    Records({MainRecord(), ItemRecord()});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    // `error` is the whole text expected, spacing included. Some of the texts have two spaces
    // before the name.
    const struct {
        const char* lookup;
        std::function<std::optional<UIBindVo>()> call;
        const char* error;
    } cases[] = {
        {"empty package", [] { return UIBindHelper::GetBindVoByPath("", "MainPanel"); },
         "空名称 无法取到这个包信息 请检查"},
        {"empty resource", [] { return UIBindHelper::GetBindVoByPath("Main", ""); },
         "空名称 无法取到这个包信息 请检查"},
        {"unknown package", [] { return UIBindHelper::GetBindVoByPath("Nope", "MainPanel"); },
         "不存在这个包信息 请检查 Nope"},
        {"unknown resource", [] { return UIBindHelper::GetBindVoByPath("Main", "Nope"); },
         "未获取到这个包信息 请检查  Main Nope"},
        {"no class", [] { return UIBindHelper::GetBindVoByType(UIType()); },
         "空 无法取到这个包信息 请检查"},
        {"unlisted class", [] { return UIBindHelper::GetBindVoByType<UnlistedPanel>(); },
         "未获取到这个UI包信息 请检查  UnlistedPanel"},
        {"empty panel name", [] { return UIBindHelper::GetBindVoByPanelName(""); },
         "空名称 无法取到这个包信息 请检查"},
        {"unknown panel", [] { return UIBindHelper::GetBindVoByPanelName("Nope"); },
         "未获取到这个包信息 请检查  Nope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup);
        // The list is compared as a whole, so each row must start with an empty log and add
        // exactly one line.
        log->Clear();
        EXPECT_EQ(c.call(), std::nullopt);
        EXPECT_EQ(Errors(), Lines{c.error});
    }
    // Nothing was touched by the failures.
    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "MainPanel"), MainRecord());
}

TEST_F(BindRegistryTest, ASecondInitAllBindIsRefusedUntilReset) {
    Records({MainRecord()});
    ASSERT_TRUE(UIBindHelper::InitAllBind());
    // Replaces the function while the registry is in use. The maps stay as they are until the next
    // successful `InitAllBind`.
    Records({ShopRecord()});

    EXPECT_FALSE(UIBindHelper::InitAllBind());
    EXPECT_EQ(Errors(), Lines{"已经初始化过了 请检查"});
    // The refusal comes before the record function is called, so the new records are never
    // fetched.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(UIBindHelper::IsInit());
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), MainRecord());

    // Empties the maps but keeps the installed function, which is why `InitAllBind` below works
    // without another `Records` call.
    UIBindHelper::Reset();
    EXPECT_FALSE(UIBindHelper::IsInit());
    log->Clear();
    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "MainPanel"), std::nullopt);
    EXPECT_EQ(UIBindHelper::GetBindVoByType<MainPanel>(), std::nullopt);
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), std::nullopt);
    // One line per lookup, in the order of the three calls. By path the package is already
    // missing, so the text names only `Main`.
    EXPECT_EQ(Errors(),
              (Lines{"不存在这个包信息 请检查 Main", "未获取到这个UI包信息 请检查  MainPanel",
                     "未获取到这个包信息 请检查  MainPanel"}));

    ASSERT_TRUE(UIBindHelper::InitAllBind());
    EXPECT_EQ(calls, 1);
    // The records are those of the function installed before the reset, now fetched for the first
    // time.
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("ShopPanel"), ShopRecord());
}

TEST_F(BindRegistryTest, AFailedInitAllBindLogsAndMayBeRetried) {
    // Each row installs its own faulty source on a cleared registry. The first installs nothing,
    // which makes the absent function the fault.
    const struct {
        const char* name;
        std::function<void()> install;
        const char* error;
    } cases[] = {
        {"no function", [] {}, "使用非反射注册绑定 但是方法未实现 请检查"},
        {"no records",
         [] {
             UIBindHelper::SetInternalGameGetUIBindVoFunc([] { return std::vector<UIBindVo>{}; });
         },
         "没有找到绑定信息 或者 没有绑定信息 请检查"},
        {"a function that throws",
         [] {
             // The exception doesn't leave `InitAllBind`; its text becomes the end of the logged
             // line.
             UIBindHelper::SetInternalGameGetUIBindVoFunc(
                 []() -> std::vector<UIBindVo> { throw std::runtime_error("no table"); });
         },
         "the UI bind record function failed: no table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before ended with a working registry and function. Left in place, they would
        // have this `InitAllBind` refused as a second one.
        ClearRegistry();
        log->Clear();
        c.install();
        EXPECT_FALSE(UIBindHelper::InitAllBind());
        EXPECT_EQ(Errors(), Lines{c.error});
        // A failed attempt must not mark the registry as initialised, or the retry below would be
        // refused.
        EXPECT_FALSE(UIBindHelper::IsInit());

        Records({MainRecord()});
        EXPECT_TRUE(UIBindHelper::InitAllBind());
        EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), MainRecord());
    }
}

TEST_F(BindRegistryTest, RecordsWithoutAClassAreSkippedAndNamelessOnesReachedOnlyByClass) {
    // Starts as a valid record and loses its class; the new resource name lets the log and the
    // lookup below tell it from the real `MainRecord`.
    UIBindVo classless = MainRecord();
    classless.CreatorType = UIType();
    classless.ResName = "Ghost";
    // Still has a package but no resource name, while the badge has neither. Both lack a full
    // path.
    const UIBindVo namelessView = UIBindVo::Of<BaseView, ItemView, ItemView>("Main", "");
    const UIBindVo namelessBadge = UIBindVo::Of<BaseComponent, Badge, Badge>("", "");
    // The faulty records come first, so a skip that ended the whole build would lose `MainRecord`
    // too.
    Records({classless, namelessView, namelessBadge, MainRecord()});

    ASSERT_TRUE(UIBindHelper::InitAllBind());
    // One line for the classless record, and no false duplicate for the two nameless ones.
    EXPECT_EQ(Errors(), Lines{"UIBindVo without CreatorType skipped: Main Ghost"});
    // A record without a name is still kept by class, as its class is all that this map needs.
    EXPECT_EQ(UIBindHelper::GetBindVoByType<ItemView>(), namelessView);
    EXPECT_EQ(UIBindHelper::GetBindVoByType<Badge>(), namelessBadge);
    EXPECT_EQ(UIBindHelper::GetBindVoByPanelName("MainPanel"), MainRecord());
    log->Clear();
    EXPECT_EQ(UIBindHelper::GetBindVoByPath("Main", "Ghost"), std::nullopt);
    // The text is the one for a known package, since `Main` holds `MainPanel`. Only the skipped
    // resource is missing.
    EXPECT_EQ(Errors(), Lines{"未获取到这个包信息 请检查  Main Ghost"});
}

TEST_F(BindRegistryTest, AClassHandleNamesItsClassAndCreatesIt) {
    const UIType main = UIType::Of<MainPanel>();
    // The handle gives both forms of the registered name: the full one and the part after the last
    // dot.
    EXPECT_EQ(main.qualifiedName(), "tests.MainPanel");
    EXPECT_EQ(main.name(), "MainPanel");
    EXPECT_EQ(main.info(), engine::TypeInfo::Of<MainPanel>());
    // Handles compare by the type they stand for, so one found by name equals one made from the
    // C++ class.
    EXPECT_EQ(main, UIType(engine::TypeInfo::Find("tests.MainPanel")));
    EXPECT_NE(main, UIType::Of<ShopPanel>());
    EXPECT_TRUE(UIBindHelper::BasePanelType() == UIType::Of<BasePanel>());

    const std::unique_ptr<UIBase> created = main.Create();
    ASSERT_NE(created, nullptr);
    // `Create` returns the framework's base type, so the cast is what proves that the game's class
    // was made.
    EXPECT_NE(dynamic_cast<MainPanel*>(created.get()), nullptr);
    EXPECT_EQ(Errors(), Lines{});

    // The framework bases cannot be created, and no class makes nothing.
    EXPECT_EQ(UIType::Of<BasePanel>().Create(), nullptr);
    EXPECT_EQ(UIType().Create(), nullptr);
    // One error for each of the two failed creations; the list was still empty before them.
    EXPECT_EQ(Errors().size(), 2u);
}

}  // namespace
}  // namespace registrytest
