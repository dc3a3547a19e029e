#pragma once
// FMorvekDreamContactTrack: when, inside the last frames, a dream blow's box first met the player.
//
// The dream's blows decide at the frame whether a box overlaps the player, and some test the box
// where the frame began (before its own move) against the player where the frame left him. At 30
// fps that notices a contact up to two frames after it happened, at 144 fps a fraction of that, so
// a dash whose evade ends in between was Hit at one rate and Evaded at another. The track keeps
// where the blow's owner and the player stood at the start of this frame and the last one, all at
// the same instants, and finds the earliest instant of overlap on their straight paths from there
// to the frame's end: the contact time for UCombatComponent::ResolveIncomingBlow. Whether the
// blow lands is still the frame's own test; only the instant it is judged at moves.
//
// Lengths cm, times world seconds. Game thread only.

#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"

struct FMorvekDreamContactTrack
{
    struct FSample
    {
        double Time = -1.0;                   // world time of the sample (s); below 0, none
        FVector Owner = FVector::ZeroVector;  // the blow's owner (its feet or its floor)
        FVector Player = FVector::ZeroVector; // the player's centre
    };

    // Takes the frame's starting sample: Time is this frame's world time minus its step, with the
    // owner and the player where they stood then. The previous one is kept for stale tests.
    void Note(const FSample& FrameStart)
    {
        Before = Start;
        Start = FrameStart;
    }
    void Clear() { Before = Start = FSample{}; }

    // End: the owner and the player at this frame's world time (End.Time). X and Z are the ranges
    // of the player's centre relative to the owner, X along Facing, that overlap (the player's own
    // size already added). Returns how long before End.Time (s) the two first overlapped on their
    // paths since the earlier kept sample, at most LiveSeconds (the blow could not land before it
    // went live); 0 when the paths never overlap (the frame's own test judged it).
    [[nodiscard]] float SecondsAgo(const FSample& End, float Facing, const FVector2D& X, const FVector2D& Z, double LiveSeconds) const;

    // The first share (0..1) of a straight move from A to B (2D: X along the owner's facing, Z up)
    // that lies strictly inside the box X x Z; -1 when none does.
    [[nodiscard]] static double FirstShareInside(const FVector2D& A, const FVector2D& B, const FVector2D& X, const FVector2D& Z);

    FSample Before;   // the start of the last frame
    FSample Start;    // the start of this frame
};
