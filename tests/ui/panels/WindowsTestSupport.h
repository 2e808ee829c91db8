#pragma once
// Test windows of both kinds, whose options and handlers a test sets and whose steps go to the
// trace as "<resource name>.<step>", and the fixture that makes them by hand: a UI object bound
// to a fresh scene object with its component table, as the factory binds one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "PanelsTestSupport.h"
#include "engine/async/Task.h"
#include "engine/core/SceneObject.h"
#include "foundation/Singleton.h"
#include "tests/support/Trace.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/UIBindCDETable.h"

namespace windowstest {

using namespace LumoFramework;
using stg_test::TakeTrace;
using stg_test::Trace;

// Kind is BasePanel or BaseView.
template <class Kind>
class TestWindow : public Kind {
public:
    EWindowOption options = EWindowOption::None;
    // Replaces the parameterless handler (default: succeeds).
    std::function<engine::Task<bool>()> onOpen;

    EWindowOption WindowOption() const override { return options; }

    void Record(const std::string& step) const {
        Trace().push_back(this->UIResName() + "." + step);
    }

protected:
    engine::Task<bool> OnOpen() override {
        Record("open");
        if (onOpen) co_return co_await onOpen();
        co_return true;
    }
    engine::Task<bool> OnOpen(ParamVo* param) override {
        Record("open(param)");
        if (param == nullptr) throw std::runtime_error("no parameters");
        co_return true;
    }
    engine::Task<void> OnOpenTween() override {
        Record("open tween");
        co_return;
    }
    engine::Task<void> OnCloseTween() override {
        Record("close tween");
        co_return;
    }
    void OnClose() override { Record("close"); }
};

using TestView = TestWindow<BaseView>;
using TestPanel = TestWindow<BasePanel>;

// A window with one typed form; its handler succeeds unless told to throw.
template <class Kind>
class IntWindow : public TestWindow<Kind>, public ILumoOpen<std::int32_t> {
public:
    bool throwInTyped = false;

protected:
    engine::Task<bool> OnOpen(std::int32_t value) override {
        this->Record("open(" + std::to_string(value) + ")");
        if (throwInTyped) throw std::runtime_error("typed failed");
        co_return true;
    }
    using TestWindow<Kind>::OnOpen;
};

class WindowsTest : public panelstest::PanelsTest {
protected:
    WindowsTest() { SingletonMgr::Initialize(); }
    ~WindowsTest() override { SingletonMgr::Dispose(); }

    // A UI object of class T bound to a new scene object named `resName` (under `parent`).
    template <class T>
    T* Make(const std::string& resName, engine::Transform* parent = nullptr) {
        engine::SceneObject* object = engine::SceneObject::CreateUI(resName, parent);
        auto* table = object->AddComponent<UIBindCDETable>();
        table->PkgName = "Test";
        table->ResName = resName;
        auto ui = std::make_unique<T>();
        T* raw = ui.get();
        table->KeepUIBase(std::move(ui));
        UIBindVo vo;
        vo.PkgName = "Test";
        vo.ResName = resName;
        EXPECT_TRUE(raw->InitUIBase(vo, object));
        return raw;
    }

    // Steps frames until the task has completed (at most 100), then yields its result.
    template <class T>
    T Finish(engine::Task<T>& task) {
        for (int frame = 0; frame < 100 && !task.IsCompleted(); ++frame) player.StepFrames(1);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
};

}  // namespace windowstest
