#include "UI/MorvekUIIntroScreen.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPainter.h"

#include "Core/Strings.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

void SMorvekUIIntroScreen::Accept()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    if (bAccepted || GetAge() < MinAcceptSeconds || !F || F->IsTransitioning())
        return;
    bAccepted = true;
    PlayUISound(FName("ui_menu_select"));
    F->CompleteScene();
}

void SMorvekUIIntroScreen::UpdateScreen()
{
    if (!bMusicStarted && GetAge() >= 0.55f)
    {
        bMusicStarted = true;
        const UObject* World = GEngine ? GEngine->GetWorld() : nullptr;
        if (UMorvekAudio* Audio = World ? UMorvekAudio::Get(World) : nullptr)
        {
            Audio->StopLoop(FName("music_title_loop"), 2.5f);
            Audio->PlayCue(World, FName("motif_three_note_boss"));
        }
    }
    if (GetAge() >= AutoAdvanceSeconds)
        Accept();
}

FString SMorvekUIIntroScreen::GetRecordName() const
{
    const UMorvekFlowSubsystem* F = Flow.Get();
    const UMorvekFlowSlotSave* Record = F ? F->GetActiveSlotRecord() : nullptr;
    return Record && !Record->RecordName.empty() ? Record->RecordName : FString("THE NAMELESS");
}

void SMorvekUIIntroScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    const float A = float(Now - ShownAt);
    const float W = Size.X, H = Size.Y;
    Painter.DrawNightBackdrop(Size);
    Painter.DrawEdgeFade(Size, FMorvekUIPainter::HexColor(0x07050C, 0.92f), 0.26f * H);
    const float Base = Painter.Opacity;
    float X = std::clamp(2.5f * A, 0.f, 1.f);
    Painter.Opacity = Base * X * X * (3.f - 2.f * X);
    Painter.DrawTintedText(GetRecordName(), FMorvekUIPainter::GameFont(40.f, 160), FVector2f(W * 0.5f, H * 0.5f - 20.f),
                           FMorvekUIPainter::HexColor(0xECEEF6), 0.5f, 0.5f);
    X = std::clamp(1.25f * A, 0.f, 1.f);
    Painter.DrawOrnamentRule(FVector2f(W * 0.5f, H * 0.5f + 20.f), 180.f * X * X * (3.f - 2.f * X), FMorvekUIPainter::HexColor(0xD8B161, 0.9f), 1.f);
    const int32 Dots = int32(std::floor(2.5f * A)) % 3 + 1;
    Painter.DrawTintedText("Loading" + FString(size_t(Dots), '.'), FMorvekUIPainter::EngineFont(18.f, FName("Italic"), 60),
                           FVector2f(W * 0.5f, H * 0.5f + 52.f), FMorvekUIPainter::HexColor(0xA29FB8), 0.5f, 0.5f);
    Painter.Opacity = Base;
}
