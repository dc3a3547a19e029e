#pragma once
// FBlowContact: when, inside the frame just stepped, a blow on the player made contact.
//
// Attackers time their blows on their own clocks (the boss's attack clock, a hazard's seconds, a
// crab's state seconds) and notice a blow on the first frame at or after its time. The defence must
// judge the blow at that time, not at the frame, or a warning that promised a perfect parry breaks
// its word whenever the time falls between frames. The answer is a lag behind the frame's world
// time for UCombatComponent::ResolveIncomingBlow.

struct FBlowContact
{
    // ClockNow: the attacker's clock after this frame's step of ClockStep (s, the attacker's own
    // seconds, dilated or not); ContactClock: the clock time the blow made contact. WorldStep: the
    // world's step of this frame (s). Returns the world seconds (0 .. WorldStep) the contact lies
    // before this frame's world time; 0 when the clock did not move or contact is not behind it.
    [[nodiscard]] static float SecondsAgo(double ClockNow, double ClockStep, double ContactClock, float WorldStep)
    {
        if (!(ClockStep > 0.0) || !(WorldStep > 0.0f))
            return 0.0f;
        double Share = (ClockNow - ContactClock) / ClockStep;
        Share = Share < 0.0 ? 0.0 : (Share > 1.0 ? 1.0 : Share);
        return float(Share * double(WorldStep));
    }
};
