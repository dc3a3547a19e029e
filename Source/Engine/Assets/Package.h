#pragma once
// UPackage: the outer of an asset loaded by path. Its name is the long package name
// ("/Game/MorvekDemo/Audio/Music/music_boss"), and the asset inside it is named after the last
// path component, so the asset's GetPathName() is its object path ("....music_boss.music_boss").
// Packages are made and owned by the asset loader and live for the process.

#include "Object/Object.h"

class UPackage : public UObject
{
    MORVEK_CLASS(UPackage, UObject)
};
