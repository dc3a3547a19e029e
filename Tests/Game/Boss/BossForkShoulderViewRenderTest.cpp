// The giant fork blow photographed offscreen over the player's shoulder, in the dining room that
// stands round the fight once the world has cut to 3D (the cut comes before the blow's telegraph):
// both fighters stay in sight through the telegraph, whatever the table carries. Set
// MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekDiningRoom.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <string>

namespace
{
class BossForkShoulderViewRender : public FMorvekBossRenderTest
{
protected:
    BossForkShoulderViewRender() : FMorvekBossRenderTest(640, 360) {}

    // Pixels the two fighters add to the picture as it stands: a shot with them, one without.
    int64 FightersShown(AMorvekBoss& Boss, AMorvekPlayerCharacter& Player, const std::string& Name)
    {
        const FImage With = Shoot(Name.c_str());
        Boss.SetActorHiddenInGame(true);
        Player.SetActorHiddenInGame(true);
        const FImage Without = Shoot((Name + "_without").c_str());
        Boss.SetActorHiddenInGame(false);
        Player.SetActorHiddenInGame(false);
        return FMorvekFxOffscreen::CountChanged(With, Without);
    }
};
}

TEST_F(BossForkShoulderViewRender, BothFightersShowThroughTheForksTelegraph)
{
    AMorvekBoss* Boss = StartBossScene();
    ASSERT_NE(Boss, nullptr);
    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    ASSERT_NE(Player, nullptr);
    Step(60);
    FAttackTiming Row;
    UMorvekAttackData* Data = UMorvekAttackData::Get(Boss);
    ASSERT_TRUE(Data && Data->FindAttack("B26_fork_overhead", Row));
    ASSERT_FALSE(Row.Hits.empty());
    Boss->StartAttack(Row);
    const float TelegraphStart = Row.Hits[0].TimeSeconds - Row.Hits[0].TelegraphSeconds;
    for (int32 I = 0; I < 300 && Boss->AttackClock < TelegraphStart + 0.05f; ++I)
        Step(1);
    ASSERT_TRUE(Boss->Giant && Boss->Giant->Room);
    ASSERT_TRUE(Player->Reality && Player->Reality->Mode == ERealityMode::FirstPerson3D && Player->Reality->bThirdPerson)
        << "the telegraph is watched over the player's shoulder";

    // Early, midway and late in the telegraph: what the fighters show with the table laid, against
    // what they show with the tabletop taken away.
    UStaticMeshComponent* Tabletop = nullptr;
    for (UStaticMeshComponent* Mesh : Boss->Giant->Room->GetComponentsByClass<UStaticMeshComponent>())
        if (Mesh->GetFName() == FName("Tabletop"))
            Tabletop = Mesh;
    ASSERT_NE(Tabletop, nullptr);
    for (int32 Shot = 0; Shot < 3; ++Shot)
    {
        const std::string Name = "boss_fork_shoulder_" + std::to_string(Shot);
        const int64 Laid = FightersShown(*Boss, *Player, Name);
        Tabletop->SetHiddenInGame(true);
        const int64 Bare = FightersShown(*Boss, *Player, Name + "_bare");
        Tabletop->SetHiddenInGame(false);
        ASSERT_GT(Bare, 400) << "the fighters are in the view at all";
        EXPECT_GT(double(Laid), 0.85 * double(Bare)) << "shot " << Shot << ": the table hides the fighters";
        Step(int32(Row.Hits[0].TelegraphSeconds * 100.0f / 3.0f));
    }
    Stop();
}
