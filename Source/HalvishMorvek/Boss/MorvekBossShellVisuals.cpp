// The shell and the time hold as the player sees them, redrawn every frame: the tiled shell rising
// out of the floor with its mirror panel in the seam's slot (or a wall of warning boxes without
// shell tiles), the seam slab and glints, and the time hold's sphere or flash and floor ring.

#include "Boss/MorvekBoss.h"

#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Effects/MorvekVfxField.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekReflectionPane.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
constexpr int32 FallbackColumns = 9;
constexpr int32 FallbackRows = 3;

FVector YawUnit(double Degrees)
{
    const double R = FMath::DegreesToRadians(Degrees);
    return FVector(std::cos(R), std::sin(R), 0.0);
}

// Start and end values are equal, so the quad looks the same however far its life has run.
FMorvekVfxParticle GlintQuad(const FVector& At, const FVector2D& Size, const FLinearColor& Colour)
{
    FMorvekVfxParticle Q;
    Q.Location = At;
    Q.Shape = EMorvekVfxShape::Spark;
    Q.StartSize = Q.EndSize = Size;
    Q.StartColor = Q.EndColor = Colour;
    return Q;
}
}

// Visibility is written just when it changes, by comparing with bShellShown and bShellMirrorShown.
// LayoutShellTiles, RaiseShield and LowerShield switch the tiles too and must keep bShellShown in
// step, or this method would miss a change.
void AMorvekBoss::UpdateShellVisuals()
{
    const bool bShellRow = Str::EqualsIgnoreCase(CurrentAttack.Kind, "ShellShield");
    const bool bShown = bShieldUp || (State == EBossState::Windup && bShellRow);
    // Share of the shell above the floor: 0.6 s into a 1.5 s windup gives 0.4. A raised shield
    // counts as fully risen whatever the clock says.
    const float Rise = bShieldUp ? 1.0f : FMath::Clamp(AttackClock / FMath::Max(CurrentAttack.WindupSeconds, 0.0001f), 0.0f, 1.0f);
    const bool bTiles = bShellSlotApplied && !ShellTiles.empty();
    const float Now = GetWorldTime();
    const FVector At = GetActorLocation();
    const FVector Scale = GetActorScale3D();
    const double Yaw = GetActorRotation().Yaw;
    const double SeamYaw = Yaw + SeamAngle;
    UMorvekAttackShapes* Pool = Shapes;

    if (bTiles)
    {
        if (bShown != bShellShown)
        {
            // Tiles past ShellTilesUsed were given no place by the current layout and stay hidden.
            for (int32 I = 0; I < int32(ShellTiles.size()); ++I)
                if (UStaticMeshComponent* Tile = ShellTiles[I])
                    Tile->SetVisibility(bShown && I < ShellTilesUsed, true);
            bShellShown = bShown;
        }
        // The whole stack is sunk by the part not yet risen: at Rise 0.4 a 300 cm stack sits 180
        // cm low, and at 1 it is at rest.
        if (bShown && ShellRoot)
            ShellRoot->SetRelativeLocation(FVector(0.0, 0.0, (Rise - 1.0) * ShellStackHeight));
    }

    // The all-round shell leaves one slot of its ring open at the seam; a thin mirror fills it.
    const bool bMirror = bTiles && bShown && CurrentAttack.ShieldAllRound && ShellMirror && ShellSpanHigh > ShellSpanLow && ShellRoot;
    if (bMirror)
    {
        const FVector Seam = At + YawUnit(SeamYaw) * (ShieldRadius * Scale.X);
        // Height is taken through ShellRoot's transform, so the panel climbs out of the floor
        // together with the tiles.
        const double Middle = ShellRoot->GetComponentTransform().TransformPosition(FVector(0.0, 0.0, 0.5 * (ShellSpanLow + ShellSpanHigh))).Z;
        const double Slots = FMath::Max(ShellRingTileCount, 1);
        ShellMirror->SetWorldLocationAndRotation(FVector(Seam.X, Seam.Y, Middle), FRotator(0.0, SeamYaw, 0.0));
        // Width is one slot of the ring: a 200 cm radius with 16 slots at scale 1 gives about 78.5
        // cm. The factor 0.01 turns centimetres into mesh scale.
        ShellMirror->SetWorldScale3D(FVector(0.08, ShieldRadius * 2.0 * UE_PI * Scale.X / Slots * 0.01,
                                             (ShellSpanHigh - ShellSpanLow) * Scale.Z * 0.01));
        if (UMaterialInstanceDynamic* Glass = ShellMirrorMaterial)
            Glass->SetScalarParameterValue("Glow", 0.14f + 0.06f * std::sin(3.0f * Now));
        // The reflection covers the panel's outer face, half its 8 cm thickness out from the seam.
        if (UMorvekReflectionPane* Pane = ShellMirrorPane)
        {
            const double Span = (ShellSpanHigh - ShellSpanLow) * Scale.Z;
            // The pane is anchored at the panel's lower edge, hence half the span below the
            // middle.
            const FVector Face = FVector(Seam.X, Seam.Y, Middle - 0.5 * Span) + YawUnit(SeamYaw) * 4.0;
            Pane->SetPane(FTransform(FRotator(0.0, SeamYaw, 0.0).Quaternion(), Face),
                          float(ShieldRadius * 2.0 * UE_PI * Scale.X / Slots), float(Span));
        }
    }
    else if (ShellMirrorPane && ShellMirrorPane->IsPaneShown())
        ShellMirrorPane->HidePane();
    // The mirror and the seam target's own parts take turns: while one is shown the other is
    // hidden, so they do not overlap in the slot.
    if (bMirror != bShellMirrorShown)
    {
        bShellMirrorShown = bMirror;
        if (ShellMirror)
            ShellMirror->SetVisibility(bMirror, true);
        if (AMorvekAttackTarget* Target = SeamTarget)
            Target->SetPartsShown(!bMirror);
    }
    // Must come after the blocks above, which also do the hiding in the frame the shell goes away.
    if (!bShown)
        return;

    if (!bTiles && Pool)
    {
        // A wall of boxes stands in for the tiles: all round (on the tiles' radius) with the seam
        // left open, or an arc about her facing in front.
        const bool bAllRound = CurrentAttack.ShieldAllRound;
        const double Arc = bAllRound ? 320.0 : 220.0;
        // The all-round arc is centred opposite the seam, so its 320 degrees leave a 40 degree gap
        // around the seam.
        const double Centre = bAllRound ? SeamYaw + 180.0 : Yaw;
        const double Radius = (bAllRound ? ShieldRadius : ShieldDistance) * Scale.X;
        // A tenth of the arc's length, while the columns stand a ninth apart.
        const double Width = Radius * FMath::DegreesToRadians(Arc) / 10.0;
        // Height of one row; fully risen at scale 1 the three rows reach 315 cm.
        const double Height = 105.0 * Scale.Z * Rise;
        const FLinearColor Colour = Now - LastShieldBlockTime < 0.12f ? FLinearColor(1.0f, 1.0f, 1.0f, 0.95f) : FLinearColor(0.7f, 0.3f, 0.03f, 0.8f);
        const double Feet = GetFeetZ();
        if (Height > 0.5)
            for (int32 Column = 0; Column < FallbackColumns; ++Column)
            {
                // Columns sit at the middle of their ninth: on the 220 degree arc the first is
                // about 98 degrees to one side of her facing and the fifth straight ahead.
                const double ColumnYaw = Centre - 0.5 * Arc + Arc * (Column + 0.5) / FallbackColumns;
                const FVector Foot = At + YawUnit(ColumnYaw) * Radius;
                const FQuat Facing = FRotator(0.0, ColumnYaw, 0.0).Quaternion();
                for (int32 Row = 0; Row < FallbackRows; ++Row)
                    Pool->ShowBox(FVector(Foot.X, Foot.Y, Feet + (Row + 0.5) * Height), Facing, FVector(14.0, Width, Height), Colour);
            }
    }

    const float Pulse = std::sin(9.0f * Now);
    const FLinearColor SeamColour(0.18f + 0.12f * Pulse, 0.432f + 0.288f * Pulse, 0.81f + 0.14f * Pulse, 0.83f);
    const AMorvekAttackTarget* Seam = SeamTarget;
    // Without the mirror the seam is marked by a slab that grows during the windup, then by a
    // small sphere once the shield is up, unless the seam target shows a visual of its own.
    if (Pool && !bMirror && !bShieldUp && Rise > 0.0f)
        Pool->ShowBox(GetSeamLocation(Rise), FRotator(0.0, SeamYaw, 14.0).Quaternion(),
                      FVector(30.0, 110.0 * Scale.Y, 150.0 * Scale.Z * Rise), SeamColour);
    else if (Pool && !bMirror && bShieldUp && !(Seam && Seam->bUseVisual))
        Pool->ShowSphere(GetSeamLocation(Rise), 16.0f * Rise, SeamColour);

    const AMorvekPlayerCharacter* Player = FindPlayer();
    // Glints need a raised shield and a player whose view they can face, so the windup shows none.
    AMorvekVfxField* Field = bShieldUp && Player ? GetReadyVfxField() : nullptr;
    if (!Field)
        return;
    const float Glimmer = 0.1f * std::sin(2.2f * Now);
    if (Seam && Seam->bUseVisual && Seam->bShowParts)
    {
        const FVector Target = Seam->GetActorLocation();
        // Drawn 18 cm toward the player's eye so the target's own surface does not cover the
        // glint.
        const FVector At18 = Target + (GetViewLocation(*Player) - Target).GetSafeNormal() * 18.0;
        Field->AddFrameQuad(GlintQuad(At18, FVector2D(96.0, 9.0), FLinearColor(0.45f, 1.08f, 1.245f, 0.32f + Glimmer)));
        Field->AddFrameQuad(GlintQuad(At18, FVector2D(60.0, 3.0), FLinearColor(1.8f, 1.8f, 1.8f, 0.3f + Glimmer)));
    }
    if (bTiles && !CurrentAttack.ShieldAllRound && ShellRoot)
    {
        FMorvekVfxParticle Glow;
        // Taking the rest point through ShellRoot keeps the glow on the front shell as she moves
        // and turns.
        Glow.Location = ShellRoot->GetComponentTransform().TransformPosition(ShellMirrorRest);
        Glow.Shape = EMorvekVfxShape::Dot;
        Glow.bSoftOnly = true;
        Glow.StartSize = Glow.EndSize = FVector2D(66.0, 66.0);
        Glow.StartColor = Glow.EndColor = FLinearColor(0.24f, 0.577f, 0.664f, 0.24f + 0.1f * std::sin(1.4f * Now));
        Field->AddFrameQuad(Glow);
    }
}

void AMorvekBoss::DrawTimeHold(AMorvekPlayerCharacter* Player)
{
    if (!bHoldActive || !Player)
        return;
    // Runs from 0 to 1, so the screen tint breathes between 0.24 and 0.30 and the sphere's opacity
    // between 0.12 and 0.17.
    const float S = 0.5f * (std::sin(3.0f * GetWorldTime()) + 1.0f);
    const FVector P = Player->GetActorLocation();
    UMorvekAttackShapes* Pool = Shapes;
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
    // In the player's eyes a sphere around them would fill the view: the screen is tinted instead.
    if (!Look || FVector::Dist(GetViewLocation(*Player), P) >= 190.0)
    {
        // The 190 cm limit is 25 cm more than the sphere's radius, so a camera just outside its
        // skin gets the tint too. Without a pixel look the sphere is drawn at any distance.
        if (Pool)
            Pool->ShowSphere(P, 165.0f, FLinearColor(1.0f, 0.7f, 0.15f, 0.12f + 0.05f * S));
    }
    else
        Look->FlashColor(FLinearColor(1.0f, 0.7f, 0.15f, 1.0f), 0.24f + 0.06f * S);
    // Checked this late because the screen tint works without the shape pool.
    if (!Pool)
        return;
    const UCapsuleComponent* Body = Player->GetCapsuleComponent();
    // Actor locations lie at the capsule's centre, so half its scaled height is taken off to find
    // the floor; the ring floats 6 cm above that.
    const double Feet = P.Z - (Body ? Body->GetScaledCapsuleHalfHeight() : 0.0);
    Pool->ShowRing(FVector(P.X, P.Y, Feet + 6.0), FVector(0.0, 0.0, 1.0), 165.0f, 10.0f, 8.0f, FLinearColor(1.0f, 0.85f, 0.4f, 0.7f), 24, true);
}
