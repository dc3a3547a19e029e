/*
 * Paints the wake darkness on a canvas of 384 by 216 art pixels. A paint reads strength and
 * progress from the signs actor, projects the pawn and the sign through the cached camera view,
 * and turns both points into canvas pixels around which the black stays open. Without an owner, a
 * pawn, a camera or a valid projection it draws nothing and returns the layer it was given.
 */
#include "Dream/MorvekDreamWakeOverlay.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamSigns.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Scenes/MorvekGameViewport.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Framework/Pawn.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Render/SceneView.h"
#include "Render/ViewMatrices.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <cmath>

SMorvekDreamWakeOverlay::SMorvekDreamWakeOverlay(AMorvekDreamSigns* InOwner) : Owner(InOwner) {}

FVector2D SMorvekDreamWakeOverlay::ComputeDesiredSize(float) const
{
    return FVector2D(1920.0, 1080.0);
}

int32 SMorvekDreamWakeOverlay::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                       FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    // The owner is held weakly, so the widget may outlive the actor and then paints nothing.
    const AMorvekDreamSigns* Signs = Owner.Get();
    if (!Signs || Signs->WakeStrength <= 0.004f)
        return LayerId;
    UWorld* World = Signs->GetWorld();
    UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(Signs);
    const APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const APawn* Pawn = PC ? PC->GetPawn() : nullptr;
    const APlayerCameraManager* Manager = PC ? PC->GetPlayerCameraManager() : nullptr;
    const std::shared_ptr<FMorvekUIKit> Kit = Flow ? Flow->GetUIKit() : nullptr;
    if (!Flow || !Pawn || !Manager)
        return LayerId;

    const FVector P = Pawn->GetActorLocation(), O = GetDreamOrigin();
    FVector Q = P;
    double M = 0.0;
    // The sign is taken at the pawn's depth: PositionPx (100, 50) lies 400 cm along X from the
    // origin and 200 cm below it. Without such a sign Q stays on the pawn and M is 0, so the
    // second hole lies inside the first and changes nothing.
    for (const FMorvekDreamSign& S : Signs->Signs)
        if (S.bShowAlways)
        {
            Q = FVector(S.PositionPx.X * 4.0 + O.X, P.Y, O.Z - S.PositionPx.Y * 4.0);
            M = std::max(S.WidthPx, S.HeightPx) / 2.0;
            break;
        }
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    if (Size.X <= 1 || Size.Y <= 1)
        return LayerId;
    const FSceneView View = Manager->GetCameraCachePOV().ToSceneView();
    const FViewMatrices Matrices = ViewMatrices::Compute(View, Size.X, Size.Y);
    FVector2D SP, SQ;
    if (!ViewMatrices::ProjectWorldToScreen(Matrices, Size.X, Size.Y, P, SP) ||
        !ViewMatrices::ProjectWorldToScreen(Matrices, Size.X, Size.Y, Q, SQ))
        return LayerId;

    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), AllottedGeometry, 384, 216);
    const double Scale = std::max(double(AllottedGeometry.Scale), 0.01);
    const double Unit = std::max(double(Canvas.UnitsPerArtPixel), 0.001);
    // From viewport pixels to art pixels: with Scale 2, Unit 5 and origin 0, 1000 becomes 500
    // local units, then 100.
    const auto ToCanvas = [&](const FVector2D& S) {
        return FVector2D((S.X / Scale - Canvas.LocalOriginX) / Unit, (S.Y / Scale - Canvas.LocalOriginY) / Unit);
    };
    const FVector2D A = ToCanvas(SP), B = ToCanvas(SQ);
    const double Gp = std::clamp(double(Signs->WakeProgress), 0.0, 1.0);
    // The holes open slowly at first: progress 0.5 gives G 0.5, Grow 130 and R1 152. At 1, R1 is
    // 542, wider than the canvas diagonal of about 441, so a pawn on screen leaves no black.
    const double G = Gp * Gp * (3.0 - 2.0 * Gp), Grow = 520.0 * G * G;
    const double R1 = 22.0 + Grow, Outer1 = 52.0 + 1.15 * Grow;
    const double R2 = M + 8.0 + Grow, Outer2 = R2 + 26.0 + 0.15 * Grow;
    const float Strength = Signs->WakeStrength;
    const auto Hole = [](double X, double Y, const FVector2D& C, double Inner, double OuterR) {
        const double D = std::clamp((std::hypot(X - C.X, Y - C.Y) - Inner) / std::max(OuterR - Inner, 1.0), 0.0, 1.0);
        return D * D * (3.0 - 2.0 * D);
    };
    Canvas.FillDithered(FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), [&](int32 I, int32 J) {
        // The sample point is the middle of a cell two art pixels wide, so I = 10 gives X = 21.
        // Taking the smaller value keeps a point clear when either hole is open there.
        const double X = 2.0 * I + 1.0, Y = 2.0 * J + 1.0;
        return float(Strength * std::min(Hole(X, Y, A, R1, Outer1), Hole(X, Y, B, R2, Outer2)));
    });
    return Painter.Layer;
}
