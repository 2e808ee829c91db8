#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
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
    b->SetEnabled(false);
    image->SetMaterial(own);
    EXPECT_EQ(image->materialForRendering(), first);
    EXPECT_EQ(a->given, std::vector<Material*>{own});
    EXPECT_EQ(b->given, std::vector<Material*>{first});
}

TEST_F(GraphicMaterialTest, OnlyAChangedMaterialMarksItDirty) {
    Material* material = Material::Create(engine::Shader::Add("Test/UI"));
    auto* image = engine::SceneObject::CreateUI("Icon")->AddComponent<engine::Image>();
    const std::uint32_t before = image->materialDirtyCount();
    image->SetMaterial(material);
    image->SetMaterial(material);
    image->SetMaterialDirty();
    EXPECT_EQ(image->materialDirtyCount(), before + 2);
}

}  // namespace
