// The mirror's side-camera modifier: the view pull, shake and roll while the mirror stands and
// falls, and after the camera moment the dolly zoom to the film lens, the crane and the travel to the
// player's own 3D view.

#include "Dream/MorvekDreamMirror.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekForestKit.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropLadder.h"

#include "Core/Math/Quat.h"
#include "Core/Math/RotationMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{
// Angles are held in degrees here, while std::tan and std::atan work in radians.
constexpr double DegreesPerRadian = 57.29577951308232;

// Eases from 0 to 1 with no slope at either end, and holds 0 or 1 outside that range; 0.25 gives
// 0.15625.
double SmoothStep01(double V)
{
    return V <= 0.0 ? 0.0 : V >= 1.0 ? 1.0 : V * V * (3.0 - 2.0 * V);
}
}

// K is the tangent of half the view angle. Standing the ladders Half / K in front of Base makes
// the view exactly 2 * Half wide at their depth, so their place on screen does not change as the
// view angle does.
void AMorvekDreamMirror::PlaceBars(const FVector& Base, double K)
{
    const double Half = 960.0 / std::max(double(FilmDistance), 1.0) * double(LadderDistance);
    const double S = SmoothStep01(std::clamp(double(BarShare), 0.0, 1.0));
    // In half screen widths, the bars ease from 1.08, just past the edge, at BarShare 0 to BarEdge
    // at BarShare 1.
    const double Spread = ((double(BarEdge) - 1.08) * S + 1.08) * Half;
    for (size_t I = 0; I < BarLadders.size() && I < 2; ++I)
    {
        AMorvekPropLadder* Ladder = BarLadders[I].Get();
        if (!Ladder)
            continue;
        const double M = I == 0 ? -1.0 : 1.0;
        const FVector F = FRotator(0.0, M * LadderToeInDegrees + 90.0, 0.0).Vector();
        // With no toe-in the offsets move a ladder 36 cm outward and 3 cm away from the camera;
        // with toe-in they turn with it. The floor under K keeps the division finite.
        Ladder->SetActorLocation(FVector(Base.X + M * Spread - 3.0 * F.X + 36.0 * M * F.Y,
                                         Base.Y - Half / std::max(K, 0.0005) - 3.0 * F.Y - 36.0 * M * F.X,
                                         Base.Z - FilmLensHeight - 3.0 * F.Z));
        const bool bHidden = BarShare <= 0.0f;
        if (Ladder->IsHidden() != bHidden)
            Ladder->SetActorHiddenInGame(bHidden);
    }
}

void AMorvekDreamMirror::PlaceFilmSet()
{
    // Set before anything spawns: ModifyCamera tests it to place the set once, and from then on
    // leaves the bars where they are.
    bFilmSetPlaced = true;
    const FVector Lens = FilmLensLocation;
    if (AMorvekPropActor* Stem = SpawnForestStem(GetWorld(), FVector(Lens.X, Lens.Y + 46.0, Lens.Z - 47.6 - 1400.0), 1400.0f, 60.0f))
        Stem->SetActorEnableCollision(false);
    FallenCamera = SpawnFilmCamera(GetWorld(), FVector(Lens.X, Lens.Y + 46.0, Lens.Z - 47.6), -90.0f);
    if (AMorvekPropActor* Camera = FallenCamera.Get())
        Camera->SetActorEnableCollision(false);
}

// The chained modifier runs first, so the rest builds on its result, and that result stands when
// there is no player or reality component.
void AMorvekDreamMirror::ModifyCamera(FVector& Location, FRotator& Rotation, float& FOV)
{
    if (ChainedModifier.IsBound())
        ChainedModifier.ExecuteIfBound(Location, Rotation, FOV);
    const AMorvekPlayerCharacter* Player = ModifiedPlayer.Get();
    const URealityComponent* Reality = Player ? Player->Reality.Get() : nullptr;
    if (!Reality)
        return;

    if (MirrorBeat == EMorvekMirrorBeat::Turning && bCameraMoment && bViewCaptured)
    {
        // Dolly zoom: the lane keeps its width on screen while the camera nears the film lens.
        const double D0 = std::max(double(FilmDistance) + 1.0, CapturedViewLocation.Y);
        // Blending logarithms shrinks the distance by equal ratios: from 4000 to 1000, the halfway
        // point is 2000.
        const double D = std::exp(std::log(D0) + (std::log(double(FilmDistance)) - std::log(D0)) * RevealAlpha);
        // K * D stays constant, which holds the width at Y 0. A 90 degree view at 4000 has K 1; at
        // 2000 K is 2, about 127 degrees.
        const double K = std::tan(double(CapturedFieldOfView) / 2.0 / DegreesPerRadian) * D0 / D;
        const double Zoom = 2.0 * std::atan(K) * DegreesPerRadian;
        const FVector Base(CapturedViewLocation.X, D, CapturedViewLocation.Z);
        if (!bFilmSetPlaced)
            PlaceBars(Base, K);
        // The set is placed once the dolly zoom is done: a film camera on a stem where the lens was.
        if (RevealAlpha >= 1.0f && !bFilmSetPlaced)
            PlaceFilmSet();
        const FVector Crane = Base + CraneOffset * double(CraneAlpha);
        // TravelAlpha 0 gives the craned film view and 1 the incoming view untouched, so control
        // passes to the player's camera without a jump.
        Location = Crane + (Location - Crane) * double(TravelAlpha);
        const FRotator From(CapturedViewRotation.Pitch + CraneAlpha * CranePitchDegrees, CapturedViewRotation.Yaw,
                            CapturedViewRotation.Roll);
        Rotation = FRotator(FQuat::Slerp(FQuat(From), FQuat(Rotation), TravelAlpha)).GetNormalized();
        FOV = float(Zoom + (double(FOV) - Zoom) * TravelAlpha);
        return;
    }

    const double Side = 1.0 - double(Reality->GetShiftBlend());
    // The pull is rounded to whole dream pixels and fades out as the view turns 3D.
    Location.X += std::floor(PullOffsetPx + 0.5) * DreamCmPerPixel * Side;
    const bool bLate = MirrorBeat == EMorvekMirrorBeat::Free3D || MirrorBeat == EMorvekMirrorBeat::Shattering ||
                       MirrorBeat == EMorvekMirrorBeat::Flashing || MirrorBeat == EMorvekMirrorBeat::Finished;
    const bool bCaptured = !bLate && Side > 0.999;
    // Captured after the pull but before shake and roll, so the dolly zoom starts from a steady
    // view. The last capture is kept once the late beats begin.
    if (bCaptured)
    {
        CapturedViewLocation = Location;
        CapturedViewRotation = Rotation;
        CapturedFieldOfView = FOV;
        bViewCaptured = true;
    }
    const FRotationMatrix Axes(Rotation);
    Location += (Axes.GetScaledAxis(EAxis::Y) * ShakeOffset.X + Axes.GetScaledAxis(EAxis::Z) * ShakeOffset.Y) * DreamCmPerPixel;
    Rotation.Roll += ViewRoll;
    if (!bCaptured)
        return;
    if (!bFilmSetPlaced)
    {
        FVector Base = Location;
        // An unrolled view snaps the bars to a 4 cm grid; X 10 becomes 12.
        if (std::abs(FRotator::NormalizeAxis(Rotation.Roll)) < 0.05)
            Base.X = std::floor(Base.X / 4.0 + 0.5) * 4.0;
        PlaceBars(Base, std::tan(double(FOV) / 2.0 / DegreesPerRadian));
    }
    // A view turned toward a quarter turn widens so that it still covers the 16:9 screen.
    const double E = std::clamp(std::abs(double(ViewRoll)) / 90.0, 0.0, 1.0);
    if (E > 0.0)
    {
        const double K = std::tan(double(FOV) / 2.0 / DegreesPerRadian);
        // The tangent is widened, not the angle: by 1.39 at 45 degrees of roll and by 16/9 at 90.
        FOV = float(2.0 * std::atan((1.0 + 0.7777778 * E) * K) * DegreesPerRadian);
    }
}
