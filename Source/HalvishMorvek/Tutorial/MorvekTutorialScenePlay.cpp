// The tutorial's play: binding the player to the lens view, the turn into 3D that the mirror
// starts, the tripod's fall, the record lamp, the hint, the mirror's zoom, the child's line and
// the stage lights coming up.

#include "Tutorial/MorvekTutorialScene.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs the turn from the flat lens view to 3D on one clock shared by camera, tripod, mirror and
// lights. Enough mirror hits make OnMirrorStruck request the shift; while it runs,
// OverrideLensView derives TurnClock and TurnRoll from the shift's blend, and Tick reads them to
// tip the tripod, ease the mirror's zoom and start the lights. FinishTurn closes the turn, either
// when the shift ends or when a new pawn is bound partway through. bTurnStarted, bTurning and
// bTurnDone mark the stages, and BindPlayer must run first, since it connects the handlers.
float Smooth(float T)
{
    T = std::clamp(T, 0.0f, 1.0f);
    return (3.0f - 2.0f * T) * T * T;
}

float AtanDegrees(double Tangent)
{
    return float(std::atan(Tangent) * 180.0 / PI);
}

// Floors a phase length at 0.0001 so a phase set to zero can still be divided by; 0 / 0 would give
// a NaN that Smooth's clamp doesn't catch.
float Phase(float Length)
{
    return std::max(Length, 0.0001f);
}
}

// Falls back to 16:9 when no size source is set or either side is below one pixel, which also
// avoids dividing by zero.
float AMorvekTutorialScene::GetViewportAspect()
{
    const FIntPoint Size = URealityComponent::ViewportSizeSource ? URealityComponent::ViewportSizeSource() : FIntPoint(0, 0);
    if (Size.X < 1 || Size.Y < 1)
        return 16.0f / 9.0f;
    return float(Size.X) / float(Size.Y);
}

FVector AMorvekTutorialScene::GetLensLocation() const
{
    const FVector Local(-40.0, 0.0, LensHeight);
    if (const AMorvekPropActor* Camera = Tripod)
        return Camera->GetActorTransform().TransformPosition(Local);
    return FVector(0.0, LensDistance, LensHeight);
}

float AMorvekTutorialScene::GetLensFOV() const
{
    return 2.0f * AtanDegrees(LensTanHalfFOV);
}

// Moves the scene's hooks from the previous pawn to this one, then sets up its side view. Tick
// calls it when the current pawn differs from the bound one, so it must cope with a respawn at any
// stage of the turn.
void AMorvekTutorialScene::BindPlayer(AMorvekPlayerCharacter* Player)
{
    if (!Player)
        return;
    if (AMorvekPlayerCharacter* Previous = BoundPlayer.Get(); Previous && Previous != Player)
        if (URealityComponent* Old = Previous->Reality)
        {
            Old->OnShiftStarted.RemoveAll(this);
            Old->OnShiftFinished.RemoveAll(this);
            if (Old->ViewOverride.IsBoundToObject(this))
                Old->ViewOverride.Unbind();
        }
    // Set before the late-arrival branch below, because FinishTurn finds the override to release
    // through BoundPlayer.
    BoundPlayer = Player;
    Player->bManualCutEnabled = false;

    URealityComponent* Reality = Player->Reality;
    if (Reality)
    {
        // Once the turn has begun the pawn's duration may be the turn's own; the saved one stands.
        if (!bTurnStarted)
            SavedCutSeconds = Reality->CutDurationSeconds;
        Reality->SideDistance = LensDistance;
        Reality->SideFOV = GetLensFOV();
        Reality->SidePivotHeight = LensHeight - 92.0f;
        Reality->ViewOverride.BindUObject(this, &AMorvekTutorialScene::OverrideLensView);
        // Removed first, so a pawn bound again never hears a shift twice.
        Reality->OnShiftStarted.RemoveAll(this);
        Reality->OnShiftFinished.RemoveAll(this);
        Reality->OnShiftStarted.AddUObject(this, &AMorvekTutorialScene::OnShiftStarted);
        Reality->OnShiftFinished.AddUObject(this, &AMorvekTutorialScene::OnShiftFinished);
    }
    // The mirror is the scene's, not the pawn's: it is listened to once for the whole scene.
    if (AMorvekPropMirror* Glass = Mirror; Glass && ListenedMirror.Get() != Glass)
    {
        Glass->OnStruck.RemoveAll(this);
        Glass->OnStruck.AddUObject(this, &AMorvekTutorialScene::OnMirrorStruck);
        ListenedMirror = Glass;
    }

    for (AMorvekPropLadder* Ladder : Ladders)
    {
        if (!Ladder)
            continue;
        Ladder->SetPartsLighting(false, true, false, false);
        if (UMaterialInstanceDynamic* Material =
                MakeTutorialMaterial(Ladder, TEXT("M_MorvekTutorial_Surface"), TEXT("dark_wood/dark_wood_diff_2k")))
        {
            Material->SetScalarParameterValue(FName("TileSize"), 110.0f);
            Material->SetVectorParameterValue(FName("Tint"), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
            Material->SetScalarParameterValue(FName("Roughness"), 0.7f);
            Material->SetScalarParameterValue(FName("Glow"), 0.0f);
            Ladder->SetPartsMaterial(Material);
        }
    }
    // The trunks are the scene's dark bars, not the ladder's look: a ladder mesh must not hide them.
    for (UStaticMeshComponent* Trunk : BarTrunks)
        if (Trunk)
            Trunk->SetHiddenInGame(false);

    // A pawn that arrives after the turn has begun (a respawn mid-turn or later) would be left in
    // the side view, at the lens, with the way on lying in 3D: it goes straight into 3D, the turn done.
    if (bTurnStarted && Reality)
    {
        // Done before the mode change, so that bTurnDone is already set and both shift handlers
        // ignore any shift the change announces.
        if (bTurning || !bTurnDone)
            FinishTurn();
        // FinishTurn is skipped when the turn was already done, so the override bound above has to
        // be released here.
        if (Reality->ViewOverride.IsBoundToObject(this))
            Reality->ViewOverride.Unbind();
        Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        Reality->Mode = Reality->FromMode = Reality->ToMode = ERealityMode::FirstPerson3D;
        Reality->RealityBlend = 1.0f;
        Player->ApplyViewMode(true);
        if (AController* Controller = Player->GetController())
            Controller->SetControlRotation(FRotator(0.0, TurnEndYaw, 0.0));
        Reality->UpdateView(0.0f);
        return;
    }

    UMaterialInstanceDynamic* Bark = MakeTutorialMaterial(this, TEXT("M_MorvekTutorial_Surface"), TEXT("file:UI/TutorialForest/bark.png"));
    if (!Bark)
        return;
    Bark->SetScalarParameterValue(FName("TileSize"), 150.0f);
    Bark->SetVectorParameterValue(FName("Tint"), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    Bark->SetScalarParameterValue(FName("Roughness"), 0.9f);
    Bark->SetScalarParameterValue(FName("Glow"), 0.0f);
    for (UStaticMeshComponent* Trunk : BarTrunks)
        if (Trunk)
            Trunk->SetMaterial(0, Bark);
}

// Edits the incoming view in place: before the turn it replaces it, after the turn it leaves it
// alone, and during the turn it plays roll, hold, crane and dive. Each phase starts with the
// values the one before ends on, so the camera doesn't jump at a boundary.
void AMorvekTutorialScene::OverrideLensView(FVector& Location, FRotator& Rotation, float& FieldOfViewDegrees)
{
    if (bTurnDone)
        return;
    const FVector Lens(0.0, LensDistance, LensHeight);
    if (!bTurning)
    {
        Location = Lens;
        Rotation = FRotator(0.0, -90.0, 0.0);
        FieldOfViewDegrees = GetLensFOV();
        TurnRoll = 0.0f;
        return;
    }
    AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    if (!Reality)
        return;
    const float B = std::clamp(Reality->GetShiftBlend(), 0.0f, 1.0f);
    // Undoes the smoothstep 3t^2 - 2t^3 to turn an eased blend back into even time: a blend of
    // 0.15625 gives asin(0.6875) / 3, about 0.2527, whose sine is 0.25, so Raw is 0.25. The phases
    // below then apply their own easing.
    const float Raw = 0.5f - std::sin(std::asin(1.0f - 2.0f * B) / 3.0f);
    TurnClock = Raw * Reality->CutDurationSeconds;

    // Capped at a tangent of 1.9, about 124.5 degrees in full, so a very wide window can't push
    // the view towards 180.
    const float W = std::min(GetViewportAspect() * LensTanHalfFOV, 1.9f);
    const float WideFOV = 2.0f * AtanDegrees(W);
    const float RollEnd = TurnRollSeconds, HoldEnd = RollEnd + TurnHoldSeconds, CraneEnd = HoldEnd + TurnCraneSeconds;
    if (TurnClock < RollEnd)
    {
        const float K = Smooth(TurnClock / Phase(TurnRollSeconds));
        TurnRoll = K * TurnRollDegrees;
        Location = Lens;
        Rotation = FRotator(0.0, -90.0, TurnRoll);
        // Blends the tangent, not the angle, so the visible extent grows evenly with K.
        FieldOfViewDegrees = 2.0f * AtanDegrees(LensTanHalfFOV + (W - LensTanHalfFOV) * K);
    }
    else if (TurnClock < HoldEnd)
    {
        TurnRoll = TurnRollDegrees;
        Location = Lens;
        Rotation = FRotator(0.0, -90.0, TurnRoll);
        FieldOfViewDegrees = WideFOV;
    }
    else if (TurnClock < CraneEnd)
    {
        const float K = Smooth((TurnClock - HoldEnd) / Phase(TurnCraneSeconds));
        TurnRoll = (1.0f - K) * TurnRollDegrees;
        Location = Lens + CraneOffset * K;
        Rotation = FRotator(K * CranePitchDegrees, -90.0, TurnRoll);
        FieldOfViewDegrees = WideFOV + (CraneFOV - WideFOV) * K;
    }
    else
    {
        const float K = Smooth((TurnClock - CraneEnd) / Phase(TurnDiveSeconds));
        TurnRoll = 0.0f;
        const FVector Q = Lens + CraneOffset;
        // The arguments still hold the incoming view, which is the dive's target, so Rotation is
        // copied before it is overwritten.
        const FRotator Incoming = Rotation;
        Location = Q + (Location - Q) * K;
        // Takes the shorter way round from yaw -90: an incoming yaw of 170 gives 260, normalised
        // to -100, so the camera turns to -190, the same heading as 170.
        const double Turn = FRotator::NormalizeAxis(Incoming.Yaw + 90.0);
        Rotation = FRotator(CranePitchDegrees + (Incoming.Pitch - CranePitchDegrees) * K, -90.0 + Turn * K, 0.0);
        FieldOfViewDegrees = CraneFOV + (FieldOfViewDegrees - CraneFOV) * K;
    }
}

// Starts the turn once, for a player character's blow when the mirror has counted at least
// MirrorHitsToTurn hits. A null StruckMirror skips the count check, and the sound then plays at
// the striker.
void AMorvekTutorialScene::OnMirrorStruck(AMorvekPropMirror* StruckMirror, AActor* Striker)
{
    AMorvekPlayerCharacter* Player = Cast<AMorvekPlayerCharacter>(Striker);
    if (!Player || bTurnStarted)
        return;
    if (StruckMirror && StruckMirror->GetHitCount() < MirrorHitsToTurn)
        return;
    URealityComponent* Reality = Player->Reality;
    if (!Reality)
        return;
    // Set before the request so the shift can run for the sum of the phases; a refused request
    // puts the saved length back. OverrideLensView multiplies by the same value, which puts
    // TurnClock in seconds.
    Reality->CutDurationSeconds = TurnRollSeconds + TurnHoldSeconds + TurnCraneSeconds + TurnDiveSeconds;
    if (!Reality->RequestShift(ERealityMode::FirstPerson3D))
    {
        Reality->CutDurationSeconds = SavedCutSeconds;
        return;
    }
    bTurnStarted = true;
    // Remembers the component whose duration was changed, so FinishTurn restores that one even if
    // another pawn has been bound since.
    TurnReality = Reality;
    if (AMorvekPropActor* Camera = Tripod)
        Camera->SetActorEnableCollision(false);
    if (AController* Controller = Player->GetController())
        Controller->SetControlRotation(FRotator(0.0, TurnEndYaw, 0.0));
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, FName("world_mirror_shatter"),
                                 StruckMirror ? StruckMirror->GetGlassCenter() : Striker->GetActorLocation());
}

// Accepts a shift to 3D only, and only until the turn is done; the clock is zeroed so Tick doesn't
// read an old time before the next view update.
void AMorvekTutorialScene::OnShiftStarted(ERealityMode From, ERealityMode To, int32 ShiftCount)
{
    (void)From;
    (void)ShiftCount;
    if (bTurnDone || To != ERealityMode::FirstPerson3D)
        return;
    bTurning = true;
    TurnClock = 0.0f;
}

void AMorvekTutorialScene::OnShiftFinished(ERealityMode Mode, int32 ShiftCount)
{
    (void)Mode;
    (void)ShiftCount;
    if (bTurning)
        FinishTurn();
}

// Restores the cut duration, then releases the camera. TurnReality is cleared, so a second call
// doesn't write the duration again.
void AMorvekTutorialScene::FinishTurn()
{
    bTurning = false;
    bTurnDone = true;
    TurnRoll = 0.0f;
    TurnClock = TurnRollSeconds + TurnHoldSeconds + TurnCraneSeconds + TurnDiveSeconds;
    if (URealityComponent* Turned = TurnReality.Get())
        Turned->CutDurationSeconds = SavedCutSeconds;
    TurnReality = nullptr;
    if (AMorvekPlayerCharacter* Player = BoundPlayer.Get())
        if (URealityComponent* Reality = Player->Reality)
            if (Reality->ViewOverride.IsBoundToObject(this))
                Reality->ViewOverride.Unbind();
}

void AMorvekTutorialScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    SceneAge += DeltaSeconds;

    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    if (Player != BoundPlayer.Get())
        BindPlayer(Player);

    // On for the first half of each 1.2 s: at age 1.5 the remainder 0.3 is on, at 2.0 the
    // remainder 0.8 is off.
    const bool bLampOn = std::fmod(SceneAge, 1.2f) < 0.6f;
    if (UPointLightComponent* Light = RecLight)
        Light->SetIntensity(bLampOn ? 0.12f : 0.0f);
    if (UStaticMeshComponent* Lamp = RecLamp)
        SetMeshColor(Lamp, bLampOn ? FLinearColor(1.0f, 0.05f, 0.03f, 1.0f) : FLinearColor(0.12f, 0.0f, 0.0f, 1.0f));
    if (UStaticMeshComponent* Glow = RecGlow)
        Glow->SetVisibility(bLampOn, true);

    if (AMorvekPropActor* Frame = Hint)
    {
        const bool bShow = !bTurnStarted && HintDelaySeconds <= SceneAge;
        Frame->SetActorHiddenInGame(!bShow);
        if (bShow)
        {
            const float C = 0.55f + 0.45f * std::sin(4.0f * SceneAge);
            Frame->SetPartsColor(FLinearColor(C * 0.6f, C * 0.95f, C, 1.0f));
        }
    }

    const float RollEnd = TurnRollSeconds, HoldEnd = RollEnd + TurnHoldSeconds;
    float Fall = 0.0f;
    // During the roll the fall follows TurnRoll, so the tripod tips in step with the picture;
    // afterwards it stays at 1, although TurnRoll goes back to 0 in the crane.
    if (bTurnStarted)
        Fall = !bTurnDone && TurnClock < RollEnd ? std::clamp(TurnRoll / std::max(TurnRollDegrees, 1.0f), 0.0f, 1.0f) : 1.0f;
    if (std::fabs(Fall - TripodFall) > 1e-8f)
    {
        TripodFall = Fall;
        if (AMorvekPropActor* Camera = Tripod)
            Camera->SetActorLocationAndRotation(FVector(Fall * TripodFallenOffset.X, LensDistance + Fall * TripodFallenOffset.Y,
                                                        Fall * TripodFallenOffset.Z),
                                                FRotator(0.0, -90.0, Fall * TurnRollDegrees));
    }

    if (AMorvekPropMirror* Glass = Mirror)
    {
        // Once the hold ends, the zoom eases from MirrorZoom to 1 over 60% of the crane: a 2 s
        // crane takes 1.2 s, and Smooth's clamp holds it there for the rest.
        if (bTurnDone)
            Glass->ReflectionZoom = 1.0f;
        else if (bTurning && TurnClock > HoldEnd)
            Glass->ReflectionZoom = MirrorZoom + (1.0f - MirrorZoom) * Smooth((TurnClock - HoldEnd) / Phase(0.6f * TurnCraneSeconds));
        else
            Glass->ReflectionZoom = MirrorZoom;

        // Distance is measured along X alone. The flag is set before the subsystem lookup, so the
        // line is tried once, whether or not a subsystem is found.
        if (!bChildLineSaid && !bTurnStarted &&
            std::fabs(Player->GetActorLocation().X - Glass->GetActorLocation().X) < ChildLineDistance)
        {
            bChildLineSaid = true;
            if (UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
                Dialogue->PlayLine(this, FName("Child.Mirror"), false);
        }
    }

    // The lights start rising when the hold ends, while the camera is still craning; bTurnDone
    // keeps them rising if the turn is cut short.
    if (bTurnDone || (bTurning && TurnClock >= HoldEnd))
        ApplyLights(DeltaSeconds);
}

// LightsUp climbs by 1.25 a second, so the full rise takes 0.8 s; a 0.02 s frame adds 0.025. The
// clamp lands on exactly 1, that call writes the full values, and later calls return at once.
void AMorvekTutorialScene::ApplyLights(float DeltaSeconds)
{
    if (LightsUp >= 1.0f)
        return;
    LightsUp = std::min(LightsUp + 1.25f * DeltaSeconds, 1.0f);
    const float U = LightsUp;
    if (USpotLightComponent* Light = WorkLight)
        Light->SetIntensity(170.0f * U);
    if (UPointLightComponent* Light = CatwalkLight)
        Light->SetIntensity(90.0f * U);
    if (UDirectionalLightComponent* Light = BackstageFill)
        Light->SetIntensity(2.4f * U);
    if (USpotLightComponent* Light = StageLight)
        Light->SetIntensity(80.0f * U);
    if (UPointLightComponent* Light = FallenLight)
        Light->SetIntensity(7.0f * U);
    for (UMaterialInstanceDynamic* Glow : {WorkLampGlow.Get(), StageLampGlow.Get()})
        if (Glow)
        {
            // The tint goes from a near-black (0.05, 0.045, 0.04) to a warm (1.0, 0.93, 0.8) as U
            // reaches 1.
            Glow->SetVectorParameterValue(FName("Tint"), FLinearColor(0.05f + 0.95f * U, 0.045f + 0.885f * U, 0.04f + 0.76f * U, 1.0f));
            Glow->SetScalarParameterValue(FName("Glow"), 30.0f * U);
        }
    for (AMorvekPropLadder* Ladder : Ladders)
        if (Ladder)
            Ladder->SetPartsColor(FLinearColor(0.95f * U, 0.9f * U, 0.85f * U, 1.0f));
}
