/*
 * Builds a row of shell sprites and tests each frame which of them the player's feet overlap.
 * ReadRecord has to run before BeginPlay, since Count decides how many sprites are made; Pieces
 * and Crushed grow together there and share one index. Tick finishes running clips, notes the
 * row's and player's positions in ContactTrack, then crushes the shells underfoot. While bArmed is
 * set, the player's Combat component judges the step first, and its outcome decides whether the
 * row disarms.
 */
#include "Dream/MorvekDreamShells.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <string>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamShells, CLASS_None)
{
    MORVEK_PROPERTY(Damage);
    MORVEK_PROPERTY(DamageScale);
    MORVEK_PROPERTY(DepthHalfCm);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Pieces);
}

AMorvekDreamShells::AMorvekDreamShells()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Floor");
    SetRootComponent(Root);
}

void AMorvekDreamShells::ReadRecord(const FMorvekDreamSpawnInfo& Info)
{
    // A record without "n" keeps the default count. Fractions are cut off and the result is held
    // in range: 4.9 makes 4 shells, 40 makes 16.
    const FString N = FindRecordValue(Info, "n");
    if (!N.empty())
        Count = std::clamp(int32(std::trunc(ParseRecordNumber(N))), 1, 16);
}

void AMorvekDreamShells::BeginPlay()
{
    AActor::BeginPlay();
    for (int32 I = 0; I < Count; ++I)
    {
        UMorvekDreamSprite* Piece = NewObject<UMorvekDreamSprite>(this, FName("Shells" + std::to_string(I)));
        Piece->SetupAttachment(Root);
        Piece->RegisterComponent();
        Piece->SetSheet(FName("shells"));
        Piece->PlayClip(FName("idle"), true);
        Piece->WorldOffset = FVector(192.0 * I + 96.0, 0.0, -4.0);
        Pieces.emplace_back(Piece);
        Crushed.push_back(false);
    }
}

int32 AMorvekDreamShells::GetCrushedCount() const
{
    return int32(std::count(Crushed.begin(), Crushed.end(), true));
}

void AMorvekDreamShells::Crush(int32 Index)
{
    Crushed[Index] = true;
    Pieces[Index]->PlayClip(FName("crunch"), true, 0.25f);
    PlayCueAtActor(this, FName("Dream.Shells.Crunch"));
}

void AMorvekDreamShells::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // Runs before the player checks, so a crunch still ends in the crushed clip when no living
    // player is there.
    for (size_t I = 0; I < Pieces.size(); ++I)
        if (Crushed[I] && Pieces[I]->CurrentClip == FName("crunch") && Pieces[I]->bClipFinished)
            Pieces[I]->PlayClip(FName("crushed"), true);

    AMorvekPlayerCharacter* Player = GetLivingDreamPlayer(this);
    const UWorld* World = GetWorld();
    if (!Player || !World)
    {
        ContactTrack.Clear();
        return;
    }
    const FVector L = GetActorLocation();
    const FVector P = Player->GetActorLocation();
    const UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    auto PlayerAt = [&](double T) { return Move ? Move->GetLocationAt(T) : P; };
    const double Now = World->GetTimeSeconds();
    const double Then = Now - World->GetDeltaSeconds();
    ContactTrack.Note({Then, L, PlayerAt(Then)});
    const float Feet = DreamFeetZ(Player);
    if (Feet < L.Z - 16.0 || Feet > L.Z + 32.0 || std::abs(P.Y - L.Y) > DepthHalfCm)
        return;
    double R = 0.0, H = 0.0;
    GetDreamPlayerCapsule(Player, R, H);
    for (int32 I = 0; I < int32(Pieces.size()); ++I)
    {
        if (Crushed[I])
            continue;
        // Each shell covers 176 cm of its 192 cm slot, with 8 cm free on both sides. The player's
        // width is cut by 4 cm a side, so a bare graze does not count.
        const double O = L.X + 192.0 * I + 8.0;
        if (!(P.X + R - 4.0 >= O && P.X - R + 4.0 <= O + 176.0))
            continue;
        if (bArmed)
        {
            UCombatComponent* Combat = Player->Combat;
            if (!Combat)
                continue;
            FAttackTiming Attack;
            Attack.AttackID = Attack.AttackName = "Dream.shells";
            Attack.Parryable = false;
            Attack.HitIndex = -1;
            Attack.BaseDamageHP = Damage * DamageScale;
            // Judged where the foot came down on the shell: on his path since the last frames.
            const double Left = 192.0 * I + 8.0 - (R - 4.0);
            // The same overlap as above, written for the player's centre relative to the row. With
            // R = 34 the first shell gives -22 to 214. Heights are the feet band raised by H.
            const float Ago = ContactTrack.SecondsAgo({Now, L, PlayerAt(Now)}, 1.0f, FVector2D(Left, Left + 176.0 + 2.0 * (R - 4.0)),
                                                      FVector2D(H - 16.0, H + 32.0), 1e9);
            // A changed outcome time shows that this blow was judged. Without a fresh Guarded or
            // Hit, the shell stays whole and the row stays armed for the next frame.
            const float Before = Combat->LastOutcomeTime;
            Combat->ResolveIncomingBlow(&Attack, this, Damage * DamageScale, Ago);
            const bool bNew = Combat->LastOutcomeTime != Before;
            if (!bNew || (Combat->LastOutcome != EDefenseOutcome::Guarded && Combat->LastOutcome != EDefenseOutcome::Hit))
                continue;
            bArmed = false;
        }
        Crush(I);
    }
}
