// UMorvekBossSprite: the procedural crab legs, a thigh and a shin card each, placed by a two-bone
// solve between a hip on her body and a foot walking the floor in an alternating gait.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Pi = 3.14159265358979f;
}

// Draws the legs into cards from FirstCard on and returns the next free index, which is FirstCard
// itself when nothing is drawn. Legs holds the side at negative X first, then the other, M entries
// each. Foot positions live there between calls, which is what keeps a planted foot still while
// the body moves.
int32 UMorvekBossSprite::DrawLegs(AMorvekBoss& Boss, int32 FirstCard, float Dt)
{
    if (!LegTexture || !Boss.bLegsOut)
    {
        // Forgetting the feet makes the next appearance grow from nothing and plant them afresh.
        LegsGrow = 0.0f;
        Legs.clear();
        return FirstCard;
    }
    const FMorvekBossSpriteData& Data = GetBossSpriteCache().Data;
    // Full length is reached after 1 / 3.5714285 = 0.28 s. This runs before the HasLegs check, so
    // growth goes on while an animation shows its own legs.
    LegsGrow = std::min(1.0f, LegsGrow + 3.5714285f * Dt);
    const int32 M = std::clamp(Data.LegsPerSide, 1, 6);
    Legs.resize(size_t(2 * M));
    if (CurrentAnim && CurrentAnim->HasLegs)
        return FirstCard;
    // Legs of no length have nothing to draw (and nothing to solve).
    if (!(Data.LegUpper > 0.0f) || !(Data.LegLower > 0.0f))
        return FirstCard;

    const float Px = CmPerPixel;
    const float Thigh = Px * Data.LegUpper * LegsGrow;
    const float Shin = Px * Data.LegLower * LegsGrow;
    const float Reach = Thigh + Shin;
    const float FloorZ = Boss.GetFeetZ();
    // Moves the resting points by 0.12 s of travel, at most 26 px, which is 104 cm at 4 cm per
    // pixel.
    const float Lead = std::clamp(0.12f * SmoothedSpeed, -26.0f * Px, 26.0f * Px);

    // Neighbours on a side, and the two legs of a pair, fall into opposite groups: with four a
    // side, entries 0, 2, 5 and 7 against 1, 3, 4 and 6. A step may start only while the other
    // group has none under way.
    int32 Stepping[2] = {0, 0};
    for (int32 J = 0; J < 2 * M; ++J)
        if (Legs[size_t(J)].StepProgress >= 0.0f)
            ++Stepping[((J / M) + (J % M)) % 2];

    int32 Next = FirstCard;
    // The first pass takes the odd, far legs and the second the even ones, so far legs get the
    // earlier cards.
    for (int32 Pass = 0; Pass < 2; ++Pass)
        for (int32 J = 0; J < 2 * M; ++J)
        {
            const int32 B = J % M;
            if ((B % 2 == 1) != (Pass == 0))
                continue;
            const float A = J < M ? -1.0f : 1.0f;
            const int32 Group = ((J / M) + B) % 2;
            FMorvekBossSpriteLeg& Leg = Legs[size_t(J)];

            const float HipX = float(Anchor.X) + (float(B) * Data.LegHipStepX + Data.LegHipX) * A * Px;
            const float HipZ = float(Anchor.Z) + Data.LegHipY * Px;
            const float H = HipZ - FloorZ;
            float FootX = 0.0f;
            float FootZ = FloorZ;
            // The hip is too high for the foot to reach the floor, in a jump or while the legs are
            // still short, so the leg hangs half its reach below the hip and any step is dropped.
            if (H > 0.97f * Reach)
            {
                Leg.bPlaced = true;
                Leg.StepProgress = -1.0f;
                FootX = HipX + (6.0f * float(B) + 16.0f) * A * Px;
                FootZ = HipZ - Reach / 2.0f;
            }
            else
            {
                // The furthest sideways the foot can stand with the leg at 92% of its reach. At
                // reach 488 and hip height 152 the root is about 422 cm. When H exceeds that 92%
                // the root becomes 0 and the foot rests below the hip, before Lead is added.
                const float Spread = std::sqrt(std::max(0.0f, 0.92f * Reach * 0.92f * Reach - H * H)) + std::fabs(HipX - float(Anchor.X));
                const float RestX = A * std::min(Spread, (float(B) * Data.LegRestStepX + Data.LegRestX) * Px) + float(Anchor.X) + Lead;
                float StepLift = 0.0f;
                if (!Leg.bPlaced)
                {
                    Leg.FootX = RestX;
                    Leg.bPlaced = true;
                }
                else if (Leg.StepProgress >= 0.0f)
                {
                    // A step takes 0.12 s, and the foot rises on a half sine to 10 px at its
                    // middle.
                    Leg.StepProgress += 8.333334f * Dt;
                    const float K = std::min(Leg.StepProgress, 1.0f);
                    Leg.FootX = Leg.StepFromX + (Leg.StepToX - Leg.StepFromX) * K;
                    StepLift = std::sin(K * Pi) * 10.0f * Px;
                    if (K >= 1.0f)
                        Leg.StepProgress = -1.0f;
                }
                else if (std::fabs(Leg.FootX - RestX) > (2.0f * float(B) + 15.0f) * Px && Stepping[1 - Group] == 0)
                {
                    Leg.StepFromX = Leg.FootX;
                    Leg.StepProgress = 0.0f;
                    // Counted at once, so that a leg of the other group handled later in this call
                    // does not lift as well.
                    ++Stepping[Group];
                    const float Direction = RestX > Leg.FootX ? 1.0f : RestX < Leg.FootX ? -1.0f : 0.0f;
                    // Aims 4 px beyond the resting point, so a moving body takes longer to need
                    // the next step. The target stays fixed while the foot is in the air.
                    Leg.StepToX = RestX + 4.0f * Px * Direction;
                }
                FootX = Leg.FootX;
                FootZ = FloorZ + StepLift;
            }

            // Two-bone solve in the vertical plane; the knee bends upward.
            const float Line = std::atan2(FootZ - HipZ, FootX - HipX);
            const float Distance = std::clamp(std::hypot(FootX - HipX, FootZ - HipZ), std::fabs(Thigh - Shin) + 0.01f, Reach - 0.01f);
            // Law of cosines for the angle at the hip between the thigh and the line to the foot.
            // Thigh 208, shin 280 and distance 300 give 54864 / 124800 = 0.44, a bend of about 64
            // degrees.
            const float CosK = std::clamp((Distance * Distance + Thigh * Thigh - Shin * Shin) / std::max(2.0f * Thigh * Distance, 0.0001f), -1.0f, 1.0f);
            const float Bend = std::acos(CosK);
            // Both bends reach the foot; the one with the larger sine puts the knee higher.
            const float ThighAngle = std::sin(Line - Bend) >= std::sin(Line + Bend) ? Line - Bend : Line + Bend;
            const float KneeX = HipX + Thigh * std::cos(ThighAngle);
            const float KneeZ = HipZ + Thigh * std::sin(ThighAngle);
            const float ShinAngle = std::atan2(FootZ - KneeZ, FootX - KneeX);
            const bool bFar = B % 2 == 1;
            Next = DrawLegSegment(Next, bFar ? "thigh_far" : "thigh", HipX, HipZ, ThighAngle, bFar ? -2.25f : -1.25f);
            Next = DrawLegSegment(Next, bFar ? "shin_far" : "shin", KneeX, KneeZ, ShinAngle, bFar ? -2.0f : -1.0f);
        }
    return Next;
}

int32 UMorvekBossSprite::DrawLegSegment(int32 Index, const FString& RowName, float StartX, float StartZ, float Angle, float ExtraDepthCm)
{
    const FMorvekBossSpriteProp& Leg = GetBossSpriteCache().Data.Leg;
    if (Leg.CellWidth <= 0 || Leg.CellHeight <= 0)
        return Index;
    // The solve works along world X, but the card's angle is measured from Right. When Right
    // points the other way, Pi - Angle flips the cosine and keeps the sine, so the segment still
    // points where it was solved.
    if (Right.X < 0.0)
        Angle = Pi - Angle;
    // Segments pointing against Right prefer a "_l" row, and use the plain row when the sheet has
    // none.
    int32 Row = std::cos(Angle) < 0.0f ? Leg.FindRow(RowName + "_l") : INDEX_NONE;
    if (Row == INDEX_NONE)
        Row = Leg.FindRow(RowName);
    if (Row < 0)
        return Index;
    const double Px = CmPerPixel;
    const FVector Up(0.0, 0.0, 1.0);
    const FVector Along = Up * std::sin(Angle) + Right * std::cos(Angle);
    const FVector Normal = Up * std::cos(Angle) - Right * std::sin(Angle);
    // Goes from the joint to the middle of the cell, so that the anchor pixel lands on the joint.
    // With a cell 64 wide, anchor 8 and 4 cm per pixel, a full-grown leg shifts (32 - 8) * 4 = 96
    // cm along. The Normal part is subtracted because cell y runs down.
    const FVector Position = FVector(StartX, Anchor.Y, StartZ) + Along * ((Leg.CellWidth / 2.0 - Leg.AnchorX) * Px * LegsGrow) -
                             Normal * ((Leg.CellHeight / 2.0 - Leg.AnchorY) * Px);
    FMorvekBossSpriteCard* Card = GetCard(Index);
    // Returning the same index, here and in the earlier exits, leaves no gap in the cards when a
    // segment is not drawn.
    if (!Card)
        return Index;
    SetCardFrame(*Card, LegTexture, FIntRect(0, Row * Leg.CellHeight, Leg.CellWidth, (Row + 1) * Leg.CellHeight), Position, Angle, false,
                 ExtraDepthCm);
    return Index + 1;
}
