// The boss 2D test's data checks: the sprite files load, every animation they name exists, every
// attack row shows a picture all through its length, and every blow lands on a strike frame.

#include "SelfTests/MorvekBoss2DTestActor.h"

#include "SelfTests/FindFightBoss.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"

#include "Core/Strings.h"

#include <cmath>

namespace
{
// Keeps the order of first sight and the first spelling, as names that differ only in case count
// as the same.
void AddOnce(std::vector<FString>& List, const FString& Item)
{
    for (const FString& Have : List)
        if (Str::EqualsIgnoreCase(Have, Item))
            return;
    List.push_back(Item);
}
}

FString AMorvekBoss2DTestActor::SheetNameFor(const FString& AttackID)
{
    const FMorvekBossSpriteAttack* Entry = FindBossSpriteAttack(AttackID);
    if (!Entry)
        return "fallback";
    return Entry->Source.empty() ? FString("own") : Entry->Source;
}

bool AMorvekBoss2DTestActor::IsBlow(const FAttackHit& Hit)
{
    // The shape matters only for a hit without a weapon: such a hit counts as a blow when it is a
    // "Ring" or a "Fan" in any case, and a feint is out even if it carries a weapon.
    return !Hit.Feint && (!Hit.Weapon.empty() || Str::EqualsIgnoreCase(Hit.Shape, "Ring") || Str::EqualsIgnoreCase(Hit.Shape, "Fan"));
}

bool AMorvekBoss2DTestActor::IsDrawnPick(bool bPicked, const FMorvekBossSpriteChoice& Choice)
{
    if (!bPicked || !Choice.Anim)
        return false;
    const std::vector<FMorvekBossSpriteCell>& Cells = Choice.Anim->Cells;
    if (Choice.Frame < 0 || Choice.Frame >= int32(Cells.size()))
        return false;
    // With pages 3, -1, 3 a pick of frame 1 is a hole and fails below; with -1 in every cell the
    // same pick passes.
    if (Cells[size_t(Choice.Frame)].Page >= 0)
        return true;
    // An animation none of whose cells has a page is drawn by other means (its props).
    for (const FMorvekBossSpriteCell& Cell : Cells)
        if (Cell.Page >= 0)
            return false;
    return true;
}

void AMorvekBoss2DTestActor::ResolveBlowRow(const FAttackTiming& Row, float HitSeconds, const std::vector<FAttackTiming>& Rows,
                                            FAttackTiming& OutRow, float& OutSeconds, float& OutTotal)
{
    // Walks from the last part backwards, so with parts starting at 0 and 2.5 s a hit at 3.1 s
    // falls to the second, at 0.6 s of its own time. This relies on Segments being in order of
    // start. A part that is not in Rows is passed over and an earlier one tried.
    for (auto It = Row.Segments.rbegin(); It != Row.Segments.rend(); ++It)
    {
        if (It->StartSeconds > HitSeconds)
            continue;
        const FAttackTiming* Part = UMorvekAttackData::FindSequencePart(Rows, It->AttackID);
        if (!Part)
            continue;
        OutRow = *Part;
        OutSeconds = HitSeconds - It->StartSeconds;
        OutTotal = GetAttackTotalSeconds(*Part);
        return;
    }
    // Reached by a row without parts, and by one where no part fits; the row's own clock then
    // applies unchanged.
    OutRow = Row;
    OutSeconds = HitSeconds;
    OutTotal = GetAttackTotalSeconds(Row);
}

void AMorvekBoss2DTestActor::RunDataChecks()
{
    // Comes first, since the cache and the lookups by name below read what it loads.
    LoadBossSpriteData();
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    Check(Cache.bValid, "data: boss_sprite.json and boss_sprite_frames.json load");
    if (!Cache.bValid)
        return;

    std::vector<FString> Missing;
    // An entry such as "key:animation" is listed once, however many steps of that attack use the
    // animation.
    for (const auto& [Key, Attack] : Cache.Data.Attacks)
        for (const FMorvekBossSpriteStep& S : Attack.Steps)
            if (!FindBossSpriteAnim(S.Anim))
                AddOnce(Missing, Key + ":" + S.Anim);
    for (const auto& [Key, Name] : Cache.Data.Base)
        if (!FindBossSpriteAnim(Name))
            AddOnce(Missing, "base:" + Name);
    Check(Missing.empty(), Printf("data: every animation the map names exists%s%s", Missing.empty() ? "" : ", missing ",
                                  Str::Join(Missing, " ").c_str()));

    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    AMorvekBoss* Boss = FindFightBoss(this);
    const UMorvekBossSprite* Sprite = Boss ? Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass())) : nullptr;
    if (!Data || !Sprite)
    {
        Check(false, "data: attack rows");
        return;
    }
    Data->EnsureLoaded();
    // A copy: a pick may not reload the table, but nothing here should lean on that.
    const std::vector<FAttackTiming> Rows = Data->GetAttacks();
    std::vector<FString> Cloud, Own, Fallback;
    for (const FAttackTiming& Row : Rows)
    {
        const FString Sheet = SheetNameFor(Row.AttackID);
        if (Str::StartsWith(Sheet, "cloud", true))
            Cloud.push_back(Row.AttackID + (Sheet == "cloud3d" ? "(3d-map)" : ""));
        else
            (Sheet == "fallback" ? Fallback : Own).push_back(Row.AttackID);

        const float D = GetAttackTotalSeconds(Row);
        FString Gap;
        // Takes 61 samples with both ends included, so a 3 s row is looked at every 0.05 s and a
        // shorter gap can fall between two samples. The first gap ends the loop, which leaves one
        // verdict per row.
        for (int32 I = 0; I <= 60; ++I)
        {
            const float Time = float(I) * D / 60.0f;
            FMorvekBossSpriteChoice Choice;
            const bool bPicked = Sprite->PickAttackFrame(Row, Time, D, Choice, -1.0f);
            if (!IsDrawnPick(bPicked, Choice))
            {
                Gap = Printf(" (nothing at %.2f s)", Time);
                break;
            }
        }
        Check(Gap.empty(), Printf("map %s (%s): a picture all through its %.2f s%s", Row.AttackID.c_str(), Sheet.c_str(), D, Gap.c_str()));

        int32 Blows = 0;
        std::vector<FString> Problems;
        for (size_t I = 0; I < Row.Hits.size(); ++I)
        {
            const FAttackHit& Hit = Row.Hits[I];
            if (!IsBlow(Hit))
                continue;
            ++Blows;
            const float H = Hit.TimeSeconds;
            FAttackTiming PickRow;
            float PickSeconds = H, PickTotal = D;
            // For a sequence, the sprite is asked about the part that is playing, with that part's
            // time and total, not those of the whole row.
            ResolveBlowRow(Row, H, Rows, PickRow, PickSeconds, PickTotal);
            FMorvekBossSpriteChoice Choice;
            // The extra millisecond puts the question just past the blow, so rounding cannot
            // select the frame before the strike.
            const bool bPicked = Sprite->PickAttackFrame(PickRow, PickSeconds + 0.001f, PickTotal, Choice, -1.0f);
            // Both times are on the clock of the resolved row: a hit at 3.1 s in a part that
            // starts at 2.5 s needs a strike within 0.02 s of 0.6.
            const bool bGood = bPicked && Choice.bOnStrikeFrame && std::abs(Choice.StrikeSeconds - PickSeconds) < 0.02f;
            if (!bGood)
                Problems.push_back(Printf("hit%d@%.2f shows %s %d%s", int32(I), H, bPicked && Choice.Anim ? Choice.Anim->Name.c_str() : "none",
                                          Choice.Frame,
                                          Choice.StrikeSeconds >= 0.0f ? Printf(" (strike at %.2f)", Choice.StrikeSeconds).c_str() : ""));
        }
        // Rows without blows add no verdict, so the total of checks changes with the attack data.
        if (Blows > 0)
            Check(Problems.empty(), Printf("map %s: all %d blows of hers land on a strike frame%s%s", Row.AttackID.c_str(), Blows,
                                           Problems.empty() ? "" : ": ", Str::Join(Problems, "; ").c_str()));
    }
    Note(Printf("INFO  from the cloud map (%d): %s", int32(Cloud.size()), Str::Join(Cloud, " ").c_str()));
    Note(Printf("INFO  own map from the web attacks (%d): %s", int32(Own.size()), Str::Join(Own, " ").c_str()));
    Note(Printf("INFO  fallback (%d): %s", int32(Fallback.size()), Str::Join(Fallback, " ").c_str()));
}
