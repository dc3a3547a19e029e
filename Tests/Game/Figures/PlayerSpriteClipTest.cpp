// The player sprite's clip playback: frame times, counted keys, phase frames, the named clip,
// the card transform and a sheet that fails to load.

#include "Player/MorvekPlayerSprite.h"

#include <gtest/gtest.h>

namespace
{
// Durations are in milliseconds, one per frame from the first. A list shorter than Frames repeats
// its last entry, and an empty one gives every frame 100 ms. Events line up with frames by index,
// and an empty string raises nothing.
FMorvekSpriteAnim Anim(const char* Name, int32 Frames, std::vector<float> Durations, bool bLoop = true, std::vector<int32> Phases = {},
                       std::vector<FString> Events = {})
{
    FMorvekSpriteAnim A;
    A.Name = Name;
    A.Frames = Frames;
    A.Durations = std::move(Durations);
    A.Loop = bLoop;
    A.Phases = std::move(Phases);
    A.Events = std::move(Events);
    return A;
}

// Fills Data by hand, so playback runs without a sheet being loaded. "idle" has to be in the list
// because a clip that is not found falls back to it. "attack" splits its six frames into three
// phases of two.
UMorvekPlayerSprite* MakeSprite()
{
    UMorvekPlayerSprite* Sprite = NewObject<UMorvekPlayerSprite>();
    Sprite->Data.Animations = {Anim("idle", 4, {80}), Anim("step", 4, {80, 120}, true, {}, {"", "", "foot_contact", ""}),
                               Anim("once", 3, {}, false), Anim("attack", 6, {50, 50, 40, 40, 100, 100}, false, {2, 2, 2}),
                               Anim("parry_perfect", 2, {100}, false), Anim("parry_recover", 2, {100}, false)};
    return Sprite;
}
}

TEST(PlayerSpriteClip, FrameTimesFollowTheDurationsList)
{
    const FMorvekSpriteAnim A = Anim("a", 4, {80, 120});
    EXPECT_FLOAT_EQ(A.FrameSeconds(0), 0.08f);
    for (int32 I = 1; I < 4; ++I)
        EXPECT_FLOAT_EQ(A.FrameSeconds(I), 0.12f) << I;
    // 80 + 3 x 120 = 440 ms: the last duration covers frames 1 to 3.
    EXPECT_FLOAT_EQ(A.NaturalSeconds(), 0.44f);
    EXPECT_FLOAT_EQ(Anim("b", 3, {}).NaturalSeconds(), 0.3f);
    // A duration of 0 is raised to 1 ms, so no frame takes zero time.
    EXPECT_FLOAT_EQ(Anim("c", 1, {0.0f}).FrameSeconds(0), 0.001f);
}

TEST(PlayerSpriteClip, AdvanceWalksFramesRaisesEventsAndStopsOneShots)
{
    UMorvekPlayerSprite* Sprite = MakeSprite();
    // A length of 0 asks for the clip's own speed.
    Sprite->PlayClip(FName("step"), "step", 0.0f);
    std::vector<FName> Events;
    for (int32 I = 0; I < 30; ++I)   // 0.3 s: frames 0 (80 ms), 1 (120 ms), into 2 at 0.2 s
        for (const FName& E : Sprite->AdvanceClip(0.01f))
            Events.push_back(E);
    EXPECT_EQ(Sprite->FrameIndex, 2);
    // The event is raised once, on entering frame 2, and not again on the further steps spent
    // inside that frame.
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0], FName("foot_contact"));

    Sprite->PlayClip(FName("once"), "once", 0.0f);
    Sprite->AdvanceClip(5.0f);   // a huge step walks at most one lap and stops on the last frame
    EXPECT_TRUE(Sprite->bClipFinished);
    EXPECT_EQ(Sprite->FrameIndex, 2);
}

TEST(PlayerSpriteClip, KeysRestartClipsAndMissingClipsPlayIdle)
{
    UMorvekPlayerSprite* Sprite = MakeSprite();
    Sprite->PlayClip(FName("step"), "dash:1", 0.0f);
    // 0.1 s is past frame 0's 80 ms, so a restart would show as a return to frame 0.
    Sprite->AdvanceClip(0.1f);
    ASSERT_EQ(Sprite->FrameIndex, 1);
    // Keys are compared without regard to case.
    Sprite->PlayClip(FName("step"), "DASH:1", 0.0f);   // the same key keeps playing
    EXPECT_EQ(Sprite->FrameIndex, 1);
    Sprite->PlayClip(FName("step"), "dash:2", 0.0f);   // a new count restarts
    EXPECT_EQ(Sprite->FrameIndex, 0);

    // MakeSprite has no such clip, so idle plays in its place. The requested key is still
    // recorded, but the 0.5 s is not used to stretch idle: the rate stays 1.
    Sprite->PlayClip(FName("wall_kick"), "kick:1", 0.5f);
    EXPECT_EQ(Sprite->CurrentAnimName, FName("idle"));
    EXPECT_EQ(Sprite->CurrentKey, "kick:1");
    EXPECT_FLOAT_EQ(Sprite->PlayRate, 1.0f);
    Sprite->PlayClip(FName("step"), "slow", 0.88f);     // stretched to twice its length
    // The rate is the natural length over the requested one: 0.44 / 0.88 = 0.5.
    EXPECT_FLOAT_EQ(Sprite->PlayRate, 0.5f);
}

TEST(PlayerSpriteClip, PhaseFrames)
{
    UMorvekPlayerSprite* Sprite = MakeSprite();
    Sprite->PlayClip(FName("attack"), "atk:1", 0.0f);
    struct FCase
    {
        int32 Phase;
        float Progress;
        int32 Frame;
    };
    // The frame is the count of frames in earlier phases plus the whole part of progress times
    // this phase's frames. For phase 1 at 0.99 that is 2 + floor(1.98) = 3. Progress over 1 stays
    // on the phase's last frame, a phase past the list shows the clip's last frame, and a negative
    // phase shows frame 0.
    const FCase Cases[] = {{0, 0.0f, 0}, {0, 0.49f, 0}, {0, 0.5f, 1}, {1, 0.0f, 2}, {1, 0.99f, 3},
                           {2, 0.2f, 4}, {2, 2.0f, 5},  {3, 0.5f, 5}, {-1, 0.5f, 0}};
    for (const FCase& C : Cases)
    {
        // The same sprite takes the cases in turn, so each call must set the frame outright,
        // backwards too, as in the step from 5 to 0 at the end.
        Sprite->SetPhaseFrame(C.Phase, C.Progress);
        EXPECT_EQ(Sprite->FrameIndex, C.Frame) << C.Phase << " " << C.Progress;
    }
}

TEST(PlayerSpriteClip, NamedClipsCountTheirKeysAndKeepOnlyKnownFollows)
{
    UMorvekPlayerSprite* Sprite = MakeSprite();
    Sprite->PlayNamedClip(FName("parry_perfect"), 0.27f, FName("parry_recover"), 0.23f);
    // The number goes up with each play, so asking for the same clip again makes a new key, and a
    // new key restarts a clip.
    EXPECT_EQ(Sprite->NamedKey, "parry_perfect:1");
    EXPECT_EQ(Sprite->FollowClip, FName("parry_recover"));
    Sprite->PlayNamedClip(FName("parry_perfect"), 0.27f, FName("no_such"), 0.23f);
    EXPECT_EQ(Sprite->NamedKey, "parry_perfect:2");
    // An unknown follow is dropped while the clip itself still plays; the follow of the earlier
    // call must not linger.
    EXPECT_TRUE(Sprite->FollowClip.IsNone());
    Sprite->PlayNamedClip(FName("no_such"), 1.0f);
    // An unknown clip is ignored and leaves the previous named clip in place.
    EXPECT_EQ(Sprite->NamedClip, FName("parry_perfect"));
}

TEST(PlayerSpriteClip, StandingHeightAndEffectsBeforeLoading)
{
    UMorvekPlayerSprite* Sprite = MakeSprite();
    // MakeSprite sets no sizes, so this comes from the defaults: 44 standing pixels at 4 cm each.
    EXPECT_FLOAT_EQ(Sprite->GetStandingHeightCm(), 176.0f);
    // 0 is the handle for "nothing played". Moving it reports false, stopping it does nothing, and
    // the refused play is not counted.
    EXPECT_EQ(Sprite->PlayEffectCard(FName("step_dust"), FVector::ZeroVector, 1.0f, FVector::ZeroVector), 0);
    EXPECT_FALSE(Sprite->MoveEffectCard(0, FVector::ZeroVector));
    Sprite->StopEffectCard(0);
    EXPECT_EQ(Sprite->GetEffectPlayCount(FName("step_dust")), 0);
}

TEST(PlayerSpriteClip, BadFilesLeaveTheSpriteUnloaded)
{
    // In turn: no text, JSON cut short, no animations, a list without "idle", and a sheet path
    // outside /Game.
    const char* Files[] = {
        "",
        "{\"Animations\": [",
        "{\"Sheet\": \"/Game/MorvekDemo/Art/Player2D/T_MorvekPlayer_Sheet.T_MorvekPlayer_Sheet\", \"Animations\": []}",
        "{\"Sheet\": \"/Game/MorvekDemo/Art/Player2D/T_MorvekPlayer_Sheet.T_MorvekPlayer_Sheet\", \"Animations\": [{\"Name\": \"run\"}]}",
        "{\"Sheet\": \"../../etc/passwd\", \"Animations\": [{\"Name\": \"idle\"}]}",
    };
    for (const char* Text : Files)
    {
        // A new sprite for each text, so nothing left by one case can affect the next.
        UMorvekPlayerSprite* Sprite = NewObject<UMorvekPlayerSprite>();
        EXPECT_FALSE(Sprite->LoadSheetFromText(Text, "fixture.json")) << Text;
        EXPECT_FALSE(Sprite->IsSheetLoaded()) << Text;
        EXPECT_FALSE(Sprite->GetVisibleFlag()) << Text;
    }
}

TEST(PlayerSpriteClip, CardTransformPullsTowardTheCameraAtTheSameApparentSize)
{
    const FVector Camera(0.0, -1000.0, 100.0);
    const FTransform T = UMorvekPlayerSprite::MakeCardTransform(FVector(0.0, 0.0, 100.0), FVector(1.0, 0.0, 0.0), FVector(0.0, -1.0, 0.0),
                                                                Camera, 192.0, 224.0, 45.0);
    // The card stands 1000 cm from the camera and moves 45 cm along that line, leaving 955.
    // Scaling by 955 / 1000 keeps its apparent size. The sizes are in cm for a 100 cm card, hence
    // 192 becomes 1.92.
    EXPECT_NEAR(T.GetLocation().Y, -45.0, 1e-6);
    EXPECT_NEAR(T.GetScale3D().X, 1.92 * 0.955, 1e-6);
    EXPECT_NEAR(T.GetScale3D().Y, 2.24 * 0.955, 1e-6);
    // Never more than halfway.
    const FTransform Near = UMorvekPlayerSprite::MakeCardTransform(FVector(0.0, -960.0, 100.0), FVector(1.0, 0.0, 0.0),
                                                                   FVector(0.0, -1.0, 0.0), Camera, 100.0, 100.0, 45.0);
    // Only 40 cm separate card and camera, so a pull of 45 would carry it past. It stops at 20,
    // which halves the scale.
    EXPECT_NEAR(Near.GetScale3D().X, 0.5, 1e-6);
}
