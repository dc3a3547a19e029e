// Render components against their world's render scene (null back end bookkeeping): meshes with
// transforms, materials, dynamic instances and flags; instanced custom data; lights, fog, sky,
// post-process volumes; the world's view.
#include "FrameworkTestTypes.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CameraActor.h"
#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/ExponentialHeightFog.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/PointLight.h"
#include "Framework/Components/PostProcessVolume.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Components/SkyAtmosphere.h"
#include "Framework/Components/SkyLight.h"
#include "Framework/Components/SpotLight.h"
#include "Framework/Components/StaticMeshActor.h"
#include "Framework/Components/TextRenderComponent.h"
#include "Framework/Components/TextureRenderTarget2D.h"
#include "Framework/HUD.h"
#include "Physics/CollisionProfile.h"
#include "Physics/CollisionScene.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Render/OverlayDrawList.h"
#include "Slate/Canvas.h"
#include "Render/TextureRegistry.h"
#include "Render/BasicShapes.h"
#include "Render/MaterialInstance.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

namespace
{
// Counts how often it is drawn, so a test can tell that the subsystem reached the player's HUD and
// did so once.
class ACountingHUD : public AHUD
{
    MORVEK_CLASS(ACountingHUD, AHUD)
public:
    void DrawHUD() override
    {
        // The base class draws first, so the count goes up after a complete normal draw.
        AHUD::DrawHUD();
        ++Draws;
    }
    int32 Draws = 0;
};
MORVEK_IMPLEMENT_CLASS(ACountingHUD, CLASS_None) {}

// A test world together with its render scene subsystem, plus shortcuts for what nearly all the
// tests here need: spawning a cube and reading what the scene holds for a mesh.
struct FRenderWorld
{
    FTestWorld World;
    // Has to be declared after World, because members are initialised in the order of declaration
    // and this one asks World for the subsystem. It is a plain pointer that owns nothing.
    URenderSceneSubsystem* Subsystem = World->GetSubsystem<URenderSceneSubsystem>();
    // Goes through the pointer without a check; the first test asserts that the subsystem exists.
    FRenderScene& Scene() const { return Subsystem->GetScene(); }

    // Loading the same path again gives the same object, and the tests rely on it when they
    // compare the scene's mesh and materials with those of a fresh Cube() call.
    static UStaticMesh* Cube() { return LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube.Cube"); }
    AStaticMeshActor* SpawnCube(const FVector& Location)
    {
        auto* Actor = World->SpawnActor<AStaticMeshActor>(Location, FRotator(0.0, 0.0, 0.0));
        // The mesh is set once the actor has been spawned, so the scene has to pick it up from a
        // change on an existing component.
        Actor->GetStaticMeshComponent()->SetStaticMesh(Cube());
        return Actor;
    }
    // Looks the primitive up anew on each call, so the result reflects the latest state. The
    // reference points into the scene and should not be kept over a change.
    const FPrimitiveDesc& Desc(const UMeshComponent* Mesh) const
    {
        const FPrimitiveSceneInfo* Info = Scene().FindPrimitive(Mesh->GetPrimitiveHandle());
        EXPECT_NE(Info, nullptr);
        // Returned when the primitive is missing, so the failed expectation is reported without a
        // crash on a null pointer. It is static because the function returns a reference.
        static const FPrimitiveDesc None;
        return Info ? Info->Desc : None;
    }
};
}

TEST(RenderComponentTest, StaticMeshFollowsTransformMeshAndMaterialsAndLeavesTheScene)
{
    FRenderWorld W;
    ASSERT_NE(W.Subsystem, nullptr);
    ASSERT_NE(FRenderWorld::Cube(), nullptr);
    AStaticMeshActor* Actor = W.SpawnCube(FVector(100.0, 200.0, 300.0));
    UStaticMeshComponent* Mesh = Actor->GetStaticMeshComponent();
    ASSERT_TRUE(Mesh->GetPrimitiveHandle().IsValid());
    EXPECT_EQ(W.Scene().GetNumPrimitives(), 1);
    // The scene has to point at the asset's own mesh data and not at a copy, which is why pointers
    // are compared.
    EXPECT_EQ(W.Desc(Mesh).Mesh, FRenderWorld::Cube()->GetMeshData());
    EXPECT_EQ(W.Desc(Mesh).LocalToWorld.GetOrigin(), FVector(100.0, 200.0, 300.0));

    Actor->SetActorLocation(FVector(-50.0, 0.0, 10.0));
    // The local point (50, 0, 0) is doubled to 100 and then moved by the location: -50 + 100 = 50
    // on X, with Z staying at 10.
    Actor->SetActorScale3D(FVector(2.0, 2.0, 2.0));
    EXPECT_EQ(W.Desc(Mesh).LocalToWorld.TransformPosition(FVector(50.0, 0.0, 0.0)), FVector(50.0, 0.0, 10.0));
    // The cube's half size of 50 times the scale of 2. The bounds scale of 1.5 then makes it 150;
    // applied twice it would be 225.
    EXPECT_NEAR(Mesh->GetBounds().BoxExtent.X, 100.0, 1e-6);
    EXPECT_EQ(Mesh->GetBounds().Origin, FVector(-50.0, 0.0, 10.0));
    Mesh->SetBoundsScale(1.5f);   // grows the bounds once, not once per layer that knows of it
    EXPECT_NEAR(Mesh->GetBounds().BoxExtent.X, 150.0, 1e-6);
    Mesh->SetBoundsScale(1.0f);

    // Slot 0 draws the mesh's default until overridden; clearing the override returns to it.
    ASSERT_EQ(Mesh->GetNumMaterials(), 1);
    UMaterialInterface* Default = FRenderWorld::Cube()->GetMaterial(0);
    ASSERT_NE(Default, nullptr);
    // The component deals in material assets while the scene holds their render instances, so the
    // two are compared through GetRenderInstance.
    EXPECT_EQ(W.Desc(Mesh).Materials[0], Default->GetRenderInstance());
    auto* Override = UMaterialInstanceDynamic::Create(Default, Actor);
    Mesh->SetMaterial(0, Override);
    EXPECT_EQ(Mesh->GetMaterial(0), Override);
    EXPECT_EQ(W.Desc(Mesh).Materials[0], Override->GetRenderInstance());
    Mesh->SetMaterial(0, nullptr);
    EXPECT_EQ(W.Desc(Mesh).Materials[0], Default->GetRenderInstance());
    // Names the slot and not its index, and has to end up in the same slot 0.
    Mesh->SetMaterialByName(Mesh->GetMaterialSlotNames()[0], Override);
    EXPECT_EQ(Mesh->GetMaterial(0), Override);
    Mesh->SetOverlayMaterial(Default);
    EXPECT_EQ(W.Desc(Mesh).OverlayMaterial, Default->GetRenderInstance());

    // The null renderer draws it from the world's scene.
    FRenderer Renderer;
    FRenderInitParams Params;
    // Null mode draws nothing but still builds the views and draw lists that the checks below
    // read.
    Params.Mode = ERenderMode::Null;
    Params.ResX = 320;
    Params.ResY = 180;
    Renderer.Init(Params);
    FSceneView View;
    // The camera stands 450 in front of the cube at the same height and keeps the view's default
    // rotation.
    View.Location = FVector(-500.0, 0.0, 10.0);
    Renderer.RenderFrame(W.Scene(), &View);
    ASSERT_EQ(Renderer.GetLastFrame().Views.size(), 1u);
    // At least one, because a primitive may be drawn more than once in a view.
    EXPECT_GE(Renderer.GetLastFrame().Views[0].DrawList.CountPrimitiveDraws(Mesh->GetPrimitiveHandle()), 1);

    // Copied before the actor goes, since the handle is needed afterwards to show that it no
    // longer finds anything.
    const FPrimitiveHandle Handle = Mesh->GetPrimitiveHandle();
    Actor->Destroy();
    EXPECT_EQ(W.Scene().FindPrimitive(Handle), nullptr);
    EXPECT_EQ(W.Scene().GetNumPrimitives(), 0);
}

TEST(RenderComponentTest, VisibilityAndRenderFlagsReachTheScene)
{
    FRenderWorld W;
    AStaticMeshActor* Actor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    UStaticMeshComponent* Root = Actor->GetStaticMeshComponent();
    auto* Child = NewObject<UStaticMeshComponent>(Actor, FName("Child"));
    // Attaching the child to the root is what lets the root's visibility call reach it below.
    Child->SetupAttachment(Root);
    Child->SetStaticMesh(FRenderWorld::Cube());
    Child->RegisterComponent();
    ASSERT_TRUE(W.Desc(Child).bVisible);

    // The second argument passes the change on to attached children, so one call hides both and
    // the next shows both.
    Root->SetVisibility(false, true);
    EXPECT_FALSE(W.Desc(Root).bVisible);
    EXPECT_FALSE(W.Desc(Child).bVisible);
    Root->SetVisibility(true, true);
    // Hiding in game belongs to this one component: the root stays visible, and visibility itself
    // is left as it was.
    Child->SetHiddenInGame(true);
    EXPECT_TRUE(W.Desc(Root).bVisible);
    EXPECT_FALSE(W.Desc(Child).bVisible);
    Child->SetHiddenInGame(false);
    // The actor's flag covers all its components, and the child is shown again by clearing that
    // flag alone.
    Actor->SetActorHiddenInGame(true);
    EXPECT_FALSE(W.Desc(Root).bVisible);
    EXPECT_FALSE(W.Desc(Child).bVisible);
    Actor->SetActorHiddenInGame(false);
    EXPECT_TRUE(W.Desc(Child).bVisible);

    Child->SetOwnerNoSee(true);
    Child->SetRenderCustomDepth(true);
    // The scene keeps stencil values up to 255, so 300 arrives as 255.
    Child->SetCustomDepthStencilValue(300);
    Child->SetCastShadow(false);
    Child->SetRenderInMainPass(false);
    Child->SetTranslucentSortPriority(-20);
    // Channel n is bit n of the mask: channels 1 and 2 give 2 + 4 = 0x6.
    Child->SetLightingChannels(false, true, true);
    // Taken after the last setter, so the reference shows the result of all of them.
    const FPrimitiveDesc& Desc = W.Desc(Child);
    EXPECT_TRUE(Desc.bOwnerNoSee);
    // The id is made from the owning actor and not from the component. A view that carries the
    // same id can then leave out its owner's own meshes.
    EXPECT_EQ(Desc.OwnerId, URenderSceneSubsystem::GetOwnerId(Actor));
    EXPECT_TRUE(Desc.bRenderCustomDepth);
    EXPECT_EQ(Desc.CustomDepthStencilValue, 255);
    EXPECT_FALSE(Desc.bCastShadow);
    EXPECT_FALSE(Desc.bRenderInMainPass);
    EXPECT_EQ(Desc.TranslucencySortPriority, -20);
    EXPECT_EQ(Desc.LightingChannels, 0x6);

    // Unregistered components have no primitive; registering again makes a fresh one.
    Child->UnregisterComponent();
    EXPECT_FALSE(Child->GetPrimitiveHandle().IsValid());
    // What remains is the root's primitive.
    EXPECT_EQ(W.Scene().GetNumPrimitives(), 1);
}

TEST(RenderComponentTest, DynamicMaterialInstanceParametersShowWithoutResubmission)
{
    FRenderWorld W;
    UStaticMeshComponent* Mesh = W.SpawnCube(FVector(0.0, 0.0, 0.0))->GetStaticMeshComponent();
    // Makes the instance and puts it into the slot in one step, so no SetMaterial call is needed
    // for the scene to show it.
    UMaterialInstanceDynamic* Instance = Mesh->CreateDynamicMaterialInstance(0);
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetParent(), FRenderWorld::Cube()->GetMaterial(0));
    EXPECT_EQ(Mesh->CreateDynamicMaterialInstance(0), Instance);   // the slot's instance is reused
    // The cube has a single slot, so index 3 does not exist and gives null, not a new slot.
    EXPECT_EQ(Mesh->CreateDynamicMaterialInstance(3), nullptr);

    // Held from before the parameter changes. Reading the new colour through this same pointer
    // shows that the instance in the scene was changed in place, with nothing sent again.
    const std::shared_ptr<FMaterialInstance> InScene = W.Desc(Mesh).Materials[0];
    ASSERT_EQ(InScene, Instance->GetRenderInstance());
    Instance->SetVectorParameterValue("Color", FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
    FLinearColor Color;
    ASSERT_TRUE(InScene->GetVectorParameterValue("Color", Color));
    EXPECT_EQ(Color, FLinearColor(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST(RenderComponentTest, InstancedMeshSendsTransformsAndCustomData)
{
    FRenderWorld W;
    // The actor stands at X = 1000 so that world and local positions differ; at the origin a
    // mix-up of the two would go unseen.
    AActor* Actor = W.SpawnCube(FVector(1000.0, 0.0, 0.0));
    auto* Stars = NewObject<UInstancedStaticMeshComponent>(Actor, FName("Stars"));
    Stars->SetupAttachment(Actor->GetRootComponent());
    Stars->SetStaticMesh(FRenderWorld::Cube());
    // Eight is more than an instance can carry and is cut to 6, so the valid float indices are 0
    // to 5.
    Stars->SetNumCustomDataFloats(8);
    EXPECT_EQ(Stars->GetNumCustomDataFloats(), 6);
    Stars->RegisterComponent();
    const FPrimitiveHandle Handle = Stars->GetPrimitiveHandle();
    ASSERT_EQ(W.Scene().FindPrimitive(Handle)->Desc.Kind, EPrimitiveKind::InstancedMesh);

    const FTransform Transforms[] = {FTransform(FVector(0.0, 10.0, 0.0)), FTransform(FVector(0.0, 20.0, 0.0)),
                                     FTransform(FVector(0.0, 30.0, 0.0))};
    // The true asks for the new indices in return.
    EXPECT_EQ(Stars->AddInstances(Transforms, true), (std::vector<int32>{0, 1, 2}));
    // The component's origin is at X = 1000, so the world position (1000, 40, 0) is stored as (0,
    // 40, 0).
    EXPECT_EQ(Stars->AddInstance(FTransform(FVector(1000.0, 40.0, 0.0)), true), 3);   // world space
    ASSERT_EQ(W.Scene().GetNumInstances(Handle), 4);
    const auto& Instances = W.Scene().FindPrimitive(Handle)->Instances;
    EXPECT_EQ(Instances[3].Transform.GetOrigin(), FVector(0.0, 40.0, 0.0));

    // Values reach the scene with the dirty flag or at MarkRenderStateDirty, not before.
    EXPECT_TRUE(Stars->SetCustomDataValue(1, 3, 0.5f, true));
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[1].CustomData[3], 0.5f);
    EXPECT_TRUE(Stars->SetCustomDataValue(2, 5, 7.0f));
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[2].CustomData[5], 0.0f);
    Stars->MarkRenderStateDirty();
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[2].CustomData[5], 7.0f);
    // There are four instances, so index 4 is one past the end; float 6 in the next call is one
    // past the six that are kept. Both are refused with false.
    EXPECT_FALSE(Stars->SetCustomDataValue(4, 0, 1.0f));
    EXPECT_FALSE(Stars->SetCustomDataValue(0, 6, 1.0f));

    // A scale of zero is what marks an instance as parked: it keeps its index but has nothing to
    // show.
    const FTransform Parked[] = {FTransform(FQuat::Identity, FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)),
                                 FTransform(FVector(5.0, 0.0, 0.0))};
    // Two transforms starting at index 2 fill instances 2 and 3, the last two there are.
    EXPECT_TRUE(Stars->BatchUpdateInstancesTransforms(2, Parked, false, true));
    // Starting at 3 the second transform would need index 4, so the batch is refused as a whole.
    // Had its first entry been written, instance 3 would now be parked at the origin and not at X
    // = 5.
    EXPECT_FALSE(Stars->BatchUpdateInstancesTransforms(3, Parked, false, true));
    EXPECT_TRUE(SceneDrawList::IsInstanceParked(W.Scene().FindPrimitive(Handle)->Instances[2].Transform));
    EXPECT_EQ(W.Scene().FindPrimitive(Handle)->Instances[3].Transform.GetOrigin(), FVector(5.0, 0.0, 0.0));
    // Changing a transform leaves the custom data of that instance alone.
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[2].CustomData[5], 7.0f);
    const FTransform World[] = {FTransform(FVector(1000.0, 77.0, 0.0))};   // world space: relative to the actor
    EXPECT_TRUE(Stars->BatchUpdateInstancesTransforms(1, World, true, true));
    EXPECT_EQ(W.Scene().FindPrimitive(Handle)->Instances[1].Transform.GetOrigin(), FVector(0.0, 77.0, 0.0));

    // A change held back reaches the scene with the next dirty update, whatever it touches.
    EXPECT_TRUE(Stars->SetCustomDataValue(0, 1, 4.0f));
    // This call touches the transform of instance 3, yet it also has to carry over the custom
    // value of instance 0 that was held back above.
    EXPECT_TRUE(Stars->UpdateInstanceTransform(3, FTransform(FVector(6.0, 0.0, 0.0)), false, true));
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[0].CustomData[1], 4.0f);
    EXPECT_TRUE(Stars->SetCustomDataValue(3, 0, 9.0f, true));
    EXPECT_FLOAT_EQ(W.Scene().FindPrimitive(Handle)->Instances[3].CustomData[0], 9.0f);
    // The custom data sent last must not bring back an older transform for the same instance.
    EXPECT_EQ(W.Scene().FindPrimitive(Handle)->Instances[3].Transform.GetOrigin(), FVector(6.0, 0.0, 0.0));

    // The instances go but the primitive stays registered, so the same handle can still be asked
    // for its count.
    Stars->ClearInstances();
    EXPECT_EQ(Stars->GetInstanceCount(), 0);
    EXPECT_EQ(W.Scene().GetNumInstances(Handle), 0);
}

// A pool written straight into the scene: the scene holds the only copy, and every other call
// (reads, changes, a new render state) works from what was written there.
TEST(RenderComponentTest, InstancesWrittenInTheSceneAreTakenBackByEveryOtherCall)
{
    FRenderWorld W;
    AActor* Actor = W.SpawnCube(FVector(1000.0, 0.0, 0.0));
    auto* Pool = NewObject<UInstancedStaticMeshComponent>(Actor, FName("Pool"));
    Pool->SetupAttachment(Actor->GetRootComponent());
    Pool->SetStaticMesh(FRenderWorld::Cube());
    // Six floats, as many as an instance carries, so the indices 0 to 5 used below are all valid.
    Pool->SetNumCustomDataFloats(6);

    // Unregistered there is no scene: nothing is written, the batch calls serve.
    EXPECT_TRUE(Pool->EditInstancesInScene(3).empty());
    EXPECT_EQ(Pool->GetInstanceCount(), 0);

    Pool->RegisterComponent();
    const FTransform Kept[] = {FTransform(FVector(0.0, 10.0, 0.0)), FTransform(FVector(0.0, 20.0, 0.0))};
    // The false says that no list of new indices is wanted.
    Pool->AddInstances(Kept, false);
    EXPECT_TRUE(Pool->SetCustomDataValue(0, 1, 3.0f));   // held back: sent before the scene is written

    // Grows the pool from 2 to 4. The old two keep their transforms and data, and the new ones
    // start parked with zeroed data, so an entry the caller does not fill stays unseen.
    std::span<FMeshInstance> Out = Pool->EditInstancesInScene(4);
    ASSERT_EQ(Out.size(), 4u);
    EXPECT_EQ(Out[1].Transform.GetOrigin(), FVector(0.0, 20.0, 0.0)) << "instances up to the old count are kept";
    EXPECT_FLOAT_EQ(Out[0].CustomData[1], 3.0f);
    EXPECT_TRUE(SceneDrawList::IsInstanceParked(Out[2].Transform));
    EXPECT_TRUE(SceneDrawList::IsInstanceParked(Out[3].Transform));
    EXPECT_EQ(Out[3].CustomData[3], 0.0f);

    // Rotation, offset and uneven scale together, so reading it back has to take the matrix apart
    // correctly; a plain offset would not show a mistake there.
    const FTransform Written(FQuat(FVector(0.0, 0.0, 1.0), 0.5), FVector(0.0, 50.0, 5.0), FVector(2.0, 0.5, 1.0));
    Out[1].Transform = Written.ToMatrixWithScale();
    Out[1].CustomData[3] = 0.25f;
    // No call tells the component about these writes. The reads that follow have to fetch them
    // from the scene by themselves.
    Out[2].Transform = FTransform(FVector(0.0, 60.0, 0.0)).ToMatrixWithScale();

    EXPECT_EQ(Pool->GetInstanceCount(), 4);
    FTransform Read;
    ASSERT_TRUE(Pool->GetInstanceTransform(1, Read));
    EXPECT_TRUE(Read.Equals(Written, 1e-9)) << Read.ToString();
    // The last argument asks for world space, which adds the actor's X = 1000 to the written
    // location.
    ASSERT_TRUE(Pool->GetInstanceTransform(1, Read, true));
    EXPECT_TRUE(Read.GetLocation().Equals(FVector(1000.0, 50.0, 5.0), 1e-9));
    ASSERT_TRUE(Pool->GetInstanceTransform(3, Read));
    // Instance 3 was left as it was handed out, so it is still parked. A matrix with zero scale
    // holds no direction, which is why identity is expected as the rotation.
    EXPECT_EQ(Read.GetScale3D(), FVector::ZeroVector);
    EXPECT_TRUE(Read.GetRotation().Equals(FQuat::Identity)) << "a parked instance keeps no rotation";
    EXPECT_FLOAT_EQ(Pool->GetCustomDataValue(1, 3), 0.25f);

    // A change through the component keeps what the scene holds.
    EXPECT_TRUE(Pool->SetCustomDataValue(0, 2, 7.0f, true));
    const auto& Instances = W.Scene().FindPrimitive(Pool->GetPrimitiveHandle())->Instances;
    ASSERT_EQ(Instances.size(), 4u);
    EXPECT_FLOAT_EQ(Instances[0].CustomData[2], 7.0f);
    EXPECT_FLOAT_EQ(Instances[1].CustomData[3], 0.25f);
    EXPECT_TRUE(FTransform(Instances[1].Transform).Equals(Written, 1e-9));
    EXPECT_EQ(Instances[2].Transform.GetOrigin(), FVector(0.0, 60.0, 0.0));

    // Shrinking drops the last ones; a new render state starts from what was written.
    Out = Pool->EditInstancesInScene(3);
    ASSERT_EQ(Out.size(), 3u);
    Out[2].CustomData[0] = 9.0f;
    // Unregistering takes the primitive away and the written values with it, so they have to be
    // brought back into the component first.
    Pool->UnregisterComponent();
    EXPECT_EQ(Pool->GetInstanceCount(), 3);
    EXPECT_FLOAT_EQ(Pool->GetCustomDataValue(2, 0), 9.0f);
    Pool->RegisterComponent();
    // Looked up through a newly read handle, since registering again makes a new primitive.
    const FPrimitiveSceneInfo* Again = W.Scene().FindPrimitive(Pool->GetPrimitiveHandle());
    ASSERT_NE(Again, nullptr);
    ASSERT_EQ(Again->Instances.size(), 3u);
    EXPECT_FLOAT_EQ(Again->Instances[2].CustomData[0], 9.0f);
    EXPECT_EQ(Again->Instances[2].Transform.GetOrigin(), FVector(0.0, 60.0, 0.0));
    EXPECT_TRUE(FTransform(Again->Instances[1].Transform).Equals(Written, 1e-9));

    // Clearing straight after an edit in the scene has to empty both sides, even though the scene
    // held the current instances.
    EXPECT_EQ(Pool->EditInstancesInScene(2).size(), 2u);
    Pool->ClearInstances();
    EXPECT_EQ(Pool->GetInstanceCount(), 0);
    EXPECT_EQ(W.Scene().GetNumInstances(Pool->GetPrimitiveHandle()), 0);
}

TEST(RenderComponentTest, LightParametersReachTheScene)
{
    FRenderWorld W;
    auto* Point = W.World->SpawnActor<APointLight>(FVector(0.0, 0.0, 200.0), FRotator(0.0, 0.0, 0.0));
    // Taken once for the many setters below; the actor owns the component, so this is valid until
    // Point is destroyed.
    UPointLightComponent* P = Point->PointLightComponent.Get();
    P->SetMobility(EComponentMobility::Movable);
    P->SetIntensity(30.0f);
    P->SetLightColor(FLinearColor(1.0f, 0.62f, 0.32f, 1.0f));
    P->SetAttenuationRadius(900.0f);
    P->SetSourceRadius(40.0f);
    P->SetCastShadows(false);
    P->SetUseInverseSquaredFalloff(false);
    P->SetLightFalloffExponent(2.2f);
    // Just channel 1 is on, which is bit 1 of the mask: 0x2.
    P->SetLightingChannels(false, true, false);
    const FLightDesc* Desc = W.Scene().FindLight(P->GetLightHandle());
    ASSERT_NE(Desc, nullptr);
    EXPECT_EQ(Desc->Type, ELightType::Point);
    EXPECT_FLOAT_EQ(Desc->Intensity, 30.0f);
    // The loose tolerance leaves room for a colour that is rounded on its way to the scene.
    EXPECT_TRUE(Desc->Color.Equals(FLinearColor(1.0f, 0.62f, 0.32f, 1.0f), 0.01f));
    EXPECT_FLOAT_EQ(Desc->AttenuationRadius, 900.0f);
    EXPECT_FLOAT_EQ(Desc->SourceRadius, 40.0f);
    EXPECT_FALSE(Desc->bCastShadows);
    EXPECT_FALSE(Desc->bUseInverseSquaredFalloff);
    EXPECT_FLOAT_EQ(Desc->LightFalloffExponent, 2.2f);
    EXPECT_EQ(Desc->LightingChannels, 0x2);
    Point->SetActorLocation(FVector(5.0, 6.0, 7.0));
    // The light is looked up again after the change and not read through the older pointer.
    EXPECT_EQ(W.Scene().FindLight(P->GetLightHandle())->Location, FVector(5.0, 6.0, 7.0));
    // A disabled light stays in the scene and is marked invisible, so its handle keeps working and
    // it still counts among the three lights below.
    Point->SetEnabled(false);
    EXPECT_FALSE(W.Scene().FindLight(P->GetLightHandle())->bVisible);

    // The spot shines along its forward axis: pointing straight down.
    auto* Spot = W.World->SpawnActor<ASpotLight>(FVector(0.0, 0.0, 620.0), FRotator(-90.0, 0.0, 0.0));
    Spot->SpotLightComponent->SetOuterConeAngle(40.0f);
    // 0.55 * 40 = 22 degrees, inside the outer cone.
    Spot->SpotLightComponent->SetInnerConeAngle(0.55f * 40.0f);
    const FLightDesc* SpotDesc = W.Scene().FindLight(Spot->SpotLightComponent->GetLightHandle());
    ASSERT_NE(SpotDesc, nullptr);
    EXPECT_EQ(SpotDesc->Type, ELightType::Spot);
    EXPECT_FLOAT_EQ(SpotDesc->OuterConeAngle, 40.0f);
    EXPECT_FLOAT_EQ(SpotDesc->InnerConeAngle, 22.0f);
    EXPECT_NEAR(SpotDesc->Direction.Z, -1.0, 1e-9);

    auto* Sun = W.World->SpawnActor<ADirectionalLight>();
    Sun->DirectionalLightComponent->SetAtmosphereSunLight(true);
    const FLightDesc* SunDesc = W.Scene().FindLight(Sun->GetLightComponent()->GetLightHandle());
    ASSERT_NE(SunDesc, nullptr);
    EXPECT_EQ(SunDesc->Type, ELightType::Directional);
    EXPECT_TRUE(SunDesc->bAtmosphereSunLight);

    // The disabled point light, the spot and the sun. Destroying the point light removes it for
    // good, unlike disabling it.
    EXPECT_EQ(W.Scene().GetNumLights(), 3);
    Point->Destroy();
    EXPECT_EQ(W.Scene().GetNumLights(), 2);
}

TEST(RenderComponentTest, FogSkyAndPostProcessVolumes)
{
    FRenderWorld W;
    // The fog's height comes from the actor's Z and not from a setter, hence the -100 below.
    auto* Fog = W.World->SpawnActor<AExponentialHeightFog>(FVector(0.0, 0.0, -100.0), FRotator(0.0, 0.0, 0.0));
    Fog->GetComponent()->SetFogDensity(0.05f);
    Fog->GetComponent()->SetFogCutoffDistance(20000.0f);
    EXPECT_TRUE(W.Scene().GetHeightFog().bEnabled);
    EXPECT_FLOAT_EQ(W.Scene().GetHeightFog().FogDensity, 0.05f);
    EXPECT_FLOAT_EQ(W.Scene().GetHeightFog().FogHeight, -100.0f);
    EXPECT_FLOAT_EQ(W.Scene().GetHeightFog().FogCutoffDistance, 20000.0f);

    auto* Sky = W.World->SpawnActor<ASkyLight>();
    W.World->SpawnActor<ASkyAtmosphere>();
    Sky->GetLightComponent()->SetIntensity(2.0f);
    Sky->GetLightComponent()->SetLowerHemisphereColor(FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    // The capture count of 1 belongs to this call: setting the intensity and the colour before it
    // did not count as a capture.
    Sky->GetLightComponent()->RecaptureSky();
    EXPECT_TRUE(W.Scene().GetSky().bSkyLight);
    EXPECT_TRUE(W.Scene().GetSky().bSkyAtmosphere);
    EXPECT_FLOAT_EQ(W.Scene().GetSky().SkyLightIntensity, 2.0f);
    EXPECT_EQ(W.Scene().GetSky().LowerHemisphereColor, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(W.Scene().GetSky().CaptureCount, 1u);
    // Fog and sky light switch off when their actors go, while the atmosphere comes from another
    // actor and has to stay on.
    Fog->Destroy();
    Sky->Destroy();
    EXPECT_FALSE(W.Scene().GetHeightFog().bEnabled);
    EXPECT_FALSE(W.Scene().GetSky().bSkyLight);
    EXPECT_TRUE(W.Scene().GetSky().bSkyAtmosphere);

    // Members written directly arrive after the frame's tick.
    auto* Volume = W.World->SpawnActor<APostProcessVolume>();
    Volume->bUnbound = true;
    Volume->Priority = 3.0f;
    // A setting counts when its override flag is set; the value alone would be passed over.
    Volume->Settings.bOverride_AutoExposureBias = true;
    Volume->Settings.AutoExposureBias = -2.0f;
    // There are no setters for the members written above, so the scene learns of them through this
    // tick.
    W.World.Tick();
    const FPostProcessVolumeDesc* Desc =
        W.Scene().FindPostProcessVolume(Volume->GetPostProcessComponent()->GetVolumeHandle());
    ASSERT_NE(Desc, nullptr);
    EXPECT_TRUE(Desc->bUnbound);
    EXPECT_FLOAT_EQ(Desc->Priority, 3.0f);
    // The bias is in powers of two: 2 to the power of -2 is 0.25. The volume is unbound, so it
    // applies to a default view wherever that stands.
    EXPECT_FLOAT_EQ(W.Scene().ResolvePostProcess(FSceneView()).ExposureScale, 0.25f);
}

TEST(RenderComponentTest, ViewComesFromProviderElseFirstActiveCameraElseDefault)
{
    FRenderWorld W;
    FMinimalViewInfo View;
    // With neither a provider nor a camera in the world the view falls back to the origin and 90
    // degrees.
    W.Subsystem->GetView(View);
    EXPECT_EQ(View.Location, FVector(0.0, 0.0, 0.0));
    EXPECT_FLOAT_EQ(View.FOV, 90.0f);

    auto* Camera = W.World->SpawnActor<ACameraActor>(FVector(10.0, 20.0, 30.0), FRotator(-10.0, 45.0, 0.0));
    Camera->GetCameraComponent()->SetFieldOfView(62.0f);
    W.Subsystem->GetView(View);
    EXPECT_EQ(View.Location, FVector(10.0, 20.0, 30.0));
    EXPECT_NEAR(View.Rotation.Yaw, 45.0, 1e-9);
    EXPECT_FLOAT_EQ(View.FOV, 62.0f);
    EXPECT_FLOAT_EQ(View.ToSceneView().FOV, 62.0f);

    FVector Ear, Forward, Up;
    // Without a listener provider the ear sits where the view is, here at the camera.
    W.Subsystem->GetListener(Ear, Forward, Up);
    EXPECT_EQ(Ear, FVector(10.0, 20.0, 30.0));
    // At yaw 45 the X and Y parts of the forward axis are equal. The pitch of -10 shortens both
    // alike, so it does not disturb the check.
    EXPECT_NEAR(Forward.Y, Forward.X, 1e-9);   // yaw 45

    // Returning true says that the view was filled in, and it then wins over the camera that is
    // still active in the world.
    W.Subsystem->ViewProvider.BindLambda([](FMinimalViewInfo& Out) {
        Out.Location = FVector(1.0, 2.0, 3.0);
        Out.ProjectionMode = ECameraProjectionMode::Orthographic;
        Out.OrthoWidth = 800.0f;
        return true;
    });
    W.Subsystem->GetView(View);
    EXPECT_EQ(View.Location, FVector(1.0, 2.0, 3.0));
    EXPECT_FLOAT_EQ(View.ToSceneView().OrthoWidth, 800.0f);
    // The listener has a provider of its own and no longer follows the view: the ear is at (7, 7,
    // 7) while the view stays at (1, 2, 3).
    W.Subsystem->ListenerProvider.BindLambda([](FVector& Location, FRotator&) {
        Location = FVector(7.0, 7.0, 7.0);
        return true;
    });
    W.Subsystem->GetListener(Ear, Forward, Up);
    EXPECT_EQ(Ear, FVector(7.0, 7.0, 7.0));

    // With the provider unbound and the camera gone the default has to come back, although View
    // still holds the provider's values when it is passed in.
    W.Subsystem->ViewProvider.Unbind();
    Camera->Destroy();
    W.Subsystem->GetView(View);
    EXPECT_EQ(View.Location, FVector(0.0, 0.0, 0.0));
}

TEST(RenderComponentTest, DynamicMeshTopologyOnceThenPositionsAndColours)
{
    FRenderWorld W;
    AActor* Actor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    auto* Surface = NewObject<UDynamicMeshComponent>(Actor, FName("Surface"));
    Surface->SetupAttachment(Actor->GetRootComponent());
    Surface->RegisterComponent();
    FMeshData Triangle;
    // A triangle in the Y-Z plane, 100 high; raising its third corner later changes the bounds
    // along Z alone.
    Triangle.Positions = {FVector3f(0, 0, 0), FVector3f(0, 100, 0), FVector3f(0, 0, 100)};
    Triangle.Colors = {FColor(255, 0, 0, 255), FColor(255, 0, 0, 255), FColor(255, 0, 0, 255)};
    Triangle.Indices = {0, 1, 2};
    Surface->SetMesh(Triangle);
    const FPrimitiveSceneInfo* Info = W.Scene().FindPrimitive(Surface->GetPrimitiveHandle());
    ASSERT_NE(Info, nullptr);
    ASSERT_NE(Info->DynamicMesh, nullptr);
    EXPECT_EQ(Info->Desc.Kind, EPrimitiveKind::DynamicMesh);
    EXPECT_EQ(Info->DynamicMesh->GetNumVertices(), 3);
    EXPECT_EQ(Surface->GetNumMaterials(), 1);
    // Kept to tell the quick update from a full one: changing the mesh as a whole would raise the
    // revision, changing positions and colours must not.
    const uint32 Topology = Info->TopologyRevision;

    // These edits touch the component's own mesh. The scene learns of them at the notify call,
    // whose second flag asks for the colours to be sent too.
    Surface->GetMesh().Positions[2] = FVector3f(0, 0, 300);
    Surface->GetMesh().Colors[2] = FColor(0, 0, 255, 255);
    EXPECT_TRUE(Surface->FastNotifyPositionsUpdated(false, true));
    Info = W.Scene().FindPrimitive(Surface->GetPrimitiveHandle());
    EXPECT_EQ(Info->TopologyRevision, Topology);
    EXPECT_EQ(Info->DynamicMesh->Positions[2], FVector3f(0, 0, 300));
    EXPECT_EQ(Info->DynamicMesh->Colors[2], FColor(0, 0, 255, 255));
    // The triangle now reaches from Z = 0 to 300, so half its height is 150; the bounds have to
    // follow the quick update as well.
    EXPECT_NEAR(Surface->GetBounds().BoxExtent.Z, 150.0, 1e-6);

    // A changed vertex count needs the whole mesh again.
    Surface->GetMesh().Positions.push_back(FVector3f(1, 1, 1));
    EXPECT_FALSE(Surface->FastNotifyPositionsUpdated());
}

TEST(RenderComponentTest, TextRenderLaysOutGlyphQuadsInItsPlane)
{
    FRenderWorld W;
    AActor* Actor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    auto* Sign = NewObject<UTextRenderComponent>(Actor, FName("Sign"));
    Sign->SetupAttachment(Actor->GetRootComponent());
    Sign->SetHorizontalAlignment(EHTA_Center);
    Sign->SetVerticalAlignment(EVRTA_TextCenter);
    Sign->SetWorldSize(42.0f);
    Sign->SetTextRenderColor(FColor(90, 255, 120, 255));
    Sign->SetText("OPEN");
    // Registered last, so text, alignment, size and colour set beforehand all have to be in the
    // first mesh that is built.
    Sign->RegisterComponent();

    const FPrimitiveSceneInfo* Info = W.Scene().FindPrimitive(Sign->GetPrimitiveHandle());
    ASSERT_NE(Info, nullptr);
    ASSERT_NE(Info->DynamicMesh, nullptr);
    // Four letters with one quad each, and two triangles to a quad.
    EXPECT_EQ(Info->DynamicMesh->GetNumTriangles(), 8);   // two per letter
    EXPECT_EQ(Info->DynamicMesh->Colors[0], FColor(90, 255, 120, 255));
    ASSERT_FALSE(Info->Desc.Materials.empty());
    ASSERT_NE(Info->Desc.Materials[0], nullptr);
    FTextureHandle Font;
    // The glyphs come from a font texture that the material reads through this parameter; without
    // it the quads would have nothing to show.
    ASSERT_TRUE(Info->Desc.Materials[0]->GetTextureParameterValue("Font", Font));
    EXPECT_TRUE(Font.IsValid());

    // Centred in the Y-Z plane, reading along -Y; one line of WorldSize.
    const FVector Size = Sign->GetTextLocalSize();
    // Four letters side by side are wider than one line is high, while the height equals the world
    // size of 42.
    EXPECT_GT(Size.Y, 42.0);
    EXPECT_NEAR(Size.Z, 42.0, 1e-3);
    const FMeshBounds& Bounds = Info->DynamicMesh->Bounds;
    EXPECT_NEAR(Bounds.Origin.X, 0.0, 1e-6);
    EXPECT_NEAR(Bounds.BoxExtent.X, 0.0, 1e-6);
    // Centring leaves the middle of the glyph quads near zero. A tenth of the width is allowed, as
    // the quads need not fill the laid-out width evenly.
    EXPECT_LT(std::abs(Bounds.Origin.Y), Size.Y * 0.1);
    EXPECT_LT(Info->DynamicMesh->Positions[2].Y, Info->DynamicMesh->Positions[0].Y);   // the first glyph's right edge

    // A negative scale mirrors the text but its size must stay positive, so the world width equals
    // the local width from before.
    Sign->SetRelativeScale3D(FVector(1.0, -1.0, 1.0));   // mirrored
    EXPECT_NEAR(Sign->GetTextWorldSize().Y, Size.Y, 1e-6);
    Sign->SetText("");
    EXPECT_FALSE(W.Scene().FindPrimitive(Sign->GetPrimitiveHandle())->Desc.bVisible);
}

TEST(RenderComponentTest, SceneCaptureRendersIntoItsTargetOnDemandWithoutHiddenPrimitives)
{
    FRenderWorld W;
    // Glass and box stand one behind the other along +X from the mirror, so hiding the glass
    // matters for what the capture draws.
    AStaticMeshActor* Glass = W.SpawnCube(FVector(500.0, 0.0, 0.0));
    AStaticMeshActor* Box = W.SpawnCube(FVector(800.0, 0.0, 0.0));
    AActor* MirrorActor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    auto* Capture = NewObject<USceneCaptureComponent2D>(MirrorActor, FName("Capture"));
    Capture->SetupAttachment(MirrorActor->GetRootComponent());
    // Turns off the capture in each frame, so a view for it appears just when CaptureScene asks.
    Capture->bCaptureEveryFrame = false;
    Capture->RegisterComponent();

    auto* Target = NewObject<UTextureRenderTarget2D>(MirrorActor);
    Target->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Target->InitAutoFormat(384, 192);
    ASSERT_TRUE(Target->GetTextureHandle().IsValid());
    FTextureDesc TargetDesc;
    ASSERT_TRUE(FTextureRegistry::Get().GetDesc(Target->GetTextureHandle(), TargetDesc));
    EXPECT_TRUE(TargetDesc.bRenderTarget);
    EXPECT_EQ(TargetDesc.Width, 384);
    // The target is assigned after registration and without a setter, so it has to be picked up
    // when the capture is made.
    Capture->TextureTarget = Target;
    Capture->HideComponent(Glass->GetStaticMeshComponent());

    FRenderer Renderer;
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Null;
    Renderer.Init(Params);
    FSceneView Main;
    Renderer.RenderFrame(W.Scene(), &Main);
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);   // nothing asked for yet

    // Asks for the capture; the drawing itself happens in the next RenderFrame.
    Capture->CaptureScene();
    Renderer.RenderFrame(W.Scene(), &Main);
    const auto& Views = Renderer.GetLastFrame().Views;
    ASSERT_EQ(Views.size(), 2u);
    // The capture comes before the main view, so the main view can already show the finished
    // picture in the same frame.
    EXPECT_TRUE(Views[0].bSceneCapture);
    EXPECT_EQ(Views[0].Target, Target->GetTextureHandle());
    EXPECT_EQ(Views[0].Width, 384);
    EXPECT_EQ(Views[0].DrawList.CountPrimitiveDraws(Glass->GetStaticMeshComponent()->GetPrimitiveHandle()), 0);
    EXPECT_GE(Views[0].DrawList.CountPrimitiveDraws(Box->GetStaticMeshComponent()->GetPrimitiveHandle()), 1);
    // The glass is still in the main view: hiding it in the capture component affects that capture
    // alone.
    EXPECT_GE(Views[1].DrawList.CountPrimitiveDraws(Glass->GetStaticMeshComponent()->GetPrimitiveHandle()), 1);

    // The request was used up by the frame before, so this one is back to the main view.
    Renderer.RenderFrame(W.Scene(), &Main);
    EXPECT_EQ(Renderer.GetLastFrame().Views.size(), 1u);   // once per request
}

TEST(RenderComponentTest, StaticMeshCollidesWithItsTriangles)
{
    FRenderWorld W;
    AStaticMeshActor* Actor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    // Half the cube, 50, times the X scale of 2 puts the face towards the ray at X = -100.
    Actor->SetActorScale3D(FVector(2.0, 1.0, 1.0));
    FHitResult Hit;
    ASSERT_TRUE(W.World->LineTraceSingleByChannel(Hit, FVector(-500.0, 0.0, 0.0), FVector(500.0, 0.0, 0.0), ECC_Visibility));
    EXPECT_NEAR(Hit.Location.X, -100.0, 1e-3);
    EXPECT_EQ(Hit.GetActor(), Actor);

    // A new mesh replaces the body.
    Actor->GetStaticMeshComponent()->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Sphere.Sphere"));
    ASSERT_TRUE(W.World->LineTraceSingleByChannel(Hit, FVector(-500.0, 0.0, 40.0), FVector(500.0, 0.0, 40.0), ECC_Visibility));
    EXPECT_GT(Hit.Location.X, -100.0);
}

TEST(RenderComponentTest, FirstPlayerControllerGivesViewListenerAndHUD)
{
    FRenderWorld W;
    // Spawned first, so this camera would give the view if there were no player controller; the
    // watched one has to win over it.
    ACameraActor* Loose = W.World->SpawnActor<ACameraActor>(FVector(9.0, 9.0, 9.0), FRotator(0.0, 0.0, 0.0));
    ACameraActor* Watched = W.World->SpawnActor<ACameraActor>(FVector(0.0, -500.0, 200.0), FRotator(-20.0, 90.0, 0.0));
    Watched->GetCameraComponent()->SetFieldOfView(62.0f);
    auto* PC = W.World->SpawnActor<APlayerController>();
    ASSERT_NE(PC->GetPlayerCameraManager(), nullptr);
    PC->SetViewTarget(Watched);
    // The view target reaches the camera manager's view with the tick, so the view is read after
    // it.
    W.World.Tick();
    (void)Loose;

    FMinimalViewInfo View;
    W.Subsystem->GetView(View);
    EXPECT_TRUE(View.Location.Equals(FVector(0.0, -500.0, 200.0), 1e-6));
    EXPECT_FLOAT_EQ(View.FOV, 62.0f);
    // The id is that of the watched actor, so meshes that their owner must not see can be left out
    // of this view.
    EXPECT_EQ(View.ViewOwnerId, URenderSceneSubsystem::GetOwnerId(Watched));

    FVector Ear, Forward, Up;
    W.Subsystem->GetListener(Ear, Forward, Up);
    EXPECT_TRUE(Ear.Equals(FVector(0.0, -500.0, 200.0), 1e-6));
    // Without a component to follow, the location and rotation are taken as they stand in the
    // world. Yaw 90 turns the forward axis onto +Y.
    PC->SetAudioListenerOverride(nullptr, FVector(1.0, 2.0, 3.0), FRotator(0.0, 90.0, 0.0));
    W.Subsystem->GetListener(Ear, Forward, Up);
    EXPECT_EQ(Ear, FVector(1.0, 2.0, 3.0));
    EXPECT_TRUE(Forward.Equals(FVector(0.0, 1.0, 0.0), 1e-9));
    EXPECT_TRUE(Up.Equals(FVector(0.0, 0.0, 1.0), 1e-9));

    PC->ClientSetHUD(ACountingHUD::StaticClass());
    int32 Listeners = 0;
    // Counts calls that come with a canvas; a call with a null one would leave the count at zero
    // and fail the check.
    W.Subsystem->OnPostRender.AddLambda([&Listeners](FCanvas* Canvas) { Listeners += Canvas ? 1 : 0; });
    FOverlayDrawList Overlays;
    FCanvas Canvas(Overlays, FIntPoint(640, 360));
    // One call has to reach both the player's HUD and the listeners, once each.
    W.Subsystem->DrawHUD(Canvas);
    ASSERT_NE(PC->GetHUD<ACountingHUD>(), nullptr);
    EXPECT_EQ(PC->GetHUD<ACountingHUD>()->Draws, 1);
    EXPECT_EQ(Listeners, 1);
}

TEST(RenderComponentTest, WeightedBlendablesAreNamedByTheirMaterials)
{
    FRenderWorld W;
    auto* Material = LoadObject<UMaterialInterface>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
    ASSERT_NE(Material, nullptr);
    // An instance made from the same parent is still a material of its own, so it gets an entry of
    // its own.
    auto* Other = UMaterialInstanceDynamic::Create(Material, W.World.Get());
    auto* Camera = W.World->SpawnActor<ACameraActor>()->GetCameraComponent();
    Camera->AddOrUpdateBlendable(Material, 0.5f);
    Camera->AddOrUpdateBlendable(Other, 1.0f);
    // The same material again changes the weight of its first entry and adds none, so there are
    // two entries and the first weighs 0.25.
    Camera->AddOrUpdateBlendable(Material, 0.25f);
    ASSERT_EQ(Camera->PostProcessSettings.WeightedBlendables.size(), 2u);
    EXPECT_FLOAT_EQ(Camera->PostProcessSettings.WeightedBlendables[0].Weight, 0.25f);
    Camera->RemoveBlendable(Material);
    ASSERT_EQ(Camera->PostProcessSettings.WeightedBlendables.size(), 1u);
    // With the first entry gone the other moves to index 0. Entries hold the render instance,
    // which is what the comparison uses.
    EXPECT_EQ(Camera->PostProcessSettings.WeightedBlendables[0].Material, Other->GetRenderInstance());

    // A volume's blendable reaches the resolved settings; weight 0 switches it off.
    auto* Volume = W.World->SpawnActor<APostProcessVolume>();
    Volume->bUnbound = true;
    Volume->AddOrUpdateBlendable(Material, 1.0f);
    // The tick carries the volume's settings to the scene, so one is needed after both changes.
    W.World.Tick();
    EXPECT_EQ(W.Scene().ResolvePostProcess(FSceneView()).Blendables.size(), 1u);
    Volume->AddOrUpdateBlendable(Material, 0.0f);
    W.World.Tick();
    EXPECT_TRUE(W.Scene().ResolvePostProcess(FSceneView()).Blendables.empty());
}

// The cube sweeps as its box (scaled and turned with the actor) while complex traces still reach
// its triangles.
TEST(RenderComponentTest, CubeCollidesAsItsBoxAndKeepsTrianglesForComplexTraces)
{
    FRenderWorld W;
    AStaticMeshActor* Actor = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    Actor->SetActorScale3D(FVector(2.0, 1.0, 1.0));
    Actor->SetActorRotation(FRotator(0.0, 90.0, 0.0));
    UStaticMeshComponent* Mesh = Actor->GetStaticMeshComponent();
    ASSERT_TRUE(Mesh->GetCollisionShape().IsBox());
    // The extent is given along the box's own axes: scale 2 shows on X, and the turn of 90 degrees
    // does not swap the values.
    EXPECT_TRUE(Mesh->GetCollisionShape().GetExtent().Equals(FVector(100.0, 50.0, 50.0), 1e-6));

    // Turned by 90 degrees the long side lies along Y: a sphere coming down Y stops 100 cm out.
    FHitResult Hit;
    ASSERT_TRUE(W.World->SweepSingleByChannel(Hit, FVector(0.0, 500.0, 0.0), FVector(0.0, -500.0, 0.0), FQuat::Identity,
                                              ECC_Visibility, FCollisionShape::MakeSphere(10.0)));
    // The impact point lies on the box's surface at 50 * 2 = 100; the sphere's centre is then 10
    // further out, at 110.
    EXPECT_NEAR(Hit.ImpactPoint.Y, 100.0, 1e-2);
    // The box has no triangles, so there is no face to report. The complex trace below does give
    // one, which shows that it went to the mesh.
    EXPECT_EQ(Hit.FaceIndex, INDEX_NONE);

    FCollisionQueryParams Complex;
    Complex.bTraceComplex = true;
    Complex.bReturnFaceIndex = true;
    ASSERT_TRUE(W.World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_Visibility,
                                                  Complex));
    // Neither the X scale nor the turn about Z changes the height, so the top stays at 50.
    EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 1e-3);
    EXPECT_NE(Hit.FaceIndex, INDEX_NONE);
}

// At a travel the collision meshes no body holds are forgotten; one a body holds stays, and the
// next body of that mesh makes it again.
TEST(RenderComponentTest, CollisionMeshesNoBodyHoldsAreForgottenAtATravel)
{
    FRenderWorld W;
    AStaticMeshActor* Cube = W.SpawnCube(FVector(0.0, 0.0, 0.0));
    // The stored collision meshes are shared by all tests in the process. Clearing them first
    // makes the counts below belong to this test.
    UStaticMeshComponent::ReleaseUnusedCollisionMeshes();   // what earlier tests left
    // The cube's body still holds its mesh, so nothing is released, however often this is called.
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 0);
    Cube->Destroy();
    // The tick lets the destroyed actor's clean-up finish before the count is taken.
    W.World.Tick();
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 1);
    // Spawning the cube again makes the forgotten mesh anew, and its body holds it, hence 0.
    W.SpawnCube(FVector(0.0, 0.0, 0.0));
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 0);
    W.World->DestroyWorld(EEndPlayReason::LevelTransition);
    // World and objects have to be gone before the mesh counts as unused, so garbage is collected
    // before the release.
    CollectGarbage();
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 1);
}

namespace
{
// A mesh component on its own actor, registered with collision off (as props' art and the sea
// make theirs).
UStaticMeshComponent* AddMeshWithCollisionOff(FRenderWorld& W, UStaticMesh* Mesh, const FVector& Location)
{
    auto* Actor = W.World->SpawnActor<AStaticMeshActor>(Location, FRotator(0.0, 0.0, 0.0));
    UStaticMeshComponent* Component = Actor->GetStaticMeshComponent();
    // The spawned actor's component is already registered. Taking it out first means the mesh and
    // the collision setting are both in place at the next registration, as for a component that
    // never collided.
    Component->UnregisterComponent();
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Component->SetStaticMesh(Mesh);
    Component->RegisterComponent();
    return Component;
}

// Gives the same asset on each call, so components made from it share one mesh.
UStaticMesh* SphereMesh() { return LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Sphere.Sphere"); }

// Traces straight down through the origin, so the mesh under test has to stand there. bComplex
// chooses between the simple shape and the triangles.
bool TraceDownOnto(FRenderWorld& W, bool bComplex, FHitResult& Hit)
{
    FCollisionQueryParams Params(FName("MeshCollisionTest"), bComplex);
    return W.World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0), ECC_Visibility, Params);
}
}

// A mesh whose collision is off holds no body (and its mesh no collision) until a setting turns
// collision on; then traces see it as a mesh that always collided, and turning it off frees it.
TEST(RenderComponentTest, AMeshWithCollisionOffHasNoBodyUntilItsCollisionTurnsOn)
{
    struct FCase
    {
        const char* Name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*TurnOn)(UStaticMeshComponent*);
        // True where turning collision on also sets all channel responses again, which undoes a
        // response set earlier.
        bool bSetsEveryResponse;
    };
    const FCase Cases[] = {
        {"QueryAndPhysics", [](UStaticMeshComponent* C) { C->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics); }, false},
        {"QueryOnly", [](UStaticMeshComponent* C) { C->SetCollisionEnabled(ECollisionEnabled::QueryOnly); }, false},
        {"BlockAll profile", [](UStaticMeshComponent* C) { C->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName); },
         true},
    };
    ASSERT_NE(SphereMesh(), nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRenderWorld W;
        FCollisionScene& Scene = W.World->GetCollisionScene();
        // The later counts are compared with this one, so the test does not depend on what the
        // world starts with.
        const int32 BodiesBefore = Scene.GetNumBodies();
        UStaticMeshComponent* Sphere = AddMeshWithCollisionOff(W, SphereMesh(), FVector(0.0, 0.0, 0.0));
        FHitResult Hit;
        EXPECT_FALSE(Sphere->HasValidBody());
        EXPECT_EQ(Scene.GetNumBodies(), BodiesBefore);
        EXPECT_FALSE(TraceDownOnto(W, true, Hit));
        // A component trace does not look at channel responses, but it too needs a body.
        EXPECT_FALSE(Sphere->LineTraceComponent(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0)));

        // Settings made while off reach the body made later.
        Sphere->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
        Case.TurnOn(Sphere);
        ASSERT_TRUE(Sphere->HasValidBody());
        EXPECT_EQ(Scene.GetNumBodies(), BodiesBefore + 1);
        for (const bool bComplex : {false, true})
        {
            ASSERT_TRUE(TraceDownOnto(W, bComplex, Hit)) << "complex " << bComplex;
            EXPECT_EQ(Hit.GetComponent(), Sphere);
            // The sphere is made of flat triangles, so its top is near 50 but need not be exact;
            // hence the wide tolerance.
            EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 1.0);
        }
        EXPECT_TRUE(Sphere->LineTraceComponent(Hit, FVector(0.0, 0.0, 500.0), FVector(0.0, 0.0, -500.0)));
        const bool bCameraBlocked = W.World->LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 500.0),
                                                                     FVector(0.0, 0.0, -500.0), ECC_Camera);
        // The two plain settings keep the camera ignored, so that trace misses. The BlockAll
        // profile writes all responses again and the trace hits.
        EXPECT_EQ(bCameraBlocked, Case.bSetsEveryResponse);

        Sphere->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        EXPECT_FALSE(Sphere->HasValidBody());
        EXPECT_EQ(Scene.GetNumBodies(), BodiesBefore);
        EXPECT_FALSE(TraceDownOnto(W, true, Hit));

        // A new mesh set while off stays without a body; on, it collides as that mesh (the cube by
        // its box, which the moved actor carries).
        Sphere->SetStaticMesh(FRenderWorld::Cube());
        // The actor moves while there is no body to move, so the body made afterwards has to take
        // the current transform: the cube's top is at -100 + 50 = -50.
        Sphere->GetOwner()->SetActorLocation(FVector(0.0, 0.0, -100.0));
        EXPECT_FALSE(Sphere->HasValidBody());
        Case.TurnOn(Sphere);
        ASSERT_TRUE(TraceDownOnto(W, false, Hit));
        EXPECT_NEAR(Hit.ImpactPoint.Z, -50.0, 1e-3);
        EXPECT_TRUE(Sphere->GetCollisionShape().IsBox());

        // The owner's switch only hides the body, as before.
        Sphere->GetOwner()->SetActorEnableCollision(false);
        // Turning off the component's own setting removes the body, while the actor's switch keeps
        // it and just hides it from queries.
        EXPECT_TRUE(Sphere->HasValidBody());
        EXPECT_FALSE(TraceDownOnto(W, false, Hit));
        Sphere->GetOwner()->SetActorEnableCollision(true);
        EXPECT_TRUE(TraceDownOnto(W, false, Hit));
    }
}

// A body made when collision turns on sorts where the component registered: overlaps (and the
// begin events made from them) come in the same order as if it had collided all along.
TEST(RenderComponentTest, AMeshTurnedOnLaterKeepsItsPlaceInTheBodyOrder)
{
    FRenderWorld W;
    // First registers without a body, while Second has one from its spawn. By creation of the
    // bodies Second would come first; by registration it is First.
    UStaticMeshComponent* First = AddMeshWithCollisionOff(W, FRenderWorld::Cube(), FVector(0.0, 0.0, 0.0));
    UStaticMeshComponent* Second = W.SpawnCube(FVector(0.0, 0.0, 0.0))->GetStaticMeshComponent();
    const auto OverlapOrder = [&W] {
        std::vector<FOverlapResult> Overlaps;
        // Both cubes stand at the origin, so the small sphere there overlaps both and the result
        // shows their order.
        W.World->OverlapMultiByChannel(Overlaps, FVector(0.0, 0.0, 0.0), FQuat::Identity, ECC_Visibility,
                                       FCollisionShape::MakeSphere(10.0));
        std::vector<const UPrimitiveComponent*> Order;
        for (const FOverlapResult& Overlap : Overlaps)
            Order.push_back(Overlap.GetComponent());
        return Order;
    };
    const std::vector<const UPrimitiveComponent*> Registered{First, Second};
    First->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    EXPECT_EQ(OverlapOrder(), Registered);
    // Turned off and on in this sequence, First gets the newest body of the two, so an order by
    // creation would put it last.
    Second->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Second->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    First->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // QueryOnly is enough for overlaps, and the different setting must not change the place
    // either.
    First->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    EXPECT_EQ(OverlapOrder(), Registered) << "turned off and on again, each keeps its place";
}

// Components of one mesh share its collision, made by the first to collide; it lives while a body
// holds it, and the travel after the last one turns off forgets it.
TEST(RenderComponentTest, AMeshsCollisionIsSharedAndForgottenOnceNoBodyHoldsIt)
{
    FRenderWorld W;
    UStaticMeshComponent::ReleaseUnusedCollisionMeshes();   // what earlier tests left
    UStaticMeshComponent* A = AddMeshWithCollisionOff(W, SphereMesh(), FVector(0.0, 0.0, 0.0));
    UStaticMeshComponent* B = AddMeshWithCollisionOff(W, SphereMesh(), FVector(500.0, 0.0, 0.0));
    // Registering with collision off makes no collision mesh, so even the release that follows
    // finds nothing to forget.
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 0) << "none was made";

    A->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    // The two settings differ on purpose: sharing depends on the mesh and not on how a body uses
    // it.
    B->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    const FCollisionScene& Scene = W.World->GetCollisionScene();
    ASSERT_TRUE(A->HasValidBody() && B->HasValidBody());
    // Checked first, because the comparison below would also hold for two null pointers.
    EXPECT_NE(Scene.GetBodyDesc(A->GetBodyHandle())->ComplexMesh, nullptr);
    EXPECT_EQ(Scene.GetBodyDesc(A->GetBodyHandle())->ComplexMesh, Scene.GetBodyDesc(B->GetBodyHandle())->ComplexMesh);

    A->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 0) << "B still holds it";
    FHitResult Hit;
    FCollisionQueryParams Complex(FName("MeshCollisionTest"), true);
    // The release call must not have taken the triangles from under the other body, so a complex
    // trace at B still has to hit.
    EXPECT_TRUE(W.World->LineTraceSingleByChannel(Hit, FVector(500.0, 0.0, 500.0), FVector(500.0, 0.0, -500.0),
                                                  ECC_Visibility, Complex));
    B->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // One and not two, because both components used the same collision mesh.
    EXPECT_EQ(UStaticMeshComponent::ReleaseUnusedCollisionMeshes(), 1);

    // Made again from the render mesh when collision turns on after that.
    B->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    ASSERT_TRUE(B->HasValidBody());
    EXPECT_TRUE(W.World->LineTraceSingleByChannel(Hit, FVector(500.0, 0.0, 500.0), FVector(500.0, 0.0, -500.0),
                                                  ECC_Visibility, Complex));
    EXPECT_EQ(Hit.GetComponent(), B);
}

// A builder's mesh drawn before its collision turns on has given its streams to the renderer; its
// collision is made from the streams its builder makes again, and the CPU copy goes once more.
TEST(RenderComponentTest, AMeshThatGaveItsStreamsToTheRendererCollidesOnceItsCollisionTurnsOn)
{
    // The registry is shared by the whole process, so the mesh goes under a path of its own and
    // does not disturb the basic shapes.
    FMeshRegistry& Registry = FMeshRegistry::Get();
    // The builder makes a new sphere whenever it is called. That is what allows the vertex data to
    // be dropped and made again later.
    Registry.RegisterBuilder("/Game/Test/GivenBackBall", [] { return std::make_shared<FMeshData>(BasicShapes::MakeSphere()); });
    UStaticMesh* Ball = LoadObject<UStaticMesh>(nullptr, "/Game/Test/GivenBackBall.GivenBackBall");
    ASSERT_NE(Ball, nullptr);
    // Held to the end of the test, so the last check can look at the same mesh object that gave
    // its data away.
    const std::shared_ptr<const FMeshData> Mesh = Ball->GetMeshData();
    // Stands for the renderer having taken the data. If this returned false, the mesh would still
    // have its vertices and the test would prove nothing.
    ASSERT_TRUE(Registry.GiveBackStreams(*Mesh));

    FRenderWorld W;
    UStaticMeshComponent* Component = AddMeshWithCollisionOff(W, Ball, FVector(0.0, 0.0, 0.0));
    // The body needs triangles that the mesh no longer has, so they have to come from the builder
    // at this point.
    Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    ASSERT_TRUE(Component->HasValidBody());
    FHitResult Hit;
    // The complex trace goes to the triangles, so a body made from an empty mesh would be missed
    // here.
    ASSERT_TRUE(TraceDownOnto(W, true, Hit));
    EXPECT_EQ(Hit.GetComponent(), Component);
    EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 1.0);
    EXPECT_TRUE(Mesh->bStreamsGivenBack && Mesh->Positions.empty()) << "the streams made for the collision are still held";
}
