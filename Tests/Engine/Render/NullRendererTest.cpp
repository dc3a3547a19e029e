// The null back end's bookkeeping: what a frame would draw, with what, in what order.

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"
#include "Render/TextureRegistry.h"
#include "Render/ViewMatrices.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/Transform.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
// Each call makes a new instance, so an override set by one test or on one cube does not show on
// another that uses the same definition.
std::shared_ptr<FMaterialInstance> MakeMaterial(const char* Path = "/Engine/BasicShapes/BasicShapeMaterial")
{
    return FMaterialInstance::Create(FMaterialRegistry::Get().Find(Path));
}

const FMaterialDefinition* TranslucentMaterial()
{
    // Registered on first use and shared by the tests that need a see-through material. They wrap
    // it in instances, so the definition itself is not changed.
    static const FMaterialDefinition* Definition = [] {
        FMaterialDefinition D;
        D.Path = FName("/Game/Test/M_TestGlass");
        D.ShadingModel = EMaterialShadingModel::Translucent;
        D.BlendMode = EMaterialBlendMode::Translucent;
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) { M.Opacity = 0.5; }\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    return Definition;
}

// Gives each test a renderer of its own in null mode, with an empty scene and a default view. The
// mesh, material and texture registries and the console variables are shared by the process, so a
// test that changes those has to put them back itself.
class NullRendererTest : public testing::Test
{
protected:
    FRenderer Renderer;
    FSceneView View;   // at the origin looking down +X

    void SetUp() override
    {
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Null;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a renderer
        // that did not start.
        ASSERT_TRUE(Renderer.Init(Params));
    }

    FRenderScene& Scene() { return Renderer.GetScene(); }

    // The default argument is evaluated at each call, so cubes made without a material get
    // separate instances. The description has one material slot, filled with whatever is passed.
    FPrimitiveDesc CubeAt(const FVector& Location, std::shared_ptr<FMaterialInstance> Material = MakeMaterial())
    {
        FPrimitiveDesc Desc;
        Desc.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
        Desc.LocalToWorld = FMatrix::MakeTranslation(Location);
        Desc.Materials = {std::move(Material)};
        return Desc;
    }

    // Renders one frame and returns the main view's draw list. The reference points into the
    // renderer's record of the last frame, so a test should finish reading it before it renders
    // again.
    const FViewDrawList& Frame()
    {
        Renderer.RenderFrame(&View);
        const FRenderViewRecord* Main = Renderer.GetLastFrame().GetMainView();
        EXPECT_NE(Main, nullptr);
        // Static so that the returned reference stays valid when there is no main view. The failed
        // expectation above does not stop the test, which then goes on with an empty list.
        static const FViewDrawList Empty;
        return Main ? Main->DrawList : Empty;
    }
};
}

TEST_F(NullRendererTest, DefaultsAndViewportSize)
{
    EXPECT_TRUE(Renderer.IsNullRender());
    EXPECT_EQ(Renderer.GetWindow(), nullptr);
    // With no window to ask, the null renderer starts from 1920x1080, and other tests here count
    // on that size for their scene and screenshot numbers.
    EXPECT_EQ(Renderer.GetViewportSize(), FIntPoint(1920, 1080));
    Renderer.SetViewportSize(1280, 720);
    EXPECT_EQ(Renderer.GetViewportSize(), FIntPoint(1280, 720));
}

TEST_F(NullRendererTest, RecordsWhatIsDrawnWithWhichMaterial)
{
    auto Red = MakeMaterial();
    Red->SetVectorParameterValue("Color", FLinearColor::Red);
    const FPrimitiveHandle Cube = Scene().AddPrimitive(CubeAt(FVector(500, 0, 0), Red));
    const FViewDrawList& List = Frame();
    ASSERT_EQ(List.Items.size(), 1u);
    EXPECT_EQ(List.Items[0].Primitive, Cube);
    // Compares the instance pointer, so the record must name the very instance that was passed in,
    // not just the same definition.
    EXPECT_EQ(List.Items[0].Material, Red);
    // Six faces of two triangles each.
    EXPECT_EQ(List.Items[0].NumTriangles, 12);
    EXPECT_EQ(List.Items[0].Pass, EMeshDrawPass::Opaque);
    EXPECT_GE(Renderer.GetLastFrame().Stats.DrawCalls, 1);
}

TEST_F(NullRendererTest, MissingMaterialDrawsTheDefault)
{
    FPrimitiveDesc Desc = CubeAt(FVector(500, 0, 0));
    // CubeAt fills slot 0, so the list is emptied to leave the mesh section without any material.
    // The cube must still be drawn, with the default standing in.
    Desc.Materials.clear();
    Scene().AddPrimitive(Desc);
    const FViewDrawList& List = Frame();
    ASSERT_EQ(List.Items.size(), 1u);
    EXPECT_EQ(List.Items[0].Definition, FMaterialRegistry::GetDefaultMaterial());
}

TEST_F(NullRendererTest, VisibilityRulesDecideWhatIsDrawn)
{
    // One row per visibility rule: an edit applied to a plain cube, and whether the cube then
    // shows in the main view and in a scene capture. Edit is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    struct FCase
    {
        const char* Name;
        void (*Edit)(FPrimitiveDesc&);
        bool bDrawnInMain;
        bool bDrawnInCapture;
    };
    // Owner 7 is the main view's owner and the capture is given none. Owner-no-see with owner 7
    // therefore hides the cube from the main view but not from the capture, and only-owner-see
    // does the reverse. Owner 8 matches neither, so both draw it.
    const FCase Cases[] = {
        {"plain", [](FPrimitiveDesc&) {}, true, true},
        {"hidden", [](FPrimitiveDesc& D) { D.bVisible = false; }, false, false},
        {"not in main pass", [](FPrimitiveDesc& D) { D.bRenderInMainPass = false; }, false, false},
        {"capture only", [](FPrimitiveDesc& D) { D.bVisibleInSceneCaptureOnly = true; }, false, true},
        {"hidden in capture", [](FPrimitiveDesc& D) { D.bHiddenInSceneCapture = true; }, true, false},
        {"owner no see", [](FPrimitiveDesc& D) { D.bOwnerNoSee = true; D.OwnerId = 7; }, false, true},
        {"owner no see, other owner", [](FPrimitiveDesc& D) { D.bOwnerNoSee = true; D.OwnerId = 8; }, true, true},
        {"only owner see", [](FPrimitiveDesc& D) { D.bOnlyOwnerSee = true; D.OwnerId = 7; }, true, false},
    };
    View.ViewOwnerId = 7;
    const FTextureHandle Target = FTextureRegistry::Get().CreateRenderTarget("RT_Test", 64, 64, FLinearColor::Black);
    FSceneCaptureDesc CaptureDesc;
    CaptureDesc.Target = Target;
    const FSceneCaptureHandle Capture = Scene().AddSceneCapture(CaptureDesc);
    for (const FCase& Case : Cases)
    {
        FPrimitiveDesc Desc = CubeAt(FVector(500, 0, 0));
        Case.Edit(Desc);
        const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
        // Asked for again on each pass of the loop, because a request is used up by the frame that
        // serves it.
        Scene().RequestCapture(Capture);
        Renderer.RenderFrame(&View);
        const FRenderFrameRecord& Frame = Renderer.GetLastFrame();
        // Two views are expected, the capture at index 0 and the main view after it. The count is
        // fatal because the lines below index into the list.
        ASSERT_EQ(Frame.Views.size(), 2u) << Case.Name;
        EXPECT_TRUE(Frame.Views[0].bSceneCapture);
        EXPECT_EQ(Frame.Views[0].DrawList.CountPrimitiveDraws(H), Case.bDrawnInCapture ? 1 : 0) << Case.Name;
        EXPECT_EQ(Frame.GetMainView()->DrawList.CountPrimitiveDraws(H), Case.bDrawnInMain ? 1 : 0) << Case.Name;
        // Taken out again so that the next case starts with an empty scene.
        Scene().RemovePrimitive(H);
    }
    // The texture registry outlives this test's renderer, so the target has to be given back by
    // hand.
    FTextureRegistry::Get().DestroyTexture(Target);
}

TEST_F(NullRendererTest, ViewHiddenListAndFrustumCulling)
{
    const FPrimitiveHandle Ahead = Scene().AddPrimitive(CubeAt(FVector(500, 0, 0)));
    const FPrimitiveHandle Behind = Scene().AddPrimitive(CubeAt(FVector(-500, 0, 0)));
    // 100 ahead and 2000 to the left is about 87 degrees off the view axis, outside the frustum
    // although it lies in front of the camera.
    const FPrimitiveHandle FarLeft = Scene().AddPrimitive(CubeAt(FVector(100, -2000, 0)));
    View.HiddenPrimitives = {Ahead};
    const FViewDrawList& List = Frame();
    EXPECT_EQ(List.CountPrimitiveDraws(Ahead), 0);
    EXPECT_EQ(List.CountPrimitiveDraws(Behind), 0);
    EXPECT_EQ(List.CountPrimitiveDraws(FarLeft), 0);
    // Counts Behind and FarLeft. Ahead is dropped by the view's hidden list, which does not count
    // as culling.
    EXPECT_EQ(List.NumCulled, 2);
}

TEST_F(NullRendererTest, RemovedPrimitiveHandleGoesStale)
{
    const FPrimitiveHandle H = Scene().AddPrimitive(CubeAt(FVector(500, 0, 0)));
    EXPECT_TRUE(Scene().RemovePrimitive(H));
    // The first removal retires the handle, so removing it again, finding it and changing its
    // visibility must all fail quietly.
    EXPECT_FALSE(Scene().RemovePrimitive(H));
    EXPECT_EQ(Scene().FindPrimitive(H), nullptr);
    EXPECT_FALSE(Scene().SetPrimitiveVisibility(H, false));
    // The slot is reused with a new serial; the old handle still finds nothing.
    const FPrimitiveHandle Next = Scene().AddPrimitive(CubeAt(FVector(500, 0, 0)));
    // The same index proves the slot was reused. Without the serial in the handle, H would now
    // refer to the new cube.
    EXPECT_EQ(Next.Index, H.Index);
    EXPECT_EQ(Scene().FindPrimitive(H), nullptr);
    EXPECT_NE(Scene().FindPrimitive(Next), nullptr);
}

// Lights are picked by a draw's culling sphere but uploaded only when they touch its geometry:
// that sphere must hold every drawn vertex however large BoundsScale makes the culling one.
TEST_F(NullRendererTest, GeometrySphereHoldsEveryInstanceWithoutTheBoundsScale)
{
    // Describes one draw by its kind, its culling scale and, for the instanced kind, the local
    // transforms of the copies. An empty list stands for a single copy at the primitive's own
    // transform.
    struct FCase
    {
        const char* Name;
        EPrimitiveKind Kind;
        float BoundsScale;
        std::vector<FMatrix> Instances;   // InstancedMesh only
    };
    const FCase Cases[] = {
        {"static, unscaled", EPrimitiveKind::StaticMesh, 1.0f, {}},
        {"static, culling bounds x400", EPrimitiveKind::StaticMesh, 400.0f, {}},
        {"instanced, spread and scaled, x400", EPrimitiveKind::InstancedMesh, 400.0f,
         {FMatrix::MakeTranslation(FVector(0, -400, 0)),
          FTransform(FQuat::Identity, FVector(0, 400, 100), FVector(2, 2, 2)).ToMatrixWithScale()}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        // The cases share one scene, so it is emptied first and each frame holds just the
        // primitive under test.
        Scene().Clear();
        FPrimitiveDesc Desc = CubeAt(FVector(800, 0, 0));
        Desc.Kind = C.Kind;
        Desc.BoundsScale = C.BoundsScale;
        const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
        std::vector<FMeshInstance> Instances(C.Instances.size());
        for (size_t I = 0; I < Instances.size(); ++I)
            Instances[I].Transform = C.Instances[I];
        // The static cases have no instances to set and keep the single mesh.
        if (!Instances.empty())
        {
            ASSERT_TRUE(Scene().SetInstances(H, Instances));
        }
        const FMeshDrawItem* Item = Frame().FindFirst(H, EMeshDrawPass::Opaque);
        ASSERT_NE(Item, nullptr);
        const FMeshBounds& Mesh = Desc.Mesh->Bounds;
        // Every corner of every drawn copy's box lies inside the geometry sphere.
        const std::vector<FMatrix> Copies = C.Instances.empty() ? std::vector<FMatrix>{FMatrix::Identity} : C.Instances;
        for (const FMatrix& Copy : Copies)
            for (int32 Corner = 0; Corner < 8; ++Corner)
            {
                // The three low bits of Corner choose the signs: 5 is binary 101, which gives +X,
                // -Y, +Z. Counting from 0 to 7 visits each corner once.
                const FVector Local = Mesh.Origin + FVector(Corner & 1 ? Mesh.BoxExtent.X : -Mesh.BoxExtent.X,
                                                            Corner & 2 ? Mesh.BoxExtent.Y : -Mesh.BoxExtent.Y,
                                                            Corner & 4 ? Mesh.BoxExtent.Z : -Mesh.BoxExtent.Z);
                // The copy's transform applies first and the primitive's second. For the scaled
                // instance the local origin goes to (0, 400, 100) and then to (800, 400, 100).
                const FVector World = (Copy * Desc.LocalToWorld).TransformPosition(Local);
                // The small slack absorbs rounding for a corner that lies right on the sphere.
                EXPECT_LE((World - Item->BoundsCentre).Size(), Item->GeometryRadius + 1e-6);
            }
        EXPECT_LE(Item->GeometryRadius, Item->BoundsRadius);
        // At a scale of 1 the two radii may be equal, so the wide gap is asked for just where the
        // culling bounds are blown up. Ten is far below the factor of 400 and leaves room for how
        // the spheres are built.
        if (C.BoundsScale > 1.0f)
        {
            EXPECT_LT(Item->GeometryRadius * 10.0, Item->BoundsRadius) << "the culling scale is left out";
        }
    }
}

// Cards a material's vertex stage places (spray, rain) lie wherever it puts them: only the
// culling bounds the game gives them hold them, so lights are picked against those.
TEST_F(NullRendererTest, AVertexStageThatPlacesTheVerticesKeepsTheCullingSphere)
{
    // The vertex source lifts each vertex by 300, so the cube's own box no longer tells where the
    // geometry is drawn. A definition with a vertex stage is what sets this test apart from the
    // one before.
    static const FMaterialDefinition* Cards = [] {
        FMaterialDefinition D;
        D.Path = FName("/Engine/Tests/M_PlacedCards");
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) { M.BaseColor = vec3(1.0); }\n";
        D.VertexSource = "void MaterialVertex(inout FMaterialVertexInputs V) { V.LocalPosition += vec3(0.0, 0.0, 300.0); }\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    FPrimitiveDesc Desc = CubeAt(FVector(800, 0, 0), FMaterialInstance::Create(Cards));
    Desc.BoundsScale = 400.0f;
    const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
    const FMeshDrawItem* Item = Frame().FindFirst(H, EMeshDrawPass::Opaque);
    ASSERT_NE(Item, nullptr);
    // No separate geometry sphere can be worked out from the mesh, so the item must carry the
    // culling radius, the scale of 400 included, in both fields.
    EXPECT_EQ(Item->GeometryRadius, Item->BoundsRadius);
}

// A draw sphere (a bending arm's) holds every vertex its vertex stage places: the draw is culled
// and its lights filtered by it, while the scaled culling sphere still takes the light slots.
TEST_F(NullRendererTest, ADrawSphereCullsAndLimitsTheLightsWhileTheScaledSphereTakesTheSlots)
{
    // Has its own path, since a second registration under the path of the cards would return that
    // material.
    static const FMaterialDefinition* Bent = [] {
        FMaterialDefinition D;
        D.Path = FName("/Engine/Tests/M_BentByItsStage");
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) { M.BaseColor = vec3(1.0); }\n";
        D.VertexSource = "void MaterialVertex(inout FMaterialVertexInputs V) { V.LocalPosition += vec3(0.0, 0.0, 300.0); }\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    // The cube stays at (800, 0, 0) in both cases and just the draw sphere moves. The second
    // centre is 3800 away from the cube, within the scaled radius of more than 4000, so culling by
    // the scaled sphere would wrongly keep the draw.
    const struct
    {
        const char* Name;
        FVector Centre;
        bool bDrawn;
    } Cases[] = {
        {"in view", FVector(800, 0, 300), true},
        {"behind the camera, inside the scaled sphere", FVector(-3000, 0, 0), false},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Scene().Clear();
        FPrimitiveDesc Desc = CubeAt(FVector(800, 0, 0), FMaterialInstance::Create(Bent));
        Desc.BoundsScale = 400.0f;
        // The flag turns the explicit sphere on. Its centre is given in world space and comes back
        // unchanged in the draw item.
        Desc.bDrawSphere = true;
        Desc.DrawSphereCentre = C.Centre;
        Desc.DrawSphereRadius = 120.0;
        const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
        const FMeshDrawItem* Item = Frame().FindFirst(H, EMeshDrawPass::Opaque);
        // A missing item is the expected result for the second case, so presence is compared with
        // the table and the loop then moves on instead of reading through a null pointer.
        ASSERT_EQ(Item != nullptr, C.bDrawn);
        if (!Item)
            continue;
        EXPECT_EQ(Item->GeometryCentre, C.Centre);
        EXPECT_EQ(Item->GeometryRadius, 120.0);
        EXPECT_GT(Item->BoundsRadius, 4000.0) << "the slots are taken by the scaled sphere";
        // The culling sphere stays centred on the cube even though the draw sphere sits 300 above
        // it: the item carries both, one for the light slots and one for the geometry.
        EXPECT_EQ(Item->BoundsCentre, FVector(800, 0, 0));
    }
}

TEST_F(NullRendererTest, InstancedMeshSkipsParkedInstances)
{
    FPrimitiveDesc Desc = CubeAt(FVector(0, 0, 0));
    Desc.Kind = EPrimitiveKind::InstancedMesh;
    const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
    std::vector<FMeshInstance> Instances(5);
    for (int32 I = 0; I < 5; ++I)
    {
        // The primitive sits at the world origin, so these local positions are also world
        // positions: a row 500 ahead, from Y 0 to 200.
        Instances[I].Transform = FMatrix::MakeTranslation(FVector(500, I * 50.0, 0));
        Instances[I].CustomData[0] = float(I);
    }
    // A scale of zero marks an instance as parked. It keeps its index, so the others need no
    // renumbering, but it is left out of the drawn count: 5 become 4.
    Instances[1].Transform = FMatrix::MakeScale(FVector(0, 0, 0));   // parked
    ASSERT_TRUE(Scene().SetInstances(H, Instances));
    EXPECT_EQ(Frame().FindFirst(H, EMeshDrawPass::Opaque)->NumInstances, 4);

    // Batch update parks two more; custom data goes to one instance.
    const FMatrix Parked[2] = {FMatrix::MakeScale(FVector(0, 0, 0)), FMatrix::MakeScale(FVector(0, 0, 0))};
    // Writes instances 3 and 4. With 1 already parked, that leaves 0 and 2, the two counted by the
    // later frame.
    ASSERT_TRUE(Scene().UpdateInstanceTransforms(H, 3, Parked));
    // Starting at 4, two transforms would need indices 4 and 5, but there are five instances. The
    // range is checked as a whole and the call refused.
    EXPECT_FALSE(Scene().UpdateInstanceTransforms(H, 4, Parked));   // runs past the end
    const float Custom[6] = {1, 2, 3, 4, 5, 6};
    // Fills the custom values of instance 2 in order, so the sixth value, 6, ends up at index 5.
    // Index 5 as an instance is one past the last and is refused in the next call.
    ASSERT_TRUE(Scene().SetInstanceCustomData(H, 2, Custom));
    EXPECT_FALSE(Scene().SetInstanceCustomData(H, 5, Custom));
    EXPECT_FLOAT_EQ(Scene().FindPrimitive(H)->Instances[2].CustomData[5], 6.0f);
    EXPECT_EQ(Frame().FindFirst(H, EMeshDrawPass::Opaque)->NumInstances, 2);

    // All parked: nothing drawn at all.
    for (FMeshInstance& I : Instances)
        I.Transform = FMatrix::MakeScale(FVector(0, 0, 0));
    Scene().SetInstances(H, Instances);
    // With no instance left to draw there is no item at all, not an item with a count of zero.
    EXPECT_EQ(Frame().CountPrimitiveDraws(H), 0);
}

TEST_F(NullRendererTest, DrawOrderOpaqueThenTranslucentBySortPriorityThenFarToNear)
{
    auto Glass = FMaterialInstance::Create(TranslucentMaterial());
    // All the translucent cubes share one material instance, so the material cannot decide their
    // order.
    FPrimitiveDesc Near = CubeAt(FVector(300, 0, 0), Glass), Far = CubeAt(FVector(900, 0, 0), Glass);
    FPrimitiveDesc Dome = CubeAt(FVector(200, 0, 0), Glass);
    // The dome is the nearest of the translucent cubes, so distance alone would draw it last. Its
    // low priority must put it first.
    Dome.TranslucencySortPriority = -20;
    FPrimitiveDesc Front = CubeAt(FVector(1200, 0, 0), Glass);
    // The opposite case: the farthest cube would come first by distance, and the higher priority
    // must put it last.
    Front.TranslucencySortPriority = 10;
    // Added as Near, Far, Dome, Front and then Solid, an order in which no cube has its expected
    // position, so a list left unsorted fails at each index.
    const FPrimitiveHandle HNear = Scene().AddPrimitive(Near), HFar = Scene().AddPrimitive(Far);
    const FPrimitiveHandle HDome = Scene().AddPrimitive(Dome), HFront = Scene().AddPrimitive(Front);
    const FPrimitiveHandle Solid = Scene().AddPrimitive(CubeAt(FVector(600, 0, 0)));
    const FViewDrawList& List = Frame();
    ASSERT_EQ(List.Items.size(), 5u);
    // The opaque cube comes first. The translucent ones follow by priority -20, 0, 0, 10, and
    // within the tie at 0 the cube at 900 goes before the one at 300.
    const FPrimitiveHandle Expected[] = {Solid, HDome, HFar, HNear, HFront};
    for (size_t I = 0; I < 5; ++I)
        EXPECT_EQ(List.Items[I].Primitive, Expected[I]) << "position " << I;
    EXPECT_EQ(List.Items[1].Pass, EMeshDrawPass::Translucent);
}

TEST_F(NullRendererTest, OverlayMaterialAddsASecondPassAfterTheRest)
{
    FPrimitiveDesc Desc = CubeAt(FVector(500, 0, 0));
    auto Rim = FMaterialInstance::Create(TranslucentMaterial());
    Desc.OverlayMaterial = Rim;
    const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
    // A translucent cube gives the overlay something to be sorted against. The list should hold
    // the solid cube, then this one, then the first cube again with its overlay material.
    Scene().AddPrimitive(CubeAt(FVector(600, 100, 0), FMaterialInstance::Create(TranslucentMaterial())));
    const FViewDrawList& List = Frame();
    ASSERT_EQ(List.Items.size(), 3u);
    // The overlay item carries the same primitive handle as the base draw, so the pass and the
    // material are what tell the two apart.
    EXPECT_EQ(List.Items.back().Primitive, H);
    EXPECT_EQ(List.Items.back().Pass, EMeshDrawPass::MeshOverlay);
    EXPECT_EQ(List.Items.back().Material, Rim);
}

TEST_F(NullRendererTest, SlotMaterialsAndCustomDepth)
{
    FPrimitiveDesc Desc = CubeAt(FVector(500, 0, 0));
    Desc.bRenderCustomDepth = true;
    Desc.CustomDepthStencilValue = 7;
    const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
    auto Blue = MakeMaterial();
    // Replaces the material CubeAt put in slot 0 after the primitive is in the scene. The next
    // frame must use the new instance.
    ASSERT_TRUE(Scene().SetPrimitiveMaterial(H, 0, Blue));
    const FViewDrawList& List = Frame();
    EXPECT_EQ(List.Items[0].Material, Blue);
    ASSERT_EQ(List.CustomDepthPrimitives.size(), 1u);
    // The custom depth list holds handles only, so the stencil value is looked up through the
    // scene.
    EXPECT_EQ(Scene().FindPrimitive(List.CustomDepthPrimitives[0])->Desc.CustomDepthStencilValue, 7);
}

TEST_F(NullRendererTest, HiddenShadowCastersStillCastWhenAsked)
{
    FPrimitiveDesc Hidden = CubeAt(FVector(500, 0, 0));
    Hidden.bVisible = false;
    // Without this flag, hiding a primitive would take its shadow away too.
    Hidden.bCastHiddenShadow = true;
    const FPrimitiveHandle H = Scene().AddPrimitive(Hidden);
    FPrimitiveDesc NoShadow = CubeAt(FVector(500, 100, 0));
    NoShadow.bCastShadow = false;
    const FPrimitiveHandle N = Scene().AddPrimitive(NoShadow);
    const FViewDrawList& List = Frame();
    EXPECT_EQ(List.CountPrimitiveDraws(H), 0);
    // Shadow casters are kept in a list of their own, so a primitive can be in it without having a
    // draw item. The second cube shows the reverse: visible, but not a caster.
    EXPECT_NE(std::find(List.ShadowCasters.begin(), List.ShadowCasters.end(), H), List.ShadowCasters.end());
    EXPECT_EQ(std::find(List.ShadowCasters.begin(), List.ShadowCasters.end(), N), List.ShadowCasters.end());
}

TEST_F(NullRendererTest, DynamicMeshTopologyOnceThenVertices)
{
    // No mesh is set: for a dynamic primitive the scene fills Desc.Mesh from the data given to
    // SetDynamicMesh.
    FPrimitiveDesc Desc;
    Desc.Kind = EPrimitiveKind::DynamicMesh;
    Desc.LocalToWorld = FMatrix::MakeTranslation(FVector(500, 0, 0));
    const FPrimitiveHandle H = Scene().AddPrimitive(Desc);
    FMeshData Triangle;
    // All three points have X = 0, so the face normal lies along the X axis. The test takes its
    // absolute value and so does not depend on the winding.
    Triangle.Positions = {FVector3f(0, -10, -10), FVector3f(0, 10, -10), FVector3f(0, 0, 10)};
    Triangle.Indices = {0, 1, 2};
    ASSERT_TRUE(Scene().SetDynamicMesh(H, Triangle));
    // The same pointer is used again after the vertex update, which changes the primitive in
    // place. No primitive is added or removed in between.
    const FPrimitiveSceneInfo* Info = Scene().FindPrimitive(H);
    // The triangle came without normals, so three must have been worked out, one per vertex.
    ASSERT_EQ(Info->Desc.Mesh->Normals.size(), 3u);
    EXPECT_NEAR(std::abs(Info->Desc.Mesh->Normals[0].X), 1.0f, 1e-5);
    EXPECT_EQ(Frame().CountPrimitiveDraws(H), 1);

    const FVector3f Moved[3] = {FVector3f(0, -20, -20), FVector3f(0, 20, -20), FVector3f(0, 0, 20)};
    const FColor Colors[3] = {FColor::Red, FColor::Green, FColor::Blue};
    // The revision has to grow with each vertex update, as it is the sign that the stored vertices
    // have changed while the topology has not.
    const uint32 Before = Info->VertexRevision;
    ASSERT_TRUE(Scene().UpdateDynamicMeshVertices(H, Moved, Colors));
    EXPECT_GT(Info->VertexRevision, Before);
    // The bounds are worked out anew from the moved points: Y now runs from -20 to 20, a half-size
    // of 20 where it was 10. Stale bounds would cull the mesh by its old size.
    EXPECT_NEAR(Info->Desc.Mesh->Bounds.BoxExtent.Y, 20.0, 1e-6);
    EXPECT_EQ(Info->Desc.Mesh->Colors[1], FColor::Green);
    // The update keeps the index list, so the number of positions must match the three vertices
    // already there.
    const FVector3f TooFew[2] = {FVector3f(0, 0, 0), FVector3f(1, 0, 0)};
    EXPECT_FALSE(Scene().UpdateDynamicMeshVertices(H, TooFew));
}

TEST_F(NullRendererTest, PostProcessVolumesBlendByPriorityThenTheCamera)
{
    FPostProcessVolumeDesc Low, High;
    Low.Priority = 1;
    Low.Settings.bOverride_AutoExposureBias = true;
    Low.Settings.AutoExposureBias = 1.0f;   // x2
    Low.Settings.bOverride_VignetteIntensity = true;
    Low.Settings.VignetteIntensity = 0.0f;
    High.Priority = 5;
    High.Settings.bOverride_AutoExposureBias = true;
    High.Settings.AutoExposureBias = -2.0f;   // x0.25, wins over the lower priority
    High.BlendWeight = 1.0f;
    Scene().AddPostProcessVolume(High);   // added first; order of priority decides
    Scene().AddPostProcessVolume(Low);
    // Copies Low with its override flags and takes the highest priority of the three. If it
    // applied, exposure would be 2 to the power 5, or 32, so the expected 0.25 proves that it is
    // left out.
    FPostProcessVolumeDesc Bound = Low;
    Bound.bUnbound = false;   // volumes with shapes do not apply
    Bound.Priority = 100;
    Bound.Settings.AutoExposureBias = 5.0f;
    Scene().AddPostProcessVolume(Bound);

    View.PostProcess.bOverride_VignetteIntensity = true;
    View.PostProcess.VignetteIntensity = 0.8f;
    View.PostProcessBlendWeight = 0.5f;   // halfway from the volumes' 0 to 0.8
    // Volumes are applied from low to high priority and the camera's own settings are blended in
    // last. High does not override the vignette, so Low's 0 is what the camera starts from.
    const FFinalPostProcessSettings Final = Scene().ResolvePostProcess(View);
    // Two to the power -2. The stronger volume replaces the weaker one's bias instead of adding to
    // it, which would have given 0.5.
    EXPECT_FLOAT_EQ(Final.ExposureScale, 0.25f);
    EXPECT_FLOAT_EQ(Final.VignetteIntensity, 0.4f);
    // A setting that nobody overrides keeps the default of the settings struct.
    EXPECT_FLOAT_EQ(Final.BloomIntensity, FFinalPostProcessSettings().BloomIntensity);
}

TEST_F(NullRendererTest, EyeAdaptationIsOffUnlessAMethodOtherThanManualIsSetByTheStrongerSide)
{
    // With no volumes and no override on the view, adaptation is off.
    EXPECT_FALSE(Scene().ResolvePostProcess(View).bAutoExposure);
    FPostProcessVolumeDesc Volume;
    Volume.Settings.bOverride_AutoExposureMethod = true;
    Volume.Settings.AutoExposureMethod = EAutoExposureMethod::Basic;
    Volume.Settings.bOverride_AutoExposureSpeedUp = true;
    Volume.Settings.AutoExposureSpeedUp = 20.0f;
    Scene().AddPostProcessVolume(Volume);
    FFinalPostProcessSettings Final = Scene().ResolvePostProcess(View);
    EXPECT_TRUE(Final.bAutoExposure);
    EXPECT_FLOAT_EQ(Final.AutoExposureSpeedUp, 20.0f);
    // Each value has its own override flag: setting the speed up must not touch the speed down.
    EXPECT_FLOAT_EQ(Final.AutoExposureSpeedDown, FFinalPostProcessSettings().AutoExposureSpeedDown);

    // The camera's Manual at less than half weight leaves it on; at half or more it turns it off.
    View.PostProcess.bOverride_AutoExposureMethod = true;
    View.PostProcess.AutoExposureMethod = EAutoExposureMethod::Manual;
    // A method cannot be mixed like a number, so the blend weight acts as a switch. 0.4 stays with
    // the volume's Basic and 0.5, the boundary itself, already takes the camera's Manual.
    View.PostProcessBlendWeight = 0.4f;
    EXPECT_TRUE(Scene().ResolvePostProcess(View).bAutoExposure);
    View.PostProcessBlendWeight = 0.5f;
    EXPECT_FALSE(Scene().ResolvePostProcess(View).bAutoExposure);
}

TEST_F(NullRendererTest, WeightedBlendablesKeepOrderAndDropZeroWeights)
{
    auto A = MakeMaterial(), B = MakeMaterial(), C = MakeMaterial();
    FPostProcessVolumeDesc Volume;
    // The second entry has weight 0 and must vanish from the result, so the camera's entry moves
    // up to index 1.
    Volume.Settings.WeightedBlendables = {{A, 1.0f}, {B, 0.0f}};
    Scene().AddPostProcessVolume(Volume);
    View.PostProcess.WeightedBlendables = {{C, 0.5f}};
    const FFinalPostProcessSettings Final = Scene().ResolvePostProcess(View);
    ASSERT_EQ(Final.Blendables.size(), 2u);
    EXPECT_EQ(Final.Blendables[0].Material, A);
    // The camera's blendables follow those of the volumes, as its settings do, and keep the weight
    // they were given.
    EXPECT_EQ(Final.Blendables[1].Material, C);
    EXPECT_FLOAT_EQ(Final.Blendables[1].Weight, 0.5f);
}

TEST_F(NullRendererTest, ScreenPercentageScalesTheSceneOnly)
{
    Renderer.SetScreenPercentage(50.0f);
    Renderer.RenderFrame(&View);
    // Half of 1920x1080 is 960x540. The output keeps its full size, so overlays and screenshots
    // are not scaled.
    EXPECT_EQ(Renderer.GetLastFrame().SceneWidth, 960);
    EXPECT_EQ(Renderer.GetLastFrame().SceneHeight, 540);
    EXPECT_EQ(Renderer.GetLastFrame().OutputWidth, 1920);
    Renderer.SetScreenPercentage(1.0f);
    // Asking for 1 percent is raised to the lower limit of 10.
    EXPECT_FLOAT_EQ(Renderer.GetScreenPercentage(), 10.0f);
    // The console variable is the setting: writing it changes the next frame.
    IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage");
    ASSERT_NE(Var, nullptr);
    Var->Set(25.0f, ECVF_SetByCode);
    Renderer.RenderFrame(&View);
    // A quarter of 1920, reached through the variable alone, without a call to the renderer's
    // setter.
    EXPECT_EQ(Renderer.GetLastFrame().SceneWidth, 480);
    // The console variable is shared by the process and would carry 25 percent into later tests,
    // so it is set back to full size.
    Renderer.SetScreenPercentage(100.0f);
}

TEST_F(NullRendererTest, CaptureRunsOncePerRequest)
{
    const FTextureHandle Target = FTextureRegistry::Get().CreateRenderTarget("RT_Once", 384, 216, FLinearColor::Black);
    FSceneCaptureDesc Desc;
    Desc.Target = Target;
    const FSceneCaptureHandle Capture = Scene().AddSceneCapture(Desc);
    Renderer.RenderFrame(&View);
    // Adding a capture does not run it: without a request the frame has just the main view.
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);
    Scene().RequestCapture(Capture);
    Renderer.RenderFrame(&View);
    ASSERT_EQ(Renderer.GetLastFrame().Views.size(), 2u);
    // A capture takes its size from its target, not from the viewport.
    EXPECT_EQ(Renderer.GetLastFrame().Views[0].Width, 384);
    EXPECT_EQ(Renderer.GetLastFrame().Views[0].Target, Target);
    // No new request was made, so the capture view is gone again.
    Renderer.RenderFrame(&View);
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);
    FTextureRegistry::Get().DestroyTexture(Target);
    Scene().RequestCapture(Capture);
    Renderer.RenderFrame(&View);   // a capture whose target is gone is skipped
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);
}

TEST_F(NullRendererTest, ScreenshotsAreQueuedOnePerFrame)
{
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "MorvekRenderTest";
    // Removes what an earlier run may have left, so that the file loaded below can only have been
    // written by this test.
    std::filesystem::remove_all(Dir);
    const FString File = (Dir / "shot_exact.png").string();
    int32 Calls = 0;
    FScreenshotRequest First;
    First.FileName = File;
    First.bWithUI = false;
    FScreenshotRequest Second;
    // Gets the shot in memory instead of a file. It counts its calls through a reference to a
    // local, which works because the frames that call it are rendered inside this test.
    Second.OnCaptured = [&](int32 W, int32 H, const std::vector<FColor>& Pixels) {
        ++Calls;
        EXPECT_EQ(W, 1920);
        EXPECT_EQ(H, 1080);
        EXPECT_EQ(Pixels.size(), size_t(W) * H);
    };
    Renderer.RequestScreenshot(First);
    Renderer.RequestScreenshot(Second);
    EXPECT_TRUE(Renderer.IsScreenshotPending());
    Renderer.RenderFrame(&View);
    // The first frame serves the file request and leaves the second in the queue. Requests are
    // answered in the order they were made, one to a frame.
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(Renderer.GetNumPendingScreenshots(), 1);
    FImage Written;
    ASSERT_TRUE(FImageLoader::LoadFromFile(File, Written));   // the exact name, no suffix
    EXPECT_EQ(Written.Width, 1920);
    Renderer.RenderFrame(&View);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Renderer.IsScreenshotPending());
    std::filesystem::remove_all(Dir);
}

// Without pixels the fade is only bookkeeping: the record keeps it and the shot stays black.
TEST_F(NullRendererTest, CameraFadeIsKeptInTheRecordAndDrawsNothing)
{
    View.FadeAmount = 1.0f;
    View.FadeColor = FLinearColor::White;
    std::vector<FColor> Shot;
    FScreenshotRequest Request;
    // Copies the pixels out, because the callback gets them by reference and the test looks at
    // them after the frame is done.
    Request.OnCaptured = [&](int32, int32, const std::vector<FColor>& Pixels) { Shot = Pixels; };
    Renderer.RequestScreenshot(std::move(Request));
    Renderer.RenderFrame(&View);
    const FRenderViewRecord* Main = Renderer.GetLastFrame().GetMainView();
    ASSERT_NE(Main, nullptr);
    // The record keeps the view it was rendered from, so the fade can be read back from there.
    EXPECT_EQ(Main->View.FadeAmount, 1.0f);
    ASSERT_FALSE(Shot.empty());
    // A full white fade would turn the pixels white if it were drawn. They stay opaque black.
    EXPECT_EQ(Shot.front(), FColor(0, 0, 0, 255));
}

TEST_F(NullRendererTest, ATravelGivesBackTheRoomTheOverlayListGrewTo)
{
    // A busy menu's frame: the list keeps its room from frame to frame, but not into the next scene.
    FOverlayDrawList& Overlays = Renderer.GetOverlays();
    // A quad has four vertices, so 20000 quads need room for 80000. They share one key and so pile
    // up in the same list.
    for (int32 I = 0; I < 20000; ++I)
        Overlays.AddQuad(FOverlayBatchKey(), FVector2f(float(I % 100), 0.f), FVector2f(1.f, 1.f), FColor::White);
    ASSERT_FALSE(Overlays.GetBatches().empty());
    Overlays.Reset();
    // Reset empties the list but keeps its memory, so the next frame can fill it without
    // allocating.
    EXPECT_GE(Overlays.GetVertices().capacity(), 80000u);
    // Releasing the scene's resources must bring the capacity down to zero as well: clearing a
    // vector alone would leave the memory of the busiest frame in place.
    Renderer.ReleaseSceneResources();
    EXPECT_EQ(Renderer.GetOverlays().GetVertices().capacity(), 0u);
    EXPECT_TRUE(Renderer.GetOverlays().GetBatches().empty());
}

TEST(OverlayDrawList, SortsByZOrderThenLayerAndMergesEqualKeys)
{
    FOverlayDrawList List;
    FOverlayBatchKey Top, Bottom, BottomLayer1;
    Top.ZOrder = 10000;
    Bottom.ZOrder = 5;
    BottomLayer1.ZOrder = 5;
    BottomLayer1.Layer = 1;
    // Added with the topmost first, so the list has to reorder the batches. Order goes by ZOrder,
    // then by Layer where ZOrder is equal, as for the two keys at 5.
    List.AddQuad(Top, FVector2f(0, 0), FVector2f(10, 10), FColor::White);
    List.AddQuad(BottomLayer1, FVector2f(0, 0), FVector2f(10, 10), FColor::White);
    List.AddQuad(Bottom, FVector2f(0, 0), FVector2f(10, 10), FColor::White);
    List.AddQuad(Bottom, FVector2f(20, 0), FVector2f(10, 10), FColor::White);   // merges with the one before
    const auto& Batches = List.GetBatches();
    ASSERT_EQ(Batches.size(), 3u);
    EXPECT_EQ(Batches[0].Key, Bottom);
    // Two quads with the same key become one batch, six indices to a quad.
    EXPECT_EQ(Batches[0].NumIndices, 12u);
    EXPECT_EQ(Batches[1].Key, BottomLayer1);
    EXPECT_EQ(Batches[2].Key, Top);
    // Four quads of two triangles each, counted over all batches.
    EXPECT_EQ(List.GetNumTriangles(), 8);
    // The sorted index ranges cover the right vertices: batch 0 draws quads 3 and 4.
    EXPECT_EQ(List.GetIndices()[Batches[0].FirstIndex], 8u);
}

TEST(OverlayDrawList, RefusesBadIndices)
{
    FOverlayDrawList List;
    const FOverlayVertex V[3] = {};
    // Three vertices allow the indices 0 to 2, so 3 points past the end. The other array has two
    // indices, which is not a whole number of triangles.
    const uint32 Bad[3] = {0, 1, 3};
    const uint32 NotTriangles[2] = {0, 1};
    EXPECT_FALSE(List.AddTriangles(FOverlayBatchKey(), V, Bad));
    EXPECT_FALSE(List.AddTriangles(FOverlayBatchKey(), V, NotTriangles));
    // A refused call must add nothing at all, neither the vertices nor an empty batch.
    EXPECT_TRUE(List.IsEmpty());
}

TEST(ViewMatrices, ProjectsLeftHandedZUp)
{
    FSceneView View;
    // A field of view of 90 degrees across makes the half width equal to the distance, which keeps
    // the expected pixels simple: straight ahead lands in the middle of 200x100, at (100, 50).
    View.FOV = 90.0f;
    const FViewMatrices M = ViewMatrices::Compute(View, 200, 100);
    FVector2D S;
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(M, 200, 100, FVector(100, 0, 0), S));
    EXPECT_NEAR(S.X, 100.0, 1e-9);
    EXPECT_NEAR(S.Y, 50.0, 1e-9);
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(M, 200, 100, FVector(100, 100, 0), S));   // 45 deg right: edge
    EXPECT_NEAR(S.X, 200.0, 1e-9);
    // 25 up at a distance of 100 is a quarter of the half width of 100 pixels, so the point lies
    // 25 pixels above the middle. Screen Y grows downwards: 50 - 25 = 25.
    ASSERT_TRUE(ViewMatrices::ProjectWorldToScreen(M, 200, 100, FVector(100, 0, 25), S));    // up is up
    EXPECT_NEAR(S.Y, 25.0, 1e-9);
    // A point behind the camera has no place on the screen. Dividing by its negative depth would
    // give a mirrored position, so the call reports failure.
    EXPECT_FALSE(ViewMatrices::ProjectWorldToScreen(M, 200, 100, FVector(-100, 0, 0), S));

    FVector Origin, Direction;
    // The reverse direction: the middle pixel must give a ray along +X, the way the default view
    // looks.
    ViewMatrices::DeprojectScreenToWorld(M, 200, 100, FVector2D(100, 50), Origin, Direction);
    EXPECT_NEAR(Direction.X, 1.0, 1e-6);
}

TEST(ViewMatrices, MirrorStyleCustomProjectionMatchesASymmetricFrustum)
{
    // The off-axis form (rows 2n/(r-l), 2n/(u-b), (-(r+l)/(r-l), -(u+b)/(u-b), 0, 1), (0, 0, n, 0)),
    // made symmetric, is the ordinary reversed-depth perspective.
    const double N = 10.0, Half = 10.0;   // 90 degrees across
    FMatrix Custom;
    // Both scales come to 2 * 10 / 20 = 1, which is 1 / tan(45 degrees), the value for a view 90
    // degrees across with square sides.
    Custom.M[0][0] = 2 * N / (2 * Half);
    Custom.M[1][1] = 2 * N / (2 * Half);
    // Copies the view depth into W, and the N in the last row becomes Z. After the divide, depth
    // is N / distance: 1 at the near plane and falling towards 0 far away.
    Custom.M[2][3] = 1.0;
    Custom.M[3][2] = N;
    EXPECT_TRUE(Custom.Equals(ViewMatrices::MakePerspective(90.0, 1.0, N), 1e-12));
    FSceneView View;
    View.bUseCustomProjection = true;
    View.CustomProjection = Custom;
    const FViewMatrices M = ViewMatrices::Compute(View, 64, 64);
    // A sphere a million units ahead still counts as inside: the frustum taken from a custom
    // projection must not invent a far limit.
    EXPECT_TRUE(M.IntersectsSphere(FVector(1e6, 0, 0), 1.0));   // no far plane
    // This sphere reaches from 4 to 6 along the view axis and the near plane is at 10, so it is
    // wholly in front of the plane.
    EXPECT_FALSE(M.IntersectsSphere(FVector(5, 0, 0), 1.0));    // inside the near plane
}

// At a travel the old scene's textures are destroyed while the next scene's are made, and both
// reach the back end at its next frame: it must let go of the old before it uploads the new, or
// the driver holds two scenes' textures at once.
TEST(TextureRegistry, TexturesDestroyedGoBeforeTexturesMadeAreUploaded)
{
    FTextureRegistry& Textures = FTextureRegistry::Get();
    FTextureDesc Desc;
    Desc.Width = Desc.Height = 2;
    // Four pixels of four bytes make the 16 bytes of the single mip. Each call makes a new
    // texture, known afterwards by its handle.
    auto Make = [&] {
        FTextureMip M;
        M.Width = M.Height = 2;
        M.Pixels.assign(16, 7);
        return Textures.CreateTexture(Desc, {M});
    };
    // A back end that holds what it was given, counted over this test's textures alone.
    std::vector<FTextureHandle> Ours, Held;
    size_t MostHeld = 0;
    auto IsOurs = [&](FTextureHandle H) { return std::find(Ours.begin(), Ours.end(), H) != Ours.end(); };
    // The registry is shared, so changes queued by other tests may come through here as well. They
    // are skipped, and the peak is taken right after each upload, the moment at which most is
    // held.
    auto Upload = [&](const FTextureRegistry::FPendingUpload& Pending) {
        if (!IsOurs(Pending.Handle))
            return;
        Held.push_back(Pending.Handle);
        MostHeld = std::max(MostHeld, Held.size());
    };
    // Needs no filter: erasing a handle that is not in the list changes nothing.
    auto Release = [&](FTextureHandle H) { Held.erase(std::remove(Held.begin(), Held.end(), H), Held.end()); };

    std::vector<FTextureHandle> OldScene;
    // Each handle goes into both lists before the changes are processed, since the upload callback
    // ignores handles it does not know.
    for (int32 I = 0; I < 3; ++I)
        Ours.push_back(OldScene.emplace_back(Make()));
    Textures.ProcessChanges(Upload, Release, true);
    ASSERT_EQ(Held.size(), 3u);

    // The back end is not told yet: the release waits for the next ProcessChanges, together with
    // the uploads of the textures made below.
    for (const FTextureHandle H : OldScene)
        Textures.DestroyTexture(H);
    std::vector<FTextureHandle> NextScene;
    for (int32 I = 0; I < 3; ++I)
        Ours.push_back(NextScene.emplace_back(Make()));
    // Forgets the peak of the first round, so the number below belongs to the changeover alone.
    // Uploading before releasing would bring it to 6.
    MostHeld = 0;
    Textures.ProcessChanges(Upload, Release, true);
    EXPECT_EQ(MostHeld, 3u) << "the old scene's textures were still held as the next scene's were uploaded";
    EXPECT_EQ(Held.size(), 3u);
    for (const FTextureHandle H : NextScene)
        EXPECT_NE(std::find(Held.begin(), Held.end(), H), Held.end()) << "a texture made was not uploaded";
    // Leaves the shared registry without this test's textures, and shows that a round with
    // releases alone empties the back end.
    for (const FTextureHandle H : NextScene)
        Textures.DestroyTexture(H);
    Textures.ProcessChanges(Upload, Release, true);
    EXPECT_TRUE(Held.empty());
}

TEST(TextureRegistry, ValidatesMipChainsAndClipsRegions)
{
    FTextureRegistry& Textures = FTextureRegistry::Get();
    FTextureDesc Desc;
    Desc.Width = 4;
    Desc.Height = 2;
    // Builds a mip of one repeated byte, four bytes to a pixel, so a changed pixel stands out
    // against the rest.
    auto Mip = [](int32 W, int32 H, uint8 V) {
        FTextureMip M;
        M.Width = W;
        M.Height = H;
        M.Pixels.assign(size_t(W) * H * 4, V);
        return M;
    };
    // A texture needs at least one mip.
    EXPECT_FALSE(Textures.CreateTexture(Desc, {}).IsValid());
    EXPECT_FALSE(Textures.CreateTexture(Desc, {Mip(4, 2, 0), Mip(1, 1, 0)}).IsValid());   // skips 2x1
    // The chain ends at 1x1, so a further 1x1 level is one too many.
    EXPECT_FALSE(Textures.CreateTexture(Desc, {Mip(4, 2, 0), Mip(2, 1, 0), Mip(1, 1, 0), Mip(1, 1, 0)}).IsValid());
    // Each level halves both sides and stops at 1: 4x2, 2x1, 1x1. This is the full chain for the
    // size.
    const FTextureHandle T = Textures.CreateTexture(Desc, {Mip(4, 2, 0), Mip(2, 1, 0), Mip(1, 1, 0)});
    ASSERT_TRUE(T.IsValid());
    EXPECT_EQ(Textures.GetNumMips(T), 3);

    // A 2x2 block at (3, 1) keeps only its top-left pixel.
    const uint8 Block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(Textures.UpdateRegion(T, 0, 3, 1, 2, 2, Block));
    // Columns run from 0 to 3, so a block at 4 has nothing left after clipping. That counts as a
    // failure, unlike a block that is partly inside.
    EXPECT_FALSE(Textures.UpdateRegion(T, 0, 4, 0, 1, 1, Block));   // wholly outside
    EXPECT_FALSE(Textures.UpdateRegion(T, 3, 0, 0, 1, 1, Block));   // no such mip
    FTextureMip Out;
    ASSERT_TRUE(Textures.CopyMipPixels(T, 0, Out));
    // Row 1, column 3 in a row of four pixels is pixel 7, whose bytes start at 28. It is the last
    // pixel of the mip, and it must hold the first four bytes of the block.
    const size_t At = (1 * 4 + 3) * 4;
    EXPECT_EQ(Out.Pixels[At], 1);
    EXPECT_EQ(Out.Pixels[At + 3], 4);
    // The first pixel keeps its old value, so the update did not spill over or wrap to another
    // row.
    EXPECT_EQ(Out.Pixels[0], 0);

    Textures.DestroyTexture(T);
    // Destroying a texture makes its handle stale at once, without waiting for a frame, and
    // updates through it are refused.
    EXPECT_FALSE(Textures.IsValid(T));
    EXPECT_FALSE(Textures.UpdateRegion(T, 0, 0, 0, 1, 1, Block));
}
