// FMorvekOverlayPaint: the ribbon knots. Each knot is eight closed bands on the unit sphere of
// four-dimensional space, turned in three planes, projected from the fourth axis, viewed in
// perspective and drawn additively, once plain and once with the ribbon picture along the bands.
#include "Overlays/MorvekOverlayPaint.h"

#include "Overlays/MorvekOverlayImage.h"
#include "Overlays/MorvekOverlayPainter.h"

#include "Framework/EngineGlobals.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
struct FStrand
{
    float Torus;   // the band's two circles have radii cos(Torus) and sin(Torus)
    float Phase;
    float Width;
};

constexpr FStrand Strands[8] = {{0.5f, 0.0f, 0.85f},   {0.5f, 2.3f, 0.34f},   {0.5f, 4.0f, 0.7f},
                                {0.785f, 0.9f, 0.95f}, {0.785f, 3.0f, 0.38f}, {0.785f, 4.7f, 0.75f},
                                {1.07f, 1.6f, 0.8f},   {1.07f, 3.9f, 0.9f}};

// One value per point across a band, j = 0..6.
constexpr float RailMask[7] = {1.f, 1.f, 0.f, 0.f, 0.f, 1.f, 1.f};
constexpr float WhiteGain[7] = {0.f, 0.56f, 0.15f, 0.09f, 0.15f, 0.56f, 0.f};
constexpr float PictureGain[7] = {0.f, 0.5f, 0.62f, 0.62f, 0.62f, 0.5f, 0.f};
constexpr float WidthFactor[7] = {-0.57f, -0.5f, -0.42f, 0.f, 0.42f, 0.5f, 0.57f};

constexpr FLinearColor CoreColour(0.5f, 0.3f, 0.95f, 1.f);
constexpr FLinearColor RimColour(0.86f, 0.82f, 1.f, 1.f);

constexpr int32 Rows = 65;   // row 64 repeats row 0, closing the band
constexpr int32 Across = 7;
constexpr int32 PointsPerStrand = Rows * Across;

const FVector2f WhiteUV(0.5f, 0.5f);

int64 LastRibbonFrame = -1;

float SmoothCubic(float X)
{
    X = FMath::Clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}
}

bool FMorvekOverlayPaint::RibbonsPaintedThisFrame()
{
    return int64(GFrameCounter) == LastRibbonFrame;
}

void FMorvekOverlayPaint::PaintRibbons(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture, float Size,
                                       float Brightness, float Time, float Wiggle)
{
    if (!(Size > 0.f) || !(Brightness > MinVisibleAlpha))
        return;
    LastRibbonFrame = int64(GFrameCounter);
    const float S = FMath::Min(Size, 1.6f);
    const float Bright = FMath::Min(Brightness, 1.f);
    const float E = FMath::Clamp(Wiggle, 0.f, 2.f);
    const float T = Time;
    const float W = Painter.Size.X;
    const float H = Painter.Size.Y;
    const bool bPicture = Picture && Picture->HasTexture();

    // Kept between frames so a steady frame allocates nothing (game thread only).
    static std::vector<FSlateVertex> WhitePass;
    static std::vector<FSlateVertex> PicturePass;
    static std::vector<uint32> Indices;
    WhitePass.clear();
    PicturePass.clear();
    Indices.clear();
    WhitePass.reserve(7280);
    if (bPicture)
        PicturePass.reserve(7280);
    Indices.reserve(36864);

    std::array<FVector2f, PointsPerStrand> Screen;
    std::array<float, PointsPerStrand> Alpha;
    std::array<int32, PointsPerStrand> VertexOf;

    for (int32 Knot = 0; Knot < 4; ++Knot)
    {
        const float Hk = float(Knot);
        const float Qk = float(Knot) - 1.5f;
        const float Mu = 0.22f * E * std::sin((0.319f * Qk + 2.9f) * T + 6.51f * Hk) + (0.055f * Qk + 0.5f) * T + 0.95f * Hk;
        const float Nu = 0.2f * E * std::sin((0.407f * Qk + 3.7f) * T + 9.03f * Hk) + (0.0363f * Qk + 0.33f) * T +
            0.627f * Hk + 1.1f;
        const float Kappa = 0.18f * E * std::sin((0.506f * Qk + 4.6f) * T + 8.74f * Hk) +
            0.6f * std::sin((0.0231f * Qk + 0.21f) * T + 1.399f * Hk);
        const float Sigma = (0.0042f * E * std::sin((0.583f * Qk + 5.3f) * T + 11.07f * Hk) +
                             0.0056f * std::sin((0.088f * Qk + 0.8f) * T + 1.52f * Hk) + 0.14f) *
            S * H;
        const float Phi1 = (0.143f * Qk + 1.3f) * T + 2.47f * Hk;
        const float Phi2 = (0.66f * Qk + 6.f) * T + 11.4f * Hk;
        const float Phi3 = (0.77f * Qk + 7.f) * T + 13.3f * Hk;
        const bool bMirrorX = Knot == 1 || Knot == 3;
        const bool bMirrorY = Knot == 2 || Knot == 3;
        const float CMu = std::cos(Mu), SMu = std::sin(Mu);
        const float CNu = std::cos(Nu), SNu = std::sin(Nu);
        const float CKappa = std::cos(Kappa), SKappa = std::sin(Kappa);

        for (int32 K = 0; K < 8; ++K)
        {
            const FStrand& Strand = Strands[K];
            const float CA = std::cos(Strand.Torus), SA = std::sin(Strand.Torus);
            const float Kf = float(K);
            for (int32 I = 0; I < Rows; ++I)
            {
                const float U = float(I % 64) * std::numbers::pi_v<float> / 32.f;
                const float W1 = E * std::sin(5.f * U + Phi2 + 1.7f * Kf);
                const float W2 = std::sin(3.f * U + Phi1 + Kf);
                const float W3 = std::sin(3.f * U - Phi3 + 2.f * Kf);
                const float D = Strand.Phase + U + 0.1f * E * W3;
                const float HalfE = Strand.Width * (0.42f + 0.126f * W1 + 0.0588f * W2);
                const float HalfI = Strand.Width * (0.5f + 0.15f * W1 + 0.07f * W2);
                const float HalfK = Strand.Width * (0.57f + 0.171f * W1 + 0.0798f * W2);
                const float Psi[Across] = {D - HalfK, D - HalfI, D - HalfE, D, D + HalfE, D + HalfI, D + HalfK};
                const float CU = std::cos(U), SU = std::sin(U);
                for (int32 J = 0; J < Across; ++J)
                {
                    const float X0 = CA * CU, X1 = CA * SU;
                    const float X2 = SA * std::cos(Psi[J]), X3 = SA * std::sin(Psi[J]);
                    const float A = X0 * CMu - X3 * SMu;
                    const float B = X3 * CMu + X0 * SMu;
                    const float Y = X1 * CNu - X2 * SNu;
                    const float Z = X2 * CNu + X1 * SNu;
                    const float V = Z * CKappa - B * SKappa;
                    const float Q = Z * SKappa + B * CKappa;
                    const float P = 1.f / FMath::Max(1.f - Q, 0.05f);
                    float Px = Y * P, Py = A * P, Pz = V * P;
                    const float R = std::sqrt(Px * Px + Py * Py + Pz * Pz);
                    const float Fade = (1.f - SmoothCubic((R - 1.9f) / 1.5f)) * (0.34f + 0.66f * SmoothCubic(R / 1.3f));
                    if (R > 3.6f)
                    {
                        const float Shrink = 3.6f / R;
                        Px *= Shrink;
                        Py *= Shrink;
                        Pz *= Shrink;
                    }
                    const float Depth = 0.813f * Px + 0.582f * Pz;
                    const float G = 9.f / FMath::Max(9.f - Depth, 2.f);
                    float SX = (1.3f * Py * G + 0.35f) * Sigma;
                    float SY = ((0.582f * Px - 0.813f * Pz) * G + 0.35f) * Sigma;
                    if (bMirrorX)
                        SX = W - SX;
                    if (bMirrorY)
                        SY = H - SY;
                    const int32 M = Across * I + J;
                    Screen[size_t(M)] = FVector2f(SX, SY);
                    Alpha[size_t(M)] = FMath::Clamp(0.16f * Depth + 0.6f, 0.2f, 1.f) * Fade * Bright;
                    VertexOf[size_t(M)] = -1;
                }
            }

            const auto VertexFor = [&](int32 M) -> uint32 {
                if (VertexOf[size_t(M)] >= 0)
                    return uint32(VertexOf[size_t(M)]);
                const int32 J = M % Across;
                const int32 I = M / Across;
                VertexOf[size_t(M)] = int32(WhitePass.size());
                const FLinearColor Band = CoreColour + (RimColour - CoreColour) * RailMask[J];
                const float WhiteV = FMath::Clamp(Alpha[size_t(M)] * WhiteGain[J], 0.f, 1.f);
                const FSlateVertex& White = WhitePass.emplace_back(Painter.MakeVertex(
                    Screen[size_t(M)], WhiteUV,
                    FColor(FLinearColor::LinearToSRGBByte(Band.R * WhiteV), FLinearColor::LinearToSRGBByte(Band.G * WhiteV),
                           FLinearColor::LinearToSRGBByte(Band.B * WhiteV), 0)));
                if (bPicture)
                {
                    const float PictureV = FMath::Clamp(Alpha[size_t(M)] * PictureGain[J], 0.f, 1.f);
                    const float Along = FMath::Frac(0.13f * Kf + float(I) / 64.f);
                    float TU = 0.03f + 0.36f * (1.f - FMath::Abs(1.f - 2.f * Along));
                    float TV = 0.5f * FMath::Clamp(0.14f + 0.1f * Kf + 0.2f * WidthFactor[J], 0.f, 1.f);
                    if (bMirrorX)
                        TU = 1.f - TU;
                    if (bMirrorY)
                        TV = 1.f - TV;
                    // Same place as the white vertex: only its texture point and colour differ.
                    FSlateVertex& Textured = PicturePass.emplace_back(White);
                    Textured.TexCoords[0] = TU;
                    Textured.TexCoords[1] = TV;
                    const uint8 Grey = FLinearColor::LinearToSRGBByte(PictureV);
                    Textured.Color = FColor(Grey, Grey, Grey, 0);
                }
                return uint32(VertexOf[size_t(M)]);
            };

            for (int32 I = 0; I < Rows - 1; ++I)
            {
                for (int32 J = 1; J < Across; ++J)
                {
                    const int32 M = Across * I + J - 1;
                    const int32 Corners[4] = {M, M + 1, M + Across, M + Across + 1};
                    float MaxAlpha = 0.f;
                    bool bAllLeft = true, bAllRight = true, bAllAbove = true, bAllBelow = true;
                    for (const int32 C : Corners)
                    {
                        MaxAlpha = FMath::Max(MaxAlpha, Alpha[size_t(C)]);
                        const FVector2f& P = Screen[size_t(C)];
                        bAllLeft = bAllLeft && P.X < 0.f;
                        bAllRight = bAllRight && P.X > W;
                        bAllAbove = bAllAbove && P.Y < 0.f;
                        bAllBelow = bAllBelow && P.Y > H;
                    }
                    if (MaxAlpha < 0.004f || bAllLeft || bAllRight || bAllAbove || bAllBelow)
                        continue;
                    const uint32 V0 = VertexFor(M);
                    const uint32 V1 = VertexFor(M + 1);
                    const uint32 V7 = VertexFor(M + Across);
                    const uint32 V8 = VertexFor(M + Across + 1);
                    Indices.insert(Indices.end(), {V0, V7, V8, V0, V8, V1});
                }
            }
        }
    }

    Painter.DrawVertices(WhiteBrush(), WhitePass, Indices, true, false);
    if (bPicture)
        Painter.DrawVertices(Picture->GetBrush(), PicturePass, Indices, true, false);
}
