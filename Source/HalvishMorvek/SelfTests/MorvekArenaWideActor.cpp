/*
 * Runs a timed picture capture as a state machine in Tick. It waits for the player, a boss and 8 s
 * of world time, pins both in place, writes the measured sizes on a later tick, then walks through
 * Rows, applying one row's settings and taking its picture 3 s afterwards. RowIndex, bRowApplied
 * and StepStart carry the position from tick to tick, and each step returns early so that the next
 * one starts on a new frame. Shots gathers the pictures and a failed sizes write, and once it is
 * finished Tick does nothing more.
 */
#include "SelfTests/MorvekArenaWideActor.h"

#include "Arena/MorvekArenaDirector.h"
#include "Boss/MorvekBoss.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Core/ConsoleManager.h"
#include "Core/ConsoleVariable.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/Components/ShapeComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaWide);

namespace
{
// The box of the components the renderer draws (colliding or not): a hidden part, such as the
// first-person arm in the side view, and the collision shapes are not in the picture. Cards in
// Skip are left out: the player's effect cards (dust, a hurt burst) stay where they were played in
// the world, so one played before he was placed would stretch his box across the lane.
FBox DrawnBounds(const AActor& Actor, const std::vector<const UActorComponent*>& Skip = {})
{
    FBox Box;
    // The cast drops components that are not primitives. Collision shapes are primitives
    // themselves, so they need the separate test below.
    for (UActorComponent* C : Actor.GetComponents())
        if (const auto* P = Cast<UPrimitiveComponent>(C); P && P->IsRegistered() && P->IsVisibleInGame())
            if (!P->IsA<UShapeComponent>() && std::find(Skip.begin(), Skip.end(), C) == Skip.end())
                Box += P->GetBounds().GetBox();
    return Box;
}

// The raw pointers are for immediate use as DrawnBounds' Skip list and own nothing. Without a
// sprite the list is empty and no component is skipped.
std::vector<const UActorComponent*> EffectCardsOf(const AMorvekPlayerCharacter& Player)
{
    std::vector<const UActorComponent*> Cards;
    if (const UMorvekPlayerSprite* Sprite = Player.Sprite.Get())
        for (const FMorvekSpriteFxCard& Card : Sprite->EffectCards)
            if (Card.Card)
                Cards.push_back(Card.Card.Get());
    return Cards;
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekArenaWideActor, CLASS_None) {}

// Rows come in pairs that differ just in PixelLook. Taken as full angles, 21000 cm at 20 degrees
// and 6000 cm at 64 degrees span nearly the same: 2 x 21000 x tan 10 is about 7406 cm, 2 x 6000 x
// tan 32 about 7498 cm. Picture becomes the file name, so two rows must not share one.
const FMorvekArenaWideRow AMorvekArenaWideActor::Rows[RowCount] = {
    {"1_full_side_pixel", 21000.0f, 20.0f, 1100.0f, false, 1, 0.0f},
    {"2_full_side_clean", 21000.0f, 20.0f, 1100.0f, false, 0, 0.0f},
    {"3_full_side_wide_lens_pixel", 6000.0f, 64.0f, 900.0f, false, 1, 0.0f},
    {"4_full_side_wide_lens_clean", 6000.0f, 64.0f, 900.0f, false, 0, 0.0f},
    {"5_sizes_game_view_pixel", 6000.0f, 20.0f, 150.0f, true, 1, 0.0f},
    {"6_sizes_game_view_clean", 6000.0f, 20.0f, 150.0f, true, 0, 0.0f},
    {"game_angle_1_far_left_pixel", 6000.0f, 20.0f, 150.0f, false, 1, -2500.0f},
    {"game_angle_1_far_left_clean", 6000.0f, 20.0f, 150.0f, false, 0, -2500.0f},
    {"game_angle_2_left_pixel", 6000.0f, 20.0f, 150.0f, false, 1, -1250.0f},
    {"game_angle_2_left_clean", 6000.0f, 20.0f, 150.0f, false, 0, -1250.0f},
    {"game_angle_3_middle_pixel", 6000.0f, 20.0f, 150.0f, false, 1, 0.0f},
    {"game_angle_3_middle_clean", 6000.0f, 20.0f, 150.0f, false, 0, 0.0f},
    {"game_angle_4_right_pixel", 6000.0f, 20.0f, 150.0f, false, 1, 1250.0f},
    {"game_angle_4_right_clean", 6000.0f, 20.0f, 150.0f, false, 0, 1250.0f},
    {"game_angle_5_far_right_pixel", 6000.0f, 20.0f, 150.0f, false, 1, 2500.0f},
    {"game_angle_5_far_right_clean", 6000.0f, 20.0f, 150.0f, false, 0, 2500.0f},
};

AMorvekArenaWideActor::AMorvekArenaWideActor()
{
    // The whole capture is driven from Tick; without this the actor would spawn and do nothing.
    PrimaryActorTick.bCanEverTick = true;
}

// Every argument is a float, so two swapped ones still compile and merely mislabel the file. The
// deck's width is derived here: a radius of 3000 prints as 6000 cm across.
FString AMorvekArenaWideActor::FormatSizes(float FloorZ, float DeckRadius, float PlayerTall, float PlayerWide, float PlayerTop,
                                           float PlayerDrawnWide, float BossTop, float BossBottom, float BossDrawnWide,
                                           float BossTall, float BossWide)
{
    return Printf("floor height (Z): %.0f cm\n", FloorZ) +
           Printf("deck radius: %.0f cm (deck is %.0f cm across)\n", DeckRadius, 2.0f * DeckRadius) +
           Printf("player capsule: %.0f cm tall, %.0f cm wide\n", PlayerTall, PlayerWide) +
           Printf("player drawn bounds: top %.0f cm above the floor, %.0f cm wide along the lane\n", PlayerTop, PlayerDrawnWide) +
           Printf("Morvek drawn bounds (legs in): top %.0f cm above the floor, bottom %.0f cm above the floor, %.0f cm wide along "
                  "the lane\n",
                  BossTop, BossBottom, BossDrawnWide) +
           Printf("Morvek capsule: %.0f cm tall, %.0f cm wide\n", BossTall, BossWide);
}

void AMorvekArenaWideActor::WriteSizes(AMorvekBoss& Boss, AMorvekPlayerCharacter& Player)
{
    // The boss's feet serve as the floor for both characters. With feet at Z 100, a drawn top at Z
    // 350 is written as 250 cm.
    const float F = Boss.GetFeetZ();
    float Deck = 0.0f;
    // The first director found supplies the radius; a world without one writes 0.
    for (AMorvekArenaDirector* Director : TActorRange<AMorvekArenaDirector>(GetWorld()))
    {
        Deck = Director->DeckRadius;
        break;
    }
    const FBox P = DrawnBounds(Player, EffectCardsOf(Player));
    const FBox B = DrawnBounds(Boss);
    // Capsules report half heights and radii, hence the doubling below. A boss without a capsule
    // is written as 0 by 0.
    const UCapsuleComponent* BossCapsule = Boss.Capsule.Get();
    const FString Text =
        FormatSizes(F, Deck, 2.0f * Player.GetScaledCapsuleHalfHeight(), 2.0f * Player.GetScaledCapsuleRadius(), float(P.Max.Z) - F,
                    float(P.Max.X - P.Min.X), float(B.Max.Z) - F, float(B.Min.Z) - F, float(B.Max.X - B.Min.X),
                    BossCapsule ? 2.0f * BossCapsule->GetScaledCapsuleHalfHeight() : 0.0f,
                    BossCapsule ? 2.0f * BossCapsule->GetScaledCapsuleRadius() : 0.0f);
    const FString Path = FMorvekSelfTestRun::SavedPath("ArenaWide/sizes.txt");
    IFileManager::Get().MakeDirectory(FPaths::GetPath(Path), true);
    if (!FFileHelper::SaveStringToFile(Text, Path))
    {
        UE_LOG(LogMorvekArenaWide, Error, "Could not write %s", Path.c_str());
        // Counted with the refused pictures, so the failure stays in Shots as well as in the log.
        ++Shots.Refused;
    }
}

void AMorvekArenaWideActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (!World || Shots.bFinished)
        return;
    AMorvekBoss* Boss = FindFightBoss(this);
    const float Now = float(World->GetTimeSeconds());
    // This test comes before every later step, so a player or boss that disappears midway holds
    // the capture here, with the waiting text telling which one is absent.
    if (!Player || !Boss || Now < 8.0f)
    {
        Run.SetWaiting(Printf("the start: %s, %s and 8 s of play", Player ? "the player" : "no player character yet",
                              Boss ? "the boss" : "no boss yet"));
        return;
    }
    if (!bSetUp)
    {
        bSetUp = true;
        // The behaviour switches and the boss's own tick are both turned off, so that he holds one
        // pose and place for the sizes and all the pictures.
        Boss->bAutoAttack = Boss->bHopAround = Boss->bChasePlayer = Boss->bSpeaks = false;
        // X and Y are replaced but Z is kept, so he stays at the height he already stood at. The
        // yaw of 180 turns him toward negative X, where the player is put.
        Boss->SetActorLocation(FVector(700.0, 0.0, Boss->GetActorLocation().Z));
        Boss->SetActorRotation(FRotator(0.0, 180.0, 0.0));
        Boss->SetActorTickEnabled(false);
        Player->PlaceAt(FVector(0.0, 0.0, Player->GetActorLocation().Z), 1.0f);
        if (APlayerController* PC = Player->GetController<APlayerController>())
            Player->DisableInput(PC);
        StepStart = Now;
        RowIndex = 0;
        return;
    }
    if (!bSizesWritten)
    {
        // A frame after the placing, when every part has followed the moves.
        bSizesWritten = true;
        WriteSizes(*Boss, *Player);
        return;
    }
    URealityComponent* Reality = Player->Reality.Get();
    // Without a reality component no row can be framed, so control drops to the closing wait,
    // which then counts from the set-up.
    if (RowIndex < RowCount && Reality)
    {
        const FMorvekArenaWideRow& Row = Rows[RowIndex];
        Run.SetWaiting(Printf("arena-wide row %d (%s)", RowIndex, Row.Picture));
        // The first tick of a row just applies it and restarts the clock, so the 3 s below are
        // counted with the new settings in force.
        if (!bRowApplied)
        {
            bRowApplied = true;
            StepStart = Now;
            Reality->SideDistance = Row.SideDistance;
            Reality->SideFOV = Row.SideFOV;
            Reality->SidePivotHeight = Row.SidePivotHeight;
            // Rows that do not focus on the boss write null, otherwise the target of an earlier
            // row would carry over.
            Reality->FocusTarget = Row.bFocusOnBoss ? Boss : nullptr;
            const FVector At = Player->GetActorLocation();
            // Both rows of a pair share PlayerX, so the second one normally leaves the player
            // where he is. The 1 cm tolerance ignores small drift.
            if (std::fabs(At.X - Row.PlayerX) > 1.0)
                Player->PlaceAt(FVector(Row.PlayerX, 0.0, At.Z), 1.0f);
            // When the variable is not registered the row is still pictured, with whatever look is
            // current.
            if (IConsoleVariable* Look = IConsoleManager::Get().FindConsoleVariable("morvek.Vfx.PixelLook"))
                Look->Set(Printf("%d", Row.PixelLook), ECVF_SetByCode);
            return;
        }
        // The wait lets the view and the moved player settle before the picture. Sixteen rows make
        // at least 48 s.
        if (Now - StepStart >= 3.0f)
        {
            Shots.Take(FString("ArenaWide/") + Row.Picture + ".png", false);
            ++RowIndex;
            bRowApplied = false;
            // For a following row this is overwritten when the row is applied; after the last row
            // it starts the closing wait.
            StepStart = Now;
        }
        return;
    }
    Run.SetWaiting("the arena-wide capture's end");
    // Leaves time between the last picture request and the end of the capture.
    if (Now - StepStart > 1.5f)
    {
        // The sizes are the run's file; the pictures' list goes beside it.
        Shots.Finish("ArenaWide/shots.txt");
    }
}
