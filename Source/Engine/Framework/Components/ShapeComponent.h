#pragma once
// UShapeComponent: a primitive whose collision is one simple shape (box, sphere, capsule) sized
// in the component's local space and scaled by its world scale. Not drawn.
// New shapes use the "OverlapAllDynamic" profile and generate overlap events. A size change
// rebuilds the body and the bounds at once; overlaps follow at the world's next overlap update
// (the setters' bUpdateOverlaps is accepted for the callers' sake).

#include "Framework/Components/PrimitiveComponent.h"

class UShapeComponent : public UPrimitiveComponent
{
    MORVEK_CLASS(UShapeComponent, UPrimitiveComponent)
public:
    UShapeComponent();
};
