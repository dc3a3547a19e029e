/*
 * Strikes the props of a room with the player's sword, one by one, and checks the sound, breakage,
 * sparks or relighting that follows. Tick waits for the player, has the steps built once, then
 * calls the current step until it returns true or exceeds its time limit. Most steps go through
 * StrikeThing, which faces the prop, swings, waits for a response and hands over to a follow-up
 * check. Steps share the target, progress flags and earlier counts, so they must run one at a time
 * and reset these at time zero. Results are written once, at the end or on a timeout.
 */
#include "SelfTests/MorvekVoidHitTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Audio/MorvekAudio.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Void/MorvekHitPieces.h"
#include "Void/MorvekHitReaction.h"
#include "Void/MorvekVoidHitsSubsystem.h"
#include "Void/MorvekVoidScene.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/PrimitiveComponent.h"
#include "Framework/Controller.h"
#include "Framework/World.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// The height at which the player is placed for each blow, whatever the height of the thing; AimAt
// tilts the view to make up the difference.
constexpr double StandZ = 92.0;
// Things struck from the room's side are approached from the direction of this point. A picture
// centred at (0, -2500) gives the direction (0, 1).
const FVector2D RoomPoint(0.0, -1900.0);

FVector2D Flat(const FVector& V) { return FVector2D(V.X, V.Y); }

// Scales to length 1, so (3, 4) becomes (0.6, 0.8). A vector too short to have a direction gives
// +X, which avoids a division by zero and still puts the player beside the thing, not inside it.
FVector2D NormalOr(FVector2D D)
{
    const double Length = D.Size();
    return Length > 1e-6 ? D / Length : FVector2D(1.0, 0.0);
}

// A thing may be made of several parts, but standing and aiming go by the first one only. The
// result can be null, so callers check it.
const UPrimitiveComponent* FirstPart(const UMorvekHitReaction& Thing)
{
    return Thing.Targets.empty() ? nullptr : Thing.Targets[0].Get();
}
}

MORVEK_IMPLEMENT_CLASS(AMorvekVoidHitTest, CLASS_None) {}

AMorvekVoidHitTest::AMorvekVoidHitTest()
{
    PrimaryActorTick.bCanEverTick = true;
    // Keeps Tick running in a paused game, so that the wait before the exit request can still
    // finish.
    PrimaryActorTick.bTickEvenWhenPaused = true;
}

void AMorvekVoidHitTest::SpawnIfAsked(UWorld& World)
{
    if (!FParse::Param(FCommandLine::Get(), "MorvekVoidHitTest"))
        return;
    FActorSpawnParameters Params;
    // Spawns even if something already occupies the origin.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    World.SpawnActor<AMorvekVoidHitTest>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
}

void AMorvekVoidHitTest::BeginPlay()
{
    Super::BeginPlay();
    // The run keeps this handler beyond the call, so it holds a weak pointer and does nothing if
    // the actor is gone. The bFinished test keeps a late timeout from adding a failure to results
    // already written.
    TWeakObjectPtr<AMorvekVoidHitTest> Weak(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        if (AMorvekVoidHitTest* Test = Weak.Get(); Test && !Test->bFinished)
        {
            ReportTestLine(*Test, false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->WriteResults();
        }
    });
}

void AMorvekVoidHitTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

// ---- Runner ---------------------------------------------------------------------------------

void AMorvekVoidHitTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (bFinished)
    {
        // Measured on the platform clock, not game time, and set to zero before the request so
        // that the exit is asked for only once.
        if (ExitAtSeconds > 0.0 && FPlatformTime::Seconds() >= ExitAtSeconds)
        {
            ExitAtSeconds = 0.0;
            Run.RequestExit();
        }
        return;
    }
    UWorld* World = GetWorld();
    if (!World || !GetTestPlayer(this))
    {
        Run.SetWaiting("waiting for the player");
        return;
    }
    const double Now = World->GetTimeSeconds();
    if (TestIndex < 0)
    {
        Run.SetWaiting("waiting to build the steps");
        // The steps are built only after this much game time, and TestIndex stays at -1 until
        // then.
        if (Now < BuildAfterSeconds)
            return;
        BuildSteps();
        TestIndex = 0;
    }
    if (TestIndex >= int32(Tests.size()))
    {
        WriteResults();
        return;
    }
    // The start time is taken on the step's own first tick, so its first call gets T of exactly 0.
    // StrikeThing and CheckSideView do their setup on that exact value, so taking the time in
    // Advance instead would skip it.
    if (bStepStarting)
    {
        StepStartSeconds = Now;
        bStepStarting = false;
    }
    const FTimedTestStep& Step = Tests[size_t(TestIndex)];
    Run.SetWaiting(Printf("step %d \"%s\"", TestIndex + 1, Step.Name.c_str()));
    const float T = float(Now - StepStartSeconds);
    // Checked before the step is called, so a step over its limit gets no further call. This is
    // also how a thing that never breaks or never comes back together is reported.
    if (T > Step.TimeLimitSeconds)
    {
        ReportTestLine(*this, false, Step.Name, "timed out");
        Advance();
        return;
    }
    // True means the step is over, not that it passed; the verdict is in the lines it reported.
    if (Step.Step(T))
        Advance();
}

void AMorvekVoidHitTest::Advance()
{
    ++TestIndex;
    bStepStarting = true;
}

void AMorvekVoidHitTest::WriteResults()
{
    // The end of the list and the timeout handler can both arrive here, and only the first may
    // write.
    if (bFinished)
        return;
    bFinished = true;
    // The totals are known only now, but go in front so that the file opens with them.
    Lines.insert(Lines.begin(), Printf("VoidHits: %d passed, %d failed", PassedCount, FailedCount));
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\n";
    const FString Path = FMorvekSelfTestRun::SavedPath("VoidHitTest/results.txt");
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogTemp, Error, "Cannot write the self-test results %s", Path.c_str());
    FMorvekSelfTestRun::Get().Conclude(bWritten, FailedCount);
    // Tick lets 1.5 s of real time pass before it asks for the exit.
    ExitAtSeconds = FPlatformTime::Seconds() + 1.5;
}

void AMorvekVoidHitTest::TakeShot(const FString& Name) const
{
    FMorvekSelfTestRun::RequestShot(FMorvekSelfTestRun::SavedPath("VoidHitTest/Shots/" + Name + ".png"), false);
}

// ---- Steps ----------------------------------------------------------------------------------

void AMorvekVoidHitTest::BuildSteps()
{
    Tests.clear();
    AddTestStep(*this, "Things found", 6.0f, [this](float) { return CheckThingsFound(); });
    // Makes a finder that looks the tag up when its step starts, not while the list is being
    // built. It keeps the bare character pointer, so the tags passed in must be string literals or
    // live as long as the steps.
    auto First = [this](const char* Tag) {
        return [this, Tag]() -> UMorvekHitReaction* {
            const UMorvekVoidHitsSubsystem* Hits = UMorvekVoidHitsSubsystem::Get(this);
            return Hits ? Hits->FindTagged(FName(Tag), 0) : nullptr;
        };
    };
    // Time limits follow what comes after the blow: 8 s where the pieces must join again, 10 s for
    // candles to relight, 4 s where the sound is enough or sparks come at once.
    AddThingStep("Floating vase", First("Void.Drift.Vase"), EVoidHitSide::Room, "void_hit_ceramic", 8.0f, EVoidHitAfter::Pieces, "01_vase_shattered");
    // The chair is chosen by its distance to the dining spot instead of taking the first with the
    // tag, and is struck from the side facing away from its owner's centre.
    AddThingStep("Chair at the table", [this] { return FindNearDinner("Void.Chair"); }, EVoidHitSide::Outward, "void_hit_wood", 8.0f,
                 EVoidHitAfter::Pieces, "02_chair_broken");
    AddThingStep("Picture on the wall", First("Void.Picture"), EVoidHitSide::Room, "void_hit_wood", 8.0f, EVoidHitAfter::Pieces, "03_picture_sliced");
    AddThingStep("Hanging picture", First("Void.HangingPicture"), EVoidHitSide::Front, "void_hit_wood", 8.0f, EVoidHitAfter::Pieces,
                 "04_frame_sliced");
    AddThingStep("Candles", First("Void.CandleTriple"), EVoidHitSide::Front, "void_candle_out", 10.0f, EVoidHitAfter::Candles);
    AddThingStep("Bird cage", First("Void.Cage"), EVoidHitSide::Room, "void_hit_metal", 4.0f, EVoidHitAfter::CageSparks);
    AddThingStep("Cabinet", First("Void.Cabinet"), EVoidHitSide::Room, "void_hit_wood", 4.0f, EVoidHitAfter::None);
    AddThingStep("Floating drawers", First("Void.Drift.Sideboard"), EVoidHitSide::Room, "void_hit_wood", 4.0f, EVoidHitAfter::None);
    AddThingStep("Fireplace", First("Void.Fireplace"), EVoidHitSide::Front, "void_hit_stone", 4.0f, EVoidHitAfter::None);
    AddThingStep("Plate", First("Void.Plate"), EVoidHitSide::Given, "void_hit_ceramic", 4.0f, EVoidHitAfter::None, FString(),
                 FVector2D(1.0, 0.0));
    AddThingStep("Books", First("Void.Drift.Books"), EVoidHitSide::Room, "void_hit_paper", 4.0f, EVoidHitAfter::None);
    AddThingStep("Clock face", First("Void.Clock.Face"), EVoidHitSide::Room, "void_hit_glass", 4.0f, EVoidHitAfter::None);
    // The direction need not have length 1: (-1, -1) is scaled to about (-0.71, -0.71) before use.
    AddThingStep("Mother", First("Mother.Seated"), EVoidHitSide::Given, "void_hit_cloth", 4.0f, EVoidHitAfter::None, FString(),
                 FVector2D(-1.0, -1.0));
    // Runs last because it takes the player out of first person, which the steps above rely on for
    // aiming.
    AddTestStep(*this, "Side view", 8.0f, [this](float T) { return CheckSideView(T); });
}

void AMorvekVoidHitTest::AddThingStep(const FString& Name, std::function<UMorvekHitReaction*()> Finder, EVoidHitSide Side, FName Cue,
                                      float TimeLimitSeconds, EVoidHitAfter After, const FString& ShotName, FVector2D Given)
{
    // Everything is captured by value, since the step runs long after this call has returned.
    AddTestStep(*this, Name, TimeLimitSeconds, [this, Name, Finder = std::move(Finder), Side, Cue, After, ShotName, Given](float T) {
        return StrikeThing(T, Name, Finder, Side, Cue, After, ShotName, Given);
    });
}

// A running total since the audio began counting, so only the difference between two readings says
// anything about one blow.
int32 AMorvekVoidHitTest::CuePlays(FName Cue) const
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(this);
    return Audio ? Audio->GetPlayCount(Cue) : 0;
}

// Moves through setup at T = 0, the swing, the first sign of a hit, and then the follow-up check,
// at most one of the first three on any tick. A missing or vanished thing is reported as a failure
// and ends the step at once.
bool AMorvekVoidHitTest::StrikeThing(float T, const FString& Name, const std::function<UMorvekHitReaction*()>& Finder, EVoidHitSide Side,
                                     FName Cue, EVoidHitAfter After, const FString& ShotName, FVector2D Given)
{
    if (T == 0.0f)
    {
        UMorvekHitReaction* Found = Finder();
        Thing = Found;
        bSwung = bHeard = bAfterFirst = bAfterSecond = false;
        if (!Found)
        {
            ReportTestLine(*this, false, Name, "not found");
            return true;
        }
        FaceThing(*Found, Side, Given);
        // Both counts are read before the swing, so blows and sounds from earlier steps do not
        // pass for this one.
        CueCountBefore = CuePlays(Cue);
        HitsBefore = Found->HitCount;
        return false;
    }
    UMorvekHitReaction* Current = Thing.Get();
    if (!Current)
    {
        ReportTestLine(*this, false, Name, "gone");
        return true;
    }
    if (!bSwung)
    {
        // Gives the player 0.35 s to settle after being moved before the attack is pressed.
        if (T >= 0.35f)
        {
            bSwung = true;
            if (AMorvekPlayerCharacter* Player = GetTestPlayer(this))
                Player->PressAttack();
        }
        return false;
    }
    if (!bHeard)
    {
        const int32 Plays = CuePlays(Cue);
        // Either a hit or a sound ends the wait. A hit that makes no sound therefore fails below
        // with "played 0" instead of running into the time limit.
        if (Current->HitCount <= HitsBefore && Plays <= CueCountBefore)
            return false;
        bHeard = true;
        UMorvekAudio* Audio = UMorvekAudio::Get(this);
        const int32 Played = Audio ? Plays - CueCountBefore : 0;
        ReportTestLine(*this, Played >= 1 && Audio && Audio->HasCue(Cue), Name + ": the sword sounds " + Cue.ToString(),
                       Printf("played %d", Played));
        // Taken when the hit is noticed, not when attack was pressed; the follow-up checks count S
        // from here. The first of them runs on this same tick with S at 0.
        StrikeSeconds = GetWorld()->GetTimeSeconds();
        if (After == EVoidHitAfter::None)
            return true;
    }
    const float S = float(GetWorld()->GetTimeSeconds() - StrikeSeconds);
    switch (After)
    {
    case EVoidHitAfter::Pieces: return CheckPieces(*Current, S, Name, ShotName);
    case EVoidHitAfter::Candles: return CheckCandles(*Current, S);
    case EVoidHitAfter::CageSparks: return CheckCageSparks(*Current, S);
    case EVoidHitAfter::None: break;
    }
    return true;
}

// Gives the direction from the thing to where the player should stand, with length 1 and flat on
// the ground.
FVector2D AMorvekVoidHitTest::SideDirection(const UMorvekHitReaction& Thing, EVoidHitSide Side, FVector2D Given)
{
    const UPrimitiveComponent* Part = FirstPart(Thing);
    const FVector2D Centre = Part ? Flat(Part->GetBounds().Origin) : FVector2D(0.0, 0.0);
    const AActor* Owner = Thing.GetOwner();
    switch (Side)
    {
    // Away from the owner's location, or from the world origin if there is no owner. A part
    // centred on its owner falls back to +X.
    case EVoidHitSide::Outward: return NormalOr(Centre - (Owner ? Flat(Owner->GetActorLocation()) : FVector2D(0.0, 0.0)));
    case EVoidHitSide::Front:
        return NormalOr(Owner && Owner->GetRootComponent() ? Flat(Owner->GetActorForwardVector()) : FVector2D(1.0, 0.0));
    case EVoidHitSide::Room: return NormalOr(RoomPoint - Centre);
    case EVoidHitSide::Given: return NormalOr(Given);
    }
    return FVector2D(1.0, 0.0);
}

void AMorvekVoidHitTest::AimAt(const FVector& Point)
{
    AMorvekPlayerCharacter* Player = GetTestPlayer(this);
    // The angle is taken from the player's present eye position, so the player must be moved
    // before this is called.
    if (AController* Controller = Player ? Player->GetController() : nullptr)
        Controller->SetControlRotation((Point - Player->GetPawnViewLocation()).Rotation());
}

void AMorvekVoidHitTest::FaceThing(UMorvekHitReaction& Target, EVoidHitSide Side, FVector2D Given)
{
    AMorvekPlayerCharacter* Player = GetTestPlayer(this);
    const UPrimitiveComponent* Part = FirstPart(Target);
    if (!Player || !Part)
        return;
    const FBoxSphereBounds& Bounds = Part->GetBounds();
    const FVector2D D = SideDirection(Target, Side, Given);
    // The distance from the centre is the larger half-width plus 75: half-widths of 30 and 50 put
    // the player 125 units away, clear of the box on either axis.
    const FVector2D Stand = Flat(Bounds.Origin) + D * (std::max(Bounds.BoxExtent.X, Bounds.BoxExtent.Y) + 75.0);
    Player->SetMoveInput(FVector2D(0.0, 0.0));
    Player->PlaceAt(FVector(Stand.X, Stand.Y, StandZ), 1.0f);
    AimAt(Bounds.Origin);
}

// Moves to a fixed 170 units from the centre, on the side where the player already is, and aims
// again because the old view angle no longer fits.
void AMorvekVoidHitTest::StepBackFromThing(UMorvekHitReaction& Target)
{
    AMorvekPlayerCharacter* Player = GetTestPlayer(this);
    const UPrimitiveComponent* Part = FirstPart(Target);
    if (!Player || !Part)
        return;
    const FVector Centre = Part->GetBounds().Origin;
    const FVector2D D = NormalOr(Flat(Player->GetActorLocation()) - Flat(Centre));
    const FVector2D Stand = Flat(Centre) + D * 170.0;
    Player->SetActorLocation(FVector(Stand.X, Stand.Y, StandZ), false, nullptr, ETeleportType::TeleportPhysics);
    AimAt(Centre);
}

int32 AMorvekVoidHitTest::CountPartsBoundTwice(const std::vector<UMorvekHitReaction*>& Things)
{
    std::unordered_map<const UPrimitiveComponent*, int32> Uses;
    for (const UMorvekHitReaction* Reaction : Things)
        if (Reaction)
            for (const UPrimitiveComponent* Target : Reaction->Targets)
                if (Target)
                    ++Uses[Target];
    // Counts parts, not extra uses: a part listed by three reactions adds 1.
    return int32(std::count_if(Uses.begin(), Uses.end(), [](const auto& Entry) { return Entry.second > 1; }));
}

bool AMorvekVoidHitTest::CheckThingsFound()
{
    const UMorvekVoidHitsSubsystem* Hits = UMorvekVoidHitsSubsystem::Get(this);
    const std::vector<UMorvekHitReaction*> Things = Hits ? Hits->GetBoundThings() : std::vector<UMorvekHitReaction*>();
    // Returning false tries again on the next tick, so things that are bound late still count, up
    // to the step's limit of 6 s.
    if (int32(Things.size()) < MinBoundThings)
        return false;
    for (const char* Tag : {"Void.Chair", "Void.Cabinet", "Void.Drift.Sideboard", "Void.Drift.Vase", "Void.CandleTriple", "Void.Cage",
                            "Void.Picture", "Void.PictureOrnate", "Void.HangingPicture", "Void.Fireplace", "Void.Plate",
                            "Void.Drift.Books", "Mother.Seated"})
        ReportTestLine(*this, Hits->FindTagged(FName(Tag), 0) != nullptr, Printf("%s answers the sword", Tag), FString());
    // The rebind every 1.5 s must add only new things: a part bound twice would answer twice.
    const int32 Twice = CountPartsBoundTwice(Things);
    ReportTestLine(*this, Twice == 0, Printf("%d things answer the sword", int32(Things.size())),
                   Twice == 0 ? FString() : Printf("%d parts bound twice", Twice));
    UMorvekAudio* Audio = UMorvekAudio::Get(this);
    // Checks that each cue exists, apart from whether a blow plays it, so a missing entry is named
    // even if no step here uses that cue.
    for (const char* Cue : {"void_hit_wood", "void_hit_metal", "void_hit_glass", "void_hit_ceramic", "void_hit_cloth", "void_hit_stone",
                            "void_hit_paper", "void_hit_break", "void_hit_shatter", "void_hit_slice", "void_hit_reform",
                            "void_hit_reform_lock", "void_candle_out"})
        ReportTestLine(*this, Audio && Audio->HasCue(FName(Cue)), Printf("cue %s is in audio_cues.json", Cue), FString());
    return true;
}

// Works in three phases counted from the hit: step back at 0.4 s, judge and photograph the pieces
// at 0.9 s, then wait for the thing to be whole. The last phase has no failure line of its own;
// the step's time limit supplies it.
bool AMorvekVoidHitTest::CheckPieces(UMorvekHitReaction& Target, float S, const FString& Label, const FString& ShotName)
{
    if (!bAfterFirst)
    {
        if (S >= 0.4f)
        {
            bAfterFirst = true;
            StepBackFromThing(Target);
        }
        return false;
    }
    if (!bAfterSecond)
    {
        if (S >= 0.9f)
        {
            bAfterSecond = true;
            const AMorvekHitPieces* Pieces = Target.Pieces.Get();
            const int32 Count = Pieces ? int32(Pieces->Pieces.size()) : 0;
            const float Spread = Pieces ? Pieces->MaxSpread : 0.0f;
            // Needs at least 4 pieces spread by more than 15 cm, so a thing that split but did not
            // fly apart fails.
            ReportTestLine(*this, Pieces && Count > 3 && Spread > 15.0f, Label + ": in pieces in the air",
                           Printf("pieces %d spread %.0f cm", Count, Spread));
            TakeShot(ShotName);
        }
        return false;
    }
    // IsWhole alone would also be true of a thing that never broke; the count shows that it has
    // come back together.
    if (Target.ReformCount >= 1 && Target.IsWhole())
    {
        ReportTestLine(*this, true, Label + ": back together", Printf("after %.1f s", S));
        return true;
    }
    return false;
}

bool AMorvekVoidHitTest::CheckCandles(UMorvekHitReaction& Target, float S)
{
    if (!bAfterFirst)
    {
        if (S >= 0.6f)
        {
            bAfterFirst = true;
            ReportTestLine(*this, Target.bCandlesOut, "Candles: go out", FString());
            TakeShot("05_candles_out");
        }
        return false;
    }
    if (Target.RelightCount >= 1 && !Target.bCandlesOut)
    {
        // S starts when the hit is noticed, which can be slightly late, so relighting may come up
        // to 0.2 s early: with RelightSeconds at 5, anything from 4.8 s passes.
        ReportTestLine(*this, S >= Target.RelightSeconds - 0.2f, "Candles: light again after a while", Printf("after %.1f s", S));
        TakeShot("06_candles_lit");
        return true;
    }
    return false;
}

bool AMorvekVoidHitTest::CheckCageSparks(UMorvekHitReaction& Target, float S)
{
    // Looks just after the hit, while the sparks should still be in the air for the picture. The
    // check itself reads the count, not what is on screen.
    if (S < 0.08f)
        return false;
    ReportTestLine(*this, Target.SparkCount > 0, "Bird cage: sparks", FString());
    TakeShot("07_cage_sparks");
    return true;
}

// Does its own version of StrikeThing, since the side view needs the player beside the chair in
// its lane rather than aimed at it. It shares the same fields and also depends on T being 0 at
// first.
bool AMorvekVoidHitTest::CheckSideView(float T)
{
    AMorvekPlayerCharacter* Player = GetTestPlayer(this);
    if (T == 0.0f)
    {
        bSwung = bHeard = false;
        Thing = nullptr;
        const UMorvekVoidHitsSubsystem* Hits = UMorvekVoidHitsSubsystem::Get(this);
        UMorvekHitReaction* Chair = nullptr;
        double BestKey = 0.0;
        for (UMorvekHitReaction* Candidate : Hits ? Hits->GetBoundThings() : std::vector<UMorvekHitReaction*>())
        {
            const UPrimitiveComponent* Part = Candidate->Tag == FName("Void.Chair") ? FirstPart(*Candidate) : nullptr;
            if (!Part)
                continue;
            const FVector Centre = Part->GetBounds().Origin;
            // The lowest chair wins, but one with X below -1600 carries 1000 extra and is taken
            // only if there is no better. A chair at height 50 and X -1700 scores 1050 and loses
            // to one at height 90 and X 0.
            const double Key = Centre.Z + (Centre.X < -1600.0 ? 1000.0 : 0.0);
            if (!Chair || Key < BestKey)
            {
                Chair = Candidate;
                BestKey = Key;
            }
        }
        if (!Chair || !Player || !Player->Reality)
        {
            ReportTestLine(*this, false, "Side view: chair found", FString());
            return true;
        }
        Thing = Chair;
        URealityComponent& Reality = *Player->Reality;
        // Mode, lane and view all change within this tick and before PlaceAt, so the player is put
        // down with the side view already in force.
        Reality.SetModeImmediate(ERealityMode::Side2D);
        Reality.SnapToLane(1.0f);
        Player->ApplyViewMode(ERealityMode::Side2D);
        Reality.UpdateView(0.0f);
        const FBoxSphereBounds& Bounds = FirstPart(*Chair)->GetBounds();
        // Stands 70 units off the chair's low-X edge at the chair's own Y: a centre at X 200 with
        // a half-width of 30 puts the player at X 100.
        Player->PlaceAt(FVector(Bounds.Origin.X - Bounds.BoxExtent.X - 70.0, Bounds.Origin.Y, StandZ), 1.0f);
        CueCountBefore = CuePlays("void_hit_wood");
        HitsBefore = Chair->HitCount;
        return false;
    }
    UMorvekHitReaction* Chair = Thing.Get();
    if (!Chair || !Player)
        return true;
    const double Now = GetWorld()->GetTimeSeconds();
    if (!bSwung)
    {
        if (T >= 0.5f)
        {
            bSwung = true;
            Player->PressAttack();
            // Here the clock starts at the press, not at the hit as in StrikeThing.
            StrikeSeconds = Now;
        }
        return false;
    }
    if (!bHeard)
    {
        // Waits a fixed 0.9 s and then judges once, so a blow that misses is reported as a failure
        // and does not use up the time limit.
        if (Now - StrikeSeconds <= 0.9)
            return false;
        bHeard = true;
        const int32 Played = UMorvekAudio::Get(this) ? CuePlays("void_hit_wood") - CueCountBefore : 0;
        // Stricter than the first-person steps: the hit and the sound must both have happened, and
        // the player must still be in the side view.
        ReportTestLine(*this, Player->GetRealityMode() == ERealityMode::Side2D && Chair->HitCount > HitsBefore && Played >= 1,
                       "Side view: the chair sounds wood", Printf("played %d", Played));
        ReportTestLine(*this, Chair->Pieces.IsValid(), "Side view: the chair is in pieces", FString());
        TakeShot("08_side_chair_broken");
        return false;
    }
    if (Chair->ReformCount >= 1 && Chair->IsWhole())
    {
        ReportTestLine(*this, true, "Side view: the chair is back together", FString());
        // Gives back the first-person mode that the start of this step took away.
        if (Player->Reality)
            Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        return true;
    }
    return false;
}

UMorvekHitReaction* AMorvekVoidHitTest::FindNearDinner(FName Tag) const
{
    const AMorvekVoidScene* Scene = nullptr;
    // The first scene found is the one used; its dining spot is the point that distances are
    // measured from.
    for (const AMorvekVoidScene* Found : TActorRange<AMorvekVoidScene>(GetWorld()))
    {
        Scene = Found;
        break;
    }
    const UMorvekVoidHitsSubsystem* Hits = UMorvekVoidHitsSubsystem::Get(this);
    if (!Scene || !Hits)
        return nullptr;
    UMorvekHitReaction* Best = nullptr;
    double BestDistance = 0.0;
    for (UMorvekHitReaction* Candidate : Hits->GetBoundThings())
    {
        const UPrimitiveComponent* Part = Candidate->Tag == Tag ? FirstPart(*Candidate) : nullptr;
        if (!Part)
            continue;
        const double Distance = FVector::Dist(Part->GetComponentLocation(), Scene->DiningSpot);
        // The first match is taken whatever its distance, and on a tie the earlier one stays.
        if (!Best || Distance < BestDistance)
        {
            Best = Candidate;
            BestDistance = Distance;
        }
    }
    return Best;
}
