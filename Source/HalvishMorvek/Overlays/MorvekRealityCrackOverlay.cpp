/*
 * Paints the subsystem's crack lines from its current growth and fade, keeping no animation state
 * of its own. Each paint turns the growth into a visible part of every line, scales that part to
 * the widget and strokes it three times, from the widest to the narrowest. When nothing is to be
 * drawn, the incoming layer goes back unchanged.
 */
#include "Overlays/MorvekRealityCrackOverlay.h"

#include "Overlays/MorvekRealityCrack.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Math/MathUtility.h"
#include "Slate/Geometry.h"

SMorvekRealityCrackOverlay::SMorvekRealityCrackOverlay(UMorvekRealityCrack* InOwner) : Owner(InOwner) {}

int32 SMorvekRealityCrackOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                          FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    // The weak pointer is resolved on each paint, so an overlay that outlives its subsystem draws
    // nothing.
    const UMorvekRealityCrack* Crack = Owner.Get();
    if (!Crack || !Crack->bDrawLines || !Crack->IsShowing())
        return LayerId;
    const float Fade = Crack->GetFade();
    if (Fade <= 0.002f)
        return LayerId;
    const float Growth = Crack->GetGrowth();
    // Height scales both axes, because x already carries the aspect: at 1080 rows an x of 1.778
    // lands near pixel 1920.
    const float H = float(AllottedGeometry.GetLocalSize().Y);

    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId, 1.0f, FVector2f::ZeroVector);
    std::vector<FVector2f> Points;
    for (const FMorvekCrackLine& Line : Crack->Lines)
    {
        const int32 N = int32(Line.Points.size());
        if (N < 2)
            continue;
        // Maps the growth left after the delay to 0..1, so delayed lines grow faster and still
        // finish with the others. Growth 0.675 with Delay 0.35 gives 0.5. The 0.05 floor avoids
        // dividing by zero at a delay of 1.
        const float T = FMath::Clamp((Growth - Line.Delay) / std::max(1.0f - Line.Delay, 0.05f), 0.0f, 1.0f);
        if (T <= 0.0f)
            continue;
        // The grown part: whole points up to K, then the point part-way along the next segment.
        const float K = float(N - 1) * T;
        // With 7 points and T at 0.6, K is 3.6: points 0 to 3 are drawn whole, then 0.6 of the way
        // to point 4. At T = 1 Whole is the last index and no partial point follows.
        const int32 Whole = std::min(int32(K), N - 1);
        Points.clear();
        for (int32 I = 0; I <= Whole; ++I)
            Points.push_back(FVector2f(Line.Points[size_t(I)].X * H, Line.Points[size_t(I)].Y * H));
        const float Part = K - float(Whole);
        if (Whole < N - 1 && Part > 0.0f)
        {
            const FVector2f& From = Line.Points[size_t(Whole)];
            const FVector2f& To = Line.Points[size_t(Whole + 1)];
            Points.push_back(FVector2f((From.X + (To.X - From.X) * Part) * H, (From.Y + (To.Y - From.Y) * Part) * H));
        }
        const float U = H * Line.Width / 1080.0f;
        Painter.DrawPolyline(Points, FLinearColor(0.72f, 0.55f, 1.0f, 0.35f * Fade), 3.2f * U);
        Painter.DrawPolyline(Points, FLinearColor(0.03f, 0.01f, 0.08f, 0.85f * Fade), 1.6f * U);
        // Moves the points in place, up and to the left, so this must follow the two strokes that
        // need the true positions.
        for (FVector2f& P : Points)
            P = FVector2f(P.X - 0.3f * U, P.Y - 0.4f * U);
        Painter.DrawPolyline(Points, FLinearColor(0.95f, 0.93f, 1.0f, 0.95f * Fade), std::max(0.6f * U, 1.0f));
    }
    return Painter.Layer;
}
