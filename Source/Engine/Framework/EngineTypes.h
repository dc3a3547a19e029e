#pragma once
// Small enumerations and rule structures shared by actors, components and worlds.

#include "Core/CoreTypes.h"

// Why an actor or component leaves play.
namespace EEndPlayReason
{
enum Type : uint8
{
    Destroyed,        // Destroy / DestroyComponent
    LevelTransition,  // its world is torn down for a map load
    EndPlayInEditor,
    RemovedFromWorld,
    Quit,             // the program is shutting down
};
}

// The kind of a world. The game only runs Game worlds; the others exist so that subsystems can
// state which kinds they support.
namespace EWorldType
{
enum Type : uint8
{
    None,
    Game,
    Editor,
    PIE,
    EditorPreview,
    GamePreview,
    GameRPC,
    Inactive,
};
}

// What a tick is for; passed to TickComponent.
enum ELevelTick : uint8
{
    LEVELTICK_TimeOnly,
    LEVELTICK_ViewportsOnly,
    LEVELTICK_All,
    LEVELTICK_PauseTick,   // the world is paused: only what ticks while paused runs
};

// Whether a scene component may move after it is spawned. Stored for the renderer and
// collision (static things may be cached); the framework moves any component on request.
namespace EComponentMobility
{
enum Type : uint8
{
    Static,
    Stationary,
    Movable,
};
}

// How attaching treats each part of the child's transform.
enum class EAttachmentRule : uint8
{
    KeepRelative,  // the relative value stays; the world value follows the new parent
    KeepWorld,     // the world value stays; the relative value is recomputed
    SnapToTarget,  // relative becomes identity: the child lands on the parent (or its socket)
};

struct FAttachmentTransformRules
{
    EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;
    bool bWeldSimulatedBodies = false;   // stored only: nothing is simulated

    constexpr FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeld)
        : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeld) {}
    constexpr FAttachmentTransformRules(EAttachmentRule InLocation, EAttachmentRule InRotation, EAttachmentRule InScale,
                                        bool bInWeld)
        : LocationRule(InLocation), RotationRule(InRotation), ScaleRule(InScale), bWeldSimulatedBodies(bInWeld) {}

    static const FAttachmentTransformRules KeepRelativeTransform;
    static const FAttachmentTransformRules KeepWorldTransform;
    static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
    static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

inline constexpr FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{EAttachmentRule::KeepRelative, false};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{EAttachmentRule::KeepWorld, false};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale{
    EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale{EAttachmentRule::SnapToTarget, false};

enum class EDetachmentRule : uint8
{
    KeepRelative,  // the old relative values become world values
    KeepWorld,     // the component stays where it is in the world
};

struct FDetachmentTransformRules
{
    EDetachmentRule LocationRule = EDetachmentRule::KeepRelative;
    EDetachmentRule RotationRule = EDetachmentRule::KeepRelative;
    EDetachmentRule ScaleRule = EDetachmentRule::KeepRelative;
    bool bCallModify = true;   // stored only

    constexpr FDetachmentTransformRules(EDetachmentRule InRule, bool bInCallModify)
        : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bCallModify(bInCallModify) {}

    static const FDetachmentTransformRules KeepRelativeTransform;
    static const FDetachmentTransformRules KeepWorldTransform;
};

inline constexpr FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform{EDetachmentRule::KeepRelative, true};
inline constexpr FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform{EDetachmentRule::KeepWorld, true};

// What a spawn does when the new actor would overlap something. The framework has no collision
// test of its own, so every method spawns; the value is kept for the physics module.
enum class ESpawnActorCollisionHandlingMethod : uint8
{
    Undefined,
    AlwaysSpawn,
    AdjustIfPossibleButAlwaysSpawn,
    AdjustIfPossibleButDontSpawnIfColliding,
    DontSpawnIfColliding,
};

// How a move treats the physics state it leaves behind. The collision scene has no dynamics, so
// every value moves the same way; callers pass it for their own sake.
enum class ETeleportType : uint8
{
    None,
    TeleportPhysics,
    ResetPhysics,
};

// Options of USceneComponent::MoveComponent.
enum EMoveComponentFlags : uint8
{
    MOVECOMP_NoFlags = 0,
    // A sweep that starts inside a body and moves out of it is normally let through; with this
    // flag it is blocked at once like any other start inside a body.
    MOVECOMP_NeverIgnoreBlockingOverlaps = 1 << 0,
};
