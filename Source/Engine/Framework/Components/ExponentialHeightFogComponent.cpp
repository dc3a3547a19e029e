/*
 * Sends the component's fog values to the render scene. MarkRenderStateDirty does the sending: it
 * writes a complete description at once, and the setters, registration, moves and visibility
 * changes all end in it. Unregistering sends a default description instead. SetHeightFog is given
 * no handle for the component, so the last write decides the scene's fog.
 */
#include "Framework/Components/ExponentialHeightFogComponent.h"

#include "Framework/Components/RenderSceneSubsystem.h"

MORVEK_IMPLEMENT_CLASS(UExponentialHeightFogComponent, CLASS_None)
{
    MORVEK_PROPERTY(FogDensity);
    MORVEK_PROPERTY(FogHeightFalloff);
    MORVEK_PROPERTY(FogMaxOpacity);
    MORVEK_PROPERTY(StartDistance);
    MORVEK_PROPERTY(FogCutoffDistance);
    MORVEK_PROPERTY(DirectionalInscatteringExponent);
}

UExponentialHeightFogComponent::UExponentialHeightFogComponent() = default;

// Writing a member directly leaves the scene as it was until something else calls
// MarkRenderStateDirty; these setters do both.
#define MORVEK_FOG_SETTER(Func, Type, Member) \
    void UExponentialHeightFogComponent::Func(Type Value) \
    {                                                     \
        Member = Value;                                   \
        MarkRenderStateDirty();                           \
    }
MORVEK_FOG_SETTER(SetFogDensity, float, FogDensity)
MORVEK_FOG_SETTER(SetFogHeightFalloff, float, FogHeightFalloff)
MORVEK_FOG_SETTER(SetFogInscatteringColor, const FLinearColor&, FogInscatteringColor)
MORVEK_FOG_SETTER(SetFogMaxOpacity, float, FogMaxOpacity)
MORVEK_FOG_SETTER(SetStartDistance, float, StartDistance)
MORVEK_FOG_SETTER(SetFogCutoffDistance, float, FogCutoffDistance)
MORVEK_FOG_SETTER(SetDirectionalInscatteringColor, const FLinearColor&, DirectionalInscatteringColor)
MORVEK_FOG_SETTER(SetDirectionalInscatteringExponent, float, DirectionalInscatteringExponent)
#undef MORVEK_FOG_SETTER

void UExponentialHeightFogComponent::MarkRenderStateDirty()
{
    // While unregistered, the new values stay in the members, and OnRegister sends them later.
    FRenderScene* Scene = IsRegistered() ? URenderSceneSubsystem::FindScene(this) : nullptr;
    if (!Scene)
        return;
    FHeightFogDesc Fog;
    // A hidden component still sends its description, because this flag is what turns the fog off
    // in the scene.
    Fog.bEnabled = IsVisibleInGame();
    Fog.FogHeight = float(GetComponentLocation().Z);
    Fog.FogDensity = FogDensity;
    Fog.FogHeightFalloff = FogHeightFalloff;
    Fog.FogInscatteringColor = FogInscatteringColor;
    Fog.FogMaxOpacity = FogMaxOpacity;
    Fog.StartDistance = StartDistance;
    Fog.FogCutoffDistance = FogCutoffDistance;
    Fog.DirectionalInscatteringColor = DirectionalInscatteringColor;
    Fog.DirectionalInscatteringExponent = DirectionalInscatteringExponent;
    Scene->SetHeightFog(Fog);
}

void UExponentialHeightFogComponent::OnRegister()
{
    USceneComponent::OnRegister();
    MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::OnUnregister()
{
    // Reset before the base call, while the component is still registered.
    if (FRenderScene* Scene = URenderSceneSubsystem::FindScene(this))
        Scene->SetHeightFog(FHeightFogDesc());
    USceneComponent::OnUnregister();
}

void UExponentialHeightFogComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags)
{
    USceneComponent::OnUpdateTransform(UpdateTransformFlags);
    // The fog height is the component's Z, so a move needs a new description.
    MarkRenderStateDirty();
}

void UExponentialHeightFogComponent::OnVisibilityChanged()
{
    USceneComponent::OnVisibilityChanged();
    MarkRenderStateDirty();
}
