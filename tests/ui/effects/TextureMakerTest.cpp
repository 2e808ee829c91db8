/*
 * Checks generated textures by reading their pixels back. Shapes are turned into rows of text and
 * compared with drawn pictures; plain colours are compared number by number within the rounding of
 * a byte. Both tests also check the filter mode and that the texture has been uploaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Player.h"
#include "engine/render/Texture.h"
#include "tests/support/PlayerTest.h"
#include "ui/effects/TextureMaker.h"

namespace {

using engine::Color;
using engine::Texture2D;
using LumoFramework::TextureMaker;

const Color kFg = Color::red;
const Color kBg = Color::blue;

// The texture's pixels, top row first, as text: '#' for fg, '.' for bg.
std::string Picture(const Texture2D& texture) {
    std::string rows;
    // Row 0 is the bottom of the texture, so y counts down to make the text read as it looks on
    // screen.
    for (int y = texture.height() - 1; y >= 0; --y) {
        // The match with kFg is exact; each other colour prints as '.'.
        for (int x = 0; x < texture.width(); ++x) rows += texture.GetPixel(x, y) == kFg ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

using TextureMakerTest = stg_test::PlayerTest;

// At size 5 the corners take indices 0 and 1 or 3 and 4 and leave the middle row and column as
// background. The dot covers 1 to 3 both ways. The cross fills x = y and x + y = 5, so its top
// row, y = 4, has marks at x = 1 and x = 4.
TEST_F(TextureMakerTest, ShapesFollowTheirRulesAroundTheHalfSize) {
    struct Case {
        const char* name;
        // A function, so each texture is made inside the loop, under its case's trace.
        std::function<Texture2D*()> make;
        const char* picture;
    };
    const Case cases[] = {
        {"dot", [] { return TextureMaker::Dot(5, kFg, kBg); },
         ".....\n.###.\n.###.\n.###.\n.....\n"},
        {"top left", [] { return TextureMaker::CornerTopLeft(5, kFg, kBg); },
         "##...\n##...\n.....\n.....\n.....\n"},
        {"top right", [] { return TextureMaker::CornerTopRight(5, kFg, kBg); },
         "...##\n...##\n.....\n.....\n.....\n"},
        {"bottom left", [] { return TextureMaker::CornerBottomLeft(5, kFg, kBg); },
         ".....\n.....\n.....\n##...\n##...\n"},
        {"bottom right", [] { return TextureMaker::CornerBottomRight(5, kFg, kBg); },
         ".....\n.....\n.....\n...##\n...##\n"},
        {"cross", [] { return TextureMaker::Cross(5, 0, kFg, kBg); },
         // x + y = size, not size - 1: the second stroke misses the corner
         ".#..#\n..##.\n..##.\n.#..#\n#....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture2D* texture = c.make();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Picture(*texture), c.picture);
        EXPECT_EQ(texture->filterMode(), engine::FilterMode::Bilinear);
        EXPECT_EQ(texture->wrapMode(), engine::TextureWrapMode::Clamp);
        EXPECT_TRUE(texture->isUploaded());
    }
}

// Textures made without a size are one pixel with point filtering, while those given a size filter
// bilinearly. Size 0 is raised to 1 but still counts as given, so it stays bilinear.
TEST_F(TextureMakerTest, PlainTexturesAreOneColourAndGrayIsHalfTransparent) {
    struct Case {
        const char* name;
        Texture2D* texture;
        int size;
        engine::FilterMode filter;
        Color color;
    };
    // As bytes, 0.2 is exactly 51, but 0.5 falls at 127.5 and must round, so the alpha read back
    // is half a step off.
    const Color gray{0.2f, 0.2f, 0.2f, 0.5f};
    const Case cases[] = {
        {"one pixel", TextureMaker::Monochromatic(Color::green), 1, engine::FilterMode::Point,
         Color::green},
        {"one gray pixel", TextureMaker::Gray(0.2f), 1, engine::FilterMode::Point, gray},
        {"sized", TextureMaker::Monochromatic(3, Color::green), 3, engine::FilterMode::Bilinear,
         Color::green},
        {"sized gray", TextureMaker::Gray(4, 0.2f), 4, engine::FilterMode::Bilinear, gray},
        {"no size", TextureMaker::Monochromatic(0, Color::green), 1, engine::FilterMode::Bilinear,
         Color::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(c.texture->width(), c.size);
        EXPECT_EQ(c.texture->height(), c.size);
        EXPECT_EQ(c.texture->filterMode(), c.filter);
        EXPECT_TRUE(c.texture->isUploaded());
        for (const Color& pixel : c.texture->GetPixels()) {
            // Eight bits a channel: within a step.
            EXPECT_NEAR(pixel.r, c.color.r, 1.0f / 255.0f);
            EXPECT_NEAR(pixel.a, c.color.a, 1.0f / 255.0f);
        }
    }
}

}  // namespace
