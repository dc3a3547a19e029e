/*
 * Builds parameter records and answers name queries on a material definition. Each factory fills
 * in the type tag and the one default that belongs to it, leaving the others at their initial
 * values. FindParameter matches type and name together, so asking for a scalar by a vector's name
 * fails like an unknown name.
 */
#include "Render/MaterialDefinition.h"

FMaterialParameterInfo FMaterialParameterInfo::Scalar(FName InName, float Default)
{
    FMaterialParameterInfo Info;
    Info.Name = InName;
    Info.Type = EMaterialParameterType::Scalar;
    Info.ScalarDefault = Default;
    return Info;
}

FMaterialParameterInfo FMaterialParameterInfo::Vector(FName InName, const FLinearColor& Default)
{
    FMaterialParameterInfo Info;
    Info.Name = InName;
    Info.Type = EMaterialParameterType::Vector;
    Info.VectorDefault = Default;
    return Info;
}

FMaterialParameterInfo FMaterialParameterInfo::Texture(FName InName, EMaterialDefaultTexture Default)
{
    FMaterialParameterInfo Info;
    Info.Name = InName;
    Info.Type = EMaterialParameterType::Texture;
    Info.TextureDefault = Default;
    return Info;
}

FString FMaterialDefinition::GetName() const
{
    const FString& Text = Path.ToString();
    const size_t Slash = Text.find_last_of('/');
    // Cuts after the last slash, then at the first dot: "/A/B.C" gives "B.C", then "B".
    FString Name = Slash == FString::npos ? Text : Text.substr(Slash + 1);
    const size_t Dot = Name.find('.');
    return Dot == FString::npos ? Name : Name.substr(0, Dot);
}

const FMaterialParameterInfo* FMaterialDefinition::FindParameter(FName Name, EMaterialParameterType Type) const
{
    for (const FMaterialParameterInfo& Info : Parameters)
        if (Info.Type == Type && Info.Name == Name)
            return &Info;
    return nullptr;
}
