#pragma once
// UMorvekVoidHitsSubsystem: the void's household things answering the sword. In a world with a
// void scene it binds a UMorvekHitReaction to every component whose mesh belongs to a tagged
// visual slot (and to the wooden parts of the shape props), binds again every 1.5 s for things
// that appear later, and sweeps the player's sword box against the reactions every frame the
// sword is active: at most MaxHitsPerSwing reactions start a swing, nearest and most straight
// ahead first. Actors that are sword targets of their own are left alone.

#include "Void/MorvekHitTypes.h"

#include "Framework/TickableWorldSubsystem.h"
#include "Framework/WorldHookList.h"
#include "Player/CombatComponent.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class AMorvekPlayerCharacter;
class UMorvekHitReaction;
class UPrimitiveComponent;

struct FMorvekHitSetting
{
    EMorvekHitMaterial Material = EMorvekHitMaterial::Wood;
    EMorvekHitReact React = EMorvekHitReact::Sound;
};

class UMorvekVoidHitsSubsystem : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekVoidHitsSubsystem, UTickableWorldSubsystem)
public:
    float ExtraHalfHeight = 30.0f;     // cm added to the sword's half height
    float SideHalfWidth = 600.0f;      // cm, the sweep's half depth in the side view
    int32 MaxHitsPerSwing = 2;

    std::unordered_map<const UObject*, FName> MeshTags;           // slot asset -> tag
    std::unordered_map<FName, FMorvekHitSetting> TagSettings;
    // Keyed by address but held weakly: a dead entry never stands for a new component there.
    std::unordered_map<const UPrimitiveComponent*, TWeakObjectPtr<UPrimitiveComponent>> BoundComponents;
    std::vector<TWeakObjectPtr<UMorvekHitReaction>> Reactions;
    std::unordered_set<const UMorvekHitReaction*> HitThisSwing;
    bool bTablesFilled = false;
    bool bBound = false;
    float StartClock = 0.0f;
    float RebindClock = 0.0f;
    ESwordState LastSwordState = ESwordState::Idle;
    int32 SwingCount = 0;
    int32 TotalHits = 0;
    int32 HitsThisSwing = 0;

    // The tag table: (tag, setting) with the material in the low byte, the reaction in the high.
    static const std::vector<std::pair<const char*, uint16>>& GetTagTable();

    [[nodiscard]] static UMorvekVoidHitsSubsystem* Get(const UObject* WorldContext);
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaSeconds) override;
    void BindTaggedActors();
    // Null for a null owner or target or an unknown tag.
    UMorvekHitReaction* AddReaction(AActor* Owner, UPrimitiveComponent* Target, FName Tag);
    void SweepSword(AMorvekPlayerCharacter* Player);
    [[nodiscard]] bool IsBound(const UPrimitiveComponent* Component) const;
    // The N-th (from 0) live bound thing whose tag is Tag, in binding order; null when fewer.
    [[nodiscard]] UMorvekHitReaction* FindTagged(FName Tag, int32 N) const;
    // The live bound things, in binding order.
    [[nodiscard]] std::vector<UMorvekHitReaction*> GetBoundThings() const;

    // World begin play runs the hooks (the self-tests' spawners, bound by the game module).
    [[nodiscard]] static FWorldHookList& BeginPlayHooks();
    void OnWorldBeginPlay(UWorld& InWorld) override;

private:
    void FillTables();
    void MarkBound(UPrimitiveComponent* Component);
    void BindHangingPictures();
};
