/*
 * Lets the player's sword strike household objects in a void scene. Tick waits until a void scene
 * exists, then BindTaggedActors matches component meshes and tags against a table and AddReaction
 * hangs a reaction component on each match. Later passes repeat the search, and BoundComponents
 * keeps them from binding anything twice. Once the first pass is done, SweepSword runs each frame:
 * it builds an oriented box in front of the player, tests it against the bounds of the entries in
 * Reactions, and passes the best few to OnSwordHit. Reactions and bound components are held
 * weakly, so readers must skip entries that have died.
 */
#include "Void/MorvekVoidHitsSubsystem.h"

#include "Void/MorvekHitPieces.h"
#include "Void/MorvekHitReaction.h"
#include "Void/MorvekVoidDressing.h"
#include "Void/MorvekVoidScene.h"

#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/SwordHittable.h"
#include "Props/MorvekPropActor.h"

#include "Core/Math/RotationMatrix.h"
#include "Assets/SkeletalMesh.h"
#include "Assets/StaticMesh.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Framework/WorldSubsystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// The same text is pushed into ComponentTags by MorvekVoidScene.cpp. If the two strings differ,
// the wooden shape parts are no longer found.
const FName WoodTag("VoidHit.Wood");
const FName ShapeWood("Void.Shape.Wood");
const FName HangingPicture("Void.HangingPicture");

// An oriented box (centre, unit axes, half sizes).
struct FOrientedBox
{
    FVector Centre;
    FVector Axes[3];
    FVector Half;
};

// Half the length of the box's shadow on L. L need not be a unit vector, because Overlaps compares
// sums that all scale with its length.
double HalfOn(const FOrientedBox& Box, const FVector& L)
{
    return std::fabs(Box.Axes[0] | L) * Box.Half.X + std::fabs(Box.Axes[1] | L) * Box.Half.Y + std::fabs(Box.Axes[2] | L) * Box.Half.Z;
}

// Separating-axis test: the three axes of each box and their nine cross products.
bool Overlaps(const FOrientedBox& A, const FOrientedBox& B)
{
    std::vector<FVector> Candidates;
    for (const FVector& X : A.Axes)
        Candidates.push_back(X);
    for (const FVector& X : B.Axes)
        Candidates.push_back(X);
    for (const FVector& X : A.Axes)
        for (const FVector& Y : B.Axes)
            Candidates.push_back(FVector::CrossProduct(X, Y));
    const FVector D = B.Centre - A.Centre;
    for (const FVector& L : Candidates)
    {
        // Parallel edges give a cross product near zero, which can separate nothing. The direction
        // it would have stood for is already covered by the face axes.
        if (L.SizeSquared() < 1e-6)
            continue;
        // One axis with a gap proves the boxes apart. The comparison is strict, so boxes that just
        // touch count as overlapping.
        if (std::fabs(D | L) > HalfOn(A, L) + HalfOn(B, L))
            return false;
    }
    return true;
}

FMorvekHitSetting SettingOf(uint16 Setting)
{
    // For example 0x0501 gives material 1 and reaction 5, and 0x0200 gives material 0 and reaction
    // 2.
    return {EMorvekHitMaterial(Setting & 0xFF), EMorvekHitReact(Setting >> 8)};
}
}

const std::vector<std::pair<const char*, uint16>>& UMorvekVoidHitsSubsystem::GetTagTable()
{
    // Row order matters when two tags resolve to the same asset, since FillTables keeps the
    // earlier row. The last two rows are also looked up directly through the ShapeWood and
    // HangingPicture constants, so those names must stay in step.
    static const std::vector<std::pair<const char*, uint16>> Table = {
        {"Void.Chair", 0x0200},          {"Void.Cabinet", 0x0000},        {"Void.Drift.Sideboard", 0x0000},
        {"Void.Drift.Bookshelf", 0x0000}, {"Void.DinnerTable", 0x0000},    {"Void.Pedestal", 0x0000},
        {"Void.Cradle", 0x0000},         {"Void.Picture", 0x0400},        {"Void.PictureOrnate", 0x0400},
        {"Void.Drift.Vase", 0x0303},     {"Void.VaseLilies", 0x0003},     {"Void.Plate", 0x0003},
        {"Void.Teacup", 0x0003},         {"Void.Teapot", 0x0003},         {"Void.Cage", 0x0501},
        {"Void.Clock.Alarm", 0x0001},    {"Void.Lantern", 0x0001},        {"Void.Item.Bell", 0x0001},
        {"Void.CandleTriple", 0x0101},   {"Void.Item.Candle", 0x0101},    {"Void.Clock.Face", 0x0002},
        {"Void.PendantLamp", 0x0002},    {"Void.Drift.Window", 0x0002},   {"Void.Mirror", 0x0002},
        {"Void.Fireplace", 0x0005},      {"Void.DinnerTable.Cloth", 0x0004}, {"Void.Drift.ArmChair", 0x0200},
        {"Void.Drift.Curtains", 0x0004}, {"Void.Flower", 0x0004},         {"Void.Cake", 0x0004},
        {"Void.Croissant", 0x0004},      {"Void.Item.Bread", 0x0004},     {"Mother.Seated", 0x0004},
        {"Void.Drift.Books", 0x0006},    {"Void.Crab", 0x0007},           {"Void.Crab.ClawA", 0x0007},
        {"Void.Crab.ClawB", 0x0007},     {"Void.HangingPicture", 0x0400}, {"Void.Shape.Wood", 0x0000},
    };
    return Table;
}

MORVEK_IMPLEMENT_CLASS(UMorvekVoidHitsSubsystem, CLASS_None) {}

UMorvekVoidHitsSubsystem* UMorvekVoidHitsSubsystem::Get(const UObject* WorldContext)
{
    return GetWorldSubsystem<UMorvekVoidHitsSubsystem>(WorldContext);
}

bool UMorvekVoidHitsSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game;
}

void UMorvekVoidHitsSubsystem::Tick(float DeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World || !World->HasBegunPlay())
        return;
    StartClock += DeltaSeconds;
    if (!bBound)
    {
        // Nothing is bound or swept in the first half second after play begins, which gives the
        // scene time to spawn its props.
        if (StartClock < 0.5f)
            return;
        if (!TActorIterator<AMorvekVoidScene>(World))
        {
            // Resetting the clock makes a world without a void scene search again every half
            // second instead of every frame.
            StartClock = 0.0f;
            return;
        }
        bBound = true;
        BindTaggedActors();
    }
    else
    {
        // The repeat pass is harmless to things already bound, because IsBound filters them out.
        // It picks up components that have appeared or received a known mesh since.
        RebindClock += DeltaSeconds;
        if (RebindClock >= 1.5f)
        {
            RebindClock = 0.0f;
            BindTaggedActors();
        }
    }
    // Reached only after the first binding pass, since the waiting branches return early. A thing
    // bound this frame can already be hit in it.
    SweepSword(AMorvekPlayerCharacter::Get(World));
}

FWorldHookList& UMorvekVoidHitsSubsystem::BeginPlayHooks()
{
    // A function-local static is created on the first call, so hooks can be added before any
    // subsystem exists. The one list is shared by every world.
    static FWorldHookList Hooks;
    return Hooks;
}

void UMorvekVoidHitsSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    BeginPlayHooks().Run(InWorld);
}

UMorvekHitReaction* UMorvekVoidHitsSubsystem::FindTagged(FName Tag, int32 N) const
{
    // N is lowered only when the tag matches, because && stops at the first false test. With N = 1
    // the first match lowers it to 0 and the second match is returned.
    for (const TWeakObjectPtr<UMorvekHitReaction>& Weak : Reactions)
        if (UMorvekHitReaction* Reaction = Weak.Get(); Reaction && Reaction->Tag == Tag && N-- == 0)
            return Reaction;
    return nullptr;
}

std::vector<UMorvekHitReaction*> UMorvekVoidHitsSubsystem::GetBoundThings() const
{
    std::vector<UMorvekHitReaction*> Things;
    for (const TWeakObjectPtr<UMorvekHitReaction>& Weak : Reactions)
        if (UMorvekHitReaction* Reaction = Weak.Get())
            Things.push_back(Reaction);
    return Things;
}

bool UMorvekVoidHitsSubsystem::IsBound(const UPrimitiveComponent* Component) const
{
    const auto Found = BoundComponents.find(Component);
    return Found != BoundComponents.end() && Found->second.Get() == Component;
}

void UMorvekVoidHitsSubsystem::MarkBound(UPrimitiveComponent* Component)
{
    // Plain assignment replaces a dead entry left by an earlier component at the same address. An
    // emplace would keep the dead one, and IsBound would go on answering false.
    BoundComponents[Component] = Component;
}

void UMorvekVoidHitsSubsystem::FillTables()
{
    // The slots are resolved once for the life of the subsystem. Without a visuals object the
    // settings are still filled but MeshTags stays empty, so only tagged wood and hanging pictures
    // can bind.
    bTablesFilled = true;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(GetWorld());
    for (const auto& [Name, Setting] : GetTagTable())
    {
        const FName Tag(Name);
        TagSettings[Tag] = SettingOf(Setting);
        if (const UObject* Asset = Visuals ? Visuals->ResolveSlot(Tag) : nullptr)
            MeshTags.emplace(Asset, Tag);   // the first row naming an asset keeps it
    }
}

void UMorvekVoidHitsSubsystem::BindTaggedActors()
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    if (!bTablesFilled)
        FillTables();

    for (AActor* Actor : TActorRange<AActor>(World))
    {
        // Without the first class test, a hit-pieces actor that shows a mesh from MeshTags would
        // be bound as a thing of its own.
        if (!Actor || Actor->IsA<AMorvekHitPieces>() || Actor->Implements<USwordHittable>())
            continue;
        // The components are copied to a local list first, because AddReaction registers a new
        // component on the same actor while the loop is running.
        std::vector<UPrimitiveComponent*> Components;
        Actor->GetComponents(Components);
        for (UPrimitiveComponent* Component : Components)
        {
            if (!Component || IsBound(Component))
                continue;
            FName Tag;
            const UObject* Asset = nullptr;
            // Only static and skeletal mesh components have an asset to look up. Any other
            // primitive can bind through the wood tag alone.
            if (const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Component))
                Asset = Mesh->GetStaticMesh();
            else if (const USkeletalMeshComponent* Figure = Cast<USkeletalMeshComponent>(Component))
                Asset = Figure->GetSkeletalMeshAsset();
            if (Asset)
                if (const auto Found = MeshTags.find(Asset); Found != MeshTags.end())
                    Tag = Found->second;
            // The mesh decides first and the wood tag is a fallback, so a tagged part that shows a
            // slot asset keeps that asset's setting.
            if (Tag.IsNone() && Component->ComponentHasTag(WoodTag))
                Tag = ShapeWood;
            if (Tag.IsNone())
                continue;
            if (UMorvekHitReaction* Reaction = AddReaction(Actor, Component, Tag))
                Reaction->SetUpCandles();
        }
    }
    BindHangingPictures();
}

// Hanging pictures are recognised by place and part count instead of by mesh. At each frame spot
// two props share a root position: the one with a single part is the picture and the one with
// several is its frame. A spot where either is absent is skipped and tried again on the next pass.
void UMorvekVoidHitsSubsystem::BindHangingPictures()
{
    UWorld* World = GetWorld();
    for (AMorvekVoidDressing* Dressing : TActorRange<AMorvekVoidDressing>(World))
        for (const FVector& Spot : Dressing->FrameSpots)
        {
            // The 115 cm must agree with the height at which the props' roots hang above the spot.
            // A mismatch of more than 1 cm finds no pair.
            const FVector At = Spot + FVector(0.0, 0.0, 115.0);
            AMorvekPropActor* Picture = nullptr;
            AMorvekPropActor* Frame = nullptr;
            for (AMorvekPropActor* Prop : TActorRange<AMorvekPropActor>(World))
            {
                // The dressing is itself a prop actor, so it has to be ruled out before its
                // position is compared.
                if (Prop == Dressing || !Prop->Root || FVector::Dist(Prop->Root->GetComponentLocation(), At) > 1.0)
                    continue;
                if (Prop->Parts.size() == 1)
                    Picture = Prop;
                else if (Prop->Parts.size() > 1)
                    Frame = Prop;
            }
            if (!Picture || !Frame || !Picture->Parts[0] || IsBound(Picture->Parts[0]))
                continue;
            UMorvekHitReaction* Reaction = AddReaction(Picture, Picture->Parts[0], HangingPicture);
            if (!Reaction)
                continue;
            bool bFirst = true;
            for (UStaticMeshComponent* Part : Frame->Parts)
            {
                if (!Part || Part->GetRelativeScale3D().Z > 5.0)
                    continue;   // the long wires stay
                // The first frame part joins Targets, so it widens the box that SweepSword tests.
                // The others go to AlsoHide and do not affect the sweep.
                if (bFirst)
                    Reaction->Targets.push_back(Part);
                else
                    Reaction->AlsoHide.push_back(Part);
                bFirst = false;
                // Marking the frame parts keeps later passes of BindTaggedActors from giving them
                // reactions of their own.
                MarkBound(Part);
            }
        }
}

UMorvekHitReaction* UMorvekVoidHitsSubsystem::AddReaction(AActor* Owner, UPrimitiveComponent* Target, FName Tag)
{
    const auto Setting = TagSettings.find(Tag);
    if (!Owner || !Target || Setting == TagSettings.end())
        return nullptr;
    // The owner actor is the reaction's outer and the subsystem keeps only a weak pointer, so the
    // reaction does not outlive its actor on our account. The fields are filled before
    // RegisterComponent so that registration already sees them.
    UMorvekHitReaction* Reaction = NewObject<UMorvekHitReaction>(Owner);
    Reaction->Material = Setting->second.Material;
    Reaction->React = Setting->second.React;
    Reaction->Tag = Tag;
    Reaction->Targets.push_back(Target);
    Reaction->RegisterComponent();
    MarkBound(Target);
    Reactions.push_back(Reaction);
    return Reaction;
}

void UMorvekVoidHitsSubsystem::SweepSword(AMorvekPlayerCharacter* Player)
{
    UCombatComponent* Combat = Player ? Player->Combat.Get() : nullptr;
    if (!Combat)
        return;
    const ESwordState State = Combat->SwordState;
    // Only the change into Active starts a new swing. LastSwordState is stored before the early
    // return below, so the end of a swing is noticed and the next one clears the hit set again.
    if (State == ESwordState::Active && LastSwordState != ESwordState::Active)
    {
        ++SwingCount;
        HitThisSwing.clear();
        HitsThisSwing = 0;
    }
    LastSwordState = State;
    if (State != ESwordState::Active)
        return;

    const bool bSide = Player->GetRealityMode() == ERealityMode::Side2D;
    const FVector F = Player->GetFacingVector().GetSafeNormal();
    FOrientedBox Sweep;
    // The centre lies half the reach beyond the start offset. With a reach of 200 and an offset of
    // 20 it is 120 cm ahead, and the box covers 20 to 220 cm.
    Sweep.Centre = Player->GetActorLocation() + F * double(Combat->AttackReach / 2.0f + Combat->AttackStartOffset) +
                   FVector(0.0, 0.0, Combat->AttackCenterUp);
    // In the side view the half depth of 600 cm makes the box 1200 cm deep, so things at another
    // depth than the player can still be struck.
    Sweep.Half = FVector(Combat->AttackReach / 2.0f, bSide ? SideHalfWidth : Combat->AttackHalfWidth,
                         Combat->AttackHalfHeight + ExtraHalfHeight);
    const FQuat Turn = FRotationMatrix::MakeFromX(F).ToQuat();
    Sweep.Axes[0] = Turn.RotateVector(FVector(1.0, 0.0, 0.0));
    Sweep.Axes[1] = Turn.RotateVector(FVector(0.0, 1.0, 0.0));
    Sweep.Axes[2] = Turn.RotateVector(FVector(0.0, 0.0, 1.0));
    // Used only to rank the candidates, not to decide whether they are hit.
    const FVector Reference = bSide ? Player->GetActorLocation() : Player->GetPawnViewLocation();

    struct FCandidate
    {
        UMorvekHitReaction* Reaction;
        FVector HitPoint;
        double Key;
    };
    std::vector<FCandidate> Candidates;
    for (const TWeakObjectPtr<UMorvekHitReaction>& Weak : Reactions)
    {
        UMorvekHitReaction* Reaction = Weak.Get();
        // A reaction answers at most once a swing, although the sweep runs on every active frame.
        if (!Reaction || HitThisSwing.count(Reaction) || Reaction->IsInPieces())
            continue;
        FBox Union;
        for (UPrimitiveComponent* Target : Reaction->Targets)
            if (Target && Target->IsRegistered() && Target->IsVisible())
            {
                // Bounds are refreshed so that moving targets are tested where they are now.
                // Hidden or unregistered targets add nothing, and a reaction left with none is
                // skipped below.
                Target->UpdateBounds();
                Union += Target->GetBounds().GetBox();
            }
        if (!Union.IsValid)
            continue;
        const FOrientedBox Box{Union.GetCenter(), {FVector(1.0, 0.0, 0.0), FVector(0.0, 1.0, 0.0), FVector(0.0, 0.0, 1.0)}, Union.GetExtent()};
        if (!Overlaps(Sweep, Box))
            continue;
        // Clamping gives the point of the box nearest to the sweep's centre. For a box from X 100
        // to 200, a centre at 50 gives 100 and a centre at 120 stays 120.
        const FVector HitPoint(std::clamp(Sweep.Centre.X, Union.Min.X, Union.Max.X), std::clamp(Sweep.Centre.Y, Union.Min.Y, Union.Max.Y),
                               std::clamp(Sweep.Centre.Z, Union.Min.Z, Union.Max.Z));
        FVector D = Union.GetCenter() - Reference;
        if (bSide)
            D.Y = 0.0;
        const double V = std::max(0.0, F | D);
        // The key is the sideways offset plus 0.15 of the forward distance, and the lowest wins. A
        // thing 200 ahead and 10 aside scores 10 + 30 = 40 and beats one 50 ahead and 40 aside, at
        // 40 + 7.5 = 47.5. For a thing behind the player V is 0, so its whole distance counts.
        Candidates.push_back({Reaction, HitPoint, (D - F * V).Size() + 0.15 * V});
    }
    std::sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) { return A.Key < B.Key; });
    for (const FCandidate& Candidate : Candidates)
    {
        // Candidates past the limit are marked too, which is why the loop continues instead of
        // breaking. With three overlaps on one frame the first two react, and the third is spared
        // further overlap tests until the next swing.
        HitThisSwing.insert(Candidate.Reaction);
        if (HitsThisSwing >= MaxHitsPerSwing)
            continue;
        Candidate.Reaction->OnSwordHit(Candidate.HitPoint, F);
        ++TotalHits;
        ++HitsThisSwing;
    }
}
