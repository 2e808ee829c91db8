#pragma once
// The bridge's lazy plain singleton: usable at any time, with no start-up call.
//
// The instance is made with T's parameterless constructor on first access and lives to the end
// of the process. A function-local static makes the first access safe from any thread (two
// threads never each build one).

namespace NeboZenkoSDK_Common {

template <class T>
class Singleton {
public:
    static T& instance() {
        static T* s_instance = new T();  // never destroyed: callers may log during static teardown
        return *s_instance;
    }

protected:
    Singleton() = default;
};

}  // namespace NeboZenkoSDK_Common
