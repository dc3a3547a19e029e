// The UI self-test's boss bar (8): where the bar lies against both fighters, the dialogue box and
// the screen's edges in the side view, at close range and in 3D, in its three styles, and its drain.
#include "SelfTests/MorvekUITest.h"

#include "Boss/MorvekBoss.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>

namespace
{
// Falls back to 1 by 1 when the viewport has no size yet, so the callers never work with a zero or
// negative width or height.
FIntPoint ViewportOrOne()
{
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    return Size.X > 0 && Size.Y > 0 ? Size : FIntPoint(1, 1);
}

// The top and bottom of the boss's colliding bounds.
void BossTopAndBottom(const AMorvekBoss& Boss, FVector& OutTop, FVector& OutBottom)
{
    const FBox Bounds = Boss.GetComponentsBoundingBox();
    const FVector Centre = Bounds.GetCenter();
    // The extent is half the box's size, so adding it to the centre gives the top and subtracting
    // it the bottom. A box from Z 0 to 200 has its centre at 100 and an extent of 100, which gives
    // 200 and 0.
    const double Half = Bounds.GetExtent().Z;
    OutTop = Centre + FVector(0.0, 0.0, Half);
    OutBottom = Centre - FVector(0.0, 0.0, Half);
}
}

// True when the whole bar is on screen, lies in the bottom 30 % (bUnder) or the top 30 % of the
// picture, and keeps 1 % of the height free to both fighters. Screen Y grows downwards, so "above"
// means a smaller Y. OutDetail is filled whatever the result.
bool AMorvekUITest::CheckBossBarPlacement(bool bUnder, FString& OutDetail) const
{
    const FIntPoint Size = ViewportOrOne();
    const double H = Size.Y;
    AMorvekBoss* Boss = FindFightBoss(this);
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    FBox2f Bar;
    if (!F.Director || !F.Director->GetBossBarRect(Bar))
    {
        // A distance of 0 in this text can also mean that the boss or the player is missing; boss
        // state -1 tells when it is the boss.
        const double Distance = Boss && Pawn ? FVector::Dist(Boss->GetActorLocation(), Pawn->GetActorLocation()) : 0.0;
        OutDetail = Printf("the boss bar is not shown (HUD %s, boss state %d, %.0f cm from the player)",
                           F.Director && F.Director->IsHudVisible() ? "visible" : "hidden", Boss ? int32(Boss->GetState()) : -1, Distance);
        return false;
    }
    const UWorld* World = GetWorld();
    const APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    FVector2D PlayerTop(0.0), PlayerBottom(0.0), BossTop(0.0), BossBottom(0.0);
    bool bProjected = PC && Pawn && Boss;
    if (bProjected)
    {
        const FVector At = Pawn->GetActorLocation();
        // The actor's location is the middle of the capsule, so half its height up and down gives
        // the head and the feet.
        const FVector Up(0.0, 0.0, Pawn->GetScaledCapsuleHalfHeight());
        FVector Top, Bottom;
        BossTopAndBottom(*Boss, Top, Bottom);
        bProjected = PC->ProjectWorldLocationToScreen(At + Up, Size, PlayerTop);
        // The projection stands before && bProjected on purpose: it then runs even after an
        // earlier point has failed, and the detail text gets every coordinate that can be had.
        bProjected = PC->ProjectWorldLocationToScreen(At - Up, Size, PlayerBottom) && bProjected;
        bProjected = PC->ProjectWorldLocationToScreen(Top, Size, BossTop) && bProjected;
        bProjected = PC->ProjectWorldLocationToScreen(Bottom, Size, BossBottom) && bProjected;
    }
    OutDetail = Printf("bar y %.0f..%.0f of %.0f, player y %.0f..%.0f, boss y %.0f..%.0f", Bar.Min.Y, Bar.Max.Y, H, PlayerTop.Y, PlayerBottom.Y,
                       BossTop.Y, BossBottom.Y);
    const bool bOnScreen = Bar.Min.X >= 0.f && Bar.Min.Y >= 0.f && Bar.Max.X <= float(Size.X) && Bar.Max.Y <= float(H);
    const double Margin = 0.01 * H;
    // If a point could not be projected, its coordinates say nothing about the picture, so the
    // check fails here without comparing them.
    if (!bProjected || !bOnScreen)
        return false;
    // With a height of 1080 the bar must start below 756, and a bar that starts at 800 needs both
    // pairs of feet above 789.2.
    if (bUnder)
        return Bar.Min.Y > 0.7 * H && PlayerBottom.Y < Bar.Min.Y - Margin && BossBottom.Y < Bar.Min.Y - Margin;
    // The mirror case: with a height of 1080 the bar must end above 324, and a bar that ends at
    // 100 needs both heads below 110.8.
    return Bar.Max.Y < 0.3 * H && PlayerTop.Y > Bar.Max.Y + Margin && BossTop.Y > Bar.Max.Y + Margin;
}

// The flag merely sets which place is tried first; the result is the same either way. The second
// place is tried if the first fails, and OutDetail then holds the text of that second try.
bool AMorvekUITest::EitherPlacement(bool bUnderFirst, FString& OutDetail) const
{
    return CheckBossBarPlacement(bUnderFirst, OutDetail) || CheckBossBarPlacement(!bUnderFirst, OutDetail);
}

// Changes one thing at a time and measures the bar in the following case: the start position,
// close range, 3D, the side view again, the two web styles, a blow, and the first style once more.
// Without both fighters the call returns and the sub-step waits.
void AMorvekUITest::StepBossBar()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    AMorvekBoss* Boss = FindFightBoss(this);
    if (!Pawn || !Boss)
        return;
    if (!Pawn->IsDead() && Pawn->Health)
        Pawn->Health->HealFull();
    // Renewed on every call, so the boss stays where she is while the bar is measured against her.
    Boss->CustomTimeDilation = 0.f;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    URealityComponent* Reality = Pawn->Reality;
    FString Detail;
    switch (R.SubStep)
    {
    case 0:
    {
        if (!Dwelt(2.2))
            return;
        RecordCheck(Reality && Reality->Mode == ERealityMode::Side2D, "the boss scene starts in the side view");
        const bool bClear = EitherPlacement(true, Detail);
        RecordCheck(bClear,
                    "side view: the boss bar is on screen and clear of both fighters (under their feet, or at the top when their feet are at "
                    "the bottom of the picture)",
                    Detail);
        TakeShot("11_boss_bar");
        break;
    }
    case 1:
        if (!Dwelt(0.7))
            return;
        // Her own behaviour is switched off before the player is put within her reach.
        Boss->bAutoAttack = false;
        Boss->bHopAround = false;
        Boss->bChasePlayer = false;
        // Places the player 520 cm from the boss on the side of smaller X, on her Y line and at
        // the player's own height. With the boss at X 1000 the player lands at 480.
        Pawn->PlaceAt(FVector(Boss->GetActorLocation().X - 520.0, Boss->GetActorLocation().Y, Pawn->GetActorLocation().Z), 1.f);
        if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
            Dialogue->SayLine(this, "Morvek", "Don't look out there. There is nothing out there.", 4.5f);
        break;
    case 2:
    {
        if (!Dwelt(2.2))
            return;
        const bool bClear = EitherPlacement(false, Detail);
        RecordCheck(bClear,
                    "side view, at close range: the boss bar is clear of both fighters (at the top when their feet are at the bottom of the "
                    "picture)",
                    Detail);
        FBox2f Bar, Box;
        const bool bBar = F.Director->GetBossBarRect(Bar);
        const bool bBox = F.Director->GetDialogueBoxRect(Box);
        // Two cases count as apart: the box starts at or below the bar's lower edge, with one
        // pixel of tolerance, or the bar starts below the box's lower edge. A bar down to 100 and
        // a box from 99.5 still pass. Just the Y ranges are compared.
        RecordCheck(bBar && bBox && (Box.Min.Y >= Bar.Max.Y - 1.f || Bar.Min.Y > Box.Max.Y),
                    "the dialogue box and the boss bar do not overlap (the box sits under the bar when the bar is at the top)",
                    Printf("bar to y %.0f, box from y %.0f", bBar ? Bar.Max.Y : -1.f, bBox ? Box.Min.Y : -1.f));
        TakeShot("12_boss_bar_close");
        break;
    }
    case 3:
        if (!Dwelt(0.7))
            return;
        // This merely starts the change; the next case waits until it is over.
        if (Reality)
            Reality->ToggleMode();
        break;
    case 4:
    {
        // Time alone is not enough here: the shift must have ended and the mode must be 3D, or the
        // bar would be measured in the middle of the change.
        if (!Dwelt(1.6) || !Reality || Reality->bShifting || Reality->Mode != ERealityMode::FirstPerson3D)
            return;
        const FIntPoint Size = ViewportOrOne();
        FBox2f Bar;
        const bool bBar = F.Director->GetBossBarRect(Bar);
        RecordCheck(bBar && Bar.Min.Y > 0.7f * float(Size.Y) && Bar.Max.Y <= float(Size.Y), "3D: the boss bar sits at the bottom edge of the screen",
                    Printf("bar y %.0f..%.0f of %d", bBar ? Bar.Min.Y : -1.f, bBar ? Bar.Max.Y : -1.f, Size.Y));
        FVector Top, Bottom;
        BossTopAndBottom(*Boss, Top, Bottom);
        const UWorld* World = GetWorld();
        const APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
        // The starting Y of -1 lies above the screen and shows up in the detail if the point was
        // not projected.
        FVector2D TopOnScreen(0.0, -1.0);
        const bool bProjects = PC && PC->ProjectWorldLocationToScreen(Top, Size, TopOnScreen);
        // A head that has no place on the screen cannot be covered by the bar, so a failed
        // projection passes and the position counts just when there is one.
        RecordCheck(bBar && (!bProjects || TopOnScreen.Y < Bar.Min.Y), "3D: the boss's head is not under the boss bar",
                    Printf("boss top y %.0f, bar from y %.0f", TopOnScreen.Y, bBar ? Bar.Min.Y : -1.f));
        TakeShot("13_boss_bar_3d");
        break;
    }
    case 5:
        if (!Dwelt(0.7))
            return;
        Reality->ToggleMode();
        break;
    case 6:
    {
        if (!Dwelt(2.6) || !Reality || Reality->bShifting || Reality->Mode != ERealityMode::Side2D)
            return;
        const bool bClear = EitherPlacement(false, Detail);
        RecordCheck(bClear, "back in the side view the boss bar is clear of both fighters again", Detail);
        // Set after the check, so the result above still belongs to the old style; the next case
        // measures the new one.
        Flow.SetBossBarStyle(1);
        break;
    }
    case 7:
    {
        if (!Dwelt(1.2))
            return;
        const bool bClear = EitherPlacement(true, Detail);
        // The getter shows that the setting was taken, the placement that a bar is really
        // displayed with it.
        RecordCheck(Flow.GetBossBarStyle() == 1 && bClear, "Boss bar Web: the web version's bar is on screen and clear of both fighters", Detail);
        TakeShot("11b_boss_bar_web");
        break;
    }
    case 8:
        if (!Dwelt(0.3))
            return;
        Flow.SetBossBarStyle(2);
        break;
    case 9:
    {
        if (!Dwelt(1.0))
            return;
        const bool bClear = EitherPlacement(true, Detail);
        RecordCheck(Flow.GetBossBarStyle() == 2 && bClear, "Boss bar Web, our lettering: on screen and clear of both fighters", Detail);
        TakeShot("11c_boss_bar_web_our_lettering");
        break;
    }
    case 10:
        if (!Dwelt(0.3))
            return;
        // Her health is kept before the blow for comparison. The field is shared by the steps:
        // StepRestartGame uses it for the mouse sensitivity, so its value means nothing beyond the
        // step that wrote it.
        R.RememberedFloat = Boss->HP;
        Boss->OnSwordHit(Pawn, 1.0f);
        break;
    case 11:
        if (!Dwelt(0.25))
            return;
        // A blow may rightly take nothing while her shield is up or her pose is untouchable, so
        // those states pass too. Otherwise her health must be lower than before.
        RecordCheck(Boss->HP < R.RememberedFloat || Boss->bShieldUp || Boss->IsUntouchablePose(),
                    "the blow took some of her health (the bar's drain shows it), unless she was out of reach",
                    Printf("%.1f -> %.1f", R.RememberedFloat, Boss->HP));
        TakeShot("11d_boss_bar_web_drain");
        break;
    case 12:
        if (!Dwelt(0.3))
            return;
        // Puts the first style back, so the steps after this one do not run with a web bar.
        Flow.SetBossBarStyle(0);
        break;
    default:
    {
        if (!Dwelt(0.5))
            return;
        const bool bClear = EitherPlacement(true, Detail);
        RecordCheck(Flow.GetBossBarStyle() == 0 && bClear, "Boss bar Ours again: our bar is back", Detail);
        NextStep();
        return;
    }
    }
    NextSubStep();
}
