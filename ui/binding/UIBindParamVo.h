#pragma once
// UIBindParamVo: the pooled holder of one event parameter of type ParamVo, read by index and
// type.
//
// `m_Data` is one engine::Value: a single value, or a list of values (every list kind of Value).
// A read never throws; it says why it failed with a ParamGetResult and gives the default value:
//
//     auto param = UIBindParamVo::Get(engine::Value::List{std::int32_t{7}, "12"});
//     std::int32_t item = param->Get<std::int32_t>(0, -1);                 // 7
//     std::int32_t count = 0;
//     ParamGetResult code = param->Get(count, 1, -1);                       // 12, from its text
//     UIBindParamVo::Put(std::move(param));
//
// Reads are exact (a boxed int32 is not an int64); text is converted only when a number is asked
// for (StrConv::ToNumber, the "C" locale); a none element reads as none or empty into the types
// that can stand for it (engine::Value, engine object pointers, text, lists). These are the rules
// of the foundation's open parameters (foundation/ParamVo.h), with this namespace's result codes.
//
// Main thread only; the pool has no lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Value.h"
#include "foundation/EnumNames.h"
#include "foundation/ParamVo.h"

namespace LumoBind {

enum class ParamGetResult : std::int32_t {
    Success = 0,
    DataIsNull = 1,
    IndexIsLess = 2,
    IndexIsOut = 3,
    ParseErr = 4,
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::ParamGetResult> {
    using E = LumoBind::ParamGetResult;
    static constexpr EnumEntry<E> Items[] = {
        {E::Success, "Success"},         {E::DataIsNull, "DataIsNull"},
        {E::IndexIsLess, "IndexIsLess"}, {E::IndexIsOut, "IndexIsOut"},
        {E::ParseErr, "ParseErr"},
    };
};

namespace LumoBind {

class UIBindParamVo {
public:
    // None, one value, or a list of values.
    engine::Value m_Data;

    UIBindParamVo() = default;
    explicit UIBindParamVo(engine::Value data) : m_Data(std::move(data)) {}

    // A holder from the pool holding `data`.
    static std::unique_ptr<UIBindParamVo> Get(engine::Value data);
    // Empties the holder and pools it; none is ignored.
    static void Put(std::unique_ptr<UIBindParamVo> holder);

    // The parameter at `index` read as a T; `defaultValue` on any failure.
    template <class T>
    requires LumoFramework::detail::ParamType<T> T Get(std::int32_t index,
                                                       std::type_identity_t<T> defaultValue = T{})
    const {
        T result{};
        Get(result, index, std::move(defaultValue));
        return result;
    }

    // The same read into `result`, saying how it went.
    template <class T>
    requires LumoFramework::detail::ParamType<T> ParamGetResult
    Get(T& result, std::int32_t index, std::type_identity_t<T> defaultValue = T{})
    const {
        std::optional<T> read;
        const auto code =
            static_cast<ParamGetResult>(LumoFramework::ReadParam(m_Data, index, read));
        result = code == ParamGetResult::Success ? std::move(*read) : std::move(defaultValue);
        return code;
    }

private:
    void Reset() { m_Data = engine::Value(); }
};

}  // namespace LumoBind
