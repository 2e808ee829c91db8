#pragma once
// Tip and dialog hooks of the editor tools. In the game they show, log and call nothing, the
// callbacks included.

#include <functional>
#include <string_view>

namespace engine {
class Object;
}

namespace LumoFramework {

class NeboTipsHelper {
public:
    NeboTipsHelper() = delete;

    static void Show(std::string_view /*content*/) {}
    static void ShowError(std::string_view /*message*/) {}
    template <class T>
    static void ShowError(const T& /*message*/) {}
    static void ShowErrorContext(const engine::Object* /*context*/, std::string_view /*message*/) {}
    template <class T>
    static void ShowErrorContext(const engine::Object* /*context*/, const T& /*message*/) {}
    static void CallBack(std::string_view /*content*/, const std::function<void()>& /*okCallBack*/,
                         const std::function<void()>& /*cancelCallBack*/) {}
    static void CallBackOk(std::string_view /*content*/,
                           const std::function<void()>& /*okCallBack*/,
                           const std::function<void()>& /*cancelCallBack*/) {}
};

}  // namespace LumoFramework
