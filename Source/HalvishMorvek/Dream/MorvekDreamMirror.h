#pragma once
// AMorvekDreamMirror: the set piece that directs the second half of the Dream level. Three sword
// hits, each within HitWindow of the one before, topple it; the side view rolls with it, lies on its
// side, rights itself, and the camera leaves the side view for the world's first 3D view over the
// hero's shoulder. The hero is then free in 3D until the jungle's exit door opens; then the mirror
// shatters the screen and broadcasts "mirror_shattered", on which the Dream scene leaves the level.
//
// The hero is held (AMorvekPlayerCharacter::SetHolder) from the topple to the end of the camera
// path and again from the shatter on. The mirror wraps the player's URealityComponent::ViewOverride:
// it keeps a copy of what was bound, binds its own ModifyCamera weakly, calls the copy first, and
// gives the copy back at EndPlay. Without a player pawn its tick does nothing at all.
//
// In the side view it shows as the gold mirror prop standing 110 cm behind the lane.
// Times in seconds, "px" dream pixels of 4 cm, angles in degrees. Game thread only.

#include "CoreMinimal.h"
#include "Player/RealityComponent.h"
#include "Player/SwordHittable.h"

#include "Framework/Actor.h"

#include <vector>

class AMorvekDreamBits;
class AMorvekDreamJungle;
class AMorvekPlayerCharacter;
class AMorvekPropActor;
class AMorvekPropLadder;
class AMorvekPropMirror;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UTexture2D;
class UBoxComponent;
class USceneComponent;

enum class EMorvekMirrorBeat : uint8
{
    Standing = 0,
    Falling = 1,
    Landed = 2,
    Holding = 3,
    Turning = 4,
    Free3D = 5,
    Shattering = 6,
    Flashing = 7,
    Finished = 8,
};

class AMorvekDreamMirror : public AActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekDreamMirror, AActor)
public:
    AMorvekDreamMirror();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    // Damage is ignored: only hits count.
    void OnSwordHit(AActor* Striker, float Damage) override;

    // Starts the shatter: holds the hero and dissolves the screen from around him.
    void Shatter(AMorvekPlayerCharacter* Player);
    // Where the shatter starts, as shares of the viewport: the hero's place on screen kept within
    // 0.1..0.9, or the middle when he cannot be projected.
    [[nodiscard]] FVector2D GetShatterCentre(const AMorvekPlayerCharacter* Player) const;
    // Plays Cue 220 cm above the mirror; nothing without the audio service.
    void PlayMirrorCue(FName Cue) const;
    // The side-camera modifier: the chained one first, then pull, shake, roll and the camera path.
    void ModifyCamera(FVector& Location, FRotator& Rotation, float& FOV);

    // 0 while standing, else the square of the elapsed share of FallSeconds (1 after landing).
    [[nodiscard]] float GetFallProgress() const;
    // The bar ladder at Index (0 the left one), or null.
    [[nodiscard]] AMorvekPropLadder* GetBarLadder(int32 Index) const;
    // Bits of any kind the bits actor has emitted so far; 0 without it.
    [[nodiscard]] int32 GetShardsThrown() const;
    // The mirror's place in dream pixels (y down).
    [[nodiscard]] FVector2D GetDreamPx() const;

    // ---- Tunables ---------------------------------------------------------------------------
    float HitWindow = 0.9f;
    float FallSeconds = 0.62f;
    float BounceSeconds = 0.32f;
    float Bounce = 0.07f;
    float HoldAfterLanding = 0.7f;
    float HoldBeforeTurnSeconds = 1.1f;
    float UnrollSeconds = 0.7f;
    float RevealSeconds = 1.4f;
    float RevealHoldSeconds = 0.3f;
    float CraneSeconds = 1.1f;
    float TravelSeconds = 1.7f;
    float ShatterSeconds = 0.8f;
    float FlashSeconds = 0.22f;
    float BarInSeconds = 0.9f;
    float PullNearPx = 48.0f;
    float PullFarPx = 300.0f;
    float PullShare = 0.45f;
    float ThoughtDistancePx = 80.0f;
    float HoldSeconds = 2.8f;   // declared for tuning; nothing reads it
    float TurnSeconds = 1.0f;   // declared for tuning; nothing reads it
    float PullZoom = 0.12f;     // declared for tuning; nothing reads it
    float LadderDistance = 100.0f;                       // cm in front of the film lens the bars stand
    float BarEdge = 0.75f;                               // share of the half view width, fully in
    float LadderToeInDegrees = 24.0f;
    float FilmDistance = 2000.0f;                        // cm of the film lens from the lane plane
    float FilmLensHeight = 170.0f;                       // cm the bars stand below the lens
    FVector CraneOffset = FVector(0.0, 560.0, 330.0);    // cm the crane moves the camera
    float CranePitchDegrees = -23.0f;
    float GoldYaw = 135.0f;
    float GoldBehindLane = 110.0f;                       // cm behind the mirror, toward -Y

    // ---- Parts --------------------------------------------------------------------------------
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> Card;               // the side view's picture card
    TObjectPtr<UBoxComponent> HitBox;
    TObjectPtr<UMaterialInstanceDynamic> CardMaterial;
    TObjectPtr<UTexture2D> Picture;                      // 64 x 112
    TObjectPtr<AMorvekPropMirror> Gold;
    TObjectPtr<AMorvekPropActor> FilmCamera;             // seen only in the gold mirror
    std::vector<TObjectPtr<AMorvekPropLadder>> BarLadders;
    std::vector<TObjectPtr<UStaticMeshComponent>> BarTrunks;
    TObjectPtr<AMorvekPropActor> FallenCamera;           // placed at the lens after the dolly zoom

    // ---- State --------------------------------------------------------------------------------
    EMorvekMirrorBeat MirrorBeat = EMorvekMirrorBeat::Standing;
    int32 Hits = 0;
    int32 Mends = 0;
    int32 StrikeSide = -1;      // +1: the last striker stood at greater world X
    int32 FallDirection = 1;    // X direction of the topple
    float WindowLeft = 0.0f;
    float BeatClock = 0.0f;
    float FallClock = 0.0f;
    float LandClock = 0.0f;
    float TotalSeconds = 0.0f;
    float MendFlash = 0.0f;
    float PullWeight = 0.0f;
    float PullOffsetPx = 0.0f;
    float ViewRoll = 0.0f;
    float RollShare = 1.0f;
    float ShakeAmplitude = 0.0f;
    float ShakeSeconds = 0.0f;
    float ShakeLeft = 0.0f;
    FVector2D ShakeOffset = FVector2D::ZeroVector;
    bool bSaidNoReflection = false;
    bool bSaidRecording = false;
    float RecordingLineDelay = 0.0f;
    bool bHidHeroFromGold = false;
    float BarShare = 0.0f;
    bool bBarsDressed = false;
    // The picture: frame sheet (192 x 336: frame, light layer, three crack cells), the film
    // camera's two frames (48 x 32) and what the glass shows (64 x 100), composed into 64 x 112.
    std::vector<uint32> FramePixels;
    std::vector<uint32> CameraPixels;
    std::vector<uint32> GlassPixels;
    std::vector<uint32> CanvasPixels;
    bool bPicturesLoaded = false;
    int32 DrawnGlassShift = 2147483647;
    int32 DrawnCameraShift = 2147483647;
    int32 DrawnCameraFrame = -1;
    int32 DrawnHits = -1;
    int32 DrawnSide = 0;
    bool bFilmSetPlaced = false;
    bool bCameraMoment = false;
    bool bViewCaptured = false;
    FVector CapturedViewLocation = FVector::ZeroVector;
    FRotator CapturedViewRotation = FRotator(0.0, 0.0, 0.0);
    float CapturedFieldOfView = 6.0f;
    FVector FilmLensLocation = FVector::ZeroVector;
    float RevealAlpha = 0.0f;
    float CraneAlpha = 0.0f;
    float TravelAlpha = 0.0f;
    // The dressing actors spawned at begin-play. The way out of Free3D is the jungle's exit door;
    // without a jungle or a door the mirror shatters as soon as the hero is free instead of
    // holding him in 3D for ever.
    TWeakObjectPtr<AMorvekDreamJungle> Jungle;
    TWeakObjectPtr<AMorvekDreamBits> Bits;

    FRealityViewOverride ChainedModifier;
    TWeakObjectPtr<AMorvekPlayerCharacter> ModifiedPlayer;

private:
    void BindModifier(AMorvekPlayerCharacter* Player);
    void HoldHero(AMorvekPlayerCharacter* Player);
    void SetShake(float AmplitudePx, float Seconds);
    void StepStanding(float DeltaSeconds, float DistancePx);
    void StepBeats(AMorvekPlayerCharacter* Player, float DeltaSeconds);
    void Land();
    void StartCameraMoment(AMorvekPlayerCharacter* Player);
    void EnterFlashing();
    void UpdateRollAndShake(float DeltaSeconds);
    void UpdateGold(float SideWeight);
    void ShatterWithoutExit(AMorvekPlayerCharacter* Player, const char* Why);
    void SpawnBarLadders();
    void LoadPictures();
    void DrawPicture(const AMorvekPlayerCharacter* Player);
    void UpdateCard(float SideWeight);
    void DressBars();
    // Stands the two bars beside a view at Base whose tan(half field of view) is K.
    void PlaceBars(const FVector& Base, double K);
    void PlaceFilmSet();
    // Null when the hero has a way out of Free3D, else why not.
    [[nodiscard]] const char* FindNoExitReason() const;
    [[nodiscard]] bool IsExitOpen() const;
    bool bGoldHidden = false;
};
