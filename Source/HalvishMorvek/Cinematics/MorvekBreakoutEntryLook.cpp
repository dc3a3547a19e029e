// AMorvekBreakoutEntry's look: the black fog and its crack, the axe show, the glint cue, the
// colour return and the over-the-shoulder shot.

#include "Cinematics/MorvekBreakoutEntry.h"

#include "Boss/MorvekBoss.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Figures/MorvekBossVisual.h"
#include "Overlays/MorvekDissolve.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSprite.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const TCHAR* BlackFogPath = TEXT("/Game/MorvekDemo/Art/VFX/M_Morvek_BlackFog.M_Morvek_BlackFog");
// The header starts the axe points at Z -100000, so this halfway threshold tells "never set" from
// a real position without comparing for exact equality.
constexpr double AxeUnknownZ = -50000.0;


APlayerController* ControllerOf(const AMorvekPlayerCharacter* Hero)
{
    return Hero ? Cast<APlayerController>(Hero->GetController()) : nullptr;
}

// Gives a zero vector when the points lie within 0.0001 cm of each other horizontally, since there
// is no direction to normalise. Callers then lose the offset they scale by it, and ModifyView
// substitutes world +X.
FVector HorizontalDirection(const FVector& From, const FVector& To)
{
    FVector D = To - From;
    D.Z = 0.0;
    return D.SizeSquared2D() < 1e-8 ? FVector::ZeroVector : D.GetSafeNormal2D();
}

UMorvekBossVisual* FigureOf(const AMorvekBoss* Target)
{
    return Target ? Target->FindComponentByClass<UMorvekBossVisual>() : nullptr;
}
}

// Each early return leaves bFogActive false, which is how UpdateColourReturn knows to grade the
// camera itself. A second call while the fog runs changes nothing.
void AMorvekBreakoutEntry::StartBlackFog()
{
    AMorvekPlayerCharacter* Hero = Player.Get();
    if (bFogActive || !Hero || !Hero->Camera || FParse::Param(FCommandLine::Get(), "MorvekNoBlackFog"))
        return;
    // The instance is kept in FogMaterial after the fog stops, so a later start reuses it.
    if (!FogMaterial)
        if (UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, BlackFogPath, nullptr, LOAD_Quiet))
            FogMaterial = UMaterialInstanceDynamic::Create(Parent, this);
    if (!FogMaterial)
        return;
    bFogActive = true;
    FogFrames = 0;
    DensityValue = 1.0f;
    FogClock = 0.0f;
    CrackLengthCm = 0.0f;
    CrackOpenValue = 0.0f;
    Hero->Camera->AddOrUpdateBlendable(FogMaterial, 1.0f);
    // Pushes a full set of parameters at once, so the material is not drawn with its defaults. It
    // also counts as the first of the FogFrames.
    UpdateFog(0.0f);
}

// Two shares drive the picture: P, the check's progress, moves the axe, crack and colour up to the
// blow, and A, the clearing share, opens and thins the fog afterwards. UpdateCue runs from here
// because it needs the axe points refreshed first.
void AMorvekBreakoutEntry::UpdateFog(float RealDt)
{
    UMaterialInstanceDynamic* Fog = FogMaterial.Get();
    if (!bFogActive || !Fog)
        return;
    ++FogFrames;
    AMorvekPlayerCharacter* Hero = Player.Get();
    AMorvekBoss* Target = Boss.Get();

    if (Target)
    {
        FVector Base, Tip;
        const UMorvekVfxDirector* Vfx = UMorvekVfxDirector::Get(this);
        if (Vfx && Vfx->GetWeaponSweep(Target, Base, Tip))
        {
            AxeBasePoint = Base;
            AxeTipPoint = Tip;
            // The followed point sits 14% of the way from the tip back to the base. Without a
            // sweep, all three points fall together 250 cm above the boss.
            AxePoint = Tip + (Base - Tip) * 0.14;
        }
        else
            AxeBasePoint = AxeTipPoint = AxePoint = Target->GetActorLocation() + FVector(0.0, 0.0, 250.0);
    }

    const bool bDone = Phase == EMorvekBreakoutEntryPhase::Done;
    // Done counts as well, so the fog still clears when the aftermath clock never started.
    if (AftermathClock >= 0.0f || bDone)
        FogClock += RealDt;
    const float A = std::clamp(FogClock / std::max(FogClearSeconds, 0.05f), 0.0f, 1.0f);
    const float P = GetRealTimeProgress();
    const bool bBeforeCut = SecondsSinceCut < 0.0f;

    // After the cut the exaggeration fades between P 0.1 and 0.92, so the axe has its true size
    // and place before the blow. At P 0.51 Show is 0.5: with the defaults, scale 1.65 and 115 cm
    // toward the player.
    const float Show = bBeforeCut ? 1.0f : 1.0f - FMath::SmoothStep(0.0f, 1.0f, (P - 0.1f) / 0.82f);
    const FVector Ahead = Hero && Target ? HorizontalDirection(Target->GetActorLocation(), Hero->GetActorLocation()) : FVector::ZeroVector;
    SetAxeShow(1.0f + (std::max(AxeShowScale, 1.0f) - 1.0f) * Show, Ahead * double(AxeShowAheadCm * Show));

    float M = 0.0f;
    if (bBeforeCut)
    {
        ColourRadiusValue = 0.0f;
        SaturationValue = 0.0f;
    }
    else
    {
        const float R = std::max(ColourReachAtBlowCm, 1.0f);
        // The radius first grows to R with P, then multiplies toward 9000 cm with ColourShare, so
        // it spreads by ratio and not by equal steps. With R 380 and P 1, a share of 0.5 gives
        // about 1850 cm.
        ColourRadiusValue = R * FMath::SmoothStep(0.0f, 1.0f, P) * std::pow(9000.0f / R, ColourShare);
        // The fourth power holds the overall picture grey while the radius spreads: half the share
        // gives only 0.0625.
        SaturationValue = ColourShare * ColourShare * ColourShare * ColourShare;
        // Keeps the crack shut for FogAloneSeconds after the cut, then opens it over 0.8 s; with
        // the defaults it is full 1.6 s after the cut.
        M = FMath::SmoothStep(0.0f, 1.0f, (SecondsSinceCut - FogAloneSeconds) * 1.25f);
    }
    // The 1.5 power makes the crack lengthen slowly at first. With the defaults, P 0.25 gives 26 +
    // 514 x 0.125, about 90 cm, before M scales it.
    CrackLengthCm = (CrackStartCm + (CrackEndCm - CrackStartCm) * std::pow(std::clamp(P, 0.0f, 1.0f), 1.5f)) * M;

    float ScreenLength = 0.0f;
    APlayerController* Controller = ControllerOf(Hero);
    const FVector2D Size = ViewportSize();
    // If the view is missing or a projection fails, CrackScreenPoint keeps its last value and
    // ScreenLength stays 0, so only the clearing term opens the crack.
    if (Controller && Controller->GetPlayerCameraManager() && Target && Size.X > 1.0 && Size.Y > 1.0)
    {
        const float X = std::clamp((P - 0.25f) / 0.65f, 0.0f, 1.0f);
        // Between P 0.25 and 0.9 the crack's centre slides from the axe to 80% of the way to a
        // point 90 cm above the boss's location.
        const FVector Anchor = AxePoint + (Target->GetActorLocation() + FVector(0.0, 0.0, 90.0) - AxePoint) * double(0.8f * FMath::SmoothStep(0.0f, 1.0f, X));
        const FVector Up = Controller->GetPlayerCameraManager()->GetCameraRotation().Quaternion().GetUpVector();
        FVector2D S0, S1;
        if (Controller->ProjectWorldLocationToScreen(Anchor, S0) && Controller->ProjectWorldLocationToScreen(Anchor + Up * 100.0, S1))
        {
            CrackScreenPoint = FVector2D(S0.X / Size.X, S0.Y / Size.Y);
            // Two points 100 cm apart along the camera's up axis measure how much screen height
            // one cm covers at that depth. If they land 216 px apart on a 1080 px view, one cm is
            // 0.002 of the height and a 90 cm crack spans 0.18.
            ScreenLength = float(FVector2D::Distance(S0, S1) / (100.0 * Size.Y)) * CrackLengthCm;
        }
    }

    CrackOpenValue = 3.2f * A * A + ScreenLength;
    const float L = FMath::SmoothStep(0.0f, 1.0f, P);
    // Density stays full until A reaches 0.8, so the widening crack and receding wall do the
    // opening and the fade only removes the remainder; A 0.9 gives 0.5.
    DensityValue = 1.0f - FMath::SmoothStep(0.0f, 1.0f, (A - 0.8f) / 0.2f);

    FVector2D Dir = SlashDirection;
    const double DirLength = std::sqrt(Dir.X * Dir.X + Dir.Y * Dir.Y);
    Dir = DirLength > 1e-8 ? Dir / DirLength : FVector2D(0.0, 0.0);
    const auto Point = [](const FVector& V) { return FLinearColor(float(V.X), float(V.Y), float(V.Z), 0.0f); };
    Fog->SetVectorParameterValue("CrackCenter", FLinearColor(float(CrackScreenPoint.X), float(CrackScreenPoint.Y), 0.0f, 0.0f));
    Fog->SetVectorParameterValue("CrackDir", FLinearColor(float(Dir.X), float(Dir.Y), 0.0f, 0.0f));
    Fog->SetScalarParameterValue("CrackOpen", CrackOpenValue);
    Fog->SetScalarParameterValue("CrackReach", 2.3f * CrackOpenValue + 0.03f * M + 2.0f * A);
    Fog->SetVectorParameterValue("AxePos", Point(AxePoint));
    Fog->SetVectorParameterValue("AxeBase", Point(AxeBasePoint));
    Fog->SetVectorParameterValue("AxeTip", Point(AxeTipPoint));
    Fog->SetScalarParameterValue("KeepRadius", 62.0f * AxeShowNow);
    Fog->SetScalarParameterValue("Saturation", SaturationValue);
    Fog->SetScalarParameterValue("ColourRadius", ColourRadiusValue);
    UpdateCue();
    // The squared term lets the wall recede slowly at first after the blow: A 0.5 adds 2250 cm, A
    // 1 adds 9000.
    Fog->SetScalarParameterValue("Wall", FogWallStartCm + (FogWallEndCm - FogWallStartCm) * L + 9000.0f * A * A);
    Fog->SetScalarParameterValue("WallSoft", FogWallSoftCm);
    Fog->SetScalarParameterValue("Density", DensityValue);
    Fog->SetScalarParameterValue("Veil", (1.0f - FMath::SmoothStep(0.0f, 1.0f, A / 0.7f)) * (1.0f - 0.6f * L));
    Fog->SetScalarParameterValue("Glow", M * FogGlow);
    Fog->SetScalarParameterValue("GlowRadius", 160.0f + 180.0f * P);
    Fog->SetScalarParameterValue("Clock", ElapsedSeconds);
    Fog->SetScalarParameterValue("OpenLift", 1.6f * (1.0f - FMath::SmoothStep(0.0f, 1.0f, (P - 0.35f) / 0.6f)) * (1.0f - A));

    // The black cover stays until the fog has been updated eight times and the cut has come, so
    // the fog is in place behind it before it goes.
    if (bCoverUp && !bBeforeCut && FogFrames >= 8)
    {
        bCoverUp = false;
        UMorvekDissolve::Stop(this);
    }
    // Both must be complete. Dropping the fog while ColourShare is still below 1 would make
    // UpdateColourReturn start grading the camera partway through.
    if (A >= 1.0f && ColourShare >= 1.0f)
        StopBlackFog();
}

void AMorvekBreakoutEntry::StopBlackFog()
{
    if (!bFogActive)
        return;
    // Cleared before UpdateCue runs, because UpdateCue reads it to hide the glint and let the
    // figure's own strike crack show again.
    bFogActive = false;
    SaturationValue = 1.0f;
    SetAxeShow(1.0f, FVector::ZeroVector);
    UpdateCue();
    if (UMorvekDreamSprite* Glint = CueGlint.Get())
        Glint->DestroyComponent();
    CueGlint = nullptr;
    if (AMorvekPlayerCharacter* Hero = Player.Get(); Hero && Hero->Camera && FogMaterial)
        Hero->Camera->RemoveBlendable(FogMaterial);
}

// Scale and offset are absolute, not added to earlier calls, so 1 and a zero offset restore the
// normal axe.
void AMorvekBreakoutEntry::SetAxeShow(float Scale, const FVector& Offset)
{
    AxeShowNow = Scale;
    // A boss without her 3D figure (no "Boss.Figure" slot) has no axe to show; the fog's kept
    // circle still follows AxeShowNow.
    if (UMorvekBossVisual* Figure = FigureOf(Boss.Get()))
    {
        Figure->HeldAxeScale = Scale;
        Figure->HeldAxeOffset = Offset;
    }
}

void AMorvekBreakoutEntry::UpdateCue()
{
    AMorvekBoss* Target = Boss.Get();
    // The figure's own strike crack would sit in the fog beside the entry's crack.
    if (UMorvekBossVisual* Figure = FigureOf(Target))
        Figure->bSuppressStrikeCrack = bFogActive && Phase != EMorvekBreakoutEntryPhase::Done;
    const float S = GetSecondsToImpact();
    // The lower bound matters: GetSecondsToImpact returns -1 when no hit is pending, which would
    // otherwise pass the CueLeadSeconds test.
    const bool bWanted = bFogActive && Target && Phase == EMorvekBreakoutEntryPhase::Check && AftermathClock < 0.0f && S >= 0.0f
                         && S <= CueLeadSeconds;
    // Made on first need and reused until StopBlackFog destroys it. Since bWanted requires a boss,
    // Target is valid wherever the code below uses it.
    if (bWanted && !CueGlint && Target->GetRootComponent())
    {
        UMorvekDreamSprite* Glint = NewObject<UMorvekDreamSprite>(Target, FName("BreakoutEntryCue"));
        Glint->SetupAttachment(Target->GetRootComponent());
        // Keeps the boss's own scale from resizing the glint.
        Glint->SetUsingAbsoluteScale(true);
        Glint->Magnify = std::max(CueMagnify, 0.1f);
        Glint->SelfLight = 1.0f;
        Glint->RegisterComponent();
        Glint->SetSheet(FName("glint"));
        CueGlint = Glint;
    }
    UMorvekDreamSprite* Glint = CueGlint.Get();
    bCueShown = Glint && bWanted;
    if (!Glint)
        return;
    if (!bWanted)
    {
        Glint->Opacity = 0.0f;
        return;
    }
    const float Into = CueLeadSeconds - S;
    // The glint swells in the middle of its lead. With the default 0.3 s, 0.2 s before the hit
    // gives Into 0.1 and the full clip, while 0.05 s before gives 0.25 and the small one.
    Glint->PlayClip(Into > 0.06f && Into < 0.2f ? FName("full") : FName("small"));
    Glint->Opacity = 1.0f;

    FVector At = AxePoint;
    bCueInSafeArea = false;
    APlayerController* Controller = ControllerOf(Player.Get());
    const FVector2D Size = ViewportSize();
    // Walks down the axe from AxePoint toward its base and takes the first point inside the screen
    // margins, for example y between 129.6 and 950.4 on a 1080 px view. If none qualifies, the
    // glint stays at AxePoint and bCueInSafeArea stays false.
    for (int32 Step = 0; Controller && Step <= 10; ++Step)
    {
        const FVector Candidate = AxePoint + (AxeBasePoint - AxePoint) * (double(Step) / 10.0);
        FVector2D Screen;
        if (Controller->ProjectWorldLocationToScreen(Candidate, Screen) && Screen.X > 0.08 * Size.X && Screen.X < 0.92 * Size.X
            && Screen.Y > 0.12 * Size.Y && Screen.Y < 0.88 * Size.Y)
        {
            At = Candidate;
            bCueInSafeArea = true;
            break;
        }
    }
    // The offset is measured from the boss, so it is worked out again on each update while both
    // boss and axe move.
    Glint->WorldOffset = At - Target->GetActorLocation();
    Glint->TowardCamera = 45.0f;
}

void AMorvekBreakoutEntry::UpdateColourReturn(float RealDt)
{
    AMorvekPlayerCharacter* Hero = Player.Get();
    UCameraComponent* Camera = Hero ? Hero->Camera.Get() : nullptr;
    if (!Camera || SecondsSinceCut < 0.0f)
        return;
    // The first qualifying call starts the clock at 0 without adding RealDt; -1 until then keeps
    // ColourShare at 0.
    if (AftermathClock >= 0.0f || Phase == EMorvekBreakoutEntryPhase::Done)
        ColourClock = ColourClock < 0.0f ? 0.0f : ColourClock + RealDt;
    ColourShare = ColourClock >= 0.0f ? FMath::SmoothStep(0.0f, 1.0f, ColourClock / std::max(ColorReturnSeconds, 0.0001f)) : 0.0f;
    FPostProcessSettings& Settings = Camera->PostProcessSettings;
    // The fog material does its own desaturation, so the camera's grading is lifted while it runs.
    // bColourOverride limits this to overrides set here, leaving anyone else's alone.
    if (bFogActive || ColourShare >= 1.0f)
    {
        if (bColourOverride)
        {
            Settings.bOverride_ColorSaturation = false;
            Settings.bOverride_ColorContrast = false;
            bColourOverride = false;
        }
        return;
    }
    const float R = std::clamp(RevealSaturation, 0.0f, 1.0f);
    const float Saturation = R + (1.0f - R) * ColourShare;
    // Extra contrast fades out as colour returns: with RevealSaturation 0, half the share gives
    // saturation 0.5 and contrast 1.09.
    const float Contrast = 1.18f - 0.18f * ColourShare;
    Settings.ColorSaturation = FLinearColor(Saturation, Saturation, Saturation, 1.0f);
    Settings.ColorContrast = FLinearColor(Contrast, Contrast, Contrast, 1.0f);
    Settings.bOverride_ColorSaturation = true;
    Settings.bOverride_ColorContrast = true;
    bColourOverride = true;
}

// Builds the shot from the line between player and boss, then blends the incoming view toward it.
// At weight 0, or without either of them, the view passes through unchanged.
void AMorvekBreakoutEntry::ModifyView(FVector& Location, FRotator& Rotation, float& FOV)
{
    const AMorvekPlayerCharacter* Hero = Player.Get();
    const AMorvekBoss* Target = Boss.Get();
    if (ShotWeight <= 0.0f || !Hero || !Target)
        return;
    const FVector HeroAt = Hero->GetActorLocation();
    const FVector BossAt = Target->GetActorLocation();
    FVector D = HorizontalDirection(HeroAt, BossAt);
    if (D.IsNearlyZero())
        D = FVector(1.0, 0.0, 0.0);
    const FVector Side = FVector::CrossProduct(FVector(0.0, 0.0, 1.0), D);
    const FVector ShotAt = HeroAt - D * double(ShotBack) + Side * double(ShotSide) + FVector(0.0, 0.0, ShotHeight);
    // With a lead, the aim follows only 35% of the boss's distance from its place, which steadies
    // the camera during the rush: a boss 2000 cm away moves the aim 700 cm. The height still
    // follows the boss fully.
    FVector Aim = LeadSeconds > 0.0f ? BossStartLocation + (BossAt - BossStartLocation) * 0.35 : BossAt;
    Aim.Z = BossAt.Z + ShotLookUp;
    const FRotator ShotRotation = (Aim - ShotAt).Rotation();

    const double W = ShotWeight;
    Location = Location + (ShotAt - Location) * W;
    FQuat Blend = FQuat::Slerp(Rotation.Quaternion(), ShotRotation.Quaternion(), W);
    // A NaN rotation would spoil the whole view, so it is replaced with zero.
    Rotation = Blend.ContainsNaN() ? FRotator::ZeroRotator : Blend.Rotator();
    FOV = FOV + (ShotFOV - FOV) * ShotWeight;
}

bool AMorvekBreakoutEntry::GetAxeScreenPosition(FVector2D& Out) const
{
    APlayerController* Controller = ControllerOf(Player.Get());
    // UpdateFog fills AxePoint only while the fog runs with a boss present; until then this
    // returns false and leaves Out untouched.
    if (!Controller || AxePoint.Z <= AxeUnknownZ)
        return false;
    return Controller->ProjectWorldLocationToScreen(AxePoint, Out);
}

bool AMorvekBreakoutEntry::GetCueScreenPosition(FVector2D& Out) const
{
    const AMorvekPlayerCharacter* Hero = Player.Get();
    const AMorvekBoss* Target = Boss.Get();
    APlayerController* Controller = ControllerOf(Hero);
    if (!Hero || !Target || !Controller)
        return false;
    const FVector HeroAt = Hero->GetActorLocation();
    // This point belongs to the player, not the axe glint: 60 cm from the player toward the boss
    // and 135 cm up, or straight above the player if the two stand on one spot.
    const FVector Point = HeroAt + HorizontalDirection(HeroAt, Target->GetActorLocation()) * 60.0 + FVector(0.0, 0.0, 135.0);
    return Controller->ProjectWorldLocationToScreen(Point, Out);
}
