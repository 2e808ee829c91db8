/*
 * Turns a selected sprite name into a loaded sprite on an image and pairs that load with one
 * release. OnValueChanged starts ChangeSprite as a detached coroutine, which waits for its turn,
 * drops the old sprite through ReleaseHeld and then loads. The held sprite and its name are shared
 * state, so they are replaced only under the lock, while unbinding clears them directly.
 */
#include "ui/binding/UIDataBindImage.h"

#include <optional>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "foundation/AsyncLockMgr.h"
#include "foundation/Logger.h"
#include "foundation/UIOperationHelper.h"
#include "ui/loading/LumoLoadHelper.h"

namespace LumoBind {

using LumoFramework::Logger;
using LumoFramework::LumoLoadHelper;

void UIDataBindImage::OnRefreshData() {
    if (!m_Image) m_Image = GetComponent<engine::Image>();
    // With m_ChangeEnabled off, SetShown does nothing, so an image that starts disabled would stay
    // hidden whatever sprite it gets.
    if (!m_ChangeEnabled && m_Image && !m_Image->enabled()) {
        Logger::LogError(sceneObject()->name() +
                         " 当前禁止修改Enabled 且当前处于隐藏状态 可能会出现问题 请检查");
    }
}

void UIDataBindImage::OnValueChanged() {
    if (!LumoFramework::UIOperationHelper::IsPlaying()) return;
    if (!m_Image || sceneObject() == nullptr) return;
    std::optional<std::string> name = GetFirstValue<std::optional<std::string>>();
    if (!name || name->empty()) {
        SetShown(false);
        return;
    }
    ChangeSprite(this, std::move(*name)).Forget();
}

engine::Task<void> UIDataBindImage::ChangeSprite(engine::Ref<UIDataBindImage> self,
                                                 std::string name) {
    LumoFramework::AsyncLockHandle lock;  // disposes itself on every way out
    if (const auto locks = LumoFramework::AsyncLockMgr::Inst()) {
        lock = co_await locks->Wait(self->GetInstanceID(), -1);
    }
    // Either co_await may outlast the bind, so self is tested again after each one before its
    // members are used.
    if (!self) co_return;
    // For the names "a", "", "a" the second "a" ends here: the empty name only hid the image, so
    // it is shown again without a load.
    if (name == self->m_LastSpriteName) {
        self->SetShown(self->m_Image && self->m_Image->sprite() != nullptr);
        co_return;
    }
    self->ReleaseHeld();
    engine::Sprite* loaded = co_await LumoLoadHelper::LoadAssetAsync<engine::Sprite>(name);
    if (loaded == nullptr) {
        Logger::LogError("没有这个资源 图片无法加载 请检查 " + name);
        if (self) self->SetShown(false);
        co_return;
    }
    if (!self || !self->m_Image) {
        LumoLoadHelper::Release(engine::Ref<engine::Object>(loaded));
        Logger::LogError(name + " 加载过程中物体被销毁了 请检查 (物体已销毁 || 图片已销毁)");
        co_return;
    }
    self->m_LastSprite = loaded;
    self->m_Image->SetSprite(loaded);
    if (self->m_SetNativeSize) self->m_Image->SetNativeSize();
    self->SetShown(true);
    // Stored only after success. ReleaseHeld has already emptied the name, so after a failed load
    // the same name is tried again.
    self->m_LastSpriteName = std::move(name);
}

void UIDataBindImage::SetShown(bool shown) {
    if (m_ChangeEnabled && m_Image) m_Image->SetEnabled(shown);
}

void UIDataBindImage::ReleaseHeld() {
    m_LastSpriteName.clear();
    // Held by identity: a sprite its owner let go is still given back (LumoLoadHelper.h).
    if (m_LastSprite.handle() == engine::ObjectHandle{}) return;
    // An image that has since been given a different sprite by other code keeps it; only the
    // bind's own sprite is taken off, and before its release.
    if (m_Image && m_LastSprite && m_Image->sprite() == m_LastSprite.Get()) {
        m_Image->SetSprite(nullptr);
    }
    LumoLoadHelper::Release(engine::Ref<engine::Object>(m_LastSprite));
    m_LastSprite.Reset();
}

void UIDataBindImage::UnBindData() {
    UIDataBindSelectBase::UnBindData();
    if (LumoFramework::UIOperationHelper::IsPlaying()) ReleaseHeld();
}

void UIDataBindImage::VisitFields(engine::FieldVisitor& visitor) {
    UIDataBindSelectBase::VisitFields(visitor);
    visitor.Field("m_Image", m_Image);
    visitor.Field("m_SetNativeSize", m_SetNativeSize);
    visitor.Field("m_ChangeEnabled", m_ChangeEnabled);
}

}  // namespace LumoBind

STG_REGISTER_TYPE(LumoBind::UIDataBindImage, LumoBind::UIDataBindSelectBase,
                  "LumoBind.UIDataBindImage");
