/*
 * Builds the void level from code and returns the transform of the start spot. BuildScene calls
 * one builder per area, then spawns the dressing and the lamp over the start. Several builders ask
 * HasVisualSlot whether an art asset is registered and otherwise put the thing together from
 * boxes, cylinders and spheres. Actors with settings of their own are spawned deferred, filled in,
 * and only then finished, so their begin-play sees the final values. Most positions are fixed
 * world coordinates in cm that depend on the floor sizes, so moving a floor means moving what
 * stands on it.
 */
#include "Void/MorvekVoidScene.h"

#include "Void/MorvekVoidDressing.h"

#include "Boss/MorvekBoss.h"
#include "Dream/MorvekSignPainter.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisualSlot.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekPixelLook.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropCrab.h"
#include "Props/MorvekPropDispenser.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/ExponentialHeightFog.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekVoid);

namespace
{
// The start lies on the near floor and the exit on the far one, with the gap between them along Y.
// Signs, lamps and mirrors take their yaw from these two points, so moving either turns them as
// well.
const FVector StartSpot(0.0, -1900.0, 92.0);
const FVector ExitSpot(-1250.0, 2900.0, 0.0);
const FRotator Down(-90.0, 0.0, 0.0);

const FLinearColor FloorColor(0.05f, 0.05f, 0.055f, 1.0f);
const FLinearColor DarkWood(0.09f, 0.045f, 0.025f, 1.0f);
const FLinearColor Wood(0.2f, 0.1f, 0.05f, 1.0f);
const FLinearColor Brass(0.75f, 0.58f, 0.2f, 1.0f);
const FLinearColor Ink(0.02f, 0.015f, 0.01f, 1.0f);
const FLinearColor Porcelain(0.92f, 0.92f, 0.9f, 1.0f);
const FLinearColor Cord(0.03f, 0.03f, 0.035f, 1.0f);
const FLinearColor Skin(1.0f, 0.74f, 0.08f, 1.0f);
const FLinearColor Leaf(0.1f, 0.4f, 0.12f, 1.0f);
// Must equal the tag that MorvekVoidHitsSubsystem.cpp searches for, or the parts marked with it
// give no answer to the sword.
const FName WoodTag("VoidHit.Wood");

// Yaw (degrees) that turns a thing at From toward S, in the horizontal plane.
float YawToStart(const FVector& From)
{
    // Example: a thing at (450, -1150) sees the start at the offset (-450, -750), which gives a
    // yaw of about -121 degrees.
    return float(std::atan2(StartSpot.Y - From.Y, StartSpot.X - From.X) * 180.0 / PI);
}

// The rotation whose forward is Direction (no roll).
FRotator AimAlong(const FVector& Direction)
{
    return FRotationMatrix::MakeFromX(Direction.GetSafeNormal()).Rotator();
}

// Accepts null, so a call that adds a part can be wrapped directly without checking its result.
void Tag(UStaticMeshComponent* Part, FName Name)
{
    if (Part)
        Part->ComponentTags.push_back(Name);
}

// Starts a spawn that the caller must complete with FinishSpawning, normally at the same
// transform. Fields set in between are in place when begin-play runs. AlwaysSpawn keeps an overlap
// with the floor or a neighbour from cancelling the actor.
template <class T>
T* SpawnDeferred(UWorld* World, const FTransform& At)
{
    return World ? World->SpawnActorDeferred<T>(T::StaticClass(), At, nullptr, nullptr,
                                                ESpawnActorCollisionHandlingMethod::AlwaysSpawn)
                 : nullptr;
}

// The slot is set before the caller adds shapes or lights to the prop. A slot of None leaves a
// bare prop, and a failed spawn returns null, so callers test the result.
AMorvekPropActor* SlotProp(UWorld* World, FName Slot, const FVector& Location, float Yaw = 0.0f)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, FRotator(0.0, Yaw, 0.0));
    if (Prop && !Slot.IsNone())
        Prop->SetVisualSlot(Slot);
    return Prop;
}

// Scales the pivot a slot mesh hangs on; nothing for a mesh that was not made.
void ScaleSlotMesh(UStaticMeshComponent* Mesh, float Scale)
{
    // Scaling the parent pivot instead of the mesh also scales the mesh's own offset from that
    // pivot, so the two stay in proportion.
    if (Mesh && Mesh->GetAttachParent())
        Mesh->GetAttachParent()->SetRelativeScale3D(FVector(Scale));
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekVoidScene, CLASS_None)
{
    MORVEK_PROPERTY(NextScene);
    MORVEK_PROPERTY(SoundRange);
    MORVEK_PROPERTY(ClockTickRange);
    MORVEK_PROPERTY(ClockTickSeconds);
    MORVEK_PROPERTY(CrabAppearSeconds);
    MORVEK_PROPERTY(MotherSeatHeight);
    MORVEK_PROPERTY(MotherSeatForward);
    MORVEK_PROPERTY(DishTapSeconds);
    MORVEK_PROPERTY(ChildLineDistance);
    MORVEK_PROPERTY(MotherLineDistance);
    MORVEK_PROPERTY(ChildMouthSpot);
    MORVEK_PROPERTY(ChildMouthSize);
    MORVEK_PROPERTY(DummyAttackIDs);
    MORVEK_PROPERTY(Dummy);
    MORVEK_PROPERTY(Crab);
    MORVEK_PROPERTY(ExitDoor);
    MORVEK_PROPERTY(Dispenser);
    MORVEK_PROPERTY(Pit);
    MORVEK_PROPERTY(Dressing);
    MORVEK_PROPERTY(Mirrors);
    MORVEK_PROPERTY(FireLight);
    MORVEK_PROPERTY(FireFlames);
    MORVEK_PROPERTY(TickPendulum);
    MORVEK_PROPERTY(KeySign);
    MORVEK_PROPERTY(Cradle);
    MORVEK_PROPERTY(MotherFigure);
    MORVEK_PROPERTY(MotherChair);
    MORVEK_PROPERTY(ChildMouth);
    MORVEK_PROPERTY(NurseryLight);
}

AMorvekVoidScene::AMorvekVoidScene()
{
    PrimaryActorTick.bCanEverTick = true;
}

// Only the existence of the slot matters here and the entry is thrown away. Without a visuals
// object the answer is false, which sends the callers to their versions built from shapes.
bool AMorvekVoidScene::HasVisualSlot(FName Slot) const
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    return Visuals && Visuals->FindSlot(Slot, Entry);
}

// The lights that callers add are placed relative to this prop. With a yaw from YawToStart, a
// positive X offset therefore lies on the side toward the start.
AMorvekPropActor* AMorvekVoidScene::SpawnLamp(const FVector& Location, float Yaw)
{
    return SlotProp(GetWorld(), FName("Void.Lamp"), Location, Yaw);
}

FTransform AMorvekVoidScene::BuildScene()
{
    UWorld* World = GetWorld();
    // The start transform does not depend on the world, so the caller gets the same valid spot
    // when nothing could be built. Its yaw of 90 looks along +Y, across the gap toward the far
    // floor.
    if (!World)
        return FTransform(FRotator(0.0, 90.0, 0.0).Quaternion(), StartSpot);

    BuildFloorsAndPit();
    BuildExitDoor();
    BuildDummy();
    BuildMirrors();
    BuildClocks();
    BuildCageCorner();
    BuildDispenser();
    BuildDiningCorner();
    BuildCrab();
    BuildNursery();
    BuildKeySign();
    BuildAtmosphere();

    if (AMorvekVoidDressing* Spawned = SpawnDeferred<AMorvekVoidDressing>(World, FTransform::Identity))
    {
        // The spots have to be filled in before FinishSpawning, because the dressing builds its
        // lanterns and frames from them in begin-play.
        PlaceDressingSpots(Spawned);
        Spawned->FinishSpawning(FTransform::Identity);
        Dressing = Spawned;
    }

    // Shares the X and Y of StartSpot, so the player begins inside its cone. The lamp stands at
    // floor level and the light hangs 520 cm above it.
    if (AMorvekPropActor* Lamp = SpawnLamp(FVector(0.0, -1900.0, 0.0), 0.0f))
        Lamp->AddSpotLight(FVector(0.0, 0.0, 520.0), Down, 60.0f, 26.0f, 936.0f, FLinearColor(0.85f, 0.9f, 1.0f, 1.0f), true);

    UE_LOG(LogMorvekVoid, Display, "Built scene Void: mirrors=%d door=%d dummy=%d crab=%d dispenser=%d pit=%d dressing=%d",
           int32(Mirrors.size()), ExitDoor ? 1 : 0, Dummy ? 1 : 0, Crab ? 1 : 0, Dispenser ? 1 : 0, Pit ? 1 : 0,
           Dressing ? 1 : 0);
    return FTransform(FRotator(0.0, 90.0, 0.0).Quaternion(), StartSpot);
}

void AMorvekVoidScene::BuildKeySign()
{
    FIntPoint Size(0, 0);
    UTexture2D* Picture = PaintSign("First person", "V", "{V} again: over the shoulder", 11, Size, false, this);
    // PaintSign reports the picture's size through Size, and the board is measured from it. An
    // empty size would make a flat, invisible board, so no sign is hung then.
    if (!Picture || Size.X <= 0 || Size.Y <= 0)
        return;
    const FVector Spot(150.0, -1560.0, 0.0);
    AMorvekPropActor* Prop = SpawnPropActor(GetWorld(), Spot, FRotator(0.0, YawToStart(Spot), 0.0));
    if (!Prop)
        return;
    // The picture goes on a thin box's top face, that face turned toward the start and the
    // picture's top up.
    const FRotator FaceForward = FRotationMatrix::MakeFromXY(FVector(0.0, -1.0, 0.0), FVector(0.0, 0.0, -1.0)).Rotator();
    // Each picture pixel becomes 1.4 cm, so a picture of 300 by 100 would give a board of 420 by
    // 140 cm with its proportions kept.
    UStaticMeshComponent* Board = Prop->AddShape(EMorvekPropShape::Cube, FVector(0.0, 0.0, 235.0), FaceForward,
                                                 FVector(1.4 * Size.X, 1.4 * Size.Y, 1.0), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), false);
    if (!Board)
        return;
    Board->SetCastShadow(false);
    SetCustomDepth(Board, true, MorvekTextStencil);
    // When no panel material can be made the board keeps its plain black colour.
    if (UMaterialInstanceDynamic* Panel = MakePanelMaterial(Prop, Picture, 1.0f))
        Board->SetMaterial(0, Panel);
    KeySign = Board;
}

void AMorvekVoidScene::BuildAtmosphere()
{
    UWorld* World = GetWorld();
    SpawnScenePostProcess(World, 0.0f);

    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (AExponentialHeightFog* Fog =
            World->SpawnActor<AExponentialHeightFog>(FVector::ZeroVector, FRotator(0.0, 0.0, 0.0), Always))
        if (UExponentialHeightFogComponent* Component = Fog->GetComponent())
        {
            Component->SetMobility(EComponentMobility::Movable);
            Component->SetFogDensity(0.012f);
            Component->SetFogHeightFalloff(0.08f);
            Component->SetFogInscatteringColor(FLinearColor(0.016f, 0.011f, 0.04f, 1.0f));
            Component->SetStartDistance(500.0f);
            // Even distant things keep at least 30 percent of their own colour.
            Component->SetFogMaxOpacity(0.7f);
            // Fog is not applied beyond this distance. The stars lie on a sphere of 15000 cm by
            // default, well past it, so they stay clear while the furniture fades.
            Component->SetFogCutoffDistance(9000.0f);
        }

    struct FOverhead
    {
        double X, Y;
        float Intensity, Cone;
    };
    // Each row holds X, Y, intensity and cone. The positions are world coordinates only because
    // the one lamp that carries all these lights stands at the origin with no yaw.
    static constexpr FOverhead Overheads[] = {{1750, 250, 60, 16},   {-2150, 150, 60, 16}, {1950, -1150, 55, 15},
                                              {-650, -2380, 50, 15}, {2150, -2250, 60, 16}, {900, 2450, 50, 15}};
    if (AMorvekPropActor* Lamp = SpawnLamp(FVector::ZeroVector, 0.0f))
        for (const FOverhead& Light : Overheads)
            Lamp->AddSpotLight(FVector(Light.X, Light.Y, 620.0), Down, Light.Intensity, Light.Cone, 1116.0f,
                               FLinearColor(0.75f, 0.65f, 1.0f, 1.0f), true);
}

// Boxes are placed by their centre, so a 200 cm thick floor at Z -100 has its top at 0, the level
// the props stand on. The near floor covers Y -2600 to 600 and the far one 1700 to 3200, which
// leaves a gap 1100 cm wide between them.
void AMorvekVoidScene::BuildFloorsAndPit()
{
    UWorld* World = GetWorld();
    const FLinearColor SurfaceTint(0.012f, 0.012f, 0.018f, 1.0f);
    if (AMorvekPropActor* Near = SlotProp(World, FName("Void.Floor.Near"), FVector(0.0, -1000.0, -100.0)))
    {
        Near->AddBox(FVector::ZeroVector, FVector(5200.0, 3200.0, 200.0), FloorColor, true);
        Near->ApplySurfaceMaterial(TEXT("shell_floor_01/shell_floor_01_diff_2k"), 700.0f, SurfaceTint, 0.07f);
    }
    if (AMorvekPropActor* Far = SlotProp(World, FName("Void.Floor.Far"), FVector(0.0, 2450.0, -100.0)))
    {
        Far->AddBox(FVector::ZeroVector, FVector(3000.0, 1500.0, 200.0), FloorColor, true);
        Far->ApplySurfaceMaterial(TEXT("shell_floor_01/shell_floor_01_diff_2k"), 700.0f, SurfaceTint, 0.07f);
    }
    if (AMorvekPropActor* Rim = SlotProp(World, FName("Void.GapRim"), FVector::ZeroVector))
    {
        const FLinearColor Glow(0.55f, 0.6f, 1.0f, 1.0f);
        // The glow cards lie 16 cm in from the gap's edges at 600 and 1700. They float 2.5 cm
        // above the floor so that the surfaces do not fight for the same depth.
        Rim->AddGlowCard(FVector(0.0, 584.0, 2.5), FVector2D(2700.0, 60.0), Glow, 0.7f, 0.8f, true, true);
        Rim->AddGlowCard(FVector(0.0, 1716.0, 2.5), FVector2D(2700.0, 60.0), Glow, 0.7f, 0.8f, true, true);
        // Two rows of four lights, each row 40 cm in from its edge of the gap.
        for (const double Y : {560.0, 1740.0})
            for (const double X : {-1100.0, -520.0, 520.0, 1100.0})
                Rim->AddPointLight(FVector(X, Y, 45.0), 3.0f, 420.0f, FLinearColor(0.7f, 0.8f, 1.0f, 1.0f), false);
    }

    const FTransform PitAt(FQuat::Identity, FVector(0.0, 1000.0, -1400.0));
    if (AMorvekPropWater* Water = SpawnDeferred<AMorvekPropWater>(World, PitAt))
    {
        // Centred at Z -1400 and 1000 in height, the hazard stays below the floors' underside at
        // -200, so walking on a floor does not touch it. Its breadth reaches past the outer floor
        // edges as well, so a fall there is caught just like one into the gap.
        Water->HazardExtent = FVector(9000.0, 9000.0, 1000.0);
        Water->bCrackOnFall = true;
        Water->ReturnDelaySeconds = 0.4f;
        Water->bShowSurface = false;
        Water->FinishSpawning(PitAt);
        Pit = Water;
    }
}

void AMorvekVoidScene::BuildExitDoor()
{
    // A yaw of -90 turns the door's forward to -Y, back toward the gap the player comes across.
    const FTransform At(FRotator(0.0, -90.0, 0.0).Quaternion(), ExitSpot);
    if (AMorvekPropDoor* Door = SpawnDeferred<AMorvekPropDoor>(GetWorld(), At))
    {
        Door->TargetScene = NextScene;
        Door->LightCandelas = 120.0f;
        Door->bTouchFromBothSides = true;
        Door->FinishSpawning(At);
        ExitDoor = Door;
    }
}

void AMorvekVoidScene::BuildDummy()
{
    const FVector Spot(450.0, -1150.0, 105.0);
    const float Yaw = YawToStart(Spot);
    const FTransform At(FRotator(0.0, Yaw, 0.0).Quaternion(), Spot, FVector(0.7));
    if (AMorvekBoss* Boss = SpawnDeferred<AMorvekBoss>(GetWorld(), At))
    {
        // The harmless flag and the attack list are set before FinishSpawning, so the boss never
        // begins play with its ordinary settings.
        Boss->bHarmless = true;
        Boss->AttackIDs = DummyAttackIDs;
        Boss->FinishSpawning(At);
        Dummy = Boss;
    }
    const FLinearColor Warm(1.0f, 0.96f, 0.88f, 1.0f);
    if (AMorvekPropActor* Lamp = SpawnLamp(FVector(450.0, -1150.0, 0.0), Yaw))
    {
        Lamp->AddSpotLight(FVector(0.0, 0.0, 640.0), Down, 190.0f, 30.0f, 1152.0f, Warm, true);
        // This light stands 330 cm in front of the dummy on the start's side and shines back. It
        // drops 140 cm over those 330, so it meets the dummy's axis 140 cm above the floor.
        Lamp->AddSpotLight(FVector(330.0, 0.0, 280.0), AimAlong(FVector(-330.0, 0.0, -140.0)), 32.0f, 32.0f, 900.0f, Warm,
                           false);
    }
}

void AMorvekVoidScene::BuildMirrors()
{
    const bool bSlotMirror = HasVisualSlot(FName("Void.Mirror"));
    for (const FVector& M : {FVector(-900.0, 250.0, 0.0), FVector(800.0, 80.0, 0.0), FVector(1250.0, -1750.0, 0.0)})
    {
        const FVector ToExit = FVector(ExitSpot.X - M.X, ExitSpot.Y - M.Y, 0.0).GetSafeNormal();
        const FVector ToStart = FVector(StartSpot.X - M.X, StartSpot.Y - M.Y, 0.0).GetSafeNormal();
        // The sum of two unit vectors points along the bisector of the angle between them. By the
        // law of reflection, someone at the start then sees the exit in the glass. The mirror at
        // (-900, 250) gets about (-0.13, 0.99) + (0.39, -0.92) = (0.26, 0.07), a yaw near 15
        // degrees. Without normalising, the farther point would pull the glass toward itself.
        const FVector Facing = ToExit + ToStart;
        const float Yaw = float(std::atan2(Facing.Y, Facing.X) * 180.0 / PI);
        if (AMorvekPropMirror* Mirror = SpawnExitMirror(M, FRotator(0.0, Yaw, 0.0), bSlotMirror))
            Mirrors.push_back(Mirror);
        if (AMorvekPropActor* Lamp = SpawnLamp(M, Yaw))
        {
            // The lamp shares the mirror's place and yaw, so the spotlight hangs 170 cm in front
            // of the glass and the faint point light sits 130 cm behind it.
            Lamp->AddSpotLight(FVector(170.0, 0.0, 540.0), Down, 70.0f, 22.0f, 972.0f, FLinearColor(0.9f, 0.95f, 1.0f, 1.0f), true);
            Lamp->AddPointLight(FVector(-130.0, 0.0, 150.0), 3.0f, 330.0f, FLinearColor(1.0f, 0.85f, 0.7f, 1.0f), false);
        }
    }
}

// Returns null when the spawn fails, and BuildMirrors then leaves that mirror out of Mirrors.
// bSlotMirror chooses between two sets of glass measurements, because the glass has to fit either
// the slot's mesh or the frame made from shapes.
AMorvekPropMirror* AMorvekVoidScene::SpawnExitMirror(const FVector& Location, const FRotator& Rotation, bool bSlotMirror)
{
    const FTransform At(Rotation.Quaternion(), Location);
    AMorvekPropMirror* Mirror = SpawnDeferred<AMorvekPropMirror>(GetWorld(), At);
    if (!Mirror)
        return nullptr;
    Mirror->VisualSlot = FName("Void.Mirror");
    Mirror->GlassWidth = bSlotMirror ? 87.0f : 130.0f;
    Mirror->GlassHeight = bSlotMirror ? 210.0f : 215.0f;
    Mirror->GlassBottom = bSlotMirror ? 0.0f : 3.0f;
    if (bSlotMirror)
    {
        // The slot mesh leans, so its glass needs an offset and a tilt of its own. These numbers
        // belong to that one mesh and have to be measured again if it is replaced.
        Mirror->GlassOrigin = FVector(35.2, 0.0, 4.7);
        Mirror->GlassLeanDegrees = 5.03f;
    }
    Mirror->FrameThickness = 14.0f;
    Mirror->FrameColor = FLinearColor(0.45f, 0.4f, 0.32f, 1.0f);
    Mirror->SignSlot = FName("Door.Exit.Sign");
    Mirror->SignScale = 0.55f;
    Mirror->SignText = "EXIT";
    Mirror->bMirrorSign = true;
    Mirror->SignLightCandelas = 1.5f;
    Mirror->bBlockPawn = true;
    // Each mirror draws the scene a second time. The small target, the capture limit and the
    // slower interval beyond the full-rate distance keep three of them affordable.
    Mirror->RenderTargetWidth = 384;
    Mirror->MaxCaptureDistance = 7000.0f;
    Mirror->FullRateDistance = 900.0f;
    Mirror->FarIntervalSeconds = 0.3f;
    Mirror->FinishSpawning(At);
    return Mirror;
}

// The lamp and ClockSpot are set up before the branch, so both versions of the corner have them.
// With the clock face slot present BuildSlotClocks does the rest, otherwise the three clocks below
// are made from shapes.
void AMorvekVoidScene::BuildClocks()
{
    UWorld* World = GetWorld();
    const FLinearColor Lamplight(1.0f, 0.9f, 0.7f, 1.0f);
    if (AMorvekPropActor* Lamp = SpawnLamp(FVector(-1240.0, -320.0, 0.0), YawToStart(FVector(-1240.0, -320.0, 0.0))))
    {
        Lamp->AddSpotLight(FVector(0.0, 0.0, 700.0), Down, 300.0f, 36.0f, 1260.0f, Lamplight, true);
        Lamp->AddSpotLight(FVector(330.0, 0.0, 260.0), AimAlong(FVector(-330.0, 40.0, -30.0)), 45.0f, 40.0f, 900.0f,
                           Lamplight, false);
    }
    ClockSpot = FVector(-1240.0, -350.0, 0.0);

    const FVector ClockAt(-1350.0, -350.0, 0.0);
    const float Yaw = YawToStart(ClockAt);
    if (HasVisualSlot(FName("Void.Clock.Face")))
    {
        BuildSlotClocks(ClockAt, Yaw);
        return;
    }

    if (AMorvekPropActor* Clock = SlotProp(World, FName("Void.Clock"), ClockAt, Yaw))
    {
        // Centred at half its height, the case stands on the floor and ends at 210. The head,
        // centred at 223 and 26 high, begins exactly there.
        Tag(Clock->AddBox(FVector(0.0, 0.0, 105.0), FVector(38.0, 56.0, 210.0), Wood, true), WoodTag);
        Tag(Clock->AddBox(FVector(0.0, 0.0, 223.0), FVector(46.0, 66.0, 26.0), DarkWood, false), WoodTag);
        Clock->AddBox(FVector(19.5, 0.0, 92.0), FVector(2.0, 28.0, 78.0), Ink, false);
        AddClockFace(Clock, FVector(20.0, 0.0, 172.0), 44.0f, 0.0f);
        // The rod and bob are children of this pivot and hang below it, the rod from 0 to -56 and
        // the bob around -58. Turning the pivot therefore swings them from the top.
        USceneComponent* Pivot = Clock->AddPivot(FVector(23.0, 0.0, 128.0));
        Clock->AddBox(FVector(0.0, 0.0, -28.0), FVector(2.0, 2.0, 56.0), Brass, false, Pivot);
        Clock->AddSphere(FVector(0.0, 0.0, -58.0), FVector(4.0, 13.0, 13.0), Brass, false, Pivot);
        // This pendulum gets no AddSwing. Its pivot, rest rotation and amplitude are kept on the
        // scene instead, and the amplitude is a roll, so the bob moves from side to side as seen
        // from the front.
        TickPendulum = Pivot;
        if (Pivot)
            PendulumBaseRotation = Pivot->GetRelativeRotation();
        PendulumAmplitude = FRotator(0.0, 0.0, 13.0);
    }

    const FLinearColor Iron(0.02f, 0.015f, 0.01f, 1.0f);
    if (AMorvekPropActor* Station = SlotProp(World, FName("Void.Clock.Station"), FVector(-1160.0, -200.0, 0.0),
                                             YawToStart(FVector(-1160.0, -200.0, 0.0)) + 20.0f))
    {
        Station->AddCylinder(FVector(0.0, 0.0, 135.0), 11.0f, 270.0f, Iron);
        Station->AddCylinder(FVector(0.0, 0.0, 330.0), 132.0f, 16.0f, Iron, FRotator(90.0, 0.0, 0.0));
        // The drum is 16 thick, so its flat sides lie 8 from the middle. The dials sit at 9 and
        // -9, the second turned by 180 degrees, and the clock reads from both sides.
        AddClockFace(Station, FVector(9.0, 0.0, 330.0), 116.0f, 0.0f);
        AddClockFace(Station, FVector(-9.0, 0.0, 330.0), 116.0f, 180.0f);
    }

    if (AMorvekPropActor* Alarm = SlotProp(World, FName("Void.Clock.Alarm"), FVector(-1230.0, -540.0, 0.0),
                                           YawToStart(FVector(-1230.0, -540.0, 0.0)) - 15.0f))
    {
        Tag(Alarm->AddCylinder(FVector(0.0, 0.0, 35.0), 9.0f, 70.0f, DarkWood), WoodTag);
        Tag(Alarm->AddCylinder(FVector(0.0, 0.0, 72.0), 62.0f, 4.0f, Wood), WoodTag);
        // The table top ends at 74 and the clock body, 36 across and centred at 93, begins at 75,
        // so it rests just clear of the wood.
        Alarm->AddCylinder(FVector(0.0, 0.0, 93.0), 36.0f, 14.0f, FLinearColor(0.7f, 0.08f, 0.06f, 1.0f), FRotator(90.0, 0.0, 0.0));
        AddClockFace(Alarm, FVector(8.0, 0.0, 93.0), 29.0f, 0.0f);
        Alarm->AddSphere(FVector(0.0, -11.0, 113.0), FVector(13.0), Brass, false);
        Alarm->AddSphere(FVector(0.0, 11.0, 113.0), FVector(13.0), Brass, false);
    }
}

void AMorvekVoidScene::BuildSlotClocks(const FVector& P, float Yaw)
{
    UWorld* World = GetWorld();
    const FName Face("Void.Clock.Face");
    // Offsets added to P run along the world axes and do not turn with Yaw, unlike the rows of
    // hanging clocks below, which are local to a turned prop.
    if (AMorvekPropActor* Station = SpawnPropActor(World, P + FVector(190.0, 150.0, 0.0), FRotator(0.0, Yaw + 20.0f, 0.0)))
    {
        Station->AddCylinder(FVector(0.0, 0.0, 136.0), 9.0f, 272.0f, Cord, FRotator(0.0, 0.0, 0.0), true);
        Station->AddSlotMesh(Face, FVector(5.0, 0.0, 270.0), FRotator(0.0, 0.0, 0.0));
        Station->AddSlotMesh(Face, FVector(-5.0, 0.0, 270.0), FRotator(0.0, 180.0, 0.0));
    }

    struct FHanging
    {
        double X, Y, Height;
        float Scale, Yaw, Swing, Period;
    };
    // The first row that swings becomes the scene's tick pendulum and its period is not read,
    // which is why it can be 0. Later swinging rows pass their period to AddSwing, so putting
    // another one ahead of the first would hand AddSwing that 0.
    static constexpr FHanging Rows[] = {
        {-60, -60, 150, 0.75f, 0, 8, 0}, {90, -250, 235, 0.5f, -25, 0, 0}, {-150, 200, 100, 0.6f, 30, 0, 0}, {40, 40, 320, 0.4f, 10, 5, 3.4f}};
    if (AMorvekPropActor* Hanging = SpawnPropActor(World, P, FRotator(0.0, Yaw, 0.0)))
        for (const FHanging& Row : Rows)
        {
            USceneComponent* Pivot = Hanging->AddPivot(FVector(Row.X, Row.Y, 950.0));
            // The cord runs from the pivot at 950 down to the top of the clock, taken as 115 cm
            // above the mesh's origin at full scale. The first row gives 950 - 86.25 - 150 =
            // 713.75.
            const double Length = 950.0 - 115.0 * Row.Scale - Row.Height;
            Hanging->AddCylinder(FVector(0.0, 0.0, -Length / 2.0), 1.4f, float(Length), Cord, FRotator(0.0, 0.0, 0.0), false, Pivot);
            UStaticMeshComponent* Mesh =
                Hanging->AddSlotMesh(Face, FVector(0.0, 0.0, -(950.0 - Row.Height)), FRotator(0.0, Row.Yaw, 0.0), Pivot);
            ScaleSlotMesh(Mesh, Row.Scale);
            // A row without swing hangs still. The cord and mesh are added before this test, so
            // skipping the rest leaves nothing out.
            if (Row.Swing <= 0.0f || !Pivot)
                continue;
            if (!TickPendulum)
            {
                TickPendulum = Pivot;
                PendulumBaseRotation = Pivot->GetRelativeRotation();
                PendulumAmplitude = FRotator(0.0, 0.0, Row.Swing);
            }
            else
                Hanging->AddSwing(Pivot, FRotator(0.0, 0.0, Row.Swing), Row.Period, 0.0f);
        }

    if (AMorvekPropActor* Alarm = SlotProp(World, FName("Void.Clock.Alarm"), P + FVector(130.0, -170.0, 0.0), Yaw - 15.0f))
        Alarm->AddBlocker(FVector(0.0, 0.0, 52.0), FVector(40.0, 80.0, 104.0));
    if (AMorvekPropActor* Chair = SpawnPropActor(World, P + FVector(-30.0, 170.0, 0.0), FRotator(0.0, Yaw + 35.0f, 0.0)))
    {
        Chair->AddSlotMesh(FName("Void.Chair"), FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
        // The same alarm clock model at 0.4 of its size, set 46 cm up on the chair. Only this
        // copy's pivot is scaled, so the one on the floor keeps its full size.
        ScaleSlotMesh(Chair->AddSlotMesh(FName("Void.Clock.Alarm"), FVector(0.0, 0.0, 46.0), FRotator(0.0, 0.0, 0.0)), 0.4f);
        Chair->AddBlocker(FVector(0.0, 0.0, 48.0), FVector(46.0, 46.0, 96.0));
    }
}

// C is the dial's centre, D its diameter and Yaw the direction it faces, all in the prop's own
// frame. Everything is layered along the outward direction F: a slightly larger wooden rim behind,
// then the porcelain, the hour marks and a brass knob.
void AMorvekVoidScene::AddClockFace(AMorvekPropActor* Prop, const FVector& C, float D, float Yaw)
{
    if (!Prop)
        return;
    const double Radians = Yaw * PI / 180.0;
    const FVector F(std::cos(Radians), std::sin(Radians), 0.0);
    const FVector R(-std::sin(Radians), std::cos(Radians), 0.0);
    // A pitch of 90 tips the cylinders' upright axis over to F, so their round ends face outward.
    const FRotator FaceOn(90.0, Yaw, 0.0);
    Prop->AddCylinder(C - F * 2.0, 1.1f * D, 5.0f, DarkWood, FaceOn);
    Prop->AddCylinder(C, D, 4.0f, Porcelain, FaceOn);
    for (int32 I = 0; I < 12; ++I)
    {
        // Every third mark is larger, which picks out the quarters. On a dial 44 across they
        // measure 3.3 cm against 1.98 for the others.
        const double K = (I % 3 == 0) ? 0.075 : 0.045;
        const double Angle = 30.0 * I * PI / 180.0;
        // The angle starts at the R side, so I = 3 is the top mark. The ring's radius is 0.41 * D,
        // about 18 cm on a dial 44 across, inside the rim at 22. The 2.5 forward lifts the marks
        // through the porcelain's front, which lies at 2.
        const FVector At = C + F * 2.5 + (R * std::cos(Angle) + FVector(0.0, 0.0, 1.0) * std::sin(Angle)) * (0.41 * D);
        Prop->AddShape(EMorvekPropShape::Cube, At, FRotator(0.0, Yaw, 0.0), FVector(1.5, K * D, K * D), Ink, false);
    }
    Prop->AddSphere(C + F * 3.0, FVector(0.07 * D), Brass, false);
}

void AMorvekVoidScene::BuildCageCorner()
{
    UWorld* World = GetWorld();
    const FVector Spot(750.0, -650.0, 0.0);
    const FLinearColor White(1.0f, 0.97f, 0.92f, 1.0f);
    if (AMorvekPropActor* Lamp = SpawnLamp(Spot, YawToStart(Spot)))
    {
        Lamp->AddSpotLight(FVector(150.0, 0.0, 600.0), Down, 110.0f, 26.0f, 1080.0f, White, true);
        Lamp->AddSpotLight(FVector(260.0, 0.0, 330.0), AimAlong(FVector(-260.0, 0.0, -180.0)), 75.0f, 22.0f, 800.0f, White, true);
    }
    // Stored before the branch, so the spot is known whichever version of the cage gets built.
    CageSpot = Spot;

    if (HasVisualSlot(FName("Void.Cage")))
    {
        // One blocker 220 cm tall stands in for the pedestal and the cage above it, so the cage
        // gets none of its own.
        if (AMorvekPropActor* Pedestal = SlotProp(World, FName("Void.Pedestal"), Spot))
            Pedestal->AddBlocker(FVector(0.0, 0.0, 110.0), FVector(100.0, 100.0, 220.0));
        SlotProp(World, FName("Void.Cage"), Spot + FVector(0.0, 0.0, 61.0));
        if (AMorvekPropActor* Flower = SlotProp(World, FName("Void.Flower"), Spot + FVector(0.0, 0.0, 72.0)))
            Flower->AddPointLight(FVector(18.0, 0.0, 85.0), 1.6f, 110.0f, FLinearColor(1.0f, 0.97f, 0.9f, 1.0f), false);
        // Without this return the shape cage would be built inside the slot version.
        return;
    }

    if (AMorvekPropActor* Cage = SlotProp(World, FName("Void.Cage"), Spot))
    {
        // The parts stack without gaps: the base ends at 90, the plate fills 90 to 96, the bars 96
        // to 246, and the ring starts at 245. Changing one height means shifting everything above
        // it.
        Cage->AddCylinder(FVector(0.0, 0.0, 45.0), 44.0f, 90.0f, FLinearColor(0.3f, 0.3f, 0.32f, 1.0f));
        Cage->AddCylinder(FVector(0.0, 0.0, 93.0), 122.0f, 6.0f, Brass);
        for (int32 I = 0; I < 14; ++I)
        {
            // Fourteen bars stand about 25.7 degrees apart. Their circle of radius 56 keeps them
            // on the plate, whose radius is 61.
            const double A = 2.0 * PI * I / 14.0;
            Cage->AddCylinder(FVector(56.0 * std::cos(A), 56.0 * std::sin(A), 171.0), 3.0f, 150.0f, Brass);
        }
        Cage->AddCylinder(FVector(0.0, 0.0, 247.0), 120.0f, 4.0f, Brass);
        Cage->AddSphere(FVector(0.0, 0.0, 250.0), FVector(112.0, 112.0, 50.0), Brass, false);
        Cage->AddCylinder(FVector(0.0, 0.0, 284.0), 14.0f, 18.0f, Brass);
        Cage->AddBlocker(FVector(0.0, 0.0, 135.0), FVector(110.0, 110.0, 270.0));
    }
    // The flower's origin is raised to 96, the top of the plate, so its stem starts on the cage
    // floor.
    if (AMorvekPropActor* Flower = SlotProp(World, FName("Void.Flower"), Spot + FVector(0.0, 0.0, 96.0)))
    {
        Flower->AddCylinder(FVector(0.0, 0.0, 36.0), 3.5f, 72.0f, Leaf);
        Flower->AddShape(EMorvekPropShape::Sphere, FVector(9.0, 0.0, 26.0), FRotator(35.0, 0.0, 0.0), FVector(24.0, 9.0, 3.0), Leaf, false);
        Flower->AddShape(EMorvekPropShape::Sphere, FVector(-9.0, 0.0, 40.0), FRotator(35.0, 180.0, 0.0), FVector(24.0, 9.0, 3.0), Leaf, false);
        for (int32 I = 0; I < 6; ++I)
        {
            // Six petals 60 degrees apart. Each is turned by the same angle that places it, so its
            // long side points away from the centre, and the pitch of 28 tilts it.
            const double A = 60.0 * I * PI / 180.0;
            Flower->AddShape(EMorvekPropShape::Sphere, FVector(12.0 * std::cos(A), 12.0 * std::sin(A), 78.0),
                             FRotator(28.0, 60.0 * I, 0.0), FVector(28.0, 11.0, 4.0), Porcelain, false);
        }
        Flower->AddSphere(FVector(0.0, 0.0, 76.0), FVector(9.0), FLinearColor(1.0f, 0.75f, 0.1f, 1.0f), false);
    }
}

void AMorvekVoidScene::BuildDispenser()
{
    const FVector Spot(-700.0, -1350.0, 0.0);
    // The extra 25 degrees turn the machine away from facing the start squarely. The lamp takes
    // the same yaw, so its light stays 90 cm in front of the machine.
    const float Yaw = YawToStart(Spot) + 25.0f;
    const FTransform At(FRotator(0.0, Yaw, 0.0).Quaternion(), Spot);
    if (AMorvekPropDispenser* Machine = SpawnDeferred<AMorvekPropDispenser>(GetWorld(), At))
    {
        Machine->FinishSpawning(At);
        Dispenser = Machine;
    }
    if (AMorvekPropActor* Lamp = SpawnLamp(Spot, Yaw))
        Lamp->AddSpotLight(FVector(90.0, 0.0, 600.0), Down, 150.0f, 30.0f, 1080.0f, FLinearColor(0.85f, 0.95f, 1.0f, 1.0f), true);
}

void AMorvekVoidScene::BuildDiningCorner()
{
    // Only the table's slot decides which version is built. The slot version is told where to
    // stand, while the shape version takes no position.
    if (HasVisualSlot(FName("Void.DinnerTable")))
        BuildDiningRoom(FVector(-1840.0, -1840.0, 0.0));
    else
        BuildShapeDiningRoom();
}
