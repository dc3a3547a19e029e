// The dream signs on a small level: which entries build signs, the range with its 15 % hysteresis
// and its vertical weight, the always-shown sign holding the others back until the player moves,
// and the wake darkness that comes up in the side view and opens once he has moved.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamSigns.h"
#include "Player/RealityComponent.h"

#include "Framework/Components/StaticMeshComponent.h"

namespace
{
FString SignsLevel()
{
    FString Text = R"({"W": 60, "H": 6, "solid": [)";
    for (int32 Row = 0; Row < 6; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", FString(60, Row >= 4 ? '#' : '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 64}})";
}

const char* const Entries = R"({"signs": [{"id": "wake", "x": 40, "y": 40, "show": "always"},
                                          {"id": "ATTACK", "x": 400, "y": 64},
                                          {"id": "flask", "x": 500, "y": 64},
                                          {"id": "heal", "y": 64}]})";

struct FSignsWorld : FDreamTestWorld
{
    FSignsWorld() : FDreamTestWorld(SignsLevel())
    {
        BeginPlay();
        Signs = World->SpawnActor<AMorvekDreamSigns>(FVector::ZeroVector, FRotator());
        Signs->BuildSigns(Entries);
        Tick();
    }
    AMorvekDreamSigns* Signs = nullptr;
};
}

TEST(DreamSigns, KnownIdsBuildSignsWithoutRegardToCase)
{
    FSignsWorld W;
    ASSERT_EQ(W.Signs->Signs.size(), 2u);   // "flask" is no sign; an entry without "x" is skipped
    EXPECT_EQ(W.Signs->Signs[1].Id, FName("attack"));
    EXPECT_FLOAT_EQ(W.Signs->Signs[1].RadiusPx, 140.0f);
    EXPECT_FLOAT_EQ(W.Signs->GetSignShownFraction(FName("heal")), -1.0f);
    EXPECT_FLOAT_EQ(W.Signs->Signs[1].Phase, 1.7f);
}

TEST(DreamSigns, TheAlwaysSignHoldsTheOthersBackAndTheRangeHasHysteresis)
{
    FSignsWorld W;
    AMorvekDreamSigns& S = *W.Signs;
    W.Tick(30);
    EXPECT_GT(S.GetSignShownFraction(FName("wake")), 0.9f);
    EXPECT_GT(S.WakeStrength, 0.5f);   // the side view: the darkness is up
    // In range of the attack sign before moving: held back.
    W.PlaceFeetPx(400.0f - 100.0f, 64.0f);
    W.Tick(30);
    EXPECT_TRUE(S.bPlayerMoved);
    W.Tick(60);   // the wake sign fades; then the attack sign may show
    EXPECT_LT(S.GetSignShownFraction(FName("wake")), 0.02f);
    EXPECT_GT(S.GetSignShownFraction(FName("attack")), 0.5f);
    EXPECT_FLOAT_EQ(S.WakeStrength, 0.0f);   // opened for good after 1.5 s
    EXPECT_FLOAT_EQ(S.WakeProgress, 1.0f);
    // Once in range it stays so up to 1.15 x the radius (161 px), then leaves.
    W.PlaceFeetPx(400.0f - 155.0f, 64.0f);
    W.Tick();
    EXPECT_TRUE(S.Signs[1].bInRange);
    W.PlaceFeetPx(400.0f - 165.0f, 64.0f);
    W.Tick();
    EXPECT_FALSE(S.Signs[1].bInRange);
    // In 3D every sign plane hides.
    W.PlaceFeetPx(400.0f, 64.0f);
    W.Tick(30);
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FALSE(S.Signs[1].Body->IsVisible());
}
