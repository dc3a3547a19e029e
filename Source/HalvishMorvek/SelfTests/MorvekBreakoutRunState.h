#pragma once
// FMorvekBreakoutRunState: what the breakout and ending tests keep across scene changes (each scene
// has its own test actor): the recorded lines and their counts, the shot numbering, what earlier
// scenes saw and asked. One instance for the whole program run. Game thread only.

#include "Core/CoreTypes.h"

#include <vector>

struct FMorvekBreakoutRunState
{
    bool bStarted = false;
    double StartSeconds = 0.0;          // platform clock at the first begin-play
    std::vector<FString> Lines;
    int32 Passed = 0;
    int32 Failed = 0;
    int32 ShotCounter = 0;
    bool bFinished = false;
    int32 ShiftCountAtStart = 0;
    int32 RecordedShiftCount = 0;
    int32 ShotTimesIndex = 0;
    int32 ShiftShotCount = 0;
    int32 ShiftShotIndex = 5;
    double ShiftShotStart = 0.0;
    bool bVoidExitAsked = false;
    bool bVoidExitJudged = false;       // the scene after that request was seen
    // The breakout cinematic's.
    uint32 BeatMask = 0;                // bit b: beat b was seen
    bool bCrabStood = false;
    bool bLineSpoken = false;
    float BreakoutClock = 0.0f;         // the cinematic's clock last seen
    int32 SequenceShotIndex = 0;
    bool bBreakoutReached = false;
    // The axe moment's.
    float RecordedHealth = 0.0f;        // ghost + secure health before the blow
    int32 EntryFogShotIndex = 0;
    int32 FogBlownShotIndex = 0;
    bool bWorldChanged = false;
    // Once per cut: cleared again while the cut is fresh, so a slow frame cannot skip them.
    bool bFarChecked = false;
    bool bLastStretchChecked = false;
    bool bBlowChecked = false;
    bool bFogBlownChecked = false;      // cleared while there is no outcome yet
    // The assemble case's callbacks.
    bool bClosedSeen = false;
    bool bClosedPhaseOk = false;
    bool bDoneSeen = false;
    // The ending test's.
    float LineUntil = 0.0f;             // when her last line ends, on the ending clock
    int32 CutsBefore = 0;               // the credits' cut words before the swing
    int32 CutCuesBefore = 0;            // plays of "credits_word_cut" before the swing
    bool bCreditsLeft = false;          // the credits handed over to the flow

    [[nodiscard]] static FMorvekBreakoutRunState& Get();
    // A fresh run (tests).
    void Reset() { *this = FMorvekBreakoutRunState(); }
};
