// Where the dream's lesson signs stand, in the real dream scene with a 640 x 360 offscreen view:
// no two overlap, every card stands in front of the level's frontmost picture, and a sign shown at the screen's edge (the
// start sign at the level's left end, the leaf sign up in the well) reads whole inside it. Set
// MORVEK_FX_SHOTS to a folder to keep the pictures.
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekDreamSigns.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Scenes/MorvekGameViewport.h"
#include "Support/MorvekBossRenderTest.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"

#include <string>

namespace
{
class DreamSignPlacementRender : public FMorvekBossRenderTest
{
protected:
    DreamSignPlacementRender() : FMorvekBossRenderTest(640, 360) {}

    AMorvekDreamSigns* StartDream()
    {
        Start("?Scene=Dream");
        for (int32 I = 0; I < 60; ++I)
        {
            Step(5);
            for (AMorvekDreamSigns* Signs : TActorRange<AMorvekDreamSigns>(World()))
                if (Signs->bBuilt && !Signs->Signs.empty())
                    return Signs;
        }
        return nullptr;
    }

    // The sign's body card on the screen, as shares of its width and height (0..1 inside).
    bool SignOnScreen(const FMorvekDreamSign& Sign, FVector2D& OutMin, FVector2D& OutMax)
    {
        const APlayerController* Controller = World()->GetFirstPlayerController<APlayerController>();
        const UStaticMeshComponent* Body = Sign.Body.Get();
        if (!Controller || !Controller->GetPlayerCameraManager() || !Body)
            return false;
        const FMinimalViewInfo& View = Controller->GetPlayerCameraManager()->GetCameraCachePOV();
        const FVector C = Body->GetComponentLocation(), S = Body->GetComponentScale();
        OutMin = FVector2D(2.0, 2.0);
        OutMax = FVector2D(-1.0, -1.0);
        for (double DX : {-50.0, 50.0})
            for (double DZ : {-50.0, 50.0})
            {
                FVector2D Share;
                if (!FMorvekGameViewport::ProjectToShares(View, C + FVector(DX * S.X, 0.0, DZ * S.Y), Share))
                    return false;
                OutMin = FVector2D(std::min(OutMin.X, Share.X), std::min(OutMin.Y, Share.Y));
                OutMax = FVector2D(std::max(OutMax.X, Share.X), std::max(OutMax.Y, Share.Y));
            }
        return true;
    }
};
}

TEST_F(DreamSignPlacementRender, NoTwoSignsOverlapAndEveryCardStandsInFrontOfTheLevel)
{
    AMorvekDreamSigns* Signs = StartDream();
    ASSERT_NE(Signs, nullptr);
    const std::vector<FMorvekDreamSign>& All = Signs->Signs;
    ASSERT_GE(All.size(), 10u);
    constexpr double Gap = 4.0;   // dream pixels between two signs' frames, bob included
    for (size_t I = 0; I < All.size(); ++I)
        for (size_t J = I + 1; J < All.size(); ++J)
        {
            const FMorvekDreamSign &A = All[I], &B = All[J];
            const bool bApartX = std::abs(A.PositionPx.X - B.PositionPx.X) >= (A.WidthPx + B.WidthPx) / 2.0 + Gap;
            const bool bApartY = std::abs(A.PositionPx.Y - B.PositionPx.Y) >= (A.HeightPx + B.HeightPx) / 2.0 + Gap + 4.0;
            EXPECT_TRUE(bApartX || bApartY) << A.Id.ToString() << " and " << B.Id.ToString() << " overlap";
        }

    // Every card stands in front of the whole level: nearer the camera than the ground bands'
    // card, the level's frontmost picture, whose platforms would otherwise hide it.
    const AMorvekDreamScene* Scene = nullptr;
    for (const AMorvekDreamScene* S : TActorRange<AMorvekDreamScene>(World()))
        Scene = S;
    ASSERT_TRUE(Scene && Scene->GroundBands && Scene->GroundBands->Quad);
    const FVector Camera = World()->GetFirstPlayerController<APlayerController>()->GetPlayerCameraManager()->GetCameraLocation();
    const double LevelFront = (Camera - Scene->GroundBands->Quad->GetComponentLocation()).Y;
    for (const char* Id : {"wake", "dash"})
    {
        const FMorvekDreamSign* Sign = nullptr;
        for (const FMorvekDreamSign& S : All)
            if (S.Id == FName(Id))
                Sign = &S;
        ASSERT_TRUE(Sign && Sign->Body.IsValid() && Sign->Glow.IsValid()) << Id;
        for (const UStaticMeshComponent* Card : {Sign->Body.Get(), Sign->Light.Get(), Sign->Glow.Get()})
            if (Card)
            {
                EXPECT_LT((Camera - Card->GetComponentLocation()).Y, LevelFront - 1.0) << Id << ": a sign card stands inside the level";
            }
    }
    Stop();
}

TEST_F(DreamSignPlacementRender, ASignAtTheScreensEdgeReadsWholeInsideIt)
{
    AMorvekDreamSigns* Signs = StartDream();
    ASSERT_NE(Signs, nullptr);
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World());
    ASSERT_NE(Player, nullptr);
    struct FCase
    {
        const char* Id;
        float StandPx;   // where the hero is put, dream pixels from the left (-1: he stays at the start)
        float FeetPx;
    };
    for (const FCase& Case : {FCase{"wake", -1.0f, 0.0f}, FCase{"leaf", 2560.0f, 368.0f}})
    {
        SCOPED_TRACE(Case.Id);
        if (Case.StandPx >= 0.0f)
            Player->PlaceAt(DreamPixelToWorld(Case.StandPx, Case.FeetPx - 40.0f, 0.0f), 1.0f);
        const FMorvekDreamSign* Sign = nullptr;
        for (const FMorvekDreamSign& S : Signs->Signs)
            if (S.Id == FName(Case.Id))
                Sign = &S;
        ASSERT_NE(Sign, nullptr);
        for (int32 I = 0; I < 300 && Sign->Shown < 0.999f; ++I)
            Step(1);
        Step(20);
        ASSERT_GT(Sign->Shown, 0.99f) << "the sign shows";
        Shoot((std::string("dream_sign_edge_") + Case.Id).c_str());
        FVector2D Min, Max;
        ASSERT_TRUE(SignOnScreen(*Sign, Min, Max));
        EXPECT_GE(Min.X, 0.0);
        EXPECT_GE(Min.Y, 0.0);
        EXPECT_LE(Max.X, 1.0);
        EXPECT_LE(Max.Y, 1.0);
    }
    Stop();
}

// "A warm light" and "Full moon" stand side by side; while the hero crosses from one to the
// other after the light was granted, both show, the view's edge cuts one and the slide brings it
// in: the two cards never cover each other on the screen. The dash sign over the log shows whole.
TEST_F(DreamSignPlacementRender, SignsShownTogetherNeverOverlapOnTheScreen)
{
    AMorvekDreamSigns* Signs = StartDream();
    ASSERT_NE(Signs, nullptr);
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World());
    ASSERT_NE(Player, nullptr);
    Player->PlaceAt(DreamPixelToWorld(1500.0f, 280.0f, 0.0f), 1.0f);
    Step(30);
    Signs->SuperGrantSeconds = float(World()->GetTimeSeconds()) + 1000.0f;   // granted, and the light stays up
    int32 Together = 0;
    for (float X = 1600.0f; X <= 2060.0f; X += 4.0f)
    {
        Player->PlaceAt(DreamPixelToWorld(X, 280.0f, 0.0f), 1.0f);
        Step(2);
        std::vector<std::pair<const FMorvekDreamSign*, std::pair<FVector2D, FVector2D>>> Shown;
        for (const FMorvekDreamSign& S : Signs->Signs)
        {
            FVector2D Min, Max;
            if (S.Shown > 0.01f && S.Body.IsValid() && S.Body->IsVisible() && SignOnScreen(S, Min, Max))
                Shown.push_back({&S, {Min, Max}});
        }
        Together += Shown.size() > 1 ? 1 : 0;
        for (size_t I = 0; I < Shown.size(); ++I)
            for (size_t J = I + 1; J < Shown.size(); ++J)
            {
                const auto &[A0, A1] = Shown[I].second;
                const auto &[B0, B1] = Shown[J].second;
                EXPECT_FALSE(A0.X < B1.X && B0.X < A1.X && A0.Y < B1.Y && B0.Y < A1.Y)
                    << Shown[I].first->Id.ToString() << " and " << Shown[J].first->Id.ToString() << " overlap with the hero at x " << X;
            }
        if (X == 1900.0f)
            Shoot("dream_signs_grant_ranged");
        if (X == 1692.0f)
        {
            Shoot("dream_sign_dash");
        }
    }
    EXPECT_GT(Together, 0) << "the two signs were never shown together";
    Stop();
}
