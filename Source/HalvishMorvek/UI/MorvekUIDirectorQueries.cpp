// The director's read-only queries of its screens and HUD, as the UI self-test reads them: rows by
// label, where an item or a slider point lies on the screen, what the selected row shows.
#include "UI/MorvekUIDirector.h"

#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUIDialogue.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIScreen.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Slate/Geometry.h"
#include "Slate/Widget.h"

#include <algorithm>
#include <cmath>

namespace
{
// The constant true lets callers chain this as the last step of a && expression, after the tests
// that can fail.
bool ToScreen(const SMorvekUIScreen& Screen, const FVector2f& Local, FVector2D& Out)
{
    Out = FVector2D(Screen.GetCachedGeometry().LocalToAbsolute(Local));
    return true;
}
}

namespace
{
const SMorvekUIContractScreen* AsContract(const std::shared_ptr<SMorvekUIScreen>& Screen)
{
    // Gives null both when there is no screen and when it is of another type, so callers need a
    // single check.
    return dynamic_cast<const SMorvekUIContractScreen*>(Screen.get());
}
}

FString AMorvekUIDirector::GetContractLine() const
{
    const SMorvekUIContractScreen* C = AsContract(Contract);
    return C && C->Line.bActive ? C->Line.Text : FString();
}

FName AMorvekUIDirector::GetContractPhaseName() const
{
    return Contract ? Contract->GetPhaseName() : NAME_None;
}

int32 AMorvekUIDirector::GetContractTypedLetters() const
{
    const SMorvekUIContractScreen* C = AsContract(Contract);
    return C && C->Line.bActive ? C->Line.Typed : 0;
}

bool AMorvekUIDirector::GetBossBarRect(FBox2f& Out) const
{
    const auto* H = static_cast<const SMorvekUIHUD*>(Hud.get());
    // IsHudVisible also covers a missing HUD, so it has to be tested before H is read. On false,
    // Out is left untouched.
    if (!IsHudVisible() || !H->bBossBarShown)
        return false;
    // The bar's rectangle is stored unscaled. At a PaintScale of 3, a corner at (10, 4) comes out
    // as (30, 12).
    Out = FBox2f(H->BossBarRect.Min * H->PaintScale, H->BossBarRect.Max * H->PaintScale);
    return true;
}

bool AMorvekUIDirector::GetDialogueBoxRect(FBox2f& Out) const
{
    const auto* Box = static_cast<const SMorvekUIDialogue*>(DialogueBox.get());
    if (!Box || !Box->bBoxShown)
        return false;
    // The dialogue box takes its scale from its widget geometry, where the HUD query above uses
    // the HUD's own PaintScale.
    const float Scale = Box->GetCachedGeometry().Scale;
    Out = FBox2f(Box->BoxRect.Min * Scale, Box->BoxRect.Max * Scale);
    return true;
}

int32 AMorvekUIDirector::GetHitboxBodyOutlines() const
{
    const auto* H = static_cast<const SMorvekUIHUD*>(Hud.get());
    return H ? H->HitboxBodies : 0;
}

int32 AMorvekUIDirector::GetHitboxZoneOutlines() const
{
    const auto* H = static_cast<const SMorvekUIHUD*>(Hud.get());
    return H ? H->HitboxZones : 0;
}

int32 AMorvekUIDirector::GetHitboxPaintCount() const
{
    const auto* H = static_cast<const SMorvekUIHUD*>(Hud.get());
    return H ? H->HitboxSwordBoxes : 0;
}

bool AMorvekUIDirector::IsDialogueShowing() const
{
    const auto* Box = static_cast<const SMorvekUIDialogue*>(DialogueBox.get());
    return Box && Box->IsLineShowing(FPlatformTime::Seconds());
}

FString AMorvekUIDirector::GetDialogueSpeaker() const
{
    // IsDialogueShowing is true only when the box exists, so the pointer needs no further check
    // here or in the two queries below.
    return IsDialogueShowing() ? static_cast<const SMorvekUIDialogue*>(DialogueBox.get())->LineSpeaker : FString();
}

int32 AMorvekUIDirector::GetDialogueLength() const
{
    // Counts code points, not bytes, so an accented letter counts as one.
    return IsDialogueShowing() ? Str::CodePointCount(static_cast<const SMorvekUIDialogue*>(DialogueBox.get())->LineText) : 0;
}

int32 AMorvekUIDirector::GetDialogueTypedLetters() const
{
    if (!IsDialogueShowing())
        return 0;
    float Typed = 0.f, Rate = 0.f;
    static_cast<const SMorvekUIDialogue*>(DialogueBox.get())->GetTypedLetters(FPlatformTime::Seconds(), Typed, Rate);
    // A letter counts once it is fully typed: 7.9 gives 7. The clamp holds the count at the line's
    // length if the typing time runs on past the end.
    return std::clamp(int32(std::floor(Typed)), 0, GetDialogueLength());
}

bool AMorvekUIDirector::IsHudVisible() const
{
    return Hud && Hud->GetVisibility() != EVisibility::Collapsed;
}

int32 AMorvekUIDirector::FindItemIndex(const FString& Label) const
{
    // Only Screen is searched, not the contract screen, and a screen without a menu page gives
    // INDEX_NONE.
    const FMorvekUIMenuPage* Page = Screen ? Screen->GetMenuPage() : nullptr;
    if (!Page)
        return INDEX_NONE;
    // Case is ignored and the first match wins if two rows share a label. The row's Label is
    // compared, which may differ from the shown label that GetSelectedRowLabel returns.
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
    // A page with a valid selection gives its row's shown label; otherwise the screen's own answer
    // is used, which also serves screens without a menu page.
    if (Page && Page->IsValidRow(Page->Selected))
        return Page->Rows[size_t(Page->Selected)].GetShownLabel();
    return S->GetSelectedLabel();
}

bool AMorvekUIDirector::GetItemScreenPosition(int32 Index, FVector2D& Out) const
{
    const SMorvekUIScreen* S = ActiveScreen();
    // The point is worked out for the size in LastSize and then converted from the widget's space
    // to absolute coordinates. Index is passed on without a check here.
    return S && ToScreen(*S, S->GetItemPoint(Index, S->LastSize), Out);
}

bool AMorvekUIDirector::GetSliderScreenPoint(int32 Row, float Share, FVector2D& Out) const
{
    const FMorvekUIMenuPage* Page = Screen ? Screen->GetMenuPage() : nullptr;
    FVector2f Local;
    // The steps run left to right, so Local is filled by GetSliderPoint before ToScreen reads it,
    // and Out is written only if the page and the slider point both exist.
    return Page && Page->GetSliderPoint(Row, Share, Local) && ToScreen(*Screen, Local, Out);
}
