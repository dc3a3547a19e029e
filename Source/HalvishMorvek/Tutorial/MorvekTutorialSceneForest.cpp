// The tutorial's water course (five platforms over the water in forced perspective, so through the
// lens they read as one row of equal platforms at one height) and its forest dressing. The forest
// is placed from a fixed generator whose draws are taken whether or not a mesh exists, so the set
// is the same with or without the forest meshes.

#include "Tutorial/MorvekTutorialScene.h"

#include "Meshes/MorvekRuntimeMaterials.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropMotes.h"
#include "Props/MorvekPropWater.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Base colour passed to the canopy spheres and tree columns. BuildForest later replaces it with a
// leaf material on the spheres, so there it shows only when that material cannot be made.
const FLinearColor Earth(0.34f, 0.31f, 0.37f, 1.0f);
const FName Trunk("Forest.Trunk");
const FName Bush("Forest.Bush");
const FName Vine("Forest.Vine");
const FName Mushrooms("Forest.Mushrooms");
// Every forest placement follows from this seed and the order of the draws, so changing it
// rearranges the canopy and crowns together.
constexpr uint32 ForestSeed = 1957u;

// A linear congruential step that relies on uint32 wrap-around. With an odd increment and a
// multiplier that leaves 1 when divided by 4, it visits all 2^32 states before repeating, so no
// start value gets stuck.
uint32 NextState(uint32 X)
{
    return 196314165u * X + 907633515u;
}

// The float in [1, 2) whose mantissa is the state's top 23 bits, less 1.
float DrawOf(uint32 X)
{
    // The low nine bits are dropped because they repeat soonest in this kind of generator. For X =
    // 0x80000000 the mantissa is 0x400000, the float is 1.5 and the draw 0.5; the largest draw is
    // 1 - 2^-23, so 1 is never reached.
    const uint32 Bits = 0x3F800000u | (X >> 9);
    float F;
    std::memcpy(&F, &Bits, sizeof(F));
    return F - 1.0f;
}

// Scales the component the mesh hangs from, not the mesh, so anything else attached to that parent
// is scaled as well. A null or unattached mesh is ignored, which lets callers pass a failed
// AddSlotMesh result straight in.
void ScalePivot(UStaticMeshComponent* Mesh, const FVector& Scale)
{
    if (Mesh && Mesh->GetAttachParent())
        Mesh->GetAttachParent()->SetRelativeScale3D(Scale);
}

// Channel 0 stays on whatever the arguments; b1 and b2 switch channels 1 and 2. Forest meshes use
// 0 and 1, course platforms 0 and 2, so a light can reach one group and not the other.
void SetChannels(UStaticMeshComponent* Part, bool b1, bool b2)
{
    if (!Part)
        return;
    Part->SetCastShadow(false);
    Part->SetLightingChannels(true, b1, b2);
}
}

float AMorvekTutorialScene::ForestDraw()
{
    // The state advances before it is read, so ForestDrawAhead(1) equals what the next
    // ForestDraw() returns, and ForestDrawAhead(0) repeats the last draw.
    ForestState = NextState(ForestState);
    return DrawOf(ForestState);
}

float AMorvekTutorialScene::ForestDrawAhead(int32 K) const
{
    uint32 X = ForestState;
    for (int32 I = 0; I < K; ++I)
        X = NextState(X);
    return DrawOf(X);
}

UStaticMeshComponent* AMorvekTutorialScene::AddForestMesh(FName Slot, const FVector& Location, const FRotator& Rotation,
                                                          const FVector& Scale, AMorvekPropActor* Prop, USceneComponent* Parent)
{
    // Without a Prop this depends on TrunkProp, so it yields null before BuildForest has spawned
    // that prop and after it has cleared it. It takes no draws itself, so a failure here cannot
    // shift later placements.
    AMorvekPropActor* On = Prop ? Prop : TrunkProp.Get();
    if (!On)
        return nullptr;
    UStaticMeshComponent* Mesh = On->AddSlotMesh(Slot, Location, Rotation, Parent);
    if (!Mesh)
        return nullptr;
    ScalePivot(Mesh, Scale);
    SetChannels(Mesh, true, false);
    // Only trunks get their own material instance. The colour factors are above 1 to brighten the
    // mesh's base colour; if no instance can be made, the trunk keeps its material.
    if (Slot == Trunk)
        if (UMaterialInstanceDynamic* Material = Mesh->CreateDynamicMaterialInstance(0))
        {
            Material->SetVectorParameterValue(FName("BaseColorFactor"), FLinearColor(6.4f, 4.0f, 2.8f, 1.0f));
            Material->SetScalarParameterValue(FName("RoughnessFactor"), 1.0f);
        }
    return Mesh;
}

void AMorvekTutorialScene::BuildWaterCourse(UWorld* World)
{
    const FTransform WaterAt(FQuat::Identity, FVector(0.0, 1200.0, -220.0));
    if (AMorvekPropWater* Sea = SpawnDeferred<AMorvekPropWater>(World, WaterAt))
    {
        // The settings go in between SpawnDeferred and FinishSpawning so that they are in place
        // when spawning completes. Water is assigned only on success and otherwise keeps its
        // earlier value.
        Sea->VisualSlot = FName("Tutorial.Water");
        Sea->FlowDirection = FVector(0.0, 1.0, 0.0);
        Sea->HazardExtent = FVector(1500.0, 1500.0, 100.0);
        Sea->WaterColor = FLinearColor(0.03f, 0.02f, 0.11f, 1.0f);
        Sea->FoamColor = FLinearColor(0.78f, 0.74f, 0.95f, 1.0f);
        Sea->bArenaSea = true;
        Sea->SeaAmplitude = 0.14f;
        Sea->SeaChop = 0.6f;
        Sea->SeaSlosh = 0.0f;
        Sea->StreakCount = 14;
        Sea->FinishSpawning(WaterAt);
        Water = Sea;
    }

    struct FPlace
    {
        float X, Y;
    };
    // X is where a platform appears on the stage plane, not where it stands; Y is its real depth.
    // The 245 step against a drawn width of 230 leaves an apparent gap of 15, while the real
    // course runs from near the lens towards the stage.
    static constexpr FPlace Places[] = {{-580, 1380}, {-335, 1090}, {-90, 800}, {155, 520}, {400, 250}};
    for (const FPlace& P : Places)
    {
        FVector Landing;
        BuildForestPiece(Landing, World, P.X, 440.0f, P.Y, 150.0f);
        // Stored even when the platform failed to spawn, so an index in JumpTo always matches its
        // place in the course. The list is appended to, never cleared, so a second call would
        // double it.
        JumpTo.push_back(Landing);
    }
    // The last target is past the platforms: 422 is a floor at 330 plus the 92 of a pawn's centre.
    JumpTo.push_back(FVector(560.0, 45.0, 422.0));
}

FVector AMorvekTutorialScene::BuildForestPiece(FVector& OutLanding, UWorld* World, float X, float Top, float Y, float Size)
{
    const double D = LensDistance, H = LensHeight;
    // G is the lens distance of the edge nearer the lens, as a share of the distance to the stage
    // plane; G2 is the same for the far edge. Shrinking X, width and height above the lens by G
    // makes the near edge look full size. For X = 400, Y = 250, Size = 150, G is 0.8375 and the
    // real X is 335.
    const double G = (D - (Y + Size * 0.5)) / D;
    const double G2 = (D - (Y - Size * 0.5)) / D;
    const double T = H + (Top - H) * G;
    // The top's near edge projects to Top and the underside's far edge to Top - 60, so each
    // unclamped platform looks 60 tall. At Y = 250 that gives 226.125 - 191.625 = 34.5 cm. At Y =
    // 1380 it gives only 0.6, so the floor of 8 applies.
    const double Thick = std::max((Top - H) * G - (Top - 60.0 - H) * G2, 8.0);
    OutLanding = FVector(G * X, Y, T + 92.0);

    AMorvekPropActor* Piece = SpawnPropActor(World, FVector(G * X, Y, T - Thick * 0.5), FRotator(0.0, 0.0, 0.0));
    if (!Piece)
        return OutLanding;
    ++PlatformCount;
    Piece->SetActorScale3D(FVector(G));
    // The actor is scaled by G, so local sizes that must stay true in the world are divided by it:
    // depth Size / G comes out as Size again, and HalfTop is the local height of the standing
    // surface. The width of 230 is left undivided and shrinks with distance.
    const double HalfTop = Thick / (2.0 * G);
    const FLinearColor Violet(0.62f, 0.45f, 0.8f, 1.0f);
    UStaticMeshComponent* Body = Piece->AddBox(FVector::ZeroVector, FVector(230.0, Size / G, Thick / G), Violet, true);
    Piece->AddBox(FVector(0.0, 0.0, HalfTop - 3.0), FVector(230.0, Size / G, 6.0), Violet, false);
    // Material and lighting are set while the piece holds only its two boxes. The bush, vines and
    // cords come later and get their channels from SetChannels instead.
    if (UMaterialInstanceDynamic* Panel = MakeTiledPanelMaterial(Piece, TEXT("file:UI/TutorialForest/leaves.png"), 3.0f, 1.0f,
                                                                 FLinearColor(1.2f, 1.35f, 1.05f, 1.0f), 0.9f))
        Piece->SetPartsMaterial(Panel);
    Piece->SetPartsLighting(true, false, true, false);

    auto Mesh = [&](FName Slot, const FVector& At, const FRotator& Rotation, const FVector& Scale,
                    USceneComponent* Parent = nullptr) {
        UStaticMeshComponent* Made = Piece->AddSlotMesh(Slot, At, Rotation, Parent);
        ScalePivot(Made, Scale);
        SetChannels(Made, false, true);
        return Made;
    };
    // The bush is rolled upside down to take the place of the box, which is hidden rather than
    // removed. If either is missing, whatever was built stays visible.
    if (Mesh(Bush, FVector(0.0, 0.0, HalfTop - 5.0), FRotator(0.0, 0.0, 180.0),
             FVector(230.0 * 0.011852, (Size / G) * 0.011333, 1.2648)) &&
        Body)
        Body->SetHiddenInGame(true);

    for (const int32 I : {-1, 1})
    {
        const double VX = 0.36 * 230.0 * I;
        bool bAny = false;
        // |= does not short-circuit, so all three lengths are attempted. They are 267 apart, three
        // times the 89 step that BuildForest uses for unscaled vines, and the plain cord is added
        // only when all three fail.
        for (int32 J = 0; J < 3; ++J)
            bAny |= Mesh(Vine, FVector(VX, 0.0, 267.0 * J + HalfTop - 12.0), FRotator(0.0, 115.0 * J + (I > 0 ? 60.0 : 0.0), 0.0),
                         FVector(3.0)) != nullptr;
        if (!bAny)
        {
            UStaticMeshComponent* Cord = Piece->AddBox(FVector(VX, 0.0, HalfTop + 450.0), FVector(6.0, 6.0, 900.0),
                                                       FLinearColor(0.1f, 0.085f, 0.04f, 1.0f), false);
            SetChannels(Cord, false, true);
        }
    }

    const double Ks[] = {-0.27, 0.3}, Ss[] = {1.7, 1.2};
    for (int32 J = 0; J < 2; ++J)
    {
        // The vine's origin is its lower end, so it is set 95 times its scale below the pivot:
        // 161.5 for scale 1.7. Its upper end then sits near the pivot and it swings from the top.
        // The arguments vary with J and X to keep vines from moving in step.
        USceneComponent* Pivot = Piece->AddPivot(FVector(230.0 * Ks[J], 0.0, HalfTop - 70.0));
        Piece->AddSwing(Pivot, FRotator(4.5, 0.0, 0.0), 5.2f + 1.3f * J, 0.011f * X + 1.9f * J);
        Mesh(Vine, FVector(0.0, 0.0, -95.0 * Ss[J]), FRotator(0.0, 150.0 * J + 70.0, 0.0), FVector(Ss[J]), Pivot);
    }
    Piece->SetVisualSlot(FName("Tutorial.Platform"));
    return OutLanding;
}

// Builds a ball from an upright bush and an upside-down one, moved apart by 0.06 of the height
// each way, around a sphere at 0.78 of the size. The scale factors turn a size in cm into mesh
// scale: a height of 300 gives about 2.21.
void AMorvekTutorialScene::AddBushBall(const FVector& Centre, const FVector& Size)
{
    if (AMorvekPropActor* Canopy = CanopyProp)
        Canopy->AddSphere(Centre, Size * 0.78, Earth, false);
    const FVector Scale(0.011640 * Size.X, 0.011542 * Size.Y, 0.007378 * Size.Z);
    const FVector Lift(0.0, 0.0, 0.06 * Size.Z);
    // Each draw gets its own statement because C++ does not fix the order in which arguments are
    // evaluated. Both are taken even if CanopyProp or the mesh is missing.
    const float Yaw0 = 360.0f * ForestDraw();
    AddForestMesh(Bush, Centre - Lift, FRotator(0.0, Yaw0, 0.0), Scale);
    const float Yaw1 = 360.0f * ForestDraw();
    AddForestMesh(Bush, Centre + Lift, FRotator(0.0, Yaw1, 180.0), Scale);
}

void AMorvekTutorialScene::BuildForest(UWorld* World)
{
    const double D = LensDistance;
    // Reseeding here makes each call lay out the same forest, whatever was drawn before.
    ForestState = ForestSeed;
    TrunkProp = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));

    struct FTrunkRow
    {
        double X, W, Third;
    };
    for (const FTrunkRow& R : {FTrunkRow{-655, 112, 0}, FTrunkRow{-372, 74, 140}, FTrunkRow{262, 124, 250},
                               FTrunkRow{905, 104, 60}, FTrunkRow{-905, 96, 200}})
        AddForestMesh(Trunk, FVector(R.X, -70.0, 0.0), FRotator(0.0, R.Third, 0.0), FVector(0.05 * R.W, 0.018 * R.W, 12.4607));

    if (AMorvekPropActor* Trees = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0)))
    {
        // Third is a distance behind the lens in this table, while in the row above it was a yaw.
        // The yaw here comes from the index.
        const FTrunkRow Rows[] = {{-112, 96, 400}, {128, 112, 385}, {-340, 104, 270}, {428, 90, 130}};
        for (int32 I = 0; I < 4; ++I)
        {
            const FTrunkRow& R = Rows[I];
            UStaticMeshComponent* Made = AddForestMesh(Trunk, FVector(R.X, D + R.Third, 0.0), FRotator(0.0, 77.0 * I, 0.0),
                                                       FVector(0.05 * R.W, 0.05 * R.W, 12.9843));
            UStaticMeshComponent* Column = Trees->AddCylinder(FVector(R.X, D + R.Third, 620.0), float(0.8 * R.W), 1240.0f, Earth,
                                                              FRotator(0.0, 0.0, 0.0), true);
            // The column runs from the ground to 1240 and is hidden only if the trunk mesh was
            // made, so the tree remains visible as a plain cylinder otherwise.
            if (Made && Column)
                Column->SetHiddenInGame(true);
        }
        Trees->SetPartsLighting(true, true, false, false);
        Trees->ApplySurfaceMaterial(TEXT("file:UI/TutorialForest/bark.png"), 150.0f, FLinearColor(1.7f, 1.6f, 1.5f, 1.0f), 0.9f);
    }

    CanopyProp = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    // Twelve clumps, from -1080 to 1010. Each uses 20 draws: six for the clump, two for yaws and
    // six for each of two hanging bushes. Adding or removing one moves everything drawn after it.
    for (double E = -1080.0; E <= 1090.0; E += 190.0)
    {
        const float U1 = ForestDrawAhead(1), U2 = ForestDrawAhead(2), U3 = ForestDrawAhead(3);
        const float U4 = ForestDrawAhead(4), U5 = ForestDrawAhead(5), U6 = ForestDrawAhead(6);
        const FVector Centre(E - 30.0 + 60.0 * U6, -50.0 + 60.0 * U5, 850.0 + 65.0 * U4 + 8.0 * U1);
        if (AMorvekPropActor* Canopy = CanopyProp)
            Canopy->AddSphere(Centre, FVector(257.4 + 78.0 * U3, 163.8 + 54.6 * U2, 195.0 + 62.4 * U1), Earth, false);
        for (int32 K = 0; K < 6; ++K)
            ForestDraw();
        // These are AddBushBall's factors worked out for a size of (330 + 100 U3, 210 + 70 U2, 250
        // + 80 U1): 0.01164 * 330 is 3.8412, and 330 * 0.78 is the sphere's 257.4. Change both
        // places together.
        const FVector Scale(3.8413 + 1.1640 * U3, 2.4239 + 0.8080 * U2, 1.8445 + 0.5903 * U1);
        const FVector Drop(0.0, 0.0, 15.0 + 4.8 * U1);
        const float Yaw0 = 360.0f * ForestDraw();
        AddForestMesh(Bush, Centre - Drop, FRotator(0.0, Yaw0, 0.0), Scale);
        const float Yaw1 = 360.0f * ForestDraw();
        AddForestMesh(Bush, Centre + Drop, FRotator(0.0, Yaw1, 180.0), Scale);
        for (int32 Hanging = 0; Hanging < 2; ++Hanging)
        {
            const float V1 = ForestDrawAhead(1), V2 = ForestDrawAhead(2), V3 = ForestDrawAhead(3);
            const float V4 = ForestDrawAhead(4), V5 = ForestDrawAhead(5), V6 = ForestDrawAhead(6);
            AddForestMesh(Bush, FVector(Centre.X + 190.0 * V6 - 95.0, Centre.Y + 80.0 * V5 - 10.0, 735.0 + 55.0 * V4),
                          FRotator(0.0, 360.0 * V3, 180.0), FVector(1.5 + 0.8 * V1, 1.5 + 0.8 * V1, 0.9 + 0.5 * V2));
            for (int32 K = 0; K < 6; ++K)
                ForestDraw();
        }
    }

    const FVector Crowns[] = {{-160, D - 70, 1230}, {160, D - 70, 1230},  {-112, D + 400, 1240},
                              {128, D + 385, 1250}, {-340, D + 270, 1235}, {428, D + 130, 1245}};
    for (const FVector& Crown : Crowns)
    {
        const FVector Size(480.0 + 120.0 * ForestDrawAhead(3), 480.0 + 120.0 * ForestDrawAhead(2), 300.0 + 80.0 * ForestDrawAhead(1));
        // The three size draws must be consumed before AddBushBall, which takes its own two;
        // otherwise its yaws would reuse the numbers that set the size.
        for (int32 K = 0; K < 3; ++K)
            ForestDraw();
        AddBushBall(Crown, Size);
        for (int32 Extra = 0; Extra < 3; ++Extra)
        {
            const float V1 = ForestDrawAhead(1), V2 = ForestDrawAhead(2), V3 = ForestDrawAhead(3);
            const float V4 = ForestDrawAhead(4), V5 = ForestDrawAhead(5), V6 = ForestDrawAhead(6);
            AddForestMesh(Bush,
                          FVector(Crown.X - 190.0 + 380.0 * V6, Crown.Y - 190.0 + 380.0 * V5, Crown.Z - 150.0 + 60.0 * V4),
                          FRotator(0.0, 360.0 * V3, 180.0), FVector(2.2 + V1, 2.2 + V1, 1.1 + 0.5 * V2));
            for (int32 K = 0; K < 6; ++K)
                ForestDraw();
        }
    }
    // Done after the crowns because AddBushBall adds their spheres to this same prop.
    if (AMorvekPropActor* Canopy = CanopyProp)
    {
        Canopy->SetPartsLighting(true, true, false, false);
        if (UMaterialInstanceDynamic* Leaves = MakeSurfaceMaterial(Canopy, TEXT("file:UI/TutorialForest/leaves.png"), 190.0f,
                                                                   FLinearColor(0.35f, 0.42f, 0.3f, 1.0f), 0.95f, 0.0f))
            Canopy->SetPartsMaterial(Leaves);
    }

    struct FHanging
    {
        double X, Y, Z, L;
    };
    const FHanging Hangings[] = {{-792, -34, 800, 470},      {-545, -30, 790, 250},      {-470, -36, 800, 330},
                                 {-205, -32, 795, 215},      {90, -34, 800, 280},        {372, -30, 790, 235},
                                 {640, -36, 800, 190},       {835, -30, 800, 250},       {-150, D + 330, 1100, 760},
                                 {60, D + 300, 1090, 600},   {-300, D + 180, 1100, 840}, {330, D + 130, 1080, 690}};
    if (AMorvekPropActor* Trunks = TrunkProp)
        for (int32 I = 0; I < 12; ++I)
        {
            const FHanging& H = Hangings[I];
            USceneComponent* Pivot = Trunks->AddPivot(FVector(H.X, H.Y, H.Z));
            Trunks->AddSwing(Pivot, FRotator(2.6 + 0.4 * (I % 3), 0.0, 1.2), 5.5f + 0.7f * (I % 4), 1.7f * I);
            const int32 N = H.L > 420.0 ? 2 : 1;
            // Sizes the vines so their tops reach the pivot. One is 95 long unscaled; two overlap
            // by 6, giving 184. For L = 470, B is about 2.554: the lower starts at -470, the upper
            // at about -242.7 and ends at 0.
            const double B = H.L / (H.L > 420.0 ? 95.0 * N - 6.0 : 95.0 * N);
            for (int32 J = 0; J < N; ++J)
                AddForestMesh(Vine, FVector(0.0, 0.0, 89.0 * J * B - H.L), FRotator(0.0, 140.0 * J + 97.0 * I, 0.0), FVector(B),
                              nullptr, Pivot);
        }

    struct FBushRow
    {
        double X, Yaw, S;
    };
    for (const FBushRow& R : {FBushRow{-860, 20, 1.9}, FBushRow{-742, 95, 1.6}, FBushRow{-528, 200, 2.1}, FBushRow{-430, 310, 1.5},
                              FBushRow{-238, 45, 1.8}, FBushRow{190, 130, 1.6}, FBushRow{356, 250, 2.0}, FBushRow{-628, 170, 1.3},
                              FBushRow{-140, 280, 1.2}})
        AddForestMesh(Bush, FVector(R.X, -88.0, 0.0), FRotator(0.0, R.Yaw, 0.0), FVector(R.S, R.S, 1.08 * R.S));
    // A second row 30 cm nearer the lens, smaller and flattened, in front of the bushes at -88.
    for (const FBushRow& R : {FBushRow{-805, 60, 0.95}, FBushRow{-690, 210, 0.8}, FBushRow{-585, 15, 1.0}, FBushRow{-470, 150, 0.75},
                              FBushRow{-300, 330, 0.9}, FBushRow{-186, 80, 0.7}, FBushRow{150, 240, 0.85}, FBushRow{300, 30, 1.0},
                              FBushRow{410, 190, 0.8}})
        AddForestMesh(Bush, FVector(R.X, -58.0, 0.0), FRotator(0.0, R.Yaw, 0.0), FVector(R.S, 0.7 * R.S, 0.85 * R.S));

    struct FPlaced
    {
        double X, Y, Yaw, S;
    };
    for (const FPlaced& P : {FPlaced{790, -78, 60, 1.5}, FPlaced{930, -40, 200, 1.8}, FPlaced{860, -52, 320, 0.9}})
        AddForestMesh(Bush, FVector(P.X, P.Y, 330.0), FRotator(0.0, P.Yaw, 0.0), FVector(P.S));

    // The Yaw field holds the distance behind the lens here: the first bush stands at Y = 2415
    // with the default lens. Its real yaw is 53 degrees times the index.
    const FBushRow IslandBushes[] = {{-215, 415, 1.9}, {40, 372, 1.2},  {262, 400, 2.0}, {-392, 150, 1.7}, {-385, 372, 1.5},
                                     {392, 240, 1.8},  {385, -180, 1.3}, {-150, 345, 0.9}, {200, 330, 1.0}, {-360, 30, 0.9}};
    for (int32 I = 0; I < 10; ++I)
        AddForestMesh(Bush, FVector(IslandBushes[I].X, D + IslandBushes[I].Yaw, 0.0), FRotator(0.0, 53.0 * I, 0.0),
                      FVector(IslandBushes[I].S));

    // The third number is the scale, not a height; all of these stand at Z = 0. The loop count of
    // 22 must match the table.
    const FVector Caps[] = {{-610, 226, 0.62},   {-170, 232, 0.5},    {318, 228, 0.68},     {-338, -26, 0.55},   {118, -30, 0.5},
                            {-790, 215, 0.45},   {-455, 236, 0.4},    {40, 238, 0.45},      {-700, -30, 0.5},    {-590, -34, 0.42},
                            {-95, -34, 0.4},     {250, -24, 0.6},     {405, -34, 0.45},     {-860, -20, 0.5},    {-250, D - 170, 0.7},
                            {170, D - 205, 0.6}, {-60, D + 300, 0.75}, {300, D + 330, 0.6}, {-300, D + 30, 0.5}, {-180, D + 420, 0.55},
                            {200, D + 60, 0.5},  {-390, D - 120, 0.45}};
    for (int32 I = 0; I < 22; ++I)
        AddForestMesh(Mushrooms, FVector(Caps[I].X, Caps[I].Y, 0.0), FRotator(0.0, 77.0 * I, 0.0), FVector(Caps[I].Z));
    for (const FPlaced& P : {FPlaced{560, 96, 140, 0.6}, FPlaced{700, -30, 20, 0.5}})
        AddForestMesh(Mushrooms, FVector(P.X, P.Y, 330.0), FRotator(0.0, P.Yaw, 0.0), FVector(P.S));

    if (AMorvekPropActor* Shafts = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 90.0, 0.0)))
    {
        struct FShaft
        {
            double X, Y, W, A;
        };
        for (const FShaft& S : {FShaft{-610, 60, 230, 21}, FShaft{-265, 120, 150, 24}, FShaft{95, 30, 200, 19},
                                FShaft{395, 150, 150, 23}, FShaft{700, 40, 170, 20}})
        {
            // The prop is turned a quarter about Z, so world (x, y) is local (y, -x); the lens
            // axis (world Y) is local X, the pivot's roll axis.
            USceneComponent* Pivot = Shafts->AddPivot(FVector(S.Y, -S.X, 440.0), nullptr, FRotator(0.0, 0.0, S.A));
            // The card's own pitch of 90 stands its long side up, and the pivot then leans it by
            // A. Keeping the two rotations on separate components leaves the lean purely about the
            // lens axis.
            if (UStaticMeshComponent* Card = Shafts->AddGlowCard(FVector::ZeroVector, FVector2D(1250.0, S.W),
                                                                 FLinearColor(0.7f, 1.0f, 0.5f, 1.0f), 0.26f, 0.5f, true, true, Pivot))
                Card->SetRelativeRotation(FRotator(90.0, 0.0, 0.0));
        }
    }

    struct FMotes
    {
        FVector At;
        int32 Count;
        FVector Extent;
    };
    for (const FMotes& M : {FMotes{FVector(-60.0, 80.0, 330.0), 130, FVector(820.0, 150.0, 300.0)},
                            FMotes{FVector(0.0, D + 255.0, 300.0), 70, FVector(400.0, 185.0, 270.0)}})
    {
        const FTransform At(FQuat::Identity, M.At);
        if (AMorvekPropMotes* Cloud = SpawnDeferred<AMorvekPropMotes>(World, At))
        {
            Cloud->Count = M.Count;
            Cloud->Extent = M.Extent;
            Cloud->FinishSpawning(At);
        }
    }
    // From here AddForestMesh without a Prop returns null and AddBushBall adds no sphere, though
    // it would still consume draws.
    CanopyProp = nullptr;
    TrunkProp = nullptr;
}
