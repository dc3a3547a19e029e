// Input scripts: what each line does on which frame, how bad lines and files are reported.
#include "Core/Log.h"
#include "Input/InputProcessor.h"
#include "Input/InputRouter.h"
#include "Input/InputScript.h"
#include "Input/Keys.h"
#include "InputTestPrinters.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct FLogCapture
{
    FLogCapture()
    {
        MorvekLog::SetSink([this](const FLogCategory&, ELogVerbosity V, const FString& Message) {
            if (V <= ELogVerbosity::Warning)
                Lines.push_back(Message);
        });
    }
    ~FLogCapture() { MorvekLog::SetSink({}); }
    std::vector<FString> Lines;
};

// Counts what reaches the pre-processor stage, where device events arrive first.
class FSeenProcessor : public IInputProcessor
{
public:
    bool HandleKeyDownEvent(FInputRouter&, const FKeyEvent& E) override
    {
        Seen.push_back("down " + E.GetKey().ToString() + (E.bInjected ? " injected" : ""));
        return false;
    }
    bool HandleKeyUpEvent(FInputRouter&, const FKeyEvent& E) override
    {
        Seen.push_back("up " + E.GetKey().ToString());
        return false;
    }
    bool HandleMouseButtonDownEvent(FInputRouter&, const FPointerEvent& E) override
    {
        Seen.push_back("mouse down " + E.GetKey().ToString() + (E.bInjected ? " injected" : ""));
        return false;
    }
    const char* GetDebugName() const override { return "Seen"; }
    std::vector<FString> Seen;
};

// Plays Script at Fps for Frames frames the way the engine does (play, then latch), and records
// for each frame whether Key was down.
struct FPlayback
{
    FInputRouter Router;
    FInputScript Script;

    std::vector<bool> Run(const FKey& Key, double Fps, int32 Frames)
    {
        std::vector<bool> Down;
        for (int32 Frame = 1; Frame <= Frames; ++Frame)
        {
            Script.Play(double(Frame) / Fps, Router);
            Router.GetPlayerState().BeginFrame();
            Down.push_back(Router.GetPlayerState().IsKeyDown(Key));
        }
        return Down;
    }
};

std::vector<int32> DownFrames(const std::vector<bool>& Down)
{
    std::vector<int32> Out;
    for (int32 I = 0; I < int32(Down.size()); ++I)
        if (Down[I])
            Out.push_back(I + 1);
    return Out;
}
}

TEST(InputScript, HoldsFromDownToUpAndTapsForOneFrameAtEveryRate)
{
    for (const double Fps : {30.0, 60.0, 144.0})
    {
        FPlayback Hold;
        Hold.Script.Parse("0.5 D down\n1.5 d UP\n", "hold.txt");
        const std::vector<int32> Held = DownFrames(Hold.Run(EKeys::D, Fps, int32(2 * Fps)));
        ASSERT_EQ(int32(Held.size()), int32(Fps)) << Fps;   // exactly one second of frames
        EXPECT_EQ(Held.front(), int32(0.5 * Fps)) << Fps;
        EXPECT_EQ(Held.back(), int32(1.5 * Fps) - 1) << Fps;

        FPlayback Tap;
        Tap.Script.Parse("1 SpaceBar\n", "tap.txt");
        EXPECT_EQ(DownFrames(Tap.Run(EKeys::SpaceBar, Fps, int32(2 * Fps))), std::vector<int32>{int32(Fps)}) << Fps;
        EXPECT_TRUE(Tap.Script.IsFinished());
    }
}

TEST(InputScript, EventsTakeTheDevicePathInTimeOrder)
{
    FPlayback P;
    auto Seen = std::make_shared<FSeenProcessor>();
    P.Router.RegisterInputPreProcessor(Seen);
    // Out of order on purpose; the two lines at 0.1 keep their file order.
    P.Script.Parse("0.2 LeftMouseButton\n0.1 Gamepad_FaceButton_Bottom down\n0.1 Enter\n", "order.txt");
    EXPECT_EQ(P.Script.GetEventCount(), 3);
    P.Run(EKeys::Enter, 10.0, 4);
    const std::vector<FString> Expected = {"down Gamepad_FaceButton_Bottom", "down Enter", "up Enter",
                                           "mouse down LeftMouseButton"};
    EXPECT_EQ(Seen->Seen, Expected);
    EXPECT_TRUE(P.Router.GetPlayerState().IsKeyDown(EKeys::Gamepad_FaceButton_Bottom));
    EXPECT_FALSE(P.Router.GetPlayerState().IsKeyDown(EKeys::LeftMouseButton));   // tapped, released
}

TEST(InputScript, BadLinesWarnWithFileAndLineAndAreSkipped)
{
    const char* Text = "# walk, then jump\n"
                       "\n"
                       "0.5 D down\n"
                       "soon D\n"          // 4: not a time
                       "-1 D\n"            // 5: before the clock starts
                       "1 NoSuchKey\n"     // 6: unknown key
                       "1 MouseX\n"        // 7: an axis cannot be pressed
                       "1 D sideways\n"    // 8: neither down nor up
                       "1 D down now\n"    // 9: too many words
                       "2\n"               // 10: no key
                       "\t1.5   D   up \r\n";
    FLogCapture Log;
    FInputScript Script;
    Script.Parse(Text, "walk.txt");
    EXPECT_EQ(Script.GetEventCount(), 2);
    ASSERT_EQ(Log.Lines.size(), 7u);
    for (int32 I = 0; I < 7; ++I)
        EXPECT_NE(Log.Lines[I].find("walk.txt:" + std::to_string(I + 4) + ":"), FString::npos) << Log.Lines[I];
}

TEST(InputScript, AMissingFileIsAnError)
{
    FLogCapture Log;
    FInputScript Script;
    Script.Parse("1 D\n", "earlier.txt");
    EXPECT_FALSE(Script.LoadFile("/nonexistent/morvek/input.txt"));
    EXPECT_EQ(Script.GetEventCount(), 0);
    ASSERT_FALSE(Log.Lines.empty());
    EXPECT_NE(Log.Lines.back().find("/nonexistent/morvek/input.txt"), FString::npos);
}
