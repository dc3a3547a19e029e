/*
 * Checks the life of an asynchronous load request: queued by RequestAsyncLoad, loaded in a later
 * tick, then completed, released or canceled. The manager can be ticked directly or through the
 * core ticker, and the tests use direct ticks so that they control exactly when work happens.
 * Callbacks count their calls, which shows both too early and repeated completion.
 */
#include "Assets/StreamableManager.h"

#include "Assets/AssetLoader.h"
#include "Assets/SoundWave.h"
#include "Assets/Texture2D.h"
#include "AssetsTestUtils.h"
#include "Core/Strings.h"
#include "Core/Ticker.h"

#include <gtest/gtest.h>

namespace
{
// Root is declared before Manager, so the manager is destroyed first and the files are still there
// while it shuts down.
class StreamableManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int32 I = 0; I < 4; ++I)
            Root.WriteWav(Printf("StreamTest/Voice/vo_%d.wav", I), 80);
        Root.WritePng("StreamTest/Pic/pic.png", 2, 2);
    }
    static FSoftObjectPath Voice(int32 I) { return FSoftObjectPath(Printf("/Game/MorvekDemo/StreamTest/Voice/vo_%d", I)); }

    AssetsTest::FTempContentRoot Root{"stream"};
    FStreamableManager Manager;
};

TEST_F(StreamableManagerTest, CompletesOnTheNextTickNotBefore)
{
    int32 Calls = 0;
    auto Handle = Manager.RequestAsyncLoad(Voice(0), FStreamableDelegate::CreateLambda([&Calls] { ++Calls; }));
    ASSERT_NE(Handle, nullptr);
    // The request alone loads nothing, so the handle reports progress and no asset until the tick.
    EXPECT_TRUE(Handle->IsLoadingInProgress());
    EXPECT_FALSE(Handle->HasLoadCompleted());
    EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);
    EXPECT_EQ(Calls, 0);

    Manager.Tick();
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_FALSE(Handle->WasCanceled());
    // Completion does not end the handle's hold; it stays active until ReleaseHandle.
    EXPECT_TRUE(Handle->IsActive());
    EXPECT_EQ(Calls, 1);
    auto* Sound = Cast<USoundWave>(Handle->GetLoadedAsset());
    ASSERT_NE(Sound, nullptr);
    EXPECT_EQ(FAssetLoader::Get().FindLoadedAsset(Voice(0).ToString()), Sound);

    Manager.Tick();
    EXPECT_EQ(Calls, 1);   // once only
    Handle->ReleaseHandle();
    EXPECT_FALSE(Handle->IsActive());
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_EQ(Handle->GetLoadedAsset(), Sound);   // assets stay loaded
}

TEST_F(StreamableManagerTest, TheCoreTickerDrivesIt)
{
    auto Handle = Manager.RequestAsyncLoad(Voice(1));
    // Manager.Tick is not called here: the manager has to be hooked to the core ticker by itself.
    FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
    EXPECT_TRUE(Handle->HasLoadCompleted());
}

TEST_F(StreamableManagerTest, CanceledHandleNeverCompletes)
{
    int32 Calls = 0;
    auto Handle = Manager.RequestAsyncLoad(Voice(2), FStreamableDelegate::CreateLambda([&Calls] { ++Calls; }));
    Handle->CancelHandle();
    EXPECT_TRUE(Handle->WasCanceled());
    EXPECT_FALSE(Handle->IsLoadingInProgress());
    // Canceling takes the request out of the queue at once, without waiting for a tick.
    EXPECT_EQ(Manager.GetNumPending(), 0);
    Manager.Tick();
    EXPECT_FALSE(Handle->HasLoadCompleted());
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);

    // Canceling after completion only releases.
    auto Done = Manager.RequestAsyncLoad(Voice(2));
    Manager.Tick();
    Done->CancelHandle();
    EXPECT_TRUE(Done->HasLoadCompleted());
    EXPECT_FALSE(Done->WasCanceled());
    EXPECT_FALSE(Done->IsActive());
}

TEST_F(StreamableManagerTest, ReleasedWhileLoadingStillCompletes)
{
    int32 Calls = 0;
    auto Handle = Manager.RequestAsyncLoad(Voice(3), FStreamableDelegate::CreateLambda([&Calls] { ++Calls; }));
    // Release gives up the hold but, unlike CancelHandle, leaves the request queued, so the
    // callback still runs.
    Handle->ReleaseHandle();
    Manager.Tick();
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_EQ(Calls, 1);
}

TEST_F(StreamableManagerTest, MissingAssetsCompleteWithNothing)
{
    auto Handle = Manager.RequestAsyncLoad(FSoftObjectPath("/Game/MorvekDemo/StreamTest/Voice/vo_missing"));
    ASSERT_NE(Handle, nullptr);
    Manager.Tick();
    // A missing file still counts as completed, so callers must check the asset for null and not
    // rely on completion alone.
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_EQ(Handle->GetLoadedAsset(), nullptr);

    // No valid path at all: no handle.
    EXPECT_EQ(Manager.RequestAsyncLoad(FSoftObjectPath("/Game/../x")), nullptr);
    EXPECT_EQ(Manager.RequestAsyncLoad(std::vector<FSoftObjectPath>{}), nullptr);
}

TEST_F(StreamableManagerTest, PerTickBudgetSpreadsLoads)
{
    Manager.SetMaxLoadsPerTick(2);
    auto Many = Manager.RequestAsyncLoad({Voice(0), Voice(1), Voice(2), Voice(0)});   // the repeat is loaded once
    auto Next = Manager.RequestAsyncLoad(FSoftObjectPath("/Game/MorvekDemo/StreamTest/Pic/pic"));
    ASSERT_EQ(Many->GetRequestedAssets().size(), 3u);
    // Three distinct assets are queued for Many and one for Next. With two loads per tick, the
    // first tick does two of Many's; the second does its third and then the picture, so both
    // finish together.
    Manager.Tick();
    EXPECT_FALSE(Many->HasLoadCompleted());
    EXPECT_FALSE(Next->HasLoadCompleted());
    Manager.Tick();
    EXPECT_TRUE(Many->HasLoadCompleted());
    EXPECT_TRUE(Next->HasLoadCompleted());
    std::vector<UObject*> Loaded;
    Many->GetLoadedAssets(Loaded);
    EXPECT_EQ(Loaded.size(), 3u);
    EXPECT_NE(Cast<UTexture2D>(Next->GetLoadedAsset()), nullptr);
}

TEST_F(StreamableManagerTest, RequestFromACallbackWaitsForTheNextTick)
{
    std::shared_ptr<FStreamableHandle> Second;
    // The callback runs inside Tick and queues a new request there. That one must wait, or a
    // callback that keeps requesting could hold a single tick forever.
    auto First = Manager.RequestAsyncLoad(Voice(0), FStreamableDelegate::CreateLambda([&] { Second = Manager.RequestAsyncLoad(Voice(1)); }));
    Manager.Tick();
    ASSERT_NE(Second, nullptr);
    EXPECT_FALSE(Second->HasLoadCompleted());
    Manager.Tick();
    EXPECT_TRUE(Second->HasLoadCompleted());
}

TEST_F(StreamableManagerTest, DestroyedManagerCancelsWhatIsQueued)
{
    std::shared_ptr<FStreamableHandle> Handle;
    {
        // The inner scope destroys the manager while the request is still queued; the shared
        // handle outlives it and can be asked what happened.
        FStreamableManager Local;
        Handle = Local.RequestAsyncLoad(Voice(0));
    }
    EXPECT_TRUE(Handle->WasCanceled());
    FTSTicker::GetCoreTicker().Tick(0.016f);   // its ticker is gone too
    EXPECT_FALSE(Handle->HasLoadCompleted());
}
}
