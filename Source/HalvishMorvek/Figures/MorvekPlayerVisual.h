#pragma once
// UMorvekPlayerVisual: the player's skinned 3D figure. At BeginPlay it puts the "Player.Body"
// figure into the character's own skeletal mesh, strips the shape body's meshes (all but the
// first-person sword), hangs the "Player.Sword" in the right hand and makes fade materials. Each
// frame it hides the figure from the player's own camera in first person, fades it against the
// 2D sprite, aims the hand sword along the forearm while it is in use and picks one pose of one
// clip from the character's state (a fixed priority list, see ChoosePose), bending the limbs onto
// a ladder's rungs while climbing. Without the "Player.Body" slot it does nothing for its life.
// Ticks after physics, after the character and its reality component.

#include "Figures/MorvekFigureVisual.h"

class AMorvekPlayerCharacter;
class UMorvekPoseBlendInstance;
class UPoseableMeshComponent;
class USceneComponent;

class UMorvekPlayerVisual : public UMorvekFigureVisual
{
    MORVEK_CLASS(UMorvekPlayerVisual, UMorvekFigureVisual)
public:
    UMorvekPlayerVisual();

    // ---- Tuning ----
    float JoinSeconds = 0.1f;          // s, cross-fade into the ordinary poses
    float SwingJoinSeconds = 0.04f;    // s, into a sword swing
    float SettleSeconds = 0.16f;       // s, back into the idle loop
    float BladeAlongForearm = 0.6f;    // share of the forearm in the aimed blade direction
    float BladeAimRate = 28.0f;        // 1/s
    FVector FirstPersonShoulder = FVector(42.0, 34.0, -45.0);
    FVector FirstPersonElbowPole = FVector(-0.3, 0.6, -0.75);
    float FirstPersonArmSize = 1.2f;
    float FirstPersonPalmCm = 9.0f;
    float FirstPersonHandRoll = 0.0f;
    TObjectPtr<UMorvekPoseBlendInstance> Blender;

    // ---- Clips ----
    FMorvekClip Idle, Run, Jump, Attack, Attack1, Attack2, Attack3, AirAttack, Parry, Guard, WallSlide, SuperRaise,
        SuperStrike, Dash, Hit, Death;

    // ---- Components ----
    TObjectPtr<UPoseableMeshComponent> FirstPersonArm;
    TObjectPtr<USceneComponent> FirstPersonPivot;
    std::vector<FMorvekFadePart> FadeParts;
    TObjectPtr<UStaticMeshComponent> HandSword;

    // ---- Frame state ----
    float ClimbBlend = 0.0f;
    float ClimbArmWeight = 1.0f;
    bool bSwordHiddenForClimb = false;
    FVector ClimbTargets[4];
    FVector ClimbPoles[4];
    bool bFigureShown = true;
    bool bFading = false;
    bool bReady = false;
    float AirSeconds = 0.0f;
    float DeathSeconds = 0.0f;
    float GuardSeconds = 0.0f;
    int32 LastSwingSerial = -1;
    const FMorvekClip* SwingClip = nullptr;
    FName SwingPoseName;
    FName LoopPoseName;
    float LoopPoseSeconds = 0.0f;
    FTransform HandSwordRest;
    FVector HandSwordGrip = FVector::ZeroVector;
    float SwordAimWeight = 0.0f;
    bool bFirstPersonView = false;
    FName LastPoseName;   // the pose shown this frame (read by tests)

    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // One frame of a clip (through the blender when there is one).
    void ShowPose(FName Name, const FMorvekClip& Clip, float Seconds, float BlendSeconds);
    // Advances and shows a looping clip.
    void LoopPose(FName Name, const FMorvekClip& Clip, float DeltaSeconds, float BlendSeconds);
    // Turns the hand sword from its rest toward the forearm by Weight (0..1), about its grip.
    void AimHandSword(float Weight);

private:
    void UpdateFirstPerson(AMorvekPlayerCharacter& Player);
    void UpdateFade(AMorvekPlayerCharacter& Player);
    [[nodiscard]] float SwordAimTarget(AMorvekPlayerCharacter& Player) const;
    void ChoosePose(AMorvekPlayerCharacter& Player, float DeltaTime);
    void UpdateClimb(AMorvekPlayerCharacter& Player, float DeltaTime, bool& bOutClimbing);
    [[nodiscard]] float SwingSeconds(AMorvekPlayerCharacter& Player) const;
};
