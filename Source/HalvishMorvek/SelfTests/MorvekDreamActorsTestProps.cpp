// The dream-actors test's later steps: the charger, the prop kinds, the shells, the boulder, the
// leaf crab, the falling rock, the heal pickup and the guard crab seen from the 3D view.

#include "SelfTests/MorvekDreamActorsTest.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCampfire.h"
#include "Dream/MorvekDreamChargerCrab.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamShells.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSprite.h"

#include "Core/Strings.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CameraComponent.h"

#include <cmath>

namespace
{
// The left face of a blocking box (world X), 0 without one.
double WallX(const UBoxComponent* Block)
{
    // A null box yields 0, so a leaf crab without a wall puts the player at -60 in the steps
    // below. With a box centred at 1000 and a half-width of 40, the result is 960.
    if (!Block)
        return 0.0;
    const FBoxSphereBounds& B = Block->GetBounds();
    return B.Origin.X - B.BoxExtent.X;
}
}

// Queues the steps as lambdas that are called repeatedly with the step's own time T: false keeps a
// step going, true ends it. They share SavedCount, SavedSeconds, bOnceFlag and bCueSeen, and each
// step expects bOnceFlag to be clear when it starts. The order matters: some steps use the
// position, health or view mode the step before them left behind.
void AMorvekDreamActorsTest::AddPropSteps()
{
    AddTestStep(*this, "ChargerHits", 6.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_dash");
        if (!E)
            return ReportMissing();
        // Setup hangs on an exact zero, so it relies on the first call of a step passing T as 0.
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(E->HomeLocation.X - 600.0);
            // StrikeCount keeps growing over the crab's life, so a new strike is one above this
            // baseline.
            SavedCount = E->StrikeCount;
            bCueSeen = false;
            return false;
        }
        // The cue is latched on every call because a flash or glint could be gone again by the
        // time the strike lands.
        if (E->WindupFlash > 0.0f || (E->Glint && E->Glint->Opacity > 0.0f))
            bCueSeen = true;
        // Only the first new strike sets the time; the checks then wait a further 0.1 s, so the
        // outcome and the health loss are both in place when read.
        if (!bOnceFlag && E->StrikeCount > SavedCount)
        {
            bOnceFlag = true;
            SavedSeconds = T;
        }
        if (!bOnceFlag || T - SavedSeconds <= 0.1f)
            return false;
        ReportTestLine(*this, !bCueSeen, "charger: its charge cannot be parried, so its windup shows no parry star or flash", "");
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, E->LastDefenseOutcome == EDefenseOutcome::Hit && Secure < GetPlayerMax() - 0.5f,
                       "charger: standing in the charge is a hit", Printf("outcome %d secure %.2f", int32(E->LastDefenseOutcome), Secure));
        return true;
    });

    AddTestStep(*this, "ChargerClank", 3.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_dash");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        // The attack waits for the Dizzy state, then starts from 150 to the crab's right with the
        // player turned back towards it.
        if (!bOnceFlag && E->State == FName("Dizzy"))
        {
            bOnceFlag = true;
            SavedSeconds = T;
            HealPlayer();
            PlacePlayer(E->GetActorLocation().X + 150.0, -1.0f);
            Player->PressAttack();
        }
        // The swing gets 0.4 s to reach the crab before its last hit result is read.
        if (!bOnceFlag || T - SavedSeconds <= 0.4f)
            return false;
        ReportTestLine(*this, E->LastHitResult == EMorvekDreamHit::Clank && !E->bDying, "charger: the blade clanks off its armour", "");
        // ChargerDash never places the player itself; it starts from this spot, 750 to the crab's
        // right.
        PlacePlayer(E->GetActorLocation().X + 750.0, -1.0f);
        return true;
    });

    AddTestStep(*this, "ChargerDash", 7.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_dash");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            SavedCount = E->StrikeCount;
            // A value of -1 means no strike has been seen yet, since any real time is 0 or more.
            SavedSeconds = -1.0f;
            return false;
        }
        const double Gap = E->GetActorLocation().X - Player->GetActorLocation().X;
        // Dashes once, when the centres are at most 426 apart (266 + 160). At a gap of -420 the
        // sum is 420 - 266 = 154, so the dash starts; at -500 it is 234, so the step waits. The
        // facing is set first so that the dash goes towards the crab and through it.
        if (!bOnceFlag && E->State == FName("Charge") && std::abs(Gap) - 266.0 <= 160.0)
        {
            bOnceFlag = true;
            Player->SetFacing(Gap >= 0.0 ? 1.0f : -1.0f);
            Player->PressDash();
        }
        // The step can only finish if StrikeCount also rises for a charge that was evaded, because
        // the outcome is read after that rise.
        if (E->StrikeCount > SavedCount && SavedSeconds < 0.0f)
            SavedSeconds = T;
        if (!(SavedSeconds >= 0.0f && T - SavedSeconds > 0.1f))
            return false;
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, E->LastDefenseOutcome == EDefenseOutcome::Evaded && Secure >= GetPlayerMax() - 0.01f,
                       "charger: a dash through the charge is not hurt", Printf("outcome %d secure %.2f", int32(E->LastDefenseOutcome), Secure));
        return true;
    });

    AddTestStep(*this, "ChargerGoesHome", 12.0f, [this](float) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_dash");
        if (!E)
            return ReportMissing();
        // Healing and moving on every call keeps the player whole and far from the crab for as
        // long as the walk home takes.
        HealPlayer();
        PlacePlayer(-2000.0);
        // Rest alone is not enough: the crab must also be within 40 of its home. The pass line is
        // written only when both hold, so a crab that stays away leaves the step unfinished.
        if (E->State != FName("Rest") || std::abs(E->GetActorLocation().X - E->HomeLocation.X) >= 40.0)
            return false;
        ReportTestLine(*this, true, "charger: with the player gone it walks home and rests", "");
        return true;
    });

    AddTestStep(*this, "PropsRegistered", 1.0f, [this](float) {
        // This asks the registry by name only, so none of these kinds needs an actor in the world.
        // The campfire line after the loop does need one.
        for (const char* Kind : {"shells", "boulder", "fallrock", "flask", "campfire", "leafcrab"})
            ReportTestLine(*this, FMorvekDreamActorRegistry::Contains(FName(Kind)), Printf("type %s is registered", Kind), "");
        ReportTestLine(*this, FindFirst<AMorvekDreamCampfire>() != nullptr, "campfire spawned through the registry", "");
        return true;
    });

    AddTestStep(*this, "ShellsHurtOnce", 4.0f, [this](float T) {
        const AMorvekDreamShells* S = FindFirst<AMorvekDreamShells>();
        if (!S)
            return ReportMissing();
        const double X = S->GetActorLocation().X;
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(X + 96.0);
        }
        // The first contact is judged at 0.3 s, before the player is moved to a second spot 192
        // further along.
        if (T > 0.3f && !bOnceFlag)
        {
            bOnceFlag = true;
            const float Secure = GetPlayerSecure();
            ReportTestLine(*this, !S->bArmed && Secure < GetPlayerMax() - 0.5f && S->GetCrushedCount() >= 1,
                           "shells: stepping on them hurts, and the piece crunches flat", Printf("secure %.2f crushed %d", Secure, S->GetCrushedCount()));
            // SavedSeconds holds a health value here, not a time: what was left after the first
            // piece, to compare with after the second.
            SavedSeconds = Secure;
            PlacePlayer(X + 288.0);
        }
        if (T <= 0.7f)
            return false;
        // A crushed count above 1 proves that the second spot was really stepped on; without it,
        // unchanged health would say nothing about the shells being spent.
        ReportTestLine(*this, GetPlayerSecure() >= SavedSeconds - 0.01f && S->GetCrushedCount() > 1,
                       "shells: they hurt only once, the next piece just crunches", "");
        PlacePlayer(-2000.0);
        return true;
    });

    AddTestStep(*this, "BoulderClanksThenBreaks", 3.0f, [this](float T) {
        AMorvekDreamBoulder* B = FindFirst<AMorvekDreamBoulder>();
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!B || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(B->GetActorLocation().X - 260.0);
            Player->PressAttack();
        }
        // At 0.45 s the swing pressed at the start must have left a crack without breaking the
        // boulder. The breaking blow is then delivered by calling OnSwordHit directly with 6, not
        // through the player's input.
        if (T > 0.45f && !bOnceFlag)
        {
            bOnceFlag = true;
            ReportTestLine(*this, B->CrackCount >= 1 && !B->bBroken, "boulder: the sword only cracks it", "");
            B->OnSwordHit(Player, 6.0f);
        }
        if (T <= 1.2f)
            return false;
        // Having no Block at all counts as open, just like a Block with its collision off.
        ReportTestLine(*this, B->bBroken && !(B->Block && B->Block->IsCollisionEnabled()), "boulder: the super breaks it and opens the way", "");
        return true;
    });

    AddTestStep(*this, "LeafCrabWakesAndSheds", 9.0f, [this](float T) {
        const AMorvekDreamLeafCrab* L = FindFirst<AMorvekDreamLeafCrab>();
        if (!L)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            SavedCount = L->ShedCount;
            // The Dormant state is read before the player is first put next to the wall, since
            // that nearness is what should wake the crab.
            ReportTestLine(*this, L->State == FName("Dormant"), "leaf crab: it waits disguised as a bush", "");
        }
        // Placing the player again on every call holds them 60 in front of the wall, whatever
        // pushes or moves them in between.
        PlacePlayer(WallX(L->Block) - 60.0);
        if (!(L->ShedCount > SavedCount && L->State == FName("Shed")))
            return false;
        ReportTestLine(*this, true, "leaf crab: it woke and swung; the unparried claw sheds in leaves", "");
        ReportTestLine(*this, GetPlayerSecure() >= GetPlayerMax() - 0.01f, "leaf crab: the claw does no damage", "");
        ReportTestLine(*this, !L->IsCleared() && L->Block && L->Block->IsCollisionEnabled(), "leaf crab: its wall still holds", "");
        return true;
    });

    AddTestStep(*this, "LeafCrabPressedTooSoon", 12.0f, [this](float T) {
        const AMorvekDreamLeafCrab* L = FindFirst<AMorvekDreamLeafCrab>();
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!L || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            SavedCount = L->ShedCount;
            SavedSeconds = -1.0f;
        }
        PlacePlayer(WallX(L->Block) - 60.0);
        // Presses once, late in the windup but while GetWindupElapsed is still negative, which is
        // the time before the star. A windup whose star shows before 0.42 s gives no chance to
        // press, and the step waits for another.
        if (!bOnceFlag && L->State == FName("Windup") && L->StateTime >= 0.42f && L->GetWindupElapsed() < 0.0f)
        {
            bOnceFlag = true;
            SavedSeconds = T;
            Player->PressParry();
        }
        else if (SavedSeconds >= 0.0f && T - SavedSeconds > 0.05f)
        {
            // The key is held for just over 0.05 s; resetting SavedSeconds to -1 then keeps this
            // branch from running again.
            Player->ReleaseParry();
            SavedSeconds = -1.0f;
        }
        // The verdict waits for a new shed, so the claw has run its full course before the crab is
        // found still uncleared.
        if (!bOnceFlag || L->ShedCount <= SavedCount)
            return false;
        Player->ReleaseParry();
        ReportTestLine(*this, !L->IsCleared(), "leaf crab: F pressed before its star shows is not the parry", L->State.ToString());
        return true;
    });

    AddTestStep(*this, "LeafCrabParried", 12.0f, [this](float T) {
        const AMorvekDreamLeafCrab* L = FindFirst<AMorvekDreamLeafCrab>();
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!L || !Player)
            return ReportMissing();
        (void)T;
        PlacePlayer(WallX(L->Block) - 60.0);
        // Presses on the first call where the elapsed time has reached 0, the moment the step
        // before this one had to stay ahead of.
        if (!bOnceFlag && L->State == FName("Windup") && L->GetWindupElapsed() >= 0.0f)
        {
            bOnceFlag = true;
            Player->PressParry();
            // The star must leave more than 0.25 s to react: with a windup of 1.0 s it has to show
            // before 0.75 s.
            ReportTestLine(*this, L->StateTime < L->WindupSeconds - 0.25f, "leaf crab: its star shows well before the claw lands",
                           Printf("%.2f s into a windup of %.2f s", L->StateTime, L->WindupSeconds));
        }
        if (bOnceFlag && L->IsCleared())
        {
            Player->ReleaseParry();
            ReportTestLine(*this, true, "leaf crab: F pressed as its star shows is the parry; it bursts into petals", "");
            ReportTestLine(*this, !(L->Block && L->Block->IsCollisionEnabled()), "leaf crab: the way is open", "");
            return true;
        }
        // If the claw sheds in spite of the press, clearing the flag lets the next windup be
        // tried. Without this the step would never press again.
        if (bOnceFlag && L->State == FName("Shed"))
        {
            Player->ReleaseParry();
            bOnceFlag = false;
        }
        return false;
    });

    AddTestStep(*this, "FallRock", 5.0f, [this](float T) {
        const AMorvekDreamFallRock* R = FindFirst<AMorvekDreamFallRock>();
        if (!R)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            // Standing 30 past the trigger position is what brings the rock down; the step then
            // only waits for bHitPlayer.
            PlacePlayer(double(R->TriggerX) + 30.0);
            return false;
        }
        if (!R->bHitPlayer)
            return false;
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, Secure < GetPlayerMax() - 0.5f, "falling rock: it shakes loose over the player and hits", Printf("secure %.2f", Secure));
        // SavedSeconds carries the wounded health, not a time, into AmberMends, so these two steps
        // must stay next to each other.
        SavedSeconds = Secure;
        return true;
    });

    AddTestStep(*this, "AmberMends", 14.0f, [this](float) {
        if (!GetPlayer())
            return ReportMissing();
        const float Secure = GetPlayerSecure();
        // Nothing heals the player here, so a rise must come from mending. If FallRock left 3.0 of
        // 5.0, the step passes at 3.5; a full bar also passes when less than 0.5 was missing.
        if (Secure < SavedSeconds + 0.5f && Secure < GetPlayerMax() - 0.01f)
            return false;
        ReportTestLine(*this, true, "falling rock: its wound is amber and mends by itself", "");
        return true;
    });

    AddTestStep(*this, "HealPickup", 3.0f, [this](float T) {
        const AMorvekDreamHealPickup* H = FindFirst<AMorvekDreamHealPickup>();
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!H || !Player)
            return ReportMissing();
        const double X = H->GetActorLocation().X;
        if (T == 0.0f)
        {
            HealPlayer();
            PlacePlayer(X);
        }
        if (T > 0.3f && !bOnceFlag)
        {
            bOnceFlag = true;
            // Checked while the player has stood on the pickup at full health for 0.3 s. The
            // damage comes only afterwards, followed by a move 400 away so that the return is a
            // fresh contact.
            ReportTestLine(*this, !H->bTaken, "heal pickup: at full health it stays for later", "");
            if (Player->Health)
                Player->Health->ApplyDamage(3.0f, 0.0f, true);
            PlacePlayer(X - 400.0);
        }
        // Brings the player back on each call within this short window, then leaves the pickup
        // until 1.0 s to act.
        if (T > 0.5f && T < 0.6f)
            PlacePlayer(X);
        if (T <= 1.0f)
            return false;
        const float Secure = GetPlayerSecure();
        ReportTestLine(*this, H->bTaken && Secure >= GetPlayerMax() - 0.01f, "heal pickup: with health missing it makes the player whole",
                       Printf("secure %.2f", Secure));
        PlacePlayer(-2000.0);
        return true;
    });

    AddTestStep(*this, "Depth3DMiss", 4.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            // The 3D mode set here stays on for Depth3DHit, which does not set it but does switch
            // back to the side view at its end.
            if (Player->Reality)
                Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
            HealPlayer();
            SavedCount = E->StrikeCount;
        }
        // The third value moves the player 320 off the lane, and repeating it on every call stops
        // them drifting back into reach during the 3 s watch.
        PlacePlayer(E->HomeLocation.X - 150.0, 1.0f, 320.0);
        if (T <= 3.0f)
            return false;
        const int32 Strikes = E->StrikeCount - SavedCount;
        ReportTestLine(*this, Strikes == 0, "3D: a player three metres off the lane is not struck", Printf("strikes %d", Strikes));
        if (const UCameraComponent* Camera = Player->Camera)
        {
            const UMorvekDreamSprite* Sprite = E->Sprite;
            bool bFaces = false;
            if (Sprite && Sprite->IsVisible())
            {
                // The card's up vector serves as its normal. The camera's reversed forward vector
                // is flattened to the ground plane, so camera pitch does not count. The limits
                // allow about 3 degrees of tilt (0.05) and about 18 degrees of turn (0.95).
                const FVector Normal = Sprite->GetUpVector();
                FVector ToCamera = -Camera->GetForwardVector();
                ToCamera.Z = 0.0;
                ToCamera = ToCamera.GetSafeNormal();
                bFaces = std::abs(Normal.Z) < 0.05 && FVector::DotProduct(Normal, ToCamera) > 0.95;
            }
            ReportTestLine(*this, bFaces, "3D: the crab's card turns to the camera about the vertical axis", "");
        }
        return true;
    });

    AddTestStep(*this, "Depth3DHit", 5.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        if (T == 0.0f)
        {
            HealPlayer();
            SavedCount = E->StrikeCount;
            // Here the offset is only 30, and it is set once, so the player stays where the crab's
            // blow or their own movement leaves them.
            PlacePlayer(E->HomeLocation.X - 150.0, 1.0f, 30.0);
        }
        if (E->StrikeCount <= SavedCount)
            return false;
        ReportTestLine(*this, true, "3D: a player on the lane is struck", "");
        if (Player->Reality)
            Player->Reality->SetModeImmediate(ERealityMode::Side2D);
        PlacePlayer(-2000.0);
        return true;
    });
}
