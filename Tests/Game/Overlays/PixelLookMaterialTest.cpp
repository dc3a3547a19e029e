// The pixel look's packaged materials drawn offscreen (Mesa's software rasteriser in CI): the
// post-process picture is blocky in whole cells and each style changes it; the broken glass and
// the actor fade draw what their parameters ask. Skipped when no GL context can be made.
#include "Core/ConsoleManager.h"
#include "Core/Math/Transform.h"
#include "Support/OffscreenShot.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 180;

class PixelLookMaterialTest : public testing::Test
{
protected:
    FRenderer Renderer;
    int32 ShotNumber = 0;

    void SetUp() override
    {
        if (!StartOffscreenRenderer(Renderer, Width, Height))
            GTEST_SKIP() << "no OpenGL context available";
        // A few coloured blocks in front of the camera, lit from behind it.
        const FLinearColor Colours[] = {{1, 0.2f, 0.1f, 1}, {0.1f, 0.8f, 0.3f, 1}, {0.2f, 0.3f, 1, 1}, {0.9f, 0.9f, 0.2f, 1}};
        for (int32 I = 0; I < 4; ++I)
            AddCube(FVector(400, -150 + 100 * I, 40 * (I % 2) - 20), FVector(0.7, 0.7, 0.7), Colours[I]);
        FLightDesc Sun;
        Sun.Type = ELightType::Directional;
        Sun.Direction = FVector(0.6, 0.3, -0.75).GetSafeNormal();
        Sun.Intensity = 5.0f;
        Renderer.GetScene().AddLight(Sun);
    }

    FPrimitiveHandle AddCube(const FVector& Location, const FVector& Scale, const FLinearColor& Colour,
                             std::shared_ptr<FMaterialInstance> Material = nullptr)
    {
        if (!Material)
        {
            Material = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
            Material->SetVectorParameterValue("Color", Colour);
        }
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
        Desc.LocalToWorld = FTransform(FQuat::Identity, Location, Scale).ToMatrixWithScale();
        Desc.Materials = {std::move(Material)};
        return Renderer.GetScene().AddPrimitive(Desc);
    }

    FImage Shoot(const std::vector<FWeightedBlendable>& Blendables)
    {
        FSceneView View;
        View.PostProcess.WeightedBlendables = Blendables;
        const FImage Shot = RenderShot(Renderer, &View, true);
        if (const char* Dir = std::getenv("MORVEK_FX_SHOTS"))   // pictures to look at, on request
            FImageLoader::WritePNG(FString(Dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                       std::to_string(ShotNumber++) + ".png", Shot);
        return Shot;
    }

    static std::shared_ptr<FMaterialInstance> PixelLook(float PixelSize, int32 Style)
    {
        auto M = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/VFX/M_MorvekPixel_Post"));
        M->SetScalarParameterValue("PixelSize", PixelSize);
        M->SetScalarParameterValue("ScreenRows", float(Height));
        M->SetScalarParameterValue("Look", 1.0f);
        M->SetScalarParameterValue("OutlineStrength", 0.85f);
        M->SetScalarParameterValue("Style", float(Style));
        M->SetScalarParameterValue("StyleTime", 1.3f);
        return M;
    }

    static int32 CountDifferent(const FImage& A, const FImage& B)
    {
        int32 N = 0;
        for (int32 Y = 0; Y < std::min(A.Height, B.Height); ++Y)
            for (int32 X = 0; X < std::min(A.Width, B.Width); ++X)
            {
                const FImagePixel P = A.GetPixel(X, Y);
                const FImagePixel Q = B.GetPixel(X, Y);
                N += std::abs(P.R - Q.R) + std::abs(P.G - Q.G) + std::abs(P.B - Q.B) > 12 ? 1 : 0;
            }
        return N;
    }
};
}

TEST_F(PixelLookMaterialTest, FullLookShowsTheSceneInWholeCells)
{
    const FImage Plain = Shoot({});
    const FImage Pixel = Shoot({{PixelLook(8.0f, 0), 1.0f}});
    ASSERT_EQ(Pixel.Width, Width);
    EXPECT_GT(CountDifferent(Plain, Pixel), 200);

    // With no grid offset the cells are laid from the screen's middle (160, 90), 8 pixels wide.
    int32 Cells = 0, Uniform = 0;
    for (int32 Y = 2; Y + 8 <= Height; Y += 8)
        for (int32 X = 0; X + 8 <= Width; X += 8)
        {
            const FImagePixel First = Pixel.GetPixel(X + 1, Y + 1);
            bool bSame = true;
            for (int32 Dy = 1; Dy < 7 && bSame; ++Dy)
                for (int32 Dx = 1; Dx < 7 && bSame; ++Dx)
                {
                    const FImagePixel P = Pixel.GetPixel(X + Dx, Y + Dy);
                    bSame = std::abs(P.R - First.R) <= 2 && std::abs(P.G - First.G) <= 2 && std::abs(P.B - First.B) <= 2;
                }
            ++Cells;
            Uniform += bSame ? 1 : 0;
        }
    EXPECT_GE(Uniform, Cells * 95 / 100);

    // Weight 0 switches it off.
    EXPECT_EQ(CountDifferent(Plain, Shoot({{PixelLook(8.0f, 0), 0.0f}})), 0);
}

TEST_F(PixelLookMaterialTest, EachStyleChangesThePicture)
{
    const FImage Normal = Shoot({{PixelLook(4.0f, 0), 1.0f}});
    for (int32 Style = 1; Style <= 3; ++Style)
        EXPECT_GT(CountDifferent(Normal, Shoot({{PixelLook(4.0f, Style), 1.0f}})), 1000) << "style " << Style;
}

TEST_F(PixelLookMaterialTest, TintAndHitFlashColourThePicture)
{
    auto Tinted = PixelLook(1.0f, 0);
    Tinted->SetScalarParameterValue("Look", 0.0f);
    Tinted->SetScalarParameterValue("HitFlash", 0.3f);
    Tinted->SetVectorParameterValue("HitColor", FLinearColor(1, 0, 0, 1));
    const FImage Shot = Shoot({{Tinted, 1.0f}});
    const FImagePixel Corner = Shot.GetPixel(2, 2);   // the dark background turns red
    EXPECT_GT(Corner.R, 60);
    EXPECT_LT(Corner.G, 20);
}

// A bright detail one cell tall (a spark, a ring's edge) keeps its light: the outline goes on the
// darker side of the step, not over the detail. A colour split keeps the look and adds fringes.
TEST_F(PixelLookMaterialTest, ThinBrightDetailsStayBrightAndTheSplitKeepsTheLook)
{
    AddCube(FVector(400, 0, 150), FVector(0.1, 1.2, 0.1), FLinearColor(1.0f, 1.0f, 0.9f, 1.0f));   // 4 px tall
    const FImage Plain = Shoot({});
    auto Look = PixelLook(4.0f, 0);
    Look->SetScalarParameterValue("OutlineStrength", 1.0f);
    const FImage Pixel = Shoot({{Look, 1.0f}});
    ASSERT_EQ(Pixel.Width, Width);
    auto Luma = [](const FImagePixel& P) { return 0.2126 * P.R + 0.7152 * P.G + 0.0722 * P.B; };
    auto Brightest = [&](const FImage& Shot) {
        double Best = 0.0;
        for (int32 Y = 0; Y < Height / 3; ++Y)
            for (int32 X = Width / 2 - 20; X < Width / 2 + 20; ++X)
                Best = std::max(Best, Luma(Shot.GetPixel(X, Y)));
        return Best;
    };
    ASSERT_GT(Brightest(Plain), 80.0) << "the bar shows";
    EXPECT_GT(Brightest(Pixel), 0.6 * Brightest(Plain));

    auto Split = PixelLook(4.0f, 0);
    Split->SetScalarParameterValue("Chroma", 0.004f);
    const FImage Fringed = Shoot({{Split, 1.0f}});
    const FImage Unsplit = Shoot({{PixelLook(4.0f, 0), 1.0f}});
    EXPECT_GT(CountDifferent(Unsplit, Fringed), 0);
    EXPECT_LT(CountDifferent(Unsplit, Fringed), CountDifferent(Unsplit, Plain) / 4) << "the picture keeps its look";
}

// Text drawn with the text stencil (one-pixel strokes, finer than a cell) comes through the full
// look as drawn; the same strokes without the stencil fall between the cells.
TEST_F(PixelLookMaterialTest, TextStencilStrokesComeThroughAsDrawn)
{
    Renderer.SetCustomDepthMode(3);
    // Two blocks of bright one-pixel rows a pixel apart, one stencilled as text, one not.
    for (int32 Row = 0; Row < 6; ++Row)
        for (int32 Side = 0; Side < 2; ++Side)
        {
            const FPrimitiveHandle Handle = AddCube(FVector(400, Side == 0 ? -90 : 90, 140 - 4.4 * Row), FVector(0.01, 1.2, 0.022),
                                                    FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
            if (Side != 0)
                continue;
            FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Handle)->Desc;
            Desc.bRenderCustomDepth = true;
            Desc.CustomDepthStencilValue = 4;
            Renderer.GetScene().UpdatePrimitive(Handle, Desc);
        }
    const FImage Plain = Shoot({});
    const FImage Pixel = Shoot({{PixelLook(4.0f, 0), 1.0f}});
    ASSERT_EQ(Pixel.Width, Width);
    auto Differ = [&](int32 X0, int32 X1) {
        int32 Lit = 0, Changed = 0;
        for (int32 Y = 0; Y < Height / 3; ++Y)
            for (int32 X = X0; X < X1; ++X)
            {
                const FImagePixel P = Plain.GetPixel(X, Y), Q = Pixel.GetPixel(X, Y);
                if (P.R + P.G + P.B < 300)
                    continue;
                ++Lit;
                Changed += std::abs(P.R - Q.R) + std::abs(P.G - Q.G) + std::abs(P.B - Q.B) > 24 ? 1 : 0;
            }
        return std::pair<int32, int32>(Lit, Changed);
    };
    const auto [TextLit, TextChanged] = Differ(0, Width / 2);
    const auto [PlainLit, PlainChanged] = Differ(Width / 2, Width);
    ASSERT_GT(TextLit, 100) << "the stencilled strokes show";
    ASSERT_GT(PlainLit, 100) << "the plain strokes show";
    EXPECT_LT(TextChanged, TextLit / 50) << "text under the look reads as drawn";
    EXPECT_GT(PlainChanged, PlainLit / 5) << "without the stencil the look resamples the strokes";
}

TEST_F(PixelLookMaterialTest, BrokenGlassShowsOnlyWhileItHasAnAmount)
{
    const FImage Plain = Shoot({});
    auto Glass = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Tutorial/M_MorvekVoid_BrokenGlass"));
    ASSERT_NE(Glass, nullptr);
    Glass->SetScalarParameterValue("Spread", 1.0f);
    Glass->SetScalarParameterValue("Amount", 1.0f);
    Glass->SetScalarParameterValue("Lines", 1.0f);
    EXPECT_GT(CountDifferent(Plain, Shoot({{Glass, 1.0f}})), 100);
    Glass->SetScalarParameterValue("Amount", 0.0f);
    EXPECT_EQ(CountDifferent(Plain, Shoot({{Glass, 1.0f}})), 0);
}

TEST_F(PixelLookMaterialTest, FadeMaterialLetsTheBackgroundThrough)
{
    auto Fade = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Fade"));
    ASSERT_NE(Fade, nullptr);
    Fade->SetScalarParameterValue("Invert", 1.0f);
    Fade->SetScalarParameterValue("Fade", 1.0f);
    const FPrimitiveHandle Cube = AddCube(FVector(200, 0, 0), FVector(0.5, 0.5, 0.5), FLinearColor(), Fade);
    (void)Cube;
    const FImagePixel Opaque = Shoot({}).GetPixel(Width / 2, Height / 2);
    Fade->SetScalarParameterValue("Fade", 0.0f);
    const FImagePixel Gone = Shoot({}).GetPixel(Width / 2, Height / 2);
    EXPECT_GT(int32(Opaque.R) + Opaque.G + Opaque.B, int32(Gone.R) + Gone.G + Gone.B + 60);
}

// The cell pass works out once a cell what the per-pixel program works out at every pixel: the
// same material without its cell pass draws the very same picture, in every style, with the
// cut's split, the splice, and stencil-tagged text on screen.
TEST_F(PixelLookMaterialTest, TheCellPassDrawsThePerPixelPicture)
{
    Renderer.SetCustomDepthMode(3);
    for (const int32 Stencil : {4, 8})   // text, and a sprite at its own pixels
    {
        const FPrimitiveHandle Handle = AddCube(FVector(380, Stencil == 4 ? 40 : -60, 30), FVector(0.2, 0.6, 0.2), {1, 1, 1, 1});
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Handle)->Desc;
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = Stencil;
        Renderer.GetScene().UpdatePrimitive(Handle, Desc);
    }
    const FMaterialDefinition* WithCells = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/VFX/M_MorvekPixel_Post");
    ASSERT_TRUE(WithCells && WithCells->HasCellPass());
    static FMaterialDefinition PerPixel = *WithCells;   // instances keep a pointer to their definition
    PerPixel.Path = FName("/Game/Tests/M_MorvekPixel_PerPixel");
    PerPixel.CellRowsParameter = FName();
    PerPixel.StaticSwitches.clear();
    struct FCase
    {
        const char* Name;
        int32 Style;
        float Chroma, Splice;
    };
    const FCase Cases[] = {{"plain", 0, 0.0f, 0.0f}, {"ink", 1, 0.0f, 0.0f}, {"night", 2, 0.0f, 0.0f},
                           {"tape", 3, 0.0f, 0.0f},  {"split", 0, 0.01f, 0.0f}, {"splice", 0, 0.0f, 0.8f}};
    for (const FCase& Case : Cases)
    {
        auto Make = [&](const FMaterialDefinition* D) {
            auto M = FMaterialInstance::Create(D);
            M->SetScalarParameterValue("PixelSize", 6.0f);
            M->SetScalarParameterValue("ScreenRows", float(Height));
            M->SetScalarParameterValue("Look", 1.0f);
            M->SetScalarParameterValue("OutlineStrength", 0.85f);
            M->SetScalarParameterValue("Style", float(Case.Style));
            M->SetScalarParameterValue("StyleTime", 1.3f);
            M->SetScalarParameterValue("Chroma", Case.Chroma);
            M->SetScalarParameterValue("SpliceAmount", Case.Splice);
            M->SetVectorParameterValue("GridOffset", FLinearColor(0.3f, 0.6f, 0.0f, 0.0f));
            return M;
        };
        const FImage Cells = Shoot({{Make(WithCells), 1.0f}});
        const FImage Pixels = Shoot({{Make(&PerPixel), 1.0f}});
        ASSERT_EQ(Cells.Pixels.size(), Pixels.Pixels.size());
        size_t Apart = 0;
        for (size_t I = 0; I < Cells.Pixels.size(); ++I)
            Apart += std::abs(int32(Cells.Pixels[I]) - int32(Pixels.Pixels[I])) > 1 ? 1 : 0;
        EXPECT_EQ(Apart, 0u) << Case.Name;
    }
}

// r.PostCellScene renders the scene at that many pixels a cell under a cell-pass material whose
// cells are larger, and at full size once the material is off.
TEST_F(PixelLookMaterialTest, TheSceneFollowsTheCellsOnlyWhileTheLookIsOn)
{
    IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.PostCellScene");
    ASSERT_TRUE(Var);
    const float Saved = Var->GetFloat();
    Var->Set(3.0f, ECVF_SetByCode);
    (void)Shoot({{PixelLook(8.0f, 0), 1.0f}});
    EXPECT_EQ(Renderer.GetLastFrame().SceneWidth, 120);   // 320 * 3 / 8
    (void)Shoot({{PixelLook(8.0f, 0), 0.0f}});
    EXPECT_EQ(Renderer.GetLastFrame().SceneWidth, Width);
    (void)Shoot({{PixelLook(2.0f, 0), 1.0f}});
    EXPECT_EQ(Renderer.GetLastFrame().SceneWidth, Width) << "cells under three pixels keep the scene's size";
    Var->Set(Saved, ECVF_SetByCode);
}

// With the scene at the cell size, what the look shows at its own pixels (text, sprites, the
// player's sprite) and pixel art flagged as such still draw at full size over the scaled-up
// scene, and stay hidden where the scene stands in front of them.
TEST_F(PixelLookMaterialTest, TaggedDrawsKeepTheirPixelsOverTheSceneAtCellSize)
{
    IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.PostCellScene");
    ASSERT_TRUE(Var);
    const float Saved = Var->GetFloat();
    Renderer.SetCustomDepthMode(3);
    // A dark block nearer the camera over the rows' right half.
    const FPrimitiveHandle Front = AddCube(FVector(300, 45, 110), FVector(0.05, 0.6, 0.6), FLinearColor(0.02f, 0.02f, 0.08f, 1.0f));
    // On screen the rows span x 136..184, the block x 168..200 (y 15..47 over the rows' 34..43).
    constexpr int32 Left = 130, Open = 164, Hidden = 174, Right = 190;
    struct FCase
    {
        const char* Name;
        int32 Stencil;   // 0: no custom depth, flagged as native pixels
        float SpriteKeep;
    };
    const FCase Cases[] = {{"text", 4, 0.0f}, {"sprite", 8, 0.0f}, {"player's sprite", 1, 1.0f}, {"sprite art", 0, 0.0f}};
    for (const FCase& Case : Cases)
    {
        // Bright one-pixel rows a pixel apart, finer than the scene at the cell size can hold.
        std::vector<FPrimitiveHandle> Rows;
        for (int32 Row = 0; Row < 6; ++Row)
        {
            Rows.push_back(AddCube(FVector(400, 0, 140 - 4.4 * Row), FVector(0.01, 1.2, 0.022), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)));
            FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Rows.back())->Desc;
            Desc.bRenderCustomDepth = Case.Stencil != 0;
            Desc.CustomDepthStencilValue = uint8(Case.Stencil);
            Desc.bNativePixels = Case.Stencil == 0;
            Renderer.GetScene().UpdatePrimitive(Rows.back(), Desc);
        }
        auto Look = PixelLook(8.0f, 0);
        Look->SetScalarParameterValue("SpriteKeep", Case.SpriteKeep);
        Var->Set(0.0f, ECVF_SetByCode);
        const FImage Full = Shoot({{Look, 1.0f}});
        Var->Set(3.0f, ECVF_SetByCode);
        const FImage Cells = Shoot({{Look, 1.0f}});
        ASSERT_EQ(Renderer.GetLastFrame().SceneWidth, 120) << Case.Name << ": the scene at three pixels a cell";
        int32 Lit = 0, Changed = 0, ShowingThrough = 0;
        for (int32 Y = 0; Y < Height / 3; ++Y)
            for (int32 X = Left; X < Right; ++X)
            {
                const FImagePixel P = Full.GetPixel(X, Y), Q = Cells.GetPixel(X, Y);
                if (X >= Hidden)
                    ShowingThrough += Q.R + Q.G + Q.B > 300 ? 1 : 0;
                if (X >= Open || P.R + P.G + P.B < 300)
                    continue;
                ++Lit;
                Changed += std::abs(P.R - Q.R) + std::abs(P.G - Q.G) + std::abs(P.B - Q.B) > 24 ? 1 : 0;
            }
        EXPECT_GT(Lit, 100) << Case.Name << ": the rows show";
        EXPECT_LT(Changed, Lit / 50) << Case.Name << ": the rows come through as at full size";
        EXPECT_EQ(ShowingThrough, 0) << Case.Name << ": the block in front hides them";
        for (const FPrimitiveHandle Handle : Rows)
            Renderer.GetScene().RemovePrimitive(Handle);
    }
    Renderer.GetScene().RemovePrimitive(Front);
    Var->Set(Saved, ECVF_SetByCode);
}

// The scene at the cell size keeps the full look's picture: its pixels are centred on the cells'
// centres wherever the grid is moved to, so the look reads each cell as it would at full size, and
// a see-through card in front of a tagged draw still covers it.
TEST_F(PixelLookMaterialTest, TheSceneAtCellSizeKeepsTheLooksPicture)
{
    IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.PostCellScene");
    ASSERT_TRUE(Var);
    const float Saved = Var->GetFloat();
    Renderer.SetCustomDepthMode(3);
    // Text rows behind a see-through card over their left half.
    for (int32 Row = 0; Row < 6; ++Row)
    {
        const FPrimitiveHandle Handle = AddCube(FVector(400, 0, 140 - 4.4 * Row), FVector(0.01, 1.2, 0.022), {1, 1, 1, 1});
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Handle)->Desc;
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = 4;
        Renderer.GetScene().UpdatePrimitive(Handle, Desc);
    }
    auto Card = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Fade"));
    ASSERT_NE(Card, nullptr);
    Card->SetScalarParameterValue("Invert", 1.0f);
    Card->SetScalarParameterValue("Fade", 0.6f);
    (void)AddCube(FVector(300, -25, 105), FVector(0.02, 0.4, 0.4), FLinearColor(), Card);
    struct FCase
    {
        const char* Name;
        float OffsetX, OffsetY;
    };
    const FCase Cases[] = {{"grid at the middle", 0.0f, 0.0f}, {"grid moved", 0.3f, 0.6f}, {"grid moved the other way", -0.45f, 0.2f}};
    for (const FCase& Case : Cases)
    {
        auto Look = PixelLook(8.0f, 0);
        Look->SetVectorParameterValue("GridOffset", FLinearColor(Case.OffsetX, Case.OffsetY, 0.0f, 0.0f));
        Var->Set(0.0f, ECVF_SetByCode);
        const FImage Full = Shoot({{Look, 1.0f}});
        Var->Set(3.0f, ECVF_SetByCode);
        const FImage Cells = Shoot({{Look, 1.0f}});
        ASSERT_LT(Renderer.GetLastFrame().SceneWidth, Width / 2) << Case.Name;
        int32 Apart = 0, RowsApart = 0;
        for (int32 Y = 0; Y < Height; ++Y)
            for (int32 X = 0; X < Width; ++X)
            {
                const FImagePixel P = Full.GetPixel(X, Y), Q = Cells.GetPixel(X, Y);
                const bool bApart = std::abs(P.R - Q.R) + std::abs(P.G - Q.G) + std::abs(P.B - Q.B) > 48;
                Apart += bApart ? 1 : 0;
                RowsApart += bApart && Y >= 30 && Y < 46 && X >= 136 && X < 184 ? 1 : 0;
            }
        EXPECT_LT(Apart, Width * Height / 400) << Case.Name << ": the look's cells as at full size";
        EXPECT_LT(RowsApart, 16) << Case.Name << ": the card covers the text as at full size";
    }
    Var->Set(Saved, ECVF_SetByCode);
}

// At the full look a pixel outside the tagged draws shows its cell's colour, so the renderer
// draws each cell's colour once and runs the material per pixel only over the rectangles of the
// draws it treats by their stencil. The picture is the per-pixel program's to the last bit, with
// the scene at a smaller size than the output, the grid moved, and where the look is not full.
TEST_F(PixelLookMaterialTest, CellColoursDrawThePerPixelPictureAroundTheTaggedDraws)
{
    Renderer.SetCustomDepthMode(3);
    // The player (her sprite's pixels kept, or not), her things, text, a sprite and a card that the look
    // treats as untagged, each away from the others.
    const struct
    {
        int32 Stencil;
        FVector Location;
        FLinearColor Colour;
    } Tagged[] = {{1, FVector(380, -110, -30), {0.9f, 0.5f, 0.3f, 1}}, {2, FVector(380, 100, 40), {0.6f, 0.1f, 0.7f, 1}},
                  {4, FVector(380, 20, 60), {1, 1, 1, 1}},              {8, FVector(380, -40, 10), {0.3f, 0.9f, 0.8f, 1}},
                  {7, FVector(300, 40, -40), {0.9f, 0.9f, 0.1f, 1}}};
    for (const auto& Draw : Tagged)
    {
        const FPrimitiveHandle Handle = AddCube(Draw.Location, FVector(0.25, 0.3, 0.2), Draw.Colour);
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Handle)->Desc;
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = uint8(Draw.Stencil);
        Renderer.GetScene().UpdatePrimitive(Handle, Desc);
    }
    const FMaterialDefinition* WithColours = FMaterialRegistry::Get().Find("/Game/MorvekDemo/Art/VFX/M_MorvekPixel_Post");
    ASSERT_TRUE(WithColours && !WithColours->CellColourParameter.IsNone());
    static FMaterialDefinition PerPixel = *WithColours;   // instances keep a pointer to their definition
    PerPixel.Path = FName("/Game/Tests/M_MorvekPixel_EveryPixel");
    PerPixel.CellColourParameter = FName();
    struct FCase
    {
        const char* Name;
        float ScreenPercentage, Look, HerKeep, SpriteKeep, OffsetX, OffsetY;
    };
    const FCase Cases[] = {{"full size", 100.0f, 1.0f, 1.0f, 1.0f, 0.3f, 0.6f},
                           {"her colours off", 100.0f, 1.0f, 0.0f, 1.0f, -0.45f, 0.2f},
                           {"the player's sprite off", 100.0f, 1.0f, 1.0f, 0.0f, 0.3f, 0.6f},
                           {"scene at half size", 50.0f, 1.0f, 1.0f, 1.0f, 0.3f, 0.6f},
                           {"scene at three quarters", 75.0f, 1.0f, 1.0f, 1.0f, 0.1f, -0.3f},
                           {"look not full", 100.0f, 0.7f, 1.0f, 1.0f, 0.3f, 0.6f}};
    for (const FCase& Case : Cases)
    {
        Renderer.SetScreenPercentage(Case.ScreenPercentage);
        auto Make = [&](const FMaterialDefinition* D) {
            auto M = FMaterialInstance::Create(D);
            M->SetScalarParameterValue("PixelSize", 6.0f);
            M->SetScalarParameterValue("ScreenRows", float(Height));
            M->SetScalarParameterValue("Look", Case.Look);
            M->SetScalarParameterValue("OutlineStrength", 0.85f);
            M->SetScalarParameterValue("SpriteKeep", Case.SpriteKeep);
            M->SetScalarParameterValue("SpriteLight", 0.5f);
            M->SetScalarParameterValue("HerKeep", Case.HerKeep);
            M->SetVectorParameterValue("GridOffset", FLinearColor(Case.OffsetX, Case.OffsetY, 0.0f, 0.0f));
            return M;
        };
        const FImage Colours = Shoot({{Make(WithColours), 1.0f}});
        const FImage Pixels = Shoot({{Make(&PerPixel), 1.0f}});
        ASSERT_EQ(Colours.Pixels.size(), Pixels.Pixels.size());
        size_t Differ = 0;
        for (size_t I = 0; I < Colours.Pixels.size(); ++I)
            Differ += Colours.Pixels[I] != Pixels.Pixels[I] ? 1 : 0;
        EXPECT_EQ(Differ, 0u) << Case.Name;
    }
    Renderer.SetScreenPercentage(100.0f);
}
