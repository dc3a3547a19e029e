#pragma once
// UMorvekSupper2D ("Supper2D"): the supper stage's flat side-view figure. With bDrawCards on it
// draws the room, its furniture, the table, the mother and her fork as pixel-art cards in the side
// view (fading in with the side-view weight, the room actor hidden past half way) and, in 3D, poses
// the seated lady figure holding the fork; with it off (the default) nothing of it shows and the
// stage's 3D fork is the fork. Cards are 4 cm a sheet pixel and sit on that grid; the two far cards
// follow the camera at 0.7 and 0.15 of its motion. It sets up only what loads: without the five
// sheets there are no cards, without the lady's slots no lady. Game thread only.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

#include <vector>

class AActor;
class AMorvekBossSupperStage;
class UAnimSequence;
class UMaterialInstanceDynamic;
class USkeletalMeshComponent;
class UStaticMeshComponent;
class UTexture2D;
struct FIntRect;

class UMorvekSupper2D : public USceneComponent
{
    MORVEK_CLASS(UMorvekSupper2D, USceneComponent)
public:
    UMorvekSupper2D();

    // ---- Reflected ----
    bool bDrawCards = false;
    float SelfLight = 0.85f;
    float LeanInSeconds = 0.5f;
    std::vector<TObjectPtr<UStaticMeshComponent>> Cards;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    std::vector<TObjectPtr<UTexture2D>> Sheets;   // Room, Props, Table, Mother, MotherFork
    TObjectPtr<USkeletalMeshComponent> Lady;
    TObjectPtr<UStaticMeshComponent> LadyFork;
    TObjectPtr<UAnimSequence> LadyClip;

    // ---- State ----
    bool bCardsReady = false;
    bool bLadyReady = false;
    bool bRoomHidden = false;
    bool bLadyShownIn3D = false;
    bool bCardsShown = false;
    float ElapsedSeconds = 0.0f;
    float StaggerSeconds = 0.0f;
    int32 MotherFrame = 0;
    FVector HandPoint = FVector::ZeroVector;      // the 2D mother's hand (world, cm)
    FVector ForkTipPoint = FVector::ZeroVector;   // the 3D lady's fork tip (world, cm)
    float LadyClipStart = 0.0f;
    float LadyClipEnd = 0.0f;
    float LadyForkScale = 1.0f;
    float LadyForkYaw = 0.0f;
    float LadyForkLength = 100.0f;                // cm, the fork mesh's length at scale 1
    FName HandSocket = FName("RightHand");
    double LadyX = 0.0;
    bool bLadyXSet = false;
    TWeakObjectPtr<AMorvekBossSupperStage> Stage;

    // A new component named "Supper2D" on Owner's root, registered.
    static UMorvekSupper2D* Create(AActor* Owner);

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Shows Card with Cell (sheet pixels x0, y0, x1, y1) of Sheet, its top-left corner at TopLeft
    // (world, cm), upright in the x-z plane facing +y at 4 cm a sheet pixel; nothing for a missing
    // card, material or sheet.
    void SetCardFrame(int32 Card, UTexture2D* Sheet, const FIntRect& Cell, const FVector& TopLeft, float Fade);
    // The mother's frame for this tick (0..8) from the boss's state, the stage's time and the fork.
    [[nodiscard]] int32 ComputeMotherFrame(bool bStaggered, float DeltaSeconds, double ForkHeight, float ReadyHeight);

private:
    void HideAll();
    void PrepareLady(AMorvekBossSupperStage& Owner);
    void UpdateLady(AMorvekBossSupperStage& Owner, float DeltaSeconds);
    void UpdateCards(AMorvekBossSupperStage& Owner, float SideWeight);
};
