/*
 * Builds one string from the selected data and hands it to whichever text component the derived
 * class holds. OnValueChanged picks among three cases (no selection, no format, format) and gets
 * each piece from SelectionText, while the virtual SetText, SetEnabled and ExistText hide the
 * component's type.
 */
#include "ui/binding/UIDataBindText.h"

#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/CompositeFormat.h"
#include "foundation/Logger.h"
#include "ui/binding/NumberFormat.h"
#include "ui/binding/UIDataHelper.h"

namespace LumoBind {

using LumoFramework::Logger;

void UIDataBindTextBase::OnValueChanged() {
    // ExistText also looks the component up, so one that was missing at binding can still be
    // picked up by a later refresh.
    if (!ExistText()) return;
    const SelectDictionary& selects = DataSelectDic();
    if (selects.empty()) {
        if (m_ChangeEnabled) SetEnabled(false);
        SetText("");
        return;
    }
    if (m_Format.empty()) {
        const std::string text = SelectionText(selects.begin()->second);
        if (m_ChangeEnabled) SetEnabled(!text.empty());
        SetText(text);
        return;
    }
    // The list is rebuilt only when the count changes; the loop below overwrites every entry, so
    // no old string survives.
    if (m_ParamList.size() != selects.size()) m_ParamList.assign(selects.size(), std::string());
    std::size_t i = 0;
    // Position follows the dictionary's iteration order: with the format "{0}/{1}" and the texts
    // "3" and "10" the result is "3/10".
    for (const auto& [name, select] : selects) m_ParamList[i++] = SelectionText(select);
    // Enabling comes before the fill, so after a format error the component is enabled and shows
    // its earlier text.
    if (m_ChangeEnabled) SetEnabled(true);
    const LumoFramework::CompositeFormatResult filled =
        LumoFramework::CompositeFormat(m_Format, m_ParamList);
    if (!filled.ok()) {
        Logger::LogError(sceneObject()->name() + " 字符串拼接Format 出错请检查是否有拼写错误  " +
                         m_Format);
        Logger::LogErrorContext(this, filled.error);
        return;
    }
    SetText(filled.text);
}

std::string UIDataBindTextBase::SelectionText(const UIDataSelect& select) const {
    const UIData* data = select.Data();
    if (data == nullptr || data->DataValue() == nullptr) return {};
    const UIDataValue& cell = *data->DataValue();
    if (m_NumberPrecision) {
        // Stays empty for cells other than Float and Double, which then skip the formatting and
        // fall to ToString at the end, as does a number whose precision string is refused.
        std::optional<double> number;
        if (cell.UIBindDataType() == EUIBindDataType::Float) {
            number = UIDataHelper::GetValue<float>(cell);
        } else if (cell.UIBindDataType() == EUIBindDataType::Double) {
            number = UIDataHelper::GetValue<double>(cell);
        }
        if (number) {
            if (std::optional<std::string> text = FormatNumber(*number, m_NumberPrecisionStr)) {
                return *text;
            }
            Logger::LogErrorContext(this, sceneObject()->name() + " 数字格式不支持 " +
                                              m_NumberPrecisionStr + " 请使用F加小数位数");
        }
    }
    return cell.ToString();
}

void UIDataBindTextBase::CheckText(const engine::Component* text) const {
    // Must return here, since the next test dereferences the component.
    if (text == nullptr) {
        Logger::LogError(sceneObject()->name() + " 没有找到文本组件 请检查");
        return;
    }
    if (!m_ChangeEnabled && !text->enabled()) {
        Logger::LogError(sceneObject()->name() +
                         " 当前文本禁止修改Enabled 且当前处于隐藏状态 可能会出现问题 请检查");
    }
}

void UIDataBindTextBase::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_Format", m_Format);
    visitor.Field("m_ChangeEnabled", m_ChangeEnabled);
    visitor.Field("m_NumberPrecision", m_NumberPrecision);
    visitor.Field("m_NumberPrecisionStr", m_NumberPrecisionStr);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindTextBase, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindTextBase");
// Both concrete types name UIDataBindTextBase as their parent; the template level between them is
// not registered.
STG_REGISTER_TYPE(LumoBind::UIDataBindText, LumoBind::UIDataBindTextBase,
                  "LumoBind.UIDataBindText");
STG_REGISTER_TYPE(LumoBind::UIDataBindTextRich, LumoBind::UIDataBindTextBase,
                  "LumoBind.UIDataBindTextRich");
