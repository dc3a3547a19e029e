// The pixel look's screen feedback in a running engine (ticks of 0.01 s): flashes and tints with
// their comfort gates, the colour flash's hold and glide, the splice and commit beats of a shift,
// the field-of-view punch and the camera kick laid over the camera without compounding, and the
// actor fade's material swap.
#include "Effects/MorvekVfxConfig.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Game/MorvekGameMode.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestPlayer.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/Texture2D.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameMapsSettings.h"
#include "Render/MaterialRegistry.h"

namespace
{
// Runs the look inside a started engine with a simple test player. Feedback calls change the
// look's fields at once, while the material and the camera are checked after a Step of 0.01 s.
class ScreenFeedbackTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        // The scene has to be started first: the look, the tuning and the player all hang on its
        // world.
        Start("?Scene=Void");
        Look = UMorvekPixelLook::Get(World());
        ASSERT_NE(Look, nullptr);
        Config = UMorvekVfxConfig::Get(Engine->GetGameInstance());
        ASSERT_NE(Config, nullptr);
        (void)UMorvekVfxConfig::GetTuning(World());
        Player = World()->SpawnActor<ATestLookPlayer>(FVector(0.0, 0.0, 0.0), FRotator());
        ASSERT_NE(Player, nullptr);
        // The shift test broadcasts on this player before any step of its own, so the binding must
        // exist when SetUp ends.
        Step();   // binds the player
    }
    void TearDown() override
    {
        // Console variables outlive the engine of a single test, so the switch is put back on for
        // the next one.
        CVarMorvekVfxCameraKick.AsVariable()->Set(1, ECVF_SetByCode);
        FMorvekFlowTest::TearDown();
    }
    // Reads a scalar from the look's material. Call it after a Step, since the tests rely on the
    // tick to pass new values to the material.
    float Param(const char* Name) const
    {
        float V = -1.0f;
        Look->Material->GetScalarParameterValue(Name, V);
        return V;
    }
    UMorvekPixelLook* Look = nullptr;
    UMorvekVfxConfig* Config = nullptr;
    ATestLookPlayer* Player = nullptr;
};
}

TEST_F(ScreenFeedbackTest, HitFlashIsCappedOnlyRaisedAndDecaysOverItsSeconds)
{
    // The strength of 0.8 is capped at 0.3, and fading that over 0.2 s gives the rate of 1.5 per
    // second checked below.
    Look->HitFlash(0.8f, 0.2f);
    EXPECT_FLOAT_EQ(Look->HitAmount, 0.3f);
    // A weaker flash changes neither the amount nor the rate. Had it been taken over, its own rate
    // would be 0.1 / 1.0 = 0.1 per second.
    Look->HitFlash(0.1f, 1.0f);
    EXPECT_FLOAT_EQ(Look->HitAmount, 0.3f);
    EXPECT_FLOAT_EQ(Look->HitRate, 1.5f);
    // Ten ticks are 0.1 s, and 0.3 - 0.1 * 1.5 = 0.15. Eleven more pass the 0.2 s end by one tick,
    // where the amount must stop at exactly 0.
    Step(10);
    EXPECT_NEAR(Look->HitAmount, 0.15f, 1e-4f);
    EXPECT_NEAR(Param("HitFlash"), 0.15f, 1e-4f);
    Step(11);
    EXPECT_FLOAT_EQ(Look->HitAmount, 0.0f);
}

TEST_F(ScreenFeedbackTest, ReducedEffectsScaleTintsAndDropFlashesAndPunches)
{
    Config->Tuning.MaxScreenTint = 0.5f;
    Flow->SetReducedEffects(true);
    Look->Tint(FLinearColor(1, 0.93f, 0.8f, 1), 0.9f, 0.4f);
    // The cap is applied before the reduction: 0.9 is cut to 0.5, and 0.5 * 0.33 = 0.165. The
    // other order would give 0.297.
    EXPECT_NEAR(Look->TintAmount, 0.165f, 1e-6f);
    Look->Flash(0.5f, 0.4f);
    EXPECT_FLOAT_EQ(Look->FlashAmount, 0.0f);
    Look->FovPunch(3.0f, 0.35f);
    // A negative clock means that no punch is running; a started one counts up from 0. The kick
    // clock works the same way.
    EXPECT_LT(Look->PunchClock, 0.0f);
    Look->HitFlash(0.2f, 0.2f);          // hit flashes and colour flashes always play
    Look->FlashColor(FLinearColor(1, 0, 0, 1), 0.2f);
    EXPECT_FLOAT_EQ(Look->HitAmount, 0.2f);
    EXPECT_FLOAT_EQ(Look->ColorFlashTarget, 0.2f);
    Look->CameraKick(FVector(0, 0, 1), 1.0f);   // kicks follow the shake settings only
    EXPECT_GE(Look->KickClock, 0.0f);

    Flow->SetReducedEffects(false);
    Look->Tint(FLinearColor(1, 1, 1, 1), 0.9f, 0.4f);
    EXPECT_FLOAT_EQ(Look->TintAmount, 0.5f);
}

TEST_F(ScreenFeedbackTest, KicksAndPunchesNeedTheShakeSettingAndTheSwitchButFlashesDoNot)
{
    struct FCase { bool bShake; int32 CVar; bool bTuning; bool bAllowed; };
    // The first case has everything on, and each of the others turns off just one of the three
    // gates, so each gate is shown to block on its own.
    const FCase Cases[] = {{true, 1, true, true}, {false, 1, true, false}, {true, 0, true, false}, {true, 1, false, false}};
    for (const FCase& C : Cases)
    {
        Flow->SetScreenShakeEnabled(C.bShake);
        CVarMorvekVfxCameraKick.AsVariable()->Set(C.CVar, ECVF_SetByCode);
        Config->Tuning.ParryCameraKick = C.bTuning;
        // Both clocks go back to idle and the flash to 0, otherwise the allowed first case would
        // show through in the cases after it.
        Look->PunchClock = -1.0f;
        Look->KickClock = -1.0f;
        Look->FlashAmount = 0.0f;
        EXPECT_EQ(Look->IsCameraKickAllowed(), C.bAllowed);
        Look->FovPunch(3.0f, 0.35f);
        Look->CameraKick(FVector(0, 1, 0), 1.0f);
        Look->Flash(0.02f, 0.45f);
        EXPECT_EQ(Look->PunchClock >= 0.0f, C.bAllowed);
        EXPECT_EQ(Look->KickClock >= 0.0f, C.bAllowed);
        EXPECT_FLOAT_EQ(Look->FlashAmount, 0.02f);
    }
    // A kick under way stops when shaking is turned off.
    Flow->SetScreenShakeEnabled(true);
    CVarMorvekVfxCameraKick.AsVariable()->Set(1, ECVF_SetByCode);
    Config->Tuning.ParryCameraKick = true;
    Look->CameraKick(FVector(0, 1, 0), 1.0f);
    // The kick has already started, so this shows that the tick checks the setting again and not
    // only the call that starts a kick.
    Flow->SetScreenShakeEnabled(false);
    Step();
    EXPECT_LT(Look->KickClock, 0.0f);
}

TEST_F(ScreenFeedbackTest, ColourFlashHoldsItsTargetBrieflyAndGlidesAtSixPerSecond)
{
    Look->FlashColor(FLinearColor(0.2f, 0.4f, 1.0f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(Look->ColorFlashTarget, 0.3f);
    Step();
    // One tick closes 6 * 0.01 = 6 % of the gap between the value and its target, here 0.018 of
    // 0.3.
    EXPECT_NEAR(Look->ColorFlashValue, 0.3f * 0.06f, 1e-5f);
    Step(8);
    // After nine ticks of such steps 0.94^9, about 57 %, of the gap is left, which puts the value
    // near 0.128 and above the 0.1 checked below.
    const float Peak = Look->ColorFlashValue;
    EXPECT_GT(Peak, 0.1f);
    Step(3);
    EXPECT_LT(Look->ColorFlashValue, Peak);   // the hold is over: back toward 0
    // The hit flash and the colour flash share this material parameter. No hit flash is running
    // here, so it carries the colour flash's value.
    EXPECT_FLOAT_EQ(Param("HitFlash"), Look->ColorFlashValue);
    FLinearColor Hit;
    Look->Material->GetVectorParameterValue("HitColor", Hit);
    EXPECT_FLOAT_EQ(Hit.B, 1.0f);   // the colour flash outshines the hit flash, so its colour shows
    // A negative strength is raised to 0 and so cancels the target.
    Look->FlashColor(FLinearColor(1, 1, 1, 1), -1.0f);
    EXPECT_FLOAT_EQ(Look->ColorFlashTarget, 0.0f);
}

TEST_F(ScreenFeedbackTest, ShiftStartWipesASpliceAndItsLandingTintsAndPunches)
{
    // The event is sent through the player's own delegate instead of calling the look, so the test
    // covers the binding as well.
    Player->Reality->OnShiftStarted.Broadcast(ERealityMode::FirstPerson3D, ERealityMode::Side2D, 1);
    EXPECT_TRUE(Look->bShiftingToSide);
    Step();
    const FMorvekVfxTuning& Tuning = Config->Tuning;
    // H is the share of the splice done after one tick. The wipe position 1.1 * H - 0.05 runs from
    // -0.05 to 1.05, so it starts and ends just outside the 0 to 1 range, while the strength falls
    // from the full SpliceFlash to half of it.
    const float H = 0.01f / Tuning.SpliceSeconds;
    EXPECT_NEAR(Param("Splice"), 1.1f * H - 0.05f, 1e-4f);
    EXPECT_NEAR(Param("SpliceAmount"), (1.0f - 0.5f * H) * Tuning.SpliceFlash, 1e-4f);
    // By now 0.21 s have passed and the splice is over: the position rests at 0.5 and the strength
    // at 0, so nothing of it shows.
    Step(20);
    EXPECT_FLOAT_EQ(Param("Splice"), 0.5f);
    EXPECT_FLOAT_EQ(Param("SpliceAmount"), 0.0f);

    // The landing sets its tint and punch inside the event, so the checks need no Step. A punch
    // clock of exactly 0 means started but not yet ticked.
    Player->Reality->OnShiftFinished.Broadcast(ERealityMode::Side2D, 1);
    EXPECT_FLOAT_EQ(Look->TintAmount, std::min(Tuning.MaxScreenTint, Tuning.CommitFlash));
    EXPECT_FLOAT_EQ(Look->TintColor.B, 0.8f);
    EXPECT_FLOAT_EQ(Look->PunchDegrees, Tuning.FovPunchDegrees);
    EXPECT_FLOAT_EQ(Look->PunchClock, 0.0f);
}

TEST_F(ScreenFeedbackTest, PunchSitsOnTheCamerasOwnFieldOfViewAndNeverCompounds)
{
    UCameraComponent* Camera = Player->Camera;
    Camera->SetFieldOfView(90.0f);
    // The first round leaves the lens as the look wrote it, the second resets it before each tick.
    // Both must give the same curve, so the look has to take its own last punch out before it adds
    // the next.
    for (const bool bViewUpdate : {false, true})
    {
        Look->FovPunch(9.0f, 0.3f);
        for (int32 Frame = 1; Frame <= 35; ++Frame)
        {
            if (bViewUpdate)
                Camera->SetFieldOfView(90.0f);   // the player's view update rewrites the lens first
            Step();
            // T is the share of the punch that has passed. The 0.1 is 9 / 90, and it shrinks with
            // the square of the time left: at frame 15, T = 0.5 and the lens is 90 * 1.025 =
            // 92.25. The last five frames check that it is back at 90.
            const float T = 0.01f * float(Frame) / 0.3f;
            const float Expected = T < 1.0f ? 90.0f * (1.0f + 0.1f * (1.0f - T) * (1.0f - T)) : 90.0f;
            ASSERT_NEAR(Camera->FieldOfView, Expected, 0.02f) << "frame " << Frame << (bViewUpdate ? " with" : " without") << " a view update";
        }
    }
}

TEST_F(ScreenFeedbackTest, KickAlongTheViewSwingsDiagonallyAndReturnsToTheCamera)
{
    UCameraComponent* Camera = Player->Camera;
    const FRotator Base = Camera->GetComponentRotation();
    // The direction is reduced to unit length, (5, 0, 0) becoming (1, 0, 0). A push straight along
    // the view has no sideways or upward part to swing the camera with, so it is turned into equal
    // pitch and yaw.
    Look->CameraKick(FVector(5, 0, 0), 2.0f);   // straight along the camera's forward axis
    EXPECT_EQ(Look->KickDirection, FVector(1, 0, 0));
    Step();
    const FRotator Kicked = Camera->GetComponentRotation();
    // The yaw difference is normalised because the two angles may lie on either side of the 180
    // degree wrap.
    const double DPitch = Kicked.Pitch - Base.Pitch, DYaw = FRotator::NormalizeAxis(Kicked.Yaw - Base.Yaw);
    EXPECT_GT(std::fabs(DPitch), 1e-3);
    EXPECT_NEAR(DPitch, DYaw, 1e-4);
    // With these steps 0.31 s have passed since the kick. The camera must be back at its start,
    // with no remainder left from adding and removing the swing.
    for (int32 I = 0; I < 30; ++I)
        Step();
    EXPECT_TRUE(Camera->GetComponentRotation().Equals(Base, 1e-4));

    // A zero vector has no direction to normalise and must stay zero.
    Look->CameraKick(FVector(0, 0, 0), 1.0f);
    EXPECT_EQ(Look->KickDirection, FVector::ZeroVector);
}

namespace
{
// Registers a small textured material when the program loads, before any test runs, so the tests
// can load it by its path.
const FMaterialRegistration TexturedTestMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/Test/M_FxTexturedLit");
    // The names differ on purpose from the BaseColor and Roughness of the fade material, so the
    // test shows that values are carried over from one naming to the other.
    D.Parameters = {FMaterialParameterInfo::Texture("BaseColorTexture"), FMaterialParameterInfo::Scalar("RoughnessFactor", 0.3f)};
    D.FragmentSource = "uniform sampler2D P_BaseColorTexture;\nvoid MaterialMain(inout FMaterialInputs M) { M.BaseColor = texture(P_BaseColorTexture, M.UV).rgb; }\n";
    return D;
});
}

TEST_F(ScreenFeedbackTest, ActorFadeSwapsTexturedSlotsForFadeInstancesAndBack)
{
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Test/M_FxTexturedLit.M_FxTexturedLit"));
    ASSERT_NE(Parent, nullptr);
    UMaterialInstanceDynamic* Own = UMaterialInstanceDynamic::Create(Parent, Player);
    UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8, NAME_None, Player);
    Own->SetTextureParameterValue("BaseColorTexture", Texture);
    Player->Mesh->SetMaterial(0, Own);
    ATestKeepColours* Plain = World()->SpawnActor<ATestKeepColours>(FVector(300.0, 0.0, 0.0), FRotator());
    // The fade is given the player's root and covers the meshes attached below it, so this second
    // mesh takes part although it belongs to another actor.
    Plain->Mesh->AttachToComponent(Player->Root, FAttachmentTransformRules::KeepWorldTransform);
    UMaterialInterface* PlainOwn = Plain->Mesh->GetMaterial(0);

    SetActorFade(Player->Root, 0.5f);
    UMaterialInstanceDynamic* Fade = Cast<UMaterialInstanceDynamic>(Player->Mesh->GetMaterial(0));
    ASSERT_NE(Fade, nullptr);
    EXPECT_EQ(Fade->GetMaterialDefinition()->GetName(), "M_MorvekPlayer_Fade");
    float V = 0.0f;
    EXPECT_TRUE(Fade->GetScalarParameterValue("Fade", V));
    EXPECT_FLOAT_EQ(V, 0.5f);
    EXPECT_TRUE(Fade->GetScalarParameterValue("Invert", V));
    EXPECT_FLOAT_EQ(V, 1.0f);
    // Own does not set a roughness itself; the 0.3 is the default of its parent material and must
    // still reach the fade.
    EXPECT_TRUE(Fade->GetScalarParameterValue("Roughness", V));
    EXPECT_FLOAT_EQ(V, 0.3f);
    UTexture* Shown = nullptr;
    EXPECT_TRUE(Fade->GetTextureParameterValue("BaseColor", Shown));
    EXPECT_EQ(Shown, Texture);
    EXPECT_EQ(Plain->Mesh->GetMaterial(0), PlainOwn);   // no texture: keeps its material
    // Both meshes get an entry, including the one without a texture whose material was not
    // swapped.
    ASSERT_EQ(Look->DissolveParts.size(), 2u);

    SetActorFade(Player->Root, 0.7f);
    EXPECT_EQ(Player->Mesh->GetMaterial(0), Fade);   // the same instance, a new opacity
    Fade->GetScalarParameterValue("Fade", V);
    EXPECT_FLOAT_EQ(V, 0.7f);

    SetActorFade(Player->Root, 1.0f);
    EXPECT_EQ(Player->Mesh->GetMaterial(0), Own);
    // Full opacity puts the materials back but keeps the entries; only their applied mark is
    // cleared.
    for (const FMorvekDissolvePart& Part : Look->DissolveParts)
        EXPECT_FALSE(Part.bApplied);

    Plain->Destroy();
    Step();
    SetActorFade(Player->Root, 0.5f);
    EXPECT_EQ(Look->DissolveParts.size(), 1u);   // the gone mesh's entry is dropped
    // There is nothing to check afterwards: the call passes if it returns without a crash when
    // given no component.
    SetActorFade(nullptr, 0.5f);
}

// A full opacity on one figure puts back only its own fades: another figure's stay until its own
// call, and a figure with nothing faded is left as it is.
TEST_F(ScreenFeedbackTest, ActorFadeOfOneFigureLeavesAnotherFiguresFades)
{
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Test/M_FxTexturedLit.M_FxTexturedLit"));
    ASSERT_NE(Parent, nullptr);
    UMaterialInstanceDynamic* Own = UMaterialInstanceDynamic::Create(Parent, Player);
    Own->SetTextureParameterValue("BaseColorTexture", UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8, NAME_None, Player));
    Player->Mesh->SetMaterial(0, Own);
    ATestKeepColours* Other = World()->SpawnActor<ATestKeepColours>(FVector(300.0, 0.0, 0.0), FRotator());
    UMaterialInterface* OtherOwn = Other->Mesh->GetMaterial(0);

    SetActorFade(Other->Mesh, 1.0f);   // nothing faded anywhere: nothing changes
    EXPECT_EQ(Other->Mesh->GetMaterial(0), OtherOwn);
    EXPECT_TRUE(Look->DissolveParts.empty());

    SetActorFade(Player->Root, 0.5f);
    UMaterialInterface* Fade = Player->Mesh->GetMaterial(0);
    // Without a real swap here, the comparison after the other figure's call would prove nothing.
    ASSERT_NE(Fade, Own);
    // The entries of all figures sit in the one list of the look, so the call has to pick out
    // those under the component it was given.
    SetActorFade(Other->Mesh, 1.0f);
    EXPECT_EQ(Player->Mesh->GetMaterial(0), Fade) << "another figure's full opacity leaves her fade";
    EXPECT_EQ(Other->Mesh->GetMaterial(0), OtherOwn);
    SetActorFade(Player->Root, 1.0f);
    EXPECT_EQ(Player->Mesh->GetMaterial(0), Own);
    // A repeated full opacity finds nothing applied and must leave the material alone.
    SetActorFade(Player->Root, 1.0f);
    EXPECT_EQ(Player->Mesh->GetMaterial(0), Own);
}

// With the game's own player the view update places the camera in the frame before the look
// ticks, so the punch always scales the view's own field of view.
using ScreenFeedbackPlayerTest = FMorvekFlowTest;

TEST_F(ScreenFeedbackPlayerTest, PunchScalesThePlayersOwnViewEveryFrame)
{
    // The game mode decides which player is spawned, so it has to be set before Start.
    FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
    Start("?Scene=Graybox");
    // 0.2 s for the player to appear and be bound. ViewFov is read only after that, since the
    // whole expected curve is built on it.
    Step(20);
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World());
    ASSERT_NE(Player, nullptr);
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(World());
    ASSERT_NE(Look, nullptr);
    EXPECT_EQ(Look->BoundPlayer.Get(), Player);
    const float ViewFov = Player->Camera->FieldOfView;
    Look->FovPunch(9.0f, 0.3f);
    for (int32 Frame = 1; Frame <= 35; ++Frame)
    {
        Step();
        // The same curve as in the test above. The punch is a scale, 9 / 90 = 10 % at its start,
        // and so applies to whatever field of view the player's camera has.
        const float T = 0.01f * float(Frame) / 0.3f;
        const float Expected = T < 1.0f ? ViewFov * (1.0f + 0.1f * (1.0f - T) * (1.0f - T)) : ViewFov;
        ASSERT_NEAR(Player->Camera->FieldOfView, Expected, 0.05f) << "frame " << Frame;
    }
}
