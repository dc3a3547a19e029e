// The director's read-only queries of its screens and HUD, as the UI self-test reads them: rows by
// label, where an item or a slider point lies on the screen, what the selected row shows.
#include "UI/MorvekUIDirector.h"

#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIScreen.h"

#include "Core/Strings.h"
#include "Slate/Geometry.h"
#include "Slate/Widget.h"

namespace
{
bool ToScreen(const SMorvekUIScreen& Screen, const FVector2f& Local, FVector2D& Out)
{
    Out = FVector2D(Screen.GetCachedGeometry().LocalToAbsolute(Local));
    return true;
}
}

bool AMorvekUIDirector::IsHudVisible() const
{
    return Hud && Hud->GetVisibility() != EVisibility::Collapsed;
}

int32 AMorvekUIDirector::FindItemIndex(const FString& Label) const
{
    const FMorvekUIMenuPage* Page = Screen ? Screen->GetMenuPage() : nullptr;
    if (!Page)
        return INDEX_NONE;
    for (int32 I = 0; I < Page->Num(); ++I)
        if (Str::EqualsIgnoreCase(Page->Rows[size_t(I)].Label, Label))
            return I;
    return INDEX_NONE;
}

FString AMorvekUIDirector::GetSelectedRowLabel() const
{
    SMorvekUIScreen* S = ActiveScreen();
    if (!S)
        return FString();
    const FMorvekUIMenuPage* Page = S->GetMenuPage();
    if (Page && Page->IsValidRow(Page->Selected))
        return Page->Rows[size_t(Page->Selected)].GetShownLabel();
    return S->GetSelectedLabel();
}

bool AMorvekUIDirector::GetItemScreenPosition(int32 Index, FVector2D& Out) const
{
    const SMorvekUIScreen* S = ActiveScreen();
    return S && ToScreen(*S, S->GetItemPoint(Index, S->LastSize), Out);
}

bool AMorvekUIDirector::GetSliderScreenPoint(int32 Row, float Share, FVector2D& Out) const
{
    const FMorvekUIMenuPage* Page = Screen ? Screen->GetMenuPage() : nullptr;
    FVector2f Local;
    return Page && Page->GetSliderPoint(Row, Share, Local) && ToScreen(*Screen, Local, Out);
}
