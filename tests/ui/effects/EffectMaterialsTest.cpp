/*
 * Drives UI effect materials from key to renderer. A key of effect settings decides which shader
 * keywords and properties a material gets; a counted cache gives equal keys one material; and the
 * effect and grayscale components put that material on the image beside them. Tests set a key or
 * gray amount, ask the image for its rendering material or let a frame rebuild it, then read
 * keywords, reference counts and the captured log. A reference goes back as soon as a key changes,
 * but the material itself dies at the end of the frame, so checks on destruction step the player
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "tests/support/PlayerTest.h"
#include "ui/effects/UIEffectMaterialKey.h"
#include "ui/effects/UIEffectMaterials.h"
#include "ui/effects/UIGrayscale.h"
#include "ui/effects/UIMaterialEffect.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Ref;
using LumoFramework::UIEffectMaterialKey;
using LumoFramework::UIEffectMaterials;
using LumoFramework::UIGrayscale;
using LumoFramework::UIMaterialEffect;

// Registers the effect shader for each test, because without it a key yields no material. Members
// initialise in declaration order after the player base, so the log capture is already open when
// the shader is added and when any effect runs.
class EffectMaterialsTest : public stg_test::PlayerTest {
protected:
    engine::ScopedLogCapture log;
    engine::Shader* shader = engine::Shader::Add("Lumo/UIEffect");

    // A UI object with an image, and the effect component when asked for.
    engine::Image* MakeImage(const char* name) {
        auto* object = engine::SceneObject::CreateUI(name);
        return object->AddComponent<engine::Image>();
    }
    // Goes through MakeImage so that the image is on the object before the effect joins it.
    // Setting the key takes no reference yet; that happens when the image is asked for its
    // rendering material.
    UIMaterialEffect* MakeEffect(const char* name, const UIEffectMaterialKey& key) {
        auto* effect = MakeImage(name)->sceneObject()->AddComponent<UIMaterialEffect>();
        effect->SetMaterialKey(key);
        return effect;
    }
    // Leaves all other fields at their defaults, so the amount alone decides the material: 0 gives
    // none, 255 full gray, and values between a blend.
    static UIEffectMaterialKey Gray(std::uint8_t amount) {
        UIEffectMaterialKey key;
        key.GrayScale = amount;
        return key;
    }
    // Looks the material up by pointer in the cache. A result of 0 means the cache has dropped its
    // entry, which can be true while the material object still lives until the end of the frame.
    static std::int32_t Count(const Material* material) {
        const LumoFramework::MaterialRef* ref = UIEffectMaterials::Find(material);
        return ref != nullptr ? ref->RefCount() : 0;
    }
};

// Each case starts from a default key and compares the full keyword list, so a keyword that an
// untouched field switched on would fail the case too.
TEST_F(EffectMaterialsTest, TheMaterialCarriesTheKeywordsAndValuesOfItsEffect) {
    engine::Texture2D* overlay = engine::Texture2D::Create(2, 2);
    struct Case {
        const char* name;
        // Fills in the fields under test; check later reads back the properties they should have
        // produced. The overlay cases capture the local texture by reference, which holds because
        // the lambdas run inside this test.
        std::function<void(UIEffectMaterialKey&)> set;
        std::vector<std::string> keywords;
        std::function<void(const Material&)> check;
    };
    const Case cases[] = {
        {"blur",
         [](auto& k) { k.BlurDistance = 2.0f; },
         {"UIEFFECT_BLUR"},
         [](const Material& m) { EXPECT_EQ(m.GetFloat("_BlurDistance"), 2.0f); }},
        {"still overlay",
         [&](auto& k) {
             k.OverlayTexture = overlay;
             k.OverlayColorMode = 3;
             // A speed of -1 selects the plain overlay keyword, and then the speed property is
             // left off the material altogether.
             k.OverlaySpeed = -1.0f;
         },
         {"UIEFFECT_OVERLAY"},
         [&](const Material& m) {
             EXPECT_EQ(m.GetTexture("_OverlayTex"), overlay);
             EXPECT_EQ(m.GetInt("_OverlayColorMode"), 3);
             EXPECT_FALSE(m.HasProperty("_OverlaySpeed"));
         }},
        {"moving overlay",
         [&](auto& k) {
             k.OverlayTexture = overlay;
             // A positive speed swaps the plain overlay keyword for the animated one. The expected
             // list has one entry, so the two are not set together.
             k.OverlaySpeed = 0.5f;
         },
         {"UIEFFECT_OVERLAY_ANIMATION"},
         [](const Material& m) { EXPECT_EQ(m.GetFloat("_OverlaySpeed"), 0.5f); }},
        {"inner bevel",
         [](auto& k) {
             k.EnableInnerBevel = true;
             k.HighlightColor = Color::white;
             k.HighlightColorMode = 1;
             k.ShadowColor = Color::black;
             k.ShadowColorMode = 2;
             k.HighlightOffset = {3.0f, -4.0f};
         },
         {"UIEFFECT_INNER_BEVEL"},
         [](const Material& m) {
             EXPECT_EQ(m.GetColor("_HighlightColor"), Color::white);
             EXPECT_EQ(m.GetInt("_HighlightColorMode"), 1);
             EXPECT_EQ(m.GetColor("_ShadowColor"), Color::black);
             EXPECT_EQ(m.GetInt("_ShadowColorMode"), 2);
             // The two-component offset is stored as a four-component vector with z and w at zero.
             EXPECT_EQ(m.GetVector("_HighlightOffset"), engine::Vector4(3.0f, -4.0f, 0.0f, 0.0f));
         }},
        {"blur and gray",
         [](auto& k) { k.BlurDistance = 1.0f, k.GrayScale = 255; },
         {"UIEFFECT_BLUR", "UIEFFECT_GRAYSCALE"},
         [](const Material&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIEffectMaterialKey key;
        c.set(key);
        Material* material = key.CreateMaterial();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->shader(), shader);
        // Vector equality also fixes the order: blur comes before grayscale, whichever field was
        // set first.
        EXPECT_EQ(material->shaderKeywords(), c.keywords);
        c.check(*material);
    }
}

// Walks the byte range and its wrap-around. Amount 384 becomes 384 - 256 = 128 and must give the
// same blend as 128 itself, while 256 becomes 0 and gives no material.
TEST_F(EffectMaterialsTest, TheGrayAmountChoosesTheKeywordModulo256) {
    // The gray bind hands its 32-bit amounts over as bytes, that is modulo 256.
    struct Case {
        // Kept as an int so that the table can hold values outside a byte, such as -1 and 384.
        int amount;
        const char* keyword;  // none: no material at all
        // Runs against the amount: 1 gives about 0.996, 128 about 0.498 and 255 exactly 0. Cases
        // without a material leave it unread.
        float grayLerp;
    };
    const Case cases[] = {
        {255, "UIEFFECT_GRAYSCALE", 0.0f},
        {-1, "UIEFFECT_GRAYSCALE", 0.0f},
        {128, "UIEFFECT_GRAYSCALE_LERP", 1.0f - 128.0f / 255.0f},
        {384, "UIEFFECT_GRAYSCALE_LERP", 1.0f - 128.0f / 255.0f},
        {1, "UIEFFECT_GRAYSCALE_LERP", 1.0f - 1.0f / 255.0f},
        {0, nullptr, 0.0f},
        {256, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Conversion to an unsigned byte is defined as modulo 256, so -1 arrives as 255.
        Material* material = Gray(static_cast<std::uint8_t>(c.amount)).CreateMaterial();
        if (c.keyword == nullptr) {
            EXPECT_EQ(material, nullptr);
            // Leaves before the non-null assertion below, which would end the whole test and skip
            // the remaining amounts.
            continue;
        }
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->shaderKeywords(), std::vector<std::string>{c.keyword});
        EXPECT_FLOAT_EQ(material->GetFloat("_GrayLerp"), c.grayLerp);
    }
}

using EffectMaterialsWithoutShaderTest = stg_test::PlayerTest;  // a fresh renderer: no shader

// With no shader registered the effect cannot build its material, so the image must fall back to
// null, its own material, and the failure must show up in the log.
TEST_F(EffectMaterialsWithoutShaderTest, AMissingShaderLeavesTheGraphicOnItsOwnMaterial) {
    engine::ScopedLogCapture log;
    auto* object = engine::SceneObject::CreateUI("Icon");
    auto* image = object->AddComponent<engine::Image>();
    object->AddComponent<UIGrayscale>()->SetGrayScale(255);
    EXPECT_EQ(image->materialForRendering(), nullptr);
    // Asking again shows that the failure is reported on each request, not just on the first.
    EXPECT_EQ(image->materialForRendering(), nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);  // one per material request
    EXPECT_TRUE(log->Has(engine::LogLevel::Error, "Can not found shader: 'Lumo/UIEffect'"));
}

// A hashed cache finds an equal key only if its hash agrees too. Colours and the offset compare
// with a tolerance, so the hash must absorb the same tiny differences; blur distance, texture and
// gray compare exactly.
TEST_F(EffectMaterialsTest, KeysThatCompareEqualHashAlike) {
    const float half = 0.5f;
    // The very next float above 0.5, about 0.00000006 away: the smallest change a field can show.
    const float nextToHalf = std::nextafter(half, 1.0f);
    engine::Texture2D* texture = engine::Texture2D::Create(1, 1);
    engine::Texture2D* otherTexture = engine::Texture2D::Create(1, 1);
    struct Case {
        const char* name;
        std::function<void(UIEffectMaterialKey&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"highlight colour a hair apart", [&](auto& k) { k.HighlightColor.r = nextToHalf; }, true},
        {"shadow colour a hair apart", [&](auto& k) { k.ShadowColor.a = nextToHalf; }, true},
        {"offset a hair apart", [&](auto& k) { k.HighlightOffset.y = nextToHalf; }, true},
        {"highlight colour apart", [](auto& k) { k.HighlightColor.r = 0.6f; }, false},
        {"blur distance a hair apart", [&](auto& k) { k.BlurDistance = nextToHalf; }, false},
        {"another texture", [&](auto& k) { k.OverlayTexture = otherTexture; }, false},
        {"gray", [](auto& k) { k.GrayScale = 1; }, false},
    };
    // Each float field that a case nudges starts at exactly half, so putting nextToHalf there
    // moves it by a single float step.
    UIEffectMaterialKey base;
    base.BlurDistance = half;
    base.OverlayTexture = texture;
    base.HighlightColor = {half, half, half, half};
    base.ShadowColor = {half, half, half, half};
    base.HighlightOffset = {half, half};
    const LumoFramework::MaterialKeyComparer comparer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the two keys differ in one field.
        UIEffectMaterialKey changed = base;
        c.change(changed);
        EXPECT_EQ(comparer.Equals(base, changed), c.equal);
        // Checked in one direction, since unequal keys may share a hash without breaking a lookup.
        if (c.equal) {
            EXPECT_EQ(comparer.GetHashCode(base), comparer.GetHashCode(changed));
        }
    }
}

// Follows one shared material through its life: two holders, then one, then none. Each effect
// counts once however often its image asks, and the material must outlast the first release.
TEST_F(EffectMaterialsTest, EqualKeysShareOneMaterialUntilBothLetGo) {
    UIEffectMaterialKey key = Gray(128);
    key.HighlightColor = {0.5f, 0.5f, 0.5f, 1.0f};
    UIEffectMaterialKey almost = key;  // equal within the engine's tolerance
    almost.HighlightColor.g = std::nextafter(0.5f, 1.0f);
    UIMaterialEffect* first = MakeEffect("First", key);
    UIMaterialEffect* second = MakeEffect("Second", almost);
    engine::Image* firstImage = first->GetComponent<engine::Image>();
    engine::Image* secondImage = second->GetComponent<engine::Image>();

    // The first request creates the material and takes the first reference. The second image's
    // almost equal key then finds the same entry, so the count reaches 2 after three requests.
    Material* shared = firstImage->materialForRendering();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(secondImage->materialForRendering(), shared);
    EXPECT_EQ(firstImage->materialForRendering(), shared);  // held: no second reference
    EXPECT_EQ(Count(shared), 2);

    // Changing the key gives the old reference back at once, before the image asks for a
    // replacement, hence the drop from 2 to 1 on the next line.
    first->SetMaterialKey(Gray(255));
    EXPECT_EQ(Count(shared), 1);
    EXPECT_NE(firstImage->materialForRendering(), shared);
    // Wrapped while the material is still alive: the reference reads as null after destruction,
    // whereas the raw pointer would dangle.
    const Ref<Material> watched(shared);
    second->SetMaterialKey(Gray(200));
    EXPECT_EQ(Count(shared), 0);
    EXPECT_NE(watched.Get(), nullptr);  // destroyed at the end of the frame
    player.StepFrames(1);
    EXPECT_EQ(watched.Get(), nullptr);
    // An unmatched release logs an error, so a clean log shows that both references went back
    // under keys the cache knew.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);
}

// The second effect keeps the cache entry alive, so the count can be seen to fall from 2 to 1 when
// the first one's object goes.
TEST_F(EffectMaterialsTest, ADestroyedEffectGivesItsMaterialBack) {
    UIMaterialEffect* effect = MakeEffect("Icon", Gray(255));
    UIMaterialEffect* other = MakeEffect("Other", Gray(255));
    Material* shared = effect->GetComponent<engine::Image>()->materialForRendering();
    // The result is not needed; the request itself takes the second reference.
    other->GetComponent<engine::Image>()->materialForRendering();
    EXPECT_EQ(Count(shared), 2);
    engine::Object::Destroy(effect->sceneObject());
    player.StepFrames(1);
    EXPECT_EQ(Count(shared), 1);
}

TEST_F(EffectMaterialsTest, FreeingWhatTheCacheDoesNotKnowIsLogged) {
    // Made straight from the shader and not through a key, so the cache has no entry for it.
    Material* stranger = Material::Create(shader);
    UIEffectMaterials::Free(stranger);
    UIEffectMaterials::Free(nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log->Has(engine::LogLevel::Error, "Can not find the material key."));
    EXPECT_NE(Ref<Material>(stranger).Get(), nullptr);
}

TEST_F(EffectMaterialsTest, NoGrayNeedsNoMaterialAndTheSameAmountMarksNothing) {
    engine::Image* image = MakeImage("Icon");
    auto* grayscale = image->sceneObject()->AddComponent<UIGrayscale>();
    EXPECT_EQ(image->materialForRendering(), nullptr);  // 0 with the rest at rest: base material

    grayscale->SetGrayScale(128);
    // Read after the first change to 128, so an equal count after the repeat shows that an
    // unchanged amount does not mark the material dirty.
    const std::uint32_t dirty = image->materialDirtyCount();
    grayscale->SetGrayScale(128);
    EXPECT_EQ(image->materialDirtyCount(), dirty);
    Material* gray = image->materialForRendering();
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->IsKeywordEnabled("UIEFFECT_GRAYSCALE_LERP"));
    grayscale->SetGrayScale(255);
    EXPECT_GT(image->materialDirtyCount(), dirty);
    EXPECT_TRUE(image->materialForRendering()->IsKeywordEnabled("UIEFFECT_GRAYSCALE"));
}

// No effect component is added by hand: adding the grayscale brings it along. Destroying the
// grayscale must clear the gray in the effect's key but leave the effect in place.
TEST_F(EffectMaterialsTest, DestroyingTheGrayscaleReturnsTheGraphicToNoGray) {
    engine::Image* image = MakeImage("Icon");
    auto* grayscale = image->sceneObject()->AddComponent<UIGrayscale>();
    grayscale->SetGrayScale(255);
    ASSERT_NE(image->materialForRendering(), nullptr);
    // Destruction takes effect with the frame step below, so the key is checked after it.
    engine::Object::Destroy(grayscale);
    player.StepFrames(1);
    auto* effect = image->GetComponent<UIMaterialEffect>();
    ASSERT_NE(effect, nullptr);  // the effect stays
    EXPECT_EQ(effect->MaterialKey().GrayScale, 0);
    EXPECT_EQ(image->materialForRendering(), nullptr);
}

// Reads the canvas renderer and not the image, so the material has to arrive through the rebuild
// inside a frame step.
TEST_F(EffectMaterialsTest, TheGraphicsRebuildFetchesAndDropsTheSharedMaterial) {
    engine::Image* image = MakeImage("Icon");
    engine::CanvasRenderer* renderer = image->canvasRenderer();
    image->sceneObject()->AddComponent<UIGrayscale>()->SetGrayScale(255);
    player.StepFrames(1);
    Material* gray = renderer->GetMaterial();
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->IsKeywordEnabled("UIEFFECT_GRAYSCALE"));
    EXPECT_EQ(Count(gray), 1);

    auto* effect = image->GetComponent<UIMaterialEffect>();
    // Disabling takes the material off the renderer without giving the reference back, which is
    // why enabling again yields the same pointer and a count of 1.
    effect->SetEnabled(false);
    player.StepFrames(1);
    EXPECT_EQ(renderer->GetMaterial(), nullptr);  // back on the graphic's own material
    effect->SetEnabled(true);
    player.StepFrames(1);
    EXPECT_EQ(renderer->GetMaterial(), gray);  // still held: no second reference
    EXPECT_EQ(Count(gray), 1);

    // Amount 0 turns the key back into the default one, which needs no material.
    image->GetComponent<UIGrayscale>()->SetGrayScale(0);
    EXPECT_EQ(Count(gray), 0);  // given back at once, destroyed at the end of the frame
    // Must be wrapped before the step that destroys the material.
    const Ref<Material> watched(gray);
    player.StepFrames(1);
    EXPECT_EQ(renderer->GetMaterial(), nullptr);
    EXPECT_EQ(watched.Get(), nullptr);
}

TEST_F(EffectMaterialsTest, TemplatesCarryTheStoredGrayAndEffectKey) {
    // The effect's own key stores gray 7 and the grayscale component 255; the two differ so that
    // the result shows which one wins. The blur distance has a single source and must come through
    // unchanged.
    const auto document = nlohmann::ordered_json::parse(R"({"objects": [
        {"name": "Icon", "rectTransform": {},
         "components": [
           {"type": "engine.Image"},
           {"type": "LumoFramework.UIMaterialEffect",
            "fields": {"materialKey": {"BlurDistance": 1.5, "GrayScale": 7}}},
           {"type": "LumoFramework.UIGrayscale", "fields": {"grayscale": 255}}]}]})");
    auto asset = engine::TemplateAsset::FromJson(document, "Icon", nullptr);
    ASSERT_NE(asset, nullptr);
    engine::SceneObject* icon = engine::Instantiate(*asset);
    // Prints the captured log on failure, since a null object alone would not say what went wrong.
    ASSERT_NE(icon, nullptr) << ::testing::PrintToString(log->Texts());
    const UIEffectMaterialKey& key = icon->GetComponent<UIMaterialEffect>()->MaterialKey();
    EXPECT_EQ(key.BlurDistance, 1.5f);
    EXPECT_EQ(key.GrayScale, 255);  // the stored gray, applied at creation
    EXPECT_EQ(icon->GetComponent<engine::Image>()->materialForRendering()->shaderKeywords(),
              (std::vector<std::string>{"UIEFFECT_BLUR", "UIEFFECT_GRAYSCALE"}));
}

}  // namespace
