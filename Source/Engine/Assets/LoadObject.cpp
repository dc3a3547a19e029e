/*
 * Loads an asset through the asset loader and checks its class before handing it out.
 */
#include "Assets/LoadObject.h"

#include "Assets/AssetLoader.h"
#include "Core/Strings.h"
#include "Object/Class.h"

UObject* StaticLoadObject(UClass* Class, UObject* /*Outer*/, const TCHAR* Path, const TCHAR* /*Filename*/, uint32 LoadFlags)
{
    const bool bWarn = (LoadFlags & (LOAD_NoWarn | LOAD_Quiet)) == 0;
    if (!Path || !*Path)
    {
        if (bWarn)
            FAssetLoader::Get().WarnOnce("", "empty object path");
        return nullptr;
    }
    UObject* Object = FAssetLoader::Get().LoadAsset(Path, bWarn);
    // The class check is what makes the static_cast in LoadObject<T> valid. An asset of another
    // class stays loaded; only this caller gets null.
    if (Object && Class && !Object->IsA(Class))
    {
        if (bWarn)
            FAssetLoader::Get().WarnOnce(Printf("%s as %s", Path, Class->GetName().c_str()),
                                         Printf("it is a %s", Object->GetClass()->GetName().c_str()).c_str());
        return nullptr;
    }
    return Object;
}
