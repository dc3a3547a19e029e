/*
 * Keeps run-time parameter values over a parent material. Scalars and vectors live only in the
 * render instance, while textures are held twice: as a handle there for drawing, and as a weak
 * object pointer in Textures so that callers can get the object back. Code that changes a texture
 * has to keep both in step, which is why copying goes through SetTextureParameterValue. Texture
 * lookups walk up the Parent chain until an instance has an entry for the name.
 */
#include "Assets/MaterialInstanceDynamic.h"

#include "Assets/AssetsLog.h"
#include "Assets/Material.h"
#include "Assets/Texture.h"
#include "Object/Class.h"
#include "Object/ObjectArray.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UMaterialInstanceDynamic, CLASS_None)
{
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* InParent, UObject* Outer, FName Name)
{
    UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(Outer, Name);
    if (!Instance)
        return nullptr;
    if (IsValid(InParent) && InParent->GetRenderInstance())
    {
        Instance->Parent = InParent;
        // A dynamic parent is passed on as its render instance, so values set on it stay in the
        // lookup chain. Any other parent contributes only its definition.
        if (InParent->IsA<UMaterialInstanceDynamic>())
            Instance->RenderInstance = FMaterialInstance::Create(std::shared_ptr<const FMaterialInstance>(InParent->GetRenderInstance()));
        else
            Instance->RenderInstance = FMaterialInstance::Create(InParent->GetMaterialDefinition());
    }
    else
    {
        UE_LOG(LogAssets, Warning, "Dynamic material %s made without a parent; using the default material",
               Instance->GetName().c_str());
        // Parent stays null on this path, so GetBaseMaterial returns null although the instance
        // can be drawn with.
        Instance->RenderInstance = FMaterialInstance::Create(FMaterialRegistry::GetDefaultMaterial());
    }
    return Instance;
}

void UMaterialInstanceDynamic::SetScalarParameterValue(FName Name, float Value)
{
    if (RenderInstance)
        RenderInstance->SetScalarParameterValue(Name, Value);
}

void UMaterialInstanceDynamic::SetVectorParameterValue(FName Name, const FLinearColor& Value)
{
    if (RenderInstance)
        RenderInstance->SetVectorParameterValue(Name, Value);
}

void UMaterialInstanceDynamic::SetTextureParameterValue(FName Name, UTexture* Value)
{
    // Refusing undeclared names before touching Textures keeps the list free of entries the
    // material has no parameter for.
    if (!RenderInstance || !RenderInstance->HasTextureParameter(Name))
        return;
    auto It = std::find_if(Textures.begin(), Textures.end(), [Name](const auto& P) { return P.first == Name; });
    if (It == Textures.end())
        It = Textures.insert(Textures.end(), {Name, nullptr});
    It->second = Value;
    // The render side gets the handle the texture has now; RefreshTextureParameters replaces it
    // when the texture's handle changes.
    RenderInstance->SetTextureParameterValue(Name, Value ? Value->GetTextureHandle() : FTextureHandle());
}

bool UMaterialInstanceDynamic::FindSetTexture(FName Name, UTexture*& OutValue) const
{
    for (const auto& [Key, Texture] : Textures)
        if (Key == Name)
        {
            OutValue = Texture.Get();
            return true;
        }
    const auto* ParentInstance = Cast<const UMaterialInstanceDynamic>(Parent.Get());
    return ParentInstance && ParentInstance->FindSetTexture(Name, OutValue);
}

bool UMaterialInstanceDynamic::GetTextureParameterValue(FName Name, UTexture*& OutValue) const
{
    if (!HasTextureParameter(Name))
        return false;
    // FindSetTexture leaves OutValue alone when no instance has an entry, so it is cleared first.
    // The result is still true, because the parameter exists.
    OutValue = nullptr;
    FindSetTexture(Name, OutValue);
    return true;
}

void UMaterialInstanceDynamic::GetUsedTextures(std::vector<UTexture*>& OutTextures) const
{
    OutTextures.clear();
    const FMaterialDefinition* Definition = GetMaterialDefinition();
    if (!Definition)
        return;
    // Going through the definition's parameters fixes the order, and the search of OutTextures
    // lists a texture used by two parameters once.
    for (const FMaterialParameterInfo& Info : Definition->Parameters)
    {
        UTexture* Texture = nullptr;
        if (Info.Type == EMaterialParameterType::Texture && FindSetTexture(Info.Name, Texture) && Texture &&
            std::find(OutTextures.begin(), OutTextures.end(), Texture) == OutTextures.end())
            OutTextures.push_back(Texture);
    }
}

void UMaterialInstanceDynamic::CopyParameterOverrides(UMaterialInterface* Source)
{
    const auto* SourceInstance = Cast<const UMaterialInstanceDynamic>(Source);
    if (!RenderInstance || !IsValid(SourceInstance) || !SourceInstance->RenderInstance)
        return;
    RenderInstance->CopyParameterOverrides(*SourceInstance->RenderInstance);
    // The render copy carries handles; keep the texture objects beside them, nearest set value first.
    std::vector<FName> Done;
    // Walks from Source up through its parent instances. Done makes the nearest value win: if
    // Source and its parent both set one name, the parent's entry is skipped. Names this material
    // does not declare are dropped by SetTextureParameterValue.
    for (const auto* I = SourceInstance; I; I = Cast<const UMaterialInstanceDynamic>(I->Parent.Get()))
        for (const auto& [Name, Texture] : I->Textures)
            if (std::find(Done.begin(), Done.end(), Name) == Done.end())
            {
                Done.push_back(Name);
                SetTextureParameterValue(Name, Texture.Get());
            }
}

void UMaterialInstanceDynamic::ClearParameterValues()
{
    Textures.clear();
    if (RenderInstance)
        RenderInstance->ClearParameterValues();
}

UMaterial* UMaterialInstanceDynamic::GetBaseMaterial()
{
    UMaterialInterface* P = Parent.Get();
    return P ? P->GetBaseMaterial() : nullptr;
}

void UMaterialInstanceDynamic::RefreshTextureParameters(const UTexture* Texture)
{
    if (!Texture)
        return;
    FUObjectArray& Objects = FUObjectArray::Get();
    for (int32 I = 0; I < Objects.Num(); ++I)
    {
        // The cast also gives null for an empty slot, so one test covers both. The scan visits the
        // whole object array, so its cost grows with the number of objects, not with the texture's
        // users.
        auto* Instance = dynamic_cast<UMaterialInstanceDynamic*>(Objects.GetObject(I));
        if (!Instance || !Instance->RenderInstance)
            continue;
        for (const auto& [Name, Value] : Instance->Textures)
            if (Value.Get() == Texture)
                Instance->RenderInstance->SetTextureParameterValue(Name, Texture->GetTextureHandle());
    }
}
