#pragma once
// The two ways work from another thread enters the main thread: posted work, and text messages
// for a named method of a named scene object (the engine's send-message facility).
//
// Both are safe from any thread. Nothing runs at the call: the frame loop takes the queued work
// and messages at the start of its next frame, in the order they were queued, and runs them on
// the main thread.

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Runs `work` on the main thread at the start of the next frame.
void PostToMainThread(std::function<void()> work);

// Queues `text` for the method `methodName` of the scene object named `objectName`. The frame
// loop delivers it; a missing object or method is logged there and the text dropped.
void SendMessageToObject(std::string objectName, std::string methodName, std::string text);

struct QueuedMessage {
    std::string objectName;
    std::string methodName;
    std::string text;
};

namespace detail {
// For the frame loop: takes everything queued so far, oldest first.
std::vector<std::function<void()>> TakePostedWork();
std::vector<QueuedMessage> TakeQueuedMessages();
// True if anything waits; cheap, for idle loops.
bool HasQueuedWork();
}  // namespace detail

}  // namespace engine
