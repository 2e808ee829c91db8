#pragma once
// The value binds that set one property at every refresh: a drop-down's chosen index (and back),
// a graphic's colour, the object's position, rotation, scale or size, and the legacy animation
// clip to play. Each reads its one selection with T's default as the fallback (0, (0, 0), (0, 0,
// 0), none, the transparent black colour) and does nothing without its component (the stored one,
// else the one of its object, looked up when the bind binds).
//
// | class                     | data    | sets                                                    |
// |---------------------------|---------|---------------------------------------------------------|
// | UIDataBindDropdown        | Int     | the chosen index, when it differs; a new index is       |
// |                           |         | written back to the data (unforced), so a data set out  |
// |                           |         | of range ends holding the index the drop-down kept      |
// | UIDataBindColor           | Color   | the graphic's colour                                    |
// | UIDataBindRectPos2 / 3    | V2 / V3 | the position (x, y, 0) / (x, y, z): local with          |
// |                           |         | m_LocalPosition, else in the world                      |
// | UIDataBindRectRot1        | Float   | the world rotation of the Euler angles m_TargetRot x v  |
// | UIDataBindRectRot3        | Vector3 | the world rotation of the Euler angles (degrees)        |
// | UIDataBindRectScale1 / 3  | F / V3  | the local scale m_Target x v / the value                |
// | UIDataBindRectSize        | Vector2 | the rectangle's size delta                              |
// | UIDataBindAnimationByName | String  | plays the clip of that name when m_AllClipName lists    |
// |                           |         | it, else logs (below); binding turns auto-play off      |
//
// A clip name that m_AllClipName lacks logs object name + " 播放失败 请检查动画名称是否存在 " +
// name with the bind as context. A target left empty is taken only after the bind's first refresh
// (docs/ui-binding.md).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "ui/binding/UIDataBind.h"

namespace LumoBind {

class UIDataBindDropdown final : public UIDataBindOne<4> {
public:
    ~UIDataBindDropdown() override;
    engine::Dropdown* Dropdown() const { return m_Dropdown.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    void DropdownChanged(int index);

    engine::Ref<engine::Dropdown> m_Dropdown;
};

class UIDataBindColor final : public UIDataBindOne<8192> {
public:
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<engine::Graphic> m_Graphic;
};

// The binds on the object's rectangle (`m_ScreenRect`).
template <std::int32_t MaskBits>
class UIDataBindRect : public UIDataBindOne<MaskBits> {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        UIDataBindSelectBase::VisitFields(visitor);
        visitor.Field("m_ScreenRect", m_ScreenRect);
    }

protected:
    void OnRefreshData() override {
        if (!m_ScreenRect) m_ScreenRect = this->template GetComponent<engine::RectTransform>();
    }
    void OnValueChanged() override {
        if (engine::RectTransform* rect = m_ScreenRect.Get()) Apply(*rect);
    }
    virtual void Apply(engine::RectTransform& rect) = 0;

    engine::Ref<engine::RectTransform> m_ScreenRect;
};

// Positions, local with m_LocalPosition (the default), else in the world.
template <std::int32_t MaskBits>
class UIDataBindRectPos : public UIDataBindRect<MaskBits> {
public:
    bool m_LocalPosition = true;

    void VisitFields(engine::FieldVisitor& visitor) override {
        UIDataBindRect<MaskBits>::VisitFields(visitor);
        visitor.Field("m_LocalPosition", m_LocalPosition);
    }

protected:
    void Place(engine::RectTransform& rect, const engine::Vector3& position) const {
        if (m_LocalPosition) {
            rect.SetLocalPosition(position);
        } else {
            rect.SetPosition(position);
        }
    }
};

class UIDataBindRectPos2 final : public UIDataBindRectPos<4096> {
protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectPos3 final : public UIDataBindRectPos<16> {
protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectRot1 final : public UIDataBindRect<8> {
public:
    engine::Vector3 m_TargetRot{0.0f, 0.0f, 1.0f};
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectRot3 final : public UIDataBindRect<16> {
protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectScale1 final : public UIDataBindRect<8> {
public:
    engine::Vector3 m_Target{1.0f, 0.0f, 0.0f};
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectScale3 final : public UIDataBindRect<16> {
protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindRectSize final : public UIDataBindRect<4096> {
protected:
    void Apply(engine::RectTransform& rect) override;
};

class UIDataBindAnimationByName final : public UIDataBindOne<2> {
public:
    // The clip names the bind may play.
    std::vector<std::string> m_AllClipName;

    engine::Animation* Animation() const { return m_Animation.Get(); }
    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;

private:
    engine::Ref<engine::Animation> m_Animation;
};

}  // namespace LumoBind
