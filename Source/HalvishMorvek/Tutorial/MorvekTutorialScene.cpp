/*
 * Builds the tutorial level out of prop actors and returns the player's start transform. The
 * layout hangs on a lens point at (0, LensDistance) that looks along -Y at a mirror on the back
 * wall: ladders, pier and catwalk are placed from the edge lines of its picture, so a change to
 * the lens values moves them together. BuildScene runs the steps, and each keeps the actors,
 * materials and route points that matter later in members. A prop that fails to spawn is skipped
 * and its member stays null, so readers of these members have to check them.
 */
#include "Tutorial/MorvekTutorialScene.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Overlays/MorvekPixelLook.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"
#include "Props/MorvekPropWater.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekTutorial);

namespace
{
// The stage block's top is at Z 0 and this point is 92 above it. The route points keep the same 92
// above their floor, which makes 392 on the landing at 300.
const FVector StartSpot(-520.0, 0.0, 92.0);
const FLinearColor Earth(0.34f, 0.31f, 0.37f, 1.0f);
const FLinearColor Steel(0.28f, 0.29f, 0.32f, 1.0f);
const FLinearColor RigTint(0.9f, 0.86f, 0.82f, 1.0f);
const FLinearColor TripodGrey(0.24f, 0.24f, 0.27f, 1.0f);
const TCHAR* const DarkWood = TEXT("dark_wood/dark_wood_diff_2k");

double Radians(double Degrees)
{
    return Degrees * PI / 180.0;
}

// A surface material on every shape part of Prop; the parts keep their colours when none is made.
void Surface(AMorvekPropActor* Prop, const TCHAR* Texture, float Tile, const FLinearColor& Tint, float Roughness,
             float Glow = 0.0f)
{
    // Callers may pass a failed spawn straight in.
    if (!Prop)
        return;
    if (UMaterialInstanceDynamic* Material = MakeTutorialMaterial(Prop, TEXT("M_MorvekTutorial_Surface"), Texture))
    {
        Material->SetScalarParameterValue(FName("TileSize"), Tile);
        Material->SetVectorParameterValue(FName("Tint"), Tint);
        Material->SetScalarParameterValue(FName("Roughness"), Roughness);
        Material->SetScalarParameterValue(FName("Glow"), Glow);
        Prop->SetPartsMaterial(Material);
    }
}

// A cylinder standing from A to B (its axis along the line).
UStaticMeshComponent* AddStrut(AMorvekPropActor* Prop, const FVector& A, const FVector& B, float Diameter,
                               const FLinearColor& Color)
{
    // The cylinder's length runs along its own Z axis, so Z is turned onto the line, the centre
    // goes to the midpoint and the height is the distance. From (0, 0, 0) to (0, 0, 100) that is a
    // centre at 50 and a height of 100. A and B are in the prop's own space, and they must differ,
    // or there is no direction to turn to.
    const FVector Along = B - A;
    const FRotator Rotation = FRotationMatrix::MakeFromZ(Along.GetSafeNormal()).Rotator();
    return Prop->AddCylinder((A + B) * 0.5, Diameter, float(Along.Size()), Color, Rotation, false);
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekTutorialScene, CLASS_None)
{
    MORVEK_PROPERTY(LensDistance);
    MORVEK_PROPERTY(LensHeight);
    MORVEK_PROPERTY(LensTanHalfFOV);
    MORVEK_PROPERTY(BarEdge);
    MORVEK_PROPERTY(LadderDistance);
    MORVEK_PROPERTY(LadderToeInDegrees);
    MORVEK_PROPERTY(TurnEndYaw);
    MORVEK_PROPERTY(TurnRollSeconds);
    MORVEK_PROPERTY(TurnHoldSeconds);
    MORVEK_PROPERTY(TurnCraneSeconds);
    MORVEK_PROPERTY(TurnDiveSeconds);
    MORVEK_PROPERTY(TurnRollDegrees);
    MORVEK_PROPERTY(CraneOffset);
    MORVEK_PROPERTY(CranePitchDegrees);
    MORVEK_PROPERTY(CraneFOV);
    MORVEK_PROPERTY(MirrorHitsToTurn);
    MORVEK_PROPERTY(MirrorZoom);
    MORVEK_PROPERTY(ChildLineDistance);
    MORVEK_PROPERTY(TripodFallenOffset);
    MORVEK_PROPERTY(RecLampSpot);
    MORVEK_PROPERTY(HintDelaySeconds);
    MORVEK_PROPERTY(NextScene);
    MORVEK_PROPERTY(Mirror);
    MORVEK_PROPERTY(Ladders);
    MORVEK_PROPERTY(Door);
    MORVEK_PROPERTY(Water);
    MORVEK_PROPERTY(Tripod);
    MORVEK_PROPERTY(TripodHead);
    MORVEK_PROPERTY(RecLamp);
    MORVEK_PROPERTY(RecLight);
    MORVEK_PROPERTY(FallenLight);
    MORVEK_PROPERTY(Hint);
    MORVEK_PROPERTY(WorkLight);
    MORVEK_PROPERTY(LightRig);
    MORVEK_PROPERTY(CatwalkLight);
    MORVEK_PROPERTY(BackstageFill);
    MORVEK_PROPERTY(WorkLampGlow);
    MORVEK_PROPERTY(StageLampGlow);
    MORVEK_PROPERTY(StageLight);
    MORVEK_PROPERTY(RecGlow);
    MORVEK_PROPERTY(BarTrunks);
}

AMorvekTutorialScene::AMorvekTutorialScene()
{
    PrimaryActorTick.bCanEverTick = true;
}

// Without a world the start is still returned, but nothing is built. The steps append to the
// route, ladder and trunk lists without clearing them, so call this once per actor; a second call
// would double the entries.
FTransform AMorvekTutorialScene::BuildScene()
{
    const FTransform Start(FQuat::Identity, StartSpot);
    UWorld* World = GetWorld();
    if (!World)
        return Start;

    BuildStage(World);
    BuildIsland(World);
    BuildRigFrame(World);
    BuildWaterCourse(World);
    BuildForest(World);
    BuildLights(World);
    SpawnScenePostProcess(World, 0.0f);

    // A ladder that failed to spawn is still stored, as a null entry, so the list's size would
    // overstate the count.
    int32 LadderCount = 0;
    for (AMorvekPropLadder* Ladder : Ladders)
        LadderCount += Ladder ? 1 : 0;
    UE_LOG(LogMorvekTutorial, Display,
           "Built scene Tutorial: ladders=%d platforms=%d walk=%d jumps=%d mirror=%d door=%d tripod=%d water=%d",
           LadderCount, PlatformCount, int32(WalkRoute.size()), int32(JumpTo.size()), Mirror ? 1 : 0, Door ? 1 : 0,
           Tripod ? 1 : 0, Water ? 1 : 0);
    return Start;
}

// An earth block with a grass cap. The cap is an actor of its own because Surface gives a whole
// prop one material. The block is returned, or null if it failed to spawn; the cap is tried either
// way.
AMorvekPropActor* AMorvekTutorialScene::SpawnForestBlock(UWorld* World, const FVector& Location, const FVector& Size,
                                                         FName Slot, float Yaw, float CapHeight)
{
    const FRotator Rotation(0.0, Yaw, 0.0);
    AMorvekPropActor* Block = SpawnPropActor(World, Location, Rotation);
    if (Block)
    {
        Block->AddBox(FVector::ZeroVector, Size, Earth, true);
        Block->bSlotMeshWearsPartsLook = true;
        if (!Slot.IsNone())
            Block->SetVisualSlot(Slot);
        Surface(Block, TEXT("file:UI/TutorialForest/earth.png"), 330.0f, FLinearColor(2.1f, 1.95f, 1.8f, 1.0f), 0.9f);
    }
    // Lifts the cap so that its top ends 0.5 above the block's, which keeps the two faces from
    // flickering in one plane. For the stage: -160 + (320 - 46) / 2 + 0.5 = -22.5, so a cap 46
    // high spans -45.5 to 0.5. It also overhangs by 4 on each side.
    const FVector CapAt(Location.X, Location.Y, Location.Z + (Size.Z - CapHeight) * 0.5 + 0.5);
    if (AMorvekPropActor* Cap = SpawnPropActor(World, CapAt, Rotation))
    {
        Cap->AddBox(FVector::ZeroVector, FVector(Size.X + 8.0, Size.Y + 8.0, CapHeight), FLinearColor(0.1f, 0.3f, 0.08f, 1.0f),
                    false);
        Surface(Cap, TEXT("file:UI/TutorialForest/grass.png"), 230.0f, FLinearColor(0.5f, 0.62f, 0.36f, 1.0f), 0.95f);
    }
    return Block;
}

void AMorvekTutorialScene::BuildStage(UWorld* World)
{
    const FLinearColor WallColor(0.2f, 0.17f, 0.3f, 1.0f);
    // The stage spans X -900 to 1000 and Y -60 to 250, with its top at Z 0. The left wall's inner
    // face, the ledge's far end and the front of the back wall are set to these limits, so move
    // them together.
    SpawnForestBlock(World, FVector(50.0, 95.0, -160.0), FVector(1900.0, 310.0, 320.0), FName("Tutorial.Stage"), 0.0f, 46.0f);

    if (AMorvekPropActor* Back = SpawnPropActor(World, FVector(0.0, -120.0, 470.0), FRotator(0.0, 0.0, 0.0)))
    {
        Back->AddBox(FVector::ZeroVector, FVector(2300.0, 120.0, 1300.0), WallColor, true);
        Back->bSlotMeshWearsPartsLook = true;
        Back->SetVisualSlot(FName("Tutorial.Wall.Back"));
        Back->ApplySurfaceMaterial(DarkWood, 220.0f, FLinearColor(0.5f, 0.45f, 0.4f, 1.0f), 0.85f);
    }

    // Yaw 90 turns the panel's thin X side towards the lens. It is 3 thick around Y -58.5, so its
    // back touches the wall's front at Y -60 and its face is at -57, still behind the mirror at
    // -53.
    if (AMorvekPropActor* Backdrop = SpawnPropActor(World, FVector(0.0, -58.5, 470.0), FRotator(0.0, 90.0, 0.0)))
    {
        UStaticMeshComponent* Panel = Backdrop->AddBox(FVector::ZeroVector, FVector(3.0, 2300.0, 1300.0), WallColor, false);
        Panel->SetCastShadow(false);
        UTexture* Picture = LoadFileTexture("UI/TutorialForest/backdrop.png");
        // When no material can be made, the panel stays a plain sheet in the wall colour.
        if (UMaterialInstanceDynamic* Material = MakePanelMaterial(Backdrop, Picture, 0.1f))
        {
            Material->SetVectorParameterValue(FName("Tint"), FLinearColor(0.62f, 0.7f, 0.62f, 1.0f));
            Backdrop->SetPartsMaterial(Material);
        }
    }

    if (AMorvekPropActor* Left = SpawnPropActor(World, FVector(-910.0, 95.0, 350.0), FRotator(0.0, 0.0, 0.0)))
    {
        Left->AddBox(FVector::ZeroVector, FVector(20.0, 310.0, 700.0), WallColor, true);
        Left->bSlotMeshWearsPartsLook = true;
        Left->SetVisualSlot(FName("Tutorial.Wall.Left"));
        Surface(Left, TEXT("file:UI/TutorialForest/leaves.png"), 190.0f, FLinearColor(1.2f, 1.35f, 1.05f, 1.0f), 0.95f);
    }

    // The top of this ledge is at 165 + 165 = 330, the height at which the door below is placed.
    SpawnForestBlock(World, FVector(720.0, 30.0, 165.0), FVector(560.0, 180.0, 330.0), FName("Tutorial.Ledge"), 0.0f, 40.0f);

    const FTransform MirrorAt(FRotator(0.0, 90.0, 0.0).Quaternion(), FVector(0.0, -53.0, 0.0));
    // Spawned deferred so that the sizes, hit zone and capture distances are in place before
    // FinishSpawning completes the actor. New settings belong before that call; the door and the
    // ladders follow the same order.
    if (AMorvekPropMirror* Spawned = SpawnDeferred<AMorvekPropMirror>(World, MirrorAt))
    {
        Spawned->GlassWidth = 150.0f;
        Spawned->GlassHeight = 300.0f;
        Spawned->GlassBottom = 50.0f;
        Spawned->FrameThickness = 36.0f;
        Spawned->FrameColor = FLinearColor(2.7f, 1.85f, 0.45f, 1.0f);
        Spawned->bArchedTop = true;
        Spawned->bOnFeet = true;
        Spawned->FootReach = 34.0f;
        Spawned->FrameTexture = "floral_jacquard/floral_jacquard_diff_2k";
        Spawned->FrameTextureTile = 64.0f;
        Spawned->FrameRoughness = 0.3f;
        Spawned->StrikeCue = FName("world_mirror_crack");
        Spawned->HitZoneExtent = FVector(20.0, 60.0, 75.0);
        Spawned->HitZoneCenter = FVector(20.0, 0.0, LensHeight);
        Spawned->bShowSlashOnStrike = true;
        Spawned->MaxCaptureDistance = 100000.0f;
        Spawned->FullRateDistance = 100000.0f;
        Spawned->FinishSpawning(MirrorAt);
        Mirror = Spawned;
    }

    // The hint's four bars leave an opening of 122 by 152. Read as half sizes, the mirror's hit
    // zone is 120 by 150 around the same LensHeight, so the frame surrounds it by 1 cm on each
    // side. Change the two together. The frame starts hidden and is kept in Hint.
    if (AMorvekPropActor* Frame = SpawnPropActor(World, FVector(0.0, -43.0, LensHeight), FRotator(0.0, 0.0, 0.0)))
    {
        const FLinearColor Cyan(0.5f, 0.95f, 1.0f, 1.0f);
        for (const double Z : {78.0, -78.0})
            Frame->AddBox(FVector(0.0, 0.0, Z), FVector(126.0, 2.0, 4.0), Cyan, false);
        for (const double X : {63.0, -63.0})
            Frame->AddBox(FVector(X, 0.0, 0.0), FVector(4.0, 2.0, 160.0), Cyan, false);
        Frame->SetPartsLighting(true, false, false, false);
        Frame->SetActorHiddenInGame(true);
        Hint = Frame;
    }

    const FTransform DoorAt(FRotator(0.0, 90.0, 0.0).Quaternion(), FVector(600.0, -52.0, 330.0));
    if (AMorvekPropDoor* Spawned = SpawnDeferred<AMorvekPropDoor>(World, DoorAt))
    {
        Spawned->TargetScene = NextScene;
        Spawned->SignSize = 30.0f;
        Spawned->FinishSpawning(DoorAt);
        Door = Spawned;
    }
}

void AMorvekTutorialScene::BuildIsland(UWorld* World)
{
    // Theta is the angle between the view axis and the line at BarEdge of the half picture. With a
    // tangent of 0.5 and a BarEdge of 0.8, for example, the line's slope is 0.4 and Theta about
    // 21.8 degrees.
    const double Theta = std::atan(double(LensTanHalfFOV) * BarEdge);
    const double S = std::sin(Theta), C = std::cos(Theta), D = LensDistance;
    // The point T cm from the lens along the edge line on the -X side, moved 135 outwards at a
    // right angle to it. The pier is 240 wide, so its inner side stays 15 outside the picture line
    // along its whole length.
    auto Pier = [&](double T) { return FVector(-135.0 * C - T * S, D + 135.0 * S - T * C, 0.0); };
    // The same on the +X side with an offset of 87. With half the deck's width of 150 taken off,
    // 12 remain between the line and the deck.
    auto Catwalk = [&](double T) { return FVector(87.0 * C + T * S, D + 87.0 * S - T * C, 0.0); };
    auto At = [](FVector P, double Z) {
        P.Z = Z;
        return P;
    };

    SpawnForestBlock(World, FVector(0.0, D + 100.0, -160.0), FVector(840.0, 700.0, 320.0), FName("Tutorial.Island"), 0.0f, 46.0f);
    // Centred at 1107.5 and 1615 long, the pier runs from T = 300 to T = 1915. The yaw comes from
    // its direction (-S, -C), so it follows the edge line whatever the lens values are.
    SpawnForestBlock(World, At(Pier(1107.5), -160.0), FVector(1615.0, 240.0, 320.0), FName("Tutorial.Pier"),
                     float(std::atan2(-C, -S) * 180.0 / PI), 46.0f);

    // The route is in walking order: stage, far end of the pier, near end, island, then the foot
    // of the first ladder. 1895 and 320 lie inside the pier's ends, 20 and 20 from them.
    WalkRoute.push_back(FVector(Pier(1895.0).X, 70.0, 92.0));
    WalkRoute.push_back(At(Pier(1895.0), 92.0));
    WalkRoute.push_back(At(Pier(320.0), 92.0));
    WalkRoute.push_back(FVector(-270.0, D + 60.0, 92.0));

    for (const int32 I : {-1, 1})
    {
        const FRotator Rotation(0.0, 90.0 + I * LadderToeInDegrees, 0.0);
        const FVector F = Rotation.Vector();
        const FVector Location(I * LensTanHalfFOV * LadderDistance * BarEdge - 3.0 * F.X + 36.0 * I * F.Y,
                               D - LadderDistance - 3.0 * F.Y - 36.0 * I * F.X, 0.0);
        const FTransform LadderAt(Rotation.Quaternion(), Location);
        AMorvekPropLadder* Ladder = SpawnDeferred<AMorvekPropLadder>(World, LadderAt);
        if (Ladder)
        {
            Ladder->VisualSlot = FName("Tutorial.Ladder");
            Ladder->Height = 300.0f;
            Ladder->Width = 72.0f;
            Ladder->RailDepth = 6.0f;
            Ladder->Color = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
            Ladder->FinishSpawning(LadderAt);
            const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);
            BarTrunks.push_back(Ladder->AddCylinder(FVector(-52.0, -14.0 * I, 140.0), 96.0f, 280.0f, Black,
                                                    FRotator(0.0, 0.0, 0.0), true));
            BarTrunks.push_back(Ladder->AddCylinder(FVector(-20.0, -90.0 * I, 620.0), 84.0f, 1240.0f, Black,
                                                    FRotator(0.0, 0.0, 0.0), true));
        }
        // Null is stored too, so index 0 stays the -X ladder and index 1 the +X ladder.
        Ladders.push_back(Ladder);
    }
    // If the first ladder failed to spawn, the route ends on the island.
    if (AMorvekPropLadder* First = Ladders.empty() ? nullptr : Ladders.front().Get())
        WalkRoute.push_back(First->GetMountPoint() + First->GetActorForwardVector() * 8.0 + FVector(0.0, 0.0, 92.0));

    const FLinearColor Boards = Steel;
    // The landing's centre at 290 with a thickness of 20 puts its top at 300, equal to the
    // ladder's Height and to the top of the catwalk. The climb and the walk meet without a step
    // only while all three agree.
    if (AMorvekPropActor* Landing = SpawnPropActor(World, FVector(5.0, D - LadderDistance - 52.5, 290.0), FRotator(0.0, 0.0, 0.0)))
    {
        Landing->AddBox(FVector::ZeroVector, FVector(310.0, 115.0, 20.0), Boards, true);
        Landing->bSlotMeshWearsPartsLook = true;
        Landing->SetVisualSlot(FName("Tutorial.Catwalk.Landing"));
        Landing->SetPartsLighting(true, false, false, false);
        Surface(Landing, DarkWood, 170.0f, RigTint, 0.65f);
    }
    if (AMorvekPropActor* Walk = SpawnPropActor(World, At(Catwalk(620.0), 290.0),
                                                FRotator(0.0, std::atan2(-C, S) * 180.0 / PI, 0.0)))
    {
        Walk->AddBox(FVector::ZeroVector, FVector(920.0, 150.0, 20.0), Boards, true);
        Walk->bSlotMeshWearsPartsLook = true;
        Walk->SetVisualSlot(FName("Tutorial.Catwalk"));
        Walk->SetPartsLighting(true, false, false, false);
        Surface(Walk, DarkWood, 170.0f, RigTint, 0.65f);
    }

    if (AMorvekPropActor* Posts = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)))
    {
        // Distances along the catwalk, which runs from T = 160 to T = 1080, so all five post pairs
        // stand under the deck. Posts sit 60 to each side of the centre line, within the half
        // width of 75, and end at 280, the deck's underside.
        const double Stations[] = {230.0, 435.0, 640.0, 845.0, 1050.0};
        const FVector Across(C, S, 0.0);
        for (int32 K = 0; K < 5; ++K)
        {
            for (const int32 J : {-1, 1})
            {
                const FVector Foot = Catwalk(Stations[K]) + Across * (60.0 * J);
                Posts->AddBeam(At(Foot, -150.0), At(Foot, 280.0), 10.0f, Steel, false);
                if (K > 0)
                {
                    const FVector Prev = Catwalk(Stations[K - 1]) + Across * (60.0 * J);
                    // Braces need the station before, hence K > 0. One side climbs from 60 to 240
                    // while the other drops from 240 to 60, so the two rows cross when seen from
                    // the side.
                    const double Z0 = J < 0 ? 60.0 : 240.0, Z1 = J < 0 ? 240.0 : 60.0;
                    Posts->AddBeam(At(Prev, Z0), At(Foot, Z1), 6.0f, Steel, false);
                }
            }
            const FVector L = Catwalk(Stations[K]) - Across * 60.0, R = Catwalk(Stations[K]) + Across * 60.0;
            Posts->AddBeam(At(L, 268.0), At(R, 268.0), 8.0f, Steel, false);
            Posts->AddBeam(At(L, 150.0), At(R, 150.0), 6.0f, Steel, false);
        }
        Posts->SetPartsLighting(true, false, false, false);
        Surface(Posts, DarkWood, 110.0f, RigTint, 0.7f);
    }

    LandingPoint = FVector(-60.0, D - LadderDistance - 52.5, 392.0);
    JumpFrom.push_back(LandingPoint);
    // The jump moves 65 along X and 42 along Y and ends on the same landing, 25 and 15.5 inside
    // its edges.
    JumpTo.push_back(FVector(-125.0, D - LadderDistance - 94.5, 392.0));

    if (AMorvekPropActor* Stump = SpawnPropActor(World, FVector(0.0, D + 40.0, 0.0), FRotator(0.0, 0.0, 0.0)))
    {
        Stump->AddCylinder(FVector(0.0, 0.0, 61.0), 56.0f, 122.0f, Earth, FRotator(0.0, 0.0, 0.0), true);
        for (int32 K = 0; K < 5; ++K)
        {
            // Five roots 72 degrees apart, turned by 20, each running from radius 20 at height 30
            // down to radius 58 near the ground.
            const double A = Radians(72.0 * K + 20.0);
            Stump->AddBeam(FVector(20.0 * std::cos(A), 20.0 * std::sin(A), 30.0),
                           FVector(58.0 * std::cos(A), 58.0 * std::sin(A), 2.0), 11.0f, Earth, false);
        }
        Surface(Stump, TEXT("file:UI/TutorialForest/bark.png"), 110.0f, FLinearColor(1.7f, 1.6f, 1.5f, 1.0f), 0.9f);
        // When the forest mesh is there, the simple shapes are hidden and not destroyed: hiding
        // only stops the drawing and leaves the components in place.
        if (AddForestMesh(FName("Forest.Trunk"), FVector::ZeroVector, FRotator(0.0, 40.0, 0.0), FVector(2.7, 2.7, 1.2775), Stump))
            for (UStaticMeshComponent* Part : Stump->Parts)
                if (Part)
                    Part->SetHiddenInGame(true);
        // The cut face comes after the hiding loop so that it stays visible. If no card can be
        // made, a flat cylinder takes its place and is taken off Parts, so later passes over that
        // list leave it alone.
        if (!Stump->AddGlowCard(FVector(0.0, 0.0, 122.6), FVector2D(50.0, 50.0), FLinearColor(0.75f, 0.58f, 0.36f, 1.0f), 0.18f,
                                1.0f, true, false))
        {
            UStaticMeshComponent* Top = Stump->AddCylinder(FVector(0.0, 0.0, 122.5), 50.0f, 1.0f, FLinearColor(0.55f, 0.42f, 0.27f, 1.0f));
            std::erase(Stump->Parts, Top);
        }
    }

    // The screen stands 58 beyond the crane offset, measured from the lens. Its sheet spans X -270
    // to 270 and Z 40 to 460; the beams at 274 and 464 are 8 thick, so they border it edge to
    // edge.
    if (AMorvekPropActor* Flat = SpawnPropActor(World, FVector(0.0, D + CraneOffset.Y + 58.0, 0.0), FRotator(0.0, 0.0, 0.0)))
    {
        UStaticMeshComponent* Sheet = Flat->AddBox(FVector(0.0, 0.0, 250.0), FVector(540.0, 3.0, 420.0),
                                                   FLinearColor(0.6f, 0.68f, 0.55f, 1.0f), false);
        Sheet->SetCastShadow(false);
        if (UMaterialInstanceDynamic* Material = MakeSurfaceMaterial(Flat, TEXT("shell_floor_01/shell_floor_01_diff_2k"), 9000.0f,
                                                                     FLinearColor(0.62f, 0.72f, 0.58f, 1.0f), 0.95f, 0.8f))
            Sheet->SetMaterial(0, Material);
        for (const double X : {-274.0, 274.0})
        {
            Flat->AddBeam(FVector(X, 4.0, 0.0), FVector(X, 4.0, 468.0), 8.0f, Steel, false);
            Flat->AddBeam(FVector(X, -4.0, 200.0), FVector(X, -120.0, 0.0), 6.0f, Steel, false);
        }
        Flat->AddBeam(FVector(-274.0, 4.0, 464.0), FVector(274.0, 4.0, 464.0), 8.0f, Steel, false);
    }

    BuildTripod(World);
}

// Local +X points along world -Y, towards the mirror, and local X 0 is the lens distance. The body
// hangs behind that: its barrel's front ends at -67.5 + 61.5 = -6. If the actor cannot be spawned,
// the tripod, its head and its lamps all stay unset.
void AMorvekTutorialScene::BuildTripod(UWorld* World)
{
    const double D = LensDistance, H = LensHeight;
    const FRotator Facing(0.0, -90.0, 0.0);
    AMorvekPropActor* Camera = SpawnPropActor(World, FVector(0.0, D, 0.0), Facing);
    if (!Camera)
        return;
    Tripod = Camera;
    const FVector Head(-67.5, 0.0, H);
    // The three legs meet at H - 46. The cylinder below them in the code fills H - 46 to H - 30,
    // which is the underside of the camera box.
    for (const FVector& Foot : {FVector(22.0, 0.0, 0.0), FVector(-155.0, 62.0, 0.0), FVector(-155.0, -62.0, 0.0)})
        AddStrut(Camera, Foot, FVector(-67.5, 0.0, H - 46.0), 7.0f, TripodGrey);
    Camera->AddCylinder(FVector(-67.5, 0.0, H - 38.0), 14.0f, 16.0f, TripodGrey);

    // Parts given this pivot use coordinates relative to the head and turn with it. The lights and
    // glow cards below are not given it, so their positions are in the prop's space and carry H
    // themselves.
    USceneComponent* HeadPivot = Camera->AddPivot(Head);
    TripodHead = HeadPivot;
    const FRotator Barrel(90.0, 0.0, 0.0);
    Camera->AddBox(FVector::ZeroVector, FVector(87.0, 48.0, 60.0), FLinearColor(0.45f, 0.42f, 0.36f, 1.0f), false, HeadPivot);
    Camera->AddCylinder(FVector(52.5, 0.0, 0.0), 36.0f, 18.0f, FLinearColor(0.02f, 0.02f, 0.03f, 1.0f), Barrel, false, HeadPivot);
    Camera->AddCylinder(FVector(46.5, 0.0, 0.0), 46.0f, 6.0f, TripodGrey, Barrel, false, HeadPivot);
    for (const double X : {25.5, -25.5})
        Camera->AddCylinder(FVector(X, 0.0, 55.0), 54.0f, 13.0f, TripodGrey, FRotator(0.0, 0.0, 90.0), false, HeadPivot);
    Camera->AddBox(FVector(-12.0, -31.0, 9.0), FVector(42.0, 13.0, 16.0), TripodGrey, false, HeadPivot);
    RecLamp = Camera->AddSphere(FVector(40.5, 18.0, 21.0), FVector(9.0), FLinearColor(1.0f, 0.05f, 0.03f, 1.0f), false, HeadPivot);
    RecLight = Camera->AddPointLight(FVector(-8.0, 23.0, H + 12.0), 0.12f, 40.0f, FLinearColor(1.0f, 0.08f, 0.04f, 1.0f), false);
    // One upright box 190 high, starting at the ground, stands in for the thin legs and the body;
    // it casts no shadow of its own.
    if (UStaticMeshComponent* Blocker = Camera->AddBlocker(FVector(-71.5, 0.0, 95.0), FVector(80.0, 34.0, 190.0)))
        Blocker->SetCastShadow(false);
    const FLinearColor Glint(0.75f, 0.9f, 1.0f, 1.0f);
    Camera->AddGlowCard(FVector(-4.0, -2.0, H + 2.0), FVector2D(10.0, 10.0), Glint, 2.4f, 1.0f, false, true);
    Camera->AddGlowCard(FVector(-4.0, -2.0, H + 2.0), FVector2D(2.2, 27.0), Glint, 1.6f, 0.8f, false, true);
    RecGlow = Camera->AddGlowCard(RecLampSpot, FVector2D(7.0, 7.0), FLinearColor(1.0f, 0.06f, 0.03f, 1.0f), 2.2f, 1.0f, false, true);
    FallenLight = Camera->AddPointLight(FVector(-40.0, -95.0, H), 0.0f, 300.0f, FLinearColor(1.0f, 0.85f, 0.65f, 1.0f), false);
    Camera->SetVisualSlot(FName("Tutorial.TripodCamera"));

    // The reels are a second actor so that their lighting flags can differ from the camera's.
    // Spawned at the same transform, they use the same local coordinates, and the attachment makes
    // them move with the camera.
    if (AMorvekPropActor* Reels = SpawnPropActor(World, Camera->GetActorLocation(), Camera->GetActorRotation()))
    {
        const FRotator Upright(90.0, 0.0, 0.0);
        for (const int32 J : {-1, 1})
        {
            const double Y = 16.5 * J, Z = H + 31.0;
            // Disc, inner disc and hub are stacked towards +X, with front faces at -28, -27.3 and
            // -26.25, so each smaller one shows in front of the larger.
            Reels->AddCylinder(FVector(-30.0, Y, Z), 29.0f, 4.0f, FLinearColor(0.05f, 0.05f, 0.06f, 1.0f), Upright);
            Reels->AddCylinder(FVector(-27.8, Y, Z), 20.0f, 1.0f, FLinearColor(0.22f, 0.13f, 0.07f, 1.0f), Upright);
            Reels->AddCylinder(FVector(-27.0, Y, Z), 6.5f, 1.5f, FLinearColor(0.95f, 0.72f, 0.3f, 1.0f), Upright);
            // Each bar runs through the centre, so three bars at 30, 90 and 150 degrees make six
            // spokes.
            for (int32 K = 0; K < 3; ++K)
                Reels->AddShape(EMorvekPropShape::Cube, FVector(-27.2, Y, Z), FRotator(0.0, 0.0, 30.0 + 60.0 * K),
                                FVector(1.0, 27.0, 2.4), FLinearColor(0.5f, 0.5f, 0.55f, 1.0f), false);
        }
        Reels->SetPartsLighting(true, true, false, false);
        Reels->AttachToActor(Camera, FAttachmentTransformRules::KeepWorldTransform);
    }
}

// Timber supports just outside the walls: the posts at X -927 clear the left wall's outer face at
// -920, and those at 1156 clear the back wall's end at 1150. The lamp bases and glow materials are
// kept in members; a glow is null if its lamp head could not be made.
void AMorvekTutorialScene::BuildRigFrame(UWorld* World)
{
    const double D = LensDistance;
    if (AMorvekPropActor* Frame = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)))
    {
        for (const double Y : {-40.0, 95.0, 235.0})
            Frame->AddBeam(FVector(-927.0, Y, 0.0), FVector(-927.0, Y, 700.0), 9.0f, Steel, false);
        for (const double Z : {20.0, 350.0, 690.0})
            Frame->AddBeam(FVector(-927.0, -55.0, Z), FVector(-927.0, 248.0, Z), 9.0f, Steel, false);
        Frame->AddBeam(FVector(-932.0, -20.0, 470.0), FVector(-1152.0, -20.0, -150.0), 8.0f, Steel, false);
        Frame->AddBeam(FVector(-932.0, 200.0, 470.0), FVector(-1152.0, 200.0, -150.0), 8.0f, Steel, false);
        for (const double Y : {-70.0, -170.0})
            Frame->AddBeam(FVector(1156.0, Y, 0.0), FVector(1156.0, Y, 900.0), 9.0f, Steel, false);
        Frame->AddBeam(FVector(1156.0, -175.0, 450.0), FVector(1156.0, -65.0, 450.0), 9.0f, Steel, false);
        Frame->AddBeam(FVector(1160.0, -120.0, 520.0), FVector(1412.0, -120.0, -150.0), 8.0f, Steel, false);
        Frame->SetPartsLighting(true, false, false, false);
        Surface(Frame, DarkWood, 110.0f, RigTint, 0.7f);
    }
    WorkLampBase = FVector(310.0, D + 270.0, 0.0);
    WorkLampGlow = AddLampStand(World, WorkLampBase, 700.0f, FVector(0.0, D - 60.0, 160.0), 1.0f);
    StageLampBase = FVector(-850.0, 292.0, 0.0);
    StageLampGlow = AddLampStand(World, StageLampBase, 330.0f, FVector(-250.0, 40.0, 120.0), 1.8f);
}

// Builds a stand and a lamp head turned towards AimAt, and returns the material of the head's face
// so that the caller can change it later. Scale sizes the head only. The stand is built even when
// the head fails and null is returned.
UMaterialInstanceDynamic* AMorvekTutorialScene::AddLampStand(UWorld* World, const FVector& Base, float Height,
                                                             const FVector& AimAt, float Scale)
{
    const FVector Top = Base + FVector(0.0, 0.0, Height);
    if (AMorvekPropActor* Stand = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)))
    {
        Stand->AddBeam(Base, Top, 10.0f, Steel, true);
        Stand->AddBeam(Base + FVector(-70.0, 0.0, 4.0), Base + FVector(70.0, 0.0, 4.0), 8.0f, Steel, false);
        Stand->AddBeam(Base + FVector(0.0, 70.0, 4.0), Base + FVector(0.0, -70.0, 4.0), 8.0f, Steel, false);
        Stand->AddBeam(Base + FVector(-60.0, 0.0, 8.0), Base + FVector(0.0, 0.0, 150.0), 6.0f, Steel, false);
        Stand->AddBeam(Base + FVector(60.0, 0.0, 8.0), Base + FVector(0.0, 0.0, 150.0), 6.0f, Steel, false);
        Stand->SetPartsLighting(true, true, false, false);
        Surface(Stand, DarkWood, 110.0f, RigTint, 0.7f);
    }

    // For the work lamp the line is (-310, -330, -540), about 705 long, so the head tips steeply
    // down. An aim point equal to the top would give no direction, and the head then keeps a zero
    // rotation.
    const FVector Aim = (AimAt - Top).GetSafeNormal();
    const FRotator HeadRotation = Aim.IsNearlyZero() ? FRotator(0.0, 0.0, 0.0) : FRotationMatrix::MakeFromX(Aim).Rotator();
    AMorvekPropActor* Head = SpawnPropActor(World, Top, HeadRotation);
    if (!Head)
        return nullptr;
    const double K = Scale;
    const FLinearColor Black(0.03f, 0.03f, 0.035f, 1.0f);
    Head->AddBox(FVector(-6.0, 0.0, 0.0), FVector(34.0 * K, 58.0 * K, 44.0 * K), Black, false);
    // Side mirrors both the height and the tilt, so the two flaps open away from each other.
    for (const int32 Side : {1, -1})
        Head->AddShape(EMorvekPropShape::Cube, FVector(18.0 * K, 0.0, 30.0 * K * Side), FRotator(-35.0 * Side, 0.0, 0.0),
                       FVector(26.0 * K, 54.0 * K, 2.0 * K), Black, false);
    Head->SetPartsLighting(true, true, false, false);
    UStaticMeshComponent* Face = Head->AddBox(FVector(12.0 * K, 0.0, 0.0), FVector(3.0, 50.0 * K, 36.0 * K),
                                              FLinearColor(0.02f, 0.02f, 0.02f, 1.0f), false);
    Face->SetCastShadow(false);
    UMaterialInstanceDynamic* Glow = MakeSurfaceMaterial(Head, TEXT("shell_floor_01/shell_floor_01_diff_2k"), 60.0f,
                                                         FLinearColor(0.05f, 0.045f, 0.04f, 1.0f), 0.4f, 0.0f);
    // Only the face gets this material, so a change to it leaves the black housing as it is.
    if (Glow)
        Face->SetMaterial(0, Glow);
    return Glow;
}
