// The arena director's builders: sky, sea, lights, fog, post-process and weather; the deck with
// its collider and rim wall, the colonnade, lanterns and ledges; the crab under the deck. Missing
// meshes and materials leave their pieces out.

#include "Arena/MorvekArenaDirector.h"

#include "Meshes/MorvekVisuals.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/CommandLine.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Core/Parse.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/ExponentialHeightFogComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/PostProcessComponent.h"
#include "Framework/Components/SkyLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
// Assembles the arena at run time from components attached to Root or to pivots below it. Small
// helpers load an asset, then create, configure, register and count one component; a failed load
// comes back as null, which the helpers and builders pass along or skip. The builders place pieces
// in polar coordinates around the origin, with the deck's walking surface at Z 0 and the water at
// SeaLevel. Whatever has to be found again after building goes into shared lists: Swingers, Legs,
// Sprayers, BannerMaterials and FlashMaterials. Phases and some rates come from WeatherStream, so
// the order in which builders run decides which random values each piece gets.
constexpr double Rad(double Degrees) { return Degrees * UE_PI / 180.0; }

// Angles run from +X towards +Y, so 90 degrees lies on +Y and 270 on -Y. The point is relative to
// whatever the piece is attached to, which lets the same ring code work under a moved parent.
FVector OnCircle(double Radius, double Degrees, double Z)
{
    return FVector(Radius * std::cos(Rad(Degrees)), Radius * std::sin(Rad(Degrees)), Z);
}

FTransform At(const FVector& Location, double YawDegrees = 0.0, const FVector& Scale = FVector::OneVector)
{
    return FTransform(FRotator(0.0, YawDegrees, 0.0).Quaternion(), Location, Scale);
}

FVector DirectionOf(double PitchDegrees, double YawDegrees) { return FRotator(PitchDegrees, YawDegrees, 0.0).Vector(); }

// Brings an angle into the range from -180 up to but not including 180, so that differences across
// the 0/360 seam compare correctly. For 350, fmod(530, 360) is 170 and the result is -10. For
// -200, fmod gives -20, which is lifted to 340 and ends as 160; without that lift negative input
// would leave the range.
double WrapDegrees(double D)
{
    D = std::fmod(D + 180.0, 360.0);
    return (D < 0.0 ? D + 360.0 : D) - 180.0;
}
}

// ---- Shared operations ---------------------------------------------------------------------------

UMaterialInstanceDynamic* AMorvekArenaDirector::MakeArenaMaterial(const char* Name)
{
    // Object paths have the form package.object, and here both carry the same name, hence Name
    // twice.
    const FString Path = FString("/Game/MorvekDemo/Art/Arena/Materials/") + Name + "." + Name;
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, Path);
    if (!Parent)
        return nullptr;
    UMaterialInstanceDynamic* M = UMaterialInstanceDynamic::Create(Parent, this);
    // The list keeps a reference to each instance beyond the builder that asked for it.
    KeptMaterials.push_back(M);
    return M;
}

UStaticMesh* AMorvekArenaDirector::LoadArenaMesh(const char* Name)
{
    return LoadObject<UStaticMesh>(nullptr, FString("/Game/MorvekDemo/Art/Arena/Meshes/") + Name + "." + Name);
}

UStaticMesh* AMorvekArenaDirector::LoadPropMesh(const char* Folder, const char* Name)
{
    return LoadObject<UStaticMesh>(nullptr, FString("/Game/MorvekDemo/Art/") + Folder + "/" + Name + "/StaticMeshes/" + Name + "." + Name);
}

// Common path for the static mesh pieces. A null Mesh gives null and adds nothing to BuiltMeshes,
// a null Material leaves the mesh's own materials in place, and a null Parent means Root.
// Collision is off here, so a piece that should block must have it switched on afterwards, as
// BuildDeck does.
UStaticMeshComponent* AMorvekArenaDirector::AddPiece(UStaticMesh* Mesh, const FTransform& Transform, UMaterialInterface* Material, bool bShadow,
                                                     USceneComponent* Parent)
{
    if (!Mesh)
        return nullptr;
    UStaticMeshComponent* Piece = NewObject<UStaticMeshComponent>(this);
    Piece->SetMobility(EComponentMobility::Movable);
    Piece->SetupAttachment(Parent ? Parent : Root.Get());
    Piece->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Piece->SetStaticMesh(Mesh);
    Piece->SetCastShadow(bShadow);
    Piece->SetRelativeTransform(Transform);
    // One material covers every slot. The minimum of 1 still assigns slot 0 when the component
    // reports no materials.
    if (Material)
        for (int32 Slot = 0; Slot < std::max(Piece->GetNumMaterials(), 1); ++Slot)
            Piece->SetMaterial(Slot, Material);
    // Registration comes last so that the component enters the world with its mesh, transform and
    // materials already set.
    Piece->RegisterComponent();
    ++BuiltMeshes;
    return Piece;
}

// Variant for effect and backdrop meshes: no shadow, no decals and very large bounds. Deck and
// wall pieces go through AddPiece directly.
UStaticMeshComponent* AMorvekArenaDirector::AddArenaMesh(UStaticMesh* Mesh, const FTransform& Transform, UMaterialInterface* Material)
{
    UStaticMeshComponent* Piece = AddPiece(Mesh, Transform, Material, false);
    if (!Piece)
        return nullptr;
    Piece->SetReceivesDecals(false);
    // Culling tests the bounds, so widening them 400 times keeps a piece drawn when its small
    // source mesh is out of view. BuildSky and BuildSea set this back to 1, and AddMistField
    // raises it to 3000.
    Piece->SetBoundsScale(400.0f);
    return Piece;
}

// Lantern-coloured light without shadows. Location is relative to Parent, so a light given a
// swinging pivot moves with it.
UPointLightComponent* AMorvekArenaDirector::AddPointLight(USceneComponent* Parent, const FVector& Location, float Candelas, float Radius)
{
    UPointLightComponent* Light = NewObject<UPointLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Parent ? Parent : Root.Get());
    Light->SetRelativeLocation(Location);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Candelas);
    Light->SetLightColor(LanternColor);
    Light->SetAttenuationRadius(Radius);
    Light->SetSourceRadius(14.0f);
    Light->SetCastShadows(false);
    Light->SetVolumetricScatteringIntensity(1.5f);
    Light->RegisterComponent();
    ++BuiltLights;
    return Light;
}

// Direction points from the scene towards the source. A directional light shines along its forward
// axis, so the vector is negated before it becomes a rotation; passing the travel direction
// instead would light the scene from the opposite side.
UDirectionalLightComponent* AMorvekArenaDirector::AddDirectionalLight(const FVector& Direction, float Lux, const FLinearColor& Colour, bool bShadows, bool bKey)
{
    UDirectionalLightComponent* Light = NewObject<UDirectionalLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Root);
    Light->SetRelativeRotation((-Direction).Rotation());
    Light->SetIntensity(Lux);
    Light->SetLightColor(Colour);
    Light->SetCastShadows(bShadows);
    Light->SetAtmosphereSunLight(bKey);
    // Only the key light scatters in volumetric fog; the others contribute nothing there.
    Light->SetVolumetricScatteringIntensity(bKey ? 1.2f : 0.0f);
    Light->RegisterComponent();
    ++BuiltLights;
    return Light;
}

// Aims a shadowless cone from From at To. The inner cone is 0.45 of the outer, so 24 degrees gives
// 10.8. Callers that want another falloff, intensity or reach must override them after this
// returns.
USpotLightComponent* AMorvekArenaDirector::AddSpotLight(const FVector& From, const FVector& To, float Candelas, const FLinearColor& Colour, float ConeDegrees)
{
    USpotLightComponent* Light = NewObject<USpotLightComponent>(this);
    Light->SetMobility(EComponentMobility::Movable);
    Light->SetupAttachment(Root);
    Light->SetRelativeLocation(From);
    Light->SetRelativeRotation((To - From).Rotation());
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetLightColor(Colour);
    Light->SetOuterConeAngle(ConeDegrees);
    Light->SetInnerConeAngle(0.45f * ConeDegrees);
    Light->SetIntensity(Candelas * 1.3925496f);
    // Reach follows the throw, with 60 percent to spare so the target isn't at the fading end. The
    // first podium light spans (900, -2000, -880), about 2363 units, which gives a radius of about
    // 3781.
    Light->SetAttenuationRadius(float(1.6 * (To - From).Size()));
    Light->SetSourceRadius(60.0f);
    Light->SetCastShadows(false);
    Light->RegisterComponent();
    ++BuiltLights;
    return Light;
}

// An empty joint: children hang at offsets from it, so turning or moving the pivot swings the
// whole group about that point.
USceneComponent* AMorvekArenaDirector::AddPivot(USceneComponent* Parent, const FVector& Location, const FRotator& Rotation)
{
    USceneComponent* Pivot = NewObject<USceneComponent>(this);
    Pivot->SetMobility(EComponentMobility::Movable);
    Pivot->SetupAttachment(Parent ? Parent : Root.Get());
    Pivot->SetRelativeLocationAndRotation(Location, Rotation);
    Pivot->RegisterComponent();
    return Pivot;
}

// Replaces only the slots whose name contains one of the words and leaves the rest of the prop as
// authored. A null mesh or material is ignored, so the results of AddPiece and MakeArenaMaterial
// can be passed in unchecked.
void AMorvekArenaDirector::SetMaterialOnSlotsNamed(UStaticMeshComponent* Mesh, std::initializer_list<const char*> Words, UMaterialInterface* Material)
{
    if (!Mesh || !Mesh->GetStaticMesh() || !Material)
        return;
    const std::vector<FName> Slots = Mesh->GetMaterialSlotNames();
    for (int32 I = 0; I < int32(Slots.size()); ++I)
        for (const char* Word : Words)
            if (Str::Contains(Slots[size_t(I)].ToString(), Word, true))
            {
                Mesh->SetMaterial(I, Material);
                // One matching word is enough for a slot, so the remaining words are skipped.
                break;
            }
}

// ---- Sky, sea, lights, weather -------------------------------------------------------------------

void AMorvekArenaDirector::BuildSky()
{
    SkyMaterial = MakeArenaMaterial("M_MorvekArena_Sky");
    // The dome gets its size from the 15000 scale, so the 400-fold bounds from AddArenaMesh are
    // put back to 1.
    if (UStaticMeshComponent* Dome = AddArenaMesh(LoadArenaMesh("SM_MorvekArena_SkyDome"), At(FVector::ZeroVector, 0.0, FVector(15000.0)), SkyMaterial))
        Dome->SetBoundsScale(1.0f);
    if (!SkyMaterial)
        return;
    const FVector Moon = DirectionOf(MoonElevation, MoonYaw);
    SkyMaterial->SetVectorParameterValue("MoonDir", FLinearColor(float(Moon.X), float(Moon.Y), float(Moon.Z), 0.0f));
    SkyMaterial->SetScalarParameterValue("Gain", SkyGain);
    SkyMaterial->SetScalarParameterValue("MoonGain", 1.3f);
    SkyMaterial->SetVectorParameterValue("MoonColor", MoonColor);
    SkyMaterial->SetScalarParameterValue("MoonSize", 0.016f);
    // The fog colour is divided by the gain sent above: with a gain of 2, a channel of 0.1 is sent
    // as 0.05. The floor of 0.01 prevents division by zero when SkyGain is 0.
    const float G = std::max(SkyGain, 0.01f);
    SkyMaterial->SetVectorParameterValue("FogColor", FLinearColor(FogColor.R / G, FogColor.G / G, FogColor.B / G, FogColor.A / G));
    FlashMaterials.push_back(SkyMaterial);
}

void AMorvekArenaDirector::BuildSea()
{
    SeaMaterial = MakeArenaMaterial("M_MorvekArena_Sea");
    Sea = AddArenaMesh(LoadArenaMesh("SM_MorvekArena_SeaGrid"), At(FVector(0.0, 0.0, SeaLevel)), SeaMaterial);
    if (Sea)
    {
        Sea->SetBoundsScale(1.0f);
        UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
        // Loading the slot may change the component's transform, so the height is set again
        // afterwards to keep the water at SeaLevel, which the crab and spray code also rely on.
        if (Visuals && Visuals->LoadSlotMesh(Sea, "Arena.Sea"))
            Sea->SetRelativeLocation(FVector(0.0, 0.0, SeaLevel));
    }
    if (!SeaMaterial)
        return;
    SeaMaterial->SetScalarParameterValue("Amp", WaveAmplitude);
    SeaMaterial->SetScalarParameterValue("Chop", WaveChop);
    SeaMaterial->SetScalarParameterValue("Speed", WaveSpeed);
    // The same distance that BuildCrab uses as the inner radius of the near legs, so a change to
    // one calls for a look at the other.
    SeaMaterial->SetScalarParameterValue("BodyRadius", DeckRadius + 300.0f);
    SeaMaterial->SetVectorParameterValue("DeepColor", FLinearColor(0.006f, 0.008f, 0.035f, 1.0f));
    SeaMaterial->SetVectorParameterValue("ScatterColor", FLinearColor(0.04f, 0.1f, 0.32f, 1.0f));
    SeaMaterial->SetScalarParameterValue("Glow", 1.2f);
    SeaMaterial->SetScalarParameterValue("SloshAmp", 110.0f);
    SeaMaterial->SetScalarParameterValue("RingFoam", 0.9f);
    SeaMaterial->SetScalarParameterValue("Glitter", 1.4f);
    SeaMaterial->SetScalarParameterValue("GlitterPower", 500.0f);
    // Sky and sea receive the same moon direction, computed from the same two fields, so the
    // glitter on the water can line up with the moon in the sky.
    const FVector Moon = DirectionOf(MoonElevation, MoonYaw);
    SeaMaterial->SetVectorParameterValue("MoonDir", FLinearColor(float(Moon.X), float(Moon.Y), float(Moon.Z), 0.0f));
    SeaMaterial->SetVectorParameterValue("MoonColor", MoonColor);
    FlashMaterials.push_back(SeaMaterial);
}

void AMorvekArenaDirector::BuildLighting()
{
    // Shares MoonYaw with the moon in the sky but has its own elevation, so the shadows keep the
    // right heading while their length can be tuned separately.
    MoonLight = AddDirectionalLight(DirectionOf(MoonLightElevation, MoonYaw), MoonLightLux, MoonLightColor, true, true);
    FillLight = AddDirectionalLight(FVector(0.15, 1.0, 0.32).GetSafeNormal(), FillLightLux, FillLightColor, false, false);
    // Starts at 0 lux and hidden, so it adds nothing until its intensity and visibility are
    // raised. The pointer is kept for that purpose.
    FlashLight = AddDirectionalLight(FVector(0.0, -1.0, 0.7).GetSafeNormal(), 0.0f, FLinearColor(0.62f, 0.72f, 1.0f, 1.0f), false, false);
    FlashLight->SetVisibility(false);

    SkyLight = NewObject<USkyLightComponent>(this);
    SkyLight->SetMobility(EComponentMobility::Movable);
    SkyLight->SetupAttachment(Root);
    SkyLight->SetIntensity(SkyLightIntensity);
    SkyLight->SetLightColor(SkyLightColor);
    SkyLight->SetLowerHemisphereColor(FLinearColor(0.012f, 0.014f, 0.04f, 1.0f));
    SkyLight->RegisterComponent();
    ++BuiltLights;

    Fog = NewObject<UExponentialHeightFogComponent>(this);
    Fog->SetMobility(EComponentMobility::Movable);
    Fog->SetupAttachment(Root);
    // Height fog thins out upwards from its component's own height, so placing it at SeaLevel
    // makes it densest around the water.
    Fog->SetRelativeLocation(FVector(0.0, 0.0, SeaLevel));
    Fog->SetFogDensity(FogDensity);
    Fog->SetFogHeightFalloff(0.02f);
    Fog->SetFogInscatteringColor(FogColor);
    Fog->SetFogMaxOpacity(0.97f);
    Fog->SetStartDistance(1200.0f);
    // Fog looking towards the key light is the base colour brightened 1.6 times; alpha is left as
    // it is.
    Fog->SetDirectionalInscatteringColor(FLinearColor(1.6f * FogColor.R, 1.6f * FogColor.G, 1.6f * FogColor.B, FogColor.A));
    Fog->SetDirectionalInscatteringExponent(10.0f);
    Fog->SetFogCutoffDistance(1440000.0f);
    Fog->RegisterComponent();

    PostProcess = NewObject<UPostProcessComponent>(this);
    PostProcess->SetupAttachment(Root);
    // Unbound makes the settings apply everywhere instead of only inside a volume.
    PostProcess->bUnbound = true;
    PostProcess->Priority = 0.0f;
    FPostProcessSettings& S = PostProcess->Settings;
    // A post-process value takes effect only when its bOverride flag is set, so each setting below
    // comes as a pair. A new one without its flag would be silently ignored.
    S.bOverride_AutoExposureBias = true;
    S.AutoExposureBias = ExposureBias;
    S.bOverride_BloomIntensity = true;
    S.BloomIntensity = BloomIntensity;
    S.bOverride_BloomThreshold = true;
    // A negative threshold lets the whole image feed the bloom instead of only pixels above a
    // brightness limit.
    S.BloomThreshold = -1.0f;
    S.bOverride_VignetteIntensity = true;
    S.VignetteIntensity = 0.38f;
    S.bOverride_ColorSaturation = true;
    S.ColorSaturation = FLinearColor(1.08f, 1.06f, 1.12f, 1.0f);
    S.bOverride_ColorContrast = true;
    S.ColorContrast = FLinearColor(1.04f, 1.04f, 1.04f, 1.0f);
    PostProcess->RegisterComponent();
}

// The first three lights are aimed at the podium from different sides and then left alone. The
// last two start out aimed at (-1300, 0, 100) and are kept in members so they can be reached
// later.
void AMorvekArenaDirector::BuildKeyLights()
{
    const FVector P = PodiumLocation;
    AddSpotLight(FVector(P.X - 900.0, P.Y + 2000.0, 1300.0), FVector(P.X, P.Y, 420.0), 1.2f * BossKeyCandelas, FLinearColor(1.0f, 0.72f, 0.4f, 1.0f), 24.0f);
    AddSpotLight(FVector(P.X + 500.0, P.Y - 2100.0, 1700.0), FVector(P.X, P.Y, 520.0), BossRimCandelas, FLinearColor(0.62f, 0.7f, 1.0f, 1.0f), 22.0f);
    AddSpotLight(FVector(P.X + 1900.0, P.Y - 900.0, 1300.0), FVector(P.X, P.Y, 520.0), 0.6f * BossRimCandelas, FLinearColor(0.75f, 0.55f, 1.0f, 1.0f), 24.0f);
    PlayerSpot = AddSpotLight(FVector(-1500.0, 1500.0, 1000.0), FVector(-1300.0, 0.0, 100.0), PlayerSpotCandelas, FLinearColor(1.0f, 0.86f, 0.7f, 1.0f), 20.0f);
    // These three calls replace what AddSpotLight derived, so they must follow it. The inner cone
    // of 0 starts the falloff at the axis, the intensity is set without the helper's extra factor,
    // and the radius becomes 3000 instead of about 2817.
    PlayerSpot->SetInnerConeAngle(0.0f);
    PlayerSpot->SetIntensity(1.5f * PlayerSpotCandelas);
    PlayerSpot->SetAttenuationRadius(3000.0f);
    PlayerRim = AddSpotLight(FVector(-1100.0, -1400.0, 1200.0), FVector(-1300.0, 0.0, 100.0), PlayerSpotCandelas, FLinearColor(0.6f, 0.7f, 1.0f, 1.0f), 16.0f);
    // Same overrides as for PlayerSpot, with a stronger factor of 2.2 on the same
    // PlayerSpotCandelas, so that one field dims or brightens both lights.
    PlayerRim->SetInnerConeAngle(0.0f);
    PlayerRim->SetIntensity(2.2f * PlayerSpotCandelas);
    PlayerRim->SetAttenuationRadius(3000.0f);
}

void AMorvekArenaDirector::BuildWeather()
{
    // One row of rain settings. The colours only serve as four-float vectors, since that is the
    // form a material's vector parameters take; Share is a multiplier on RainIntensity.
    struct FRainLayer
    {
        FLinearColor Box;
        FLinearColor Size;
        float Share;
        FLinearColor Pixels;
        float Anchored;
    };
    // Three layers with different volume and drop size. The first two have Anchored 0 and the last
    // has 1, although all three receive the same Anchor point.
    const FRainLayer Layers[3] = {
        {{4400, 4400, 2600, 1}, {1.6f, 42, 0, 1}, 1.6f, {1.1f, 1.9f, 0, 1}, 0.0f},
        {{9000, 9000, 4500, 1}, {4, 150, 0, 1}, 0.6f, {1.1f, 2.6f, 0, 1}, 0.0f},
        {{7600, 7600, 3000, 1}, {2.4f, 90, 0, 1}, 0.75f, {1.1f, 2.6f, 0, 1}, 1.0f},
    };
    UStaticMesh* Dense = LoadArenaMesh("SM_MorvekArena_ParticlesDense");
    for (int32 I = 0; I < 3; ++I)
    {
        UMaterialInstanceDynamic* Rain = MakeArenaMaterial("M_MorvekArena_Rain");
        if (Rain)
        {
            const FRainLayer& L = Layers[I];
            Rain->SetVectorParameterValue("Box", L.Box);
            Rain->SetVectorParameterValue("Size", L.Size);
            Rain->SetScalarParameterValue("Intensity", L.Share * RainIntensity);
            Rain->SetVectorParameterValue("Pixels", L.Pixels);
            Rain->SetScalarParameterValue("Anchored", L.Anchored);
            // RainVelocity also drives the wind of the mist at a quarter and of the sea spray at
            // 0.35, so changing it tilts all of them together.
            Rain->SetVectorParameterValue("Vel", FLinearColor(float(RainVelocity.X), float(RainVelocity.Y), float(RainVelocity.Z), 1.0f));
            Rain->SetVectorParameterValue("Anchor", FLinearColor(0.0f, 0.0f, 1300.0f, 1.0f));
            FlashMaterials.push_back(Rain);
        }
        // The mesh is added even when the material is missing, and then shows its own material.
        // Each layer sits 10 units above the one before.
        AddArenaMesh(Dense, At(FVector(0.0, 0.0, 10.0 * I)), Rain);
    }
    UMaterialInstanceDynamic* Motes = MakeArenaMaterial("M_MorvekArena_Motes");
    if (Motes)
        Motes->SetScalarParameterValue("Intensity", 4.5f);
    AddArenaMesh(LoadArenaMesh("SM_MorvekArena_ParticlesSparse"), At(FVector(0.0, 0.0, 430.0)), Motes);
    AddMistField(FVector(0.0, 0.0, SeaLevel + 250.0), FVector(30000.0, 30000.0, 300.0), FVector2D(1200.0, 2000.0), 0.22f);
    // The second field is centred 52000 units out on -Y, far beyond the deck, with larger puffs
    // than the one around the arena.
    AddMistField(FVector(0.0, -52000.0, SeaLevel + 900.0), FVector(110000.0, 60000.0, 900.0), FVector2D(6000.0, 11000.0), 0.3f);
    BoltMaterial = MakeArenaMaterial("M_MorvekArena_Bolt");
    BoltCard = AddArenaMesh(LoadArenaMesh("SM_MorvekArena_Card"), FTransform::Identity, BoltMaterial);
    // The card stays hidden at the identity transform until something places and shows it.
    if (BoltCard)
        BoltCard->SetVisibility(false);
}

// Unlike the rain, a mist field without its material is dropped altogether, before any mesh is
// added. Centre places the component, while Extent and Size go to the material as parameters.
void AMorvekArenaDirector::AddMistField(const FVector& Centre, const FVector& Extent, const FVector2D& Size, float Opacity)
{
    UMaterialInstanceDynamic* Mist = MakeArenaMaterial("M_MorvekArena_Spray");
    if (!Mist)
        return;
    Mist->SetVectorParameterValue("Extent", FLinearColor(float(Extent.X), float(Extent.Y), float(Extent.Z), 1.0f));
    Mist->SetVectorParameterValue("Vel", FLinearColor(0.0f, 30.0f, 0.0f, 1.0f));
    Mist->SetVectorParameterValue("Wind", FLinearColor(0.25f * float(RainVelocity.X), 0.25f * float(RainVelocity.Y), 0.0f, 1.0f));
    Mist->SetVectorParameterValue("Size", FLinearColor(float(Size.X), float(Size.Y), 0.0f, 1.0f));
    Mist->SetVectorParameterValue("Color", FLinearColor(1.3f * FogColor.R, 1.3f * FogColor.G, 1.3f * FogColor.B, 1.3f * FogColor.A));
    Mist->SetScalarParameterValue("Life", 18.0f);
    Mist->SetScalarParameterValue("Opacity", Opacity);
    Mist->SetScalarParameterValue("Soft", 600.0f);
    FlashMaterials.push_back(Mist);
    // The material is complete before the mesh is attached. The 3000-fold bounds replace the 400
    // from AddArenaMesh, because these fields are spread much wider than the rain.
    if (UStaticMeshComponent* Field = AddArenaMesh(LoadArenaMesh("SM_MorvekArena_ParticlesFew"), At(Centre), Mist))
        Field->SetBoundsScale(3000.0f);
}

// ---- Deck ----------------------------------------------------------------------------------------

void AMorvekArenaDirector::BuildDeck()
{
    // Blocks pawns only. Other channels are ignored, so traces and objects on those channels pass
    // through the invisible wall.
    auto BlockPawns = [](UPrimitiveComponent* C) {
        C->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        C->SetCollisionObjectType(ECC_WorldStatic);
        C->SetCollisionResponseToAllChannels(ECR_Ignore);
        C->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    };
    UStaticMesh* Cylinder = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cylinder.Cylinder"));
    // The engine cylinder has a radius of 50 and a height of 100 about its centre. A scale of 0.02
    // * DeckRadius therefore gives exactly DeckRadius: 3000 gives 60, and 60 * 50 is 3000. Centred
    // at Z -50, its top face lies at Z 0.
    if (UStaticMeshComponent* Collider = AddPiece(Cylinder, At(FVector(0.0, 0.0, -50.0), 0.0, FVector(0.02 * DeckRadius, 0.02 * DeckRadius, 1.0)), nullptr, false))
    {
        Collider->SetCollisionProfileName("BlockAll");
        // Hiding affects drawing only; the collision set above stays active.
        Collider->SetHiddenInGame(true);
    }
    if (bRimBlocks)
    {
        UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
        for (int32 I = 0; I < 48; ++I)
        {
            const double A = 7.5 * I;
            // 48 blocks at 7.5 degrees close the circle. Each is 40 thick along the radius and
            // 2400 tall, from Z 0 upwards. The width factor is 2 * pi / 48 / 100, the arc per
            // block in 100-unit cubes, and 0.2 adds 20 units of overlap. At a radius of 2925 the
            // arc is about 383 and the block about 403, so no gap opens between neighbours.
            UStaticMeshComponent* Block = AddPiece(Cube, At(OnCircle(DeckRadius - 75.0, A, 1200.0), A, FVector(0.4, (DeckRadius - 75.0) * 0.0013089969 + 0.2, 24.0)),
                                                   nullptr, false);
            // The cube is shared by the whole ring, so if one piece fails they all would.
            if (!Block)
                break;
            BlockPawns(Block);
            Block->SetHiddenInGame(true);
        }
    }
    if (bDeckFromSlot)
    {
        // The cylinder is only a carrier that gives the component a mesh before LoadSlotMesh fills
        // it from the slot.
        if (UStaticMeshComponent* Slot = AddPiece(Cylinder, FTransform::Identity, nullptr, true))
            if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(this))
                Visuals->LoadSlotMesh(Slot, "Arena.Deck");
        for (int32 I = 0; I < 12; ++I)
            AddPointLight(Root, OnCircle(0.8 * DeckRadius, 15.0 + 30.0 * I, 320.0), 2.0f * LanternCandelas, 1800.0f);
        // Leaves before DeckMaterial is made, so with a slot deck this function doesn't set that
        // member and adds none of the pieces below.
        return;
    }
    DeckMaterial = MakeArenaMaterial("M_MorvekArena_Deck");
    if (DeckMaterial)
    {
        DeckMaterial->SetScalarParameterValue("Wet", float(FloorWetness.X));
        DeckMaterial->SetVectorParameterValue("Podium", FLinearColor(float(PodiumLocation.X), float(PodiumLocation.Y), float(PodiumLocation.Z), 0.0f));
        DeckMaterial->SetScalarParameterValue("GoldGlow", InlayGlow);
        FlashMaterials.push_back(DeckMaterial);
    }
    AddPiece(LoadArenaMesh("SM_MorvekArena_DeckTop"), FTransform::Identity, DeckMaterial, true);
    UMaterialInstanceDynamic* Stone = MakeArenaMaterial("M_MorvekArena_Stone");
    // Placed at identity, so these meshes must be modelled in arena coordinates around the centre.
    // BuildNearWall relies on this too when it turns the parapet by 180 degrees.
    for (const char* Name : {"SM_MorvekArena_DeckRim", "SM_MorvekArena_DeckBase", "SM_MorvekArena_Curb", "SM_MorvekArena_Parapet"})
        AddPiece(LoadArenaMesh(Name), FTransform::Identity, Stone, true);
    UMaterialInstanceDynamic* Trim = MakeArenaMaterial("M_MorvekArena_Gold");
    if (Trim)
        Trim->SetScalarParameterValue("Glow", 0.7f * InlayGlow);
    // Follows the podium in X and Y but stays at deck level, whatever the podium's height.
    AddPiece(LoadArenaMesh("SM_MorvekArena_TrimRing"), At(FVector(PodiumLocation.X, PodiumLocation.Y, 0.0), 0.0, FVector(4.45, 4.45, 2.5)), Trim, false);
    // A second instance of the gold material, because the caps are duller than the trim and
    // parameters belong to the instance.
    UMaterialInstanceDynamic* Caps = MakeArenaMaterial("M_MorvekArena_Gold");
    if (Caps)
    {
        Caps->SetVectorParameterValue("Color", FLinearColor(0.78f, 0.5f, 0.2f, 1.0f));
        Caps->SetScalarParameterValue("Roughness", 0.42f);
        Caps->SetScalarParameterValue("Glow", 0.1f);
    }
    AddPiece(LoadArenaMesh("SM_MorvekArena_ParapetCap"), FTransform::Identity, Caps, false);
    AddPiece(LoadArenaMesh("SM_MorvekArena_CurbCap"), FTransform::Identity, Caps, false);
}

// Sets 17 pillars 10 degrees apart, covering 160 degrees from StartDegrees. Odd pillars carry a
// cloth banner animated by its material, even ones a wall banner swung by a pivot. The 16 gaps
// between them get a chain and a lantern, unless a claw bay keeps them open. Everything hangs from
// Parent, so the wall can be moved as one.
void AMorvekArenaDirector::BuildColonnade(float StartDegrees, USceneComponent* Parent)
{
    UStaticMesh* Pillar = LoadArenaMesh("SM_MorvekArena_Pillar");
    UStaticMesh* PillarGold = LoadArenaMesh("SM_MorvekArena_PillarGold");
    UStaticMesh* Swag = LoadArenaMesh("SM_MorvekArena_ChainSwag");
    UStaticMesh* Cloth = LoadArenaMesh("SM_MorvekArena_BannerCloth");
    UStaticMesh* Bar = LoadArenaMesh("SM_MorvekArena_BannerBar");
    UStaticMesh* Lantern = LoadPropMesh("Props/BossArena", "prop_oil_lantern");
    UStaticMesh* WallBanner = LoadPropMesh("Props/BossArena", "prop_wall_banner");
    UMaterialInstanceDynamic* Stone = MakeArenaMaterial("M_MorvekArena_Stone");
    if (Stone)
        Stone->SetScalarParameterValue("UVScale", 0.6f);
    UMaterialInstanceDynamic* Gold = MakeArenaMaterial("M_MorvekArena_Gold");
    if (Gold)
        Gold->SetScalarParameterValue("Glow", 0.7f);
    UMaterialInstanceDynamic* Glow = MakeArenaMaterial("M_MorvekArena_Glow");
    if (Glow)
    {
        Glow->SetScalarParameterValue("Intensity", 11.0f);
        Glow->SetVectorParameterValue("Color", LanternColor);
    }
    UMaterialInstanceDynamic* ClothGold = MakeArenaMaterial("M_MorvekArena_Gold");
    if (ClothGold)
    {
        ClothGold->SetVectorParameterValue("Color", FLinearColor(0.16f, 0.05f, 0.34f, 1.0f));
        ClothGold->SetScalarParameterValue("Metallic", 0.0f);
        ClothGold->SetScalarParameterValue("Roughness", 0.8f);
        ClothGold->SetScalarParameterValue("Glow", 0.04f);
    }
    const double O = DeckRadius - 15.0;
    for (int32 I = 0; I <= 16; ++I)
    {
        const double T = StartDegrees + 10.0 * I;
        const FVector P = OnCircle(O, T, 0.0);
        AddPiece(Pillar, At(FVector(P.X, P.Y, 124.0), T), Stone, true, Parent);
        AddPiece(PillarGold, At(FVector(P.X, P.Y, 124.0), T), Gold, false, Parent);
        // Unit vector from the pillar towards the centre of the deck, used as the direction in
        // which both kinds of banner move.
        const FVector Inward(-std::cos(Rad(T)), -std::sin(Rad(T)), 0.0);
        if (I % 2 == 1)
        {
            // Each cloth needs an instance of its own, since direction and phase differ from
            // pillar to pillar; the stone and gold are shared.
            UMaterialInstanceDynamic* Banner = MakeArenaMaterial("M_MorvekArena_Banner");
            // Drawn before the null check, so a missing banner material doesn't shift the random
            // values of later pieces. The factor 6.28 spreads phases over nearly a full turn,
            // which keeps neighbours out of step.
            const float Phase = WeatherStream.GetFraction() * 6.28f;
            if (Banner)
            {
                Banner->SetScalarParameterValue("GoldGlow", 1.6f);
                Banner->SetVectorParameterValue("WaveDir", FLinearColor(float(Inward.X), float(Inward.Y), 0.0f, 0.0f));
                Banner->SetScalarParameterValue("Phase", Phase);
                BannerMaterials.push_back(Banner);
            }
            AddPiece(Bar, At(OnCircle(O - 78.0, T, 734.0), T + 90.0), Gold, false, Parent);
            AddPiece(Cloth, At(OnCircle(O - 78.0, T, 728.0), T + 90.0), Banner, false, Parent);
        }
        else if (WallBanner)
        {
            const FRotator Yaw(0.0, T + 90.0, 0.0);
            // The pivot sits at the top of the banner and the prop hangs 427.05 below it, so a
            // rotation swings the cloth from its upper edge rather than about its middle.
            USceneComponent* Pivot = AddPivot(Parent, OnCircle(O - 92.0, T, 714.0), Yaw);
            UStaticMeshComponent* Prop = AddPiece(WallBanner, At(FVector(0.0, 0.0, -427.05), 0.0, FVector(1.5)), nullptr, false, Pivot);
            SetMaterialOnSlotsNamed(Prop, {"Main"}, ClothGold);
            SetMaterialOnSlotsNamed(Prop, {"Metal"}, Gold);
            FMorvekArenaSwinger Swinger;
            Swinger.Pivot = Pivot;
            Swinger.BaseLocation = Pivot->GetRelativeLocation();
            // The rest pose has to include the yaw, otherwise a sway applied to the base rotation
            // would turn the banner away from its pillar.
            Swinger.BaseRotation = Yaw.Quaternion();
            Swinger.SwayDirection = Inward;
            Swinger.Phase = WeatherStream.GetFraction() * 6.28f;
            Swinger.SwayDegrees = 3.0f;
            Swinger.Rate = 1.1f;
            Swingers.push_back(Swinger);
        }
        // The last pillar has no following gap, so the bay code below runs 16 times.
        if (I == 16)
            break;
        const double Mid = T + 5.0;
        bool bBay = false;
        // A gap stays open when its middle lies within 5 degrees of a claw angle or of that angle
        // mirrored across the X axis. With a claw at 42, the gap centred on 45 is open, and so is
        // the one centred on 315 or 320. Wrapping matters past the seam: 365 against 3 gives 2,
        // not 362. Both ends are inclusive, so a claw exactly on a pillar opens the gaps on both
        // sides.
        for (float A : ClawBayDegrees)
            bBay |= std::abs(WrapDegrees(Mid - A)) <= 5.0 || std::abs(WrapDegrees(Mid - (360.0 - A))) <= 5.0;
        if (bBay)
            continue;
        const FVector Q = OnCircle(O, T + 10.0, 0.0);
        const FVector M = (P + Q) * 0.5;
        // This is the outward radial direction at mid-gap, so chain and lantern sway towards and
        // away from the centre of the deck rather than along the wall.
        const FVector Along(std::cos(Rad(Mid)), std::sin(Rad(Mid)), 0.0);
        UMaterialInstanceDynamic* Chain = MakeArenaMaterial("M_MorvekArena_Gold");
        if (Chain)
        {
            Chain->SetScalarParameterValue("Glow", 0.7f);
            Chain->SetVectorParameterValue("SwayDir", FLinearColor(float(Along.X), float(Along.Y), 0.0f, 0.0f));
        }
        // Hung at the middle of the chord between two pillars and turned to follow it. Length is
        // stretched against a base of 540: with a ring radius of 2985 the chord is about 520,
        // giving a scale of about 0.96.
        AddPiece(Swag, At(FVector(M.X, M.Y, 830.0), (Q - P).Rotation().Yaw, FVector((Q - P).Size() / 540.0, 1.0, 1.0)), Chain, false, Parent);
        USceneComponent* Pivot = AddPivot(Parent, FVector(M.X, M.Y, 720.0), FRotator::ZeroRotator);
        // The hanging offset goes with the scale: 228.6 is 6 * 38.1, the same ratio as 495.3 to 13
        // in BuildRimLanterns. Change both together or the lantern shifts against its pivot.
        UStaticMeshComponent* Prop = AddPiece(Lantern, At(FVector(0.0, 0.0, -228.6), 0.0, FVector(6.0)), nullptr, false, Pivot);
        SetMaterialOnSlotsNamed(Prop, {"glass", "flame"}, Glow);
        FMorvekArenaSwinger Swinger;
        Swinger.Pivot = Pivot;
        // The swinger also holds the chain's material, so chain and lantern can be driven from one
        // record. It may be null.
        Swinger.ChainMaterial = Chain;
        Swinger.BaseLocation = Pivot->GetRelativeLocation();
        Swinger.SwayDirection = Along;
        Swinger.Phase = WeatherStream.GetFraction() * 6.28f;
        Swinger.SwayDegrees = 6.0f;
        Swinger.Rate = 0.9f + WeatherStream.GetFraction() * 0.25f;
        Swinger.SwayOffsetCm = 26.0f;
        // Stores the same brightness the light is created with, as a base value to return to; the
        // two must be kept equal.
        Swinger.LightCandelas = 1.6f * LanternCandelas;
        // Attached to the pivot, so the light swings with the lantern. It is created even when the
        // lantern mesh is missing.
        Swinger.Light = AddPointLight(Pivot, FVector(0.0, 0.0, -182.6), 1.6f * LanternCandelas, 1500.0f);
        Swingers.push_back(Swinger);
    }
}

// Builds the half of the wall on the +Y side under one pivot that starts NearSinkCm below its full
// height. Moving NearRoot carries parapet, pillars, banners, lanterns and their lights along.
void AMorvekArenaDirector::BuildNearWall()
{
    NearRoot = AddPivot(Root, FVector(0.0, 0.0, -NearSinkCm), FRotator::ZeroRotator);
    UMaterialInstanceDynamic* Stone = MakeArenaMaterial("M_MorvekArena_Stone");
    AddPiece(LoadArenaMesh("SM_MorvekArena_Parapet"), At(FVector::ZeroVector, 180.0), Stone, true, NearRoot);
    UMaterialInstanceDynamic* Cap = MakeArenaMaterial("M_MorvekArena_Gold");
    if (Cap)
    {
        Cap->SetVectorParameterValue("Color", FLinearColor(0.78f, 0.5f, 0.2f, 1.0f));
        Cap->SetScalarParameterValue("Roughness", 0.42f);
        Cap->SetScalarParameterValue("Glow", 0.1f);
    }
    AddPiece(LoadArenaMesh("SM_MorvekArena_ParapetCap"), At(FVector::ZeroVector, 180.0), Cap, false, NearRoot);
    // Pillars run from 10 to 170 degrees, the half covered by the turned parapet.
    BuildColonnade(10.0f, NearRoot);
}

void AMorvekArenaDirector::BuildFloorLanterns()
{
    UStaticMesh* Lantern = LoadPropMesh("Props/BossArena", "prop_floor_lantern");
    UMaterialInstanceDynamic* Glow = MakeArenaMaterial("M_MorvekArena_Glow");
    if (Glow)
    {
        Glow->SetScalarParameterValue("Intensity", 9.0f);
        Glow->SetScalarParameterValue("Phase", 2.1f);
        Glow->SetVectorParameterValue("Color", LanternColor);
    }
    // Puts down one lantern with its light. LightZ is an absolute height, and the light hangs from
    // Root, so it doesn't depend on the prop having loaded. These lanterns stand still and get no
    // swinger.
    auto Place = [&](const FVector& P, double Yaw, float LightZ, float Candelas, float Radius) {
        UStaticMeshComponent* Piece = AddPiece(Lantern, At(P, Yaw, FVector(2.0)), nullptr, false);
        SetMaterialOnSlotsNamed(Piece, {"glass"}, Glow);
        AddPointLight(Root, FVector(P.X, P.Y, LightZ), Candelas, Radius);
    };
    // An arc of 14 along the wall from 12 to 168 degrees. The yaw has an offset so the lanterns
    // don't face the centre in a uniform way.
    for (int32 I = 0; I < 14; ++I)
        Place(OnCircle(DeckRadius - 135.0, 12.0 * (I + 1), 0.0), 12.0 * I + 47.0, 28.0f, 0.5f * LanternCandelas, 700.0f);
    // Eight on the opposite side from 200 to 340 degrees, at a fixed radius of 1500 that doesn't
    // follow DeckRadius.
    for (int32 I = 0; I < 8; ++I)
        Place(OnCircle(1500.0, 200.0 + 20.0 * I, 0.0), 600.0 + 60.0 * I, 36.4f, LanternCandelas, 1100.0f);
    for (int32 I = 0; I < 5; ++I)
    {
        const double A = 210.0 + 30.0 * I;
        // The arc from 210 to 330 degrees is offset by the podium's position, so this group moves
        // with the podium.
        Place(FVector(PodiumLocation.X, PodiumLocation.Y, 0.0) + OnCircle(520.0, A, 0.0), 2.0 * A, 36.4f, LanternCandelas, 1000.0f);
    }
}

// Eight large lanterns hang below the deck edge, 20 units outside it. Starting at 22.5 degrees
// with steps of 45 keeps them off the main axes.
void AMorvekArenaDirector::BuildRimLanterns()
{
    UStaticMesh* Lantern = LoadPropMesh("Props/BossArena", "prop_oil_lantern");
    UMaterialInstanceDynamic* Glow = MakeArenaMaterial("M_MorvekArena_Glow");
    if (Glow)
    {
        Glow->SetScalarParameterValue("Intensity", 12.0f);
        Glow->SetScalarParameterValue("Phase", 4.0f);
        Glow->SetVectorParameterValue("Color", LanternColor);
    }
    for (int32 I = 0; I < 8; ++I)
    {
        const double A = 22.5 + 45.0 * I;
        USceneComponent* Pivot = AddPivot(Root, OnCircle(DeckRadius + 20.0, A, -130.0), FRotator::ZeroRotator);
        UStaticMeshComponent* Prop = AddPiece(Lantern, At(FVector(0.0, 0.0, -495.3), 0.0, FVector(13.0)), nullptr, false, Pivot);
        SetMaterialOnSlotsNamed(Prop, {"glass", "flame"}, Glow);
        FMorvekArenaSwinger Swinger;
        Swinger.Pivot = Pivot;
        Swinger.BaseLocation = Pivot->GetRelativeLocation();
        // The tangent to the rim, so these lanterns swing along the edge and not into the deck;
        // the ones in the colonnade swing radially.
        Swinger.SwayDirection = FVector(std::sin(Rad(A)), -std::cos(Rad(A)), 0.0);
        Swinger.SwayDegrees = 7.0f;
        Swinger.Phase = WeatherStream.GetFraction() * 6.28f;
        Swinger.Rate = 0.55f + WeatherStream.GetFraction() * 0.15f;
        Swinger.LightCandelas = UnderRimCandelas;
        // The light sits 100 units above the prop's origin and 60 further out, away from the deck.
        // Its brightness must match LightCandelas above.
        Swinger.Light = AddPointLight(Pivot, FVector(60.0 * std::cos(Rad(A)), 60.0 * std::sin(Rad(A)), -395.3), UnderRimCandelas, 3800.0f);
        Swingers.push_back(Swinger);
    }
}

// Each entry of LedgeTops is the centre of a ledge's upper face, and everything else is measured
// down from it. With a top at 200 and a thickness of 40, the box spans 160 to 200, the glow sits
// at 156 and the light at 115.
void AMorvekArenaDirector::BuildLedges()
{
    UMaterialInstanceDynamic* Stone = MakeArenaMaterial("M_MorvekArena_Stone");
    if (Stone)
    {
        Stone->SetScalarParameterValue("UVScale", 2.0f);
        Stone->SetVectorParameterValue("Tint", FLinearColor(0.62f, 0.56f, 0.9f, 1.0f));
    }
    UMaterialInstanceDynamic* Glow = MakeArenaMaterial("M_MorvekArena_Glow");
    if (Glow)
    {
        Glow->SetScalarParameterValue("Intensity", 5.0f);
        Glow->SetScalarParameterValue("Flicker", 1.6f);
        Glow->SetVectorParameterValue("Color", FLinearColor(1.0f, 0.62f, 0.26f, 1.0f));
    }
    for (size_t I = 0; I < LedgeTops.size(); ++I)
    {
        const FVector& T = LedgeTops[I];
        // Sizes are matched by index, and a top without a size falls back to 260 by 300 by 40, so
        // the two lists may differ in length.
        const FVector Size = I < LedgeSizes.size() ? LedgeSizes[I] : FVector(260.0, 300.0, 40.0);
        AddPiece(LoadArenaMesh("SM_MorvekArena_Ledge"), At(T, 0.0, FVector(Size.X / 100.0, Size.Y / 100.0, Size.Z / 40.0)), Stone, true);
        AddPiece(LoadArenaMesh("SM_MorvekArena_GlowSphere"), At(FVector(T.X, T.Y, T.Z - Size.Z - 4.0), 0.0, FVector(Size.X / 230.0, Size.Y / 230.0, 0.07)),
                 Glow, false);
        AddPointLight(Root, FVector(T.X, T.Y, T.Z - Size.Z - 45.0), 34.0f, 520.0f);
        // The visible ledge has no collision, so a separate box of the same size carries it, with
        // the same pawn-only response as the rim wall.
        UBoxComponent* Box = NewObject<UBoxComponent>(this);
        Box->SetupAttachment(Root);
        Box->SetRelativeLocation(FVector(T.X, T.Y, T.Z - Size.Z / 2.0));
        // A box extent is measured from the centre, hence half the size. InitBoxExtent doesn't
        // update a live physics body, so it has to come before registration.
        Box->InitBoxExtent(Size * 0.5);
        Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        Box->SetCollisionObjectType(ECC_WorldStatic);
        Box->SetCollisionResponseToAllChannels(ECR_Ignore);
        Box->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
        Box->RegisterComponent();
    }
}

// ---- Crab ----------------------------------------------------------------------------------------

void AMorvekArenaDirector::BuildCrab()
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Slot;
    const bool bSlot = Visuals && Visuals->FindSlot("Arena.Crab", Slot);
    if (bSlot)
    {
        UStaticMeshComponent* Crab = AddPiece(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Sphere.Sphere")), FTransform::Identity, nullptr, false);
        // The flattened scale is applied after the load so that it is the one that remains. If the
        // load fails, the sphere keeps its own scale.
        if (Crab && Visuals->LoadSlotMesh(Crab, "Arena.Crab"))
            Crab->SetRelativeScale3D(FVector(Slot.Scale, Slot.Scale, Slot.Scale * CrabFlatten));
        // Leg tips in the slot mesh's own units, in pairs mirrored across X. They belong to one
        // particular crab shape and need new values if the mesh changes.
        const FVector2D Tips[8] = {{-72, -40}, {72, -40}, {-80, -8}, {80, -8}, {-74, 22}, {74, 22}, {-28, 56}, {28, 56}};
        for (const FVector2D& Tip : Tips)
        {
            // Scale, rotation and offset follow the slot, then the height is forced to the water.
            // With scale 50 and no turn or offset, (-72, -40) lands at (-3600, -2000) and counts
            // as far, since Y is below -500; (-80, -8) gives Y -400 and doesn't.
            FVector P = Slot.Rotation.RotateVector(FVector(Tip.X * Slot.Scale, Tip.Y * Slot.Scale, 0.0)) + Slot.Offset;
            P.Z = SeaLevel;
            AddSeaSpray(P, 1.1f, P.Y < -500.0);
        }
    }
    else
    {
        UMaterialInstanceDynamic* Shell = MakeArenaMaterial("M_MorvekArena_CrabShell");
        if (Shell)
            FlashMaterials.push_back(Shell);
        AddPiece(LoadPropMesh("Props/Creatures", "prop_king_crab"), At(FVector(0.0, 0.0, SeaLevel - 800.0), 0.0, FVector(520.0, 520.0, 160.0)), Shell, false);
        // Pairs of yaw and step group. Neighbours alternate between groups 1 and 0, so adjacent
        // legs don't belong to the same step; the framing legs follow the same pattern.
        const std::pair<float, int32> Near[4] = {{30.0f, 1}, {65.0f, 0}, {115.0f, 1}, {150.0f, 0}};
        for (const auto& [Yaw, Group] : Near)
            AddCrabLeg(Yaw, DeckRadius + 300.0f, 0.36f, Group);
    }
    if (bFramingLegs || !bSlot)
    {
        const std::pair<float, int32> Framing[4] = {{196.0f, 0}, {226.0f, 1}, {314.0f, 0}, {344.0f, 1}};
        for (const auto& [Yaw, Group] : Framing)
            AddCrabLeg(Yaw, DeckRadius + 800.0f, 1.0f, Group);
    }
    const double Far = DeckRadius + 600.0;
    // The factors are unit vectors at 258 and 282 degrees, so the two sprays stand 12 degrees to
    // either side of the -Y axis.
    AddSeaSpray(FVector(Far * -0.20791192, Far * -0.97814757, SeaLevel), 1.3f, true);
    AddSeaSpray(FVector(Far * 0.20791148, Far * -0.9781476, SeaLevel), 1.3f, true);
}

// Places a leg pointing outward, records its rest pose for later movement and adds spray at its
// tip. Without the mesh none of this happens, so Legs holds no entry for it.
void AMorvekArenaDirector::AddCrabLeg(float YawDegrees, float Radius, float HeightShare, int32 Group)
{
    UStaticMesh* Leg = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/MorvekDemo/Art/Characters/Morvek/morvek_leg/StaticMeshes/SM_MorvekLeg.SM_MorvekLeg"));
    if (!Leg)
        return;
    // Half the leg's span: the mesh is centred at Radius + Reach and the tip lies at Radius + 2 *
    // Reach. With a LegScale of 50 and a Radius of 3300, the centre is at 5340 and the tip at
    // 7380.
    const double Reach = LegScale * 40.8;
    // The height term carries HeightShare just as the Z scale does, so a flattened leg is lowered
    // in proportion instead of floating.
    const FVector Location = OnCircle(Radius + Reach, YawDegrees, LegScale * 47.6 * HeightShare + SeaLevel - 450.0);
    const FTransform Transform = At(Location, YawDegrees, FVector(LegScale, LegScale, LegScale * HeightShare));
    FMorvekArenaLeg Record;
    Record.Mesh = AddPiece(Leg, Transform, nullptr, true);
    Record.BaseLocation = Location;
    Record.BaseRotation = Transform.GetRotation();
    // Horizontal and at right angles to the leg, so a rotation about it raises or lowers the tip
    // without turning the leg sideways.
    Record.RockAxis = FVector(std::sin(Rad(YawDegrees)), -std::cos(Rad(YawDegrees)), 0.0);
    Record.StepGroup = Group;
    Legs.push_back(Record);
    const FVector Tip = OnCircle(Radius + 2.0 * Reach, YawDegrees, SeaLevel);
    AddSeaSpray(Tip, 1.0f, Tip.Y < -500.0);
}

// S scales the spread and particle size. With bFar the particles are larger, live longer and get a
// Y velocity that grows with S, while near spray keeps a fixed 620.
void AMorvekArenaDirector::AddSeaSpray(const FVector& Location, float S, bool bFar)
{
    UMaterialInstanceDynamic* Spray = MakeArenaMaterial("M_MorvekArena_Spray");
    UStaticMesh* Mesh = LoadArenaMesh("SM_MorvekArena_ParticlesFew");
    // Both assets are required, so a Sprayers entry always comes with a material.
    if (!Spray || !Mesh)
        return;
    AddArenaMesh(Mesh, At(Location), Spray);
    Spray->SetVectorParameterValue("Extent", FLinearColor(800.0f * S, 800.0f * S, 150.0f, 1.0f));
    Spray->SetVectorParameterValue("Vel", FLinearColor(260.0f, bFar ? 1350.0f * S : 620.0f, 620.0f, 1.0f));
    Spray->SetVectorParameterValue("Wind", FLinearColor(0.35f * float(RainVelocity.X), 0.35f * float(RainVelocity.Y), 0.0f, 1.0f));
    Spray->SetVectorParameterValue("Size", bFar ? FLinearColor(260.0f * S, 900.0f * S, 0.0f, 1.0f) : FLinearColor(156.0f * S, 540.0f * S, 0.0f, 1.0f));
    Spray->SetVectorParameterValue("Color", FLinearColor(0.75f, 0.8f, 1.25f, 1.0f));
    Spray->SetScalarParameterValue("Life", bFar ? 4.2f : 2.6f);
    Spray->SetScalarParameterValue("Opacity", 0.38f);
    // Starts at zero; the record below keeps the material and position needed to change it later.
    Spray->SetScalarParameterValue("Burst", 0.0f);
    FlashMaterials.push_back(Spray);
    FMorvekArenaSprayer Sprayer;
    Sprayer.Material = Spray;
    Sprayer.Location = Location;
    Sprayers.push_back(Sprayer);
}
