// The tutorial's lights. Before the turn to 3D the stage is lit only by dim directional light and
// the film camera's own lamps; the work, stage and catwalk lights and the backstage fill start
// dark and are brought up by the play once the turn passes its hold.

#include "Tutorial/MorvekTutorialScene.h"

#include "Props/MorvekPropActor.h"

#include "Framework/Components/DirectionalLight.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/World.h"

#include "Core/Math/RotationMatrix.h"

namespace
{
// Builds the scene's lights in two groups: four movable directional lights spawned from a table of
// these records, then spot and point lights hung on one rig prop actor. BuildLights keeps pointers
// to the lights it creates at zero intensity, and ApplyLights in the play code raises them later.
// The records are filled by position, with channel 0 last, after channels 1 and 2, so reordering
// the fields would silently swap flags.
struct FSun
{
    FVector Location;
    FRotator Rotation;
    float Intensity;
    bool bSetColor;
    FLinearColor Color;
    bool bNoShadows;
    bool bChannel1;
    bool bChannel2;
    bool bChannel0;
};

// Builds a rotation whose X axis lies along Direction. A zero direction has no heading, so it
// gives the zero rotation instead.
FRotator Aim(const FVector& Direction)
{
    const FVector Unit = Direction.GetSafeNormal();
    return Unit.IsNearlyZero() ? FRotator(0.0, 0.0, 0.0) : FRotationMatrix::MakeFromX(Unit).Rotator();
}
}

void AMorvekTutorialScene::BuildLights(UWorld* World)
{
    if (!World)
        return;
    const FLinearColor Unchanged(1.0f, 1.0f, 1.0f, 1.0f);
    const FSun Suns[] = {
        {FVector(0.0, 1000.0, 1500.0), FRotator(-25.0, -45.0, 0.0), 5.0f, false, Unchanged, false, false, false, true},
        {FVector(0.0, 1500.0, 600.0), FRotator(-14.0, -90.0, 0.0), 4.0f, true, FLinearColor(0.9f, 1.0f, 0.8f, 1.0f), true, false, false, true},
        {FVector(0.0, 1000.0, -800.0), FRotator(90.0, 0.0, 0.0), 2.0f, false, Unchanged, true, false, true, false},
        {FVector(0.0, -800.0, 1200.0), FRotator(-32.0, 100.0, 0.0), 0.0f, true, FLinearColor(0.7f, 0.78f, 1.0f, 1.0f), true, true, false, true},
    };
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    for (int32 I = 0; I < 4; ++I)
    {
        const FSun& S = Suns[I];
        ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(S.Location, S.Rotation, Always);
        UDirectionalLightComponent* Light = Sun ? Sun->GetComponent() : nullptr;
        if (!Light)
            continue;
        Light->SetMobility(EComponentMobility::Movable);
        Light->SetIntensity(S.Intensity);
        if (S.bSetColor)
            Light->SetLightColor(S.Color);
        if (S.bNoShadows)
            Light->SetCastShadows(false);
        Light->SetLightingChannels(S.bChannel0, S.bChannel1, S.bChannel2);
        Light->SetAtmosphereSunLight(false);
        // The fourth row, with intensity 0, is the one kept for ApplyLights; moving rows in the
        // table means changing this index too.
        if (I == 3)
            BackstageFill = Light;
    }

    AMorvekPropActor* Rig = SpawnPropActor(World, FVector::ZeroVector, FRotator(0.0, 0.0, 0.0));
    if (!Rig)
        return;
    LightRig = Rig;
    const double D = LensDistance;
    const FLinearColor Warm(1.0f, 0.93f, 0.82f, 1.0f);
    // Puts a rig light on channels 0 and 1 and hands it back, null included, so it can wrap an Add
    // call and still feed an assignment.
    auto Channels = [](auto* Light) {
        if (Light)
            Light->SetLightingChannels(true, true, false);
        return Light;
    };
    // The direction is target minus head: from (0, -40, 650) it points at (0, D + 30, LensHeight),
    // 30 units past the lens point along Y.
    Channels(Rig->AddSpotLight(FVector(0.0, -40.0, 650.0), Aim(FVector(0.0, D + 70.0, LensHeight - 650.0)), 2400.0f, 5.5f, 2800.0f,
                               FLinearColor(1.0f, 1.0f, 1.0f, 1.0f), false));

    const FVector WorkHead = WorkLampBase + FVector(0.0, 0.0, 700.0);
    const FVector WorkAim = (FVector(0.0, D - 60.0, 160.0) - WorkHead).GetSafeNormal();
    // The light sits 22 units down the beam from the head point; WorkAim is normalised, so the
    // factor is a true distance.
    WorkLight = Channels(Rig->AddSpotLight(WorkHead + WorkAim * 22.0, Aim(WorkAim), 0.0f, 50.0f, 1800.0f, Warm, true));
    const FVector StageHead = StageLampBase + FVector(0.0, 0.0, 330.0);
    const FVector StageAim = (FVector(-250.0, 40.0, 120.0) - StageHead).GetSafeNormal();
    StageLight = Channels(Rig->AddSpotLight(StageHead + StageAim * 40.0, Aim(StageAim), 0.0f, 46.0f, 1600.0f, Warm, true));
    CatwalkLight = Channels(Rig->AddPointLight(FVector(330.0, 1250.0, 560.0), 0.0f, 1500.0f, FLinearColor(1.0f, 0.9f, 0.75f, 1.0f), false));
}
