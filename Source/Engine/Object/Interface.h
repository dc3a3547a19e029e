#pragma once
// Interfaces come in pairs: USwordHittable is the class token (ask a class or an object whether
// it implements it), ISwordHittable the C++ interface the object derives from and is cast to.
//
//   MORVEK_INTERFACE(USwordHittable, ISwordHittable)      // header, after the I class
//   MORVEK_IMPLEMENT_INTERFACE(USwordHittable, ISwordHittable)   // .cpp
//   if (Actor->Implements<USwordHittable>()) Cast<ISwordHittable>(Actor)->OnSwordHit(...);

#include "Object/Class.h"
#include "Object/Object.h"

class UInterface : public UObject
{
    MORVEK_CLASS(UInterface, UObject)
};

#define MORVEK_INTERFACE(UName, IName)                                                            \
    class UName : public UInterface                                                                \
    {                                                                                              \
        MORVEK_CLASS(UName, UInterface)                                                            \
    public:                                                                                        \
        using NativeInterface = IName;                                                             \
    };

#define MORVEK_IMPLEMENT_INTERFACE(UName, IName)                                                   \
    MORVEK_IMPLEMENT_CLASS(UName, CLASS_Abstract | CLASS_Interface)                                \
    {                                                                                              \
        Reg.GetClass().InterfaceTest = [](const UObject* O) {                               \
            return dynamic_cast<const IName*>(O) != nullptr;                                       \
        };                                                                                         \
    }

