#pragma once
// What a platform transport of the message manager implements: a life cycle and one send.
//
// A transport hands one text to the native side and returns the native side's synchronous
// answer (which may be empty). A send that cannot reach the native side throws TransportError;
// the adapter's CallApi logs it and answers none, so a failed send never throws into the game.

#include <stdexcept>
#include <string>
#include <string_view>

namespace NeboZenkoSDK::ZenkoSDK::Message::Interface {

class ILifecycle {
public:
    virtual ~ILifecycle() = default;

    virtual void InitOnce() = 0;
    virtual void DisInit() = 0;
    // Called by the message manager once per frame.
    virtual void Update() = 0;
};

class IMessage : public ILifecycle {
public:
    // Sends `data` and returns the synchronous answer; throws TransportError when the native
    // side cannot be reached or fails.
    virtual std::string OnSendMessage(std::string_view data) = 0;
};

// A send that did not reach the native side, or that the native side failed. The message says
// what failed, never the text that was sent.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace NeboZenkoSDK::ZenkoSDK::Message::Interface
