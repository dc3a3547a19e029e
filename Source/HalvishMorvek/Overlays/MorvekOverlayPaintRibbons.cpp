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
// A band is a strip on a torus: its points are (cos(Torus) cos u, cos(Torus) sin u, sin(Torus) cos
// p, sin(Torus) sin p), which have length 1 for any Torus. Phase shifts p, and Width scales the
// half widths, which are angles.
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
// Zero at both outer points lets the light fade out across the edge cells; the 0.56 at j = 1 and 5
// draws two bright rails.
constexpr float WhiteGain[7] = {0.f, 0.56f, 0.15f, 0.09f, 0.15f, 0.56f, 0.f};
constexpr float PictureGain[7] = {0.f, 0.5f, 0.62f, 0.62f, 0.62f, 0.5f, 0.f};
// The same 0.42, 0.5 and 0.57 as in HalfE, HalfI and HalfK, so the picture follows the points'
// spacing; change them together.
constexpr float WidthFactor[7] = {-0.57f, -0.5f, -0.42f, 0.f, 0.42f, 0.5f, 0.57f};

constexpr FLinearColor CoreColour(0.5f, 0.3f, 0.95f, 1.f);
constexpr FLinearColor RimColour(0.86f, 0.82f, 1.f, 1.f);

constexpr int32 Rows = 65;   // row 64 repeats row 0, closing the band
constexpr int32 Across = 7;
constexpr int32 PointsPerStrand = Rows * Across;

const FVector2f WhiteUV(0.5f, 0.5f);

// Written by PaintRibbons and read by RibbonsPaintedThisFrame; -1 stands for no frame yet.
int64 LastRibbonFrame = -1;

float SmoothCubic(float X)
{
    X = FMath::Clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// The rows' fixed angles u = i pi / 32 and their multiples, worked out once: a band's ripples
// are then sums of products rather than sines (sin(n u + c) = sin(n u) cos c + cos(n u) sin c).
struct FRowAngles
{
    float CU[Rows], SU[Rows], C3[Rows], S3[Rows], C5[Rows], S5[Rows];
    FRowAngles()
    {
        for (int32 I = 0; I < Rows; ++I)
        {
            // The modulo gives row 64 exactly the angle 0 of row 0 instead of a rounded 2 pi, so
            // the ends meet without a gap. Row 16 gives pi / 2.
            const float U = float(I % 64) * std::numbers::pi_v<float> / 32.f;
            CU[I] = std::cos(U);
            SU[I] = std::sin(U);
            C3[I] = std::cos(3.f * U);
            S3[I] = std::sin(3.f * U);
            C5[I] = std::cos(5.f * U);
            S5[I] = std::sin(5.f * U);
        }
    }
};

const FRowAngles& RowAngles()
{
    static const FRowAngles Angles;
    return Angles;
}
}

bool FMorvekOverlayPaint::RibbonsPaintedThisFrame()
{
    return int64(GFrameCounter) == LastRibbonFrame;
}

void FMorvekOverlayPaint::PaintRibbons(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture, float Size,
                                       float Brightness, float Time, float Wiggle)
{
    // Written as negations so that NaN is refused too. The frame is marked only after this test,
    // so an invisible request does not keep another overlay from painting ribbons.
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
    // Half of the full count: 4 knots x 8 bands x 455 points are 14560 vertices, and the index
    // reserve is likewise half of 73728. The vectors grow if more shows.
    WhitePass.reserve(7280);
    if (bPicture)
        PicturePass.reserve(7280);
    Indices.reserve(36864);

    std::array<FVector2f, PointsPerStrand> Screen;
    std::array<float, PointsPerStrand> Alpha;
    std::array<int32, PointsPerStrand> VertexOf;
    // Which sides of the screen a point lies beyond (left 1, right 2, above 4, below 8): a cell
    // whose four corners share a bit is off screen.
    std::array<uint8, PointsPerStrand> Outside;

    for (int32 Knot = 0; Knot < 4; ++Knot)
    {
        const float Hk = float(Knot);
        const float Qk = float(Knot) - 1.5f;
        // Mu, Nu and Kappa are the three turning angles. The sine scaled by E is the wiggle and
        // drops out at Wiggle 0; Mu and Nu also grow steadily with time, while Kappa only swings
        // to and fro.
        const float Mu = 0.22f * E * std::sin((0.319f * Qk + 2.9f) * T + 6.51f * Hk) + (0.055f * Qk + 0.5f) * T + 0.95f * Hk;
        const float Nu = 0.2f * E * std::sin((0.407f * Qk + 3.7f) * T + 9.03f * Hk) + (0.0363f * Qk + 0.33f) * T +
            0.627f * Hk + 1.1f;
        const float Kappa = 0.18f * E * std::sin((0.506f * Qk + 4.6f) * T + 8.74f * Hk) +
            0.6f * std::sin((0.0231f * Qk + 0.21f) * T + 1.399f * Hk);
        // Pixels per unit of the projected knot: S = 0.8 on a height of 1080 gives about 121, with
        // a small pulse on top.
        const float Sigma = (0.0042f * E * std::sin((0.583f * Qk + 5.3f) * T + 11.07f * Hk) +
                             0.0056f * std::sin((0.088f * Qk + 0.8f) * T + 1.52f * Hk) + 0.14f) *
            S * H;
        const float Phi1 = (0.143f * Qk + 1.3f) * T + 2.47f * Hk;
        const float Phi2 = (0.66f * Qk + 6.f) * T + 11.4f * Hk;
        const float Phi3 = (0.77f * Qk + 7.f) * T + 13.3f * Hk;
        // The knot is laid out for the top left corner; mirroring puts 1 at the top right, 2 at
        // the bottom left and 3 at the bottom right.
        const bool bMirrorX = Knot == 1 || Knot == 3;
        const bool bMirrorY = Knot == 2 || Knot == 3;
        const float CMu = std::cos(Mu), SMu = std::sin(Mu);
        const float CNu = std::cos(Nu), SNu = std::sin(Nu);
        const float CKappa = std::cos(Kappa), SKappa = std::sin(Kappa);

        const FRowAngles& Angles = RowAngles();
        for (int32 K = 0; K < 8; ++K)
        {
            const FStrand& Strand = Strands[K];
            const float CA = std::cos(Strand.Torus), SA = std::sin(Strand.Torus);
            const float Kf = float(K);
            const float C1 = Phi2 + 1.7f * Kf, C2 = Phi1 + Kf, C3 = 2.f * Kf - Phi3;
            const float CosC1 = std::cos(C1), SinC1 = std::sin(C1);
            const float CosC2 = std::cos(C2), SinC2 = std::sin(C2);
            const float CosC3 = std::cos(C3), SinC3 = std::sin(C3);
            for (int32 I = 0; I < Rows; ++I)
            {
                const float U = float(I % 64) * std::numbers::pi_v<float> / 32.f;
                // These are E sin(5u + C1), sin(3u + C2) and sin(3u + C3). The whole multiples of
                // u make the ripples close after one turn.
                const float W1 = E * (Angles.S5[I] * CosC1 + Angles.C5[I] * SinC1);
                const float W2 = Angles.S3[I] * CosC2 + Angles.C3[I] * SinC2;
                const float W3 = Angles.S3[I] * CosC3 + Angles.C3[I] * SinC3;
                const float D = Strand.Phase + U + 0.1f * E * W3;
                // The three share one ripple factor, which stays above 0.25 even at E = 2, so the
                // points across the band keep their order and spacing ratio.
                const float HalfE = Strand.Width * (0.42f + 0.126f * W1 + 0.0588f * W2);
                const float HalfI = Strand.Width * (0.5f + 0.15f * W1 + 0.07f * W2);
                const float HalfK = Strand.Width * (0.57f + 0.171f * W1 + 0.0798f * W2);
                // cos and sin of the seven angles D - HalfK .. D + HalfK across the band, from
                // those of D and the three half widths.
                const float CD = std::cos(D), SD = std::sin(D);
                const float CHalf[3] = {std::cos(HalfK), std::cos(HalfI), std::cos(HalfE)};
                const float SHalf[3] = {std::sin(HalfK), std::sin(HalfI), std::sin(HalfE)};
                float CPsi[Across], SPsi[Across];
                for (int32 N = 0; N < 3; ++N)
                {
                    CPsi[N] = CD * CHalf[N] + SD * SHalf[N];
                    SPsi[N] = SD * CHalf[N] - CD * SHalf[N];
                    CPsi[Across - 1 - N] = CD * CHalf[N] - SD * SHalf[N];
                    SPsi[Across - 1 - N] = SD * CHalf[N] + CD * SHalf[N];
                }
                CPsi[3] = CD;
                SPsi[3] = SD;
                const float X0 = CA * Angles.CU[I], X1 = CA * Angles.SU[I];
                for (int32 J = 0; J < Across; ++J)
                {
                    const float X2 = SA * CPsi[J], X3 = SA * SPsi[J];
                    // Three plane rotations: X0 with X3 by Mu, X1 with X2 by Nu, then Z with B by
                    // Kappa. They keep the length 1, so Q stays within -1..1 apart from rounding.
                    const float A = X0 * CMu - X3 * SMu;
                    const float B = X3 * CMu + X0 * SMu;
                    const float Y = X1 * CNu - X2 * SNu;
                    const float Z = X2 * CNu + X1 * SNu;
                    const float V = Z * CKappa - B * SKappa;
                    const float Q = Z * SKappa + B * CKappa;
                    // Projection from the pole Q = 1: the scale is 1 at Q = 0 and 2 at 0.5, and
                    // the floor limits it to 20 near the pole, where it would otherwise grow
                    // without bound.
                    const float P = 1.f / FMath::Max(1.f - Q, 0.05f);
                    float Px = Y * P, Py = A * P, Pz = V * P;
                    const float R = std::sqrt(Px * Px + Py * Py + Pz * Pz);
                    // Full between R = 1.3 and 1.9, down to 0.34 at the centre and to 0 from R =
                    // 3.4 on.
                    const float Fade = (1.f - SmoothCubic((R - 1.9f) / 1.5f)) * (0.34f + 0.66f * SmoothCubic(R / 1.3f));
                    // These points are already dark, since Fade was taken from the unshrunk R;
                    // pulling them in only bounds the cells that reach out to them.
                    if (R > 3.6f)
                    {
                        const float Shrink = 3.6f / R;
                        Px *= Shrink;
                        Py *= Shrink;
                        Pz *= Shrink;
                    }
                    const float Depth = 0.813f * Px + 0.582f * Pz;
                    // The eye stands 9 units away along (0.813, 0, 0.582). Depth is at most about
                    // 3.6 after the limit above, which magnifies by 1.67.
                    const float G = 9.f / FMath::Max(9.f - Depth, 2.f);
                    float SX = (1.3f * Py * G + 0.35f) * Sigma;
                    float SY = ((0.582f * Px - 0.813f * Pz) * G + 0.35f) * Sigma;
                    if (bMirrorX)
                        SX = W - SX;
                    if (bMirrorY)
                        SY = H - SY;
                    const int32 M = Across * I + J;
                    Screen[size_t(M)] = FVector2f(SX, SY);
                    // Nearer points are brighter: the depth factor is 0.6 at Depth 0, reaches 1 at
                    // 2.5 and falls to 0.2 at -2.5.
                    Alpha[size_t(M)] = FMath::Clamp(0.16f * Depth + 0.6f, 0.2f, 1.f) * Fade * Bright;
                    // -1 means unused; a shown cell sets 0 as a mark, which AddVertex replaces
                    // with the vertex index. The reset matters because the arrays are reused for
                    // each band.
                    VertexOf[size_t(M)] = -1;
                    Outside[size_t(M)] = uint8((SX < 0.f ? 1 : 0) | (SX > W ? 2 : 0) | (SY < 0.f ? 4 : 0) | (SY > H ? 8 : 0));
                }
            }

            // Adds point M to both passes at the same index, which lets them share Indices; a
            // vertex put into only one would misalign them.
            const auto AddVertex = [&](int32 M) {
                const int32 J = M % Across;
                const int32 I = M / Across;
                VertexOf[size_t(M)] = int32(WhitePass.size());
                const FLinearColor Band = CoreColour + (RimColour - CoreColour) * RailMask[J];
                const float WhiteV = FMath::Clamp(Alpha[size_t(M)] * WhiteGain[J], 0.f, 1.f);
                // The band's outer points carry no light: skip their encoding.
                const FColor WhiteColour = WhiteV > 0.f ? FColor(FLinearColor::LinearToSRGBByte(Band.R * WhiteV),
                                                                 FLinearColor::LinearToSRGBByte(Band.G * WhiteV),
                                                                 FLinearColor::LinearToSRGBByte(Band.B * WhiteV), 0)
                                                        : FColor(0, 0, 0, 0);
                const FSlateVertex& White = WhitePass.emplace_back(Painter.MakeVertex(Screen[size_t(M)], WhiteUV, WhiteColour));
                if (bPicture)
                {
                    const float PictureV = FMath::Clamp(Alpha[size_t(M)] * PictureGain[J], 0.f, 1.f);
                    // Along runs once round the band while TU goes from 0.03 out to 0.39 and back,
                    // so the picture meets itself at the closing row: 0.25 gives 0.21, 0.5 gives
                    // 0.39.
                    const float Along = FMath::Frac(0.13f * Kf + float(I) / 64.f);
                    float TU = 0.03f + 0.36f * (1.f - FMath::Abs(1.f - 2.f * Along));
                    // Bands read overlapping strips of the picture's first half, centred at 0.07
                    // for K = 0 and at 0.42 for K = 7; mirrored knots read from the opposite
                    // sides.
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
            };

            // The cells that show mark their corners; each marked point then becomes one vertex,
            // in point order, and the cells are drawn from those.
            std::array<int32, (Rows - 1) * (Across - 1)> Cells;
            int32 Shown = 0;
            for (int32 I = 0; I < Rows - 1; ++I)
            {
                for (int32 J = 1; J < Across; ++J)
                {
                    const int32 M = Across * I + J - 1;
                    const size_t A0 = size_t(M), A1 = A0 + 1, A7 = A0 + Across, A8 = A7 + 1;
                    const float MaxAlpha = FMath::Max(FMath::Max(Alpha[A0], Alpha[A1]), FMath::Max(Alpha[A7], Alpha[A8]));
                    // One side must be common to the four corners: the values 1, 1, 5 and 4 give 0
                    // and the cell is kept, because it may cross the screen.
                    if (MaxAlpha < 0.004f || (Outside[A0] & Outside[A1] & Outside[A7] & Outside[A8]) != 0)
                        continue;
                    Cells[size_t(Shown++)] = M;
                    VertexOf[A0] = VertexOf[A1] = VertexOf[A7] = VertexOf[A8] = 0;
                }
            }
            // The first vertex of the frame gets index 0, equal to the mark, but this loop visits
            // each point once, so it is not added again.
            for (int32 M = 0; M < PointsPerStrand; ++M)
                if (VertexOf[size_t(M)] == 0)
                    AddVertex(M);
            for (int32 C = 0; C < Shown; ++C)
            {
                const size_t A0 = size_t(Cells[size_t(C)]), A1 = A0 + 1, A7 = A0 + Across, A8 = A7 + 1;
                const uint32 V0 = uint32(VertexOf[A0]), V1 = uint32(VertexOf[A1]), V7 = uint32(VertexOf[A7]), V8 = uint32(VertexOf[A8]);
                Indices.insert(Indices.end(), {V0, V7, V8, V0, V8, V1});
            }
        }
    }

    Painter.DrawVertices(WhiteBrush(), WhitePass, Indices, true, false);
    if (bPicture)
        Painter.DrawVertices(Picture->GetBrush(), PicturePass, Indices, true, false);
}
