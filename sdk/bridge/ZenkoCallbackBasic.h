#pragma once
// Callback objects: each wraps one or two caller-supplied actions and adapts the value it is
// given to the type the action expects.
//
//   ZenkoCallbackBasicProto<C>  protobuf path; acts only when the delivered google.protobuf.Any
//                               unpacks to C. The receive dispatch delivers every answer twice
//                               (the whole Result, then the packed result message), so a callback
//                               typed for Result acts on the first delivery, one typed for the
//                               result message on the second, and the other delivery only warns.
//   ZenkoCallbackBasicIMessage  protobuf path; acts on every delivery with the message as given.
//   ZenkoCallbackBasic<C>       JSON path; converts whatever value it is given to C.
//
//     auto login = std::make_shared<ZenkoCallbackBasicProto<RestLoginData>>(
//         [](const RestLoginData* data) { ShowUser(data->userinfo()); });
//     pool.AddCallback<RestLoginData>(login);
//
// An action that was never set is skipped. Every line is logged through ZenkoSDKToolKit at
// Debug level unless Warning is named, and shows SDK data in its log form.

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include <google/protobuf/any.pb.h>

#include "sdk/bridge/IZenkoSDKCallback.h"
#include "sdk/bridge/JsonUtils.h"
#include "sdk/bridge/ZenkoLogFormUtil.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"
#include "sdk/bridge/ZenkoTypeName.h"
#include "sdk/schema/MessageParse.h"

namespace NeboZenkoSDK_Common {

// ---- Protobuf path, typed -----------------------------------------------------------------

template <class C>
requires std::derived_from<C, PbMessage> &&(!std::is_abstract_v<C>)class ZenkoCallbackBasicProto
    : public IZenkoSDKCallback<PbMessage> {
public:
    // Gets the unpacked message, or none where the operation says so. The message lives for the
    // call only; copy it to keep it.
    using CommonResultAction = std::function<void(const C* result)>;

    ZenkoCallbackBasicProto() = default;
    explicit ZenkoCallbackBasicProto(CommonResultAction common, CommonResultAction stable = {})
        : commonFunc(std::move(common)), commonFuncStable(std::move(stable)) {}

    // Runs commonFunc with `result` unpacked as C; an Any of another type, or a message that is
    // not an Any, only logs a warning.
    void onCommonResult(const PbMessage& result) override {
        Log("common callback for type :" + ZenkoTypeName<C>());
        Log("result type :" + result.GetDescriptor()->full_name());
        const auto* any = dynamic_cast<const google::protobuf::Any*>(&result);
        if (any == nullptr) {
            Warn("result as any is null");
            return;
        }
        const std::optional<C> unpacked = sdk::schema::Unpack<C>(*any);
        if (!unpacked) {
            Warn("common result of Callback Basic Proto failed to unpack, return null");
            return;
        }
        Log("unpacked result in ZenkoCallbackBasicProto");
        Log("NeboZenkoSDKCommon real_result:" + ZenkoLogFormUtil::OfMessage(*unpacked));
        if (commonFunc) commonFunc(&*unpacked);
    }

    // Runs commonFuncStable with `result` unpacked as C, or with none when it does not unpack.
    void onCommonResultStable(const PbMessage& result) override {
        Log("stable common callback for type C: " + ZenkoTypeName<C>());
        std::optional<C> unpacked;
        if (const auto* any = dynamic_cast<const google::protobuf::Any*>(&result)) {
            unpacked = sdk::schema::Unpack<C>(*any);
        }
        if (commonFuncStable) commonFuncStable(unpacked ? &*unpacked : nullptr);
    }

    CommonResultAction commonFunc;
    CommonResultAction commonFuncStable;

private:
    static void Log(const std::string& text) { ZenkoSDKToolKit::ZenkoLog(text, ELogLevel::Debug); }
    static void Warn(const std::string& text) {
        ZenkoSDKToolKit::ZenkoLog(text, ELogLevel::Warning);
    }
};

// ---- Protobuf path, untyped ---------------------------------------------------------------

class ZenkoCallbackBasicIMessage : public IZenkoSDKCallback<PbMessage> {
public:
    // Gets the delivered message unchanged (on the receive path, the Any itself).
    using CommonResultAction = std::function<void(const PbMessage& result)>;

    ZenkoCallbackBasicIMessage() = default;
    explicit ZenkoCallbackBasicIMessage(CommonResultAction common, CommonResultAction stable = {})
        : commonFunc(std::move(common)), commonFuncStable(std::move(stable)) {}

    void onCommonResult(const PbMessage& result) override;
    void onCommonResultStable(const PbMessage& result) override;

    CommonResultAction commonFunc;
    CommonResultAction commonFuncStable;
};

// ---- JSON path ----------------------------------------------------------------------------

namespace detail {

template <class C>
std::string EnumOrNumberText(const C& value) {
    if constexpr (std::is_enum_v<C>) {
        return EnumText(value);
    } else {
        return JsonAOT::detail::NumberText(value);
    }
}

// How a typed value shows in the callbacks' log lines: bools as true or false, numbers as
// themselves, any values as their JSON (in their log form), records by their type name. A bare
// text shows only its size: nothing tells whether it is a credential (the token-update callback
// receives the token itself), so it is treated as one.
inline std::string TextBySize(std::size_t size) {
    return "[text of " + std::to_string(size) + " bytes]";
}

template <class C>
std::string CallbackTextForm(const C& value) {
    namespace jd = JsonAOT::detail;
    if constexpr (jd::AnyValue<C>) {
        return value.is_string()
                   ? TextBySize(value.template get_ref<const std::string&>().size())
                   : value.dump(-1, ' ', false, JsonAOT::Json::error_handler_t::replace);
    } else if constexpr (jd::Bool<C>) {
        return value ? "true" : "false";
    } else if constexpr (jd::Char<C>) {
        return std::string(1, value);
    } else if constexpr (jd::Text<C>) {
        return TextBySize(value.size());
    } else if constexpr (jd::Number<C>) {
        return EnumOrNumberText(value);
    } else {
        return jd::TypeName<C>();
    }
}

// The value's JSON text read back as a C by the JSON helper. Throws JsonAOT::JsonReadError when
// it does not read as one.
template <class C>
C ConvertByJson(const JsonAOT::Json& value) {
    std::optional<C> read =
        JsonAOT::JsonUtils::JsonToObject<C>(JsonAOT::JsonUtils::ObjectToJson(value));
    if (read) return std::move(*read);
    if constexpr (JsonAOT::detail::AnyValue<C>) {
        return C{};  // nothing read: the none value
    } else {
        throw JsonAOT::JsonReadError("the value does not read as " +
                                     JsonAOT::detail::TypeName<C>());
    }
}

// The standard value conversion: bools, numbers and texts convert between each other (a
// number is true when it is not zero, a bool is the number 1 or 0); an any value is taken as
// it is. Throws JsonAOT::JsonReadError for anything else.
template <class C>
C ConvertValue(const JsonAOT::Json& value) {
    namespace jd = JsonAOT::detail;
    if constexpr (jd::AnyValue<C>) {
        return value;
    } else {
        if constexpr (jd::Scalar<C>) {
            C out{};
            std::string error;
            if (value.is_boolean()) {
                const bool b = value.template get<bool>();
                if constexpr (jd::Bool<C>) {
                    return b;
                } else if constexpr (jd::Number<C> && !std::is_enum_v<C>) {
                    return static_cast<C>(b ? 1 : 0);
                } else if constexpr (jd::Text<C>) {
                    return b ? "true" : "false";
                }
            } else if (value.is_number()) {
                if constexpr (jd::Bool<C>) {
                    return value.template get<double>() != 0.0;
                } else if (jd::ParseText(jd::TokenText(value), out, error)) {
                    return out;
                }
            } else if (value.is_string() && jd::ParseText(jd::TokenText(value), out, error)) {
                return out;
            }
        }
        throw JsonAOT::JsonReadError("the value cannot be converted to " + jd::TypeName<C>());
    }
}

}  // namespace detail

template <class C>
class ZenkoCallbackBasic : public IZenkoSDKCallback<JsonAOT::Json> {
public:
    using CommonResultAction = std::function<void(const C& result)>;

    ZenkoCallbackBasic() = default;
    explicit ZenkoCallbackBasic(CommonResultAction common, CommonResultAction stable = {})
        : commonFunc(std::move(common)), commonFuncStable(std::move(stable)) {}

    // Converts `result` by its JSON text; throws JsonAOT::JsonReadError when it does not fit C.
    void onCommonResult(const JsonAOT::Json& result) override {
        Log("common callback:" + detail::CallbackTextForm(result));
        C value = detail::ConvertByJson<C>(result);
        if (commonFunc) commonFunc(value);
    }

    // Converts `result` by the standard value conversion; throws JsonAOT::JsonReadError when it
    // does not fit C.
    void onCommonResultStable(const JsonAOT::Json& result) override {
        Log("common callback:" + detail::CallbackTextForm(result));
        C value = detail::ConvertValue<C>(result);
        if (commonFuncStable) commonFuncStable(value);
    }

    // The typed forms take a C as it is. They are templates only so that the instance for
    // C = JsonAOT::Json, whose typed forms would repeat the signatures above, has none.
    template <class V = C>
    requires(std::same_as<V, C> &&
             !JsonAOT::detail::AnyValue<V>) void onCommonResult(const V& result) {
        Log("common callback for type C:" + detail::CallbackTextForm(result));
        if (commonFunc) commonFunc(result);
    }
    template <class V = C>
    requires(std::same_as<V, C> &&
             !JsonAOT::detail::AnyValue<V>) void onCommonResultStable(const V& result) {
        Log("stable common callback for type C: " + detail::CallbackTextForm(result));
        if (commonFuncStable) commonFuncStable(result);
    }

    CommonResultAction commonFunc;
    CommonResultAction commonFuncStable;

private:
    static void Log(const std::string& text) { ZenkoSDKToolKit::ZenkoLog(text, ELogLevel::Debug); }
};

}  // namespace NeboZenkoSDK_Common
