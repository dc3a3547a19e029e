#pragma once
// Synchronous loads by object path:
//   UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
// The outer is accepted for the callers' sake and ignored: assets belong to the asset loader and
// live for the process (see FAssetLoader). A missing asset, or one of another class, loads null
// with one warning per path; LOAD_NoWarn or LOAD_Quiet keep it silent.

#include "Core/CoreTypes.h"

class UClass;
class UObject;

enum ELoadFlags : uint32
{
    LOAD_None = 0,
    LOAD_NoWarn = 1u << 0,
    LOAD_Quiet = 1u << 1,
};

// The asset at Path when it is a Class (or a subclass); null otherwise. Filename is unused.
UObject* StaticLoadObject(UClass* Class, UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr,
                          uint32 LoadFlags = LOAD_None);

template <class T>
T* LoadObject(UObject* Outer, const TCHAR* Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
    return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Path, Filename, LoadFlags));
}

template <class T>
T* LoadObject(UObject* Outer, const FString& Path, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
    return LoadObject<T>(Outer, Path.c_str(), Filename, LoadFlags);
}
