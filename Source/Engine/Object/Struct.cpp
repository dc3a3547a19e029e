/*
 * Finds a property by name, searching the struct's own list before each ancestor's, so the nearest
 * match wins.
 */
#include "Object/Struct.h"

const FProperty* UStruct::FindPropertyByName(FName PropertyName) const
{
    for (const UStruct* S = this; S; S = S->GetSuperStruct())
        for (const FProperty& P : S->Properties)
            if (P.GetFName() == PropertyName)
                return &P;
    return nullptr;
}
