#pragma once
// The player's 2D sprite: a plane card at the player's feet, facing the camera, showing one cell
// of the sheet named by Content/Data/player_sprite.json (read once at BeginPlay). Each tick it
// fades out while the view shifts to 3D, picks the clip the player's state calls for, advances it
// and places itself on the art-pixel grid. Beside it a pool of effect cards (dust, trails, parry
// flashes, the super move's glow) and a slash card. Ticks after physics and after the player's
// reality component. Until a sheet loads it stays hidden and every call plays nothing.

#include "CoreMinimal.h"
#include "Player/MorvekSpriteSheet.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <map>
#include <vector>

class AMorvekPlayerCharacter;
class UMaterialInstanceDynamic;
class UTexture2D;

struct FMorvekSpriteFxCard
{
    MORVEK_STRUCT(FMorvekSpriteFxCard)

    TObjectPtr<UStaticMeshComponent> Card;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    int32 EffectIndex = -1;               // into Data.Effects; -1 = free
    int32 CardId = 0;
    float Age = 0.0f;                     // s
    FVector DrawLocation = FVector::ZeroVector;
    FVector DriftVelocity = FVector::ZeroVector;   // cm/s
    bool bFlip = false;
    float DepthOffset = 0.0f;             // extra cm toward the camera
};

class UMorvekPlayerSprite : public UStaticMeshComponent
{
    MORVEK_CLASS(UMorvekPlayerSprite, UStaticMeshComponent)
public:
    UMorvekPlayerSprite();

    static constexpr int32 MaxEffectCards = 32;

    // ---- Reflected ----
    float SwapStart = 0.1f;               // shift blend at which the sprite starts to fade
    float SwapEnd = 0.45f;                // and is gone
    float TowardCamera = 45.0f;           // cm the card is drawn toward the camera
    bool bForceSwapPose = false;
    FMorvekSpriteSheet Data;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    TObjectPtr<UStaticMeshComponent> SlashCard;
    TObjectPtr<UMaterialInstanceDynamic> SlashMaterial;
    std::vector<FMorvekSpriteFxCard> EffectCards;
    std::map<FString, TObjectPtr<UTexture2D>> EffectSheets;

    // cm per art pixel of the loaded sheet (4 until one loads).
    float CmPerPixel = 4.0f;

    // ---- Clip state (read by tests and the figures) ----
    bool bLoaded = false;
    float Fade = 1.0f;                    // opacity; also the player's side-view weight
    bool bSwapPose = false;
    const FMorvekSpriteAnim* CurrentAnim = nullptr;
    FString CurrentKey;
    float PlayRate = 1.0f;
    float FramePhase = 0.0f;
    bool bClipFinished = false;
    FName CurrentAnimName;
    int32 FrameIndex = 0;
    FName NamedClip;
    FName FollowClip;
    FString NamedKey;
    float NamedSeconds = 0.0f;
    float FollowSeconds = 0.0f;
    float NamedElapsed = 0.0f;
    int32 NamedCount = 0;
    FVector FootPosition = FVector::ZeroVector;
    FVector TipPosition = FVector::ZeroVector;
    bool bPrevOnGround = true;
    bool bPrevDashing = false;
    bool bPrevWallSliding = false;
    bool bPrevGuarding = false;
    bool bWallKickDust = false;
    float LandTime = 0.0f;
    float KickTime = 0.0f;
    float PrevFallSpeed = 0.0f;           // cm/s
    float LastParryAge = -1.0f;
    float LastOutcomeTime = -1000.0f;     // outcome already seen by the clip choice
    float LastEffectOutcomeTime = -1000.0f;   // and by the effects
    int32 ParryCount = 0;
    int32 DashCount = 0;
    int32 KickCount = 0;
    int32 LastWallJumpCount = 0;

    // ---- Effect state ----
    std::map<FString, int32> EffectPlayCounts;
    int32 NextCardId = 1;
    bool bSlashVisible = false;
    float TrailTime = 0.0f;
    float TrailDirection = 1.0f;
    int32 LastShotCount = 0;
    int32 GlowCardId = 0;

    // ---- Queries ----
    [[nodiscard]] bool IsSheetLoaded() const { return bLoaded; }
    // The fade at a shift blend: 1 in the side view, smoothstepping to 0 between SwapStart and
    // SwapEnd (at least 0.01 apart).
    [[nodiscard]] float ComputeFade(float ShiftBlend) const;
    // StandingPixels x CmPerPixel.
    [[nodiscard]] float GetStandingHeightCm() const;
    [[nodiscard]] std::vector<FName> GetEffectNames() const;
    [[nodiscard]] const FMorvekSpriteAnim* FindAnim(FName Name) const;
    [[nodiscard]] int32 GetEffectPlayCount(FName Effect) const;
    // One line per active card, in slot order, for the self-tests.
    [[nodiscard]] std::vector<FString> DescribeEffectCards() const;

    // ---- Loading ----
    // Reads Content/Data/player_sprite.json; false (hidden, unloaded) on any missing piece.
    bool LoadSheet();
    // The same from a file's text; the loading steps after the file is read.
    bool LoadSheetFromText(const FString& Text, const FString& SourceName);

    // ---- Clips ----
    // The clip choice and advance of one tick, then the effects it raises; returns the flip flag.
    bool UpdateClip(AMorvekPlayerCharacter& Player, float DeltaTime);
    // Starts a clip unless Key already plays; Seconds > 0 stretches it to that length. A missing
    // clip plays "idle" at its natural length under the same key.
    void PlayClip(FName Clip, const FString& Key, float Seconds);
    // Lays a named clip over the state clips (only when the sheet has it).
    void PlayNamedClip(FName Clip, float Seconds, FName Follow = FName(), float FollowSeconds = 0.0f);
    // Advances by DeltaTime x PlayRate; the events of the frames entered.
    std::vector<FName> AdvanceClip(float DeltaTime);
    // Shows the frame at Progress (0..1) through phase Phase of the clip's Phases.
    void SetPhaseFrame(int32 Phase, float Progress);

    // ---- Effects ----
    // Id of the card playing Effect, 0 when nothing plays. FacingSign < 0 mirrors it.
    int32 PlayEffectCard(FName Effect, const FVector& Location, float FacingSign, const FVector& Velocity);
    // Draws the card at Location from now on; false when it no longer plays.
    bool MoveEffectCard(int32 CardId, const FVector& Location);
    void StopEffectCard(int32 CardId);
    void StopEffectCards();
    void UpdateEffects(AMorvekPlayerCharacter& Player, const std::vector<FName>& Events);
    void UpdateSlashCard(AMorvekPlayerCharacter& Player, const FVector& Right, const FVector& Toward, const FVector& CameraLocation, bool bFlip);
    void UpdateEffectCards(float DeltaTime, const FVector& Right, const FVector& Toward, const FVector& CameraLocation);

    // The world transform of a card of W x H cm centred at Centre, pulled Pull cm toward the
    // camera at the same apparent size (at most halfway).
    [[nodiscard]] static FTransform MakeCardTransform(const FVector& Centre, const FVector& Right, const FVector& Toward,
                                                      const FVector& CameraLocation, double W, double H, double Pull);

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    [[nodiscard]] UStaticMeshComponent* CreateCard(const TCHAR* Name);
    [[nodiscard]] UTexture2D* FindEffectSheet(const FString& Path);
};
