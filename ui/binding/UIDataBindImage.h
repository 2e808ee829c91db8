#pragma once
// UIDataBindImage: shows on an image (`m_Image`, else the image of its object) the sprite named by
// its selected string, loaded through LumoLoadHelper from the default package.
//
// A refresh while the game plays, with an image and a live object, reads the name: an empty one
// hides the image (it keeps the sprite it holds); any other starts a sprite change and does not
// wait for it. Changes run one at a time per bind, under the keyed lock of the bind's identity
// (AsyncLockMgr), so names are applied in the order asked and the last one wins:
//   1. the name shown already (`m_LastSpriteName`): show the image if it has a sprite, else hide;
//   2. otherwise give back the sprite held so far, load the new one and, when it came and the bind
//      and its image are still there, hold it, put it on the image (sized to the sprite with
//      `m_SetNativeSize`), show it and remember its name. A sprite not found logs
//      "没有这个资源 图片无法加载 请检查 " + name and hides the image; one that arrives after the
//      bind or its image went is given back, logged.
// Showing and hiding change the image's enabled flag only with `m_ChangeEnabled`.
//
// The bind holds at most one sprite reference. Whenever it gives that reference back (a new name,
// unbinding while the game plays) it also takes the sprite off its image when the image still
// shows it, and forgets the name, so that the same name later is loaded again rather than
// answered with a sprite already given back.
//
// Main thread only.

#include <string>

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Sprite.h"
#include "engine/ui/Image.h"
#include "ui/binding/UIDataBind.h"

namespace LumoBind {

class UIDataBindImage : public UIDataBindOne<2> {
public:
    bool m_SetNativeSize = false;
    bool m_ChangeEnabled = true;

    engine::Image* Image() const { return m_Image.Get(); }
    // The sprite the bind holds a reference to, and its name; none and "" when it holds none.
    engine::Sprite* HeldSprite() const { return m_LastSprite.Get(); }
    const std::string& LastSpriteName() const { return m_LastSpriteName; }

    void VisitFields(engine::FieldVisitor& visitor) override;

protected:
    void OnRefreshData() override;
    void OnValueChanged() override;
    void UnBindData() override;

private:
    static engine::Task<void> ChangeSprite(engine::Ref<UIDataBindImage> self, std::string name);
    void SetShown(bool shown);
    // Gives the held sprite back (see the top of this file).
    void ReleaseHeld();

    engine::Ref<engine::Image> m_Image;
    std::string m_LastSpriteName;
    engine::Ref<engine::Sprite> m_LastSprite;
};

}  // namespace LumoBind
