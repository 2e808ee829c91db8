/*
 * Checks how an image arrives at the material it draws with and when that result reaches its
 * canvas renderer. A small modifier component stands in the chain, swaps the material and keeps a
 * list of what it was handed, so the tests can see both the order and the number of requests. The
 * later tests step the player a frame, because the hand-over happens in the UI stage and not in
 * the setters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/MaterialModifier.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::Material;

// Answers with its own material when it has one; records what it was given.
class Swap : public engine::Component, public engine::IMaterialModifier {
public:
    Material* GetModifiedMaterial(Material* baseMaterial) override {
        given.push_back(baseMaterial);
        return use != nullptr ? use : baseMaterial;
    }
    Material* use = nullptr;
    std::vector<Material*> given;
};

using GraphicMaterialTest = stg_test::PlayerTest;

TEST_F(GraphicMaterialTest, ModifiersAreAskedInComponentOrderEnabledOrNot) {
    engine::Shader* shader = engine::Shader::Add("Test/UI");
    Material* own = Material::Create(shader);
    Material* first = Material::Create(shader);
    auto* object = engine::SceneObject::CreateUI("Icon");
    auto* image = object->AddComponent<engine::Image>();
    EXPECT_EQ(image->materialForRendering(), nullptr);  // none: the renderer's default

    auto* a = object->AddComponent<Swap>();
    auto* b = object->AddComponent<Swap>();
    a->use = first;
    // Being disabled does not take b out of the chain: it is still handed a's result below.
    b->SetEnabled(false);
    image->SetMaterial(own);
    EXPECT_EQ(image->materialForRendering(), first);
    // Exactly one entry: SetMaterial asked no modifier, and the single materialForRendering call
    // ran the chain once.
    EXPECT_EQ(a->given, std::vector<Material*>{own});
    EXPECT_EQ(b->given, std::vector<Material*>{first});
}

TEST_F(GraphicMaterialTest, OnlyAChangedMaterialMarksItDirty) {
    Material* material = Material::Create(engine::Shader::Add("Test/UI"));
    auto* image = engine::SceneObject::CreateUI("Icon")->AddComponent<engine::Image>();
    // The count is compared with this starting value because adding the component may already have
    // marked the material.
    const std::uint32_t before = image->materialDirtyCount();
    image->SetMaterial(material);
    image->SetMaterial(material);
    image->SetMaterialDirty();
    // The first SetMaterial and the explicit mark count; setting the same pointer again adds
    // nothing.
    EXPECT_EQ(image->materialDirtyCount(), before + 2);
}

TEST_F(GraphicMaterialTest, TheUIStageHandsTheMarkedMaterialToTheCanvasRenderer) {
    Material* material = Material::Create(engine::Shader::Add("Test/UI"));
    auto* object = engine::SceneObject::CreateUI("Icon");
    auto* image = object->AddComponent<engine::Image>();
    auto* swap = object->AddComponent<Swap>();
    swap->use = material;
    player.StepFrames(1);  // enabling marked it all
    EXPECT_EQ(image->canvasRenderer()->GetMaterial(), material);

    const std::size_t asked = swap->given.size();
    image->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    player.StepFrames(1);
    EXPECT_EQ(image->canvasRenderer()->GetColor(), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(swap->given.size(), asked);  // a new colour is not a new material

    // Writing this field tells the image nothing, so the material has to be marked by hand before
    // the next frame.
    swap->use = nullptr;
    image->SetMaterialDirty();
    player.StepFrames(1);
    EXPECT_EQ(image->canvasRenderer()->GetMaterial(), nullptr);  // the default UI material
}

}  // namespace
