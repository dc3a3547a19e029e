#pragma once
// FMorvekSelfTestRun: the frame every self-test, capture and probe shares, process-wide (one run
// a process, across map loads).
// - Families: the table of tools by switch, with each one's result file (under Saved), line form
//   and game-time limit. UMorvekSelfTestRunSubsystem begins the run of the first family whose
//   switch is on, at start-up, so the watchdog runs even when the tool's actor never comes.
// - Exit status: from Begin the program's exit status is 1; Conclude makes it 0 only when the
//   family wrote its file and recorded no failure. A time-out keeps it at 1.
// - Watchdog: past the game-time or wall-time limit the run records FAIL "the run finished in
//   time" with what it was waiting in (SetWaiting), through the family's time-out handler (which
//   adds the line to its own lines and writes its file) or, without one, in a file of that one
//   line at the family's result path; then it requests the exit with status 1.
// Game thread only.

#include "SelfTests/MorvekSelfTestWatchdog.h"
#include "SelfTests/MorvekTestLineForm.h"

#include <functional>
#include <type_traits>
#include <vector>

struct FMorvekSelfTestFamily
{
    FString Switch;                     // without its "-"
    FString ResultFile;                 // relative to the Saved folder
    FMorvekTestLineForm Form;
    double GameLimitSeconds = 600.0;
    double WallLimitSeconds = 0.0;      // 0: 4 times the game limit, 16 times when the run draws
};

class FMorvekSelfTestRun
{
public:
    static constexpr const char* TimeoutSentence = "the run finished in time";

    [[nodiscard]] static FMorvekSelfTestRun& Get();
    // Every family, in the order switches are looked for. Later families add their rows here.
    [[nodiscard]] static const std::vector<FMorvekSelfTestFamily>& GetFamilies();
    // The first family whose switch is on CommandLine, else null.
    [[nodiscard]] static const FMorvekSelfTestFamily* FindFamily(const FString& CommandLine);
    // <Saved>/Relative.
    [[nodiscard]] static FString SavedPath(const FString& Relative);
    // Makes Path's folder and draws the frame at once, as the world and the UI stand at the call,
    // into Path exactly (no suffix); false without a renderer. What the caller does after the
    // call is not in the picture. A picture the renderer could not draw at once is late: the run
    // then cannot conclude with status 0.
    static bool RequestShot(const FString& Path, bool bWithUI);

    // Starts watching Family's run; the exit status is 1 from now on until Conclude.
    void Begin(const FMorvekSelfTestFamily& Family);
    // Stops watching (the status stays what it is).
    void End();

    static constexpr const char* SwitchSentence = "the run's switches can be read";
    // A numeric switch of a self-test, read strictly (see FParse::Number; whole numbers for
    // integer T). A value that is not a number from Min to Max fails the run at once: one warning
    // naming the switch and the value, FAIL SwitchSentence in the family's result file and the
    // exit requested with status 1, which no later Conclude lifts. False then, Out untouched.
    template <class T>
    bool ReadSwitch(const char* Key, double Min, double Max, T& Out)
    {
        double Value = double(Out);
        if (!ReadNumber(Key, Min, Max, std::is_integral_v<T>, Value))
            return false;
        Out = T(Value);
        return true;
    }
    [[nodiscard]] bool HasRefusedSwitch() const { return bRefusedSwitch; }
    [[nodiscard]] bool IsRunning() const { return bRunning; }
    [[nodiscard]] const FMorvekSelfTestFamily& GetFamily() const { return Family; }
    [[nodiscard]] FString GetResultPath() const { return SavedPath(Family.ResultFile); }

    // What the run waits in now ("step 3, sub-step 1"), named by the time-out line.
    void SetWaiting(const FString& What) { Waiting = What; }
    [[nodiscard]] const FString& GetWaiting() const { return Waiting; }
    // The family's own time-out: it gets the detail, records FAIL TimeoutSentence with it and
    // writes its file. Cleared by the owner when it goes (an actor at EndPlay).
    void SetTimeoutHandler(std::function<void(const FString& Detail)> Handler) { TimeoutHandler = std::move(Handler); }
    void ClearTimeoutHandler() { TimeoutHandler = nullptr; }

    // The family's verdict once it has tried to write its file: status 0 only when bWritten, no
    // failure was recorded, no picture was late and the watchdog has not fired; else 1. Returns
    // the status.
    int32 Conclude(bool bWritten, int32 FailedCount);
    [[nodiscard]] bool IsConcluded() const { return bConcluded; }
    [[nodiscard]] int32 GetStatus() const { return Status; }
    // The platform's normal exit request with the status (1 when not concluded).
    void RequestExit() const;

    // One frame of the watchdog; true when it fired on this call (its time-out is then handled).
    bool Watch(double GameDeltaSeconds, double WallNowSeconds);
    [[nodiscard]] bool HasTimedOut() const { return Watchdog.HasFired(); }
    [[nodiscard]] const FMorvekSelfTestWatchdog& GetWatchdog() const { return Watchdog; }
    [[nodiscard]] int32 GetLatePictures() const { return LatePictures; }

private:
    void HandleTimeout();
    bool ReadNumber(const char* Key, double Min, double Max, bool bWhole, double& Value);

    FMorvekSelfTestFamily Family;
    FMorvekSelfTestWatchdog Watchdog;
    FString Waiting;
    std::function<void(const FString&)> TimeoutHandler;
    int32 LatePictures = 0;
    bool bRunning = false;
    bool bConcluded = false;
    bool bRefusedSwitch = false;
    int32 Status = 1;
};
