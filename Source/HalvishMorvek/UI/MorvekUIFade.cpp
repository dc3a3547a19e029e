/*
 * Paints the flow's current transition over the whole screen. AddToViewport makes the widget and
 * hands it to the viewport; from then on OnPaint reads the transition afresh and either skips it,
 * dithers it on a pixel canvas or draws one plain box. The flow is held weakly, so an overlay that
 * outlives it paints nothing.
 */
#include "UI/MorvekUIFade.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekFadeDither.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Slate/SlateApplication.h"
#include "Slate/SlateBrush.h"
#include "Slate/SlateDrawElement.h"

SMorvekUIFade::SMorvekUIFade(UMorvekFlowSubsystem* InOwner) : Owner(InOwner) {}

std::shared_ptr<SWidget> SMorvekUIFade::AddToViewport(UMorvekFlowSubsystem* Flow)
{
    auto Fade = std::make_shared<SMorvekUIFade>(Flow);
    Fade->SetVisibility(EVisibility::HitTestInvisible);
    // Slate must already be initialised when this runs.
    FSlateApplication::Get().GetGameViewportWidgets().AddViewportWidgetContent(Fade, ZOrder);
    return Fade;
}

FVector2D SMorvekUIFade::ComputeDesiredSize(float) const
{
    return FVector2D(1920.0, 1080.0);
}

int32 SMorvekUIFade::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                             FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    UMorvekFlowSubsystem* Flow = Owner.Get();
    if (!Flow)
        return LayerId;
    const FMorvekFlowTransition& Fade = Flow->Transition;
    // A fade this faint would not be seen, so no element is spent on it.
    if (Fade.FadeAlpha <= 0.002f)
        return LayerId;

    const std::shared_ptr<FMorvekUIKit> Kit = Flow->GetUIKit();
    // The dither serves only the lifting half: while bTransitioning is set, or without a kit, the
    // plain box below is used.
    if (Fade.bDitherFadeIn && !Fade.bTransitioning && Kit && Kit->IsKitPresent())
    {
        FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
        FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), AllottedGeometry, 480, 270);
        const int32 Columns = Canvas.GetCellColumns();
        const int32 Rows = Canvas.GetCellRows();
        const float Alpha = Fade.FadeAlpha;
        Canvas.FillDithered(Fade.FadeColor, [&](int32 X, int32 Y) { return FMorvekFadeDither::Coverage(X, Y, Columns, Rows, Alpha); });
        return Painter.Layer;
    }

    // Static because the draw element is given the brush's address, which must stay valid after
    // this call returns.
    static const FSlateBrush White;
    FLinearColor Color = Fade.FadeColor;
    Color.A = FMorvekFadeDither::PlainAlpha(Fade.FadeAlpha);
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry.ToPaintGeometry(), &White, ESlateDrawEffect::None, Color);
    return LayerId + 1;
}
