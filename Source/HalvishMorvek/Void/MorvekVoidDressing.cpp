/*
 * Dresses the void with a star sphere, lanterns, drifting furniture and hanging picture frames.
 * BeginPlay builds the four groups once, and Tick then animates the first three from world time
 * and the player's position, while the frames stay as built. The stars share one instanced mesh
 * and one material; lanterns and drifters are separate prop actors, kept in lists with their
 * lights and their state. A prop that fails to spawn is left out of its list, so list positions
 * needn't match those of the source tables.
 */
#include "Void/MorvekVoidDressing.h"

#include "Audio/MorvekAudio.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/AssetPaths.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Core/FileManager.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/RotationMatrix.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekVoid);

namespace
{
const FName LanternCue("void_lantern_light");
// Serves both as the folder looked up under the content roots and as the prefix of the paths that
// FindFramePictureFiles returns.
const FString FramesFolder("UI/VoidFrames");

struct FDriftRow
{
    const char* Slot;
    FVector Location;
    FRotator Rotation;
    // Bob is the rise and fall in cm to either side of Location, Period the seconds for one full
    // bob, and Spin the yaw in degrees per second. The rows are filled by position, so the order
    // of the fields matters.
    float Bob, Period, Spin;
};
const FDriftRow DriftRows[] = {
    {"Void.Drift.ArmChair", FVector(520, -1650, 70), FRotator(14, 40, -9), 14, 7, 3},
    {"Void.Drift.Bookshelf", FVector(1750, -420, 110), FRotator(-8, 200, 16), 18, 9, 1.6f},
    {"Void.Chair", FVector(-300, -520, 150), FRotator(35, 120, 20), 16, 6, 5},
    {"Void.Drift.Window", FVector(-2050, 250, 90), FRotator(6, 15, -4), 12, 8, 1.2f},
    {"Void.Drift.Curtains", FVector(-2050, 262, 80), FRotator(6, 15, -4), 12, 8, 1.2f},
    {"Void.Drift.Sideboard", FVector(1500, 380, 60), FRotator(-10, 250, 6), 10, 10, 1},
    {"Void.Drift.Vase", FVector(1500, 380, 190), FRotator(20, 0, 30), 18, 5, 8},
    {"Void.Drift.Books", FVector(-1250, -1250, 170), FRotator(-25, 70, 12), 14, 6.5f, 6},
    {"Void.Chair", FVector(2100, -1500, 120), FRotator(-160, 0, 12), 15, 7.5f, 4},
    {"Void.Drift.ArmChair", FVector(700, 2350, 80), FRotator(-12, 300, 14), 14, 8, 2.5f},
    {"Void.Cabinet", FVector(-250, 3050, 60), FRotator(9, 160, -7), 10, 11, 0.8f},
};

// Height is left out, so a prop that floats high above the player counts as near when he is under
// it.
double HorizontalDistance(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// Eases in and out between 0 and 1 and clamps what lies outside: 0.25 gives 0.0625 * 2.5, about
// 0.16, and 0.5 gives 0.5.
float Smooth(float X)
{
    const float U = std::clamp(X, 0.0f, 1.0f);
    return U * U * (3.0f - 2.0f * U);
}
}

MORVEK_IMPLEMENT_STRUCT(FMorvekVoidLantern)
{
    MORVEK_PROPERTY(Prop);
    MORVEK_PROPERTY(Light);
    MORVEK_PROPERTY(Flame);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekVoidDrifter)
{
    MORVEK_PROPERTY(Prop);
    MORVEK_PROPERTY(Light);
}

MORVEK_IMPLEMENT_CLASS(AMorvekVoidDressing, CLASS_None)
{
    MORVEK_PROPERTY(StarCentre);
    MORVEK_PROPERTY(StarRadius);
    MORVEK_PROPERTY(StarCount);
    MORVEK_PROPERTY(ConstellationElevation);
    MORVEK_PROPERTY(ConstellationYaw);
    MORVEK_PROPERTY(LanternSpots);
    MORVEK_PROPERTY(LanternLightDistance);
    MORVEK_PROPERTY(LanternCandelas);
    MORVEK_PROPERTY(DriftLightDistance);
    MORVEK_PROPERTY(DriftCandelas);
    MORVEK_PROPERTY(FrameSpots);
    MORVEK_PROPERTY(FrameYaws);
    MORVEK_PROPERTY(FrameWidth);
    MORVEK_PROPERTY(Stars);
    MORVEK_PROPERTY(StarMaterial);
    MORVEK_PROPERTY(Drifters);
    MORVEK_PROPERTY(Lanterns);
    MORVEK_PROPERTY(FramePictures);
}

AMorvekVoidDressing::AMorvekVoidDressing()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;   // lanterns and drifters run every frame
}

void AMorvekVoidDressing::BeginPlay()
{
    Super::BeginPlay();
    BuildStars();
    BuildLanterns();
    BuildDrifters();
    BuildFrames();
    // Stars is still null when BuildStars gave up early, so the count falls back to 0. FrameCount
    // counts frames that were built, FramePictures the image files that loaded.
    UE_LOG(LogMorvekVoid, Display, "Void dressing built: stars=%d lanterns=%d drifters=%d frames=%d pictures=%d",
           Stars ? Stars->GetInstanceCount() : 0, int32(Lanterns.size()), int32(Drifters.size()), FrameCount,
           int32(FramePictures.size()));
}

// Puts the whole sky into one instanced batch: first StarCount scattered stars, then a
// constellation of five stars and four lines.
void AMorvekVoidDressing::BuildStars()
{
    StarMaterial = MakeVfxMaterial(this, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f, true);
    // Leaving here keeps Stars null. The game runs on without a sky, since BeginPlay and Tick both
    // check their pointers.
    if (!StarMaterial || !PlaneMesh)
        return;
    UInstancedStaticMeshComponent* Batch = NewObject<UInstancedStaticMeshComponent>(this);
    Batch->SetMobility(EComponentMobility::Movable);
    Batch->SetupAttachment(Root);
    Batch->SetStaticMesh(PlaneMesh);
    Batch->SetMaterial(0, StarMaterial);
    // Must match the six-value arrays in AddStar and AddStarLine: colour in three, then alpha,
    // shape and one more value.
    Batch->SetNumCustomDataFloats(6);
    Batch->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Batch->SetCastShadow(false);
    Batch->RegisterComponent();
    // Has to be set before the first AddStar, which does nothing while Stars is null.
    Stars = Batch;

    // The fixed seed gives the same sky on each run.
    FRandomStream Random(2026);
    for (int32 I = 0; I < StarCount; ++I)
    {
        // The six draws are separate statements because C++ doesn't fix the order in which
        // function arguments are evaluated. Adding, dropping or reordering a draw changes the
        // whole sky.
        const float F1 = Random.GetFraction();
        const float F2 = Random.GetFraction();
        const float F3 = Random.GetFraction();
        const float F4 = Random.GetFraction();
        const float F5 = Random.GetFraction();
        const float F6 = Random.GetFraction();
        // The pitch runs from -40 to 86 degrees, and the power of 1.5 crowds the stars towards the
        // low end: F1 = 0.5 gives 126 * 0.354 - 40, about 4.5, so half of them are expected below
        // that.
        const FVector Direction = FRotator(126.0f * std::pow(F1, 1.5f) - 40.0f, 360.0f * F2, 0.0).Vector();
        const float B = 1.2f + 1.4f * F5;
        // F4 moves the tint from bluish (0.65, 0.78, 1) at 0 to warm (1, 0.9, 0.75) at 1, and B
        // then scales it by 1.2 to 2.6.
        const FLinearColor Color((0.65f + 0.35f * F4) * B, (0.78f + 0.12f * F4) * B, (1.0f - 0.25f * F4) * B, 1.0f);
        // Cubing F3 keeps large stars rare: 0.5 gives a size of about 79 in a range of 60 to 210.
        AddStar(Direction, 60.0f + 150.0f * F3 * F3 * F3, Color, 0.4f + 0.6f * F6);
    }

    const FVector D = FRotator(ConstellationElevation, ConstellationYaw, 0.0).Vector();
    // R and U are the sideways and upward axes of the sky as seen along D. An elevation of 90
    // would make D parallel to Z and leave no sideways axis.
    const FVector R = FVector::CrossProduct(FVector(0.0, 0.0, 1.0), D).GetSafeNormal();
    const FVector U = FVector::CrossProduct(D, R);
    // One unit of A or Bv is a shift of 0.075, about 4.3 degrees across the sky. Normalising puts
    // the point back on the unit sphere, as AddStar needs.
    auto Point = [&](double A, double Bv) { return (D + (R * A + U * Bv) * 0.075).GetSafeNormal(); };
    const FVector P[5] = {Point(-0.9, -1.0), Point(0.0, 0.0), Point(0.1, 0.75), Point(0.25, 2.0), Point(1.3, -1.5)};
    for (const FVector& Star : P)
        AddStar(Star, 300.0f, FLinearColor(3.0f, 2.64f, 1.8f, 1.0f), 1.0f);
    const FLinearColor LineColor(0.55f, 0.68f, 1.0f, 1.0f);
    // P[1] is the hub: one chain runs through points 0, 1, 2 and 3, and point 4 branches off it.
    AddStarLine(P[0], P[1], 34.0f, LineColor, 0.3f);
    AddStarLine(P[1], P[2], 34.0f, LineColor, 0.3f);
    AddStarLine(P[2], P[3], 34.0f, LineColor, 0.3f);
    AddStarLine(P[1], P[4], 34.0f, LineColor, 0.3f);
}

// Direction must have unit length, or the star leaves the sphere of StarRadius. The card's Z axis
// points back at the centre, so its front is seen from inside.
void AMorvekVoidDressing::AddStar(const FVector& Direction, float Size, const FLinearColor& Color, float Alpha)
{
    if (!Stars)
        return;
    const FQuat Facing = FRotationMatrix::MakeFromZ(-Direction).ToQuat();
    const FVector At = StarCentre + Direction * double(StarRadius);
    // Dividing by 100 treats the plane as 100 cm wide: a size of 300 becomes a scale of 3.
    const int32 Index = Stars->AddInstance(FTransform(Facing, At, FVector(Size / 100.0, Size / 100.0, 1.0)), true);
    const float Custom[6] = {Color.R, Color.G, Color.B, Alpha, 0.0f, 0.3f};
    Stars->SetCustomData(Index, Custom);
}

// Lays a card along the straight chord between two unit directions, so its middle sits slightly
// inside the sphere. From + To is at right angles to To - From when both have the same length, so
// the card can run along the chord and face the centre at once.
void AMorvekVoidDressing::AddStarLine(const FVector& From, const FVector& To, float Width, const FLinearColor& Color, float Alpha)
{
    if (!Stars)
        return;
    const FVector M = (From + To).GetSafeNormal();
    const FVector Delta = (To - From) * double(StarRadius);
    const FQuat Facing = FRotationMatrix::MakeFromXZ(Delta, -M).ToQuat();
    // Half the sum of the two end points is the chord's midpoint; the card's length, taken from
    // Delta, then reaches both stars' centres.
    const FVector At = StarCentre + (From + To) * (double(StarRadius) / 2.0);
    const int32 Index = Stars->AddInstance(FTransform(Facing, At, FVector(Delta.Size() / 100.0, Width / 100.0, 1.0)), true);
    const float Custom[6] = {Color.R, Color.G, Color.B, Alpha, 4.0f, 0.3f};   // shape 4: a streak
    Stars->SetCustomData(Index, Custom);
}

void AMorvekVoidDressing::BuildLanterns()
{
    const FLinearColor FlameColor(1.0f, 0.72f, 0.38f, 1.0f);
    for (const FVector& Spot : LanternSpots)
    {
        AMorvekPropActor* Prop = SpawnPropActor(GetWorld(), Spot, FRotator(0.0, 0.0, 0.0));
        if (!Prop)
            continue;
        Prop->AddBox(FVector(0.0, 0.0, 3.0), FVector(22.0, 22.0, 6.0), FLinearColor(0.1f, 0.08f, 0.05f, 1.0f), false);
        Prop->AddBox(FVector(0.0, 0.0, 55.0), FVector(22.0, 22.0, 6.0), FLinearColor(0.1f, 0.08f, 0.05f, 1.0f), false);
        Prop->AddBox(FVector(0.0, 0.0, 30.0), FVector(16.0, 16.0, 44.0), FLinearColor(0.25f, 0.2f, 0.12f, 1.0f), false);
        Prop->SetVisualSlot(FName("Void.Lantern"));
        FMorvekVoidLantern Lantern;
        Lantern.Prop = Prop;
        // The light starts at intensity 0 and hidden; Tick shows it when the player first comes
        // near and then raises it.
        Lantern.Light = Prop->AddPointLight(FVector(0.0, 0.0, 46.0), 0.0f, 460.0f, FlameColor, false);
        if (UPointLightComponent* Light = Lantern.Light)
            Light->SetVisibility(false);
        Lantern.Flame = Prop->AddGlowCard(FVector(0.0, 0.0, 34.0), FVector2D(46.0, 54.0), FlameColor, 2.2f, 1.0f, false, true);
        if (UStaticMeshComponent* Flame = Lantern.Flame)
            Flame->SetVisibility(false);
        // The list takes a copy, so the light and flame have to be stored in Lantern before this.
        Lanterns.push_back(Lantern);
    }
}

// Spawns one prop for each row and stores its resting pose, from which Tick works out the motion.
void AMorvekVoidDressing::BuildDrifters()
{
    FRandomStream Random(77);
    for (const FDriftRow& Row : DriftRows)
    {
        AMorvekPropActor* Prop = SpawnPropActor(GetWorld(), Row.Location, Row.Rotation);
        if (!Prop)
            continue;
        Prop->SetVisualSlot(FName(Row.Slot));
        FMorvekVoidDrifter Drifter;
        Drifter.Prop = Prop;
        Drifter.Light = Prop->AddPointLight(FVector(90.0, 0.0, 130.0), 0.0f, 700.0f, FLinearColor(1.0f, 0.82f, 0.62f, 1.0f), false);
        if (UPointLightComponent* Light = Drifter.Light)
            Light->SetVisibility(false);
        // An offset of up to 10 seconds keeps props with equal periods from bobbing in step. It is
        // drawn after the spawn check, so a failed spawn or an inserted row shifts the phases of
        // those that follow.
        Drifter.Phase = 10.0f * Random.GetFraction();
        Drifter.BaseLocation = Row.Location;
        Drifter.BaseRotation = Row.Rotation;
        Drifter.BobAmplitude = Row.Bob;
        Drifter.BobPeriod = Row.Period;
        Drifter.SpinRate = Row.Spin;
        Drifters.push_back(Drifter);
    }
}

// Collects the png names from all content roots and returns them sorted, as paths like
// UI/VoidFrames/a.png. A missing folder is skipped, and with no pictures the list is empty.
std::vector<FString> AMorvekVoidDressing::FindFramePictureFiles()
{
    std::vector<FString> Names;
    for (const FString& Root : FAssetPaths::GetContentRoots())
    {
        const FString Dir = FAssetPaths::FindContentDirectory(Root, FramesFolder);
        if (Dir.empty())
            continue;
        IFileManager::Get().IterateDirectory(Dir, [&](const FString& Path, bool bIsDirectory) {
            const FString Name = FPaths::GetCleanFilename(Path);
            if (bIsDirectory || !Str::EqualsIgnoreCase(FPaths::GetExtension(Name), "png"))
                return true;
            // A name found under several roots, in whatever case, is listed once, with the
            // spelling met first.
            const bool bSeen = std::any_of(Names.begin(), Names.end(), [&](const FString& Known) { return Str::EqualsIgnoreCase(Known, Name); });
            if (!bSeen)
                Names.push_back(Name);
            return true;
        });
    }
    // Sorting makes the order independent of the directory listing, and BuildFrames hands out
    // pictures by that order.
    std::sort(Names.begin(), Names.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
    for (FString& Name : Names)
        Name = FramesFolder + "/" + Name;
    return Names;
}

void AMorvekVoidDressing::BuildFrames()
{
    for (const FString& File : FindFramePictureFiles())
    {
        // Unreadable files are dropped here, so the frames share just the pictures that loaded.
        if (UTexture2D* Picture = LoadFileTexture(File))
            FramePictures.push_back(Picture);
        else
            UE_LOG(LogMorvekVoid, Warning, "Void frame picture %s could not be read; skipped", File.c_str());
    }

    const double W = FrameWidth;
    // A 16 to 9 picture: a width of 160 gives a height of 90.
    const double H = 0.5625 * W;
    const FLinearColor Gilt(1.6f, 1.15f, 0.5f, 1.0f);
    for (size_t I = 0; I < FrameSpots.size(); ++I)
    {
        // A spot without a matching yaw faces 0 instead of reading past the end of FrameYaws.
        const float Yaw = I < FrameYaws.size() ? FrameYaws[I] : 0.0f;
        const FVector P = FrameSpots[I] + FVector(0.0, 0.0, 115.0);
        const FRotator Turn(0.0, Yaw, 0.0);
        // Picture and frame are two actors at the same pose, so the frame's material call leaves
        // the picture alone, and either one can fail to spawn without the other.
        if (AMorvekPropActor* Picture = SpawnPropActor(GetWorld(), P, Turn))
            if (UStaticMeshComponent* Panel = Picture->AddBox(FVector(0.0, 0.0, H / 2.0), FVector(1.5, W, H), FLinearColor(0.02f, 0.02f, 0.03f, 1.0f), false))
            {
                Panel->SetCastShadow(false);
                // Pictures repeat when there are more spots than files: with 2 pictures, spot 3
                // shows number 1. The empty check also avoids a modulo by zero.
                UTexture2D* Shown = FramePictures.empty() ? nullptr : FramePictures[I % FramePictures.size()].Get();
                if (UMaterialInstanceDynamic* Material = MakePanelMaterial(Picture, Shown, 0.6f))
                    Panel->SetMaterial(0, Material);
            }
        AMorvekPropActor* Frame = SpawnPropActor(GetWorld(), P, Turn);
        if (!Frame)
            continue;
        ++FrameCount;
        Frame->AddBox(FVector(-3.0, 0.0, H / 2.0), FVector(3.0, W + 11.0, H + 11.0), Gilt, false);
        // The bottom and top bars are W + 22 wide and so cover the corners; the side bars are just
        // H high and fit between them without overlap.
        Frame->AddBox(FVector(1.0, 0.0, -5.5), FVector(9.0, W + 22.0, 11.0), Gilt, false);
        Frame->AddBox(FVector(1.0, 0.0, H + 5.5), FVector(9.0, W + 22.0, 11.0), Gilt, false);
        Frame->AddBox(FVector(1.0, -(W / 2.0 + 5.5), H / 2.0), FVector(9.0, 11.0, H), Gilt, false);
        Frame->AddBox(FVector(1.0, W / 2.0 + 5.5, H / 2.0), FVector(9.0, 11.0, H), Gilt, false);
        // Called before the wires are added, when the frame holds just its five gilt boxes.
        Frame->ApplySurfaceMaterial(TEXT("dark_wood/dark_wood_diff_2k"), 120.0f, Gilt, 0.4f);
        // The wires are 900 long and centred at H + 461, so they start at H + 11, the upper edge
        // of the top bar.
        for (const double Side : {-0.36, 0.36})
            if (UStaticMeshComponent* Wire = Frame->AddBox(FVector(0.0, Side * W, H + 461.0), FVector(1.5, 1.5, 900.0),
                                                           FLinearColor(0.02f, 0.02f, 0.025f, 1.0f), false))
                Wire->SetCastShadow(false);
    }
}

void AMorvekVoidDressing::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    const float T = float(World->GetTimeSeconds());
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    // Without a player the position is put absurdly far away, so no lantern lights and the
    // drifters' lights fade out.
    const FVector At = Player ? Player->GetActorLocation() : FVector(1e9, 1e9, 0.0);

    // The whole sky shimmers together between 0.93 and 1.07, about once in 4.8 seconds.
    if (UMaterialInstanceDynamic* Material = StarMaterial)
        Material->SetScalarParameterValue("Intensity", 1.0f + 0.07f * std::sin(1.3f * T));

    for (FMorvekVoidLantern& Lantern : Lanterns)
    {
        AMorvekPropActor* Prop = Lantern.Prop;
        if (!Prop)
            continue;
        // Works as a latch: Tick never clears bLit, so the cue plays once per lantern and the
        // lantern stays lit after the player leaves.
        if (!Lantern.bLit && HorizontalDistance(Prop->GetActorLocation(), At) <= LanternLightDistance)
        {
            Lantern.bLit = true;
            if (UPointLightComponent* Light = Lantern.Light)
                Light->SetVisibility(true);
            if (UStaticMeshComponent* Flame = Lantern.Flame)
                Flame->SetVisibility(true);
            if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
                Audio->PlayCueAtLocation(this, LanternCue, Prop->GetActorLocation());
        }
        if (!Lantern.bLit)
            continue;
        // The light takes 0.6 seconds to reach full level, while the flame card shows at once.
        Lantern.Level = std::min(1.0f, Lantern.Level + DeltaSeconds / 0.6f);
        if (UPointLightComponent* Light = Lantern.Light)
        {
            // Flicker stays between 0.84 and 1. The Y term shifts its phase by 1 radian per 100
            // cm, so lanterns spaced along Y don't pulse together.
            const float Flicker = 0.92f + 0.08f * std::sin(0.01f * float(Prop->GetActorLocation().Y) + 9.0f * T);
            Light->SetIntensity(Flicker * Smooth(Lantern.Level) * LanternCandelas);
        }
    }

    for (FMorvekVoidDrifter& Drifter : Drifters)
    {
        AMorvekPropActor* Prop = Drifter.Prop;
        if (!Prop)
            continue;
        // M swings between -1 and 1; the lower bound on the period prevents a division by zero.
        const float M = std::sin(2.0f * float(PI) * (T + Drifter.Phase) / std::max(Drifter.BobPeriod, 0.5f));
        // The pose is worked out afresh from the resting one, so no error builds up over frames. A
        // row with Bob 14, Z 70 and Spin 3 moves between 56 and 84 and turns once in 120 seconds.
        Prop->SetActorLocationAndRotation(Drifter.BaseLocation + FVector(0.0, 0.0, M * Drifter.BobAmplitude),
                                          FRotator(Drifter.BaseRotation.Pitch + 3.0 * M, Drifter.BaseRotation.Yaw + T * Drifter.SpinRate,
                                                   Drifter.BaseRotation.Roll));
        const float Target = HorizontalDistance(Drifter.BaseLocation, At) < DriftLightDistance ? 1.0f : 0.0f;
        const float Step = 0.7f * DeltaSeconds;
        // The level moves towards its target at 0.7 per second, about 1.4 seconds for a full fade,
        // and min and max stop it from overshooting. The fade can turn round halfway if the player
        // does.
        Drifter.LightLevel = Drifter.LightLevel < Target ? std::min(Target, Drifter.LightLevel + Step)
                                                         : std::max(Target, Drifter.LightLevel - Step);
        if (UPointLightComponent* Light = Drifter.Light)
        {
            // A light that has all but faded is hidden rather than left on at almost no intensity.
            Light->SetVisibility(Drifter.LightLevel > 0.01f);
            Light->SetIntensity(Smooth(Drifter.LightLevel) * DriftCandelas);
        }
    }
}

// Counts a lantern from the moment Tick lights it, even while its light is still rising.
int32 AMorvekVoidDressing::CountLitLanterns() const
{
    int32 Lit = 0;
    for (const FMorvekVoidLantern& Lantern : Lanterns)
        Lit += Lantern.bLit ? 1 : 0;
    return Lit;
}
