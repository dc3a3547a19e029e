/*
 * Checks the lifetime, naming, casting and reflection of engine objects. An object lives under its
 * outer: marking the outer as garbage makes its inners invalid at once, and CollectGarbage then
 * frees them together. The object array and the name table are shared by the whole process, so
 * tests that make objects mark the roots and collect before they end, while one test frees
 * everything at once. The small classes below supply an owner with a built-in part, a witness that
 * logs the order of destruction, and a class whose name numbers start unused.
 */
#include "ObjectTestTypes.h"

#include "Core/Strings.h"
#include "Object/ObjectArray.h"
#include "Object/WeakObjectPtr.h"

#include "../Support/GlibcHeap.h"

#include <gtest/gtest.h>

#include <iterator>
#include <unordered_set>

namespace
{
// The constructor makes the part, so every owner starts with one inner, named "Part". Tests that
// count inners or names have to allow for it.
class UTestOwner : public UObject
{
    MORVEK_CLASS(UTestOwner, UObject)
public:
    UTestOwner() { Part = CreateDefaultSubobject<UTestThing>("Part"); }
    UTestThing* Part = nullptr;
};

// Writes its name into the log as it is freed, and checks that what it leans on is still there.
class UTestShutdownWitness : public UObject
{
    MORVEK_CLASS(UTestShutdownWitness, UObject)
public:
    // A static inside the function outlives the objects that write to it, and it is shared by all
    // witnesses, so a test has to clear it before reading an order from it.
    static std::vector<FString>& FreedLog()
    {
        static std::vector<FString> Log;
        return Log;
    }
    ~UTestShutdownWitness() override
    {
        // The class default object is a template and is logged under a fixed word, which keeps its
        // entry apart from those of ordinary instances.
        if (!IsTemplate())
            FreedLog().push_back(GetName() + (LeansOn && !LeansOn.IsValid() ? " (after what it used)" : ""));
        else
            FreedLog().push_back("default");
    }
    TWeakObjectPtr<UObject> LeansOn;
};

// Made only by the test of what its numbers cost, so its count starts there.
class UTestNumberedOnce : public UObject
{
    MORVEK_CLASS(UTestNumberedOnce, UObject)
};
}
// The bodies are empty because these classes register no properties; the macro is still needed for
// StaticClass and NewObject to work with them.
MORVEK_IMPLEMENT_CLASS(UTestOwner, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(UTestShutdownWitness, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(UTestNumberedOnce, CLASS_None) {}

TEST(ObjectSystem, NewObjectSetsOuterNameAndClass)
{
    UTestOwner* Owner = NewObject<UTestOwner>(nullptr, "Owner");
    ASSERT_NE(Owner, nullptr);
    EXPECT_EQ(Owner->GetName(), "Owner");
    EXPECT_EQ(Owner->GetClass(), UTestOwner::StaticClass());
    ASSERT_NE(Owner->Part, nullptr);
    EXPECT_EQ(Owner->Part->GetOuter(), Owner);
    EXPECT_EQ(Owner->Part->GetName(), "Part");
    EXPECT_TRUE(Owner->Part->HasAnyFlags(RF_DefaultSubObject));
    EXPECT_EQ(Owner->GetInners().size(), 1u);

    // Both things have the same outer and were given no name, so the system must make two
    // different ones.
    UTestThing* Unnamed1 = NewObject<UTestThing>(Owner);
    UTestThing* Unnamed2 = NewObject<UTestThing>(Owner);
    EXPECT_NE(Unnamed1->GetFName(), Unnamed2->GetFName());
    Owner->MarkAsGarbage();
    CollectGarbage();
}

// A long run makes and frees unnamed objects all the time: their names must not pile up in the
// name table, no two living objects may share one, and a made name is found by its printed text.
TEST(ObjectSystem, UnnamedObjectsGiveTheirNamesBackAsTheyAreFreed)
{
    // The returned pointers own nothing. The things belong to Outer and are freed with it, so the
    // list must not be used after Outer has been collected.
    const auto MakeThings = [](UObject* Outer, int32 Count) {
        std::vector<UTestThing*> Things;
        for (int32 I = 0; I < Count; ++I)
            Things.push_back(NewObject<UTestThing>(Outer));
        return Things;
    };
    // Stays alive through all rounds and so holds on to its number. A scheme that simply restarted
    // its count after each collection would hand this name out a second time.
    UTestThing* const Kept = NewObject<UTestThing>();
    UTestOwner* const WarmOwner = NewObject<UTestOwner>();
    // Sixteen is the most things a round below makes, so the names the rounds need are already in
    // the table when its size is taken. With fewer, the first large round would add names and the
    // final comparison would fail for no good reason.
    MakeThings(WarmOwner, 16);
    WarmOwner->MarkAsGarbage();
    CollectGarbage();
    const size_t TableSize = FName::GetTableSize();

    for (int32 Round = 0; Round < 48; ++Round)
    {
        UTestOwner* const Owner = NewObject<UTestOwner>();
        // Seeded with the two objects alive before the things are made, so that a clash with
        // either of them is caught as well as one among the things.
        std::unordered_set<FName> Living = {Kept->GetFName(), Owner->GetFName()};
        // The count runs from 1 to 16 and starts over: round 0 makes 1, round 15 makes 16, round
        // 16 makes 1 again. Uneven rounds make the numbers come back in varying amounts. The
        // temporary list lives until the loop ends.
        for (const UTestThing* Thing : MakeThings(Owner, 1 + Round % 16))
        {
            const FString& Printed = Thing->GetName();
            EXPECT_TRUE(Living.insert(Thing->GetFName()).second) << "round " << Round << ": " << Printed << " is taken";
            EXPECT_TRUE(Printed.starts_with("TestThing_")) << Printed;
            // Looking up the upper-case text must give the same name, so a made name is found
            // without regard to case, like one given by hand.
            EXPECT_EQ(FName::Find(Str::ToUpper(Printed)), Thing->GetFName()) << Printed;
        }
        Owner->MarkAsGarbage();
        CollectGarbage();
    }
    EXPECT_EQ(FName::GetTableSize(), TableSize) << "freed objects' names were made again as new names";
    EXPECT_TRUE(IsValid(Kept));
    EXPECT_EQ(FName::Find(Kept->GetName()), Kept->GetFName());
    Kept->MarkAsGarbage();
    CollectGarbage();
}

TEST(ObjectSystem, GivingBackTheNumbersOfAFreedSceneTakesNoHeap)
{
    // A scene's objects give their numbers back as it is freed. Whatever the numbers cost must be
    // paid while the objects are made: a block grown while the scene is freed lands in its holes
    // and keeps their pages for the run.
    if (!MorvekTest::bGlibcHeap)
        GTEST_SKIP() << "reads glibc's heap figures";
    constexpr int32 Count = 8192;
    // Returns the owner alone; the numbered objects hang under it as inners, so marking that one
    // pointer frees the whole scene.
    const auto MakeScene = [] {
        UTestOwner* const Scene = NewObject<UTestOwner>();
        for (int32 I = 0; I < Count; ++I)
            (void)NewObject<UTestNumberedOnce>(Scene);
        return Scene;
    };
    {
        // What freeing any scene takes, and room in the object array, paid for outside the figure.
        UTestOwner* const Warm = NewObject<UTestOwner>();
        // Uses another class than the measured one. Making UTestNumberedOnce objects here would
        // pay for their numbers early and take the cost out of the comparison.
        for (int32 I = 0; I < Count; ++I)
            (void)NewObject<UTestThing>(Warm);
        Warm->MarkAsGarbage();
        CollectGarbage();
    }
    UTestOwner* Scene = MakeScene();
    // Taken with the first scene alive, so it includes the names and numbers made for it. The
    // second figure is taken in the same state, one equal scene alive, and what is left between
    // them is what freeing and making again added.
    const int64_t Made = MorvekTest::HeapInUse();
    Scene->MarkAsGarbage();
    CollectGarbage();
    Scene = MakeScene();
    const int64_t MadeAgain = MorvekTest::HeapInUse();
    // The same scene again holds what it held, not what freeing the last one grew (a queue of the
    // numbers given back takes four bytes an object).
    EXPECT_LE(MadeAgain - Made, Count) << "freeing " << Count << " objects left " << (MadeAgain - Made) << " bytes behind";
    // An empty scene gives an empty text, so the comparison fails cleanly and back() is not called
    // on an empty list. With 8192 objects numbered from 0, the last one made must end in 8191;
    // handing the numbers back in another order would put a different one there.
    const FString& Last = Scene->GetInners().empty() ? FString() : Scene->GetInners().back()->GetName();
    EXPECT_EQ(Last, Printf("TestNumberedOnce_%d", Count - 1)) << "numbers are taken again lowest first";
    Scene->MarkAsGarbage();
    CollectGarbage();
}

TEST(ObjectSystem, DestroyingAnOuterInvalidatesItsInnersAtOnce)
{
    UTestOwner* Owner = NewObject<UTestOwner>();
    // The pointers are taken while everything is alive, of both pointer kinds, so the checks below
    // show how each answers once its target goes.
    TWeakObjectPtr<UTestOwner> WeakOwner(Owner);
    TWeakObjectPtr<UTestThing> WeakPart(Owner->Part);
    TObjectPtr<UTestThing> PartPtr = Owner->Part;
    EXPECT_TRUE(WeakPart.IsValid());
    EXPECT_TRUE(PartPtr);

    // Only the owner is marked, and nothing has been collected yet. The part must still read as
    // gone, or code running between the mark and the collection could go on using an inner of a
    // destroyed object.
    Owner->MarkAsGarbage();
    EXPECT_FALSE(WeakOwner.IsValid());
    EXPECT_EQ(WeakPart.Get(), nullptr);
    EXPECT_FALSE(PartPtr);
    EXPECT_FALSE(IsValid(Owner));

    CollectGarbage();
    EXPECT_EQ(WeakOwner.Get(), nullptr);
    // A new object reusing the slot must not revive old pointers.
    UTestThing* Reuse = NewObject<UTestThing>();
    EXPECT_EQ(WeakPart.Get(), nullptr);
    EXPECT_EQ(PartPtr.Get(), nullptr);
    Reuse->MarkAsGarbage();
    CollectGarbage();
}

TEST(ObjectSystem, DestroyingAnInnerLeavesTheOuter)
{
    UTestOwner* Owner = NewObject<UTestOwner>();
    // Destruction runs down from outer to inner, not up. The collection also has to take the part
    // out of the owner's list of inners, or the list would keep a pointer to freed memory.
    // Owner->Part itself is not read again here.
    Owner->Part->MarkAsGarbage();
    CollectGarbage();
    EXPECT_TRUE(IsValid(Owner));
    EXPECT_TRUE(Owner->GetInners().empty());
    Owner->MarkAsGarbage();
    CollectGarbage();
}

TEST(ClassRegistry, HierarchyDefaultsAndIteration)
{
    EXPECT_TRUE(UTestCritter::StaticClass()->IsChildOf(UTestThing::StaticClass()));
    EXPECT_TRUE(UTestCritter::StaticClass()->IsChildOf(UObject::StaticClass()));
    EXPECT_FALSE(UTestThing::StaticClass()->IsChildOf(UTestCritter::StaticClass()));
    EXPECT_EQ(UTestCritter::StaticClass()->GetName(), "TestCritter");
    // A class is found by its name without the leading U and in any case, and also by its C++ name
    // with the U.
    EXPECT_EQ(UClass::FindClass("testcritter"), UTestCritter::StaticClass());
    EXPECT_EQ(UClass::FindClass("UTestCritter"), UTestCritter::StaticClass());

    const UTestCritter* Default = UTestCritter::StaticClass()->GetDefaultObject<UTestCritter>();
    ASSERT_NE(Default, nullptr);
    EXPECT_TRUE(Default->IsTemplate());
    // The typed and the untyped call must give the same object: there is one default for the
    // class, not a copy for each request.
    EXPECT_EQ(Default, UTestCritter::StaticClass()->GetDefaultObject());
    EXPECT_FLOAT_EQ(Default->Speed, 250.f);

    // Abstract classes are left out of iteration, but still answer through their default object.
    const std::vector<UClass*> Kinds = GetDerivedClasses(UTestAbstractBase::StaticClass());
    ASSERT_EQ(Kinds.size(), 2u);
    // The default objects answer a virtual call without an instance being made, which lets code
    // ask each kind about itself. The checks also fix the order of the list, "a" before "b".
    EXPECT_EQ(Kinds[0]->GetDefaultObject<UTestAbstractBase>()->GetKind(), "a");
    EXPECT_EQ(Kinds[1]->GetDefaultObject<UTestAbstractBase>()->GetKind(), "b");
    EXPECT_TRUE(UTestAbstractBase::StaticClass()->IsAbstract());
}

TEST(ClassRegistry, InterfacesOnObjectsAndClasses)
{
    UTestCritter* Critter = NewObject<UTestCritter>();
    UTestThing* Thing = NewObject<UTestThing>();
    EXPECT_TRUE(Critter->Implements<UTestHittable>());
    EXPECT_FALSE(Thing->Implements<UTestHittable>());
    EXPECT_TRUE(UTestCritter::StaticClass()->ImplementsInterface(UTestHittable::StaticClass()));
    EXPECT_FALSE(UTestThing::StaticClass()->ImplementsInterface(UTestHittable::StaticClass()));

    // Going through UObject* hides the critter's type from the compiler, so the cast has to find
    // the interface from the object itself. The call then shows that the pointer is usable, not
    // merely non-null.
    UObject* AsObject = Critter;
    ITestHittable* Hittable = Cast<ITestHittable>(AsObject);
    ASSERT_NE(Hittable, nullptr);
    EXPECT_EQ(Hittable->OnTestHit(30), 70);
    EXPECT_EQ(Cast<ITestHittable>(static_cast<UObject*>(Thing)), nullptr);
    EXPECT_EQ(Cast<UTestCritter>(static_cast<UObject*>(Thing)), nullptr);
    Critter->MarkAsGarbage();
    Thing->MarkAsGarbage();
    CollectGarbage();
}

// Casts answer by the C++ type: to the object's own class and its bases, never to a sibling or a
// derived class, to interfaces, through const, and from null.
TEST(ClassRegistry, CastsFollowTheClassChain)
{
    UTestCritter* Critter = NewObject<UTestCritter>();
    UTestThing* Thing = NewObject<UTestThing>();
    UTestConcreteA* ConcreteA = NewObject<UTestConcreteA>();
    // The order here is the order of the columns in Expected; a new object needs a new column in
    // every row.
    UObject* const Objects[] = {Critter, Thing, ConcreteA};
    struct FCase
    {
        const char* Name;
        // The target type of a cast is fixed at compile time, so each row carries its own lambda.
        // They capture nothing, which is what lets them be stored as plain function pointers.
        bool (*Casts)(UObject*);
        bool Expected[3];   // critter, thing, concrete A
    };
    const FCase Cases[] = {
        {"UObject", [](UObject* O) { return Cast<UObject>(O) == O; }, {true, true, true}},
        {"UTestThing", [](UObject* O) { return Cast<UTestThing>(O) != nullptr; }, {true, true, false}},
        {"UTestCritter", [](UObject* O) { return Cast<UTestCritter>(O) != nullptr; }, {true, false, false}},
        {"UTestAbstractBase", [](UObject* O) { return Cast<UTestAbstractBase>(O) != nullptr; }, {false, false, true}},
        {"UTestConcreteB", [](UObject* O) { return Cast<UTestConcreteB>(O) != nullptr; }, {false, false, false}},
        {"ITestHittable", [](UObject* O) { return Cast<ITestHittable>(O) != nullptr; }, {true, false, false}},
        {"const UTestThing", [](UObject* O) { return Cast<const UTestThing>(static_cast<const UObject*>(O)) != nullptr; },
         {true, true, false}},
    };
    for (const FCase& C : Cases)
        for (size_t I = 0; I < std::size(Objects); ++I)
            EXPECT_EQ(C.Casts(Objects[I]), C.Expected[I]) << C.Name << " from " << Objects[I]->GetClass()->GetName();
    // A cast to a base must give the same address as the language's own conversion. The null case
    // after it returns null and does not read a class from the pointer.
    EXPECT_EQ(Cast<UTestThing>(static_cast<UTestCritter*>(Critter)), static_cast<UTestThing*>(Critter));
    EXPECT_EQ(Cast<UTestCritter>(static_cast<UObject*>(nullptr)), nullptr);
    for (UObject* O : Objects)
        O->MarkAsGarbage();
    CollectGarbage();
}

TEST(Reflection, PropertiesAreListedParentFirstAndSetByName)
{
    std::vector<FString> Names;
    UTestCritter::StaticClass()->ForEachProperty([&](const FProperty& P) { Names.push_back(P.GetName()); });
    EXPECT_EQ(Names, (std::vector<FString>{"Health", "Label", "Friend", "Speed"}));

    UTestCritter* Critter = NewObject<UTestCritter>();
    struct FCase { const char* Property; const char* Text; bool bOk; const char* Readback; };
    // The rows run in order on one critter. "4x" begins with a digit but is not a whole number, so
    // it must be refused outright, and the readback is still the 42 of the row before. The first
    // row also finds Health by a lower-case name.
    const FCase Cases[] = {
        {"health", "42", true, "42"},
        {"Health", "4x", false, "42"},
        {"Speed", "12.5", true, "12.5"},
        {"Label", "hello world", true, "hello world"},
    };
    for (const FCase& C : Cases)
    {
        const FProperty* P = Critter->GetClass()->FindPropertyByName(C.Property);
        ASSERT_NE(P, nullptr) << C.Property;
        EXPECT_EQ(P->SetValueFromString(static_cast<UObject*>(Critter), C.Text), C.bOk) << C.Property << "=" << C.Text;
        EXPECT_EQ(P->GetValueAsString(static_cast<UObject*>(Critter)), C.Readback) << C.Property;
    }
    EXPECT_EQ(Critter->Health, 42);
    EXPECT_EQ(UTestCritter::StaticClass()->FindPropertyByName("Missing"), nullptr);
    Critter->MarkAsGarbage();
    CollectGarbage();
}

TEST(ObjectSystem, DestroyAllObjectsFreesWorldsBeforeAssetsAndClassDefaultsLast)
{
    std::vector<FString>& Log = UTestShutdownWitness::FreedLog();
    // Witnesses freed before this point, and a default object among them, would otherwise stand in
    // front of the expected entries.
    Log.clear();
    // Made first and flagged RF_Standalone, which puts it in the group freed after the ordinary
    // roots. Actor leans on it, so it has to outlast Actor.
    auto* Asset = NewObject<UTestShutdownWitness>(nullptr, nullptr, "Asset", RF_Standalone);
    auto* World = NewObject<UTestShutdownWitness>(nullptr, "World");
    // World is the outer, so Actor is no root of its own: it goes when World's turn comes, just
    // before World, although it was made later.
    auto* Actor = NewObject<UTestShutdownWitness>(World, "Actor");
    Actor->LeansOn = Asset;
    auto* Stray = NewObject<UTestShutdownWitness>(nullptr, "Stray");
    Stray->LeansOn = World;
    // Asking for the default object here makes sure that it exists, so that its destruction
    // appears in the log. The weak pointer shows afterwards that this very object is gone.
    UObject* const Default = UTestShutdownWitness::StaticClass()->GetDefaultObject();
    const TWeakObjectPtr<UObject> WeakDefault(Default);
    auto* Doomed = NewObject<UTestShutdownWitness>(nullptr, "Doomed");
    Doomed->MarkAsGarbage();   // marked but not yet collected: freed all the same

    // Doomed and Stray are the newest roots and go first, then Actor and World, then Asset, and
    // last the default object. This frees the objects of the whole process, not just those made
    // here, so none of the raw pointers above may be followed afterwards.
    DestroyAllObjects();
    EXPECT_EQ(FUObjectArray::Get().NumLive(), 0);
    EXPECT_FALSE(WeakDefault.IsValid());
    const std::vector<FString> Expected = {"Doomed", "Stray", "Actor", "World", "Asset", "default"};
    EXPECT_EQ(Log, Expected) << "newest roots first, each after its inners, then assets, then class defaults";
    // Tests that run later in the same process depend on this: class defaults must be made again
    // on request, not stay null or point to the freed object.
    UObject* const Fresh = UTestShutdownWitness::StaticClass()->GetDefaultObject();
    ASSERT_NE(Fresh, nullptr) << "a later request makes a new class default object";
    EXPECT_TRUE(Fresh->IsTemplate());
}

TEST(Reflection, EnumNames)
{
    const UEnum* Enum = StaticEnum<ETestMood>();
    EXPECT_EQ(Enum->NumEnums(), 3);
    EXPECT_EQ(Enum->GetValueByName("angry"), 1);
    // A name may carry its enumeration as a prefix, but the prefix has to match: the same entry
    // under EOther is not found. Sleepy is 7 although there are three entries, so a value is not
    // an index into the list.
    EXPECT_EQ(Enum->GetValueByName("ETestMood::Sleepy"), 7);
    EXPECT_EQ(Enum->GetValueByName("EOther::Sleepy"), INDEX_NONE);
    EXPECT_EQ(Enum->GetValueByName("Grumpy"), INDEX_NONE);
    EXPECT_EQ(EnumToString(ETestMood::Sleepy), "Sleepy");
    // A value without an entry is printed as its number, so it still shows up in text. Reading is
    // stricter: below, the same "3" is refused and the earlier mood stays.
    EXPECT_EQ(EnumToString(ETestMood(3)), "3");

    FTestRow Row;
    const FProperty* Mood = FTestRow::StaticStruct()->FindPropertyByName("Mood");
    ASSERT_NE(Mood, nullptr);
    EXPECT_TRUE(Mood->SetValueFromString(&Row, "Sleepy"));
    EXPECT_EQ(Row.Mood, ETestMood::Sleepy);
    EXPECT_FALSE(Mood->SetValueFromString(&Row, "3"));  // not a value of the enumeration
    EXPECT_EQ(Row.Mood, ETestMood::Sleepy);
}
