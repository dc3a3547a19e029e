// The game's packaged parent materials drawn offscreen on a plane in front of the camera: each
// shader compiles and shows what its parameters ask for. Skipped when no GL context can be made.

#include "Image/Image.h"
#include "Support/OffscreenShot.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"
#include "Render/TextureRegistry.h"

#include "Core/Math/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Tests sample at fractions of these sizes: the centre is pixel (80, 60), and the quarter points
// are rows 30 and 90.
constexpr int32 Width = 160;
constexpr int32 Height = 120;

// Each test makes its own renderer, puts one card in the scene with AddCard and reads pixels back
// from Shoot. The mesh, material and texture registries are reached through Get(), outside the
// fixture, so a sheet made in a test has to be destroyed by that test.
class RuntimeMaterialShaders : public testing::Test
{
protected:
    FRenderer Renderer;

    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so no test touches a
        // renderer that failed to start.
        if (!StartOffscreenRenderer(Renderer, Width, Height))
            GTEST_SKIP() << "no OpenGL context available";
    }

    // Looks the parent up by path and makes a fresh instance of it, so parameters set in one case
    // don't carry over to the next. An unknown path is reported as a failure and gives null.
    static std::shared_ptr<FMaterialInstance> Material(const char* Path)
    {
        const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find(Path);
        EXPECT_NE(Definition, nullptr) << Path;
        return Definition ? FMaterialInstance::Create(Definition) : nullptr;
    }

    // A plane 400 cm square standing 200 cm ahead, filling the view.
    void AddCard(std::shared_ptr<FMaterialInstance> M)
    {
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
        // A pitch of 90 degrees stands the flat plane up to face the camera, which also turns its
        // U axis upright. Half the 400 cm side equals the 200 cm distance, so the card reaches 45
        // degrees to each side of the view's centre.
        Desc.LocalToWorld = FTransform(FRotator(90.0, 0.0, 0.0).Quaternion(), FVector(200, 0, 0), FVector(4, 4, 1)).ToMatrixWithScale();
        Desc.Materials = {std::move(M)};
        // The previous card goes first, so a shot never shows two cards at the same place. On a
        // test's first call the handle is still the default one, which RemovePrimitive has to
        // accept.
        Renderer.GetScene().RemovePrimitive(Card);
        Card = Renderer.GetScene().AddPrimitive(Desc);
    }

    // The card now in the scene, replaced by each AddCard.
    FPrimitiveHandle Card;

    // Draws the scene as it stands from a default view, so two shots in one test differ only by
    // the card between them.
    FImage Shoot()
    {
        const FSceneView View;
        return RenderShot(Renderer, &View, false);
    }

    // A 2 x 2 sheet: red and green on top, blue and transparent below.
    static FTextureHandle MakeSheet()
    {
        FImage Image(2, 2);
        // Pixels are written blue first, then green, red and alpha: {0, 0, 255, 255} is red, and
        // {255, 0, 0, 255} below is blue.
        Image.SetPixel(0, 0, {0, 0, 255, 255});
        Image.SetPixel(1, 0, {0, 255, 0, 255});
        Image.SetPixel(0, 1, {255, 0, 0, 255});
        Image.SetPixel(1, 1, {0, 0, 0, 0});
        FTextureDesc Desc;
        // Bilinear filtering blends neighbouring texels, so the pure colours the tests look for
        // can only come from the material reading whole texels.
        Desc.Filter = ETextureFilter::Bilinear;
        return FTextureRegistry::Get().CreateTextureFromImage(Image, Desc);
    }

    // Frame holds the corner and then the size of the shown part, as fractions of the sheet. On
    // this 2 x 2 sheet (0.5, 0.5, 0.5, 0.5) starts at texel (1, 1) and spans one texel, the
    // transparent one, while (0, 0.5, 0.5, 0.5) is the blue one.
    static std::shared_ptr<FMaterialInstance> Sprite(FTextureHandle Sheet, const FLinearColor& Frame)
    {
        auto M = Material("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Sprite");
        M->SetTextureParameterValue("Sheet", Sheet);
        M->SetVectorParameterValue("SheetSize", FLinearColor(2, 2, 0, 0));
        M->SetVectorParameterValue("Frame", Frame);
        M->SetScalarParameterValue("SelfLight", 1.0f);
        return M;
    }
};
}

TEST_F(RuntimeMaterialShaders, GlowAndSoftCardsShowTheirColour)
{
    auto Glow = Material("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow");
    Glow->SetVectorParameterValue("Color", FLinearColor(1, 0, 0, 1));
    AddCard(Glow);
    FImage Shot = Shoot();
    FImagePixel C = Shot.GetPixel(Width / 2, Height / 2);
    EXPECT_GT(C.R, 150);
    EXPECT_LT(C.G, 30);

    auto Soft = Material("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Soft");
    Soft->SetVectorParameterValue("Color", FLinearColor(0, 0, 1, 1));
    // The colour is full blue, so a blue channel near zero can only come from the opacity.
    Soft->SetScalarParameterValue("Opacity", 0.0f);
    AddCard(Soft);
    Shot = Shoot();
    EXPECT_LT(Shot.GetPixel(Width / 2, Height / 2).B, 20) << "an opacity of 0 shows nothing";
}

TEST_F(RuntimeMaterialShaders, SpriteShowsOneTexelPerArtPixelAndMirrors)
{
    const FTextureHandle Sheet = MakeSheet();
    AddCard(Sprite(Sheet, FLinearColor(0.0f, 0.0f, 1.0f, 0.5f)));   // the top row only
    const FImage Plain = Shoot();
    // A bilinear texture still reads as whole texels: pure red on one half, pure green on
    // the other (the card stands with its U axis upright).
    const FImagePixel L = Plain.GetPixel(Width / 2, Height / 4);
    // With U upright, the two texels of the row lie one above the other in the picture, so L and R
    // are an upper and a lower sample, not left and right.
    const FImagePixel R = Plain.GetPixel(Width / 2, 3 * Height / 4);
    EXPECT_TRUE((L.R > 150 && L.G < 20) || (L.G > 150 && L.R < 20)) << int(L.R) << " " << int(L.G);
    EXPECT_TRUE((R.R > 150 && R.G < 20) || (R.G > 150 && R.R < 20)) << int(R.R) << " " << int(R.G);
    // Either order of the colours is accepted, but the halves must differ. That is what gives the
    // mirror checks below their force: with equal halves, a sprite that ignored Flip would pass
    // them.
    EXPECT_NE(L.R > 150, R.R > 150);

    auto Flipped = Sprite(Sheet, FLinearColor(0.0f, 0.0f, 1.0f, 0.5f));
    Flipped->SetScalarParameterValue("Flip", 1.0f);
    AddCard(Flipped);
    const FImage Mirror = Shoot();
    EXPECT_EQ(Mirror.GetPixel(Width / 2, Height / 4).R > 150, R.R > 150);
    EXPECT_EQ(Mirror.GetPixel(Width / 2, 3 * Height / 4).R > 150, L.R > 150);
    // Destroyed after the last shot, because the card still in the scene has a material that uses
    // this texture.
    FTextureRegistry::Get().DestroyTexture(Sheet);
}

TEST_F(RuntimeMaterialShaders, SpriteCutsOutClearTexelsAndFades)
{
    const FTextureHandle Sheet = MakeSheet();
    AddCard(Sprite(Sheet, FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)));   // the transparent texel
    EXPECT_LT(Shoot().GetPixel(Width / 2, Height / 2).R, 20);

    auto Flash = Sprite(Sheet, FLinearColor(0.0f, 0.5f, 0.5f, 0.5f));   // blue, flashed white
    Flash->SetScalarParameterValue("Flat", 1.0f);
    AddCard(Flash);
    const FImagePixel White = Shoot().GetPixel(Width / 2, Height / 2);
    // Blue has no red or green of its own, so these two channels show the flash; the blue channel
    // would be high either way.
    EXPECT_GT(White.R, 150);
    EXPECT_GT(White.G, 150);

    auto Gone = Sprite(Sheet, FLinearColor(0.0f, 0.5f, 0.5f, 0.5f));
    Gone->SetScalarParameterValue("Fade", 0.0f);
    AddCard(Gone);
    const FImage Faded = Shoot();
    int32 Shown = 0;
    // Samples every third pixel both ways, 54 by 40 points, since a single centre pixel could miss
    // scattered ones left by an incomplete fade.
    for (int32 Y = 0; Y < Height; Y += 3)
        for (int32 X = 0; X < Width; X += 3)
            Shown += Faded.GetPixel(X, Y).B > 100 ? 1 : 0;
    EXPECT_EQ(Shown, 0);
    FTextureRegistry::Get().DestroyTexture(Sheet);
}

TEST_F(RuntimeMaterialShaders, SceneMaterialsDrawWithTheirDefaults)
{
    for (const char* Path : {"/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Panel", "/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Surface",
                             "/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Water", "/Game/MorvekDemo/Art/VFX/M_Morvek_ForceDome"})
    {
        auto M = Material(Path);
        // Glow is the one parameter set here; the rest stay at the parent's defaults. The check
        // below asks only that the centre isn't close to black, not for a certain colour.
        M->SetScalarParameterValue("Glow", 1.0f);
        AddCard(M);
        const FImagePixel C = Shoot().GetPixel(Width / 2, Height / 2);
        EXPECT_GT(int32(C.R) + C.G + C.B, 20) << Path;
    }
}
