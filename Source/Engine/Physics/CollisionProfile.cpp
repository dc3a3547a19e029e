/*
 * Holds the built-in collision presets and looks them up by name. The list is built once, on the
 * first lookup, and never changes afterwards, so the pointers FindProfile returns stay valid.
 */
#include "Physics/CollisionProfile.h"

#include "Physics/PhysicsLog.h"

#include <vector>

// Each text here must match a name given in GetProfiles, or looking up the constant finds nothing.
const FName FCollisionProfile::NoCollision_ProfileName{"NoCollision"};
const FName FCollisionProfile::BlockAll_ProfileName{"BlockAll"};
const FName FCollisionProfile::BlockAllDynamic_ProfileName{"BlockAllDynamic"};
const FName FCollisionProfile::OverlapAllDynamic_ProfileName{"OverlapAllDynamic"};
const FName FCollisionProfile::Pawn_ProfileName{"Pawn"};

namespace
{
// Gives every channel the same response; a preset with exceptions changes single channels on the
// result.
FCollisionResponseTemplate MakeTemplate(const char* Name, ECollisionEnabled Enabled, ECollisionChannel ObjectType,
                                        ECollisionResponse AllChannels)
{
    FCollisionResponseTemplate Template;
    Template.Name = FName(Name);
    Template.CollisionEnabled = Enabled;
    Template.ObjectType = ObjectType;
    Template.ResponseToChannels.SetAllChannels(AllChannels);
    return Template;
}

const std::vector<FCollisionResponseTemplate>& GetProfiles()
{
    static const std::vector<FCollisionResponseTemplate> Profiles = [] {
        std::vector<FCollisionResponseTemplate> List;
        List.push_back(MakeTemplate("NoCollision", ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Ignore));
        List.push_back(MakeTemplate("BlockAll", ECollisionEnabled::QueryAndPhysics, ECC_WorldStatic, ECR_Block));
        List.push_back(MakeTemplate("BlockAllDynamic", ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block));
        // QueryOnly here, unlike the blocking presets.
        List.push_back(MakeTemplate("OverlapAllDynamic", ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap));
        FCollisionResponseTemplate Pawn = MakeTemplate("Pawn", ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Block);
        // A pawn does not hide what stands behind it.
        Pawn.ResponseToChannels.SetResponse(ECC_Visibility, ECR_Ignore);
        // push_back stores a copy, so the visibility change has to be made before it.
        List.push_back(Pawn);
        return List;
    }();
    return Profiles;
}
}

const FCollisionResponseTemplate* FCollisionProfile::FindProfile(FName ProfileName)
{
    // A linear search is enough for a handful of presets.
    for (const FCollisionResponseTemplate& Template : GetProfiles())
        if (Template.Name == ProfileName)
            return &Template;
    // Logged on every failed lookup; the caller must handle the null.
    UE_LOG(LogPhysics, Warning, "Unknown collision profile '%s'", ProfileName.ToString().c_str());
    return nullptr;
}
