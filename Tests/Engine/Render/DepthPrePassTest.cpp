// Which draws the opaque depth pre-pass takes: all of a view's opaque, unmasked draws where they
// overlap enough to leave shading to save, none where they lie side by side.

#include "Render/DepthPrePass.h"

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/RenderScene.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include "Core/Math/RotationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
enum class EMaterialKind { Opaque, Masked, Translucent };

std::shared_ptr<FMaterialInstance> MakeMaterial(EMaterialKind Kind)
{
    static const FMaterialDefinition* Masked = [] {
        FMaterialDefinition D;
        D.Path = FName("/Game/Test/M_PrePassMasked");
        D.BlendMode = EMaterialBlendMode::Masked;
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) { M.OpacityMask = 1.0; }\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    static const FMaterialDefinition* Translucent = [] {
        FMaterialDefinition D;
        D.Path = FName("/Game/Test/M_PrePassGlass");
        D.ShadingModel = EMaterialShadingModel::Translucent;
        D.BlendMode = EMaterialBlendMode::Translucent;
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) { M.Opacity = 0.5; }\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    switch (Kind)
    {
    case EMaterialKind::Masked:
        return FMaterialInstance::Create(Masked);
    case EMaterialKind::Translucent:
        return FMaterialInstance::Create(Translucent);
    default:
        return FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
    }
}

// The 1 m basic plane turned to face the default camera (at the origin, looking down +X), Size
// centimetres across, at Location.
FMatrix FacingPlane(double Size, const FVector& Location)
{
    const FMatrix Facing = FRotationMatrix::MakeFromXY(FVector(0, 1, 0), FVector(0, 0, -1));
    return FMatrix::MakeScale(FVector(Size / 100.0, Size / 100.0, 1.0)) * Facing * FMatrix::MakeTranslation(Location);
}

FPrimitiveHandle AddPlane(FRenderScene& Scene, const FMatrix& Transform, EMaterialKind Kind)
{
    FPrimitiveDesc Desc;
    Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    Desc.LocalToWorld = Transform;
    Desc.Materials = {MakeMaterial(Kind)};
    return Scene.AddPrimitive(Desc);
}

void AddInstancedPlanes(FRenderScene& Scene, const std::vector<FMatrix>& Transforms)
{
    FPrimitiveDesc Desc;
    Desc.Kind = EPrimitiveKind::InstancedMesh;
    Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    Desc.Materials = {MakeMaterial(EMaterialKind::Opaque)};
    const FPrimitiveHandle Handle = Scene.AddPrimitive(Desc);
    std::vector<FMeshInstance> Instances(Transforms.size());
    for (size_t I = 0; I < Transforms.size(); ++I)
        Instances[I].Transform = Transforms[I];
    Scene.SetInstances(Handle, std::move(Instances));
}

// Planes that each fill the 90-degree view at 10 m, Layers deep, one material kind a layer.
void AddStack(FRenderScene& Scene, const std::vector<EMaterialKind>& Layers)
{
    for (size_t I = 0; I < Layers.size(); ++I)
        AddPlane(Scene, FacingPlane(4000.0, FVector(1000.0 + 100.0 * double(I), 0, 0)), Layers[I]);
}

// Small quads on a grid across the view, as a particle wall or a tiled floor seen from above
// covers it: together a quarter of the view, no two overlapping; Depth copies one behind another.
std::vector<FMatrix> QuadGrid(int32 Depth)
{
    std::vector<FMatrix> Transforms;
    for (int32 Layer = 0; Layer < Depth; ++Layer)
        for (int32 Row = 0; Row < 60; ++Row)
            for (int32 Column = 0; Column < 60; ++Column)
                Transforms.push_back(FacingPlane(10.0, FVector(1000.0 + 20.0 * Layer, (Column - 29.5) * 30.0,
                                                               (Row - 29.5) * 16.9)));
    return Transforms;
}

struct FPrePassCase
{
    const char* Name;
    void (*Build)(FRenderScene& Scene);
    // Expected picks in draw-list order ('1' picked, '0' not).
    std::string Expected;
};

const std::vector<FPrePassCase> PrePassCases = {
    {"one plane filling the view", [](FRenderScene& S) { AddStack(S, {EMaterialKind::Opaque}); }, "0"},
    {"three planes filling the view",
     [](FRenderScene& S) { AddStack(S, {EMaterialKind::Opaque, EMaterialKind::Opaque, EMaterialKind::Opaque}); }, "111"},
    // The masked planes' depth needs their body: they neither go in nor count.
    {"two opaque and two masked",
     [](FRenderScene& S) {
         AddStack(S, {EMaterialKind::Masked, EMaterialKind::Opaque, EMaterialKind::Masked, EMaterialKind::Opaque});
     },
     "1100"},
    {"one opaque and three masked",
     [](FRenderScene& S) {
         AddStack(S, {EMaterialKind::Masked, EMaterialKind::Opaque, EMaterialKind::Masked, EMaterialKind::Masked});
     },
     "0000"},
    // Translucent draws come after the opaque ones and never go in.
    {"two opaque and a translucent",
     [](FRenderScene& S) { AddStack(S, {EMaterialKind::Translucent, EMaterialKind::Opaque, EMaterialKind::Opaque}); },
     "110"},
    // The grid's sphere holds the camera: each instance counts by its own.
    {"a grid of small quads side by side", [](FRenderScene& S) { AddInstancedPlanes(S, QuadGrid(1)); }, "0"},
    {"the grid ten deep", [](FRenderScene& S) { AddInstancedPlanes(S, QuadGrid(10)); }, "1"},
    // A flat mesh counts by its box, not by its sphere times its largest axis scale.
    {"a row of small static quads",
     [](FRenderScene& S) {
         for (int32 I = 0; I < 300; ++I)
             AddPlane(S, FacingPlane(5.0, FVector(1000.0, (I - 149.5) * 6.0, 0.0)), EMaterialKind::Opaque);
     },
     std::string(300, '0')},
    // A surface around the camera covers the view.
    {"two planes the camera stands in",
     [](FRenderScene& S) {
         AddPlane(S, FacingPlane(4000.0, FVector(500.0, 0, 0)), EMaterialKind::Opaque);
         AddPlane(S, FacingPlane(4000.0, FVector(600.0, 0, 0)), EMaterialKind::Opaque);
     },
     "11"},
};

TEST(DepthPrePassTest, TakesTheOpaqueDrawsOnlyWhereTheyOverlap)
{
    FSceneView View;
    View.FOV = 90.0f;
    const FViewMatrices Matrices = ViewMatrices::Compute(View, 1920, 1080);
    for (const FPrePassCase& Case : PrePassCases)
    {
        FRenderScene Scene;
        Case.Build(Scene);
        const FViewDrawList List = SceneDrawList::Build(Scene, View, Matrices);
        std::string Picked;
        for (bool bPicked : DepthPrePass::PickDraws(List, Matrices))
            Picked += bPicked ? '1' : '0';
        EXPECT_EQ(Picked, Case.Expected) << Case.Name << " (expected depth complexity "
                                         << DepthPrePass::ExpectedDepthComplexity(List, Matrices) << ")";
    }
}

TEST(DepthPrePassTest, ScreenShareOfASphere)
{
    FSceneView View;
    View.FOV = 90.0f;
    const FViewMatrices Perspective = ViewMatrices::Compute(View, 1000, 1000);
    // 90 degrees across a square view: a sphere of radius 100 at 1000 cm spans 0.1005 of the half
    // width (the tangent of its half angle) each way.
    const double Half = 100.0 / std::sqrt(1000.0 * 1000.0 - 100.0 * 100.0);
    EXPECT_NEAR(DepthPrePass::ScreenShare(Perspective, FVector(1000, 0, 0), 100.0), std::numbers::pi * Half * Half / 4.0,
                1e-9);
    EXPECT_EQ(DepthPrePass::ScreenShare(Perspective, FVector(50, 0, 0), 100.0), 1.0);
    EXPECT_EQ(DepthPrePass::ScreenShare(Perspective, FVector(1000, 0, 0), 5000.0), 1.0);
    View.OrthoWidth = 2000.0f;
    const FViewMatrices Ortho = ViewMatrices::Compute(View, 1000, 1000);
    // An orthographic view 20 m square: a 1 m sphere covers pi / 400 of it at any distance.
    for (double Distance : {100.0, 10000.0})
        EXPECT_NEAR(DepthPrePass::ScreenShare(Ortho, FVector(Distance, 0, 0), 100.0), std::numbers::pi / 400.0, 1e-9);
}
}
