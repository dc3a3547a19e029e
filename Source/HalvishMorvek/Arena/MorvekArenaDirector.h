#pragma once
// AMorvekArenaDirector: dresses the boss deck on its stormy night sea and keeps it alive: sky dome
// and moon, sea, lights, fog and post-process, the deck with its colonnade, banners, lanterns and
// ledges, the crab whose back carries the deck, rain, motes, mist and lightning. The boss scene
// spawns one at the origin and calls BuildArena once; the hazards and the flat view keep a
// pointer to it. The boss's podium lies on +X, the player starts on -X; an angle on the deck runs
// from +X toward +Y. Lengths cm, angles degrees, times seconds of world game time.
//
// Every random draw of the arena comes from WeatherStream (seed 1979) in a fixed order, so two
// runs strike the same lightning. Missing meshes and materials leave their pieces out.

#include "CoreMinimal.h"
#include "Core/Math/RandomStream.h"
#include "Framework/Actor.h"
#include "Boss/MorvekGiantArena.h"

#include <vector>

class UDirectionalLightComponent;
class UMaterialInterface;
class UExponentialHeightFogComponent;
class UMaterialInstanceDynamic;
class UPointLightComponent;
class UPostProcessComponent;
class USceneComponent;
class USkyLightComponent;
class USpotLightComponent;
class UStaticMesh;
class UStaticMeshComponent;

// A pivot that sways with the crab's walk (banners, hanging lanterns, chains).
struct FMorvekArenaSwinger
{
    MORVEK_STRUCT(FMorvekArenaSwinger)

    TObjectPtr<USceneComponent> Pivot;
    TObjectPtr<UPointLightComponent> Light;
    TObjectPtr<UMaterialInstanceDynamic> ChainMaterial;
    FVector BaseLocation = FVector::ZeroVector;
    FQuat BaseRotation = FQuat::Identity;
    FVector SwayDirection = FVector(1.0, 0.0, 0.0);
    float SwayDegrees = 4.0f;
    float SwayOffsetCm = 0.0f;
    float Phase = 0.0f;
    float Rate = 1.0f;
    float LightCandelas = 0.0f;
};

// A spray plume on the sea that bursts when the waves pass it.
struct FMorvekArenaSprayer
{
    MORVEK_STRUCT(FMorvekArenaSprayer)

    TObjectPtr<UMaterialInstanceDynamic> Material;
    FVector Location = FVector::ZeroVector;
    float Burst = 0.0f;
};

// One leg of the crab under the deck.
struct FMorvekArenaLeg
{
    MORVEK_STRUCT(FMorvekArenaLeg)

    TObjectPtr<UStaticMeshComponent> Mesh;
    FVector BaseLocation = FVector::ZeroVector;
    FQuat BaseRotation = FQuat::Identity;
    FVector RockAxis = FVector(0.0, 1.0, 0.0);
    int32 StepGroup = 0;
};

class AMorvekArenaDirector : public AActor, public IMorvekGiantArena
{
    MORVEK_CLASS(AMorvekArenaDirector, AActor)
public:
    AMorvekArenaDirector();

    void SetHiddenForDiningWorld(bool bHidden) override { SetActorHiddenInGame(bHidden); }

    // ---- Deck and layout ----
    float DeckRadius = 3200.0f;
    float SeaLevel = -1500.0f;
    bool bFramingLegs = false;
    float CrabFlatten = 0.55f;
    bool bRimBlocks = true;
    std::vector<FVector> LedgeTops;    // X, Y and the top's height above the floor
    std::vector<FVector> LedgeSizes;   // X width, Y depth, thickness
    float NearSinkCm = 1500.0f;
    float NearRiseSeconds = 1.2f;
    std::vector<float> ClawBayDegrees;
    FVector PodiumLocation = FVector(900.0, 0.0, 0.0);

    // ---- Sea and sky ----
    float WaveAmplitude = 1.6f;
    float WaveChop = 0.8f;
    float WaveSpeed = 1.0f;
    float MoonYaw = -92.8f;
    float MoonElevation = 3.2f;
    FLinearColor MoonColor = FLinearColor(1.0f, 0.54f, 0.15f, 1.0f);
    float SkyGain = 3.6f;
    FVector2D FloorWetness = FVector2D(0.12, 0.8);   // side view, 3D
    float InlayGlow = 2.4f;

    // ---- Lights, exposure and fog ----
    float MoonLightElevation = 30.0f;
    float MoonLightLux = 3.4f;
    FLinearColor MoonLightColor = FLinearColor(0.5f, 0.64f, 1.0f, 1.0f);
    float FillLightLux = 1.8f;
    FLinearColor FillLightColor = FLinearColor(0.62f, 0.5f, 1.0f, 1.0f);
    float SkyLightIntensity = 2.2f;
    FLinearColor SkyLightColor = FLinearColor(0.72f, 0.6f, 1.0f, 1.0f);
    float LanternCandelas = 55.0f;
    FLinearColor LanternColor = FLinearColor(1.0f, 0.6f, 0.24f, 1.0f);
    float BossKeyCandelas = 2000.0f;
    float BossRimCandelas = 4200.0f;
    float UnderRimCandelas = 900.0f;
    float PlayerSpotCandelas = 1800.0f;
    bool bUseLumen = false;
    bool bCheaperAntiAliasing = true;
    float ExposureBias = -2.0f;
    float BloomIntensity = 0.9f;
    float FogDensity = 0.006f;
    FLinearColor FogColor = FLinearColor(0.2f, 0.12f, 0.5f, 1.0f);
    bool bVolumetricFog = false;

    // ---- Rain, lightning and the crab's walk ----
    FVector RainVelocity = FVector(520.0, 200.0, -1900.0);
    float RainIntensity = 0.8f;
    FVector2D LightningInterval = FVector2D(6.0, 13.0);   // seconds between automatic strikes
    float LightningLux = 16.0f;
    float LightningFlash = 1.0f;
    float StepSeconds = 3.6f;
    float SwayRollDegrees = 0.7f;
    float SwayPitchDegrees = 0.45f;
    float BobCentimetres = 45.0f;
    float LegLiftCentimetres = 220.0f;
    float LegRockDegrees = 2.5f;
    float LegScale = 32.0f;
    float FloorDrainSeconds = 9.0f;

    // ---- Built components and lists ----
    TObjectPtr<UStaticMeshComponent> Sea;
    TObjectPtr<UStaticMeshComponent> BoltCard;
    TObjectPtr<USceneComponent> NearRoot;
    TObjectPtr<UDirectionalLightComponent> MoonLight;
    TObjectPtr<UDirectionalLightComponent> FillLight;
    TObjectPtr<UDirectionalLightComponent> FlashLight;
    TObjectPtr<USpotLightComponent> PlayerSpot;
    TObjectPtr<USpotLightComponent> PlayerRim;
    TObjectPtr<USkyLightComponent> SkyLight;
    TObjectPtr<UExponentialHeightFogComponent> Fog;
    TObjectPtr<UPostProcessComponent> PostProcess;
    TObjectPtr<UMaterialInstanceDynamic> SeaMaterial;
    TObjectPtr<UMaterialInstanceDynamic> SkyMaterial;
    TObjectPtr<UMaterialInstanceDynamic> BoltMaterial;
    TObjectPtr<UMaterialInstanceDynamic> DeckMaterial;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> FlashMaterials;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> BannerMaterials;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> KeptMaterials;
    std::vector<FMorvekArenaSwinger> Swingers;
    std::vector<FMorvekArenaSprayer> Sprayers;
    std::vector<FMorvekArenaLeg> Legs;

    // ---- Run-time state ----
    bool bBuilt = false;
    bool bDeckFromSlot = false;
    int32 SavedAntiAliasingMethod = -1;
    float WetPulse = 0.0f;          // raised by the hazards, drains over FloorDrainSeconds
    float NearRise = 0.0f;
    bool bFlashOn = false;
    int32 LastCrabStep = -1;
    float NextLightningSeconds = 4.0f;
    float LastStrikeSeconds = -100.0f;
    float ThunderAtSeconds = -1.0f;
    FVector ThunderLocation = FVector::ZeroVector;
    float NextWaveCrashSeconds = 0.0f;
    FVector FlashDirection = FVector(0.0, -1.0, 0.4);
    float NextSkyRecaptureSeconds = 0.5f;
    int32 SkyRecapturesLeft = 6;
    FRandomStream WeatherStream = FRandomStream(1979);
    bool bLumenOn = false;          // the switches' answer; this renderer has no Lumen to turn on
    int32 BuiltMeshes = 0;          // static meshes placed by the build (logged)
    int32 BuiltLights = 0;

    // Builds everything once; a second call does nothing.
    void BuildArena();
    // One strike toward yawDegrees: flash, a bolt far out at sea, thunder a moment later.
    void StrikeLightning(float YawDegrees);

    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type Reason) override;

    // ---- Builders (MorvekArenaDirectorBuild.cpp) ----
    void BuildSky();
    void BuildSea();
    void BuildLighting();
    void BuildKeyLights();
    void BuildWeather();
    void BuildDeck();
    void BuildColonnade(float StartDegrees, USceneComponent* Parent);
    void BuildNearWall();
    void BuildFloorLanterns();
    void BuildRimLanterns();
    void BuildLedges();
    void BuildCrab();
    void AddCrabLeg(float YawDegrees, float Radius, float HeightShare, int32 Group);
    void AddSeaSpray(const FVector& Location, float Size, bool bFar);
    void AddMistField(const FVector& Centre, const FVector& Extent, const FVector2D& Size, float Opacity);

    // ---- Shared build operations ----
    UMaterialInstanceDynamic* MakeArenaMaterial(const char* Name);
    [[nodiscard]] static UStaticMesh* LoadArenaMesh(const char* Name);
    [[nodiscard]] static UStaticMesh* LoadPropMesh(const char* Folder, const char* Name);
    // A movable, collision-free, shadowless mesh under Root (the far-away pieces: sky, sea, weather).
    UStaticMeshComponent* AddArenaMesh(UStaticMesh* Mesh, const FTransform& Transform, UMaterialInterface* Material);
    // A plain mesh piece under Parent (Root when null).
    UStaticMeshComponent* AddPiece(UStaticMesh* Mesh, const FTransform& Transform, UMaterialInterface* Material, bool bShadow,
                                   USceneComponent* Parent = nullptr);
    UPointLightComponent* AddPointLight(USceneComponent* Parent, const FVector& Location, float Candelas, float Radius);
    UDirectionalLightComponent* AddDirectionalLight(const FVector& Direction, float Lux, const FLinearColor& Colour, bool bShadows, bool bKey);
    USpotLightComponent* AddSpotLight(const FVector& From, const FVector& To, float Candelas, const FLinearColor& Colour, float ConeDegrees);
    USceneComponent* AddPivot(USceneComponent* Parent, const FVector& Location, const FRotator& Rotation);
    static void SetMaterialOnSlotsNamed(UStaticMeshComponent* Mesh, std::initializer_list<const char*> Words, UMaterialInterface* Material);

    // ---- Life per frame (MorvekArenaDirectorLife.cpp) ----
    void UpdateCrabWalk(float Now);
    void UpdateDeckAndPlayerLights(float DeltaSeconds);
    void UpdateCrabLegs(float Now);
    void UpdateSwingers(float Now);
    void UpdateSprayers(float Now, float DeltaSeconds);
    void UpdateLightning(float Now);
    void ApplyFlash(float Strength, const FVector& Direction);
    // The sea's height at (x, y) from the sea material's eight waves.
    [[nodiscard]] float SampleSeaHeight(double X, double Y, float Now) const;

private:
    TObjectPtr<USceneComponent> Root;
};
