/*
 * Runs the dream level while it is being played: it follows the player, aims the side camera,
 * moves the respawn point, speaks the lessons and ends the level when the mirror breaks. Tick
 * drives it once the level is loaded, binding the player first, because the camera, checkpoint and
 * blend code depend on what that sets up. Most rules work in level pixels, with Y growing downward
 * and the player measured at his feet. The camera target is shared state: the view callback eases
 * it once a frame, while binding and respawning snap it.
 */
#include "Dream/MorvekDreamScene.h"

#include "Audio/MorvekAudio.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Flow/MorvekMoments.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropLadder.h"

#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/World.h"

#include <cmath>
#include <unordered_map>

namespace
{
constexpr double ViewWidthPx = 480.0;    // the side view spans 1920 cm
constexpr double ViewHeightPx = 270.0;
// A camera target that jumps farther than this in one update is taken at once instead of being
// eased toward.
constexpr double SnapDistancePx = 600.0;
constexpr float StubHitSpacingSeconds = 0.2f;

const std::unordered_map<FName, FString>& LessonTexts()
{
    static const std::unordered_map<FName, FString> Table = {
        {FName("wake"), "Wake up."},
        {FName("move"), "Move with A and D. Jump with Space; hold it to jump higher."},
        {FName("ghost"), "Ghost damage: the amber part of your health comes back unless you are hit again."},
        {FName("attack"), "Attack: J or left mouse."},
        {FName("pogo"), "Strike from above: jump onto its cap and strike as you come down."},
        {FName("parry"), "Parry: F, just as it strikes."},
        {FName("dash"), "Dash: Shift. Pass through the charge."},
        {FName("grant"), "A warm light gathers in your blade."},
        {FName("ranged"), "Your moon is full: press K to let the light out and break the boulder."},
        {FName("walljump"), "Wall jump: jump at a wall, then press Space again to kick off it."},
        {FName("leaf"), "Parry the claw: F as it lands."},
        {FName("heal"), "Amber health comes back by itself while you stay unhit."},
        {FName("flask"), "A red flask: it heals the health you lost."},
    };
    return Table;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. An accented
// letter stored in two bytes counts once, so it does not lengthen the time a line stays up.
int32 CountCodePoints(const FString& Text)
{
    int32 N = 0;
    for (const char C : Text)
        if ((static_cast<unsigned char>(C) & 0xC0) != 0x80)
            ++N;
    return N;
}
}

float AMorvekDreamScene::GetSideDistance() const
{
    // A field of view of 0 would put the camera infinitely far away.
    const float Fov = FMath::Clamp(SideFOV, 1.0f, 170.0f);
    // 960 cm is half the view width, so this is the distance at which the horizontal field of view
    // spans exactly 480 px. At 90 degrees the tangent is 1 and the distance is 960 cm.
    return float(960.0 / std::tan(FMath::DegreesToRadians(double(Fov)) / 2.0));
}

// Measures the feet, not the actor's centre: the capsule's half height is taken off Z before the
// axis is flipped. A centre 90 cm above the origin with a half height of 90 gives Y = 0. Player
// must not be null.
FVector2D AMorvekDreamScene::GetPlayerPx(const AMorvekPlayerCharacter* Player) const
{
    const FVector O = GetDreamOrigin();
    const FVector P = Player->GetActorLocation();
    const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    const double Half = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0;
    return FVector2D((P.X - O.X) / DreamCmPerPixel, (O.Z - (P.Z - Half)) / DreamCmPerPixel);
}

// 0 is the full side view and 1 leaves the camera unshifted by ModifySideCamera. Without a player
// or his reality component the answer is 0, so callers behave as in the side view.
float AMorvekDreamScene::GetShiftBlend() const
{
    const AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    return Reality ? Reality->GetShiftBlend() : 0.0f;
}

void AMorvekDreamScene::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bLevelLoaded)
        return;
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Player)
        return;
    // Also catches a replaced player, so a new pawn gets the same camera and checkpoint setup as
    // the first.
    if (BoundPlayer.Get() != Player)
        BindPlayer(Player);

    SceneSeconds += DeltaSeconds;
    const float B = GetShiftBlend();
    const URealityComponent* Reality = Player->Reality.Get();
    SideCameraLocation = SnapToDreamArtGrid(DreamPixelToWorld(float(CameraTargetPx.X), float(CameraTargetPx.Y), 0.0f)) +
                         FVector(0.0, Reality ? Reality->SideDistance : 0.0f, 0.0);
    bFullySideView = AMorvekPlayerCharacter::GetSideViewWeight(this) > 0.999f;

    UpdateLayers(Player, B);
    UpdateBackgrounds();
    UpdateCheckpointsAndPits(Player);
    UpdateLessons(Player);
    ReturnToLevelPlane(Player, B, DeltaSeconds);
}

void AMorvekDreamScene::BindPlayer(AMorvekPlayerCharacter* Player)
{
    // Must come first: the camera update and GetShiftBlend below read BoundPlayer, not the
    // argument.
    BoundPlayer = Player;
    if (URealityComponent* Reality = Player->Reality.Get())
    {
        Reality->SideFOV = SideFOV;
        Reality->bThirdPerson = true;
        Reality->SideDistance = GetSideDistance();
        Reality->ViewOverride.BindUObject(this, &AMorvekDreamScene::ModifySideCamera);
        // Makes this actor tick after the component, so the blend read in Tick is the current
        // frame's.
        AddTickPrerequisiteComponent(Reality);
    }
    Player->bManualCutEnabled = false;
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
    {
        Audio->StartLoop(this, FName("world_wind_loop"), 1.0f);
        Audio->StartLoop(this, FName("music_tutorial_loop"), 2.0f);
    }
    // A new binding starts again from the first checkpoint, even if a later one had been reached.
    CurrentCheckpoint = 0;
    if (!Level.Checkpoints.empty())
    {
        const FVector2D& P = Level.Checkpoints.front().PositionPx;
        Player->SpawnLocation = DreamPixelToWorld(float(P.X), float(P.Y), 0.0f) + FVector(0.0, 0.0, 90.0);
    }
    // Snapped before the switch to the side mode, so the view does not start from an old target
    // and glide across the level.
    UpdateCameraTarget(0.0f, true);
    if (URealityComponent* Reality = Player->Reality.Get())
        Reality->SetModeImmediate(ERealityMode::Side2D);
}

void AMorvekDreamScene::UpdateCameraTarget(float DeltaSeconds, bool bSnap)
{
    const AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    if (!Player)
        return;
    const FVector2D Px = GetPlayerPx(Player);

    // Sections are half-open ranges of tile columns, so a player exactly on a border belongs to
    // the section on the right. Outside all of them the first section is used.
    const FMorvekDreamSection* Section = nullptr;
    for (const FMorvekDreamSection& S : Level.Sections)
    {
        const double Col = Px.X / Level.TilePx;
        if (double(S.X0Tiles) <= Col && Col < double(S.X1Tiles))
        {
            Section = &S;
            break;
        }
    }
    if (!Section && !Level.Sections.empty())
        Section = &Level.Sections.front();

    const float Target = (Player->GetFacing() < 0.0f ? -1.0f : 1.0f) * 36.0f;
    // Looks 36 px ahead of the way he faces and swings over gradually when he turns. The cap of 1
    // keeps a frame longer than 0.4 s from overshooting.
    if (bSnap)
        LookAheadPx = Target;
    else
        LookAheadPx += (Target - LookAheadPx) * FMath::Min(2.5f * DeltaSeconds, 1.0f);

    double Tx = Px.X + LookAheadPx;
    double Ty = Px.Y - 13.0 + (Section ? Section->OffsetYPx : -24.0);
    if (Section && Section->CameraBoxPx.bValid)
    {
        const FMorvekDreamBox& Box = Section->CameraBoxPx;
        // Keeps the view's edges inside the section's box. For a box from 0 to 1000 the centre
        // stays between 240 and 760; a box no wider than 480 px cannot hold the view, so it is
        // centred instead. Height works the same way with 270 px.
        if (Box.Max.X - Box.Min.X > ViewWidthPx)
            Tx = FMath::Max(FMath::Min(Tx, Box.Max.X - ViewWidthPx / 2.0), Box.Min.X + ViewWidthPx / 2.0);
        else
            Tx = (Box.Min.X + Box.Max.X) / 2.0;
        if (Box.Max.Y - Box.Min.Y > ViewHeightPx)
            Ty = FMath::Max(FMath::Min(Ty, Box.Max.Y - ViewHeightPx / 2.0), Box.Min.Y + ViewHeightPx / 2.0);
        else
            Ty = (Box.Min.Y + Box.Max.Y) / 2.0;
    }

    const FVector2D T(Tx, Ty);
    // The exponential makes the easing independent of frame rate: at 60 frames a second about 11%
    // of the gap closes each frame. The first target ever, a snap or a jump over 600 px skips the
    // easing.
    if (!bSnap && bCameraTargetSet && (T - CameraTargetPx).SizeSquared() <= SnapDistancePx * SnapDistancePx)
        CameraTargetPx += (T - CameraTargetPx) * (1.0 - std::exp(-7.0 * double(DeltaSeconds)));
    else
    {
        CameraTargetPx = T;
        bCameraTargetSet = true;
    }
}

void AMorvekDreamScene::ModifySideCamera(FVector& Location, FRotator& Rotation, float& FOV)
{
    (void)Rotation;
    (void)FOV;
    const AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    const UWorld* World = GetWorld();
    if (!Player || !World)
        return;
    // The view may be asked for more than once in a frame; the stamp lets the easing advance only
    // on the first call, or the camera would speed up with each extra one.
    if (CameraFrameStamp != World->GetFrameNumber())
    {
        CameraFrameStamp = World->GetFrameNumber();
        UpdateCameraTarget(World->GetDeltaSeconds(), false);
    }
    const double B = GetShiftBlend();
    const FVector T = DreamPixelToWorld(float(CameraTargetPx.X), float(CameraTargetPx.Y), 0.0f);
    const FVector P = Player->GetActorLocation();
    const URealityComponent* Reality = Player->Reality.Get();
    const double Pivot = Reality ? Reality->SidePivotHeight : 0.0;
    // Shifts the given location by the gap between player and target instead of overwriting it. At
    // blend 0 the whole gap is applied, at 0.5 half, and at 1 nothing, so the side framing fades
    // out smoothly as the view turns.
    Location.X += (T.X - P.X) * (1.0 - B);
    Location.Z += (T.Z - (Pivot + P.Z)) * (1.0 - B);
}

void AMorvekDreamScene::UpdateCheckpointsAndPits(AMorvekPlayerCharacter* Player)
{
    if (Player->IsDead())
        return;
    const FVector2D Px = GetPlayerPx(Player);

    // Searches from the last checkpoint down to the one after the current, so passing several at
    // once takes the furthest in the list, and walking back never lowers it.
    for (int32 I = int32(Level.Checkpoints.size()) - 1; I > CurrentCheckpoint; --I)
    {
        const FMorvekDreamCheckpoint& C = Level.Checkpoints[size_t(I)];
        if (Px.X >= Level.TilePx * C.AtTiles)
        {
            CurrentCheckpoint = I;
            Player->SpawnLocation = DreamPixelToWorld(float(C.PositionPx.X), float(C.PositionPx.Y), 0.0f) + FVector(0.0, 0.0, 90.0);
            break;
        }
    }

    for (const FMorvekDreamPit& Pit : Level.Pits)
    {
        const FMorvekDreamBox& Box = Pit.BoxPx;
        const bool bInX = Box.Min.X < Px.X && Px.X < Box.Max.X;
        // Tests the feet and a point 13 px above them, so a shallow box is still noticed when the
        // feet have already dropped through it.
        const bool bInY = (Box.Min.Y < Px.Y - 13.0 && Px.Y - 13.0 < Box.Max.Y) || (Box.Min.Y < Px.Y && Px.Y < Box.Max.Y);
        if (bInX && bInY)
        {
            SendPlayerTo(Player, Pit.RespawnPx);
            // Px is out of date after the move; going on could send him away a second time through
            // the kill height below.
            return;
        }
    }

    // Y grows downward, so greater means lower. The index check matters because CurrentCheckpoint
    // is 0 even when the level has no checkpoints.
    if (Px.Y > Level.KillY && CurrentCheckpoint >= 0 && CurrentCheckpoint < int32(Level.Checkpoints.size()))
        SendPlayerTo(Player, Level.Checkpoints[size_t(CurrentCheckpoint)].PositionPx);
}

void AMorvekDreamScene::SendPlayerTo(AMorvekPlayerCharacter* Player, const FVector2D& PointPx)
{
    Player->PlaceAt(DreamPixelToWorld(float(PointPx.X), float(PointPx.Y), 0.0f) + FVector(0.0, 0.0, 90.0), Player->GetFacing());
    // Without the snap the camera would ease over from the place he fell whenever the respawn
    // point is within 600 px.
    UpdateCameraTarget(0.0f, true);
}

FString AMorvekDreamScene::GetLessonText(const FMorvekDreamSignEntry& Entry)
{
    // The table's wording wins over the sign's own; an id missing from it falls back to the text,
    // joined to the subtitle with a colon if there is one.
    const auto It = LessonTexts().find(Entry.Id);
    if (It != LessonTexts().end())
        return It->second;
    return Entry.Sub.empty() ? Entry.Text : Entry.Text + ": " + Entry.Sub;
}

void AMorvekDreamScene::UpdateLessons(AMorvekPlayerCharacter* Player)
{
    UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
    if (!Dialogue)
        return;
    const double Now = FPlatformTime::Seconds();
    const FVector2D Px = GetPlayerPx(Player);
    const FName ParryGood("parryGood");
    const FName Grant("grant");
    const FName Ranged("ranged");

    for (FMorvekDreamSignEntry& Sign : Level.Signs)
    {
        if (Sign.bSaid || Sign.bTriggered || !Sign.VariantOf.IsNone() || Sign.Id == ParryGood)
            continue;
        const bool bInside = std::fabs(Px.X - Sign.PositionPx.X) <= Sign.RadiusPx && std::fabs(Px.Y - Sign.PositionPx.Y) <= 260.0;
        // Being past the sign's right edge counts too, at any height, so a player who jumps over
        // or rushes by still gets the lesson later.
        if (!(Sign.bShowAlways || bInside || Px.X > Sign.PositionPx.X + Sign.RadiusPx))
            continue;
        Sign.bTriggered = true;
        // Whichever of the two signs triggers first fills the gauge; the flag stops the other from
        // filling it again.
        if (!bSuperGranted && (Sign.Id == Grant || Sign.Id == Ranged))
        {
            bSuperGranted = true;
            Player->SetSuperGauge(1.0f);
            FMorvekMoments::Broadcast(FName("super_granted"), Player);
        }
    }

    // Triggered signs wait here until the last line has ended, so lessons reached together are
    // spoken one after another.
    if (Now < NextLessonSeconds || Dialogue->GetActiveLine(this))
        return;
    FMorvekDreamSignEntry* Next = nullptr;
    for (FMorvekDreamSignEntry& Sign : Level.Signs)
        if (Sign.bTriggered && !Sign.bSaid && (!Next || Sign.Order < Next->Order))
            Next = &Sign;
    if (!Next)
        return;
    // Marked even when lessons are not spoken, so the queue still empties, one sign per tick.
    Next->bSaid = true;
    const FString Text = GetLessonText(*Next);
    if (bSayLessons)
    {
        // Reading time grows with length: 50 characters give 3.2 s, while 8 would give 1.52 s and
        // are raised to 2.2 s.
        const float Seconds = FMath::Clamp(0.04f * float(CountCodePoints(Text)) + 1.2f, 2.2f, 4.5f);
        Dialogue->SayLine(this, "Dream", Text, Seconds);
        NextLessonSeconds = Now + Seconds + 0.2;
    }
}

void AMorvekDreamScene::ReturnToLevelPlane(AMorvekPlayerCharacter* Player, float ShiftBlend, float DeltaSeconds)
{
    const URealityComponent* Reality = Player->Reality.Get();
    // He is left alone while the view is turned or turning, when depth matters, and while a ladder
    // holds him.
    if (ShiftBlend > 0.0f || (Reality && Reality->bShifting) || Cast<AMorvekPropLadder>(Player->GetHolder()))
        return;
    FVector P = Player->GetActorLocation();
    if (std::fabs(P.Y) <= 0.5)
        return;
    const double Step = double(DeltaSeconds) * SidePlaneReturnSpeed;
    // Moves toward Y = 0 and stops there: from 3 cm with a step of 5 he lands on 0, not on -2.
    P.Y = P.Y > 0.0 ? FMath::Max(0.0, P.Y - Step) : FMath::Min(0.0, P.Y + Step);
    Player->SetActorLocation(P, false, nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Move = Player->GetCharacterMovement())
    {
        if (Move->bConstrainToPlane)
        {
            FVector Origin = Move->GetPlaneConstraintOrigin();
            // The constraint plane has to follow him, or movement would still be held to the depth
            // he just left.
            Origin.Y = P.Y;
            Move->SetPlaneConstraintOrigin(Origin);
        }
        Move->Velocity.Y = 0.0;
    }
}

void AMorvekDreamScene::OnMoment(FName Moment, UObject* Source)
{
    (void)Source;
    // A shattered mirror ends the level whatever the count. Single hits only add to MirrorHits,
    // which OnMirrorStubHit also raises and compares with its limit.
    if (Moment == FName("mirror_shattered"))
        Leave();
    else if (Moment == FName("mirror_hit"))
        ++MirrorHits;
}

void AMorvekDreamScene::OnMirrorStubHit()
{
    const UWorld* World = GetWorld();
    if (bLeaving || !World)
        return;
    const float Now = float(World->GetTimeSeconds());
    // Drops hits that come within 0.2 s of the last counted one, so one swing reported several
    // times counts once. Dropped hits do not renew the wait.
    if (Now - LastMirrorHitSeconds < StubHitSpacingSeconds)
        return;
    LastMirrorHitSeconds = Now;
    ++MirrorHits;
    if (MirrorHits >= MirrorHitsToLeave)
        Leave();
}

void AMorvekDreamScene::Leave()
{
    if (bLeaving)
        return;
    // Set before travelling, so further mirror events cannot start the journey twice.
    bLeaving = true;
    UE_LOG(LogMorvekDream, Display, "Dream level ends: travelling to %s", NextScene.ToString().c_str());
    UMorvekFlowSubsystem::TravelToScene(this, NextScene);
}

AMorvekPlayerCharacter* AMorvekDreamScene::GetBoundPlayer() const
{
    return BoundPlayer.Get();
}
