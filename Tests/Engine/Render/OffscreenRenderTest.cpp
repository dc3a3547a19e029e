// Renders with the OpenGL back end offscreen (Mesa's software rasteriser in CI) and checks pixels
// where the camera puts things. Skipped when no GL context can be made.

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"
#include "Render/TextureRegistry.h"

#include "Core/Math/RotationMatrix.h"
#include "Core/Math/Transform.h"

#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr int32 Width = 320;
constexpr int32 Height = 240;

using MorvekTest::bGlibcHeap;
using MorvekTest::HeapInUse;

// A full chain of square levels from Side down to 1, each one flat colour (its side mod 251).
std::vector<FTextureMip> MakeFlatMipChain(int32 Side)
{
    std::vector<FTextureMip> Mips;
    for (int32 S = Side; S >= 1; S /= 2)
    {
        FTextureMip& Mip = Mips.emplace_back();
        Mip.Width = Mip.Height = S;
        Mip.Pixels.assign(size_t(S) * size_t(S) * 4, uint8(S % 251));
    }
    return Mips;
}

class OffscreenRenderTest : public testing::Test
{
protected:
    FRenderer Renderer;

    void SetUp() override
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Offscreen;
        Params.ResX = Width;
        Params.ResY = Height;
        if (!Renderer.Init(Params) || Renderer.IsNullRender())
            GTEST_SKIP() << "no OpenGL context available";
    }

    std::shared_ptr<FMaterialInstance> ShapeMaterial(const FLinearColor& Color)
    {
        auto M = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
        M->SetVectorParameterValue("Color", Color);
        return M;
    }

    FPrimitiveHandle AddCube(const FVector& Location, const FVector& Scale, std::shared_ptr<FMaterialInstance> Material)
    {
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
        Desc.LocalToWorld = FTransform(FQuat::Identity, Location, Scale).ToMatrixWithScale();
        Desc.Materials = {std::move(Material)};
        return Renderer.GetScene().AddPrimitive(Desc);
    }

    // Looking straight down at a grey floor, with a slab held above its -Y half that is not drawn
    // but casts the sun's shadow: the camera sees only the floor and the shadow. Fills in the
    // sun (casting shadows) and the view (screen up is +X, screen right +Y).
    FLightHandle AddShadowedFloor(FLightDesc& Sun, FSceneView& View)
    {
        FPrimitiveDesc Floor;
        Floor.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
        Floor.LocalToWorld = FTransform(FQuat::Identity, FVector(0, 0, 0), FVector(10, 10, 1)).ToMatrixWithScale();
        Floor.Materials = {ShapeMaterial(FLinearColor(0.5f, 0.5f, 0.5f, 1.0f))};
        Renderer.GetScene().AddPrimitive(Floor);
        const FPrimitiveHandle Blocker = AddCube(FVector(0, -150, 200), FVector(3, 3, 0.2), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
        FPrimitiveDesc BlockerDesc = Renderer.GetScene().FindPrimitive(Blocker)->Desc;
        BlockerDesc.bVisible = false;
        BlockerDesc.bCastHiddenShadow = true;
        Renderer.GetScene().UpdatePrimitive(Blocker, BlockerDesc);
        Sun = FLightDesc();
        Sun.Type = ELightType::Directional;
        Sun.Direction = FVector(0, 0, -1);
        Sun.Intensity = 5.0f;
        View = FSceneView();
        View.Location = FVector(0, 0, 1000);
        View.Rotation = FRotator(-90, 0, 0);   // forward is down
        return Renderer.GetScene().AddLight(Sun);
    }

    // A red cube ahead drawn into custom depth with stencil 7, lit by the sun from behind the camera.
    void AddStencilSevenCube()
    {
        const FPrimitiveHandle Cube = AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Cube)->Desc;
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = 7;
        Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        AddSunFromCamera();
    }

    void AddSunFromCamera()
    {
        FLightDesc Sun;
        Sun.Type = ELightType::Directional;
        Sun.Direction = FVector(0.6, 0.3, -0.75).GetSafeNormal();   // from behind the camera, above
        Sun.Intensity = 5.0f;
        Renderer.GetScene().AddLight(Sun);
    }

    // Renders one frame and returns the screenshot (with or without the overlays).
    FImage Shoot(const FSceneView& View, bool bWithUI = true)
    {
        FImage Shot;
        FScreenshotRequest Request;
        Request.bWithUI = bWithUI;
        Request.OnCaptured = [&Shot](int32 W, int32 H, const std::vector<FColor>& Pixels) {
            Shot = FImage(W, H);
            std::memcpy(Shot.Pixels.data(), Pixels.data(), Pixels.size() * 4);
        };
        Renderer.RequestScreenshot(std::move(Request));
        Renderer.RenderFrame(&View);
        return Shot;
    }

    // Heap bytes given back since Held. The software rasteriser frees what a released object used
    // only once the frames that drew with it are recycled, which on a loaded machine can be a
    // frame or two later: up to three more frames are drawn while fewer than Expected are back.
    int64 FreedSince(int64 Held, int64 Expected, const FSceneView& View)
    {
        int64 Freed = Held - HeapInUse();
        for (int32 Frame = 0; Frame < 3 && Freed < Expected; ++Frame)
        {
            Shoot(View);
            Freed = Held - HeapInUse();
        }
        return Freed;
    }
};
}

TEST_F(OffscreenRenderTest, LitRedCubeInFrontOfTheCamera)
{
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddSunFromCamera();
    FSceneView View;
    View.FOV = 90.0f;
    const FImage Shot = Shoot(View);
    ASSERT_EQ(Shot.Width, Width);
    ASSERT_EQ(Shot.Height, Height);
    const FImagePixel Centre = Shot.GetPixel(Width / 2, Height / 2);
    EXPECT_GT(Centre.R, 120);
    EXPECT_LT(Centre.G, Centre.R / 3);
    EXPECT_LT(Centre.B, Centre.R / 3);
    EXPECT_EQ(Centre.A, 255);
    const FImagePixel Corner = Shot.GetPixel(2, 2);
    EXPECT_LT(Corner.R, 10);
    EXPECT_LT(Corner.G, 10);
    EXPECT_LT(Corner.B, 10);
    EXPECT_GT(Renderer.GetLastFrame().Stats.DrawCalls, 0);
}

// A travel frees the material programs; the next draw links them again and draws the same picture.
TEST_F(OffscreenRenderTest, ProgramsFreedAtATravelAreMadeAgainWhenDrawn)
{
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddSunFromCamera();
    FSceneView View;
    View.FOV = 90.0f;
    const FImage Before = Shoot(View);
    EXPECT_GT(Renderer.ReleaseSceneResources(), 0);
    EXPECT_EQ(Renderer.ReleaseSceneResources(), 0);   // nothing drawn since
    const FImage After = Shoot(View);
    ASSERT_EQ(After.Width, Before.Width);
    ASSERT_EQ(After.Height, Before.Height);
    EXPECT_TRUE(After.Pixels == Before.Pixels) << "the picture drawn with the programs made again differs";
    EXPECT_GT(After.GetPixel(Width / 2, Height / 2).R, 120);
    EXPECT_GT(Renderer.ReleaseSceneResources(), 0);
}

TEST_F(OffscreenRenderTest, CubeAboveAndRightLandsInThatQuadrant)
{
    // Left-handed, Z up: +Y is screen right, +Z screen up.
    AddCube(FVector(400, 120, 90), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(0, 1, 0, 1)));
    AddSunFromCamera();
    FSceneView View;
    const FImage Shot = Shoot(View);
    const FVector2D Expected(Width / 2 + 120.0 / 400.0 * Width / 2, Height / 2 - 90.0 / 400.0 * Width / 2);
    const FImagePixel P = Shot.GetPixel(int32(Expected.X), int32(Expected.Y));
    EXPECT_GT(P.G, 100);
    EXPECT_LT(P.R, P.G / 3);
    const FImagePixel Mirror = Shot.GetPixel(Width - int32(Expected.X), Height - int32(Expected.Y));
    EXPECT_LT(Mirror.G, 10);
}

TEST_F(OffscreenRenderTest, SceneOnlyShotLeavesOutTheOverlays)
{
    FSceneView View;
    Renderer.GetOverlays().Reset();
    FOverlayBatchKey Key;
    Renderer.GetOverlays().AddQuad(Key, FVector2f(0, 0), FVector2f(40, 40), FColor(0, 0, 255, 255));
    const FImage WithUI = Shoot(View, true);
    const FImage SceneOnly = Shoot(View, false);
    EXPECT_GT(WithUI.GetPixel(10, 10).B, 240);
    EXPECT_LT(WithUI.GetPixel(60, 60).B, 10);
    EXPECT_LT(SceneOnly.GetPixel(10, 10).B, 10);
}

TEST_F(OffscreenRenderTest, OverlayBlendModesAndClipping)
{
    FSceneView View;
    FOverlayDrawList& Overlays = Renderer.GetOverlays();
    Overlays.Reset();
    FOverlayBatchKey White;
    Overlays.AddQuad(White, FVector2f(0, 0), FVector2f(Width, Height), FColor(100, 100, 100, 255));
    FOverlayBatchKey Premultiplied;
    Premultiplied.Layer = 1;
    Premultiplied.Blend = EOverlayBlend::Premultiplied;
    // Alpha 0 with premultiplied blending adds the colour.
    Overlays.AddQuad(Premultiplied, FVector2f(0, 0), FVector2f(50, 50), FColor(50, 0, 0, 0));
    FOverlayBatchKey Clipped;
    Clipped.Layer = 2;
    Clipped.bClip = true;
    Clipped.Clip = {100, 100, 20, 20};
    Overlays.AddQuad(Clipped, FVector2f(90, 90), FVector2f(60, 60), FColor(0, 255, 0, 255));
    const FImage Shot = Shoot(View);
    EXPECT_NEAR(Shot.GetPixel(10, 10).R, 150, 2);
    EXPECT_NEAR(Shot.GetPixel(10, 10).G, 100, 2);
    EXPECT_EQ(Shot.GetPixel(110, 110).G, 255);
    EXPECT_NEAR(Shot.GetPixel(95, 95).G, 100, 2);     // inside the quad, outside the clip
    EXPECT_NEAR(Shot.GetPixel(125, 125).G, 100, 2);
}

TEST_F(OffscreenRenderTest, TexturedOverlaySamplesTheTexture)
{
    // 2x1 texture: left pixel red, right pixel blue (BGRA bytes), nearest filtered.
    FTextureDesc Desc;
    Desc.Width = 2;
    Desc.Height = 1;
    Desc.Filter = ETextureFilter::Nearest;
    FTextureMip Mip;
    Mip.Width = 2;
    Mip.Height = 1;
    Mip.Pixels = {0, 0, 255, 255, 255, 0, 0, 255};
    const FTextureHandle Texture = FTextureRegistry::Get().CreateTexture(Desc, {Mip});
    ASSERT_TRUE(Texture.IsValid());
    FOverlayBatchKey Key;
    Key.Texture = Texture;
    Renderer.GetOverlays().Reset();
    Renderer.GetOverlays().AddQuad(Key, FVector2f(0, 0), FVector2f(100, 50), FColor(255, 255, 255, 255));
    FSceneView View;
    const FImage Shot = Shoot(View);
    EXPECT_GT(Shot.GetPixel(20, 20).R, 250);
    EXPECT_LT(Shot.GetPixel(20, 20).B, 5);
    EXPECT_GT(Shot.GetPixel(80, 20).B, 250);
    // Once drawn, the texture has a GL name another program in this context can bind; the null
    // handle has none.
    EXPECT_NE(Renderer.GetNativeTexture(Texture), 0u);
    EXPECT_EQ(Renderer.GetNativeTexture(FTextureHandle()), 0u);

    // A region update shows on the next frame.
    const uint8 Green[4] = {0, 255, 0, 255};
    ASSERT_TRUE(FTextureRegistry::Get().UpdateRegion(Texture, 0, 0, 0, 1, 1, Green));
    const FImage After = Shoot(View);
    EXPECT_GT(After.GetPixel(20, 20).G, 250);
    EXPECT_LT(After.GetPixel(20, 20).R, 5);
    FTextureRegistry::Get().DestroyTexture(Texture);
}

// The software rasteriser's textures live in this process's heap, so what an upload costs shows
// there: the CPU copy is freed and the driver holds the chain once. Told the chain's length only
// after mip 0, the driver kept a lone copy of mip 0 beside the full chain (four MiB here).
TEST_F(OffscreenRenderTest, AMipmappedTextureIsHeldOnceAfterItsUpload)
{
    FSceneView View;
    Renderer.GetOverlays().Reset();
    Shoot(View);   // targets and programs made first, so the frame below adds only the upload

    constexpr int32 Side = 1024;
    FTextureDesc Desc;
    Desc.Name = "T_UploadedOnce";
    Desc.Width = Desc.Height = Side;
    Desc.Filter = ETextureFilter::Trilinear;
    std::vector<FTextureMip> Mips = MakeFlatMipChain(Side);
    const int64 Before = HeapInUse();
    const FTextureHandle Texture = FTextureRegistry::Get().CreateTexture(Desc, std::move(Mips));
    ASSERT_TRUE(Texture.IsValid());
    Renderer.RenderFrame(&View);
    ASSERT_NE(Renderer.GetNativeTexture(Texture), 0u);
    FTextureMip Kept;
    EXPECT_FALSE(FTextureRegistry::Get().CopyMipPixels(Texture, 0, Kept)) << "the CPU copy outlived the upload";
    const int64 Mip0Bytes = int64(Side) * Side * 4;
    if (bGlibcHeap)
    {
        EXPECT_LT(HeapInUse() - Before, Mip0Bytes / 4) << "heap grew by " << (HeapInUse() - Before) << " bytes";
    }
    FTextureRegistry::Get().DestroyTexture(Texture);
}

// A texture made from a source costs the driver nothing until something samples it: it is asked
// for its pixels at the first draw, once, and then draws as a texture uploaded at once does.
TEST_F(OffscreenRenderTest, ATextureFromASourceIsUploadedAtItsFirstDrawOnly)
{
    FSceneView View;
    Renderer.GetOverlays().Reset();
    Shoot(View);

    // Stripes a texel wide that differ per level, so a wrong chain or a missing one shows when the
    // quads below shrink the picture.
    constexpr int32 Side = 512;
    auto MakeChain = [] {
        std::vector<FTextureMip> Mips;
        for (int32 S = Side; S >= 1; S /= 2)
        {
            FTextureMip& Mip = Mips.emplace_back();
            Mip.Width = Mip.Height = S;
            Mip.Pixels.resize(size_t(S) * size_t(S) * 4);
            for (size_t I = 0; I < Mip.Pixels.size(); I += 4)
            {
                const uint8 Stripe = ((I / 4) % size_t(S)) % 2 ? 255 : 0;
                Mip.Pixels[I] = Stripe;
                Mip.Pixels[I + 1] = uint8(S);
                Mip.Pixels[I + 2] = uint8(255 - Stripe);
                Mip.Pixels[I + 3] = 255;
            }
        }
        return Mips;
    };
    FTextureDesc Desc;
    Desc.Width = Desc.Height = Side;
    Desc.Filter = ETextureFilter::Trilinear;
    const int32 NumMips = int32(MakeChain().size());

    struct FCase
    {
        const char* Name;
        bool bSourceGivesPixels;
    };
    for (const FCase& Case : {FCase{"a source that gives its pixels", true}, FCase{"a source that gives none", false}})
    {
        int32 Asked = 0;
        Desc.Name = "T_FromSource";
        const int64 Before = HeapInUse();
        const FTextureHandle Lazy = FTextureRegistry::Get().CreateTexture(Desc, NumMips, [&](std::vector<FTextureMip>& Out) {
            ++Asked;
            if (Case.bSourceGivesPixels)
                Out = MakeChain();
            return Case.bSourceGivesPixels;
        });
        ASSERT_TRUE(Lazy.IsValid()) << Case.Name;
        Renderer.RenderFrame(&View);
        EXPECT_EQ(Asked, 0) << Case.Name << ": asked before anything drew with it";
        if (bGlibcHeap)
        {
            EXPECT_LT(HeapInUse() - Before, int64(Side) * Side) << Case.Name << ": held before its first draw";
        }

        Desc.Name = "T_AtOnce";
        const FTextureHandle Eager = FTextureRegistry::Get().CreateTexture(Desc, MakeChain());
        FOverlayBatchKey LazyKey, EagerKey;
        LazyKey.Texture = Lazy;
        EagerKey.Texture = Case.bSourceGivesPixels ? Eager : FTextureHandle();   // none: the white default
        Renderer.GetOverlays().Reset();
        Renderer.GetOverlays().AddQuad(EagerKey, FVector2f(0, 0), FVector2f(100, 100), FColor(255, 255, 255, 255));
        Renderer.GetOverlays().AddQuad(LazyKey, FVector2f(160, 0), FVector2f(100, 100), FColor(255, 255, 255, 255));
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            const FImage Shot = Shoot(View);
            EXPECT_EQ(Asked, 1) << Case.Name << ", frame " << Frame;
            int32 Differ = 0;
            for (int32 Y = 0; Y < 100; ++Y)
                for (int32 X = 0; X < 100; ++X)
                {
                    const FImagePixel A = Shot.GetPixel(X, Y), B = Shot.GetPixel(X + 160, Y);
                    Differ += A.R != B.R || A.G != B.G || A.B != B.B;
                }
            EXPECT_EQ(Differ, 0) << Case.Name << ", frame " << Frame;
        }
        Renderer.GetOverlays().Reset();
        FTextureRegistry::Get().DestroyTexture(Lazy);
        FTextureRegistry::Get().DestroyTexture(Eager);
    }
}

// At a travel the old scene's pictures leave the driver before the next scene loads and draws,
// not at the next frame's uploads: drawn into the heap, a 1024^2 chain is 5.6 MB held through the
// next scene's load and first tick otherwise. Both release points (the back end's own at the
// travel, and the renderer's once the loader has let its pictures go) free it at once.
TEST_F(OffscreenRenderTest, ATravelFreesDestroyedTexturesBeforeTheNextFrame)
{
    FSceneView View;
    Renderer.GetOverlays().Reset();
    Shoot(View);
    struct FCase
    {
        const char* Name;
        void (*Release)(FRenderer&);
    };
    const FCase Cases[] = {{"the travel's scene release", [](FRenderer& R) { (void)R.ReleaseSceneResources(); }},
                           {"the release after the loader's", [](FRenderer& R) { R.ReleaseDestroyedTextures(); }}};
    for (const FCase& C : Cases)
    {
        constexpr int32 Side = 1024;
        FTextureDesc Desc;
        Desc.Name = "T_OldScenePicture";
        Desc.Width = Desc.Height = Side;
        Desc.Filter = ETextureFilter::Trilinear;
        std::vector<FTextureMip> Mips = MakeFlatMipChain(Side);
        const FTextureHandle Texture = FTextureRegistry::Get().CreateTexture(Desc, std::move(Mips));
        ASSERT_TRUE(Texture.IsValid()) << C.Name;
        Renderer.RenderFrame(&View);
        ASSERT_NE(Renderer.GetNativeTexture(Texture), 0u) << C.Name;
        const int64 Held = HeapInUse();
        FTextureRegistry::Get().DestroyTexture(Texture);
        C.Release(Renderer);
        EXPECT_EQ(Renderer.GetNativeTexture(Texture), 0u) << C.Name << ": the driver still holds the picture";
        if (bGlibcHeap)
        {
            EXPECT_GT(Held - HeapInUse(), int64(Side) * Side * 4) << C.Name;
        }
        Renderer.RenderFrame(&View);
    }
}

TEST_F(OffscreenRenderTest, SceneCaptureShowsUprightOnAPlane)
{
    // The capture looks down +X at a red cube with a green one above it; the main view looks down
    // -X at a plane showing the capture's render target through the emissive textured material.
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddCube(FVector(300, 0, 110), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(0, 1, 0, 1)));
    AddSunFromCamera();
    const FTextureHandle Target = FTextureRegistry::Get().CreateRenderTarget("RT_Mirror", 64, 64, FLinearColor::Black);
    FSceneCaptureDesc Capture;
    Capture.Target = Target;
    Capture.View.FOV = 90.0f;
    const FSceneCaptureHandle CaptureHandle = Renderer.GetScene().AddSceneCapture(Capture);
    Renderer.GetScene().RequestCapture(CaptureHandle);

    auto Glass = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial"));
    FName TextureParameter;
    ASSERT_TRUE(Glass->GetFirstTextureParameterName(TextureParameter));
    Glass->SetTextureParameterValue(TextureParameter, Target);
    FPrimitiveDesc Plane;
    Plane.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    // Facing +X, its X axis along -Y (screen right for a camera looking down -X), Y axis down.
    FMatrix Frame = FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1));
    Plane.LocalToWorld = FMatrix::MakeScale(FVector(4, 4, 1)) * Frame * FMatrix::MakeTranslation(FVector(-300, 0, 0));
    Plane.Materials = {Glass};
    Renderer.GetScene().AddPrimitive(Plane);

    FSceneView View;
    View.Rotation = FRotator(0, 180, 0);
    const FImage Shot = Shoot(View);
    const FImagePixel Centre = Shot.GetPixel(Width / 2, 120);
    EXPECT_GT(Centre.R, 100);
    EXPECT_LT(Centre.G, Centre.R / 3);
    const FImagePixel Above = Shot.GetPixel(Width / 2, 77);
    EXPECT_GT(Above.G, 100);
    EXPECT_LT(Above.R, Above.G / 3);
    const FImagePixel Below = Shot.GetPixel(Width / 2, 163);
    EXPECT_LT(Below.G, 20);
    FTextureRegistry::Get().DestroyTexture(Target);
}

// A capture's target takes its depth and stencil from the first capture drawn into it, so a
// mirror that has not captured yet (out of reach) holds its colour alone; the capture then hides
// what lies behind as before.
TEST_F(OffscreenRenderTest, ACaptureTargetHoldsItsDepthOnlyOnceACaptureDrawsIntoIt)
{
    // The capture looks down +X at a small red cube in front of a large green one; the main view
    // looks down -X at a plane showing the capture's target.
    AddCube(FVector(200, 0, 0), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddCube(FVector(500, 0, 0), FVector(3, 3, 3), ShapeMaterial(FLinearColor(0, 1, 0, 1)));
    AddSunFromCamera();
    auto Glass = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial"));
    FPrimitiveDesc Plane;
    Plane.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    const FMatrix Frame = FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1));
    Plane.LocalToWorld = FMatrix::MakeScale(FVector(4, 4, 1)) * Frame * FMatrix::MakeTranslation(FVector(-300, 0, 0));
    Plane.Materials = {Glass};
    Renderer.GetScene().AddPrimitive(Plane);
    FSceneView View;
    View.Rotation = FRotator(0, 180, 0);
    Shoot(View);

    // Four half floats a pixel of colour; depth and stencil take another 8 bytes here. Large, so
    // the rasteriser's own frame memory coming and going does not blur the figures.
    constexpr int32 Side = 1024;
    constexpr int64 ColourBytes = int64(Side) * Side * 8;
    const int64 Start = HeapInUse();
    const FTextureHandle Target = FTextureRegistry::Get().CreateRenderTarget("RT_LateDepth", Side, Side, FLinearColor::Black);
    FName TextureParameter;
    ASSERT_TRUE(Glass->GetFirstTextureParameterName(TextureParameter));
    Glass->SetTextureParameterValue(TextureParameter, Target);
    FSceneCaptureDesc Capture;
    Capture.Target = Target;
    Capture.View.FOV = 90.0f;
    const FSceneCaptureHandle CaptureHandle = Renderer.GetScene().AddSceneCapture(Capture);
    Shoot(View);
    const int64 Uncaptured = HeapInUse() - Start;
    Renderer.GetScene().RequestCapture(CaptureHandle);
    Shoot(View);
    const FImage Shot = Shoot(View);
    const int64 Captured = HeapInUse() - Start;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(Uncaptured, ColourBytes / 2);
    EXPECT_LT(Uncaptured, ColourBytes * 3 / 2) << "a target no capture drew into holds " << Uncaptured << " bytes";
    EXPECT_GE(Captured, ColourBytes * 3 / 2) << "the capture's depth is missing";
#else
    (void)Uncaptured;
    (void)Captured;
    (void)ColourBytes;
#endif
    const FImagePixel Centre = Shot.GetPixel(Width / 2, Height / 2);
    EXPECT_GT(Centre.R, 100) << "the near cube is hidden in the capture";
    EXPECT_LT(Centre.G, Centre.R / 3);
    FTextureRegistry::Get().DestroyTexture(Target);
}

TEST_F(OffscreenRenderTest, ACaptureTargetHoldsItsColourOnlyOnceCapturedOrSampled)
{
    // Looking down +X the camera sees a red cube; behind it, a plane shows a target cleared blue.
    AddCube(FVector(200, 0, 0), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddSunFromCamera();
    auto Glass = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial"));
    FPrimitiveDesc Plane;
    Plane.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    const FMatrix Frame = FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1));
    Plane.LocalToWorld = FMatrix::MakeScale(FVector(4, 4, 1)) * Frame * FMatrix::MakeTranslation(FVector(-300, 0, 0));
    Plane.Materials = {Glass};
    Renderer.GetScene().AddPrimitive(Plane);
    FName TextureParameter;
    ASSERT_TRUE(Glass->GetFirstTextureParameterName(TextureParameter));
    FSceneView Away;
    FSceneView Facing;
    Facing.Rotation = FRotator(0, 180, 0);
    Shoot(Away);
    Shoot(Facing);

    constexpr int32 Side = 1024;
    constexpr int64 ColourBytes = int64(Side) * Side * 8;
    struct FCase
    {
        const char* Name;
        bool bCaptureFirst;   // else the plane samples it first
    };
    for (const FCase& Case : {FCase{"sampled first", false}, FCase{"captured first", true}})
    {
        SCOPED_TRACE(Case.Name);
        const int64 Start = HeapInUse();
        const FTextureHandle Target =
            FTextureRegistry::Get().CreateRenderTarget("RT_LateColour", Side, Side, FLinearColor(0, 0, 1, 1));
        Glass->SetTextureParameterValue(TextureParameter, Target);
        FSceneCaptureDesc Capture;
        Capture.Target = Target;
        Capture.View.FOV = 90.0f;
        const FSceneCaptureHandle CaptureHandle = Renderer.GetScene().AddSceneCapture(Capture);
        Shoot(Away);
        Shoot(Away);
        const int64 Unused = HeapInUse() - Start;
        if (Case.bCaptureFirst)
        {
            Renderer.GetScene().RequestCapture(CaptureHandle);
            Shoot(Away);
        }
        const FImage First = Shoot(Facing);
        const int64 Used = HeapInUse() - Start;
        if (bGlibcHeap)
        {
            EXPECT_LT(Unused, ColourBytes / 2) << "a target nothing drew into or sampled holds " << Unused << " bytes";
            EXPECT_GE(Used, ColourBytes / 2) << "the target's colour is missing once used";
        }
        // The frame whose draw made the target is drawn as the frames after it.
        const FImage Again = Shoot(Facing);
        EXPECT_TRUE(Again.Pixels == First.Pixels) << "the frame that made the target drew differently";
        const FImagePixel Centre = First.GetPixel(Width / 2, Height / 2);
        if (Case.bCaptureFirst)
        {
            EXPECT_GT(Centre.R, 100) << "the capture of the red cube";
            EXPECT_LT(Centre.B, 60);
        }
        else
        {
            EXPECT_GT(Centre.B, 100) << "the target's clear colour";
            EXPECT_LT(Centre.R, 60);
        }
        Renderer.GetScene().RemoveSceneCapture(CaptureHandle);
        Glass->SetTextureParameterValue(TextureParameter, FTextureHandle());
        FTextureRegistry::Get().DestroyTexture(Target);
        Shoot(Away);
    }
}

TEST_F(OffscreenRenderTest, DirectionalLightCastsShadowsOnlyWhenAsked)
{
    FLightDesc Sun;
    FSceneView View;
    const FLightHandle SunHandle = AddShadowedFloor(Sun, View);

    const FImage Shadowed = Shoot(View);
    const FImagePixel Under = Shadowed.GetPixel(Width / 2 - 40, Height / 2);   // -Y side, under the cube
    const FImagePixel Open = Shadowed.GetPixel(Width / 2 + 60, Height / 2);
    EXPECT_GT(Open.R, 100);
    EXPECT_LT(int32(Under.R) * 2, int32(Open.R));

    Sun.bCastShadows = false;
    Renderer.GetScene().UpdateLight(SunHandle, Sun);
    const FImage Unshadowed = Shoot(View);
    EXPECT_NEAR(Unshadowed.GetPixel(Width / 2 - 40, Height / 2).R, Open.R, 3);
}

namespace
{
const FMaterialDefinition* RegisterPostMaterial(const char* Path, EPostProcessStage Stage, const char* Source)
{
    if (const FMaterialDefinition* Existing = FMaterialRegistry::Get().Find(Path))
        return Existing;
    FMaterialDefinition D;
    D.Path = FName(Path);
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.PostProcessStage = Stage;
    D.FragmentSource = Source;
    return FMaterialRegistry::Get().Register(D);
}

// Turns pixels of custom-depth stencil 7 blue before tone mapping.
const FMaterialDefinition* RegisterStencilBlue()
{
    return RegisterPostMaterial("/Game/Test/PP_StencilBlue", EPostProcessStage::BeforeTonemapping, R"(
void MaterialMain(inout FMaterialInputs M)
{
    if (abs(CustomStencil(M.UV) - 7.0) < 0.5)
        M.Emissive = vec3(0.0, 0.0, 4.0);
}
)");
}
}

TEST_F(OffscreenRenderTest, PostProcessMaterialsReadStencilDepthAndTheFinishedPicture)
{
    // Stencil 7 turns blue before tone mapping; after it, the picture is inverted.
    const FMaterialDefinition* StencilBlue = RegisterStencilBlue();
    const FMaterialDefinition* NearGreen = RegisterPostMaterial("/Game/Test/PP_NearGreen", EPostProcessStage::BeforeTonemapping, R"(
void MaterialMain(inout FMaterialInputs M)
{
    if (SceneDepth(M.UV) < 1000.0 && M.WorldPosition.y > 0.0)
        M.Emissive = vec3(0.0, 4.0, 0.0);
}
)");
    const FMaterialDefinition* Invert = RegisterPostMaterial("/Game/Test/PP_Invert", EPostProcessStage::AfterTonemapping, R"(
void MaterialMain(inout FMaterialInputs M)
{
    M.Emissive = vec3(1.0) - M.Emissive;
}
)");
    AddStencilSevenCube();

    FSceneView View;
    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(StencilBlue), 1.0f}};
    Renderer.SetCustomDepthMode(3);
    FImage Shot = Shoot(View);
    EXPECT_GT(Shot.GetPixel(Width / 2, Height / 2).B, 200);
    EXPECT_LT(Shot.GetPixel(Width / 2, Height / 2).R, 50);

    Renderer.SetCustomDepthMode(1);   // depth without stencil values
    Shot = Shoot(View);
    EXPECT_GT(Shot.GetPixel(Width / 2, Height / 2).R, 120);

    // Depth and world position: only the cube's right half (world +Y) is near and on that side.
    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(NearGreen), 1.0f}};
    Shot = Shoot(View);
    EXPECT_GT(Shot.GetPixel(Width / 2 + 20, Height / 2).G, 200);
    EXPECT_GT(Shot.GetPixel(Width / 2 - 20, Height / 2).R, 120);
    EXPECT_LT(Shot.GetPixel(Width - 5, Height / 2).G, 10);   // the background is far

    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(Invert), 1.0f}};
    Shot = Shoot(View);
    EXPECT_GT(Shot.GetPixel(2, 2).R, 245);   // black background inverted
    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(Invert), 0.0f}};
    Shot = Shoot(View);
    EXPECT_LT(Shot.GetPixel(2, 2).R, 10);    // weight 0: off
}

// The custom depth and post material targets a scene drew into go at a travel with its programs
// (the software rasteriser keeps them in this process's heap) and are made again for the same
// picture.
TEST_F(OffscreenRenderTest, TargetsOnlySomeScenesDrawIntoAreFreedAtATravelAndMadeAgain)
{
    const FMaterialDefinition* StencilBlue = RegisterStencilBlue();
    AddStencilSevenCube();
    FSceneView View;
    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(StencilBlue), 1.0f}};
    Renderer.SetCustomDepthMode(3);
    Renderer.GetOverlays().Reset();

    const FImage Before = Shoot(View);
    ASSERT_GT(Before.GetPixel(Width / 2, Height / 2).B, 200);
    Renderer.ReleaseSceneResources();
    const FImage Again = Shoot(View);
    EXPECT_TRUE(Again.Pixels == Before.Pixels) << "the picture drawn into targets made again differs";

    // Custom depth: two channels of 32-bit float and depth with stencil, 16 bytes a pixel; the
    // post material's target four half floats, 8 bytes. The rasteriser frees a texture once the
    // frames that drew with it are done, so the figures are taken after a frame that uses neither.
    constexpr int64 TargetBytes = int64(Width) * Height * (16 + 8);
    FSceneView Plain;
    Renderer.SetCustomDepthMode(0);
    Shoot(Plain);
    const int64 Held = HeapInUse();
    EXPECT_GT(Renderer.ReleaseSceneResources(), 0);
    Shoot(Plain);
    if (bGlibcHeap)
        EXPECT_GE(FreedSince(Held, TargetBytes, Plain), TargetBytes);
    Renderer.SetCustomDepthMode(3);
    EXPECT_TRUE(Shoot(View).Pixels == Before.Pixels);
}

// What a scene alone made goes at a travel, before the next scene draws: the sun's shadow map
// (a scene without a shadowing sun never makes one) and the buffers of meshes already freed; the
// shadow is drawn the same once made again.
TEST_F(OffscreenRenderTest, ATravelFreesTheShadowMapAndTheBuffersOfMeshesGone)
{
    FLightDesc Sun;
    FSceneView View;
    const FLightHandle SunHandle = AddShadowedFloor(Sun, View);
    Renderer.GetOverlays().Reset();

    // A cube whose vertex buffer carries 200,000 unused vertices (about 5 MB).
    auto Heavy = std::make_shared<FMeshData>(*FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube"));
    constexpr size_t ExtraVertices = 200000;
    Heavy->Positions.resize(Heavy->Positions.size() + ExtraVertices, FVector3f(0, 0, 0));
    Heavy->Normals.resize(Heavy->Positions.size(), FVector3f(0, 0, 1));
    Heavy->UVs.resize(Heavy->Positions.size(), FVector2f(0, 0));
    FPrimitiveDesc HeavyDesc;
    HeavyDesc.Mesh = Heavy;
    HeavyDesc.LocalToWorld = FTransform(FQuat::Identity, FVector(0, 200, 100), FVector(0.5, 0.5, 0.5)).ToMatrixWithScale();
    HeavyDesc.Materials = {ShapeMaterial(FLinearColor(0, 1, 0, 1))};
    const FPrimitiveHandle HeavyCube = Renderer.GetScene().AddPrimitive(HeavyDesc);

    Shoot(View);
    Renderer.GetScene().RemovePrimitive(HeavyCube);
    HeavyDesc.Mesh.reset();
    Heavy.reset();
    const FImage Before = Shoot(View);
    ASSERT_LT(int32(Before.GetPixel(Width / 2 - 40, Height / 2).R) * 2, int32(Before.GetPixel(Width / 2 + 60, Height / 2).R));
    Sun.bCastShadows = false;
    Renderer.GetScene().UpdateLight(SunHandle, Sun);
    Shoot(View);

    // The rasteriser frees a texture or buffer once the frames that used it are done, so the figure
    // is taken after a frame that uses neither.
    constexpr int64 ShadowBytes = 2048LL * 2048 * 4;
    constexpr int64 VertexBytes = int64(ExtraVertices) * (12 + 12 + 8);
    const int64 Held = HeapInUse();
    EXPECT_GT(Renderer.ReleaseSceneResources(), 0);
    Shoot(View);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    EXPECT_GE(FreedSince(Held, ShadowBytes + VertexBytes, View), ShadowBytes + VertexBytes);   // glibc's own heap figures (a sanitizer's allocator has none)
#else
    (void)Held;
    (void)ShadowBytes;
    (void)VertexBytes;
#endif
    Sun.bCastShadows = true;
    Renderer.GetScene().UpdateLight(SunHandle, Sun);
    EXPECT_TRUE(Shoot(View).Pixels == Before.Pixels) << "the shadow drawn into a shadow map made again differs";
}

// Each set of post settings links a tone map variant of its own; a travel lets go of those the old
// scene used, and the picture is the same once they are linked again.
TEST_F(OffscreenRenderTest, ATravelFreesTheToneMapVariantsTheOldSceneUsed)
{
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddSunFromCamera();
    Renderer.GetOverlays().Reset();
    auto Graded = [](int32 Bits) {
        FSceneView View;
        View.PostProcess.bOverride_VignetteIntensity = true;
        View.PostProcess.VignetteIntensity = (Bits & 1) ? 0.5f : 0.0f;
        View.PostProcess.bOverride_ColorGain = true;
        View.PostProcess.ColorGain = FLinearColor((Bits & 2) ? 0.8f : 1.0f, 1.0f, 1.0f, 1.0f);
        View.PostProcess.bOverride_ColorSaturation = true;
        View.PostProcess.ColorSaturation = FLinearColor(1.0f, 1.0f, 1.0f, (Bits & 4) ? 0.7f : 1.0f);
        return View;
    };
    const FImage Plain = Shoot(Graded(0));
    for (int32 Bits = 1; Bits < 8; ++Bits)
        Shoot(Graded(Bits));
    Shoot(Graded(0));
    const int64 Held = HeapInUse();
    EXPECT_GT(Renderer.ReleaseSceneResources(), 0);
    EXPECT_TRUE(Shoot(Graded(0)).Pixels == Plain.Pixels) << "the picture from a tone map linked again differs";
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Seven variants gone and the plain one linked again.
    const int64 Freed = FreedSince(Held, 7 * 256 * 1024, Graded(0));
    EXPECT_GE(Freed, 7 * 256 * 1024) << "freed " << Freed << " bytes";   // glibc's own heap figures
#else
    (void)Held;
#endif
}

// Custom depth is drawn nearest first; whichever order the draws come in, each pixel keeps the
// stencil of its nearest custom-depth surface.
TEST_F(OffscreenRenderTest, CustomDepthKeepsTheNearestStencilInEitherDrawOrder)
{
    const FMaterialDefinition* Tags = RegisterPostMaterial("/Game/Test/PP_StencilTags", EPostProcessStage::BeforeTonemapping, R"(
void MaterialMain(inout FMaterialInputs M)
{
    float S = CustomStencil(M.UV);
    if (abs(S - 7.0) < 0.5)
        M.Emissive = vec3(0.0, 0.0, 4.0);
    else if (abs(S - 3.0) < 0.5)
        M.Emissive = vec3(0.0, 4.0, 0.0);
}
)");
    for (const bool bNearFirst : {true, false})
    {
        SCOPED_TRACE(bNearFirst ? "near cube added first" : "far cube added first");
        Renderer.GetScene().Clear();
        auto Add = [&](const FVector& At, double Scale, uint8 Stencil) {
            const FPrimitiveHandle Cube = AddCube(At, FVector(Scale, Scale, Scale), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
            FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Cube)->Desc;
            Desc.bRenderCustomDepth = true;
            Desc.CustomDepthStencilValue = Stencil;
            Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        };
        const FVector Near(250, 0, 0), Far(600, 0, 0);
        if (bNearFirst)
            Add(Near, 0.5, 7);
        Add(Far, 3.0, 3);
        if (!bNearFirst)
            Add(Near, 0.5, 7);
        FSceneView View;
        View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(Tags), 1.0f}};
        Renderer.SetCustomDepthMode(3);
        const FImage Shot = Shoot(View);
        const FImagePixel Centre = Shot.GetPixel(Width / 2, Height / 2);   // both cubes: the near one's tag
        EXPECT_GT(int32(Centre.B), int32(Centre.G) + 100);
        const FImagePixel Side = Shot.GetPixel(Width / 2 + 30, Height / 2);   // the far cube alone
        EXPECT_GT(int32(Side.G), int32(Side.B) + 100);
    }
}

// A surface that only hides what stands behind it is left out of custom depth where nothing tagged
// stands behind it; over what does, off the middle of the view, it still hides it: the tags read
// the same as with the surface drawn everywhere.
TEST_F(OffscreenRenderTest, ASurfaceThatOnlyHidesStillHidesWhatStandsBehindIt)
{
    // The wall's stencil 7 reads as nothing, as the surface's readers must take it.
    const FMaterialDefinition* Tags = RegisterPostMaterial("/Game/Test/PP_StencilTagsHidden", EPostProcessStage::BeforeTonemapping, R"(
void MaterialMain(inout FMaterialInputs M)
{
    if (abs(CustomStencil(M.UV) - 3.0) < 0.5)
        M.Emissive = vec3(0.0, 4.0, 0.0);
}
)");
    auto Add = [&](const FVector& At, const FVector& Scale, uint8 Stencil, bool bOnlyHides) {
        const FPrimitiveHandle Cube = AddCube(At, Scale, ShapeMaterial(FLinearColor(1, 0, 0, 1)));
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Cube)->Desc;
        Desc.bRenderCustomDepth = true;
        Desc.CustomDepthStencilValue = Stencil;
        Desc.bCustomDepthOnlyHides = bOnlyHides;
        Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        return Cube;
    };
    // A wall across the lower part of the view, a tagged cube behind it low and to the left, one
    // in front of it, and one above it.
    const FPrimitiveHandle Wall = Add(FVector(300, 0, -60), FVector(0.1, 6, 1.2), 7, true);
    Add(FVector(600, -120, -110), FVector(0.5, 0.5, 0.5), 3, false);
    Add(FVector(200, 60, -40), FVector(0.2, 0.2, 0.2), 3, false);
    Add(FVector(250, 40, 60), FVector(0.2, 0.2, 0.2), 3, false);
    FSceneView View;
    View.PostProcess.WeightedBlendables = {{FMaterialInstance::Create(Tags), 1.0f}};
    Renderer.SetCustomDepthMode(3);
    const FImage OnlyHides = Shoot(View);
    FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Wall)->Desc;
    Desc.bCustomDepthOnlyHides = false;
    Renderer.GetScene().UpdatePrimitive(Wall, Desc);
    const FImage Everywhere = Shoot(View);
    int32 Differ = 0, Green = 0;
    for (int32 Y = 0; Y < Height; ++Y)
        for (int32 X = 0; X < Width; ++X)
        {
            const FImagePixel A = OnlyHides.GetPixel(X, Y), B = Everywhere.GetPixel(X, Y);
            Differ += A.R != B.R || A.G != B.G || A.B != B.B ? 1 : 0;
            Green += B.G > 200 && B.B < 50 ? 1 : 0;
        }
    EXPECT_GT(Green, 100) << "the cubes in front of the wall and above it";
    EXPECT_EQ(Differ, 0);
}

TEST_F(OffscreenRenderTest, TextMaterialCutsGlyphCoverageAndShowsTheVertexColour)
{
    // One glyph quad facing the camera: the atlas is opaque on its left half only.
    FTextureDesc Desc;
    Desc.Width = 2;
    Desc.Height = 1;
    Desc.Filter = ETextureFilter::Nearest;
    Desc.bSRGB = false;
    FTextureMip Atlas;
    Atlas.Width = 2;
    Atlas.Height = 1;
    Atlas.Pixels = {255, 255, 255, 255, 255, 255, 255, 0};
    const FTextureHandle Font = FTextureRegistry::Get().CreateTexture(Desc, {Atlas});
    auto Text = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/DefaultTextMaterialOpaque"));
    ASSERT_TRUE(Text->SetTextureParameterValue("Font", Font));

    FPrimitiveDesc Prim;
    Prim.Kind = EPrimitiveKind::DynamicMesh;
    Prim.Materials = {Text};
    const FPrimitiveHandle H = Renderer.GetScene().AddPrimitive(Prim);
    FMeshData Quad;
    // In the Y-Z plane at X = 200, U along +Y (screen right), V down.
    Quad.Positions = {FVector3f(200, -50, 50), FVector3f(200, 50, 50), FVector3f(200, 50, -50), FVector3f(200, -50, -50)};
    Quad.UVs = {FVector2f(0, 0), FVector2f(1, 0), FVector2f(1, 1), FVector2f(0, 1)};
    Quad.Colors.assign(4, FColor(90, 255, 120, 255));
    Quad.Indices = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(Renderer.GetScene().SetDynamicMesh(H, Quad));

    FSceneView View;
    const FImage Shot = Shoot(View);
    const FImagePixel Glyph = Shot.GetPixel(Width / 2 - 20, Height / 2);
    EXPECT_GT(Glyph.G, 200);
    EXPECT_GT(Glyph.G, Glyph.R + 60);
    const FImagePixel Cut = Shot.GetPixel(Width / 2 + 20, Height / 2);
    EXPECT_LT(Cut.G, 10);
    FTextureRegistry::Get().DestroyTexture(Font);
}

TEST_F(OffscreenRenderTest, LightingChannelsAndHeightFog)
{
    const FPrimitiveHandle Cube = AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
    FSceneView View;
    // A lamp, then a sun shining along the view, each on channel 1 only and each alone.
    for (const ELightType Type : {ELightType::Point, ELightType::Directional})
    {
        const char* const Name = Type == ELightType::Point ? "lamp" : "sun";
        FLightDesc Lamp;
        Lamp.Type = Type;
        Lamp.Location = FVector(150, 0, 0);
        Lamp.Direction = FVector(1, 0, 0);
        Lamp.Intensity = Type == ELightType::Point ? 20.0f : 4.0f;
        Lamp.AttenuationRadius = 1000.0f;
        Lamp.LightingChannels = 0x2;
        const FLightHandle Light = Renderer.GetScene().AddLight(Lamp);
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Cube)->Desc;
        Desc.LightingChannels = 0x1;
        Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        const int32 Unlit = Shoot(View).GetPixel(Width / 2, Height / 2).R;   // the cube is on channel 0
        Desc.LightingChannels = 0x3;
        Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        const int32 Lit = Shoot(View).GetPixel(Width / 2, Height / 2).R;
        EXPECT_LT(Unlit, 10) << Name;
        EXPECT_GT(Lit, 150) << Name;
        if (Type == ELightType::Point)
            Renderer.GetScene().RemoveLight(Light);   // the sun stays to light the cube below
    }

    // Dense blue fog swallows the cube; the colour tends to the inscattering colour.
    FHeightFogDesc Fog;
    Fog.bEnabled = true;
    Fog.FogDensity = 50.0f;
    Fog.FogInscatteringColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Renderer.GetScene().SetHeightFog(Fog);
    const FImagePixel Fogged = Shoot(View).GetPixel(Width / 2, Height / 2);
    EXPECT_GT(Fogged.B, 150);
    EXPECT_LT(Fogged.R, 60);
    Fog.StartDistance = 1000.0f;   // the cube is nearer than where the fog starts
    Renderer.GetScene().SetHeightFog(Fog);
    EXPECT_GT(Shoot(View).GetPixel(Width / 2, Height / 2).R, 150);
}

TEST_F(OffscreenRenderTest, EachDrawIsLitByItsOwnNearestLightsWhenAViewHasMoreThanItHolds)
{
    // Twenty small lamps at the camera fill every slot a camera-wide choice would have; the one
    // lamp beside the far cube is farther from the camera than all of them.
    for (int32 I = 0; I < 20; ++I)
    {
        FLightDesc Near;
        Near.Type = ELightType::Point;
        Near.Location = FVector(-20.0, -10.0 + float(I), 0.0);
        Near.Intensity = 50.0f;
        Near.AttenuationRadius = 30.0f;
        Renderer.GetScene().AddLight(Near);
    }
    FLightDesc Lamp;
    Lamp.Type = ELightType::Point;
    Lamp.Location = FVector(200.0, 150.0, 0.0);
    Lamp.Intensity = 40.0f;
    Lamp.AttenuationRadius = 220.0f;
    Renderer.GetScene().AddLight(Lamp);
    AddCube(FVector(300.0, 150.0, 0.0), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
    AddCube(FVector(300.0, -150.0, 0.0), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
    FSceneView View;
    const FImage Shot = Shoot(View, false);
    const int32 Lit = Shot.GetPixel(Width / 2 + 80, Height / 2).R;
    const int32 Dark = Shot.GetPixel(Width / 2 - 80, Height / 2).R;
    EXPECT_GT(Lit, 100) << "the lamp beside the cube lights it";
    EXPECT_LT(Dark, 30) << "no lamp reaches the other cube";
}

// A draw leaves out the lights that cannot reach its geometry; each case keeps one that barely
// does, so a cull that is too eager (wrong cone side, the culling scale mistaken for the mesh's
// size) shows as a dark cube.
TEST_F(OffscreenRenderTest, LightsThatBarelyReachAGeometryStillLightIt)
{
    struct FCase
    {
        const char* Name;
        FLightDesc Light;
        float BoundsScale;
        bool bLit;
    };
    FLightDesc Spot;
    Spot.Type = ELightType::Spot;
    Spot.Location = FVector(0.0, 0.0, 0.0);
    Spot.Direction = FVector(1.0, 0.0, 0.0);
    Spot.Intensity = 400.0f;
    Spot.AttenuationRadius = 1000.0f;
    Spot.OuterConeAngle = 10.0f;   // reaches a strip of the cube's near side only
    Spot.InnerConeAngle = 9.5f;
    FLightDesc Away = Spot;
    Away.Direction = FVector(1.0, -0.6, 0.0).GetSafeNormal();
    FLightDesc Lamp;
    Lamp.Type = ELightType::Point;
    Lamp.Location = FVector(300.0, 80.0, -110.0);   // below the cube, reaching its underside
    Lamp.Intensity = 400.0f;
    Lamp.AttenuationRadius = 75.0f;
    FLightDesc Short = Lamp;
    Short.AttenuationRadius = 50.0f;   // stops short of the cube, inside its culling bounds
    const FCase Cases[] = {
        {"spot cone's edge", Spot, 1.0f, true},
        {"spot aimed away", Away, 1.0f, false},
        {"lamp beside a cube with culling bounds x400", Lamp, 400.0f, true},
        {"lamp short of a cube with culling bounds x400", Short, 400.0f, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Renderer.GetScene().Clear();
        const FPrimitiveHandle Cube = AddCube(FVector(300.0, 80.0, 0.0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
        FPrimitiveDesc Desc = Renderer.GetScene().FindPrimitive(Cube)->Desc;
        Desc.BoundsScale = C.BoundsScale;
        Renderer.GetScene().UpdatePrimitive(Cube, Desc);
        Renderer.GetScene().AddLight(C.Light);
        FSceneView View;
        View.Location = FVector(0.0, 0.0, -60.0);   // a little below, to see the underside too
        const FImage Shot = Shoot(View, false);
        int32 Brightest = 0;
        for (int32 Y = 0; Y < Height; ++Y)
            for (int32 X = 0; X < Width; ++X)
                Brightest = std::max<int32>(Brightest, Shot.GetPixel(X, Y).R);
        if (C.bLit)
        {
            EXPECT_GT(Brightest, 40);
        }
        else
        {
            EXPECT_LT(Brightest, 10);
        }
    }
}

// A wide mesh of few triangles that several lamps each light in part is drawn tile by tile, each
// tile with the lamps that reach the mesh where the tile sees it. Each case is drawn twice: with
// the mesh's own bounds, and with bounds far larger than the mesh, so every tile takes every lamp
// (what one draw of the whole mesh shades); the pictures must be the same pixel for pixel, and
// each lamp must light its patch.
TEST_F(OffscreenRenderTest, ScreenTilesDrawThePictureTheWholeDrawDraws)
{
    struct FCase
    {
        const char* Name;
        bool bFloorUnderTheEye;   // else a wall straight ahead
    };
    // Quads as two triangles each, facing -X (the wall) or +Z (the floor).
    auto MakeMesh = [](bool bFloor, bool bHugeBounds) {
        auto Mesh = std::make_shared<FMeshData>();
        auto Quad = [&](const FVector3f& A, const FVector3f& B, const FVector3f& C, const FVector3f& D, const FVector3f& N) {
            const uint32 First = uint32(Mesh->Positions.size());
            for (const FVector3f& P : {A, B, C, D})
            {
                Mesh->Positions.push_back(P);
                Mesh->Normals.push_back(N);
                Mesh->UVs.emplace_back(0.0f, 0.0f);
            }
            Mesh->Indices.insert(Mesh->Indices.end(), {First, First + 1, First + 2, First, First + 2, First + 3});
        };
        // The wall at x = 300 fills the view; the floor runs from behind the eye to a wall at 400,
        // so its box holds the eye and reaches behind it.
        const float X = bFloor ? 400.0f : 300.0f;
        Quad({X, -400, -200}, {X, 400, -200}, {X, 400, 200}, {X, -400, 200}, {-1, 0, 0});
        if (bFloor)
            Quad({-100, -400, -50}, {-100, 400, -50}, {X, 400, -50}, {X, -400, -50}, {0, 0, 1});
        Mesh->EnsureSingleSection();
        Mesh->ComputeBounds();
        if (bHugeBounds)
        {
            Mesh->Bounds.BoxExtent = FVector(1e5, 1e5, 1e5);
            Mesh->Bounds.SphereRadius = 2e5;
        }
        return Mesh;
    };
    // Large enough for several tiles each way.
    Renderer.SetViewportSize(1024, 768);
    for (const FCase& Case : {FCase{"wall ahead", false}, FCase{"floor under the eye", true}})
    {
        auto Draw = [&](bool bHugeBounds, int32& OutDraws) {
            Renderer.GetScene().Clear();
            FPrimitiveDesc Desc;
            Desc.Mesh = MakeMesh(Case.bFloorUnderTheEye, bHugeBounds);
            Desc.Materials = {ShapeMaterial(FLinearColor(1, 1, 1, 1))};
            Renderer.GetScene().AddPrimitive(Desc);
            // Four lamps, each reaching a patch of the wall (or floor) a few tiles wide.
            for (int32 T = 0; T < 4; ++T)
            {
                FLightDesc Lamp;
                Lamp.Type = ELightType::Point;
                Lamp.Location = Case.bFloorUnderTheEye ? FVector(250.0, -300.0 + 200.0 * T, -30.0)
                                                       : FVector(280.0, -225.0 + 150.0 * T, T % 2 ? 60.0 : -60.0);
                Lamp.Intensity = 300.0f;
                Lamp.AttenuationRadius = 60.0f;
                Lamp.Color = FLinearColor(T == 0 ? 1.0f : 0.3f, T == 1 ? 1.0f : 0.3f, T >= 2 ? 1.0f : 0.3f, 1.0f);
                Renderer.GetScene().AddLight(Lamp);
            }
            FSceneView View;
            const FImage Shot = Shoot(View, false);
            OutDraws = Renderer.GetLastFrame().Stats.DrawCalls;
            return Shot;
        };
        int32 OwnDraws = 0, HugeDraws = 0;
        const FImage Own = Draw(false, OwnDraws);
        const FImage Huge = Draw(true, HugeDraws);
        ASSERT_EQ(Own.Pixels.size(), Huge.Pixels.size()) << Case.Name;
        EXPECT_GT(OwnDraws, 8) << Case.Name << ": drawn tile by tile";
        int32 Differ = 0, Lit = 0;
        for (int32 Y = 0; Y < Own.Height; ++Y)
            for (int32 X = 0; X < Own.Width; ++X)
            {
                const FImagePixel P = Own.GetPixel(X, Y), Q = Huge.GetPixel(X, Y);
                Differ += P.R != Q.R || P.G != Q.G || P.B != Q.B ? 1 : 0;
                Lit += std::max({P.R, P.G, P.B}) > 40 ? 1 : 0;
            }
        EXPECT_EQ(Differ, 0) << Case.Name;
        EXPECT_GT(Lit, Own.Width * Own.Height / 50) << Case.Name << ": the lamps light their patches";
    }
}

// A flat mesh (every vertex with the same normal) leaves out the lamps behind its plane, which add
// nothing there. Each case is drawn twice: as it is, and with one unused vertex of another normal,
// which keeps every lamp; the pictures must match pixel for pixel. Two walls facing the camera
// stand at different depths with the same normal: one lamp in front of the near wall, one between
// the walls (it lights only the far wall: the least of the walls' depths is the plane), one just
// in front of the far wall and one behind both. The primitive's matrix turns, stretches or mirrors
// the walls (the lamps are carried with them), and the view is wide enough to be drawn tile by tile
// or small enough to be drawn whole.
TEST_F(OffscreenRenderTest, AFlatMeshLeavesOutOnlyTheLampsBehindIt)
{
    struct FCase
    {
        const char* Name;
        FTransform Transform;
    };
    const FVector Origin(0.0, 0.0, 0.0);
    const FCase Cases[] = {
        {"as built", FTransform(FQuat::Identity, Origin, FVector(1, 1, 1))},
        {"turned and stretched", FTransform(FQuat(FVector(1, 0, 0), 0.6), FVector(40, 10, -5), FVector(1.4, 0.7, 1.2))},
        {"mirrored", FTransform(FQuat(FVector(0, 0, 1), 0.2), Origin, FVector(0.9, -1.0, 1.0))},
    };
    auto MakeMesh = [](bool bAnotherNormal) {
        auto Mesh = std::make_shared<FMeshData>();
        const FVector3f N(-1, 0, 0);
        auto Quad = [&](float X, float Z0, float Z1) {
            const uint32 First = uint32(Mesh->Positions.size());
            for (const FVector3f& P : {FVector3f(X, -400, Z0), FVector3f(X, 400, Z0), FVector3f(X, 400, Z1), FVector3f(X, -400, Z1)})
            {
                Mesh->Positions.push_back(P);
                Mesh->Normals.push_back(N);
                Mesh->UVs.emplace_back(0.0f, 0.0f);
            }
            Mesh->Indices.insert(Mesh->Indices.end(), {First, First + 1, First + 2, First, First + 2, First + 3});
        };
        Quad(300.0f, 0.0f, 300.0f);     // the near wall, upper half
        Quad(400.0f, -300.0f, 0.0f);    // the far wall, lower half
        if (bAnotherNormal)
        {
            Mesh->Positions.emplace_back(350.0f, 0.0f, 0.0f);   // in no triangle
            Mesh->Normals.emplace_back(0.0f, 0.0f, 1.0f);
            Mesh->UVs.emplace_back(0.0f, 0.0f);
        }
        Mesh->EnsureSingleSection();
        Mesh->ComputeBounds();
        return Mesh;
    };
    struct FLamp
    {
        FVector Local;
        float Radius;
    };
    const FLamp Lamps[] = {{{280, -150, 120}, 90.0f}, {{350, 150, -120}, 110.0f}, {{398, -100, -200}, 80.0f}, {{450, 0, 0}, 600.0f}};
    for (const FIntPoint Size : {FIntPoint(1024, 768), FIntPoint(256, 192)})
    {
        Renderer.SetViewportSize(Size.X, Size.Y);
        for (const FCase& Case : Cases)
        {
            const FMatrix M = Case.Transform.ToMatrixWithScale();
            auto Draw = [&](bool bAnotherNormal) {
                Renderer.GetScene().Clear();
                FPrimitiveDesc Desc;
                Desc.Mesh = MakeMesh(bAnotherNormal);
                Desc.LocalToWorld = M;
                Desc.Materials = {ShapeMaterial(FLinearColor(1, 1, 1, 1))};
                Renderer.GetScene().AddPrimitive(Desc);
                for (int32 T = 0; T < 4; ++T)
                {
                    FLightDesc Lamp;
                    Lamp.Type = ELightType::Point;
                    Lamp.Location = M.TransformPosition(Lamps[T].Local);
                    Lamp.Intensity = 400.0f;
                    Lamp.AttenuationRadius = Lamps[T].Radius;
                    Lamp.Color = FLinearColor(T == 0 ? 1.0f : 0.3f, T == 1 ? 1.0f : 0.3f, T >= 2 ? 1.0f : 0.3f, 1.0f);
                    Renderer.GetScene().AddLight(Lamp);
                }
                FSceneView View;
                View.FOV = 100.0f;
                return Shoot(View, false);
            };
            const FImage Flat = Draw(false);
            const FImage Plain = Draw(true);
            const std::string Name = std::string(Case.Name) + " at " + std::to_string(Size.X);
            ASSERT_EQ(Flat.Pixels.size(), Plain.Pixels.size()) << Name;
            int32 Differ = 0, Lit = 0;
            for (int32 Y = 0; Y < Flat.Height; ++Y)
                for (int32 X = 0; X < Flat.Width; ++X)
                {
                    const FImagePixel P = Flat.GetPixel(X, Y), Q = Plain.GetPixel(X, Y);
                    Differ += P.R != Q.R || P.G != Q.G || P.B != Q.B ? 1 : 0;
                    Lit += P.G > 60 ? 1 : 0;   // the lamp between the walls is the green one
                }
            EXPECT_EQ(Differ, 0) << Name;
            EXPECT_GT(Lit, Flat.Width * Flat.Height / 200) << Name << ": the lamp between the walls lights the far wall";
        }
    }
}

// A draw whose every fragment the depth pre-pass finds behind what was drawn before it shades
// nothing in the colour pass, and is not drawn there: behind a wall that fills the view stand a
// second wall and three cubes, and a copy of the cube in front of the wall lies at its very depth
// (the cube drawn first keeps the pixels, as the depth test decides without the pre-pass). The
// picture must be the one drawn without them pixel for pixel, and each of them is drawn once (in
// the pre-pass).
TEST_F(OffscreenRenderTest, DrawsThePrePassFindsHiddenAreLeftOutOfTheColourPass)
{
    auto Draw = [&](bool bHidden, int32& OutDraws) {
        Renderer.GetScene().Clear();
        AddCube(FVector(300, 0, 0), FVector(0.2, 8, 8), ShapeMaterial(FLinearColor(0.2f, 0.3f, 0.8f, 1)));
        AddCube(FVector(600, 0, 0), FVector(0.2, 12, 12), ShapeMaterial(FLinearColor(0.8f, 0.8f, 0.2f, 1)));
        AddCube(FVector(200, 30, -20), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(1, 0.1f, 0.1f, 1)));
        if (bHidden)
        {
            AddCube(FVector(200, 30, -20), FVector(0.5, 0.5, 0.5), ShapeMaterial(FLinearColor(0.1f, 1, 0.1f, 1)));
            for (int32 I = 0; I < 3; ++I)
                AddCube(FVector(450, -150.0 + 150.0 * I, 40.0), FVector(1.5, 1.5, 1.5), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
        }
        FLightDesc Lamp;
        Lamp.Type = ELightType::Point;
        Lamp.Location = FVector(50, 0, 60);
        Lamp.Intensity = 8.0f;
        Lamp.AttenuationRadius = 1000.0f;
        Renderer.GetScene().AddLight(Lamp);
        FSceneView View;
        View.FOV = 90.0f;
        const FImage Shot = Shoot(View, false);
        OutDraws = Renderer.GetLastFrame().Stats.DrawCalls;
        return Shot;
    };
    int32 WithDraws = 0, WithoutDraws = 0;
    const FImage With = Draw(true, WithDraws);
    const FImage Without = Draw(false, WithoutDraws);
    ASSERT_EQ(With.Pixels.size(), Without.Pixels.size());
    int32 Differ = 0;
    for (int32 Y = 0; Y < With.Height; ++Y)
        for (int32 X = 0; X < With.Width; ++X)
        {
            const FImagePixel P = With.GetPixel(X, Y), Q = Without.GetPixel(X, Y);
            Differ += P.R != Q.R || P.G != Q.G || P.B != Q.B ? 1 : 0;
        }
    EXPECT_EQ(Differ, 0);
    const FImagePixel Cube = Without.GetPixel(Width / 2 + 30, Height / 2 + 10);
    EXPECT_GT(Cube.R, Cube.G + 40) << "the cube in front of the wall is drawn";
    EXPECT_EQ(WithDraws - WithoutDraws, 4) << "the copy and the three cubes behind the wall, in the pre-pass only";
}

// A view whose lamps all fall off by the inverse square shades without the exponent falloff;
// one lamp with an exponent falloff must still be shaded by it. At 100 cm of its 110 cm reach
// the exponent leaves nearly nothing, the inverse square (with its window) a bright patch.
TEST_F(OffscreenRenderTest, ALampsFalloffIsTheOneItAsksFor)
{
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 1, 1, 1)));
    for (const bool bInverseSquare : {true, false})
    {
        FLightDesc Lamp;
        Lamp.Type = ELightType::Point;
        Lamp.Location = FVector(150, 0, 0);   // the cube's near face is at 250
        Lamp.Intensity = 400.0f;
        Lamp.AttenuationRadius = 110.0f;
        Lamp.bUseInverseSquaredFalloff = bInverseSquare;
        const FLightHandle Light = Renderer.GetScene().AddLight(Lamp);
        FSceneView View;
        const int32 R = Shoot(View, false).GetPixel(Width / 2, Height / 2).R;
        if (bInverseSquare)
            EXPECT_GT(R, 100) << "inverse square";
        else
            EXPECT_LT(R, 20) << "exponent";
        Renderer.GetScene().RemoveLight(Light);
    }
}

namespace
{
// The byte the tone map writes for linear scene value C (no bloom, vignette or grading).
int32 ToneMapped(double C)
{
    const double F = std::clamp((C * (2.51 * C + 0.03)) / (C * (2.43 * C + 0.59) + 0.14), 0.0, 1.0);
    const double S = F <= 0.0031308 ? 12.92 * F : 1.055 * std::pow(F, 1.0 / 2.4) - 0.055;
    return int32(std::lround(S * 255.0));
}
}

// A uniform background of luminance L: with eye adaptation the picture is scaled by 0.18 / 2^A,
// the adapted log2 luminance A moving toward log2 L by 1 - exp(-speed x dt) a frame.
TEST_F(OffscreenRenderTest, AutoExposureAdaptsTowardTheSceneAtItsSpeedsAndIsOffByDefault)
{
    auto SetBackground = [this](float L) {
        FSkyDesc Sky;
        Sky.BackgroundColor = FLinearColor(L, L, L, 1.0f);
        Renderer.GetScene().SetSky(Sky);
    };
    auto Grey = [this](FSceneView& View, double Time) {
        FImage Shot;
        FScreenshotRequest Request;
        Request.bWithUI = false;
        Request.OnCaptured = [&Shot](int32 W, int32 H, const std::vector<FColor>& Pixels) {
            Shot = FImage(W, H);
            std::memcpy(Shot.Pixels.data(), Pixels.data(), Pixels.size() * 4);
        };
        Renderer.RequestScreenshot(std::move(Request));
        Renderer.RenderFrame(Renderer.GetScene(), &View, Time);
        return Shot.Width > 0 ? int32(Shot.GetPixel(Width / 2, Height / 2).G) : -1;
    };
    FSceneView View;
    View.FOV = 90.0f;
    View.PostProcess.bOverride_BloomIntensity = true;
    View.PostProcess.BloomIntensity = 0.0f;
    View.PostProcess.bOverride_VignetteIntensity = true;
    View.PostProcess.VignetteIntensity = 0.0f;
    SetBackground(4.0f);
    EXPECT_NEAR(Grey(View, 0.0), ToneMapped(4.0), 2) << "no camera overrides the method: the picture is as it was";

    View.PostProcess.bOverride_AutoExposureMethod = true;
    View.PostProcess.AutoExposureMethod = EAutoExposureMethod::Histogram;
    View.PostProcess.bOverride_AutoExposureSpeedUp = true;
    View.PostProcess.AutoExposureSpeedUp = 2.0f;
    View.PostProcess.bOverride_AutoExposureSpeedDown = true;
    View.PostProcess.AutoExposureSpeedDown = 1.0f;

    struct FStep
    {
        float Luminance;
        double Time;
    };
    // Turned on, it settles from the unadapted picture (A = log2 0.18: a scale of 1) toward the
    // bright background at the up speed (dt held to 0.5 s); then four times darker for two half
    // seconds (down speed), and sixteen times brighter for a tenth of a second (up speed again).
    double Adapted = std::log2(0.18), Time = 0.0;
    for (const FStep& Step : {FStep{4.0f, 1.0}, FStep{4.0f, 1.5}, FStep{1.0f, 2.0}, FStep{1.0f, 2.5}, FStep{16.0f, 2.6}})
    {
        const double Target = std::log2(double(Step.Luminance));
        const double Speed = Target > Adapted ? 2.0 : 1.0;
        Adapted += (Target - Adapted) * (1.0 - std::exp(-Speed * std::min(Step.Time - Time, 0.5)));
        Time = Step.Time;
        SetBackground(Step.Luminance);
        const double Scale = std::clamp(0.18 / std::exp2(Adapted), 1.0 / 16.0, 16.0);
        EXPECT_NEAR(Grey(View, Step.Time), ToneMapped(Step.Luminance * Scale), 2) << Step.Time;
    }

    // Manual: the bias alone again.
    View.PostProcess.AutoExposureMethod = EAutoExposureMethod::Manual;
    EXPECT_NEAR(Grey(View, 2.7), ToneMapped(16.0), 2);
}

// A uniform grey background through the tone map with one setting at a time: the exposure bias
// and the gain scale the centre before the curve, the vignette darkens the corners (and only
// them) after it.
TEST_F(OffscreenRenderTest, ToneMapSettingsEachActWhereTheyShould)
{
    const double L = 0.25;
    FSkyDesc Sky;
    Sky.BackgroundColor = FLinearColor(float(L), float(L), float(L), 1.0f);
    Renderer.GetScene().SetSky(Sky);
    // The byte for a value the curve has already mapped (before the sRGB encoding).
    const auto Encoded = [](double F) {
        const double S = F <= 0.0031308 ? 12.92 * F : 1.055 * std::pow(F, 1.0 / 2.4) - 0.055;
        return int32(std::lround(S * 255.0));
    };
    const double Curve = std::clamp((L * (2.51 * L + 0.03)) / (L * (2.43 * L + 0.59) + 0.14), 0.0, 1.0);
    struct FCase
    {
        const char* Name;
        float Bias, Vignette, RedGain;
        int32 Centre, CentreRed, Corner;
    };
    const FCase Cases[] = {
        {"plain", 0.0f, 0.0f, 1.0f, ToneMapped(L), ToneMapped(L), ToneMapped(L)},
        {"one stop up", 1.0f, 0.0f, 1.0f, ToneMapped(2.0 * L), ToneMapped(2.0 * L), ToneMapped(2.0 * L)},
        // The corner is half a diagonal out: its edge term is 1.
        {"vignette", 0.0f, 0.4f, 1.0f, ToneMapped(L), ToneMapped(L), Encoded(Curve * (1.0 - 0.4 * 1.5))},
        {"red gain halved", 0.0f, 0.0f, 0.5f, ToneMapped(L), ToneMapped(0.5 * L), ToneMapped(L)},
    };
    for (const FCase& Case : Cases)
    {
        FSceneView View;
        View.PostProcess.bOverride_BloomIntensity = true;
        View.PostProcess.BloomIntensity = 0.0f;
        View.PostProcess.bOverride_VignetteIntensity = true;
        View.PostProcess.VignetteIntensity = Case.Vignette;
        View.PostProcess.bOverride_AutoExposureBias = true;
        View.PostProcess.AutoExposureBias = Case.Bias;
        View.PostProcess.bOverride_ColorGain = true;
        View.PostProcess.ColorGain = FLinearColor(Case.RedGain, 1.0f, 1.0f, 1.0f);
        const FImage Shot = Shoot(View);
        ASSERT_EQ(Shot.Width, Width) << Case.Name;
        EXPECT_NEAR(Shot.GetPixel(Width / 2, Height / 2).G, Case.Centre, 2) << Case.Name;
        EXPECT_NEAR(Shot.GetPixel(Width / 2, Height / 2).R, Case.CentreRed, 2) << Case.Name;
        EXPECT_NEAR(Shot.GetPixel(0, 0).G, Case.Corner, 3) << Case.Name;
    }
}

// A red cube on black under a half-screen grey overlay: every pixel of the finished picture is
// the fade colour at amount 1 (overlays included), the same as without a fade at 0, and halfway
// between in display values at 0.5. The scene-only shot never carries the fade.
TEST_F(OffscreenRenderTest, CameraFadeCoversThePictureAndTheOverlays)
{
    AddCube(FVector(300, 0, 0), FVector(1, 1, 1), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    AddSunFromCamera();
    FOverlayDrawList& Overlays = Renderer.GetOverlays();
    Overlays.Reset();
    Overlays.AddQuad(FOverlayBatchKey(), FVector2f(0, 0), FVector2f(Width / 4, Height), FColor(200, 200, 200, 255));
    FSceneView View;
    const FImage Clear = Shoot(View);
    ASSERT_GT(Clear.GetPixel(Width / 2, Height / 2).R, 120) << "the cube is drawn";
    ASSERT_GT(Clear.GetPixel(10, 10).G, 190) << "the overlay is drawn";

    struct FCase
    {
        const char* Name;
        float Amount;
        FLinearColor Color;
    };
    const FCase Cases[] = {{"none", 0.0f, FLinearColor::White},
                           {"white", 1.0f, FLinearColor::White},
                           {"black", 1.0f, FLinearColor::Black},
                           {"over one", 3.0f, FLinearColor(0, 0, 1, 1)},
                           {"half black", 0.5f, FLinearColor::Black}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        View.FadeAmount = Case.Amount;
        View.FadeColor = Case.Color;
        const FImage Shot = Shoot(View);
        ASSERT_EQ(Shot.Pixels.size(), Clear.Pixels.size());
        const float Amount = std::min(Case.Amount, 1.0f);
        const FColor Target = Case.Color.ToFColor(true);
        int32 Wrong = 0;
        for (int32 Y = 0; Y < Height; Y += 3)
            for (int32 X = 0; X < Width; X += 3)
            {
                const FImagePixel Was = Clear.GetPixel(X, Y), P = Shot.GetPixel(X, Y);
                const auto Expected = [&](uint8 From, uint8 To) { return From + (To - From) * Amount; };
                if (std::abs(P.R - Expected(Was.R, Target.R)) > 2 || std::abs(P.G - Expected(Was.G, Target.G)) > 2 ||
                    std::abs(P.B - Expected(Was.B, Target.B)) > 2 || P.A != 255)
                    ++Wrong;
            }
        EXPECT_EQ(Wrong, 0);
        const FImage SceneOnly = Shoot(View, false);
        EXPECT_GT(SceneOnly.GetPixel(Width / 2, Height / 2).R, 120);
        EXPECT_LT(SceneOnly.GetPixel(Width / 2, Height / 2).G, 40);
    }
}

// Offscreen runs leave undrawn the frames no screenshot reads. A run of frames where a cube
// moves, a scene capture is asked for on skipped frames only, the background brightens and eye
// adaptation goes off and on again must give the very same pictures as one drawing every frame.
TEST_F(OffscreenRenderTest, ShotsAfterSkippedFramesEqualShotsWithEveryFrameDrawn)
{
    const FPrimitiveHandle Seen = AddCube(FVector(300, 0, 0), FVector(0.6, 0.6, 0.6), ShapeMaterial(FLinearColor(1, 0, 0, 1)));
    const FPrimitiveHandle Near = AddCube(FVector(-150, 0, 0), FVector(0.3, 0.3, 0.3), ShapeMaterial(FLinearColor(0, 1, 0, 1)));
    AddSunFromCamera();
    const FTextureHandle Target = FTextureRegistry::Get().CreateRenderTarget("RT_SkipMirror", 64, 64, FLinearColor::Black);
    FSceneCaptureDesc Capture;
    Capture.Target = Target;
    Capture.View.FOV = 90.0f;
    const FSceneCaptureHandle CaptureHandle = Renderer.GetScene().AddSceneCapture(Capture);
    auto Glass = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial"));
    FName TextureParameter;
    ASSERT_TRUE(Glass->GetFirstTextureParameterName(TextureParameter));
    Glass->SetTextureParameterValue(TextureParameter, Target);
    FPrimitiveDesc Plane;
    Plane.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    const FMatrix Frame = FRotationMatrix::MakeFromXY(FVector(0, -1, 0), FVector(0, 0, -1));
    Plane.LocalToWorld = FMatrix::MakeScale(FVector(4, 4, 1)) * Frame * FMatrix::MakeTranslation(FVector(-300, 0, 0));
    Plane.Materials = {Glass};
    Renderer.GetScene().AddPrimitive(Plane);

    // By frame: eye adaptation, a capture asked for, a shot taken. Frames 0-2 and 7-9 go unread;
    // the capture of frame 8 is what the last shot's plane shows, and the adaptation that comes
    // back on at frame 10 must start afresh as it does after drawn frames without it.
    struct FFrame
    {
        bool bAdapt;
        bool bCapture;
        bool bShot;
    };
    const FFrame Frames[] = {{false, false, false}, {false, true, false}, {false, false, false}, {false, false, true},
                             {true, false, false},  {true, false, false}, {true, false, true},  {false, false, false},
                             {false, true, false},  {false, false, false}, {true, false, false}, {true, false, false},
                             {true, false, true}};
    struct FPass
    {
        std::vector<FImage> Shots;
        std::vector<bool> Skipped;
    };
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Offscreen;
    Params.ResX = Width;
    Params.ResY = Height;
    auto Play = [&](bool bSkip) {
        FPass Pass;
        if (!Renderer.Init(Params))
            return Pass;
        Renderer.SetSkipUnreadFrames(bSkip);
        for (int32 I = 0; I < int32(std::size(Frames)); ++I)
        {
            const FFrame& F = Frames[I];
            Renderer.GetScene().SetPrimitiveTransform(
                Seen, FTransform(FQuat::Identity, FVector(300, -90 + 15 * I, 0), FVector(0.6)).ToMatrixWithScale());
            Renderer.GetScene().SetPrimitiveTransform(
                Near, FTransform(FQuat::Identity, FVector(-150, 60 - 10 * I, 40), FVector(0.3)).ToMatrixWithScale());
            FSkyDesc Sky;
            Sky.BackgroundColor = FLinearColor(0.2f + 0.3f * I, 0.2f + 0.3f * I, 0.2f + 0.3f * I, 1.0f);
            Renderer.GetScene().SetSky(Sky);
            if (F.bCapture)
                Renderer.GetScene().RequestCapture(CaptureHandle);
            FSceneView View;
            View.Rotation = FRotator(0, 180, 0);
            View.PostProcess.bOverride_AutoExposureMethod = true;
            View.PostProcess.AutoExposureMethod = F.bAdapt ? EAutoExposureMethod::Histogram : EAutoExposureMethod::Manual;
            if (F.bShot)
            {
                FScreenshotRequest Request;
                Request.bWithUI = true;
                Request.OnCaptured = [&Pass](int32 W, int32 H, const std::vector<FColor>& Pixels) {
                    FImage Shot(W, H);
                    std::memcpy(Shot.Pixels.data(), Pixels.data(), Pixels.size() * 4);
                    Pass.Shots.push_back(std::move(Shot));
                };
                Renderer.RequestScreenshot(std::move(Request));
            }
            Renderer.RenderFrame(Renderer.GetScene(), &View, I / 60.0);
            Pass.Skipped.push_back(Renderer.GetLastFrame().bMainViewSkipped);
        }
        return Pass;
    };
    const FPass Every = Play(false);
    const FPass Skipping = Play(true);
    if (Renderer.IsNullRender())
        GTEST_SKIP() << "no OpenGL context available the second time";
    ASSERT_EQ(Every.Shots.size(), 3u);
    ASSERT_EQ(Skipping.Shots.size(), 3u);
    for (size_t I = 0; I < std::size(Frames); ++I)
    {
        EXPECT_FALSE(Every.Skipped[I]) << I;
        EXPECT_EQ(Skipping.Skipped[I], !Frames[I].bShot && !Frames[I].bAdapt) << "frame " << I;
    }
    for (size_t S = 0; S < 3; ++S)
    {
        ASSERT_EQ(Every.Shots[S].Width, Width);
        EXPECT_TRUE(Every.Shots[S].Pixels == Skipping.Shots[S].Pixels) << "shot " << S;
    }
    // Not vacuous: the pictures differ from one another and the capture's cube is on the plane.
    EXPECT_FALSE(Every.Shots[0].Pixels == Every.Shots[2].Pixels);
    int32 RedOnPlane = 0;
    for (int32 X = 0; X < Width; X += 4)
        RedOnPlane += Every.Shots[2].GetPixel(X, Height / 2).R > 100 && Every.Shots[2].GetPixel(X, Height / 2).G < 60;
    EXPECT_GT(RedOnPlane, 0);
    FTextureRegistry::Get().DestroyTexture(Target);
}

// Only offscreen runs that ask for it skip, and never a frame with a shot waiting.
TEST(RendererSkipUnreadFrames, OffByDefaultAndNeverInTheNullRenderer)
{
    FRenderer Null;
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Null;
    ASSERT_TRUE(Null.Init(Params));
    EXPECT_FALSE(Null.GetSkipUnreadFrames());
    Null.SetSkipUnreadFrames(true);
    FSceneView View;
    Null.RenderFrame(&View);
    EXPECT_FALSE(Null.GetLastFrame().bMainViewSkipped);
    EXPECT_NE(Null.GetLastFrame().GetMainView(), nullptr) << "the frame record is still built";
}
