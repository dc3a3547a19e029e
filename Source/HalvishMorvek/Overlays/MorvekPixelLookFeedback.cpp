// UMorvekPixelLook's screen feedback (flashes, tints, the splice and commit beats of a reality
// shift, the field-of-view punch and the camera kick) and the actor fade.
#include "Overlays/MorvekPixelLook.h"

#include "Effects/MorvekVfxConfig.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/Texture.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/MeshComponent.h"

#include <algorithm>
#include <cmath>

// With no flow subsystem, effects run at full strength. The setting is read when an effect is
// asked for, so a tint already fading keeps its amount if the setting changes.
bool UMorvekPixelLook::IsReducedEffects() const
{
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    return Flow && Flow->IsReducedEffects();
}

// A missing flow subsystem counts as shake switched on, but the console variable and the tuning
// can still refuse.
bool UMorvekPixelLook::IsCameraKickAllowed() const
{
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    return (!Flow || Flow->IsScreenShakeEnabled()) && CVarMorvekVfxCameraKick.GetValueOnGameThread() != 0 &&
        UMorvekVfxConfig::GetTuning(this).ParryCameraKick;
}

// The stronger flash wins, measured against what is left of the running one. The rate brings the
// amount to zero after Seconds: 0.6 over 0.2 s falls by 3 per second in DecayFeedback.
void UMorvekPixelLook::Flash(float Amount, float Seconds)
{
    if (IsReducedEffects() || Amount <= FlashAmount)
        return;
    FlashAmount = Amount;
    FlashRate = Amount / std::max(Seconds, 0.01f);
}

void UMorvekPixelLook::Tint(const FLinearColor& Color, float Amount, float Seconds)
{
    // The cap comes before the reduced scale: with a cap of 0.5, an Amount of 0.8 becomes 0.165
    // under reduced effects, not 0.264.
    const float A = std::min(UMorvekVfxConfig::GetTuning(this).MaxScreenTint, Amount) * (IsReducedEffects() ? 0.33f : 1.0f);
    if (A <= TintAmount)
        return;
    TintAmount = A;
    TintColor = Color;
    TintRate = A / std::max(Seconds, 0.01f);
}

void UMorvekPixelLook::HitFlash(float Amount, float Seconds)
{
    // The rate is taken from the capped amount, so the flash still lasts Seconds: 0.9 over 0.3 s
    // starts at 0.3 and falls by 1 per second.
    const float A = std::min(Amount, 0.3f);
    if (A <= HitAmount)
        return;
    HitAmount = A;
    HitRate = A / std::max(Seconds, 0.01f);
}

// Replaces a running colour flash even if the new one is weaker. Only the target is set here;
// DecayFeedback eases ColorFlashValue toward it, so the strength does not jump.
void UMorvekPixelLook::FlashColor(const FLinearColor& Color, float Amount)
{
    ColorFlashColor = Color;
    ColorFlashClock = 0.0f;
    ColorFlashTarget = Amount > 0.0f ? std::min(Amount, 0.3f) : 0.0f;
}

void UMorvekPixelLook::FovPunch(float Degrees, float Seconds)
{
    if (!IsCameraKickAllowed() || IsReducedEffects())
        return;
    PunchDegrees = Degrees;
    PunchClock = 0.0f;
    // The floor matters because ApplyCameraFeedback divides the clock by this length.
    PunchSeconds = std::max(Seconds, 0.01f);
}

void UMorvekPixelLook::CameraKick(const FVector& Direction, float Amount)
{
    if (!IsCameraKickAllowed())
        return;
    const double Sq = Direction.SizeSquared();
    // A direction shorter than 0.0001 becomes zero instead of being divided by almost nothing;
    // ApplyCameraFeedback then picks a diagonal for it.
    KickDirection = Sq == 1.0 ? Direction : (Sq < 1e-8 ? FVector::ZeroVector : Direction / std::sqrt(Sq));
    KickAmount = Amount;
    KickClock = 0.0f;
}

void UMorvekPixelLook::BindPlayer(AActor* Player, URealityComponent* Reality)
{
    BoundPlayer = Player;
    if (!Reality)
        return;
    Reality->OnShiftStarted.AddUObject(this, &UMorvekPixelLook::OnShiftStarted);
    Reality->OnShiftFinished.AddUObject(this, &UMorvekPixelLook::OnShiftFinished);
}

void UMorvekPixelLook::OnShiftStarted(ERealityMode, ERealityMode To, int32)
{
    // Restarts the wipe from its beginning, even if one is still running; DecayFeedback moves it
    // on.
    SpliceClock = 0.0f;
    bShiftingToSide = To == ERealityMode::Side2D;
}

void UMorvekPixelLook::OnShiftFinished(ERealityMode, int32)
{
    // The commit beat: a warm flash and a punch as the new view lands.
    const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(this);
    const bool bReduced = IsReducedEffects();
    // Follows Tint's cap, scale and stronger-wins rule, but with a fixed fade of 0.18 s. A weaker
    // beat leaves the running tint's colour alone too.
    const float A = std::min(Tuning.MaxScreenTint, Tuning.CommitFlash) * (bReduced ? 0.33f : 1.0f);
    if (A > TintAmount)
    {
        TintAmount = A;
        TintColor = FLinearColor(1.0f, 0.95f, 0.8f, 1.0f);
        TintRate = A / 0.18f;
    }
    if (IsCameraKickAllowed() && !bReduced)
    {
        PunchDegrees = Tuning.FovPunchDegrees;
        PunchClock = 0.0f;
        PunchSeconds = std::max(Tuning.FovPunchSeconds, 0.01f);
    }
}

// The order is undo, punch, kick. The undo also runs when both clocks are off, which removes the
// last offset after an effect ends. The kick is sized from BaseFov, so a punch in the same frame
// does not enlarge it.
void UMorvekPixelLook::ApplyCameraFeedback(UCameraComponent& Camera, float DeltaTime)
{
    // The player's view update rewrites the camera every frame before this runs. Where nothing
    // rewrote it since our last write, our own offset is taken off first, so the punch and the
    // kick always sit on the camera's own values and never compound.
    const bool bSameCamera = FeedbackCamera.Get() == &Camera;
    FeedbackCamera = &Camera;
    float BaseFov = Camera.FieldOfView;
    // With a base of 90 and 95 written last frame, reading 95 means nobody touched the camera and
    // 90 is restored; reading 92 means it was rewritten, and 92 is the new base.
    if (bSameCamera && PunchWrittenFov >= 0.0f && std::fabs(BaseFov - PunchWrittenFov) < 1e-4f)
    {
        BaseFov = PunchBaseFov;
        Camera.SetFieldOfView(BaseFov);
    }
    PunchWrittenFov = -1.0f;
    FRotator BaseRotation = Camera.GetComponentRotation();
    if (bSameCamera && bKickWritten && BaseRotation.Equals(KickWrittenRotation, 1e-3))
    {
        BaseRotation = KickBaseRotation;
        Camera.SetWorldRotation(BaseRotation);
    }
    bKickWritten = false;

    if (PunchClock >= 0.0f)
    {
        PunchClock += DeltaTime;
        const float T = PunchClock / PunchSeconds;
        if (T >= 1.0f)
            PunchClock = -1.0f;
        else
        {
            // The punch starts at full size and eases out with the square of the time left.
            // PunchDegrees is exact at a base of 90 and scales with other bases: base 90, punch 9,
            // halfway gives 90 * (1 + 0.1 * 0.25) = 92.25.
            const float Fov = BaseFov * (1.0f + PunchDegrees / 90.0f * (1.0f - T) * (1.0f - T));
            Camera.SetFieldOfView(Fov);
            PunchBaseFov = BaseFov;
            // Read back from the camera, so next frame's comparison holds even if the setter
            // altered the value.
            PunchWrittenFov = Camera.FieldOfView;
        }
    }

    if (KickClock >= 0.0f)
    {
        KickClock += DeltaTime;
        const float T = KickClock / std::max(UMorvekVfxConfig::GetTuning(this).ParryKickSeconds, 0.01f);
        // Checked again each frame, so switching shake off ends a running kick; a punch is checked
        // only when it starts.
        if (T >= 1.0f || !IsCameraKickAllowed())
            KickClock = -1.0f;
        else
        {
            // Swings back and forth one and a half times while it dies away.
            const float A = std::cos(3.0f * 3.14159265f * T) * (1.0f - T) * (1.0f - T) *
                UMorvekVfxConfig::GetTuning(this).ParryKickFraction * BaseFov * KickAmount;
            double U = FVector::DotProduct(KickDirection, Camera.GetUpVector());
            double V = FVector::DotProduct(KickDirection, Camera.GetRightVector());
            // A kick almost along the view axis, or a zero one, has no usable direction on screen,
            // so it goes up and right instead. This also keeps Len below from being zero.
            if (U * U + V * V < 0.01)
                U = V = 0.7;
            // Rescaled to unit length so that A alone sets the swing: U 0.3 and V 0.4 become 0.6
            // and 0.8.
            const double Len = std::sqrt(U * U + V * V);
            U /= Len;
            V /= Len;
            // A is in degrees, as a share of the field of view. A third of the way through, the
            // cosine is -1 and the fade 4/9, so the camera swings about 0.44 of full size the
            // opposite way.
            const FRotator Kicked(BaseRotation.Pitch + U * A, BaseRotation.Yaw + V * A, BaseRotation.Roll);
            Camera.SetWorldRotation(Kicked);
            KickBaseRotation = BaseRotation;
            KickWrittenRotation = Camera.GetComponentRotation();
            bKickWritten = true;
        }
    }
}

void UMorvekPixelLook::DecayFeedback(float DeltaTime)
{
    // Linear fades that stop at zero, which lets the next request of any positive amount start
    // again.
    TintAmount = std::max(TintAmount - TintRate * DeltaTime, 0.0f);
    HitAmount = std::max(HitAmount - HitRate * DeltaTime, 0.0f);
    FlashAmount = std::max(FlashAmount - FlashRate * DeltaTime, 0.0f);

    ColorFlashClock += DeltaTime;
    const float Target = ColorFlashClock < 0.1f ? ColorFlashTarget : 0.0f;
    // Each step closes a share of the gap: at 60 frames per second a tenth, so a target of 0.3
    // gives 0.03, then 0.057. The clamp keeps a long frame from overshooting, and a gap under
    // 0.0001 snaps shut.
    if ((Target - ColorFlashValue) * (Target - ColorFlashValue) >= 1e-8f)
        ColorFlashValue += FMath::Clamp(6.0f * DeltaTime, 0.0f, 1.0f) * (Target - ColorFlashValue);
    else
        ColorFlashValue = Target;

    // Set back to neutral on every call, so the frame that ends the wipe also sends an amount of
    // zero.
    SplicePosition = 0.5f;
    SpliceAmount = 0.0f;
    if (SpliceClock >= 0.0f)
    {
        SpliceClock += DeltaTime;
        const FMorvekVfxTuning& Tuning = UMorvekVfxConfig::GetTuning(this);
        const float H = SpliceClock / std::max(Tuning.SpliceSeconds, 0.01f);
        if (H >= 1.0f)
            SpliceClock = -1.0f;
        else
        {
            // Halfway through, the wipe is at 0.5 and its strength is 0.75 of SpliceFlash.
            SplicePosition = 1.1f * H - 0.05f;   // a wipe from -0.05 to 1.05
            SpliceAmount = (1.0f - 0.5f * H) * Tuning.SpliceFlash;
        }
    }
}

// The fade state lives in the world's pixel look, keyed by mesh, so repeated calls for one figure
// find their earlier swap. At an opacity near 0 the meshes get their own materials back, so hiding
// the figure is up to the caller.
void SetActorFade(USceneComponent* Root, float Opacity)
{
    UMorvekPixelLook* Look = Root ? UMorvekPixelLook::Get(Root) : nullptr;
    if (!Look)
        return;
    const bool bFading = Opacity > 0.004f && Opacity < 0.996f;
    // Done before the loop takes pointers into DissolveParts, since erasing moves the entries.
    std::erase_if(Look->DissolveParts, [](const FMorvekDissolvePart& Part) { return !Part.Mesh; });
    // Not fading with no fade in place anywhere: there is nothing to put back, so the walk over
    // the tree (every frame for a figure that is fully shown or fully hidden) is skipped.
    if (!bFading && std::none_of(Look->DissolveParts.begin(), Look->DissolveParts.end(),
                                 [](const FMorvekDissolvePart& Part) { return Part.bApplied; }))
        return;

    std::vector<USceneComponent*> Tree;
    Root->GetChildrenComponents(true, Tree);
    // The children's list does not hold Root itself, which may be a mesh too.
    Tree.push_back(Root);
    for (USceneComponent* Component : Tree)
    {
        UMeshComponent* Mesh = Cast<UMeshComponent>(Component);
        if (!Mesh)
            continue;
        FMorvekDissolvePart* Part = nullptr;
        for (FMorvekDissolvePart& P : Look->DissolveParts)
            if (P.Mesh.Get() == Mesh)
                Part = &P;

        if (!bFading)
        {
            if (Part && Part->bApplied)
            {
                // A slot is restored only while it still shows our instance, so a material set by
                // other code during the fade stays.
                for (size_t I = 0; I < Part->Fades.size() && I < Part->Originals.size(); ++I)
                    if (Part->Fades[I] && Mesh->GetMaterial(int32(I)) == Part->Fades[I].Get())
                        Mesh->SetMaterial(int32(I), Part->Originals[I].Get());
                Part->Originals.clear();
                Part->Fades.clear();
                Part->bApplied = false;
            }
            continue;
        }

        if (!Part)
        {
            Look->DissolveParts.emplace_back();
            // Adding an entry can move the whole vector, so Part is looked up afresh for each mesh
            // and must not be kept across iterations.
            Part = &Look->DissolveParts.back();
            Part->Mesh = Mesh;
        }
        // Originals are recorded once per fade. Recording them again while the swap is in place
        // would store the fade instances as the mesh's own materials.
        if (!Part->bApplied)
        {
            UMaterialInterface* Fade = LoadObject<UMaterialInterface>(nullptr, UMorvekPixelLook::FadeMaterialPath);
            const int32 Slots = Mesh->GetNumMaterials();
            Part->Originals.assign(size_t(std::max(Slots, 0)), nullptr);
            Part->Fades.assign(size_t(std::max(Slots, 0)), nullptr);
            for (int32 I = 0; I < Slots; ++I)
            {
                UMaterialInterface* Own = Mesh->GetMaterial(I);
                Part->Originals[size_t(I)] = Own;
                UTexture* BaseColour = nullptr;
                if (!Fade || !Own || !Own->GetTextureParameterValue("BaseColorTexture", BaseColour) || !BaseColour)
                    continue;   // untextured slots keep their material
                UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Fade, Look);
                Instance->SetTextureParameterValue("BaseColor", BaseColour);
                float Value = 0.0f;
                // Where the own material lacks a factor, the fade material's default stays:
                // roughness 0.6, metallic 0.
                if (Own->GetScalarParameterValue("RoughnessFactor", Value))
                    Instance->SetScalarParameterValue("Roughness", Value);
                if (Own->GetScalarParameterValue("MetallicFactor", Value))
                    Instance->SetScalarParameterValue("Metallic", Value);
                // Makes Fade the opacity itself: 0.25 shows a quarter of the texture's alpha,
                // where Invert 0 would show three quarters.
                Instance->SetScalarParameterValue("Invert", 1.0f);
                Part->Fades[size_t(I)] = Instance;
                Mesh->SetMaterial(I, Instance);
            }
            // Without the fade material nothing was swapped; it is looked for again next time.
            Part->bApplied = Fade != nullptr;
        }
        // Runs on the swapping call as well, because a new instance starts at the material's
        // default Fade of 1.
        for (const TObjectPtr<UMaterialInstanceDynamic>& Instance : Part->Fades)
            if (Instance)
                Instance->SetScalarParameterValue("Fade", Opacity);
    }
}
