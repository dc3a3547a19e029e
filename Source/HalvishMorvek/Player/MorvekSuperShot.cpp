/*
 * Flies an active shot one step per tick and strikes what the step passes through. Tick measures
 * the step, gathers the actors in a box around it, hits each eligible one, and only then moves the
 * actor, its effect card and its trail. HitActors carries over between ticks and keeps an actor
 * from being struck twice. Shooter, Direction and the other settings must be in place before
 * bActive is set, since a tick without a live shooter destroys the shot.
 */
#include "Player/MorvekSuperShot.h"

#include "Player/CombatComponent.h"
#include "Player/CutSeam.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Audio/MorvekAudio.h"
#include "Effects/MorvekVfxService.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/SwordHittable.h"

MORVEK_IMPLEMENT_CLASS(AMorvekSuperShot, CLASS_None)
{
    MORVEK_PROPERTY(HitActors);
}

AMorvekSuperShot::AMorvekSuperShot()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AMorvekSuperShot::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bActive)
        return;
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = Shooter.Get();
    if (!World || !Player)
    {
        Destroy();
        return;
    }

    Age += DeltaSeconds;
    // The last step is cut to what is left of the range: at speed 3000 a 0.1 s frame would cover
    // 300 cm, but with 2900 of 3000 flown it covers 100.
    const float Step = FMath::Min(DeltaSeconds * Speed, Range - Travelled);
    const FVector From = GetActorLocation();
    const FVector To = From + Direction * double(Step);

    // One box over the whole stretch flown this frame, so nothing between two frames is missed.
    const FVector Center = (From + To) * 0.5;
    const FQuat Rotation = Direction.ToOrientationQuat();
    // The rotation lays the box's X axis along the flight, so only X grows with the step. A 50 cm
    // step with HalfSize.X 60 gives 25 + 60 = 85, reaching 60 cm behind From and 60 cm past To.
    const FVector HalfExtent(Step * 0.5 + HalfSize.X, HalfSize.Y, HalfSize.Z);
    std::vector<AActor*> Candidates;
    if (OverlapQuery)
        Candidates = OverlapQuery(Center, Rotation, HalfExtent);
    else
    {
        std::vector<FOverlapResult> Overlaps;
        FCollisionQueryParams Params(FName("MorvekSuperShot"), false, Player);
        Params.AddIgnoredActor(this);
        World->OverlapMultiByObjectType(Overlaps, Center, Rotation, FCollisionObjectQueryParams({ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn}),
                                        FCollisionShape::MakeBox(HalfExtent), Params);
        for (const FOverlapResult& Overlap : Overlaps)
            Candidates.push_back(Overlap.GetActor());
    }
    for (AActor* Actor : Candidates)
    {
        // Repeats the query's exclusions because actors from OverlapQuery have not passed through
        // Params.
        if (!Actor || Actor == this || Actor == Player)
            continue;
        bool bAlready = false;
        // Boxes of successive frames overlap, and one actor can be listed more than once in a
        // single result, so both cases are caught here.
        for (const TObjectPtr<AActor>& Hit : HitActors)
            bAlready = bAlready || Hit.Get() == Actor;
        if (bAlready || Actor->IsA<ACutSeam>() || !Actor->Implements<USwordHittable>())
            continue;
        HitActors.emplace_back(Actor);
        // Places the impact on the flight line, 60 cm short of the actor's location but within the
        // box's forward reach. An actor 100 cm ahead gives 40; one 30 cm ahead gives -30, raised
        // to 0.
        const double Reach = FMath::Clamp(((Actor->GetActorLocation() - From) | Direction) - 60.0, 0.0, double(Step) + HalfSize.X);
        const FVector Impact = From + Direction * Reach;
        if (ISwordHittable* Hittable = Cast<ISwordHittable>(Actor))
            Hittable->OnSwordHit(Player, Damage);
        if (Player->Combat)
            Player->Combat->StartHitStop(Actor, -1.0f);
        if (UMorvekVfxService* Vfx = UMorvekVfxService::Get(this))
            Vfx->PlaySuperImpact(Player, Actor, Impact, Direction);
        if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
            Audio->PlayCueAtLocation(this, FName("player_super_hit"), Impact);
    }

    SetActorLocation(To);
    Travelled += Step;
    const bool bDone = Travelled >= Range - 0.0001f;
    if (Player->Sprite && EffectCard != 0)
        Player->Sprite->MoveEffectCard(EffectCard, To);
    if (UMorvekVfxService* Vfx = UMorvekVfxService::Get(this))
        Vfx->SuperShotTrail(Player, From, To, Direction, float(HalfSize.Z), Age, bDone);
    if (bDone)
    {
        if (Player->Sprite)
        {
            if (EffectCard != 0)
                Player->Sprite->StopEffectCard(EffectCard);
            // The burst faces the way of flight along X; a Direction.X of exactly 0 counts as
            // positive.
            Player->Sprite->PlayEffectCard(FName("ranged_burst"), To, Direction.X < 0.0 ? -1.0f : 1.0f, FVector::ZeroVector);
        }
        Destroy();
    }
}
