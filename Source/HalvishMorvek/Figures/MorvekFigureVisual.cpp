/*
 * Turns rows of the visual slot table into a posable figure and drives its animation each frame.
 * UseSlotFigure has to succeed first, since attaching meshes and showing clips both do nothing
 * without the Body it sets. LoadClip then reads a slot into a clip with cleaned-up times, which
 * ShowClipFrame poses as a still and PlayClip loops or rocks through. Both share CurrentClipName,
 * so the animation is swapped, and the pose switch noted, only when the name changes.
 */
#include "Figures/MorvekFigureVisual.h"

#include "Anim/AnimSequence.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/SkeletalMesh.h"
#include "Figures/MorvekLookAnimInstance.h"
#include "Framework/Actor.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Meshes/MorvekVisuals.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_STRUCT(FMorvekClip)
{
    MORVEK_PROPERTY(Anim);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekFadePart)
{
    MORVEK_PROPERTY(Mesh);
    MORVEK_PROPERTY(Originals);
    MORVEK_PROPERTY(Fades);
}

MORVEK_IMPLEMENT_CLASS(UMorvekFigureVisual, CLASS_Abstract)
{
    MORVEK_PROPERTY(Body);
}

float MorvekBlendToward(float From, float To, float Rate, float Seconds)
{
    if (Seconds <= 0.0f || (To - From) * (To - From) < 1e-8f)
        return To;
    // The clamp keeps a long frame from overshooting: at rate 8, a 0.016 s frame covers 12.8% of
    // the gap, while a 0.2 s frame gives 1.6 and lands on To.
    return From + (To - From) * std::clamp(Rate * Seconds, 0.0f, 1.0f);
}

float MorvekSmoothStep(float X)
{
    const float T = std::clamp(X, 0.0f, 1.0f);
    return T * T * (3.0f - 2.0f * T);
}

UMorvekFigureVisual::UMorvekFigureVisual()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

float UMorvekFigureVisual::GetFrameSeconds() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetDeltaSeconds() : 0.0f;
}

FMorvekClip UMorvekFigureVisual::LoadClip(FName Slot) const
{
    FMorvekClip Clip;
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Visuals || !Visuals->FindSlot(Slot, Entry))
        return Clip;
    auto* Anim = Cast<UAnimSequence>(Visuals->ResolveSlot(Slot));
    if (!Anim)
        return Clip;
    const float Len = Anim->GetPlayLength();
    Clip.Anim = Anim;
    Clip.Start = std::clamp(Entry.Start, 0.0f, Len);
    // An end of zero or less means the whole animation. With a length of 2 and a start of 0.5, an
    // end of 3 becomes 2 and an end of 0.2 becomes 0.5, so the range never runs backwards.
    Clip.End = Entry.End <= 0.0f ? Len : std::max(std::min(Entry.End, Len), Clip.Start);
    const float Key = std::min(Clip.End, Entry.Time);
    Clip.Time = (Entry.Time > 0.0f && Key > Clip.Start) ? Key : Clip.Start;
    // Strikes outside the range are moved to its nearest edge, not dropped, so equal times can
    // occur.
    for (float T : Entry.StrikeTimes)
        Clip.StrikeTimes.push_back(std::clamp(T, Clip.Start, Clip.End));
    std::sort(Clip.StrikeTimes.begin(), Clip.StrikeTimes.end());
    // With strikes listed, the earliest replaces the slot's own key time; without any, the key
    // time becomes the single strike.
    if (Clip.StrikeTimes.empty())
        Clip.StrikeTimes.push_back(Clip.Time);
    else
        Clip.Time = Clip.StrikeTimes.front();
    return Clip;
}

bool UMorvekFigureVisual::UseSlotFigure(USkeletalMeshComponent* Mesh, FName Slot)
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Mesh || !Visuals || !Visuals->FindSlot(Slot, Entry))
        return false;
    auto* Asset = Cast<USkeletalMesh>(Visuals->ResolveSlot(Slot));
    if (!Asset)
        return false;
    Mesh->SetSkeletalMesh(Asset, true);
    Mesh->SetRelativeLocation(Entry.Offset);
    Mesh->SetRelativeRotation(Entry.Rotation);
    Mesh->SetRelativeScale3D(FVector(Entry.Scale, Entry.Scale, Entry.Scale));
    Mesh->SetAnimationMode(EAnimationMode::AnimationSingleNode);
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // Bones keep moving while the mesh is off screen, so parts attached to them stay in step.
    Mesh->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;
    Body = Mesh;
    return true;
}

UStaticMeshComponent* UMorvekFigureVisual::AttachSlotMesh(FName Slot, FName ComponentName)
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Body || !Visuals || !Visuals->FindSlot(Slot, Entry) || !GetOwner())
        return nullptr;
    auto* Mesh = NewObject<UStaticMeshComponent>(GetOwner(), ComponentName);
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Mesh->SetGenerateOverlapEvents(false);
    Mesh->SetupAttachment(Body, Entry.Bone.empty() ? NAME_None : FName(Entry.Bone));
    Mesh->RegisterComponent();
    // A slot whose mesh fails to load must not leave an empty registered component on the owner.
    if (!Visuals->LoadSlotMesh(Mesh, Slot))
    {
        Mesh->DestroyComponent();
        return nullptr;
    }
    // Without absolute scale the Body's own slot scale would multiply in: 2 on the Body and 1.5
    // here would give 3, not 1.5.
    Mesh->SetUsingAbsoluteScale(true);
    Mesh->SetWorldScale3D(FVector(Entry.Scale, Entry.Scale, Entry.Scale));
    return Mesh;
}

void UMorvekFigureVisual::ShowClipFrame(FName Name, const FMorvekClip& Clip, float Seconds)
{
    if (!Body || !Clip.Anim)
        return;
    // Only the name is compared, so each clip needs its own name; another animation under the
    // current name is not picked up.
    if (Name != CurrentClipName)
    {
        CurrentClipName = Name;
        NotePoseChange();
        // The figure's own single-node instance (the boss's look) plays the clip itself: the
        // component's SetAnimation would swap it for a plain one and lose its overlays.
        if (UAnimSingleNodeInstance* Single = Body->GetSingleNodeInstance())
            Single->SetAnimationAsset(Clip.Anim.Get(), Single->IsLooping(), Single->GetPlayRate());
        else
            Body->SetAnimation(Clip.Anim.Get());
        // Stopped so that the frame changes only through the position set below.
        Body->Stop();
    }
    Body->SetPosition(std::clamp(Seconds, 0.0f, Clip.Anim->GetPlayLength()), false);
}

void UMorvekFigureVisual::PlayClip(FName Name, const FMorvekClip& Clip, float Rate, bool bPingPong)
{
    if (!Body || !Clip.Anim)
        return;
    const float Len = Clip.Anim->GetPlayLength();
    if (bPingPong && (Clip.Start > 0.01f || Clip.End < Len - 0.01f))
    {
        // The play head advances on every call, so call this once per frame. It carries over from
        // one clip to the next.
        LoopSeconds += GetFrameSeconds() * Rate;
        const float Span = std::max(Clip.End - Clip.Start, 0.05f);
        // For a range of 1 to 3 s and a play head of 3 s, G is 1.5, folds back to 0.5 and shows
        // second 2.
        float G = std::fmod(LoopSeconds, 2.0f * Span) / Span;
        // A negative rate makes fmod negative; adding a full cycle brings G back into 0..2.
        if (G < 0.0f)
            G += 2.0f;
        if (G > 1.0f)
            G = 2.0f - G;
        ShowClipFrame(Name, Clip, Clip.Start + Span * MorvekSmoothStep(G));
        return;
    }
    if (Name != CurrentClipName)
    {
        CurrentClipName = Name;
        NotePoseChange();
        if (UAnimSingleNodeInstance* Single = Body->GetSingleNodeInstance())
        {
            Single->SetAnimationAsset(Clip.Anim.Get(), true, Single->GetPlayRate());
            Body->Play(true);
        }
        else
            Body->PlayAnimation(Clip.Anim.Get(), true);
    }
    Body->SetPlayRate(Rate);
}

void UMorvekFigureVisual::NotePoseChange()
{
    if (auto* Look = Body ? Cast<UMorvekLookAnimInstance>(Body->GetAnimInstance()) : nullptr)
        ++Look->PoseSerial;
}
