// The void scene's frame: fire, the ticking clock, dish taps, the nursery and the lines, and the
// 3D set-up of every new player pawn.

#include "Void/MorvekVoidScene.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"

#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
const FName ChildLine("Child.Nursery");
const FName MotherLine("Mother.Passing");
const FName ClockCue("world_clock_tick");
const FName HipsBone("Hips");

// Z is left out, so the range tests below give the same answer whatever the player's height.
double HorizontalDistance(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// The step is clamped at the target, so the value lands on it exactly and never swings past, even
// after a long frame.
float MoveToward(float Value, float Target, float MaxStep)
{
    return Value < Target ? std::min(Target, Value + MaxStep) : std::max(Target, Value - MaxStep);
}
}

void AMorvekVoidScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World)
        return;
    const float Time = float(World->GetTimeSeconds());

    TickFire(Time);
    // The clock runs before the player test so that it keeps time with no pawn in the world; only
    // the sound of the tick needs a player.
    const bool bTicked = TickClock(DeltaSeconds);
    TickMotherSeat(DeltaSeconds);

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    UpdateNursery(Player, DeltaSeconds);

    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        const FVector At = Player->GetActorLocation();
        if (bTicked && HorizontalDistance(At, ClockSpot) < ClockTickRange)
            Audio->PlayCueAtLocation(this, ClockCue, ClockSpot + FVector(0.0, 0.0, 150.0));
        DishAccumulator += DeltaSeconds;
        if (DishTapSeconds <= DishAccumulator)
        {
            // Subtracting the period rather than zeroing keeps the remainder, so the taps hold
            // their beat over uneven frames. At most one tap is taken per frame.
            DishAccumulator -= DishTapSeconds;
            if (HorizontalDistance(At, DiningSpot) < SoundRange)
            {
                // Cycles 1, 2, 3, 1 and moves on only when a tap is heard, so the tune does not
                // skip notes while the player is out of range.
                DishNote = DishNote % 3 + 1;
                char Cue[32];
                std::snprintf(Cue, sizeof(Cue), "fork_dish_tap_note%d", DishNote);
                Audio->PlayCueAtLocation(this, FName(Cue), DiningSpot + FVector(60.0, 0.0, 80.0));
            }
        }
    }

    SetUpPlayerView(Player);
}

void AMorvekVoidScene::TickFire(float Time)
{
    // Two sines of unrelated speed make a flicker with no obvious repeat, between 5.16 - 0.96 =
    // 4.2 and 5.16 + 0.96 = 6.12.
    if (UPointLightComponent* Light = FireLight)
        Light->SetIntensity(5.16f + 0.6f * std::sin(11.0f * Time) + 0.36f * std::sin(23.7f * Time + 1.3f));
    for (size_t I = 0; I < FireFlames.size(); ++I)
    {
        UStaticMeshComponent* Flame = FireFlames[I];
        if (!Flame)
            continue;
        if (FlameBaseScales.size() <= I)
            FlameBaseScales.resize(I + 1, 0.0f);
        // Zero means not measured yet. The built width must be stored before the first change, or
        // each frame would scale the result of the last one.
        if (FlameBaseScales[I] == 0.0f)
            FlameBaseScales[I] = float(Flame->GetRelativeScale3D().X);
        FVector Scale = Flame->GetRelativeScale3D();
        // The index gives each flame its own speed and phase (9, 13 and 17 radians a second for
        // the first three), so they do not pulse together. The width stays within 12% of the base.
        Scale.X = FlameBaseScales[I] * (1.0f + 0.12f * std::sin((4.0f * I + 9.0f) * Time + 2.1f * I));
        Flame->SetRelativeScale3D(Scale);
    }
}

bool AMorvekVoidScene::TickClock(float DeltaSeconds)
{
    ClockAccumulator += DeltaSeconds;
    const bool bTick = ClockTickSeconds <= ClockAccumulator;
    if (bTick)
    {
        // The parity of ClockTicks picks the half of the cosine: after an even count the swing
        // runs from 1 to -1, after an odd one from -1 to 1. Dropping the count would make the
        // pendulum jump back at each tick.
        ++ClockTicks;
        ClockAccumulator -= ClockTickSeconds;
    }
    // Each tick lands at one end of the swing, and the swing turns back at every tick.
    const float Swing = std::cos(float(PI) * (ClockAccumulator / std::max(ClockTickSeconds, 0.05f) + float(ClockTicks % 2)));
    if (USceneComponent* Pendulum = TickPendulum)
        Pendulum->SetRelativeRotation(FRotator(PendulumBaseRotation.Pitch + Swing * PendulumAmplitude.Pitch,
                                               PendulumBaseRotation.Yaw + Swing * PendulumAmplitude.Yaw,
                                               PendulumBaseRotation.Roll + Swing * PendulumAmplitude.Roll));
    if (bTick)
        LastSwing = Swing;
    return bTick;
}

// Moves the seated figure once so that its hips rest on the chair, then does nothing more.
void AMorvekVoidScene::TickMotherSeat(float DeltaSeconds)
{
    if (bMotherSeated)
        return;
    AMorvekPropActor* Figure = MotherFigure;
    const UStaticMeshComponent* Chair = MotherChair;
    const USkeletalMeshComponent* Body = Figure ? Figure->SlotFigure.Get() : nullptr;
    if (!Body || !Chair)
    {
        // The wait starts again from zero whenever the body or the chair is absent.
        MotherSeatClock = 0.0f;
        return;
    }
    // The wait lets her seated clip pose the bones before the hips are measured.
    MotherSeatClock += DeltaSeconds;
    if (MotherSeatClock < 0.3f || Body->GetBoneIndex(HipsBone) == INDEX_NONE)
        return;
    // The height is measured up from the bottom of the chair's bounds (centre minus half extent),
    // not from its middle.
    const FBoxSphereBounds& Seat = Chair->GetBounds();
    const FVector OnSeat(Seat.Origin.X + MotherSeatForward, Seat.Origin.Y, Seat.Origin.Z - Seat.BoxExtent.Z + MotherSeatHeight);
    // Shifting the whole actor by the gap between seat and hips puts the hips on the seat without
    // touching the pose.
    Figure->SetActorLocation(Figure->GetActorLocation() + (OnSeat - Body->GetBoneLocation(HipsBone)), false, nullptr,
                             ETeleportType::TeleportPhysics);
    bMotherSeated = true;
}

void AMorvekVoidScene::UpdateNursery(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    if (!Player)
        return;
    const FVector At = Player->GetActorLocation();
    const double ToNursery = HorizontalDistance(At, NurserySpot);

    if (UPointLightComponent* Light = NurseryLight)
    {
        // 608400 is 780 squared, so the light is wanted within 780 units of the nursery.
        const float Target = ToNursery * ToNursery < 608400.0 ? 1.0f : 0.0f;
        // At 0.8 a second a full fade takes 1.25 seconds.
        NurseryLevel = MoveToward(NurseryLevel, Target, 0.8f * DeltaSeconds);
        const float H = std::clamp(NurseryLevel, 0.0f, 1.0f);
        Light->SetVisibility(NurseryLevel > 0.01f);
        // The smoothstep curve softens both ends of the fade: level 0.5 gives 5.5, level 1 gives
        // the full 11.
        Light->SetIntensity(11.0f * H * H * (3.0f - 2.0f * H));
    }

    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
    if (!Dialogue)
        return;
    // An armed line plays once inside its distance and arms again only 450 units further out, so
    // pacing at the edge does not repeat it. If PlayLine returns false the line stays armed and is
    // tried again next frame.
    auto Speak = [&](bool& bArmed, int32& Lines, double Distance, float LineDistance, FName Key) {
        if (bArmed)
        {
            if (Distance < LineDistance && Dialogue->PlayLine(this, Key, false))
            {
                bArmed = false;
                ++Lines;
            }
        }
        else if (Distance > LineDistance + 450.0f)
            bArmed = true;
    };
    Speak(bChildArmed, ChildLines, ToNursery, ChildLineDistance, ChildLine);
    Speak(bMotherArmed, MotherLines, HorizontalDistance(At, DiningSpot), MotherLineDistance, MotherLine);

    const FMorvekDialogueLine* Active = Dialogue->GetActiveLine(this);
    float Open = 0.0f;
    if (Active && Active->Key == ChildLine)
    {
        const float T = float(GetWorld()->GetTimeSeconds());
        const float A = std::fabs(std::sin(11.0f * T));
        // A lies in 0 to 1, so the result stays between 0.3 and 1. Open is therefore above zero
        // exactly while the child's line is active, which the visibility test below relies on.
        Open = 0.3f + 0.455f * A + 0.245f * A * std::sin(4.3f * T);
    }
    MouthOpen = Open;
    MouthPeak = std::max(MouthPeak, Open);
    if (UStaticMeshComponent* Mouth = ChildMouth)
    {
        Mouth->SetVisibility(Open > 0.0f);
        Mouth->SetRelativeScale3D(FVector(Open * ChildMouthSize.X / 100.0, (0.8 + 0.2 * Open) * ChildMouthSize.Y / 100.0,
                                          ChildMouthSize.Z / 100.0));
    }
}

// Acts once per pawn, so later changes of view or direction are not overwritten every frame.
void AMorvekVoidScene::SetUpPlayerView(AMorvekPlayerCharacter* Player)
{
    if (SetUpPlayer.Get() == Player)
        return;
    SetUpPlayer = Player;
    if (URealityComponent* Reality = Player->Reality)
    {
        Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        // Equal modes and a blend of 1 leave no transition to play.
        Reality->Mode = Reality->FromMode = Reality->ToMode = ERealityMode::FirstPerson3D;
        Reality->RealityBlend = 1.0f;
        Player->ApplyViewMode(true);
        Reality->UpdateView(0.0f);
    }
    // Yaw 90 looks along +Y, the axis of the crab's path.
    if (AController* Controller = Player->GetController())
        Controller->SetControlRotation(FRotator(0.0, 90.0, 0.0));
}
