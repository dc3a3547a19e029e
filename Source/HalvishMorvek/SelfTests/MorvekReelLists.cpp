/*
 * Writes the reel's lists as cues in playing order, without touching a world. Three local helpers
 * fill in single cues, and the Add functions append the short runs that cards and strikes share.
 * The shot list is spelled out by hand, while the other two are made by walking the row tables. A
 * cue first lets its delay pass, then waits for its condition up to its limit, then acts, so a
 * condition that never comes delays the reel but does not stop it.
 */
#include "SelfTests/MorvekReelLists.h"

namespace
{
using W = EMorvekReelWait;
using D = EMorvekReelDo;

// WaitCm comes last because only Within needs it; the other cues leave it at 0.
FMorvekReelCue Cue(float Delay, W Wait, float Limit, D Do, const FString& Text = FString(), float Value = 0.0f, float WaitCm = 0.0f)
{
    FMorvekReelCue C;
    C.DelaySeconds = Delay;
    C.Wait = Wait;
    C.LimitSeconds = Limit;
    C.Do = Do;
    C.Text = Text;
    C.Value = Value;
    C.WaitCm = WaitCm;
    return C;
}

// For steps that need only a delay; the 6 s is the cue's own default limit.
FMorvekReelCue Do(float Delay, D What, const FString& Text = FString(), float Value = 0.0f)
{
    return Cue(Delay, W::None, 6.0f, What, Text, Value);
}

// Does nothing itself: it holds back the cue after it until he is near enough or the limit is up.
FMorvekReelCue Within(float Cm, float Limit)
{
    return Cue(0.0f, W::Within, Limit, D::Nothing, FString(), 0.0f, Cm);
}
}

void FMorvekReelLists::AddAttackCard(std::vector<FMorvekReelCue>& Out, const FString& Title, const FString& AttackID, const FString& Hazard,
                                     float SettleSeconds)
{
    // The boss may still be busy with the card before, so the title can come as late as 0.4 + 14 =
    // 14.4 s.
    Out.push_back(Cue(0.4f, W::Ready, 14.0f, D::ShowTitle, Title));
    Out.push_back(Cue(0.9f, W::Ready, 6.0f, D::StartAttack, AttackID));
    if (!Hazard.empty())
        Out.push_back(Do(0.8f, D::RequestHazard, Hazard));
    // The 1 s delay gives the wind-up time to begin; without it the boss could still count as
    // settled from before the attack.
    Out.push_back(Cue(1.0f, W::Settled, 26.0f, D::Nothing));
    // The pause comes first, then up to 14 s for hazards to end, so 1.5 s of settling can grow to
    // 15.5 s.
    Out.push_back(Cue(SettleSeconds, W::HazardsQuiet, 14.0f, D::Nothing));
}

void FMorvekReelLists::AddHazardCard(std::vector<FMorvekReelCue>& Out, const FString& Title, const FString& Hazard, float PauseSeconds)
{
    Out.push_back(Cue(0.4f, W::Ready, 14.0f, D::ShowTitle, Title));
    Out.push_back(Do(0.9f, D::RequestHazard, Hazard));
    // Hazards are also quiet before the requested one has begun, so the wait starts only after 1.5
    // s.
    Out.push_back(Cue(1.5f, W::HazardsQuiet, 18.0f, D::Nothing));
    Out.push_back(Do(PauseSeconds, D::Nothing));
}

void FMorvekReelLists::AddStrikeSteps(std::vector<FMorvekReelCue>& Out, int32 Count)
{
    Out.push_back(Do(0.0f, D::KeepDistance, FString(), 200.0f));
    // The 40 cm of slack lets the wait pass before he stands at exactly 200.
    Out.push_back(Within(240.0f, 2.0f));
    // Three strikes fall 0.1, 0.53 and 0.96 s after the closing wait ends. A Count of 0 leaves
    // only the approach.
    for (int32 I = 0; I < Count; ++I)
        Out.push_back(Do(I == 0 ? 0.1f : 0.43f, D::Strike));
}

std::vector<FMorvekReelCue> FMorvekReelLists::ShotList()
{
    std::vector<FMorvekReelCue> L;
    // A sweep parried from 370 cm, then answered.
    L.push_back(Do(1.5f, D::KeepDistance, FString(), 370.0f));
    // He is told to keep 370 cm, and 400 is near enough to go on.
    L.push_back(Within(400.0f, 5.0f));
    L.push_back(Do(0.0f, D::DefendOn));
    L.push_back(Cue(0.25f, W::Ready, 6.0f, D::StartAttack, "B01_sheltering_sweep"));
    L.push_back(Cue(1.2f, W::Settled, 5.0f, D::Nothing));
    AddStrikeSteps(L, 3);
    // The claw barrage, which turns the view to 3D: aim at the claws until they are out.
    L.push_back(Do(0.5f, D::BarrageView));
    L.push_back(Cue(0.0f, W::Ready, 6.0f, D::StartAttack, "B30_claw_barrage"));
    // The new distance waits for the change of view to end, or for 5 s, and replaces the 200 cm
    // left by the strikes.
    L.push_back(Cue(0.3f, W::In3D, 5.0f, D::KeepDistance, FString(), 430.0f));
    L.push_back(Cue(0.0f, W::NotWindingUp, 6.0f, D::AimAtClawsOn));
    // The second condition ends the aiming even if the claws never come out.
    L.push_back(Cue(0.0f, W::ClawsOutOrSettled, 6.0f, D::AimAtClawsOff));
    L.push_back(Cue(0.0f, W::Settled, 18.0f, D::Nothing));
    // Cradle breaker from close by.
    L.push_back(Do(0.3f, D::CloseIn));
    // The 440 matches CloseIn's own threshold. From 600 cm he is sent to 400 and the wait ends on
    // the way; from 420 he is left where he is and it passes at once.
    L.push_back(Within(440.0f, 3.0f));
    L.push_back(Cue(0.3f, W::Ready, 6.0f, D::StartAttack, "B02_cradle_breaker"));
    L.push_back(Cue(1.0f, W::Settled, 4.0f, D::Nothing));
    AddStrikeSteps(L, 3);
    // Back to the side view through a sweep.
    L.push_back(Do(0.4f, D::SetWalkTarget));
    // The walk target is dropped after 3 s even if he has not reached it, so he is not held to it
    // during the sweep.
    L.push_back(Cue(0.0f, W::AtWalkTarget, 3.0f, D::WalkTargetOff));
    L.push_back(Cue(0.2f, W::Ready, 6.0f, D::StartAttack, "B01_sheltering_sweep"));
    // The aimed camera is let go only once the side view is back, or after 5 s.
    L.push_back(Cue(0.3f, W::InSideView, 5.0f, D::AimCameraOff));
    L.push_back(Cue(1.0f, W::Settled, 5.0f, D::Nothing));
    AddStrikeSteps(L, 3);
    // Replaces the 200 cm that the strike steps left in force.
    L.push_back(Do(0.3f, D::KeepDistance, FString(), 0.0f));
    L.push_back(Cue(0.4f, W::Ready, 6.0f, D::StartAttack, "B09_fourth_note"));
    L.push_back(Cue(1.0f, W::Settled, 5.0f, D::Nothing));
    AddStrikeSteps(L, 3);
    L.push_back(Do(0.6f, D::KeepDistance, FString(), 0.0f));
    L.push_back(Do(1.4f, D::Finish));
    return L;
}

const std::vector<FMorvekReelAttackRow>& FMorvekReelLists::AttackRows()
{
    // Built on the first call and kept, so the returned reference stays valid. No row here names a
    // hazard, so each card takes 4 cues.
    static const std::vector<FMorvekReelAttackRow> Rows = {
        {"Cradle Breaker", "B02_cradle_breaker", nullptr, 1.5f},
        {"The Fourth Note", "B09_fourth_note", nullptr, 1.5f},
        {"Retake", "B34_retake", nullptr, 1.5f},
        {"Half-Finished Cut", "B39_half_finished_cut", nullptr, 1.5f},
        {"The Missing Plate (shield)", "B03_missing_plate", nullptr, 1.5f},
        {"Time Held for You", "B16_time_held", nullptr, 1.5f},
        {"What Goes Round (homeward axes)", "B22_boomerang_axes", nullptr, 1.5f},
        {"Down Like Rain (float and slam)", "B23_float_and_slam", nullptr, 1.5f},
        {"Gone Under Her Umbrella (vanish)", "B21_umbrella_vanish", nullptr, 1.5f},
        {"The Vanish Chain", "B47_vanish_chain", nullptr, 1.5f},
        {"Mother Sits Down (body drop)", "B18_body_drop", nullptr, 1.5f},
        {"Running With Knives (axe rush)", "B19_axe_rush", nullptr, 1.5f},
        {"Spinning Shelter (round the whole arena)", "B31_umbrella_puck", nullptr, 1.5f},
        {"Scallop Shrapnel", "B41_scallop_shrapnel", nullptr, 1.5f},
        {"Golden Shelter Burst", "B42_golden_shelter_burst", nullptr, 1.5f},
        {"The Stay-Here Bell", "B43_stay_here_bell", nullptr, 1.5f},
        {"The Brood Carousel", "B38_brood_carousel", nullptr, 1.5f},
        {"The Walls Are For You (the claws come out)", "B32_claws_emerge", nullptr, 2.0f},
        {"Arms Around You (claw slam)", "B28_claw_slam", nullptr, 1.5f},
        {"Hold Them Still (claw barrage)", "B30_claw_barrage", nullptr, 1.5f},
        {"The Tide Comes Home (wave)", "B29_wave", nullptr, 1.5f},
        {"Axes in the Tide", "B48_axes_in_tide", nullptr, 1.5f},
        {"Spinning Shelter with the claws", "B44_shelter_and_claws", nullptr, 1.5f},
        {"What the Dress Hid (her legs come out)", "B20_legs_out", nullptr, 2.0f},
        {"The Stomp Walk", "B46_stomp_walk", nullptr, 1.5f},
        {"Skitter Chase", "B35_skitter_chase", nullptr, 1.5f},
        {"Pincer Shot", "B40_pincer_shot", nullptr, 1.5f},
        {"Eat Up (the fork overhead)", "B26_fork_overhead", nullptr, 2.0f},
    };
    return Rows;
}

const std::vector<FMorvekReelHazardRow>& FMorvekReelLists::HazardRows()
{
    // A row without an attack must name a hazard, since AddHazardCard requests it as it stands.
    static const std::vector<FMorvekReelHazardRow> Rows = {
        {"What the Dress Hid: her legs come out and the claws rise", "B20_legs_out", "ClawsEmerge", 3.0f},
        {"The claws slam down", nullptr, "ClawSlam", 2.0f},
        {"Claw barrage", nullptr, "ClawBarrage", 2.0f},
        {"The wave", nullptr, "Wave", 2.0f},
        {"Axes in the Tide", "B48_axes_in_tide", nullptr, 2.5f},
        {"Both Waters", "B49_both_waters", nullptr, 2.5f},
        {"Tidal Divide with the claws", "B45_tide_and_claws", nullptr, 2.5f},
        {"The Stomp Walk, claws slamming with it", "B46_stomp_walk", "ClawSlam", 2.5f},
        {"The Vanish Chain, claws slamming with it", "B47_vanish_chain", "ClawSlam", 2.5f},
        {"Mother Sits Down (body drop), claws slamming with it", "B18_body_drop", "ClawSlam", 2.5f},
        {"Running With Knives (axe rush), claws slamming with it", "B19_axe_rush", "ClawSlam", 2.5f},
    };
    return Rows;
}

std::vector<FMorvekReelCue> FMorvekReelLists::AttackList()
{
    std::vector<FMorvekReelCue> L;
    L.push_back(Do(1.2f, D::TitleMessage, "Her attacks in 3D, over the shoulder"));
    // A null hazard becomes an empty string, which AddAttackCard takes as no request. The 28 cards
    // of 4 cues, the opening message and the closing pause make 114.
    for (const FMorvekReelAttackRow& Row : AttackRows())
        AddAttackCard(L, Row.Title, Row.AttackID, Row.Hazard ? Row.Hazard : "", Row.SettleSeconds);
    L.push_back(Do(2.0f, D::Nothing));
    return L;
}

std::vector<FMorvekReelCue> FMorvekReelLists::HazardList()
{
    std::vector<FMorvekReelCue> L;
    L.push_back(Do(1.2f, D::TitleMessage, "The arena, side view"));
    for (const FMorvekReelHazardRow& Row : HazardRows())
    {
        // An attack makes it an attack card even when a hazard is named too; that hazard is then
        // requested 0.8 s after the attack.
        if (Row.AttackID)
            AddAttackCard(L, Row.Title, Row.AttackID, Row.Hazard ? Row.Hazard : "", Row.SettleSeconds);
        else
            AddHazardCard(L, Row.Title, Row.Hazard, Row.SettleSeconds);
    }
    // Holds the last picture for 2 s before the list runs out.
    L.push_back(Do(2.0f, D::Nothing));
    return L;
}
