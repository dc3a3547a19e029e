// The dream self-test's shots tour: nine places of the level, each pictured in the side view, then
// cut into 3D and pictured again; place 0 also mid-cut. The tour sets the player's manual cut for
// its own presses (the dream keeps it off before the mirror) and clears it back in 2D.

#include "SelfTests/MorvekDreamTest.h"

#include "Dream/MorvekDreamScene.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Framework/Controller.h"

const std::vector<AMorvekDreamTest::FShotPlace>& AMorvekDreamTest::GetShotPlaces()
{
    static const std::vector<FShotPlace> Places = {
        {"camp", "cliff"},         {"waterfall", "waterfall"}, {"sandbar", "crab"},
        {"sandbar_parry", "parry"}, {"boulder", "boulder"},    {"walljump", "walljump"},
        {"greenpath", "leafcrab"}, {"greenpath_rock", "rock"}, {"mirror", "mirror"},
    };
    return Places;
}

void AMorvekDreamTest::TickShots(AMorvekPlayerCharacter& Player)
{
    const std::vector<FShotPlace>& Places = GetShotPlaces();
    const float T = Now();
    const URealityComponent* Reality = Player.Reality;
    const bool bShifting = Reality && Reality->bShifting;
    const bool bThreeD = Player.GetRealityMode() != ERealityMode::Side2D;
    if (ShotIndex >= int32(Places.size()))
    {
        // The tour leaves the player as the dream has him: back in 2D, the manual cut off
        // (a Cut that does not turn the view back costs at most 4 s, as at a place).
        if ((bShifting || bThreeD) && T - ShotStageSeconds <= 4.0f)
        {
            if (!bShifting)
                Player.PressCut();
            return;
        }
        Player.bManualCutEnabled = false;
        Finish();
        return;
    }
    const FShotPlace& Place = Places[size_t(ShotIndex)];
    const float StageTime = T - ShotStageSeconds;
    const int32 StageBefore = ShotStage;
    switch (ShotStage)
    {
    case 0:
        if (T < 1.0f || bShifting)
            break;
        if (bThreeD)
        {
            Player.PressCut();
            break;
        }
        Player.bManualCutEnabled = false;
        Player.SetMoveInput(FVector2D::ZeroVector);
        if (const AMorvekDreamScene* Scene = DreamScene.Get())
            Player.PlaceAt(Scene->GetWarpPoint(FName(Place.Warp)), 1.0f);
        ShotStage = 1;
        break;
    case 1:
        if (StageTime > 1.4f)
        {
            TakeShot(Printf("%02d_%s_2d", ShotIndex, Place.Name));
            ShotStage = 2;
        }
        break;
    case 2:
        if (StageTime > 0.3f)
        {
            Player.bManualCutEnabled = true;
            Player.PressCut();
            ShotStage = 3;
        }
        break;
    case 3:
    {
        const float Blend = Reality ? Reality->GetShiftBlend() : 0.0f;
        if (ShotIndex == 0 && bShifting && Blend > 0.25f && Blend < 0.4f)
            TakeShot("cut_mid_camp");
        if (bThreeD && !bShifting)
        {
            if (AController* Controller = Player.GetController())
                Controller->SetControlRotation(FRotator(-10.0, 0.0, 0.0));
            ShotStage = 4;
        }
        else if (StageTime > 4.0f)
            ShotStage = 5;
        break;
    }
    case 4:
        if (StageTime > 0.8f)
        {
            TakeShot(Printf("%02d_%s_3d", ShotIndex, Place.Name));
            ShotStage = 5;
        }
        break;
    case 5:
        if (StageTime > 0.4f)
        {
            ShotStage = 0;
            ++ShotIndex;
        }
        break;
    default:
        break;
    }
    if (ShotStage != StageBefore)
        ShotStageSeconds = T;
}
