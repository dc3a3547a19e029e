#pragma once
// Constructor-time asset lookups:
//   static ConstructorHelpers::FObjectFinder<UStaticMesh> Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
//   if (Cube.Succeeded()) Mesh->SetStaticMesh(Cube.Object);
// The finder loads at once (see LoadObject); Object is null when the asset is missing.

#include "Assets/LoadObject.h"

namespace ConstructorHelpers
{
template <class T>
struct FObjectFinder
{
    T* Object = nullptr;

    explicit FObjectFinder(const TCHAR* Path) : Object(LoadObject<T>(nullptr, Path)) {}

    [[nodiscard]] bool Succeeded() const { return Object != nullptr; }
};
}
