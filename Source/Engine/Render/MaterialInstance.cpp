/*
 * Stores sparse parameter overrides and resolves a value through the chain of parent instances.
 * Setters ask the definition whether the parameter exists, raise Revision and write to this
 * instance's own list. Getters make the same check, walk from this instance to its farthest parent
 * and take the first override found, else the default. An instance made from another takes over
 * its definition, so one check holds for the whole chain.
 */
#include "Render/MaterialInstance.h"

#include "Render/MaterialRegistry.h"
#include "Render/RenderLog.h"

namespace
{
// Replaces an existing entry in place, which keeps the list free of duplicates and in first-set
// order. The result is true on both paths, so setters can return it directly.
template <typename T>
bool SetOverride(std::vector<std::pair<FName, T>>& List, FName Name, const T& Value)
{
    for (auto& Entry : List)
    {
        if (Entry.first == Name)
        {
            Entry.second = Value;
            return true;
        }
    }
    List.emplace_back(Name, Value);
    return true;
}

// The pointer goes into the list itself, so it must be used before the list changes; null means no
// override here.
template <typename T>
const T* FindOverride(const std::vector<std::pair<FName, T>>& List, FName Name)
{
    for (const auto& Entry : List)
        if (Entry.first == Name)
            return &Entry.second;
    return nullptr;
}
}

FMaterialInstance::FMaterialInstance(const FMaterialDefinition* InDefinition) : Definition(InDefinition)
{
    // The other methods dereference Definition without a check, so a null parent has to be
    // replaced here.
    if (!Definition)
    {
        UE_LOG(LogRender, Warning, "Material instance made without a parent; using the default material");
        Definition = FMaterialRegistry::GetDefaultMaterial();
    }
}

std::shared_ptr<FMaterialInstance> FMaterialInstance::Create(const FMaterialDefinition* Parent)
{
    return std::make_shared<FMaterialInstance>(Parent);
}

std::shared_ptr<FMaterialInstance> FMaterialInstance::Create(std::shared_ptr<const FMaterialInstance> Parent)
{
    // Reads the definition before the next line moves Parent away. A null Parent passes null on,
    // and the constructor picks the default material.
    auto Instance = std::make_shared<FMaterialInstance>(Parent ? Parent->GetDefinition() : nullptr);
    Instance->ParentInstance = std::move(Parent);
    return Instance;
}

bool FMaterialInstance::SetScalarParameterValue(FName Name, float Value)
{
    if (!Definition->FindParameter(Name, EMaterialParameterType::Scalar))
        return false;
    // Raised even when the value equals the one already held; a refused name leaves it as it was.
    ++Revision;
    return SetOverride(Scalars, Name, Value);
}

bool FMaterialInstance::SetVectorParameterValue(FName Name, const FLinearColor& Value)
{
    if (!Definition->FindParameter(Name, EMaterialParameterType::Vector))
        return false;
    ++Revision;
    return SetOverride(Vectors, Name, Value);
}

bool FMaterialInstance::SetTextureParameterValue(FName Name, FTextureHandle Texture)
{
    if (!Definition->FindParameter(Name, EMaterialParameterType::Texture))
        return false;
    ++Revision;
    // An invalid handle is stored like any other and then hides a parent's texture.
    return SetOverride(Textures, Name, Texture);
}

bool FMaterialInstance::GetScalarParameterValue(FName Name, float& OutValue) const
{
    const FMaterialParameterInfo* Info = Definition->FindParameter(Name, EMaterialParameterType::Scalar);
    if (!Info)
        return false;
    // Nearest override wins: with a default of 0, a parent's 0.5 and nothing set here, the result
    // is 0.5.
    for (const FMaterialInstance* I = this; I; I = I->ParentInstance.get())
    {
        if (const float* V = FindOverride(I->Scalars, Name))
        {
            OutValue = *V;
            return true;
        }
    }
    OutValue = Info->ScalarDefault;
    return true;
}

bool FMaterialInstance::GetVectorParameterValue(FName Name, FLinearColor& OutValue) const
{
    const FMaterialParameterInfo* Info = Definition->FindParameter(Name, EMaterialParameterType::Vector);
    if (!Info)
        return false;
    for (const FMaterialInstance* I = this; I; I = I->ParentInstance.get())
    {
        if (const FLinearColor* V = FindOverride(I->Vectors, Name))
        {
            OutValue = *V;
            return true;
        }
    }
    OutValue = Info->VectorDefault;
    return true;
}

bool FMaterialInstance::GetTextureParameterValue(FName Name, FTextureHandle& OutTexture) const
{
    if (!Definition->FindParameter(Name, EMaterialParameterType::Texture))
        return false;
    for (const FMaterialInstance* I = this; I; I = I->ParentInstance.get())
    {
        if (const FTextureHandle* V = FindOverride(I->Textures, Name))
        {
            OutTexture = *V;
            return true;
        }
    }
    // The invalid handle stands for the default texture; which one that is has to be read from the
    // definition's TextureDefault.
    OutTexture = FTextureHandle();
    return true;
}

bool FMaterialInstance::HasScalarParameter(FName Name) const
{
    return Definition->FindParameter(Name, EMaterialParameterType::Scalar) != nullptr;
}

bool FMaterialInstance::HasVectorParameter(FName Name) const
{
    return Definition->FindParameter(Name, EMaterialParameterType::Vector) != nullptr;
}

bool FMaterialInstance::HasTextureParameter(FName Name) const
{
    return Definition->FindParameter(Name, EMaterialParameterType::Texture) != nullptr;
}

bool FMaterialInstance::GetFirstTextureParameterName(FName& OutName) const
{
    for (const FMaterialParameterInfo& Info : Definition->Parameters)
    {
        if (Info.Type == EMaterialParameterType::Texture)
        {
            OutName = Info.Name;
            return true;
        }
    }
    return false;
}

void FMaterialInstance::CopyParameterOverrides(const FMaterialInstance& Source)
{
    // Without this, copying an instance onto itself would write its parents' values over its own
    // before its own were read.
    if (&Source == this)
        return;
    // Walk from the farthest parent to Source itself so nearer overrides win.
    std::vector<const FMaterialInstance*> Chain;
    for (const FMaterialInstance* I = &Source; I; I = I->ParentInstance.get())
        Chain.push_back(I);
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    {
        // Goes through the setters, so parameters this definition does not declare are dropped and
        // each accepted value raises Revision. If a parent of Source holds 1 and Source holds 2, 1
        // is written first and 2 replaces it. Overrides here that Source's chain does not set
        // stay.
        for (const auto& [Name, Value] : (*It)->Scalars)
            SetScalarParameterValue(Name, Value);
        for (const auto& [Name, Value] : (*It)->Vectors)
            SetVectorParameterValue(Name, Value);
        for (const auto& [Name, Value] : (*It)->Textures)
            SetTextureParameterValue(Name, Value);
    }
}

// Drops only this instance's own overrides, so values from parent instances or the defaults show
// through again.
void FMaterialInstance::ClearParameterValues()
{
    Scalars.clear();
    Vectors.clear();
    Textures.clear();
    ++Revision;
}
