#pragma once
// The cut seam: the place where the side view and the 3D view meet.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class ACutSeam : public AActor
{
    MORVEK_CLASS(ACutSeam, AActor)
public:
    ACutSeam();
};
