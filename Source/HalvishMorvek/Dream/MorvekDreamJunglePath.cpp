/*
 * Builds the hidden path between two trees, then decides when it is visible, solid and walkable.
 * Building records positions for the rules and sorts actors into two lists, one for collision and
 * one for visibility. Opening shows the hidden ones, adds water and swaps the scene's camera-side
 * wall for a pen around the way round. From then on a per-tick check compares the view and the
 * player's feet with the path, switches collision, and moves the player between the flat play
 * plane and the real depth of the platforms.
 */
#include "Dream/MorvekDreamJungle.h"

#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekForestKit.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropWater.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double VanishX = 15360.0;      // the X the receding platforms converge on
constexpr double ViewDepth = 18300.0;    // the side camera's distance in front of the play plane
// The pen's far limit in Y; it has to lie beyond the long platform, which ends at 1990.
constexpr double AreaFarY = 2400.0;
const TCHAR* const LadderWood = "dark_wood/dark_wood_diff_2k";
const FName NoWallKick("NoWallKick");

// Leaves the actor unfinished so that the caller can set its properties first; each one must then
// go through Finish. Overlaps don't stop the spawn.
template <class T>
T* SpawnDeferred(UWorld* World, const FVector& Location, float Yaw)
{
    if (!World)
        return nullptr;
    const FTransform At(FRotator(0.0, double(Yaw), 0.0), Location, FVector(1.0, 1.0, 1.0));
    return World->SpawnActorDeferred<T>(T::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
}

void Finish(AActor* Actor)
{
    if (Actor)
        Actor->FinishSpawning(Actor->GetActorTransform());
}

AMorvekPropLadder* SpawnPathLadder(UWorld* World, const FVector& Location, float Yaw, float Height, const FLinearColor& Color)
{
    AMorvekPropLadder* Ladder = SpawnDeferred<AMorvekPropLadder>(World, Location, Yaw);
    if (!Ladder)
        return nullptr;
    // Sizes and colour go in before spawning finishes; lighting and material are applied to the
    // finished ladder.
    Ladder->VisualSlot = FName("Tutorial.Ladder");
    Ladder->Height = Height;
    Ladder->Width = 72.0f;
    Ladder->RailDepth = 6.0f;
    Ladder->Color = Color;
    Finish(Ladder);
    Ladder->SetPartsLighting(false, true, false, false);
    Ladder->ApplySurfaceMaterial(LadderWood, 110.0f, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 0.7f);
    return Ladder;
}

AMorvekPropWater* SpawnDreamWater(UWorld* World, const FVector& Centre, const FRotator& Rotation, const FVector& Extent,
                                  float Margin, const FVector& Flow, float Speed, int32 Streaks)
{
    if (!World)
        return nullptr;
    const FTransform At(Rotation, Centre, FVector(1.0, 1.0, 1.0));
    AMorvekPropWater* Water = World->SpawnActorDeferred<AMorvekPropWater>(AMorvekPropWater::StaticClass(), At, nullptr, nullptr,
                                                                          ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Water)
        return nullptr;
    Water->VisualSlot = FName("Tutorial.Water");
    Water->HazardExtent = Extent;
    // A negative margin keeps the prop's own default; the pool relies on this, while the strip
    // passes 100.
    if (Margin >= 0.0f)
        Water->SurfaceMargin = Margin;
    Water->FlowDirection = Flow;
    Water->FlowSpeed = Speed;
    Water->WaterColor = FLinearColor(0.02f, 0.1f, 0.16f, 1.0f);
    Water->FoamColor = FLinearColor(0.7f, 0.92f, 0.86f, 1.0f);
    Water->StreakCount = Streaks;
    Water->FinishSpawning(At);
    return Water;
}

void AddTagOnce(AActor* Actor, FName Tag)
{
    if (Actor && std::find(Actor->Tags.begin(), Actor->Tags.end(), Tag) == Actor->Tags.end())
        Actor->Tags.push_back(Tag);
}
}

AMorvekPropWater* SpawnDreamWaterPool(UWorld* World, const FVector& Centre, const FRotator& Rotation, const FVector& HalfExtent)
{
    return SpawnDreamWater(World, Centre, Rotation, HalfExtent, -1.0f, FVector(1.0, 0.0, 0.0), 220.0f, 16);
}

AMorvekPropWater* SpawnDreamWaterStrip(UWorld* World, const FVector& Centre, const FRotator& Rotation, float HalfLength)
{
    return SpawnDreamWater(World, Centre, Rotation, FVector(double(HalfLength), 190.0, 60.0), 100.0f, FVector(0.0, 1.0, 0.0),
                           260.0f, 10);
}

// The path list has its collision switched by SetPathCollision, the hidden list waits for
// OpenThreeD. Null is skipped, so a failed spawn needs no check by the caller.
void AMorvekDreamJungle::Track(AActor* Actor, bool bPath, bool bHidden)
{
    if (!Actor)
        return;
    if (bPath)
        PathActors.push_back(Actor);
    if (bHidden)
        HiddenActors.push_back(Actor);
}

void AMorvekDreamJungle::BuildTrick()
{
    const double T = TileCm();
    int32 FreeFirst = 0, FreeLast = 0;
    const int32 R = FindFloorRow(TrickFirstColumn, &FreeFirst);
    const int32 RLast = FindFloorRow(TrickLastColumn, &FreeLast);
    // Both trees need the same floor row and four free rows above the platforms: with a rise of 6,
    // at least 10. Otherwise nothing is built and bTrickBuilt stays false.
    if (R < 0 || RLast != R || TrickPadCount < 2 || TrickFirstColumn >= TrickLastColumn || FreeFirst < TrickRiseTiles + 4 ||
        FreeLast < TrickRiseTiles + 4)
        return;
    UWorld* World = GetWorld();
    bTrickBuilt = true;
    StemClearance = 55.0f;
    BaseZ = float(RowTopZ(R));
    TopZ = BaseZ + float(T * TrickRiseTiles);
    const float Rise = float(T * TrickRiseTiles);
    const double X1 = ColumnCentreX(TrickFirstColumn);
    const double X2 = ColumnCentreX(TrickLastColumn);

    for (int32 Tree = 0; Tree < 2; ++Tree)
    {
        const double X = Tree == 0 ? X1 : X2;
        AMorvekPropActor* Stem = SpawnForestStem(World, FVector(X, 130.0, BaseZ), Rise, 110.0f);
        ShadedTrunks.push_back(Stem);
        Track(Stem, true, true);
        AMorvekPropActor* Trunk = SpawnForestTrunk(World, FVector(X, 240.0, BaseZ - 8.0 * T), 110.0f, 2912.0f,
                                                   Tree == 0 ? 70.0f : 180.0f, false, false);
        ShadedTrunks.push_back(Trunk);
        // Not a path actor, so the collision switched off at the end of BuildTrick isn't turned
        // back on by SetPathCollision.
        Track(Trunk, false, true);
        if (bPathLadders)
        {
            const FVector At = Tree == 0 ? FVector(X - 58.0, 130.0, BaseZ) : FVector(X, 72.0, BaseZ);
            AMorvekPropLadder* Ladder = SpawnPathLadder(World, At, Tree == 0 ? 180.0f : -90.0f, Rise, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
            GlowLadders.push_back(Ladder);
            Track(Ladder, true, true);
        }
        // Stored even when the stem failed to spawn, as the later rules work from positions rather
        // than actors.
        StemTops.push_back(FVector(X, 130.0, TopZ));
    }

    // Vines rise over the free space above the top level.
    const auto VineRise = [&](int32 Column) { return float(T * CountFree(Column, R - TrickRiseTiles, true)); };
    // Pads split the span evenly with 26 cm between them. With 64 cm tiles the trees stand at X
    // 15840 and 16416, so E is 192, the pads sit at 16032 and 16224, and PadHalfWidth is 83.
    const double E = (X2 - X1) / double(TrickPadCount + 1);
    PadHalfWidth = float((E - 26.0) / 2.0);
    for (int32 P = 1; P <= TrickPadCount; ++P)
    {
        const bool bOdd = P % 2 == 1;
        // Pads alternate between the camera's side and the far side of the play plane, so the row
        // is only straight when seen from the side.
        const FVector At(X1 + P * E, bOdd ? 110.0 : -105.0, TopZ);
        AMorvekPropActor* Pad = SpawnVinePlatform(World, At, FVector2D(E - 26.0, 120.0),
                                                  VineRise(int32(std::floor(At.X / T))), 1.0f, bOdd ? -58.0f : 58.0f);
        Track(Pad, true, true);
        Pads.push_back(At);
    }

    RightEnd = float(T * (GridWidth - 1));
    const double G = X2 + 55.0 + 8.0;
    // The walkway starts 8 cm past the second stem's 55 cm half-width. Without room for 150 cm
    // there is no walkway, door or wall, and WalkwayHalfLength stays 0, which later code tests.
    if (RightEnd - G > 150.0)
    {
        WalkwayCentre = FVector((G + RightEnd) / 2.0, 0.0, TopZ);
        WalkwayHalfLength = float((RightEnd - G) / 2.0);
        AMorvekPropActor* Walkway = SpawnVinePlatform(World, WalkwayCentre, FVector2D(RightEnd - G, 260.0),
                                                      VineRise(std::min(TrickLastColumn + 2, GridWidth - 2)), 1.0f, 0.0f);
        Track(Walkway, true, true);
        if (AMorvekPropDoor* Door = SpawnDeferred<AMorvekPropDoor>(World, FVector(RightEnd - 34.0, 0.0, TopZ), 180.0f))
        {
            Door->LightCandelas = 60.0f;
            Finish(Door);
            ExitDoor = Door;
            Track(Door, true, true);
        }
        if (AMorvekPropActor* Wall = SpawnPropActor(World, FVector(RightEnd - 6.0, 0.0, TopZ), FRotator(0.0, 0.0, 0.0)))
        {
            Wall->AddBox(FVector(0.0, 0.0, 230.0), FVector(12.0, 380.0, 460.0), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), false);
            Wall->SetPartsLighting(false, false, false, false);
            Wall->SetActorEnableCollision(false);
            BackingWall = Wall;
            Track(Wall, false, true);
        }
    }

    if (AMorvekPropActor* Slab = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)))
    {
        // An invisible floor level with the pads and centred on Y = 0. It carries a player who is
        // up there in the side view, where the pads' own depths would leave gaps under the play
        // plane; only UpdatePath turns it on.
        Slab->AddBlocker(FVector((X1 - 55.0 + X2 + 55.0) / 2.0, 0.0, TopZ - 15.0), FVector(X2 - X1 + 110.0, 380.0, 30.0));
        Slab->SetActorEnableCollision(false);
        Blocker = Slab;
    }

    // Needs StemTops and Pads filled, and must come before the loops below so that its pieces are
    // tagged and hidden too.
    BuildWayRound();
    if (!bPathLadders)
    {
        for (const TWeakObjectPtr<AActor>& A : PathActors)
            AddTagOnce(A.Get(), NoWallKick);
        AddTagOnce(Blocker.Get(), NoWallKick);
    }
    for (const TWeakObjectPtr<AActor>& A : HiddenActors)
        if (AActor* Actor = A.Get())
        {
            Actor->SetActorHiddenInGame(true);
            Actor->SetActorEnableCollision(false);
        }
    // Matches the collision just switched off, so the first UpdatePath that wants it on sees a
    // difference and acts.
    bPathCollision = false;
}

void AMorvekDreamJungle::BuildWayRound()
{
    if (StemTops.size() < 2 || Pads.size() < 2)
        return;
    UWorld* World = GetWorld();
    bWayRound = true;
    const double X1 = StemTops[0].X;
    const double E = Pads[1].X - Pads[0].X;
    const double Lift = BaseZ + 190.0;
    for (int32 I = 0; I < 5; ++I)
    {
        const double Y = 415.0 + 340.0 * (4 - I);
        // S shrinks each pad's offset from the point (VanishX, Lift) by its nearness to the
        // camera, so from ViewDepth away the five pads look like a level row one E apart, left of
        // the first tree. The first, at Y 1775, has S = 0.903; the last, at Y 415, has 0.977.
        const double S = (ViewDepth - Y) / ViewDepth;
        const FVector At(VanishX + (X1 - (5 - I) * E - VanishX) * S, Y, (TopZ - Lift) * S + Lift);
        // Dividing the depth by S cancels the scale passed along with it, so 240 cm remain.
        AMorvekPropActor* Pad = SpawnVinePlatform(World, At, FVector2D(2.0 * PadHalfWidth, 240.0 / S), 760.0f, float(S), 0.0f);
        // These pads stay visible from the start, so the hiding loop in BuildTrick passes them by
        // and their collision has to go off here.
        if (Pad)
            Pad->SetActorEnableCollision(false);
        FarPads.push_back(Pad);
        FarPadPositions.push_back(At);
        Track(Pad, true, false);
    }

    const FVector First = FarPadPositions[0];
    const double S0 = (ViewDepth - First.Y) / ViewDepth;
    const double H0 = S0 * PadHalfWidth;
    // The ladder tree stands 30 cm clear of the first pad's scaled edge and at the same depth, so
    // its top leads straight onto that pad.
    const FVector P(First.X + H0 + 55.0 + 30.0, 1775.0, BaseZ);
    const double From = P.X - 75.0, To = VanishX + 220.0;
    Track(SpawnVinePlatform(World, FVector((From + To) / 2.0, 1805.0, BaseZ), FVector2D(To - From, 370.0), 300.0f, 1.0f, 0.0f),
          true, true);
    FarStemTop = FVector(P.X, 1775.0, First.Z);
    // The stem ends at the first pad's height, which lies a little below TopZ; the pads then climb
    // slightly towards the first tree.
    const float StemHeight = float(First.Z - BaseZ);
    Track(SpawnForestStem(World, P, StemHeight, 110.0f), true, true);
    AMorvekPropLadder* Ladder =
        SpawnPathLadder(World, FVector(P.X + 58.0, 1775.0, BaseZ), 0.0f, StemHeight, FLinearColor(2.1f, 1.85f, 1.45f, 1.0f));
    FarLadder = Ladder;
    Track(Ladder, true, true);

    for (int32 I = 0; I < 5; ++I)
    {
        // Stones zigzag 65 cm either side of VanishX - 40 and run from Y 368 to about 1444. With a
        // half-size of 92.5 the last one ends some 84 cm short of the long platform, which begins
        // at Y 1620.
        const FVector At(VanishX - 40.0 + (I % 2 == 0 ? -65.0 : 65.0), 368.33334 + 268.83334 * I, BaseZ - 6.0);
        Track(SpawnVinePlatform(World, At, FVector2D(185.0, 185.0), 300.0f, 1.0f, 0.0f), true, true);
        Stones.push_back(At);
    }
    StoneEnd = FVector(Stones.back().X, 1695.0, BaseZ);
    AreaFar = float(AreaFarY);
    // The left limit lies 260 cm beyond whichever reaches further left, the first pad or the long
    // platform.
    AreaLeft = float(std::min(First.X - H0, From) - 260.0);
    AreaRight = float(X1 + 55.0 + 6.0);
}

void AMorvekDreamJungle::OpenThreeD()
{
    if (bOpened)
        return;
    // Set before ApplyReveal, which reads it. Showing the actors doesn't make them solid; the next
    // UpdatePath decides that.
    bOpened = true;
    for (const TWeakObjectPtr<AActor>& A : HiddenActors)
        if (AActor* Actor = A.Get())
            Actor->SetActorHiddenInGame(false);
    if (StemTops.size() >= 2 && !WaterStrip.IsValid())
    {
        const double S = StemTops[0].X + 55.0 + 50.0;
        // With ladders, or without a walkway, the water stops 145 cm before the second tree;
        // otherwise it runs on under the walkway to the right end.
        const double End = bPathLadders || WalkwayHalfLength <= 0.0f ? StemTops[1].X - 55.0 - 90.0 : double(RightEnd);
        const double Half = (End - S) / 2.0;
        if (Half > 60.0)
            WaterStrip = SpawnDreamWaterStrip(GetWorld(), FVector(S + Half, 0.0, BaseZ - 46.0), FRotator(0.0, 0.0, 0.0), float(Half));
    }
    BuildPen();
    // The reveal may be at rest, in which case Tick returns early and the side fill light would
    // not pick up the new state.
    ApplyReveal();
}

void AMorvekDreamJungle::BuildPen()
{
    if (!bWayRound || Pen.IsValid())
        return;
    // These bounds serve when no matching wall is found in the scene.
    double OuterLeft = AreaLeft - 20000.0, OuterRight = AreaRight + 4000.0, WallDepth = 242.0;
    for (AMorvekDreamScene* Found : TActorRange<AMorvekDreamScene>(GetWorld()))
    {
        if (!Found)
            continue;
        for (UStaticMeshComponent* Mesh : Found->GetComponentsByClass<UStaticMeshComponent>())
        {
            // The wall is recognised by its traits: invisible, colliding, more than 100 cm towards
            // the camera and scaled above 50 in X.
            if (!Mesh || Mesh->IsVisible() || !Mesh->IsCollisionEnabled())
                continue;
            const FVector At = Mesh->GetComponentLocation();
            const double ScaleX = Mesh->GetComponentScale().X;
            if (At.Y <= 100.0 || ScaleX <= 50.0)
                continue;
            // The scene's wall on the camera's side of the play plane gives way to the pen.
            Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            // Takes the mesh as 100 cm wide at scale 1, so a scale of 200 reaches 10000 cm to each
            // side of its centre.
            OuterLeft = At.X - 50.0 * ScaleX;
            OuterRight = At.X + 50.0 * ScaleX;
            WallDepth = At.Y;
        }
        break;
    }
    AMorvekPropActor* Walls = SpawnPropActor(GetWorld(), FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    if (!Walls)
        return;
    const double Z = BaseZ + 1000.0, H = 8000.0, L = AreaLeft, R = AreaRight;
    // Two pieces restore the old wall on both sides of the opening from L to R. The next three
    // close the sides and the far end, so the player can step towards the camera only inside the
    // pen.
    Walls->AddBlocker(FVector((OuterLeft + L) / 2.0, WallDepth, Z), FVector(L - OuterLeft, 100.0, H));
    Walls->AddBlocker(FVector((R + OuterRight) / 2.0, WallDepth, Z), FVector(OuterRight - R, 100.0, H));
    Walls->AddBlocker(FVector(L - 50.0, (AreaFarY + WallDepth - 50.0) / 2.0, Z), FVector(100.0, AreaFarY - WallDepth + 50.0, H));
    Walls->AddBlocker(FVector(R + 50.0, (AreaFarY + WallDepth + 50.0) / 2.0, Z), FVector(100.0, AreaFarY - WallDepth - 50.0, H));
    Walls->AddBlocker(FVector((L + R) / 2.0, AreaFarY + 50.0, Z), FVector(R - L + 200.0, 100.0, H));
    AddTagOnce(Walls, NoWallKick);
    // Once set, further calls return early, and ApplyGrowth starts clearing plants from the area.
    Pen = Walls;
    // The pool starts at Y 190, where the strip's half-depth ends, and its top lies 170 cm below
    // the floor.
    WaterFloor = SpawnDreamWaterPool(GetWorld(), FVector((L + R) / 2.0, (AreaFarY + 190.0) / 2.0, BaseZ - 230.0),
                                     FRotator(0.0, 0.0, 0.0), FVector((R - L) / 2.0, (AreaFarY - 190.0) / 2.0, 60.0));
}

void AMorvekDreamJungle::SetPathCollision(bool bCollide)
{
    bPathCollision = bCollide;
    for (const TWeakObjectPtr<AActor>& A : PathActors)
        if (AActor* Actor = A.Get())
            Actor->SetActorEnableCollision(bCollide);
}

// Measures along X to each platform's edge, zero when X is over it; on a tie the first one
// considered wins. With the pads above, X 16130 is 15 cm from the first and 11 cm from the second,
// so the result is -105. With no platforms it returns 0.
double AMorvekDreamJungle::NearestPlatformY(double X) const
{
    double Best = 1e30, Y = 0.0;
    const auto Consider = [&](const FVector& At, double Half) {
        const double D = std::max(std::abs(X - At.X) - Half, 0.0);
        if (D < Best)
        {
            Best = D;
            Y = At.Y;
        }
    };
    for (const FVector& Pad : Pads)
        Consider(Pad, PadHalfWidth);
    for (const FVector& Top : StemTops)
        Consider(Top, StemClearance);
    if (WalkwayHalfLength > 0.0f)
        Consider(WalkwayCentre, WalkwayHalfLength);
    return Y;
}

void AMorvekDreamJungle::TeleportDepth(AMorvekPlayerCharacter* Player, double Y)
{
    FVector At = Player->GetActorLocation();
    At.Y = Y;
    Player->SetActorLocation(At, false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        // The constraint plane has to move along, or movement would hold the player to the old
        // depth.
        if (Move->bConstrainToPlane)
            Move->SetPlaneConstraintOrigin(At);
        Move->Velocity.Y = 0.0;
    }
}

void AMorvekDreamJungle::UpdatePath()
{
    if (!bOpened || Pads.empty())
        return;
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    const FVector At = Player->GetActorLocation();
    double Feet = At.Z;
    // The actor's location is the capsule's centre, so the scaled half-height is taken off to get
    // the feet.
    if (const UCapsuleComponent* Capsule = Player->GetCapsuleComponent())
        Feet -= Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z;
    const bool bSide = AMorvekPlayerCharacter::GetSideViewWeight(this) > 0.5f;
    const double FirstX = StemTops.empty() ? Pads.front().X : StemTops.front().X;
    const double LastX = StemTops.empty() ? Pads.back().X : StemTops.back().X;
    // Reaches 60 cm past the outer edges of the stems, and on the right at least to the level's
    // end, to take in the walkway.
    const bool bNear = At.X > FirstX - 55.0 - 60.0 && At.X < std::max(LastX + 55.0 + 60.0, double(RightEnd));
    const bool bUp = bNear && Feet >= TopZ - 12.0;

    // In 3D the path is always solid. In the side view it is solid only for a player already up
    // there, so one below passes through it.
    const bool bCollide = !bSide || bUp;
    if (!bHintSpoken && bSide && bNear && !bUp && At.X > Pads.front().X)
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        {
            Dialogue->SayLine(this, "Dream", "A walkway, too high. Two trees, too dark. Seen from another side?", 4.0f);
            // Set only when the line could be said, so a missing dialogue subsystem means another
            // attempt next tick.
            bHintSpoken = true;
        }
    if (bCollide != bPathCollision)
        SetPathCollision(bCollide);

    const bool G = bSide && bUp;
    // Everything below runs only on a change, so the player is moved once per switch and keeps
    // free depth movement in between.
    if (G == bUpThereInSideView)
        return;
    bUpThereInSideView = G;
    if (AActor* Slab = Blocker.Get())
        Slab->SetActorEnableCollision(G);
    // Entering the side view puts the player on the play plane over the slab. Leaving it while
    // still up moves them to the nearest platform's depth, since the slab has just gone; a player
    // who dropped off keeps their depth.
    if (G)
        TeleportDepth(Player, 0.0);
    else if (bUp)
        TeleportDepth(Player, NearestPlatformY(At.X));
}

bool AMorvekDreamJungle::IsHidden3D() const
{
    for (const TWeakObjectPtr<AActor>& A : HiddenActors)
        if (const AActor* Actor = A.Get(); Actor && !Actor->IsHidden())
            return false;
    return true;
}

bool AMorvekDreamJungle::IsExitDoorOpened() const
{
    const AMorvekPropDoor* Door = ExitDoor.Get();
    // False as well when the walkway was too short for a door or the door no longer exists.
    return Door && Door->IsOpening();
}
