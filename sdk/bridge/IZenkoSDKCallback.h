#pragma once
// What the callback registry stores and the receive dispatch calls.
//
// A callback object receives the answers of one or more SDK calls. The protobuf path delivers
// messages (IZenkoSDKCallback<PbMessage>, always a google::protobuf::Any on the receive path);
// the JSON path delivers any values (IZenkoSDKCallback<JsonAOT::Json>). The registry owns its
// callbacks through shared pointers, because one object may stand under many callback ids.

#include <functional>
#include <memory>

#include <google/protobuf/message.h>

#include "sdk/bridge/JsonFields.h"

namespace NeboZenkoSDK_Common {

// The interface of every generated message class.
using PbMessage = google::protobuf::Message;

template <class T>
class IZenkoSDKCallback {
public:
    virtual ~IZenkoSDKCallback() = default;

    virtual void onCommonResult(const T& result) = 0;
    virtual void onCommonResultStable(const T& result) = 0;
};

using JsonCallback = std::shared_ptr<IZenkoSDKCallback<JsonAOT::Json>>;
using PBCallback = std::shared_ptr<IZenkoSDKCallback<PbMessage>>;

// An action of the JSON path's tables: delivers a value to a callback.
using CallbackAction =
    std::function<void(IZenkoSDKCallback<JsonAOT::Json>& callback, const JsonAOT::Json& param)>;
// An action of the protobuf receive dispatch: delivers a message, or none, to a callback.
using CallbackActionPB =
    std::function<void(IZenkoSDKCallback<PbMessage>& callback, const PbMessage* param)>;

}  // namespace NeboZenkoSDK_Common
