// The player sprite's effect cards and slash card.
#include "Player/MorvekPlayerSprite.h"

#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/World.h"

#include <cmath>
#include <cstdio>

// Counts are kept under the effect's name text. A name that has not played yet has no entry and
// gives 0, and asking does not add one.
int32 UMorvekPlayerSprite::GetEffectPlayCount(FName Effect) const
{
    const auto It = EffectPlayCounts.find(Effect.ToString());
    return It == EffectPlayCounts.end() ? 0 : It->second;
}

// Textures are cached by path after the first successful load. A failed load is not remembered, so
// the next play of that effect tries again.
UTexture2D* UMorvekPlayerSprite::FindEffectSheet(const FString& Path)
{
    if (const auto It = EffectSheets.find(Path); It != EffectSheets.end() && It->second)
        return It->second;
    if (FAssetPaths::NormalizeAssetPath(Path).empty())
        return nullptr;
    UTexture2D* Texture = LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
    if (Texture)
        EffectSheets[Path] = Texture;
    return Texture;
}

// Starts one effect and returns its card id, or 0 when nothing was started; each early return
// leaves the play count as it was. The card is not shown here: UpdateEffectCards picks its first
// frame, places it and turns it visible.
int32 UMorvekPlayerSprite::PlayEffectCard(FName Effect, const FVector& Location, float FacingSign, const FVector& Velocity)
{
    // Written as a negated comparison so that a Fade that is not a number is refused too.
    if (!bLoaded || !(Fade >= 0.5f) || !Material)
        return 0;
    const FString Name = Effect.ToString();
    const int32 Index = Data.FindEffect(Name);
    if (Index == INDEX_NONE)
        return 0;
    const FMorvekSpriteFx& Fx = Data.Effects[size_t(Index)];
    UTexture2D* Texture = FindEffectSheet(Fx.Sheet);
    if (!Texture)
        return 0;

    // A free slot has a negative EffectIndex. Free slots are used first, then the pool grows up to
    // MaxEffectCards, and after that a running card is taken over.
    FMorvekSpriteFxCard* Slot = nullptr;
    for (FMorvekSpriteFxCard& Card : EffectCards)
        if (Card.EffectIndex < 0)
        {
            Slot = &Card;
            break;
        }
    if (!Slot && int32(EffectCards.size()) < MaxEffectCards)
        Slot = &EffectCards.emplace_back();
    // With the pool full, the card with the greatest Age gives way, the earliest slot winning a
    // tie. Its id is replaced below, so whoever still holds the old id can no longer move or stop
    // this slot. Calling front() relies on MaxEffectCards being above zero.
    if (!Slot)
    {
        Slot = &EffectCards.front();
        for (FMorvekSpriteFxCard& Card : EffectCards)
            if (Card.Age > Slot->Age)
                Slot = &Card;
    }
    // The component is made once per slot and kept when the effect ends, so later plays in the
    // slot reuse it.
    if (!Slot->Card)
        Slot->Card = CreateCard(TEXT("SpriteEffect"));
    if (!Slot->Card)
        return 0;

    // Each play starts from a fresh material; the card's last one goes, or they would pile up
    // under the sprite for as long as the scene runs.
    if (Slot->Material)
        Slot->Material->MarkAsGarbage();
    // Built from the parent of the body's material, so the sheet, cut and light values set below
    // belong to this card alone.
    Slot->Material = UMaterialInstanceDynamic::Create(Material->GetParent(), this);
    Slot->Card->SetMaterial(0, Slot->Material);
    Slot->EffectIndex = Index;
    Slot->CardId = NextCardId++;
    Slot->Age = 0.0f;
    // Spreads cards in depth so that overlapping ones do not share a plane. The offset runs from 0
    // to 23.5 in steps of 0.5 and repeats after 48 ids: id 50 gives 2 * 0.5 = 1.0.
    Slot->DepthOffset = float(Slot->CardId % 48) * 0.5f;
    Slot->DrawLocation = Location;
    Slot->DriftVelocity = Velocity;
    // A FacingSign of exactly zero counts as unflipped.
    Slot->bFlip = FacingSign < 0.0f;
    UMaterialInstanceDynamic& M = *Slot->Material;
    M.SetTextureParameterValue("Sheet", Texture);
    M.SetVectorParameterValue("SheetSize", FLinearColor(float(Fx.SheetWidth), float(Fx.SheetHeight), 0.0f, 0.0f));
    M.SetScalarParameterValue("SelfLight", Fx.SelfLight);
    M.SetScalarParameterValue("AlphaCut", Fx.AlphaCut);
    M.SetScalarParameterValue("AlphaCover", Fx.AlphaCover);
    M.SetScalarParameterValue("Flip", Slot->bFlip ? 1.0f : 0.0f);
    ++EffectPlayCounts[Name];
    return Slot->CardId;
}

// Sets where the card will be drawn at the next UpdateEffectCards; any drift goes on from the new
// place. False means the effect has ended or its slot now carries another id, so the caller can
// drop the id.
bool UMorvekPlayerSprite::MoveEffectCard(int32 CardId, const FVector& Location)
{
    // Zero is what PlayEffectCard returns on failure, so it must not match a card.
    if (CardId == 0)
        return false;
    for (FMorvekSpriteFxCard& Card : EffectCards)
        if (Card.EffectIndex >= 0 && Card.CardId == CardId)
        {
            Card.DrawLocation = Location;
            return true;
        }
    return false;
}

// Frees the slot and hides its component, which stays for reuse. An id whose effect has already
// ended matches nothing and is ignored.
void UMorvekPlayerSprite::StopEffectCard(int32 CardId)
{
    if (CardId == 0)
        return;
    for (FMorvekSpriteFxCard& Card : EffectCards)
        if (Card.EffectIndex >= 0 && Card.CardId == CardId)
        {
            Card.EffectIndex = -1;
            if (Card.Card)
                Card.Card->SetVisibility(false);
            return;
        }
}

void UMorvekPlayerSprite::StopEffectCards()
{
    for (FMorvekSpriteFxCard& Card : EffectCards)
        if (Card.EffectIndex >= 0)
        {
            Card.EffectIndex = -1;
            if (Card.Card)
                Card.Card->SetVisibility(false);
        }
}

// Gives one text line per running card. Free slots are skipped but the slot number is the pool
// index, so the numbers can have gaps.
std::vector<FString> UMorvekPlayerSprite::DescribeEffectCards() const
{
    std::vector<FString> Lines;
    for (size_t I = 0; I < EffectCards.size(); ++I)
    {
        const FMorvekSpriteFxCard& C = EffectCards[I];
        if (C.EffectIndex < 0 || C.EffectIndex >= int32(Data.Effects.size()) || !C.Material || !C.Card)
            continue;
        UTexture* Sheet = nullptr;
        C.Material->GetTextureParameterValue("Sheet", Sheet);
        FLinearColor Frame;
        C.Material->GetVectorParameterValue("Frame", Frame);
        const FVector At = C.Card->GetComponentLocation();
        const FVector Scale = C.Card->GetComponentScale();
        char Buffer[512];
        // Text beyond the buffer is cut off at 511 characters rather than written past its end.
        std::snprintf(Buffer, sizeof(Buffer),
                      "slot %d %s age %.2f sheet %s frame (R=%.4f,G=%.4f,B=%.4f,A=%.4f) flip %d | card %s visible %d at "
                      "X=%.3f Y=%.3f Z=%.3f scale X=%.3f Y=%.3f Z=%.3f",
                      int32(I), Data.Effects[size_t(C.EffectIndex)].Name.c_str(), double(C.Age),
                      Sheet ? Sheet->GetName().c_str() : "none", double(Frame.R), double(Frame.G), double(Frame.B), double(Frame.A),
                      C.bFlip ? 1 : 0, C.Card->GetName().c_str(), C.Card->GetVisibleFlag() ? 1 : 0, At.X, At.Y, At.Z, Scale.X,
                      Scale.Y, Scale.Z);
        Lines.emplace_back(Buffer);
    }
    return Lines;
}

// Starts effects from changes in the player's state. The bPrev flags and PrevFallSpeed are read
// here but not written, so this must run before they take on the current frame's values, or dash
// starts, landings and wall contacts go unseen.
void UMorvekPlayerSprite::UpdateEffects(AMorvekPlayerCharacter& Player, const std::vector<FName>& Events)
{
    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    const UCombatComponent* Combat = Player.Combat;
    const UMorvekSuperMove* Super = Player.SuperMove;
    const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
    const FVector L = Player.GetActorLocation();
    // The actor's location is taken as the capsule's centre, so half its height leads down to the
    // feet. Without a capsule the actor's location itself is used.
    const double Feet = L.Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0);
    const double U = Data.CmPerPixel;
    const float E = Player.Facing < 0.0f ? -1.0f : 1.0f;
    // Half sizes stay in art pixels and are multiplied by U where used. With the default height of
    // 42 and 4 cm per pixel, the body's middle is 21 * 4 = 84 cm above the feet.
    const double Hb = Data.BodyHeight / 2.0;
    const double Hw = Data.BodyWidth / 2.0;
    const bool bOnGround = Move && Move->IsMovingOnGround();
    auto Play = [&](const char* Name, const FVector& At, float Facing) { return PlayEffectCard(FName(Name), At, Facing, FVector::ZeroVector); };

    // 1. Footsteps.
    if (bOnGround)
        for (const FName& Event : Events)
            if (Str::EqualsIgnoreCase(Event.ToString(), "foot_contact"))
                Play("step_dust", FVector(L.X - E * U * 4.0, L.Y, Feet), E);

    // 2. Dash trail.
    if (Player.bDashing)
    {
        // Missing box entries fall back one by one. With an empty box at the dash start, the puff
        // lies 18 * 4 = 72 cm behind and (21 - 6) * 4 = 60 cm above the feet.
        auto Trail = [&](const std::vector<float>& Box, float DefaultBack) {
            const double Back = Box.empty() ? DefaultBack : Box[0];
            const double Drop = Box.size() < 2 ? 6.0 : Box[1];
            Play("dash_trail", FVector(L.X - Back * TrailDirection * U, L.Y, Feet + (Hb - Drop) * U), TrailDirection);
        };
        if (!bPrevDashing)
        {
            const double Vx = Move ? Move->Velocity.X : 0.0;
            // The direction is fixed on the dash's first frame and kept to its end, so a turn in
            // mid-dash does not throw the trail to the other side. At 1 cm/s or less, facing
            // decides instead.
            TrailDirection = std::abs(Vx) > 1.0 ? (Vx > 0.0 ? 1.0f : -1.0f) : E;
            Trail(Data.DashTrail, 18.0f);
            TrailTime = Data.DashTrailEvery;
        }
        else
        {
            const UWorld* World = GetWorld();
            // The player's own time dilation is applied, so a slowed player leaves puffs at a
            // slower pace too.
            TrailTime -= (World ? World->GetDeltaSeconds() : 0.0f) * Player.CustomTimeDilation;
            if (TrailTime <= 0.0f)
            {
                // The timer restarts in full and the overshoot is dropped, so a long frame gives
                // one puff, not several. With 0.05 s between puffs and frames of 0.02 s, it
                // reaches -0.01 on the third frame, which makes puffs 0.06 s apart.
                TrailTime = Data.DashTrailEvery;
                Trail(Data.DashTrailLoop, 20.0f);
            }
        }
    }

    // 3. Landing dust.
    if (bOnGround && !bPrevOnGround && PrevFallSpeed > Data.LandDustSpeed * U)
        Play("land_dust", FVector(L.X, L.Y, Feet), 1.0f);

    // 4. Wall dust.
    const double S = Player.WallNormal.X < 0.0 ? 1.0 : -1.0;
    // S points towards the wall: a normal with negative X means the wall is on the +X side, so S
    // is 1. The dust sits half a body width that way and faces back from the wall.
    if (Player.bWallSliding && !bPrevWallSliding)
        Play("wall_dust", FVector(L.X + S * Hw * U, L.Y, Feet + 6.0 * U), float(-S));
    // A one-shot request, cleared as it is served. This puff sits at the body's middle, while the
    // sliding one starts 6 pixels above the feet.
    if (bWallKickDust)
    {
        bWallKickDust = false;
        Play("wall_dust", FVector(L.X + S * Hw * U, L.Y, Feet + Hb * U), float(-S));
    }

    // 5. Defence outcomes.
    if (Combat && Combat->LastOutcomeTime != LastEffectOutcomeTime)
    {
        // Storing the time makes each outcome count once, even one that draws nothing, such as a
        // hit without damage.
        LastEffectOutcomeTime = Combat->LastOutcomeTime;
        const FVector Parry(L.X + Data.ParryAtX * E * U, L.Y, Feet + (Hb + 3.0) * U);
        if (Combat->LastOutcome == EDefenseOutcome::Perfect)
            Play("parry_perfect", Parry, E);
        else if (Combat->LastOutcome == EDefenseOutcome::Guarded)
            Play("parry_guard", Parry, E);
        else if (Combat->LastOutcome == EDefenseOutcome::Hit && Combat->LastOutcomeDamage > 0.0f)
            Play("hurt_burst", FVector(L.X, L.Y, Feet + (Hb + 2.0) * U), 1.0f);
    }

    // 6, 7. The super move's glow and glint.
    if (Super && Super->SuperPhase != ESuperPhase::None)
    {
        bool bGlow = true;
        if (Super->SuperPhase == ESuperPhase::Raise)
        {
            // A raise of almost no length counts as complete, which avoids dividing by zero. With
            // the defaults the glow starts about 0.59 * 0.34 = 0.2 s into the raise; in the later
            // phases it may start at once.
            const float Progress = Super->RaiseSeconds <= 0.0001f ? 1.0f : std::clamp(Super->PhaseSeconds / Super->RaiseSeconds, 0.0f, 1.0f);
            bGlow = Progress >= Data.GlowAt;
        }
        // A failed play leaves the id at 0, so the next frame tries again. Once started, the id is
        // kept until the move ends, so a glow that finishes early is not restarted.
        if (bGlow && GlowCardId == 0)
            GlowCardId = Play("ranged_glow", TipPosition, E);
        // The shot is fired as Strike turns into Recover, so a phase is still running when the
        // changed count is noticed here.
        if (Super->ShotCount != LastShotCount)
        {
            LastShotCount = Super->ShotCount;
            Play("ranged_glint", TipPosition, E);
        }
        // Leaving here keeps the glow running; the stop below is reached once no phase is active.
        return;
    }
    if (GlowCardId != 0)
    {
        StopEffectCard(GlowCardId);
        GlowCardId = 0;
    }
}

void UMorvekPlayerSprite::UpdateSlashCard(AMorvekPlayerCharacter& Player, const FVector& Right, const FVector& Toward,
                                          const FVector& CameraLocation, bool bFlip)
{
    bSlashVisible = false;
    if (!SlashCard || !SlashMaterial)
        return;
    const UCombatComponent* Combat = Player.Combat;
    const ESwordState Sword = Combat ? Combat->SwordState : ESwordState::Idle;
    const float P = Combat ? Combat->GetPhaseProgress() : 0.0f;
    // Joins two phases into one run from 0 to 1: Active fills the first half and Recovery the
    // second. At 0.6 progress Active gives 0.3 and Recovery 0.8. Any other state gives -1, which
    // hides the card.
    const float S = Sword == ESwordState::Active ? P * 0.5f : (Sword == ESwordState::Recovery ? (P + 1.0f) * 0.5f : -1.0f);
    const bool bDown = Combat && Combat->bDownAttack;
    const char* Name = bDown ? "slash_down" : (Combat && Combat->ComboIndex == 1 ? "slash_side2" : "slash_side");
    const int32 Index = Data.FindEffect(Name);
    const bool bShown = !bSwapPose && S >= 0.0f && Index != INDEX_NONE;
    if (bShown != SlashCard->GetVisibleFlag())
        SlashCard->SetVisibility(bShown);
    if (!bShown)
        return;
    bSlashVisible = true;

    const FMorvekSpriteFx& Fx = Data.Effects[size_t(Index)];
    const int32 F = std::max(Fx.Frames, 1);
    // At S = 1 the product equals the frame count, one past the last cell, so it is capped. With 6
    // frames, 0.8 gives frame 4 and 1.0 gives frame 5.
    const int32 Frame = std::min(F - 1, int32(std::floor(S * float(F))));
    const float W = float(std::max(Fx.SheetWidth, 1));
    const float H = float(std::max(Fx.SheetHeight, 1));
    // The cell is passed as fractions of the sheet: left, top, width, height. In a 384 by 2688
    // sheet of 64-pixel cells, frame 2 of row 3 gives 0.3333, 0.0714, 0.1667 and 0.0238.
    SlashMaterial->SetVectorParameterValue("Frame", FLinearColor(float(Frame * Fx.CellWidth) / W, float(Fx.CellHeight * Fx.Row) / H,
                                                                 float(Fx.CellWidth) / W, float(Fx.CellHeight) / H));
    SlashMaterial->SetScalarParameterValue("Flip", bFlip ? 1.0f : 0.0f);
    SlashMaterial->SetScalarParameterValue("Fade", Fade);

    // These values serve the downward slash: centred on the feet sideways and 10 pixels below
    // them.
    double Forward = 0.0;
    double Up = -10.0;
    if (!bDown)
    {
        const std::vector<float>& Box = Data.SlashBox;
        const double Defaults[4] = {-4.0, -2.0, 42.0, 40.0};
        auto At = [&](size_t I) { return I < Box.size() ? double(Box[I]) : Defaults[I]; };
        // The box's x counts from the body's front edge and its y down from the body's top. The
        // defaults give (42 + 14) / 2 - 4 = 24 pixels ahead and 42 + 2 - 20 = 24 pixels up.
        Forward = (At(2) + Data.BodyWidth) / 2.0 + At(0);
        Up = Data.BodyHeight - At(1) - At(3) / 2.0;
    }
    const double U = Data.CmPerPixel;
    const FVector Centre = FootPosition + Right * ((bFlip ? -1.0 : 1.0) * Forward * U) + FVector(0.0, 0.0, 1.0) * (Up * U);
    // The slash gets 15 over TowardCamera and effect cards at least 25, which keeps them at
    // different depths.
    SlashCard->SetWorldTransform(
        MakeCardTransform(Centre, Right, Toward, CameraLocation, Fx.CellWidth * U, Fx.CellHeight * U, TowardCamera + 15.0));
}

// Ages, drifts and draws each running card, and frees those that have ended. The frame comes from
// the age before this step, so a new effect shows its first frame even after a long DeltaTime.
void UMorvekPlayerSprite::UpdateEffectCards(float DeltaTime, const FVector& Right, const FVector& Toward, const FVector& CameraLocation)
{
    const bool bVisible = Fade > 0.004f;
    // The fallback keeps the rounding below from dividing by zero.
    const double U = Data.CmPerPixel > 0.0f ? Data.CmPerPixel : 4.0;
    for (FMorvekSpriteFxCard& C : EffectCards)
    {
        if (C.EffectIndex < 0)
            continue;
        if (C.EffectIndex >= int32(Data.Effects.size()) || !C.Card || !C.Material)
        {
            C.EffectIndex = -1;
            continue;
        }
        const FMorvekSpriteFx& Fx = Data.Effects[size_t(C.EffectIndex)];
        const float A = C.Age;
        C.Age += DeltaTime;
        C.DrawLocation += C.DriftVelocity * double(DeltaTime);
        const int32 Frames = std::max(Fx.Frames, 1);
        // At 14 frames per second, an age of 0.5 s gives frame 7. A one-shot of 6 frames is over
        // by then; a loop wraps to frame 1. A negative rate counts as zero and holds frame 0.
        int32 Frame = int32(std::floor(A * std::max(Fx.Fps, 0.0f)));
        if (Fx.Loop)
            Frame %= Frames;
        // The 12-second limit also ends loops that nobody stops. A sprite faded out ends its
        // effects for good; they do not come back when it fades in again.
        if (Frame >= Frames || !bVisible || C.Age > 12.0f)
        {
            C.EffectIndex = -1;
            C.Card->SetVisibility(false);
            continue;
        }
        const float W = float(std::max(Fx.SheetWidth, 1));
        const float H = float(std::max(Fx.SheetHeight, 1));
        C.Material->SetVectorParameterValue("Frame", FLinearColor(float(Frame * Fx.CellWidth) / W, float(Fx.Row * Fx.CellHeight) / H,
                                                                  float(Fx.CellWidth) / W, float(Fx.CellHeight) / H));
        C.Material->SetScalarParameterValue("Fade", Fade);
        // X and Z snap to whole art pixels, Y does not: at 4 cm per pixel, 10.3 becomes 12.
        // DrawLocation keeps the exact value, so slow drift still adds up.
        const FVector Centre(std::floor(C.DrawLocation.X / U + 0.5) * U, C.DrawLocation.Y, std::floor(C.DrawLocation.Z / U + 0.5) * U);
        C.Card->SetWorldTransform(MakeCardTransform(Centre, Right, Toward, CameraLocation, Fx.CellWidth * U, Fx.CellHeight * U,
                                                    TowardCamera + 25.0 + C.DepthOffset));
        // Shown last, once frame and place are set, so a reused card does not appear with its
        // former picture.
        if (!C.Card->GetVisibleFlag())
            C.Card->SetVisibility(true);
    }
}
