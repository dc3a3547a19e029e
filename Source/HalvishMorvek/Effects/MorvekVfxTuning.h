#pragma once
// FMorvekVfxTuning: every number and colour of the game's look and its effects. The defaults are
// set here; Content/Data/vfx_tuning.json (its keys are these property names) replaces them as a
// whole when it converts (UMorvekVfxConfig). Colours are linear; channels above 1 glow.
// Lengths in cm, times in seconds.

#include "CoreMinimal.h"

struct FMorvekVfxTuning
{
    MORVEK_STRUCT(FMorvekVfxTuning)

    // ---- Pixel look ----
    bool PixelLookEnabled = true;
    float PixelRows = 240.0f;          // art-pixel rows of the screen (also the credits scene)
    float LumaLevels = 12.0f;          // used as at least 2
    float LumaCurve = 1.6f;
    float ColorLevels = 28.0f;         // used as at least 2
    float Dither = 0.35f;
    float Saturation = 1.08f;
    float Contrast = 1.06f;
    float OutlineStrength = 0.85f;
    float OutlineThreshold = 0.06f;
    float OutlineWidth = 1.0f;
    FLinearColor OutlineColor = FLinearColor(0.05f, 0.02f, 0.09f, 1.0f);
    float PlayerFloorSide = 0.62f;
    float PlayerFloor3D = 0.4f;
    float Look3D = 1.0f;
    float SpriteLight = 0.0f;
    float WebArtScene = 1.0f;
    float ResolveStart = 0.1f;
    float ResolveEnd = 0.8f;
    float CutChroma = 0.008f;          // chromatic split during the cut
    float CutRadialBlur = 0.05f;
    float SpliceFlash = 0.55f;
    float SpliceSeconds = 0.16f;

    // ---- Screen feedback ----
    float CommitFlash = 0.15f;
    float FovPunchDegrees = 7.0f;
    float FovPunchSeconds = 0.3f;
    bool ParryCameraKick = true;       // camera kicks allowed at all
    float ParryKickFraction = 0.006f;
    float ParryKickSeconds = 0.16f;
    float ParryFlash = 0.12f;
    float MaxScreenTint = 0.15f;
    float HitFlash = 0.18f;
    float HitFlashSeconds = 0.12f;
    FLinearColor HitColor = FLinearColor(0.85f, 0.02f, 0.04f, 1.0f);
    float BloomIntensity = -1.0f;      // negative: the engine's bloom is left alone
    float BloomThreshold = -1.0f;

    // ---- Effects field ----
    float GlowIntensity = 1.2f;        // "Intensity" of the glow quads
    float FirstPersonGlow = 0.25f;     // glow factor with the camera in the player's eyes
    float SideViewTowardCamera = 450.0f; // every quad is drawn this much nearer in the side view
    float ParticleDensity = 1.0f;      // multiplies particle counts and emission rates

    // ---- Player and one-shot effects ----
    float SwordTrailSeconds = 0.22f;
    FLinearColor SwordTrailColor = FLinearColor(1.0f, 0.92f, 0.7f, 1.0f);
    int32 ParrySparkCount = 40;
    FLinearColor ParryGold = FLinearColor(1.0f, 0.66f, 0.1f, 1.0f);
    FLinearColor ParrySilver = FLinearColor(0.82f, 0.9f, 1.0f, 1.0f);
    float SwordHitKick = 0.7f;
    float SwordHitFovPunch = 2.2f;
    int32 SwordHitSparks3D = 26;
    float BossFlashSeconds = 0.16f;
    float BossFlashFill = 0.36f;
    FLinearColor SuperGold = FLinearColor(1.0f, 0.74f, 0.2f, 1.0f);
    FLinearColor SuperPale = FLinearColor(1.0f, 0.95f, 0.78f, 1.0f);
    float AfterimageSeconds = 0.32f;   // lifetime of a dash afterimage
    float AfterimageInterval = 0.04f;  // between dash afterimages
    float SpriteAfterimageOpacity = 0.8f;
    float SpriteAfterimageSpacing = 1.6f; // interval factor while the 2D sprite shows
    bool SideWebEffects = true;        // side view: the sprite draws its own effects, the field not
    float FootShadowOpacity = 0.5f;    // 0 or less: no foot shadow
    float FootShadowWidth = 96.0f;
    float FootShadowFadeHeight = 320.0f;
    FLinearColor DashColor = FLinearColor(0.35f, 0.8f, 1.0f, 1.0f);
    float FootstepDistance = 120.0f;   // run between footstep puffs, used as at least 20
    FLinearColor DustColor = FLinearColor(0.9f, 0.88f, 0.98f, 1.0f);
    float DustOpacity = 0.55f;
    FLinearColor GhostGlowColor = FLinearColor(1.0f, 0.62f, 0.15f, 1.0f);
    float GhostGlowIntensity = 1.0f;

    // ---- Boss effects ----
    FLinearColor TelegraphColor = FLinearColor(1.0f, 0.578f, 0.102f, 1.0f);
    FLinearColor TelegraphHotColor = FLinearColor(1.0f, 0.95f, 0.85f, 1.0f);
    float TelegraphHotSeconds = 0.13f;
    float MarkerStartScale = 3.2f;
    float ShockwaveRadius = 520.0f;
    FLinearColor StaggerColor = FLinearColor(0.25f, 0.9f, 1.0f, 1.0f);
};
