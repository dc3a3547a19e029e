#pragma once
// UMorvekBossSprite ("BossSprite2D"): draws the boss as pixel art in the 2D side view, on cards
// (plane meshes facing the camera, one sheet cell each, through the player sprite material).
// Card 0 is her body, the cell the choice below picks; then the crab legs, the spinning umbrella
// tip, her thrown axes and the umbrella dome. A glint sprite flashes before each blow. While it
// draws, her 3D figure ("BossVisualRoot", or her shape body until that exists) fades by the side
// view's weight and is hidden once the sprite is fully shown. Data from MorvekBossSpriteData.h.
//
// The choice, each tick: a forced animation (self-tests), else the running attack's step list
// on the segment clock of AMorvekBoss::GetAnimTimeline, else her plain state (dead, staggered,
// floating, hopping, landing, crouching, dashing, walking, standing).
//
// Its own transform is absolute: it never moves with the boss. Lengths in cm, pixels are sheet
// pixels, times in seconds. Ticks after physics and after the player's reality component.
// Implementation: MorvekBossSprite.cpp (cards and drawing), MorvekBossSpriteAnim.cpp (the
// choice), MorvekBossSpriteLegs.cpp (the crab legs). Game thread only.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"
#include "Player/AttackTiming.h"

#include <vector>

class AMorvekBoss;
class UMaterialInstanceDynamic;
class UMorvekDreamSprite;
class UStaticMeshComponent;
class UTexture2D;
struct FMorvekBossSpriteAnim;
struct FMorvekBossSpriteAttack;

// The answer of AMorvekBoss::GetAnimTimeline: the attack segment the pictures follow.
struct FMorvekBossAnimTimeline
{
    FString AttackId;
    float TimeSeconds = 0.0f;             // into the segment
    float LengthSeconds = 0.0001f;        // at least 0.0001
    std::vector<float> HitTimes;          // segment clock times of its visible blows (cleared, not freed)
    float TelegraphStartSeconds = 0.0f;   // 0 unless the row has a reflection lead
    float TelegraphProgress = 0.0f;       // 0..1
    bool bOverhead = false;
};

// The result of one choice.
struct FMorvekBossSpriteChoice
{
    const FMorvekBossSpriteAnim* Anim = nullptr;   // into the sprite cache
    int32 Frame = 0;
    int32 Step = -1;                      // the attack step, -1 outside steps
    float StrikeSeconds = -1.0f;          // on the segment clock, -1 without a strike
    bool bOnStrikeFrame = false;
    float LiftPixels = 0.0f;
    FString SourceLabel;                  // "forced", "base", the entry's Source, "own", "fallback"
};

struct FMorvekBossSpriteCard
{
    MORVEK_STRUCT(FMorvekBossSpriteCard)

    TObjectPtr<UStaticMeshComponent> Card;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    TWeakObjectPtr<UTexture2D> Shown;     // the sheet the material shows now (not reflected)
};

// One procedural crab leg.
struct FMorvekBossSpriteLeg
{
    float FootX = 0.0f;                   // world x of the foot
    float StepFromX = 0.0f;
    float StepToX = 0.0f;
    float StepProgress = -1.0f;           // < 0 planted, 0..1 stepping
    bool bPlaced = false;
};

class UMorvekBossSprite : public USceneComponent
{
    MORVEK_CLASS(UMorvekBossSprite, USceneComponent)
public:
    UMorvekBossSprite();

    // ---- Reflected ----
    TObjectPtr<UMorvekDreamSprite> StrikeGlint;
    std::vector<TObjectPtr<UStaticMeshComponent>> ThrownHidden;   // thrown axes hidden this tick
    std::vector<TObjectPtr<UObject>> AxeMeshes;                   // "Boss.AxeRight", "Boss.AxeLeft"
    std::vector<FMorvekBossSpriteCard> Cards;
    std::vector<TObjectPtr<UTexture2D>> PageTextures;
    TObjectPtr<UTexture2D> AxeTexture;
    TObjectPtr<UTexture2D> UmbrellaTexture;
    TObjectPtr<UTexture2D> LegTexture;
    TObjectPtr<USceneComponent> FigureRoot;

    // A capture tool that turns her to picture every side sets this: the sprite, which can only face
    // left or right, then draws nothing and her 3D figure shows in the side view as well.
    bool bShowFigure = false;

    // ---- Drawing state ----
    float GlintLeadSeconds = 0.3f;
    bool bAxeMeshesFound = false;
    bool bReady = false;
    bool bBodyDrawn = false;
    bool bFigureHidden = false;
    bool bTickOrderSet = false;
    float SideViewWeight = 1.0f;
    FVector Anchor = FVector::ZeroVector;       // under her feet, on the pixel grid
    float BodyTopCm = 0.0f;
    float FigureRefreshSeconds = 0.0f;
    // The root the last hide or show went to (not kept alive: only compared).
    const USceneComponent* HiddenRoot = nullptr;
    float FigureLiftCm = 0.0f;
    float LastHealth = -1.0f;
    float FlashSeconds = 0.0f;
    float FlashAmount = 0.0f;
    FVector Right = FVector(1.0, 0.0, 0.0);     // the screen's horizontal axis, level
    FVector TowardCameraAxis = FVector(0.0, 1.0, 0.0);
    FVector CameraLocation = FVector::ZeroVector;
    float Facing = 1.0f;                        // +1 facing along Right
    float WorldSeconds = 0.0f;                  // the world's time this tick
    float CmPerPixel = 4.0f;

    // ---- Choice state ----
    FString ForcedAnim;                   // when it names an animation, shown at ForcedFrame
    int32 ForcedFrame = 0;
    uint8 SeenState = 255;
    float SeenStateSeconds = 0.0f;
    float LastLiftCm = 0.0f;
    float SecondsSinceLanding = 10.0f;
    int32 LastDashCount = 0;
    float SecondsSinceDash = 10.0f;
    FVector PrevLocation = FVector::ZeroVector;
    bool bHavePrevLocation = false;
    float SmoothedSpeed = 0.0f;           // cm/s along Right
    FString LastBaseAnim;
    float BaseAnimSeconds = 0.0f;
    const FMorvekBossSpriteAnim* CurrentAnim = nullptr;
    int32 CurrentFrame = 0;
    int32 CurrentStep = -1;
    float CurrentStrikeSeconds = -1.0f;
    bool bCurrentOnStrikeFrame = false;
    float CurrentLiftPixels = 0.0f;
    FString CurrentSourceLabel;
    FMorvekBossAnimTimeline Timeline;     // kept, so its hit times are not allocated every tick

    // ---- Legs ----
    float LegsGrow = 0.0f;                // 0..1, how far the legs are out
    std::vector<FMorvekBossSpriteLeg> Legs;

    // ---- Drawing (MorvekBossSprite.cpp) ----
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    // Loads the cache, the material, the pages and prop sheets; ready only when all but the props load.
    void LoadTextures();
    // The card of that index, making missing ones (hidden).
    FMorvekBossSpriteCard* GetCard(int32 Index);
    // Shows a cell (x0, y0, x1, y1 in texels) of Texture centred at Location, turned by Angle in
    // the screen plane, pulled ExtraDepthCm + TowardCamera toward the camera at the same apparent size.
    void SetCardFrame(FMorvekBossSpriteCard& Card, UTexture2D* Texture, const FIntRect& Cell, const FVector& Location,
                      float AngleRadians, bool bFlip, float ExtraDepthCm);
    void HideCardsFrom(int32 First);
    void SetFigureHidden(AMorvekBoss& Boss, bool bHide);
    void UpdateStrikeGlint(AMorvekBoss& Boss, float GlintSeconds, float InCmPerPixel);
    // The current frame of an umbrella sheet row on card Index; the next free card.
    int32 DrawPropFrame(int32 Index, const FString& Row, const FVector& Location, float ExtraDepthCm);
    int32 DrawThrownAxes(AMorvekBoss& Boss, int32 FirstCard, bool bShow);
    [[nodiscard]] int32 CountVisibleCards() const;
    // World points of the front axe and front hand of the drawn body frame; false when none.
    bool GetWeaponSegment(FVector& OutAxe, FVector& OutHand) const;
    // A body frame is drawn this tick (her streaks and warnings then follow the sprite).
    [[nodiscard]] bool IsDrawingFrame() const { return bBodyDrawn; }

    // ---- The choice (MorvekBossSpriteAnim.cpp) ----
    void UpdateTrackers(const AMorvekBoss& Boss, float DeltaSeconds);
    // Forced, attack or base; the result in Out.
    void Choose(AMorvekBoss& Boss, float DeltaSeconds, FMorvekBossSpriteChoice& Out);
    void StoreChoice(const FMorvekBossSpriteChoice& Choice);
    // The choice for an attack segment of Row; false when not even "idle" can be shown.
    // ClockSeconds < 0 counts looping steps from the step's start.
    bool PickAttackFrame(const FAttackTiming& Row, float TimeSeconds, float LengthSeconds, FMorvekBossSpriteChoice& Out,
                         float ClockSeconds) const;
    void SelectBaseAnim(const AMorvekBoss& Boss, float DeltaSeconds, FMorvekBossSpriteChoice& Out);
    [[nodiscard]] FString ResolveBaseAnimName(const FString& Key, const FString& DefaultName) const;
    void GetCurrentAnimName(FString& Out) const;

    // The step list generated for a row the file does not animate (the fallback strikes every blow).
    [[nodiscard]] static FMorvekBossSpriteAttack MakeFallbackSteps(const FAttackTiming& Row);
    // Drops the cached rows and generated lists when the attack data were read again.
    static void RefreshRowCache(int32 AttackDataLoadCount);

    // ---- Legs (MorvekBossSpriteLegs.cpp) ----
    int32 DrawLegs(AMorvekBoss& Boss, int32 FirstCard, float DeltaSeconds);
    int32 DrawLegSegment(int32 Index, const FString& Row, float StartX, float StartZ, float AngleRadians, float ExtraDepthCm);

    // Her umbrella top is out of her hands (thrown, roaming or coming back).
    [[nodiscard]] static bool IsTopOut(const AMorvekBoss& Boss);

private:
    [[nodiscard]] bool IsLegsOut() const;
    bool bLegsOutCached = false;          // the owner's bLegsOut this tick (ResolveBaseAnimName reads it)
};
