#pragma once
// UObject: the base of every reflected engine and game object.
//
// Lifetime: every object has an outer, and the outer owns it. Destroying (MarkAsGarbage) an object
// marks it and all its inners at once: weak and object pointers read null from then on. The memory
// is freed by CollectGarbage(), which the engine loop calls after each frame, so a raw pointer is
// never kept across frames. Objects without an outer live until destroyed or the process ends.
//
// Objects are made only through NewObject / CreateDefaultSubobject, never with `new`.

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Object/ObjectMacros.h"

#include <type_traits>
#include <vector>

class UClass;
class UWorld;
class UObject;

enum EObjectFlags : uint32
{
    RF_NoFlags = 0,
    RF_ClassDefaultObject = 1u << 0,
    RF_Garbage = 1u << 1,        // destroyed: invisible to pointers and iteration
    RF_DefaultSubObject = 1u << 2,
    RF_Transient = 1u << 3,
    RF_Standalone = 1u << 4,     // kept for the process (assets); freed last, before class defaults
};

// What NewObject hands to the constructor of the object being made (outer, name, class).
struct FObjectInitializer
{
    UObject* Outer = nullptr;
    FName Name;
    UClass* Class = nullptr;
    uint32 Flags = RF_NoFlags;
};

class UObject
{
public:
    using ThisClassType = UObject;
    static UClass* StaticClass();
    static void DescribeClass(TClassBuilder<UObject>& Reg);

    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    [[nodiscard]] FName GetFName() const { return Name; }
    [[nodiscard]] const FString& GetName() const { return Name.ToString(); }
    [[nodiscard]] UObject* GetOuter() const { return Outer; }
    [[nodiscard]] UClass* GetClass() const { return Class; }
    // Slot in the global object table; with the serial number it identifies this object for life.
    [[nodiscard]] int32 GetUniqueID() const { return Index; }
    [[nodiscard]] uint32 GetSerialNumber() const { return Serial; }
    [[nodiscard]] uint32 GetFlags() const { return Flags; }
    [[nodiscard]] bool HasAnyFlags(uint32 Mask) const { return (Flags & Mask) != 0; }
    [[nodiscard]] bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject); }
    [[nodiscard]] bool IsGarbage() const { return HasAnyFlags(RF_Garbage); }

    [[nodiscard]] bool IsA(const UClass* SomeBase) const;
    template <class T>
    [[nodiscard]] bool IsA() const { return IsA(T::StaticClass()); }

    // Whether this object implements the interface whose class token is U (USwordHittable).
    template <class U>
    [[nodiscard]] bool Implements() const
    {
        return dynamic_cast<const typename U::NativeInterface*>(this) != nullptr;
    }

    // The first outer (walking up) of the given class, or null.
    template <class T>
    [[nodiscard]] T* GetTypedOuter() const;

    // The world this object lives in (walks the outer chain); null for objects outside a world.
    [[nodiscard]] virtual UWorld* GetWorld() const;

    // Objects this object owns (made with it as outer), in creation order; garbage ones skipped.
    [[nodiscard]] std::vector<UObject*> GetInners() const;

    // Marks this object and everything it owns as destroyed. Idempotent.
    void MarkAsGarbage();

    // The object's path for logs: Outer.Outer.Name.
    [[nodiscard]] FString GetPathName() const;

    // Called right after construction, once the object has its outer, name and class.
    virtual void PostInitProperties() {}
    // Called once when the object is marked as garbage, before any inner is marked.
    virtual void BeginDestroy() {}

    // Creates an inner object while constructing: only valid inside a constructor.
    template <class T>
    T* CreateDefaultSubobject(FName SubobjectName);

private:
    friend class FUObjectArray;
    friend UObject* StaticConstructObject(const FObjectInitializer& Init);

    FName Name;
    UObject* Outer = nullptr;
    UClass* Class = nullptr;
    int32 Index = INDEX_NONE;
    uint32 Serial = 0;
    uint32 Flags = RF_NoFlags;
    std::vector<UObject*> Inners;
};

// Makes an object of Class (which must be T or a subclass of it) inside Outer. A name that is
// empty gets one no living object of that class has ("ClassName_N", the lowest N free); N goes
// back to the class once the object is freed, so a long run does not keep adding names. Returns
// null when Class is abstract in C++ or not a T.
UObject* StaticConstructObject(const FObjectInitializer& Init);

template <class T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = NAME_None, uint32 Flags = RF_NoFlags)
{
    FObjectInitializer Init;
    Init.Outer = Outer;
    Init.Name = Name;
    Init.Class = Class ? Class : T::StaticClass();
    Init.Flags = Flags;
    return dynamic_cast<T*>(StaticConstructObject(Init));
}

template <class T>
T* NewObject(UObject* Outer, FName Name)
{
    return NewObject<T>(Outer, nullptr, Name);
}

template <class T>
T* UObject::CreateDefaultSubobject(FName SubobjectName)
{
    return NewObject<T>(this, nullptr, SubobjectName, RF_DefaultSubObject);
}

// True for a live object: non-null and not destroyed.
inline bool IsValid(const UObject* Object) { return Object && !Object->IsGarbage(); }

// Cast between object types and to interfaces; null when the object is not of that type.
template <class To, class From>
To* Cast(From* Object)
{
    if (!Object)
        return nullptr;
    if constexpr (std::is_base_of_v<UObject, From> && std::is_base_of_v<UObject, To> &&
                  requires { typename To::ThisClassType; })
    {
        // A reflected class's chain of classes is its chain of C++ bases, so an object whose class
        // is not a child of To's is no To: the short walk up the classes answers most casts that
        // fail without the run-time type check's name comparisons.
        if constexpr (std::is_same_v<typename To::ThisClassType, std::remove_cv_t<To>>)
            if (Object->GetClass() && !Object->IsA(To::StaticClass()))
                return nullptr;
    }
    return dynamic_cast<To*>(Object);
}

template <class To, class From>
To* CastChecked(From* Object)
{
    return static_cast<To*>(Object);
}

// Frees every object marked as garbage. Called by the engine after each frame.
void CollectGarbage();

// Process end: destroys and frees every object still in the table, each outer with everything it
// owns, inners freed first. Roots go newest first (a test's objects, worlds, the engine with its
// game instance and world), then the standalone roots (assets and their packages, which the
// others may have used to the last), then the class default objects. Call it once the engine has
// shut down, while the registries the objects release into still exist; every pointer to an
// object reads null afterwards.
void DestroyAllObjects();

template <class T>
T* UObject::GetTypedOuter() const
{
    for (UObject* O = Outer; O; O = O->GetOuter())
        if (T* Typed = dynamic_cast<T*>(O))
            return Typed;
    return nullptr;
}
