// The mirror's side-camera modifier: the view pull, shake and roll while the mirror stands and
// falls, and after the camera moment the dolly zoom to the film lens, the crane and the travel to the
// player's own 3D view.

#include "Dream/MorvekDreamMirror.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Math/Quat.h"
#include "Core/Math/RotationMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double DegreesPerRadian = 57.29577951308232;
}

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
        const double D = std::exp(std::log(D0) + (std::log(double(FilmDistance)) - std::log(D0)) * RevealAlpha);
        const double K = std::tan(double(CapturedFieldOfView) / 2.0 / DegreesPerRadian) * D0 / D;
        const double Zoom = 2.0 * std::atan(K) * DegreesPerRadian;
        const FVector Base(CapturedViewLocation.X, D, CapturedViewLocation.Z);
        const FVector Crane = Base + CraneOffset * double(CraneAlpha);
        Location = Crane + (Location - Crane) * double(TravelAlpha);
        const FRotator From(CapturedViewRotation.Pitch + CraneAlpha * CranePitchDegrees, CapturedViewRotation.Yaw,
                            CapturedViewRotation.Roll);
        Rotation = FRotator(FQuat::Slerp(FQuat(From), FQuat(Rotation), TravelAlpha)).GetNormalized();
        FOV = float(Zoom + (double(FOV) - Zoom) * TravelAlpha);
        return;
    }

    const double Side = 1.0 - double(Reality->GetShiftBlend());
    Location.X += std::floor(PullOffsetPx + 0.5) * DreamCmPerPixel * Side;
    const bool bLate = MirrorBeat == EMorvekMirrorBeat::Free3D || MirrorBeat == EMorvekMirrorBeat::Shattering ||
                       MirrorBeat == EMorvekMirrorBeat::Flashing || MirrorBeat == EMorvekMirrorBeat::Finished;
    const bool bCaptured = !bLate && Side > 0.999;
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
    // A view turned toward a quarter turn widens so that it still covers the 16:9 screen.
    const double E = std::clamp(std::abs(double(ViewRoll)) / 90.0, 0.0, 1.0);
    if (E > 0.0)
    {
        const double K = std::tan(double(FOV) / 2.0 / DegreesPerRadian);
        FOV = float(2.0 * std::atan((1.0 + 0.7777778 * E) * K) * DegreesPerRadian);
    }
}
