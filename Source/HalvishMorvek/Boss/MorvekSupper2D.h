#pragma once
// UMorvekSupper2D ("Supper2D"): the supper stage's flat side-view figure. With bDrawCards on it
// would draw the room, props, table, mother and her fork as pixel-art cards and pose a seated lady
// holding the fork; it is off, so the stage's 3D fork is the fork. It sets up only what loads: the
// five sheets (none is made yet) and the lady's slots (skinned, not in the engine yet), and with
// neither it keeps everything hidden. Game thread only.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

#include <vector>

class AActor;
class AMorvekBossSupperStage;
class UMaterialInstanceDynamic;
class UStaticMeshComponent;
class UTexture2D;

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
    std::vector<TObjectPtr<UTexture2D>> Sheets;

    // ---- State ----
    bool bCardsReady = false;
    bool bLadyReady = false;
    bool bRoomHidden = false;
    bool bLadyShownIn3D = false;
    bool bCardsShown = false;
    float ElapsedSeconds = 0.0f;
    TWeakObjectPtr<AMorvekBossSupperStage> Stage;

    // A new component named "Supper2D" on Owner's root, registered.
    static UMorvekSupper2D* Create(AActor* Owner);

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    void HideAll();
};
