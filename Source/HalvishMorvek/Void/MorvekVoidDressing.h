#pragma once
// AMorvekVoidDressing: the dark around the void's home. A sphere of stars with one small
// constellation (one instanced batch), lanterns that light for good as the player reaches them,
// drifting furniture that bobs, turns and glows when the player is near, and picture frames on
// long wires showing every "*.png" of UI/VoidFrames (sorted by name, ignoring case). The void
// scene spawns it at the origin and fills LanternSpots, FrameSpots and FrameYaws before it
// finishes spawning; begin-play builds the rest. Distances horizontal, in cm.

#include "Props/MorvekPropActor.h"

#include <vector>

class UInstancedStaticMeshComponent;
class UTexture2D;

struct FMorvekVoidLantern
{
    MORVEK_STRUCT(FMorvekVoidLantern)

    TObjectPtr<AMorvekPropActor> Prop;
    TObjectPtr<UPointLightComponent> Light;
    TObjectPtr<UStaticMeshComponent> Flame;
    bool bLit = false;                  // once lit, for good
    float Level = 0.0f;                 // 0..1, fades in over 0.6 s
};

struct FMorvekVoidDrifter
{
    MORVEK_STRUCT(FMorvekVoidDrifter)

    TObjectPtr<AMorvekPropActor> Prop;
    TObjectPtr<UPointLightComponent> Light;
    FVector BaseLocation = FVector::ZeroVector;
    FRotator BaseRotation = FRotator(0.0, 0.0, 0.0);
    float BobAmplitude = 0.0f;          // cm
    float BobPeriod = 1.0f;             // s, at least 0.5 in use
    float SpinRate = 0.0f;              // degrees a second of yaw
    float Phase = 0.0f;                 // s
    float LightLevel = 0.0f;            // 0..1
};

class AMorvekVoidDressing : public AMorvekPropActor
{
    MORVEK_CLASS(AMorvekVoidDressing, AMorvekPropActor)
public:
    AMorvekVoidDressing();

    FVector StarCentre = FVector(0.0, 500.0, 0.0);
    float StarRadius = 15000.0f;
    int32 StarCount = 520;
    float ConstellationElevation = 42.0f;   // degrees
    float ConstellationYaw = 90.0f;         // degrees
    std::vector<FVector> LanternSpots;
    float LanternLightDistance = 300.0f;
    float LanternCandelas = 9.0f;
    float DriftLightDistance = 750.0f;
    float DriftCandelas = 16.0f;
    std::vector<FVector> FrameSpots;
    std::vector<float> FrameYaws;            // degrees; a missing entry is 0
    float FrameWidth = 250.0f;               // cm; pictures are 16:9
    TObjectPtr<UInstancedStaticMeshComponent> Stars;
    TObjectPtr<UMaterialInstanceDynamic> StarMaterial;
    std::vector<FMorvekVoidDrifter> Drifters;
    std::vector<FMorvekVoidLantern> Lanterns;
    // The lanterns whose lit flag is set.
    [[nodiscard]] int32 CountLitLanterns() const;
    std::vector<TObjectPtr<UTexture2D>> FramePictures;
    int32 FrameCount = 0;                    // frames hung

    // One star: a glow card at StarCentre + Direction * StarRadius facing the centre.
    void AddStar(const FVector& Direction, float Size, const FLinearColor& Color, float Alpha);
    // A thin glowing bar between two unit directions on the star sphere.
    void AddStarLine(const FVector& From, const FVector& To, float Width, const FLinearColor& Color, float Alpha);

    // Every "*.png" file in UI/VoidFrames of every content root, content-relative, sorted by
    // name without regard to case (a name found in two roots counts once, the first root's).
    [[nodiscard]] static std::vector<FString> FindFramePictureFiles();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void BuildStars();
    void BuildLanterns();
    void BuildDrifters();
    void BuildFrames();
};
