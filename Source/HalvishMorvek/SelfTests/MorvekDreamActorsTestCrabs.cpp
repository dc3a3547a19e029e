// The dream-actors test's first steps: the registry, the settling, and the plain, guard and spiked
// crabs' answers to the sword, the parry and the touch.

#include "SelfTests/MorvekDreamActorsTest.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamSpikedCrab.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// These must match the id fields in the stage's table; a name changed there alone makes FindEnemy
// return null here.
const char* const CrabIds[] = {"crab_attack", "crab_pogo", "crab_parry", "crab_dash"};
}

// The order is part of the test. Steps pass state on through the crabs themselves: GuardParry
// leaves the stun GuardHurt needs, and each pogo step expects the health that the steps before it
// left.
void AMorvekDreamActorsTest::BuildTestList()
{
    AddCrabSteps();
    AddPropSteps();
}

// Meant to be called every frame of a step. A swing counts when it has left start-up, its number
// differs from the last one counted, the enemy's latest answer is Hit and the enemy is on the
// struck list. One swing that meets all this for five frames therefore adds 1, not 5.
void AMorvekDreamActorsTest::CountCrabHit(const AMorvekDreamEnemy& Enemy)
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const UCombatComponent* Combat = Player ? Player->Combat.Get() : nullptr;
    // The struck list belongs to the swing from its active phase on; in a new swing's start-up it
    // still names the last one's.
    if (!Combat || Combat->SwordState == ESwordState::Startup || Combat->SwingCount == CrabSwingCounted ||
        Enemy.LastHitResult != EMorvekDreamHit::Hit)
        return;
    const bool bStruck = std::any_of(Combat->StruckActors.begin(), Combat->StruckActors.end(),
                                     [&Enemy](const TWeakObjectPtr<AActor>& A) { return A.Get() == &Enemy; });
    if (!bStruck)
        return;
    CrabSwingCounted = Combat->SwingCount;
    ++CrabHitsLanded;
}

// Waits for a wind-up, presses parry just before the strike, then judges 0.1 s after the strike
// count rises. SavedSeconds is the strike's time, with -1 meaning no strike yet; the counts are
// compared with their values at the start, since earlier steps may already have raised them.
void AMorvekDreamActorsTest::AddParryStep(const FString& Name, float Limit, const FString& Id, const FString& Label)
{
    AddTestStep(*this, Name, Limit, [this, Id, Label](float T) {
        AMorvekDreamCrab* Crab = Cast<AMorvekDreamCrab>(FindEnemy(Id));
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!Crab || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            PlacePlayer(Crab->HomeLocation.X - 160.0);
            HealPlayer();
            SavedCount = Crab->StrikeCount;
            SavedCount2 = Crab->ContactCount;
            SavedSeconds = -1.0f;   // the previous step's time would end this one before the parry
        }
        // Pressing in the last 0.05 s makes the strike meet a fresh parry. If a wind-up lasted
        // 0.60 s, the press would come on the first frame from 0.55 s. bOnceFlag keeps it to one
        // press per step.
        if (!bOnceFlag && Crab->State == FName("Windup") && Crab->StateTime >= Crab->WindupSeconds - 0.05f)
        {
            bOnceFlag = true;
            SavedSeconds = -1.0f;
            Player->PressParry();
        }
        if (bOnceFlag && Crab->StrikeCount > SavedCount && SavedSeconds < 0.0f)
            SavedSeconds = T;
        if (!(SavedSeconds >= 0.0f && T - SavedSeconds > 0.1f))
            return false;
        Player->ReleaseParry();
        // Touching the crab can cost health apart from the strike, so that loss is allowed for
        // below. With a maximum of 5, two contacts and 1 damage for each, a reading of 3 would
        // still pass.
        const int32 Contacts = Crab->ContactCount - SavedCount2;
        ReportTestLine(*this, Crab->LastDefenseOutcome == EDefenseOutcome::Perfect, Label + ": a parry at the strike is perfect",
                       Printf("outcome %d", int32(Crab->LastDefenseOutcome)));
        ReportTestLine(*this, Crab->State == FName("Stun"), Label + ": a perfect parry stuns it", Crab->State.ToString());
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, Secure >= GetPlayerMax() - float(Contacts) * Crab->ContactDamage * Crab->DamageScale - 0.01f,
                       Label + ": a parried strike takes no health", Printf("secure %.2f, contacts %d", Secure, Contacts));
        return true;
    });
}

void AMorvekDreamActorsTest::AddPogoStep(const FString& Name, float Limit, const FString& Label, int32 ExpectedHP)
{
    AddTestStep(*this, Name, Limit, [this, Label, ExpectedHP](float T) {
        AMorvekDreamSpikedCrab* Crab = Cast<AMorvekDreamSpikedCrab>(FindEnemy("crab_pogo"));
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!Crab || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            SavedSeconds = 0.0f;
            // PlaceAt takes the capsule's centre, so adding the half height puts the feet 30 cm
            // above the crab's top.
            const double Half = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
            Player->PlaceAt(FVector(Crab->GetActorLocation().X - 70.0, 0.0, Crab->GetTopZ() + Half + 30.0), 1.0f);
            Player->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
            Player->PressAttack();
            return false;
        }
        // Keeps the highest upward speed, because the bounce may have faded by the time of the
        // check. Frames of -200, 450 and 380 leave 450, which passes the 300 limit.
        SavedSeconds = std::max(SavedSeconds, float(Player->GetCharacterMovement()->Velocity.Z));
        if (T <= 0.35f)
            return false;
        ReportTestLine(*this, Crab->LastHitResult == EMorvekDreamHit::Hit && Crab->HP == ExpectedHP, Label + ": a strike from above hurts it",
                       Printf("hit %d hp %d", int32(Crab->LastHitResult), Crab->HP));
        ReportTestLine(*this, SavedSeconds > 300.0f, Label + ": and bounces the player up", Printf("up %.0f cm/s", SavedSeconds));
        return true;
    });
}

void AMorvekDreamActorsTest::AddCrabSteps()
{
    AddTestStep(*this, "Registry", 2.0f, [this](float) {
        const bool bKinds = FMorvekDreamActorRegistry::Contains(FName("crab")) && FMorvekDreamActorRegistry::Contains(FName("spiked")) &&
                            FMorvekDreamActorRegistry::Contains(FName("charger"));
        ReportTestLine(*this, bKinds, "types crab, spiked, charger are registered", "");
        for (const char* Id : CrabIds)
        {
            const AMorvekDreamEnemy* E = FindEnemy(Id);
            ReportTestLine(*this, E != nullptr, Printf("%s spawned through the registry", Id), "");
            // A missing enemy gives a null sprite, so both of its lines are recorded as failed and
            // the loop goes on.
            const UMorvekDreamSprite* Sprite = E ? E->Sprite.Get() : nullptr;
            ReportTestLine(*this, Sprite && Sprite->GetSheet() && Sprite->Material, Printf("%s sprite sheet and card material loaded", Id), "");
        }
        return true;
    });

    AddTestStep(*this, "Settle", 3.0f, [this](float T) {
        // Repeated each frame to hold the player well away while the crabs settle; the leftmost
        // crab is spawned at X = 512.
        PlacePlayer(-2000.0);
        if (T < 1.0f)
            return false;
        for (const char* Id : CrabIds)
        {
            const AMorvekDreamEnemy* E = FindEnemy(Id);
            if (!E)
                continue;
            const double Z = E->GetActorLocation().Z;
            ReportTestLine(*this, std::abs(Z) < 3.0, Printf("%s stands on the floor", Id), Printf("z %.1f", Z));
            // A dream pixel is 4 cm, so a whole quotient means the card sits on the grid: 512
            // gives 128 and passes, 514 gives 128.5 and fails.
            const double Px = E->Sprite ? E->Sprite->GetLastAnchor().X / 4.0 : 0.5;
            ReportTestLine(*this, E->Sprite && std::abs(Px - std::round(Px)) <= 0.01, Printf("%s drawn on the pixel grid in the side view", Id), "");
        }
        return true;
    });

    AddTestStep(*this, "CrabPinchHits", 6.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_attack");
        if (!E)
            return ReportMissing();
        if (T == 0.0f)
        {
            PlacePlayer(E->HomeLocation.X - 160.0);
            HealPlayer();
            // Counted from here, so strikes before this step do not set it off.
            SavedCount = E->StrikeCount;
            return false;
        }
        if (!bOnceFlag && E->StrikeCount > SavedCount)
        {
            bOnceFlag = true;
            SavedSeconds = T;
        }
        // The 0.2 s lets the blow's outcome and the health loss arrive before they are read.
        if (!bOnceFlag || T - SavedSeconds <= 0.2f)
            return false;
        ReportTestLine(*this, E->LastDefenseOutcome == EDefenseOutcome::Hit, "crab: unparried pinch is a hit",
                       Printf("outcome %d", int32(E->LastDefenseOutcome)));
        ReportTestLine(*this, GetPlayerSecure() < GetPlayerMax() - 0.5f, "crab: the pinch takes health",
                       Printf("secure %.2f of %.0f", GetPlayerSecure(), GetPlayerMax()));
        return true;
    });

    AddParryStep("CrabParry", 6.0f, "crab_attack", "crab");

    AddTestStep(*this, "CrabHurt", 2.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_attack");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            SavedCount = E->HP;
            // The tally started here runs on into CrabDies. Taking the current swing number as
            // already counted keeps an earlier swing out of it.
            CrabHitsLanded = 0;
            CrabSwingCounted = Player->Combat ? Player->Combat->SwingCount : -1;
            PlacePlayer(E->GetActorLocation().X - 120.0);
            Player->PressAttack();
        }
        CountCrabHit(*E);
        if (T <= 0.4f)
            return false;
        ReportTestLine(*this, E->LastHitResult == EMorvekDreamHit::Hit && E->HP == SavedCount - 1, "crab: the sword hurts it",
                       Printf("hp %d -> %d", SavedCount, E->HP));
        return true;
    });

    AddTestStep(*this, "CrabDies", 8.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_attack");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        HealPlayer();
        if (!E->bDying && !E->bDead)
        {
            // A new swing falls due about every 0.45 s: at 0.44 s the product is 0.98 and N is 0,
            // at 0.46 s it is 1.02 and N is 1. SavedCount holds the last N; T == 0 forces the
            // first swing, because the count still holds CrabHurt's value.
            const int32 N = int32(std::floor(T * 2.2222223f));
            if (T == 0.0f || N > SavedCount)
            {
                SavedCount = N;
                PlacePlayer(E->GetActorLocation().X - 120.0);
                Player->PressAttack();
            }
        }
        // Comes before the death check, so the swing that breaks the shell is in the total: one
        // hit from CrabHurt and two from here.
        CountCrabHit(*E);
        if (!bOnceFlag && (E->bDying || E->bDead))
        {
            bOnceFlag = true;
            SavedSeconds = T;
            ReportTestLine(*this, CrabHitsLanded == 3, "crab: three sword hits break its shell", Printf("%d sword hits", CrabHitsLanded));
        }
        if (!bOnceFlag || !E->bDead)
            return false;
        ReportTestLine(*this, T - SavedSeconds > 1.0f && E->IsHidden(), "crab: the defeat clip plays, then it is gone", "");
        return true;
    });

    AddTestStep(*this, "GuardClank", 2.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(E->GetActorLocation().X - 130.0);
            Player->PressAttack();
        }
        if (T <= 0.4f)
            return false;
        // The 3 is the hp in this crab's stage record, so the clanked blow must have cost nothing.
        ReportTestLine(*this, E->LastHitResult == EMorvekDreamHit::Clank && E->HP == 3, "guard crab: the blade clanks off its claw",
                       Printf("hit %d hp %d", int32(E->LastHitResult), E->HP));
        return true;
    });

    AddParryStep("GuardParry", 7.0f, "crab_parry", "guard crab");

    // Depends on running straight after GuardParry, while the stun lasts: the sword that clanked
    // before must now take health from 3 to 2.
    AddTestStep(*this, "GuardHurt", 2.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            PlacePlayer(E->GetActorLocation().X - 120.0);
            Player->PressAttack();
        }
        if (T <= 0.4f)
            return false;
        ReportTestLine(*this, E->LastHitResult == EMorvekDreamHit::Hit && E->HP == 2, "guard crab: stunned, the sword hurts it",
                       Printf("hp %d", E->HP));
        return true;
    });

    AddTestStep(*this, "GuardResets", 1.0f, [this](float) {
        AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        if (!E)
            return ReportMissing();
        // Health is 2 after GuardHurt, so finding 3 shows that the reset restored it; the checks
        // read the state at once, before the crab can move again.
        PlacePlayer(-2000.0);
        E->ResetToHome();
        const bool bHome = FVector::Dist(E->GetActorLocation(), E->HomeLocation) < 1.0;
        ReportTestLine(*this, E->HP == 3 && bHome && E->State == FName("Patrol"), "guard crab: reset puts it home at full health", "");
        return true;
    });

    AddTestStep(*this, "SpikedClank", 2.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_pogo");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(E->GetActorLocation().X - 140.0);
            Player->PressAttack();
        }
        if (T <= 0.4f)
            return false;
        ReportTestLine(*this, E->LastHitResult == EMorvekDreamHit::Clank && E->HP == 2, "spiked crab: a level strike clanks off its spines", "");
        return true;
    });

    AddTestStep(*this, "SpikedContact", 2.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_pogo");
        if (!E)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            SavedCount = E->ContactCount;
        }
        // An earlier touch may still be holding off the next one, so the player is held on the
        // crab for up to the repeat time plus 0.2 s. The step's 2 s limit has to stay above that
        // sum.
        if (E->ContactCount == SavedCount && T < E->ContactRepeatSeconds + 0.2f)
        {
            PlacePlayer(E->GetActorLocation().X);
            return false;
        }
        const int32 Contacts = E->ContactCount - SavedCount;
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, Contacts > 0 && Secure < GetPlayerMax() - 0.3f, "spiked crab: touching it hurts",
                       Printf("contacts %d secure %.2f", Contacts, Secure));
        PlacePlayer(E->GetActorLocation().X - 400.0);
        return true;
    });

    // Needs the 2 health that SpikedClank checked; this drop is to leave 1 and the second, after a
    // rest, 0.
    AddPogoStep("SpikedPogo", 2.0f, "spiked crab", 1);

    AddTestStep(*this, "SpikedRest", 1.0f, [this](float T) {
        PlacePlayer(-2000.0);
        return T > 0.6f;
    });

    AddPogoStep("SpikedPogo2", 2.0f, "spiked crab (second)", 0);

    AddTestStep(*this, "SpikedDies", 3.0f, [this](float) {
        PlacePlayer(-2000.0);
        const AMorvekDreamEnemy* E = FindEnemy("crab_pogo");
        // Nothing is reported while the crab is missing or not yet dead, so a failure shows up as
        // the step's time-out.
        if (!E || !E->bDead)
            return false;
        ReportTestLine(*this, true, "spiked crab: two cap hits and it is gone", "");
        return true;
    });
}
