#include "Object/Class.h"
#include "Object/Object.h"

// UObject is the root: registered by hand since it has no parent.
UClass* UObject::StaticClass()
{
    static UClass* Class = UClass::RegisterNative<UObject>("UObject", CLASS_Abstract);
    return Class;
}

void UObject::DescribeClass(TClassBuilder<UObject>&) {}

[[maybe_unused]] static UClass* const UObject_StaticRegistration = UObject::StaticClass();
