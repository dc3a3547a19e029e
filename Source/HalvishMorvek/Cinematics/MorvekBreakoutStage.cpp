/*
 * Builds a set out of components and then moves it as a function of time. BuildRuins makes the
 * stairs with their debris and lights; BuildCrab makes the sky, the fog, the creature and the
 * worlds that circle it, with plainer shapes where some assets are missing. The build steps record
 * home positions, phases and speeds, and Update reads them to pose the set afresh from the clock
 * it is given. Both builders must run before Update, which aims the camera by StairEnd and
 * CrabHeight. Showing and hiding is left to the owner, but bStairsShown decides which camera path
 * Update takes.
 */
#include "Cinematics/MorvekBreakoutStage.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisuals.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>
#include <set>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBreakoutStage);

namespace
{
constexpr float Pi = 3.14159265f;
constexpr const TCHAR* StairMeshPath = TEXT("/Game/MorvekDemo/Art/Breakout/ruin_stair/StaticMeshes/SM_RuinStair.SM_RuinStair");
constexpr const TCHAR* ArchMeshPath = TEXT("/Game/MorvekDemo/Art/Breakout/ruin_arch/StaticMeshes/SM_RuinArch.SM_RuinArch");
constexpr const TCHAR* CrabMeshPath = TEXT("/Game/MorvekDemo/Art/Arena/giant_crab/StaticMeshes/SM_GiantCrab.SM_GiantCrab");
constexpr const TCHAR* CrystalPath = TEXT("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Crystal.M_MorvekBreakout_Crystal");
constexpr const TCHAR* GlassPath = TEXT("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Glass.M_MorvekBreakout_Glass");
constexpr const TCHAR* GoldPath = TEXT("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Gold.M_MorvekBreakout_Gold");
constexpr const TCHAR* FogPath = TEXT("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Fog.M_MorvekBreakout_Fog");
constexpr const TCHAR* PanelPath = TEXT("/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Panel.M_MorvekTutorial_Panel");
constexpr int32 RingSegments = 160;
constexpr int32 RingDots = 110;

// A missing asset is reported once a process, not once a rebuild.
void WarnMissingOnce(const FString& What)
{
    static std::set<FString> Reported;
    if (Reported.insert(What).second)
        UE_LOG(LogMorvekBreakoutStage, Warning, "Breakout stage: %s is missing; a plainer look stands in", What.c_str());
}

float Clamp01(float X)
{
    return FMath::Clamp(X, 0.0f, 1.0f);
}

// Smoothstep without a clamp: callers pass 0 to 1, where 0.25 gives 0.156. Beyond that range the
// result runs away; an X of 2 gives -4.
float Smooth(float X)
{
    return X * X * (3.0f - 2.0f * X);
}

struct FWorldRow
{
    const char* Picture;
    float Size;     // cm; 0 means 0.34 x CrabWidth (the world inside the shell)
    float Radius;
    float Speed;
    float Phase;
    float Tilt;
    float Height;   // cm; the shell world's comes from ShellTop
};
// Row 0 is a special case by its index: it rides on the crab's body, and its zero Radius keeps it
// off the rings. Speeds are radians a second and a negative one circles the other way; 0.22 takes
// about 28.6 s for a round.
const FWorldRow WorldRows[] = {
    {"Breakout/worlds/world_fantasy", 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f},
    {"Breakout/worlds/world_lava", 330.0f, 1250.0f, 0.22f, 0.6f, 10.0f, 150.0f},
    {"Breakout/worlds/world_ocean", 430.0f, 1520.0f, -0.16f, 2.4f, -7.0f, -60.0f},
    {"Breakout/worlds/world_desert", 300.0f, 1130.0f, 0.27f, 3.9f, 16.0f, 270.0f},
    {"Breakout/worlds/world_ice", 390.0f, 1400.0f, -0.2f, 5.2f, -12.0f, 50.0f},
};

// Fast at first, slow at the end: 0.5 already gives 0.875. It clamps X itself, so a time before
// the start gives 0.
float Ease(float X)
{
    return 1.0f - std::pow(1.0f - Clamp01(X), 3.0f);
}

// A quick swell over 0.12 s, then an exponential decay with time constant Tau.
float Kick(float X, float Tau, float A, float B)
{
    if (X < 0.0f)
        return 0.0f;
    const float C = Clamp01(8.333334f * X);
    // With A and B in the ratio 3 to 2 the swell is a smoothstep of height A - B. For 0.6 and 0.4
    // that is 0.2, and with Tau 0.3 the value at 0.12 s is about 0.134.
    return std::exp(-X / Tau) * C * (A - B * C) * C;
}

// The first sRGB texture the material reads, or null.
UTexture* FirstSRGBTexture(UMaterialInterface* Material)
{
    if (!Material)
        return nullptr;
    std::vector<UTexture*> Used;
    Material->GetUsedTextures(Used);
    for (UTexture* Texture : Used)
        if (Texture && Texture->SRGB)
            return Texture;
    return nullptr;
}
}

AMorvekBreakoutStage::AMorvekBreakoutStage()
{
    Camera = CreateDefaultSubobject<UCameraComponent>("Camera");
    Camera->SetupAttachment(Root);
    Camera->SetFieldOfView(62.0f);
    Camera->SetConstraintAspectRatio(false);
}

void AMorvekBreakoutStage::AddLight(USceneComponent* Parent, const FVector& Location, float Intensity, float Radius,
                                    const FLinearColor& Colour)
{
    UPointLightComponent* Light = NewObject<UPointLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Parent ? Parent : Root.Get());
    Light->SetRelativeLocation(Location);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Intensity);
    Light->SetAttenuationRadius(Radius);
    Light->SetSourceRadius(40.0f);
    Light->SetLightColor(Colour, true);
    Light->SetCastShadows(false);
    Light->RegisterComponent();
}

void AMorvekBreakoutStage::AddPiece(USceneComponent* Pivot, const FVector& Drift, const FRotator& Spin)
{
    if (!Pivot)
        return;
    // Stores where the pivot stands now. Update offsets from this home, so a piece must be placed
    // before it is added.
    Pieces.push_back({Pivot, Pivot->GetRelativeLocation(), Pivot->GetRelativeRotation(), Drift, Spin});
}

UStaticMesh* AMorvekBreakoutStage::FindMesh(FName Slot, const TCHAR* Path) const
{
    if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(this))
        if (UStaticMesh* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(Slot)))
            return Mesh;
    UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, Path, nullptr, LOAD_Quiet);
    if (!Mesh)
        WarnMissingOnce(FString("the mesh ") + Path);
    return Mesh;
}

// A call makes its own instance, so parameters set on one sheet or world do not show on another.
// Callers handle null by leaving a plainer look.
UMaterialInstanceDynamic* AMorvekBreakoutStage::MakeMaterial(const TCHAR* Path)
{
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, Path, nullptr, LOAD_Quiet);
    if (!Parent)
    {
        WarnMissingOnce(FString("the material ") + Path);
        return nullptr;
    }
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, this);
    if (Instance)
        Materials.push_back(Instance);
    return Instance;
}

UMaterialInstanceDynamic* AMorvekBreakoutStage::MakeImageMaterial(const FString& Picture, float Glow)
{
    for (const char* Extension : {".jpg", ".png"})
    {
        const FString Relative = "UI/" + Picture + Extension;
        if (FindPictureFile(Relative).empty())
            continue;
        UTexture2D* Texture = LoadFileTexture(Relative);
        if (!Texture)
            return nullptr;
        UMaterialInstanceDynamic* Panel = MakeMaterial(PanelPath);
        if (!Panel)
            return nullptr;
        Textures.push_back(Texture);
        Panel->SetTextureParameterValue("BaseTexture", Texture);
        Panel->SetVectorParameterValue("Tint", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
        Panel->SetScalarParameterValue("TilesU", 1.0f);
        Panel->SetScalarParameterValue("TilesV", 1.0f);
        Panel->SetScalarParameterValue("Roughness", 0.45f);
        Panel->SetScalarParameterValue("Glow", Glow);
        return Panel;
    }
    WarnMissingOnce("the picture UI/" + Picture);
    return nullptr;
}

// The part hangs below a pivot that stands at the centre of its bounds, so spinning the pivot
// turns the piece about its middle and not about the mesh's own origin.
USceneComponent* AMorvekBreakoutStage::AddMeshPart(UStaticMesh* Mesh, USceneComponent* Parent, const FVector& Location,
                                                   const FRotator& Rotation, const FVector& Scale)
{
    if (!Mesh)
        return nullptr;
    USceneComponent* Pivot = AddPivot(Location, Parent, Rotation);
    UStaticMeshComponent* Part = MakeMeshComponent(Pivot);
    Part->SetStaticMesh(Mesh);
    Part->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Part->SetCastShadow(false);
    Part->SetRelativeScale3D(Scale);
    // With a bounds origin of (0, 0, 50) and a scale of 2 the mesh sits at (0, 0, -100), which
    // brings its centre to the pivot. The product is per axis, so a part mirrored by a negative X
    // scale is centred too.
    Part->SetRelativeLocation(-(Scale * Mesh->GetBounds().Origin));
    Part->RegisterComponent();
    return Pivot;
}

void AMorvekBreakoutStage::BuildRuins()
{
    StairsRoot = AddPivot(FVector::ZeroVector);
    UStaticMesh* Stair = FindMesh("Breakout.Stair", StairMeshPath);
    UStaticMesh* Arch = FindMesh("Breakout.Arch", ArchMeshPath);
    if (Stair && Arch)
        BuildRuinStair(Stair, Arch);
    else
        BuildBoxStair();
}

void AMorvekBreakoutStage::BuildRuinStair(UStaticMesh* Stair, UStaticMesh* Arch)
{
    bRuinMeshes = true;
    const FVector E = Stair->GetBounds().BoxExtent;
    const double S = StairScale;
    // Steps are set closer than a piece is long: 1.8 of a half extent against 2. An E.Y of 50 with
    // S = 2 gives a piece of 200 every 180, so neighbours overlap.
    const double Step = 1.8 * E.Y * S, Rise = 1.32 * E.Z * S, HalfGap = S * E.X;
    // The fixed seed gives the same scatter on every run. The pieces, arches and motes below draw
    // from this one stream, so a draw added or removed reshuffles whatever comes after it.
    FRandomStream Stream(7);
    auto R = [&Stream](float A) { return A * Stream.GetFraction(); };
    auto Spin = [&R](float A) { return FRotator(R(A) - A / 2.0f, R(A) - A / 2.0f, R(A) - A / 2.0f); };

    for (int32 I = 0; I < StairPieces; ++I)
        for (const double G : {-1.0, 1.0})
        {
            // G picks the half. The terms in the brackets push the halves apart, while the last
            // term sways both together. Beyond HalfGap the two stand 26 cm apart at I = 0 and
            // about 205 cm at I = 5, so the split widens upward.
            const double Y = G * (20.0 * std::sin(1.3 * I) + 17.0 * I + HalfGap + 13.0) + 70.0 * std::sin(0.9 * I + 0.4);
            const FVector At((I + 0.5) * Step, Y, I * Rise + S * E.Z + R(36.0f) - 18.0f);
            const FRotator Turn(R(5.0f) - 2.5f, StairYaw + R(5.0f) - 2.5f, R(5.0f) - 2.5f);
            USceneComponent* Pivot = AddMeshPart(Stair, StairsRoot, At, Turn, FVector(G * S, S, S));
            // Higher pieces drift outward faster, and even ones sink 6 cm/s faster at the start,
            // so the stair breaks up unevenly.
            const FVector Drift(R(10.0f) - 5.0f, G * (2.5 * I + 7.0), R(14.0f) - 9.0f - (I % 2 == 0 ? 6.0f : 0.0f));
            AddPiece(Pivot, Drift, Spin(1.0f));
        }
    StairEnd = FVector(StairPieces * Step, 0.0, StairPieces * Rise);
    const double L = StairEnd.X, H = StairEnd.Z;

    const int32 N = ArchSlabs < 2 ? 1 : ArchSlabs;
    for (int32 I = 0; I < ArchSlabs; ++I)
    {
        const double V = I % 2 == 1 ? 1.0 : -1.0;
        // Each slab draws its X inside its own slice, which spreads them along the stair. With 10
        // slabs and L = 2850 a slice is 400 cm, and slab 3 lands between 950 and 1350.
        const double X = (R(1.0f) + I) / N * (L + 1150.0) - 250.0;
        const double Y = V * (R(1330.0f) + 2.0 * HalfGap + 420.0);
        // Follows the stair's slope, H over L, times 0.7 to 1.2; the max keeps a stair of no
        // length from dividing by zero.
        const double Z = R(780.0f) - 260.0 + (H / std::max(L, 1.0)) * X * (R(0.5f) + 0.7);
        const double Scale = R(5.5f) + 6.5;
        const FRotator Turn(R(14.0f) - 7.0f, ArchYaw - V * (R(34.0f) + 8.0) + R(14.0f) - 7.0f, R(14.0f) - 7.0f);
        USceneComponent* Pivot = AddMeshPart(Arch, StairsRoot, FVector(X, Y, Z), Turn, FVector(Scale));
        AddPiece(Pivot, FVector(R(12.0f) - 6.0f, V * (R(12.0f) + 6.0), R(18.0f) - 8.0f), Spin(2.4f));
    }

    const FRotator Crown(R(6.0f) - 3.0f, ArchYaw + R(6.0f) - 3.0f, R(6.0f) - 3.0f);
    AddPiece(AddMeshPart(Arch, StairsRoot, FVector(L + 520.0, StairEnd.Y + 40.0, H + 60.0), Crown, FVector(13.0)), FVector(3.0, 0.0, 4.0),
             Spin(0.6f));

    for (int32 I = 0; I < 4; ++I)
    {
        const double Side = I % 2 == 1 ? 1.0 : -1.0;
        const FVector At(R(2100.0f) + 1500.0 + L, Side * (R(2100.0f) + 900.0) + StairEnd.Y, R(1400.0f) + 500.0 + H);
        const double Scale = R(6.0f) + 9.0;
        const FRotator Turn(R(24.0f) - 12.0f, ArchYaw - Side * R(60.0f) + R(24.0f) - 12.0f, R(24.0f) - 12.0f);
        USceneComponent* Pivot = AddMeshPart(Arch, StairsRoot, At, Turn, FVector(Scale));
        AddPiece(Pivot, FVector(0.0, Side * (R(6.0f) + 4.0), R(13.0f) - 5.0f), Spin(1.6f));
    }

    for (int32 I = 0; I < 70; ++I)
    {
        const FVector Home(R(float(L) + 500.0f) - 500.0f, R(3000.0f) - 1500.0f, R(float(H) + 420.0f) + 80.0f);
        const float Size = R(17.0f) + 9.0f;
        const float Intensity = R(2.0f) + 1.2f;
        UStaticMeshComponent* Card = AddGlowCard(Home, FVector2D(Size, Size), FLinearColor(0.82f, 0.80f, 1.0f, 1.0f), Intensity,
                                                 1.0f, false, true, StairsRoot);
        // Drawn even if the card could not be made, so a missing card does not shift the draws of
        // the motes that follow.
        const float Phase = R(6.28f), Speed = R(0.55f) + 0.25f;
        if (Card)
            Motes.push_back({Card, Home, Phase, Speed});
    }

    // The strongest light is beyond the top of the stair and the camera looks toward +X, so the
    // steps are lit mainly from behind.
    AddLight(StairsRoot, FVector(L + 1100.0, StairEnd.Y, H + 1300.0), 5200.0f, 14000.0f, FLinearColor(0.80f, 0.76f, 1.0f));
    AddLight(StairsRoot, FVector(0.5 * L, -2600.0, 0.5 * H + 1300.0), 2100.0f, 9000.0f, FLinearColor(0.56f, 0.50f, 1.0f));
    AddLight(StairsRoot, FVector(0.4 * L, 2800.0, 0.4 * H + 1100.0), 1500.0f, 9000.0f, FLinearColor(0.62f, 0.60f, 1.0f));
    AddLight(StairsRoot, FVector(-900.0, 350.0, 520.0), 90.0f, 3000.0f, FLinearColor(0.60f, 0.55f, 0.90f));
}

void AMorvekBreakoutStage::BuildBoxStair()
{
    FRandomStream Stream(7);
    auto R = [&Stream](float A) { return A * Stream.GetFraction(); };
    for (int32 I = 0; I < 30; ++I)
        for (const float G : {-1.0f, 1.0f})
        {
            const float Outer = G * (575.0f - 10.172414f * float(I));
            // Both halves share the two sines, so the crack winds; the G term opens it, from 14 cm
            // at the foot to 159 cm at I = 29.
            const float Inner = 150.0f * std::sin(0.42f * float(I)) + 60.0f * std::sin(1.3f * float(I)) + G * (2.5f * float(I) + 7.0f);
            const float Width = std::abs(Outer - Inner);
            // Where the winding crack leaves less than 40 cm of a step, the sliver is left out.
            if (Width < 40.0f)
                continue;
            USceneComponent* Pivot = AddPivot(FVector(95.0 * I, (Outer + Inner) / 2.0, 44.0 * I), StairsRoot);
            AddShape(EMorvekPropShape::Cube, FVector::ZeroVector, FRotator::ZeroRotator, FVector(98.0, Width, 46.0),
                     FLinearColor(0.03f, 0.027f, 0.04f, 1.0f), false, Pivot);
            const FVector Drift(R(8.0f) - 4.0f, G * (0.9f * float(I) + 6.0f), R(16.0f) - 10.0f);
            const FRotator Spin(R(1.2f) - 0.6f, R(1.2f) - 0.6f, R(1.2f) - 0.6f);
            AddPiece(Pivot, Drift, Spin);
        }
    StairEnd = FVector(2850.0, 0.0, 1320.0);
    AddLight(StairsRoot, FVector(3450, 0, 2520), 7000.0f, 9000.0f, FLinearColor(0.72f, 0.66f, 1.0f));
    AddLight(StairsRoot, FVector(1200, -1300, 1700), 3500.0f, 5000.0f, FLinearColor(0.50f, 0.42f, 0.95f));
    AddLight(StairsRoot, FVector(-700, 500, 700), 500.0f, 3000.0f, FLinearColor(0.60f, 0.55f, 0.90f));
}

void AMorvekBreakoutStage::BuildCrab()
{
    // Two roots at the same spot, because the sky appears with the tear and the crab not until its
    // own beat.
    SpaceRoot = AddPivot(FVector(0.0, SpaceY, 0.0));
    CrabRoot = AddPivot(FVector(0.0, SpaceY, 0.0));
    // Update bobs and scales CrabBody; what hangs on CrabRoot, such as the rings and the circling
    // worlds, does not follow that movement.
    CrabBody = AddPivot(FVector::ZeroVector, CrabRoot);
    BuildSky();

    if (UStaticMesh* Mesh = FindMesh("Arena.Crab", CrabMeshPath))
    {
        const FMeshBounds Bounds = Mesh->GetBounds();
        // Scales the wider horizontal side to CrabWidth. Half extents of 50 and 40 with a
        // CrabWidth of 1000 give K = 10, and a vertical one of 30 then makes CrabHeight 600.
        const double K = CrabWidth / std::max(2.0 * std::max(Bounds.BoxExtent.X, Bounds.BoxExtent.Y), 1.0);
        CrabHeight = float(2.0 * Bounds.BoxExtent.Z * K);
        const FRotator Turn(0.0, CrabYaw, 0.0);
        UStaticMeshComponent* Crab = MakeMeshComponent(CrabBody);
        Crab->SetStaticMesh(Mesh);
        Crab->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Crab->SetCastShadow(false);
        Crab->SetRelativeScale3D(FVector(K));
        // The bounds box stands centred over CrabBody with its bottom on it.
        Crab->SetRelativeLocationAndRotation(-Turn.RotateVector(Bounds.Origin * K) + FVector(0.0, 0.0, Bounds.BoxExtent.Z * K), Turn);
        Crab->RegisterComponent();
        bCrabMesh = true;
        if (UMaterialInstanceDynamic* Crystal = MakeMaterial(CrystalPath))
        {
            // Must come before the loop that puts the crystal in every slot, or slot 0 would no
            // longer hold the mesh's own material. Colour pictures are usually sRGB, normal maps
            // and masks not, hence the test.
            if (UTexture* Picture = FirstSRGBTexture(Crab->GetMaterial(0)))
                Crystal->SetTextureParameterValue("BaseTexture", Picture);
            Crystal->SetScalarParameterValue("CellSize", FacetSize);
            Crystal->SetScalarParameterValue("Glow", CrystalGlow);
            Crystal->SetVectorParameterValue("ColorA", FLinearColor(0.07f, 0.01f, 0.22f, 1.0f));
            Crystal->SetVectorParameterValue("ColorB", FLinearColor(0.42f, 0.10f, 0.80f, 1.0f));
            Crystal->SetVectorParameterValue("RimColor", FLinearColor(0.62f, 0.38f, 1.0f, 1.0f));
            for (int32 Slot = 0; Slot < Crab->GetNumMaterials(); ++Slot)
                Crab->SetMaterial(Slot, Crystal);
            bCrystal = true;
        }
    }
    else
    {
        AddShape(EMorvekPropShape::Sphere, FVector(0.0, 0.0, 0.2 * CrabWidth), FRotator::ZeroRotator,
                 FVector(0.7, 1.0, 0.4) * double(CrabWidth), FLinearColor(0.2f, 0.08f, 0.35f, 1.0f), false, CrabBody);
        CrabHeight = 0.4f * CrabWidth;
    }

    for (const float Side : {-1.0f, 1.0f})
    {
        const FVector P(-EyeOffset.X * CrabWidth, Side * EyeOffset.Y * CrabWidth, EyeOffset.Z * CrabHeight);
        const auto AddEye = [this](UStaticMeshComponent* Card)
        {
            if (!Card)
                return;
            // Both arrays grow together, so an index names the same eye in each; Update pulses the
            // scale from the stored value.
            Eyes.push_back(Card);
            EyeScales.push_back(Card->GetRelativeScale3D());
        };
        AddEye(AddGlowCard(P, FVector2D(120, 86), FLinearColor(1.0f, 0.40f, 0.32f, 1.0f), 3.0f, 1.0f, false, true, CrabBody));
        // The smaller, brighter card sits 4 cm nearer the camera, so it does not fight the larger
        // one for depth.
        AddEye(AddGlowCard(P - FVector(4, 0, 0), FVector2D(44, 30), FLinearColor(1.0f, 0.86f, 0.62f, 1.0f), 10.0f, 1.0f, false,
                           true, CrabBody));
        AddLight(CrabBody, P - FVector(60, 0, 0), 60.0f, 400.0f, FLinearColor(1.0f, 0.45f, 0.30f));
    }
    // OrbitPoint reads this, so it has to be set before the first world is placed.
    RingCentre = FVector(0.0, 0.0, 0.9 * CrabHeight);

    UMaterialInstanceDynamic* Glass = MakeMaterial(GlassPath);
    UStaticMesh* Sphere = GetShapeMesh(EMorvekPropShape::Sphere);
    for (int32 I = 0; I < int32(std::size(WorldRows)); ++I)
    {
        const FWorldRow& Row = WorldRows[I];
        FWorldOrbit Orbit;
        Orbit.Radius = Row.Radius;
        Orbit.Speed = Row.Speed;
        Orbit.Phase = Row.Phase;
        Orbit.Tilt = Row.Tilt;
        // OrbitPoint adds RingCentre.Z, which is 0.9 x CrabHeight, so the shell world ends up at
        // ShellTop x CrabHeight.
        Orbit.Height = I == 0 ? (ShellTop - 0.9f) * CrabHeight : Row.Height;
        // Added before its pivot exists, because the OrbitPoint call on the next line looks the
        // world up in this array.
        WorldOrbits.push_back(Orbit);
        USceneComponent* Pivot = AddPivot(OrbitPoint(I, Row.Phase), I == 0 ? CrabBody.Get() : CrabRoot.Get());
        const double Size = I == 0 ? 0.34 * CrabWidth : Row.Size;
        if (UStaticMeshComponent* Ball = AddShape(EMorvekPropShape::Sphere, FVector::ZeroVector, FRotator::ZeroRotator,
                                                  FVector(Size), FLinearColor(0.4f, 0.3f, 0.6f, 1.0f), false, Pivot))
        {
            Ball->SetCastShadow(false);
            if (UMaterialInstanceDynamic* Picture = MakeImageMaterial(Row.Picture, 0.45f))
                Ball->SetMaterial(0, Picture);
        }
        if (Glass && Sphere)
        {
            UStaticMeshComponent* Shell = MakeMeshComponent(Pivot);
            Shell->SetStaticMesh(Sphere);
            Shell->SetMaterial(0, Glass);
            Shell->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Shell->SetCastShadow(false);
            // The engine sphere is 100 cm wide, so 0.011 makes the glass 1.1 times the ball and
            // 0.0116 makes it 1.16 times.
            Shell->SetRelativeScale3D(FVector((I == 0 ? 0.011 : 0.0116) * Size));
            Shell->RegisterComponent();
        }
        WorldOrbits.back().Pivot = Pivot;
    }
    BuildRings();

    AddLight(CrabRoot, FVector(-1900, -1100, 1900), 1700.0f, 8000.0f, FLinearColor(1.0f, 0.80f, 0.50f));
    AddLight(CrabRoot, FVector(1700, 1700, 1500), 3200.0f, 8000.0f, FLinearColor(0.85f, 0.30f, 1.0f));
    AddLight(CrabRoot, FVector(1700, -1700, 700), 4200.0f, 8000.0f, FLinearColor(0.50f, 0.30f, 1.0f));
    AddLight(CrabRoot, FVector(-1500, 600, 150), 700.0f, 5000.0f, FLinearColor(0.50f, 0.25f, 1.0f));
}

void AMorvekBreakoutStage::BuildRings()
{
    UMaterialInstanceDynamic* Gold = MakeMaterial(GoldPath);
    UStaticMesh* Cube = GetShapeMesh(EMorvekPropShape::Cube);
    if (Gold && Cube)
    {
        UInstancedStaticMeshComponent* Bars = NewObject<UInstancedStaticMeshComponent>(this);
        Bars->SetMobility(EComponentMobility::Movable);
        Bars->SetupAttachment(CrabRoot);
        Bars->SetStaticMesh(Cube);
        Bars->SetMaterial(0, Gold);
        Bars->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Bars->SetCastShadow(false);
        Bars->RegisterComponent();
        std::vector<FTransform> Segments;
        for (int32 I = 0; I < int32(WorldOrbits.size()); ++I)
        {
            if (WorldOrbits[I].Radius <= 0.0f)
                continue;
            for (int32 J = 0; J < RingSegments; ++J)
            {
                const FVector A = OrbitPoint(I, float(J) * 2.0f * Pi / RingSegments);
                const FVector B = OrbitPoint(I, float(J + 1) * 2.0f * Pi / RingSegments);
                const FVector Along = B - A;
                // A bar is laid along the chord and made 6% longer to cover the joints. At radius
                // 1250 a chord is about 49 cm, so the 100 cm cube gets an X scale of 0.52.
                Segments.emplace_back(FRotationMatrix::MakeFromX(Along).ToQuat(), (A + B) * 0.5,
                                      FVector(1.06 * Along.Size() / 100.0, 0.11, 0.07));
            }
        }
        Bars->AddInstances(Segments, false);
        Rings = Bars;
        return;
    }
    for (int32 I = 0; I < int32(WorldOrbits.size()); ++I)
    {
        if (WorldOrbits[I].Radius <= 0.0f)
            continue;
        for (int32 J = 0; J < RingDots; ++J)
            AddGlowCard(OrbitPoint(I, float(J) * 2.0f * Pi / RingDots), FVector2D(12.0, 12.0), FLinearColor(1.0f, 0.70f, 0.25f, 1.0f), 1.1f,
                        1.0f, false, true, CrabRoot);
    }
}

void AMorvekBreakoutStage::BuildSky()
{
    FMorvekStarFieldParams Params;
    Params.Center = FVector(0.0, 0.0, 500.0);
    Params.RadiusCm = 15000.0f;
    Params.Count = 520;
    Params.Seed = 2026;
    Params.MinPitchDegrees = -70.0f;
    Params.MaxPitchDegrees = 86.0f;
    Params.MinSize = 60.0f;
    Params.MaxSize = 210.0f;
    Params.Brightness = 1.0f;
    UInstancedStaticMeshComponent* Field = AddStarField(this, SpaceRoot, Params);
    bHasStars = Field != nullptr;
    Stars = Field;
    if (Field)
    {
        FRandomStream Delays(77);
        const int32 Count = Field->GetInstanceCount();
        for (int32 I = 0; I < Count; ++I)
        {
            // Keeps the star's own brightness from custom data slot 3, which Update later
            // multiplies by the fade. With fewer than four slots 1 is taken.
            StarBrightness.push_back(Field->GetNumCustomDataFloats() > 3 ? Field->GetCustomDataValue(I, 3) : 1.0f);
            StarDelays.push_back(std::max(StarSpreadSeconds, 0.0f) * Delays.GetFraction());
            // Stars start dark. The last argument is true for the final star alone, so the render
            // data is refreshed once and not star by star.
            Field->SetCustomDataValue(I, 3, 0.0f, I == Count - 1);
        }
    }
    BuildFog();
}

void AMorvekBreakoutStage::BuildFog()
{
    UStaticMesh* Plane = GetShapeMesh(EMorvekPropShape::Plane);
    if (!Plane)
        return;
    if (UMaterialInstanceDynamic* Lens = MakeMaterial(FogPath))
    {
        Lens->SetScalarParameterValue("Density", 0.0f);
        UStaticMeshComponent* Card = MakeMeshComponent(Camera);
        Card->SetStaticMesh(Plane);
        Card->SetMaterial(0, Lens);
        Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Card->SetCastShadow(false);
        Card->SetRelativeScale3D(FVector(0.02));
        Card->SetRelativeLocationAndRotation(FVector(60.0, 0.0, 0.0), FRotator(90.0, 0.0, 0.0));
        Card->RegisterComponent();
    }

    // Face toward -X, the camera's side: local X along +Y, Y along -Z, Z along -X.
    const FQuat Facing = FRotationMatrix::MakeFromXZ(FVector(0.0, 1.0, 0.0), FVector(-1.0, 0.0, 0.0)).ToQuat();
    FRandomStream Stream(31);
    auto R = [&Stream](float A) { return A * Stream.GetFraction(); };
    const float Last = float(std::max(FogSheets - 1, 1));
    for (int32 I = 0; I < FogSheets; ++I)
    {
        UMaterialInstanceDynamic* Fog = MakeMaterial(FogPath);
        if (!Fog)
            return;
        FFogLayer Layer;
        // Sheet 0 hangs in front of the crab, toward the camera; the others stand behind it, 1500
        // cm apart from X = 1700.
        const double X = I == 0 ? -650.0 : 1700.0 + 1500.0 * (I - 1);
        Layer.Home = FVector(X, R(1000.0f) - 500.0f, R(700.0f) + 150.0f);
        Layer.Swirl = (I % 2 == 0 ? 1.0f : -1.0f) * (0.5f + R(0.8f));
        Layer.Speed = 0.7f + R(0.6f);
        Layer.Alpha = I == 0 ? 0.07f : 0.4f - 0.14f * float(I) / Last;
        Layer.Phase = R(6.28f);
        // The farthest sheet appears first and the fog comes nearer. With six sheets the base
        // delay is 0.25 s for sheet 5, 1.13 s for sheet 1 and 1.5 s for the front one.
        Layer.Delay = I == 0 ? 1.5f : 0.25f + 0.22f * float(FogSheets - 1 - I) + R(0.1f);
        Layer.BaseRotation = Facing;

        // The back sheets use 0.024 x (X + 2600), so from X = -2600, near the end of the camera's
        // path, they all cover the same angle. At 1700 the scale is 103.2, a plane about 103 m
        // wide.
        const double G = I == 0 ? 52.0 : 0.024 * X + 62.4;
        UStaticMeshComponent* Sheet = MakeMeshComponent(SpaceRoot);
        Sheet->SetStaticMesh(Plane);
        Sheet->SetMaterial(0, Fog);
        Sheet->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Sheet->SetCastShadow(false);
        Sheet->SetRelativeScale3D(FVector(G, G, 1.0));
        Sheet->SetRelativeLocationAndRotation(Layer.Home, Facing.Rotator());
        Sheet->RegisterComponent();

        const float L = R(1.0f);
        Fog->SetVectorParameterValue("ColorA", I % 3 == 1 ? FLinearColor(0.72f + 0.18f * L, 0.14f + 0.16f * L, 0.7f - 0.1f * L, 1.0f)
                                                         : FLinearColor(0.3f + 0.15f * L, 0.12f + 0.12f * L, 0.95f + 0.05f * L, 1.0f));
        Fog->SetVectorParameterValue("ColorB", I % 3 == 0 ? FLinearColor(0.6f + 0.14f * L, 0.42f + 0.16f * L, 1.0f, 1.0f)
                                                         : FLinearColor(0.95f + 0.05f * L, 0.18f + 0.12f * L, 0.5f + 0.12f * L, 1.0f));
        Fog->SetVectorParameterValue("ColorC", FLinearColor(0.05f, 0.07f, 0.36f, 1.0f));
        Fog->SetScalarParameterValue("Scale", I == 0 ? 9.0f : 3.2f + R(1.4f));
        Fog->SetScalarParameterValue("Swirl", 0.05f * Layer.Swirl);
        Fog->SetScalarParameterValue("Seed", R(40.0f));
        Fog->SetScalarParameterValue("Density", 0.0f);

        Layer.Mesh = Sheet;
        Layer.Material = Fog;
        FogLayers.push_back(Layer);
    }
}

// Gives a point on a world's circle, relative to the world's parent. Angle 0 lies toward +Y and
// the circle tips about the Y axis: radius 1250, tilt 10 and a quarter turn give X 1231 and add
// 217 to the height. A zero radius collapses the circle to one point, set back by DomeBack of the
// crab's width.
FVector AMorvekBreakoutStage::OrbitPoint(int32 World, float Angle) const
{
    if (World < 0 || World >= int32(WorldOrbits.size()))
        return FVector::ZeroVector;
    const FWorldOrbit& O = WorldOrbits[World];
    const float Tilt = O.Tilt * Pi / 180.0f;
    const double Back = O.Radius > 0.0f ? 0.0 : double(DomeBack * CrabWidth);
    return FVector(std::cos(Tilt) * std::sin(Angle) * O.Radius + RingCentre.X + Back, std::cos(Angle) * O.Radius + RingCentre.Y,
                   std::sin(Tilt) * std::sin(Angle) * O.Radius + O.Height + RingCentre.Z);
}

void AMorvekBreakoutStage::UpdateFog(float T, float A, float F, float Out, float Motion, float Constellation, float Crab, float Crack)
{
    const bool bReduced = Motion == 0.0f;
    // Rises from Constellation to Crab and falls for 2.5 s after it. By the scene's default times
    // that is 6.3 to 8.7 s, then gone at 11.2 s.
    const float Envelope = (1.0f - Smooth(Clamp01(0.4f * (T - Crab)))) * Smooth(Clamp01((T - Constellation) / std::max(Crab - Constellation, 0.1f)));
    float Push = 0.0f, Pulse = 0.0f;
    if (!bReduced)
    {
        const float Pa = T - (Crack - 0.7f), Pb = T - (Crack - 0.35f), Pc = T - Crab, Pd = T - Crack;
        // Push builds up and stays, reaching 0.78 after two knocks before the crack, the crab's
        // arrival and the crack itself. Pulse swells at the same four moments and dies away again.
        // Ease and Kick both give 0 before their moment.
        Push = 0.07f * (Ease(Pa / 0.35f) + Ease(Pb / 0.35f)) + 0.14f * Ease(Pc / 0.9f) + 0.5f * Ease(Pd / 1.3f);
        Pulse = Kick(Pb, 0.3f, 0.6f, 0.4f) + Kick(Pa, 0.3f, 0.6f, 0.4f) + Kick(Pc, 0.7f, 1.05f, 0.7f) + Kick(Pd, 0.9f, 2.1f, 1.4f);
    }
    // Reduced effects slow the drift to 0.15 of its rate rather than stopping it.
    const double K1 = bReduced ? 0.0165 : 0.11, K2 = bReduced ? 0.012 : 0.08;
    for (const FFogLayer& Layer : FogLayers)
    {
        UStaticMeshComponent* Sheet = Layer.Mesh.Get();
        UMaterialInstanceDynamic* Fog = Layer.Material.Get();
        if (!Sheet || !Fog)
            continue;
        const float Fade = Smooth(Clamp01((A - Layer.Delay) / F)) * Out;
        SkyDimmest = std::min(SkyDimmest, Fade);
        SkyBrightest = std::max(SkyBrightest, Fade);
        const float In = std::pow(1.0f - Clamp01((A - Layer.Delay) / (1.8f * F)), 3.0f) * Motion;
        Fog->SetScalarParameterValue("Speed", Layer.Speed * FogSpeed * (bReduced ? 0.16f : 1.0f));
        Fog->SetScalarParameterValue("Density", Layer.Alpha * FogDensity * (Pulse + 1.0f) * Fade);
        Fog->SetScalarParameterValue("Push", 0.9f * In + Push);
        Fog->SetScalarParameterValue("Pull", bReduced ? 0.0f : std::abs(Layer.Swirl) * Envelope);
        const float Sign = Layer.Swirl > 0.0f ? 1.0f : (Layer.Swirl < 0.0f ? -1.0f : 0.0f);
        const double Turn = -double(Sign * 1.2f * SwirlDegrees * In) * Pi / 180.0;
        // The turn is applied after the base rotation and about X, the axis the sheet faces along,
        // so the sheet spins in its own plane and keeps facing the camera's side.
        const FQuat Rotation = FQuat(FVector(1.0, 0.0, 0.0), Turn) * Layer.BaseRotation;
        const FVector At = Layer.Home + FVector(0.0, 160.0 * std::sin(K1 * T + Layer.Phase), 90.0 * std::sin(K2 * T + 1.7 * Layer.Phase));
        Sheet->SetRelativeLocationAndRotation(At, Rotation.Rotator());
    }
}

// Works from T and not from the last frame, so the scene may jump its clock or pose time 0. The
// beat times must be on the same clock as T.
void AMorvekBreakoutStage::Update(float T, float Break, float Tear, float Constellation, float Crab, float Crack, float Black)
{
    const float F = std::max(SkyFadeSeconds, 0.05f);
    const float A = T - Tear;
    // The sky goes out ahead of the black, from 1.6 s to 0.3 s before it, which is 15.4 to 16.7 s
    // for a Black of 17.
    const float Out = 1.0f - Smooth(Clamp01((T - (Black - 1.6f)) / 1.3f));
    // Reset to the opposite ends, so the first star or sheet replaces them; afterwards they hold
    // the weakest and strongest fade of this frame.
    SkyDimmest = 1.0f;
    SkyBrightest = 0.0f;
    // The view direction at the start of the space shot: its target minus the camera's (-1500,
    // SpaceY + 330, 900) from the code below, without the small sway. If those camera numbers
    // change, these must follow, or the stars no longer swirl about the middle of the picture.
    const FVector SwirlAxis = FVector(1500.0, -330.0, 0.62 * CrabHeight + 60.0 - 900.0).GetSafeNormal();
    SkySwirl = std::pow(1.0f - Clamp01(A / std::max(SwirlSeconds, 0.1f)), 3.0f);
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    const float Motion = Flow && Flow->IsReducedEffects() ? 0.0f : 1.0f;

    if (UInstancedStaticMeshComponent* Field = Stars.Get())
    {
        // The field starts up to 70 m toward the camera and settles back with the cube in
        // SkySwirl: halfway through SwirlSeconds 875 cm are left. A Motion of 0 keeps it in place.
        Field->SetRelativeLocation(-SwirlAxis * double(7000.0f * SkySwirl * Motion));
        Field->SetRelativeRotation(FQuat(SwirlAxis, double(SwirlDegrees * SkySwirl * Motion) * Pi / 180.0).Rotator());
        // Star values change only in the fade-in window and the final fade: write them only then.
        const bool bChanging = (A > -0.1f && A < F + StarSpreadSeconds + 0.2f) || Out < 1.0f;
        const int32 Count = std::min<int32>(Field->GetInstanceCount(), int32(StarDelays.size()));
        for (int32 I = 0; I < Count; ++I)
        {
            const float Fade = Smooth(Clamp01((A - StarDelays[I]) / F)) * Out;
            SkyDimmest = std::min(SkyDimmest, Fade);
            SkyBrightest = std::max(SkyBrightest, Fade);
            // The fade-in window ends 0.2 s after the last star can be full. The scene steps by at
            // most 0.1 s, so a write with the full value falls inside it.
            if (bChanging)
                Field->SetCustomDataValue(I, 3, Fade * StarBrightness[I], I == Count - 1);
        }
    }

    UpdateFog(T, A, F, Out, Motion, Constellation, Crab, Crack);

    const float G = std::max(T - Break, 0.0f);
    for (const FPiece& Piece : Pieces)
        if (USceneComponent* Pivot = Piece.Pivot.Get())
        {
            const FRotator Turned(Piece.HomeRotation.Pitch + G * Piece.Spin.Pitch, Piece.HomeRotation.Yaw + G * Piece.Spin.Yaw,
                                  Piece.HomeRotation.Roll + G * Piece.Spin.Roll);
            // The drift speeds up with time: 1.25 x Drift after 1 s, 3 x Drift after 2 s. The spin
            // above keeps a steady rate in degrees a second.
            Pivot->SetRelativeLocationAndRotation(Piece.Home + Piece.Drift * double(G * (1.0f + 0.25f * G)), Turned);
        }

    if (bStairsShown)
        for (const FMote& Mote : Motes)
            if (UStaticMeshComponent* Card = Mote.Card.Get())
            {
                const float M = T * Mote.Speed, Angle = M + Mote.Phase;
                Card->SetRelativeLocation(Mote.Home + FVector(12.0 * std::sin(0.7f * Angle), 26.0 * std::sin(Angle),
                                                              34.0 * std::sin(0.45f * Angle + 1.0f) + 9.0 * M));
            }

    if (USceneComponent* Body = CrabBody)
    {
        Body->SetRelativeScale3D(FVector(1.0 + 0.012 * std::sin(1.7f * T)));
        Body->SetRelativeLocationAndRotation(FVector(0.0, 0.0, 14.0 * std::sin(0.85f * T)), FRotator(0.0, 0.0, 0.8 * std::sin(0.6f * T)));
    }
    for (size_t I = 0; I < Eyes.size() && I < EyeScales.size(); ++I)
        if (UStaticMeshComponent* Eye = Eyes[I])
            Eye->SetRelativeScale3D(EyeScales[I] * (1.0 + 0.18 * std::sin(3.1f * T)));
    // At T = 0 a world stands where BuildCrab put it. The ball also turns on itself at 250 x Speed
    // degrees a second, 55 for a Speed of 0.22, and a negative Speed reverses both movements.
    for (int32 I = 0; I < int32(WorldOrbits.size()); ++I)
        if (USceneComponent* Pivot = WorldOrbits[I].Pivot.Get())
            Pivot->SetRelativeLocationAndRotation(OrbitPoint(I, WorldOrbits[I].Speed * T + WorldOrbits[I].Phase),
                                                  FRotator(0.0, 180.0 + 250.0 * WorldOrbits[I].Speed * T, 0.0));

    if (UCameraComponent* View = Camera)
    {
        FVector From, To;
        if (bStairsShown)
        {
            // Eases the camera from X = -900 to -480 and up by 110 cm over the time to Tear, then
            // holds it there until bStairsShown is cleared.
            const float S = Smooth(Clamp01(T / std::max(Tear, 0.1f)));
            From = FVector(-900.0 + 420.0 * S, 70.0, 300.0 + 110.0 * S);
            To = FVector(0.55 * StairEnd.X, 0.0, 0.62 * StairEnd.Z);
        }
        else
        {
            // Stays 0 until Crab, so the constellation is seen from the opening position. From
            // Crab to Crack the camera draws back from 1500 to 2750 cm and crosses from one side
            // of the crab to the other.
            const float S = Smooth(Clamp01((T - Crab) / std::max(Crack - Crab, 0.1f)));
            From = FVector(-(1500.0 + 1250.0 * S), SpaceY + 330.0 - 750.0 * S + 30.0 * std::sin(0.4f * T), 900.0 - 380.0 * S);
            To = FVector(0.0, SpaceY, 0.62 * CrabHeight + 60.0);
        }
        View->SetRelativeLocationAndRotation(From, (To - From).Rotation());
    }
}

// FogDensity, FogSpeed, SkyFadeSeconds, SwirlSeconds and SwirlDegrees are read on each Update, so
// a change shows on a running stage. StairScale, ArchSlabs, FogSheets and FacetSize count only
// while the stage is being built.
MORVEK_IMPLEMENT_CLASS(AMorvekBreakoutStage, CLASS_None)
{
    MORVEK_PROPERTY(StairScale);
    MORVEK_PROPERTY(StairPieces);
    MORVEK_PROPERTY(ArchSlabs);
    MORVEK_PROPERTY(StairYaw);
    MORVEK_PROPERTY(ArchYaw);
    MORVEK_PROPERTY(CrabWidth);
    MORVEK_PROPERTY(CrabYaw);
    MORVEK_PROPERTY(EyeOffset);
    MORVEK_PROPERTY(FacetSize);
    MORVEK_PROPERTY(CrystalGlow);
    MORVEK_PROPERTY(ShellTop);
    MORVEK_PROPERTY(DomeBack);
    MORVEK_PROPERTY(FogSheets);
    MORVEK_PROPERTY(FogDensity);
    MORVEK_PROPERTY(FogSpeed);
    MORVEK_PROPERTY(SkyFadeSeconds);
    MORVEK_PROPERTY(StarSpreadSeconds);
    MORVEK_PROPERTY(SwirlSeconds);
    MORVEK_PROPERTY(SwirlDegrees);
    MORVEK_PROPERTY(ExposureBias);
    MORVEK_PROPERTY(Camera);
    MORVEK_PROPERTY(StairsRoot);
    MORVEK_PROPERTY(SpaceRoot);
    MORVEK_PROPERTY(CrabRoot);
    MORVEK_PROPERTY(CrabBody);
    MORVEK_PROPERTY(Rings);
    MORVEK_PROPERTY(Textures);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(Eyes);
}
