// The shipped dream level played through the player's own inputs under the classic 2D profile:
// from the start to the pane, three strikes, and the flow moves on to the Void.

#include "Support/MorvekFlowTestFixture.h"

#include "Dream/MorvekDreamMirrorStub.h"
#include "Dream/MorvekDreamScene.h"
#include "Flow/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"

#include <cmath>

namespace
{
template <class T>
T* FindFirst(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
        if (Actor)
            return Actor;
    return nullptr;
}
}

class DreamLevelWalk : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    }
};

TEST_F(DreamLevelWalk, ThePlayersOwnInputsReachThePaneAndItLeadsToTheVoid)
{
    Start("?Scene=Dream");
    Step();
    Flow->SetMovementProfile(0);   // Classic2D
    AMorvekDreamScene* Scene = FindFirst<AMorvekDreamScene>(World());
    ASSERT_NE(Scene, nullptr);
    ASSERT_TRUE(Scene->bLevelLoaded);
    AMorvekDreamMirrorStub* Stub = FindFirst<AMorvekDreamMirrorStub>(World());
    ASSERT_NE(Stub, nullptr);

    const double Dt = 0.01;
    double Now = 0.0, LastJump = -1.0, LastAttack = -1.0;
    bool bJumpHeld = false;
    double FurthestPx = 0.0;
    int32 Strikes = 0;
    for (int32 Frame = 0; Frame < 12000 && !Scene->bLeaving; ++Frame, Now += Dt)
    {
        AMorvekPlayerCharacter* P = AMorvekPlayerCharacter::Get(World());
        ASSERT_NE(P, nullptr);
        const FVector2D Px = Scene->GetPlayerPx(P);
        FurthestPx = std::max(FurthestPx, Px.X);
        const double Gap = Stub->GetActorLocation().X - 24.0 - P->GetActorLocation().X;
        if (bJumpHeld && Now - LastJump > 0.45)
        {
            P->ReleaseJump();
            bJumpHeld = false;
        }
        if (Gap < 70.0)
        {
            P->SetMoveInput(FVector2D(0.0, 0.0));
            if (Now - LastAttack > 0.35)
            {
                P->PressAttack();
                LastAttack = Now;
                ++Strikes;
            }
        }
        else
        {
            P->SetMoveInput(FVector2D(1.0, 0.0));
            const int32 Col = int32(std::floor(Px.X / 16.0));
            const int32 Row = int32(std::floor((Px.Y - 1.0) / 16.0));
            const int32 Next = Col + 1;
            const bool bWall = Scene->IsSolid(Next, Row) || Scene->IsSolid(Next, Row - 1);
            const bool bGap = !Scene->IsSolid(Next, Row + 1) && !Scene->IsSolid(Next, Row + 2) && !Scene->IsSolid(Next, Row + 3);
            const bool bNear = 16.0 * Next - Px.X < 14.0;
            const UCharacterMovementComponent* Move = P->GetCharacterMovement();
            if ((bWall || (bGap && bNear)) && Move->IsMovingOnGround() && Now - LastJump > 0.3)
            {
                P->ReleaseJump();
                P->PressJump();
                LastJump = Now;
                bJumpHeld = true;
            }
        }
        Step();
    }
    EXPECT_TRUE(Scene->bLeaving) << "reached x " << FurthestPx << " px, " << Strikes << " strikes";
    EXPECT_GE(Scene->MirrorHits, 3);
    EXPECT_GT(FurthestPx, 3600.0);
    EXPECT_GT(StepUntil([&] { return Flow->GetCurrentScene() == FName("Void"); }, 4000), 0);
}
