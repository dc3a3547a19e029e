/*
 * Answers questions about scene names from an order list that the caller passes in and a few fixed
 * names; it keeps no state of its own. Most of the rules rest on IndexOf and treat INDEX_NONE as a
 * valid answer, so scenes outside the order need no special handling by callers.
 */
#include "Flow/MorvekSceneOrder.h"

namespace
{
const FName NameTitle("Title");
const FName NameSaveSlots("SaveSlots");
const FName NameIntro("Intro");
const FName NameBoss("Boss");
const FName NameEnding("Ending");
}

std::vector<FName> FMorvekSceneOrder::MakeDefault()
{
    return {"Title", "Intro", "Prologue", "Dream", "Void", "Breakout", "Boss", "Credits", "Ending"};
}

bool FMorvekSceneOrder::IsMenuScene(FName Scene)
{
    return Scene == NameTitle || Scene == NameSaveSlots || Scene == NameIntro || Scene == NameEnding;
}

int32 FMorvekSceneOrder::IndexOf(const std::vector<FName>& Order, FName Scene)
{
    for (size_t I = 0; I < Order.size(); ++I)
        if (Order[I] == Scene)
            return int32(I);
    return INDEX_NONE;
}

FName FMorvekSceneOrder::FirstSceneAfterTitle(const std::vector<FName>& Order)
{
    const int32 Title = IndexOf(Order, NameTitle);
    const size_t First = Title == INDEX_NONE ? 0 : size_t(Title + 1);
    return First < Order.size() ? Order[First] : NAME_None;
}

FName FMorvekSceneOrder::NextScene(const std::vector<FName>& Order, FName Current)
{
    const int32 Index = IndexOf(Order, Current);
    if (Index == INDEX_NONE || size_t(Index + 1) >= Order.size())
        return NameTitle;
    return Order[size_t(Index + 1)];
}

bool FMorvekSceneOrder::IsResumable(const std::vector<FName>& Order, FName Scene)
{
    const int32 Index = IndexOf(Order, Scene);
    const int32 Title = IndexOf(Order, NameTitle);
    const int32 Boss = IndexOf(Order, NameBoss);
    // In the default order Title is 0 and Boss is 6, so Intro (1) to Boss (6) pass. Without Title
    // the lower test compares with INDEX_NONE, which lies below every real index, and without Boss
    // there is no upper limit.
    return Index != INDEX_NONE && Index > Title && (Boss == INDEX_NONE || Index <= Boss);
}

FString FMorvekSceneOrder::AdvanceFurthest(const std::vector<FName>& Order, const FString& Furthest, FName Scene)
{
    if (!IsResumable(Order, Scene))
        return Furthest;
    const int32 Held = Furthest.empty() ? INDEX_NONE : IndexOf(Order, FName(Furthest));
    // With Dream (3) held, entering Intro (1) keeps Dream and entering Void (4) stores Void.
    if (Held == INDEX_NONE || Held < IndexOf(Order, Scene))
        return Scene.ToString();
    return Furthest;
}

bool FMorvekSceneOrder::IsInPlaceSwap(FName Current, FName Scene)
{
    // Entering the same scene again is not a swap, so a restart goes through a travel.
    if (Scene == Current)
        return false;
    if (Scene == NameEnding)
        return true;
    auto IsFrontMenu = [](FName S) { return S == NameTitle || S == NameSaveSlots || S == NameIntro; };
    // Ending is no front menu: entering it swaps in place, but leaving it for Title travels.
    return IsFrontMenu(Scene) && IsFrontMenu(Current);
}
