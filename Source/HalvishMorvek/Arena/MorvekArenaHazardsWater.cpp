// Water surfaces and sprays: two water sheets over the deck whose material shows the wave fronts,
// the tidal walls and the flood; three strips of spray cards for the travelling wave (reused as
// the tidal walls); fourteen spray slots reused oldest first. Everything is made once at Setup.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const TCHAR* WaterSheetMeshPath = TEXT("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_WaterSheet.SM_MorvekArena_WaterSheet");
constexpr const TCHAR* WaterStripMeshPath = TEXT("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_WaterStrip.SM_MorvekArena_WaterStrip");
constexpr const TCHAR* ParticlesFewPath = TEXT("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_ParticlesFew.SM_MorvekArena_ParticlesFew");
constexpr const TCHAR* WaterSheetMaterialPath = TEXT("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_WaterSheet.M_MorvekArena_WaterSheet");
constexpr const TCHAR* WaterSprayMaterialPath = TEXT("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_WaterSpray.M_MorvekArena_WaterSpray");
// One slot owns two card meshes, so fourteen slots make 28 components. A fifteenth spray started
// before the first has faded takes over that first slot.
constexpr int32 SpraySlotCount = 14;

// The starting look of a spray card instance.
struct FSprayLook
{
    FLinearColor Cells, Vel, Size, Color, Crisp;
    float Life, Fade;
};

// Indexed by K, the same index as FMorvekWaterStrip::Meshes. Entries 1 and 2 start with the colour
// and crispness that UpdateWaterMaterial computes for a view blend of 0, so no rewrite is needed
// until the view changes.
const FSprayLook StripLooks[3] = {
    {{0, 8, 0, 1}, {170, 320, 420, 1}, {130, 360, 0, 1}, {0.8f, 0.86f, 1.2f, 1}, {0, 1, 0, 1}, 1.4f, 1.6f},
    {{12, 4, 0, 1}, {200, 520, 1400, 1}, {70, 130, 0, 1}, {2.5f, 2.65f, 3.3f, 1}, {0.3f, 5, 0, 1}, 0.9f, 1.3f},
    {{8, 4, 0, 1}, {120, 230, 700, 1}, {60, 130, 0, 1}, {2.5f, 2.65f, 3.3f, 1}, {0.3f, 5, 0, 1}, 0.8f, 1.2f},
};
// Entry 0 goes to MeshA and entry 1 to MeshB. SpawnSpray later overwrites Vel and Size, and at
// Scale 1 a water spray gives these same numbers again.
const FSprayLook SprayLooks[2] = {
    {{8, 4, 0, 1}, {200, 420, 1300, 1}, {50, 120, 0, 1}, {2.5f, 2.65f, 3.3f, 1}, {0.3f, 5, 0, 1}, 1.1f, 1.1f},
    {{12, 4, 0, 1}, {300, 700, 1700, 1}, {60, 120, 0, 1}, {2.5f, 2.65f, 3.3f, 1}, {0.3f, 5, 0, 1}, 0.95f, 1.0f},
};

// Accepts null because AddWaterMesh may hand back no material. Burst starts at zero here and is
// raised later, by UpdateWave for the strips and by FadeSprays for the slots.
void ApplyLook(UMaterialInstanceDynamic* M, const FSprayLook& L)
{
    if (!M)
        return;
    M->SetVectorParameterValue("Cells", L.Cells);
    M->SetVectorParameterValue("Vel", L.Vel);
    M->SetVectorParameterValue("Size", L.Size);
    M->SetVectorParameterValue("Color", L.Color);
    M->SetVectorParameterValue("Crisp", L.Crisp);
    M->SetScalarParameterValue("Life", L.Life);
    M->SetScalarParameterValue("Fade", L.Fade);
    M->SetScalarParameterValue("Burst", 0.0f);
}

// Packs one front into a material vector: R is the start time, G the height, B the centre Y and A
// the half width.
FLinearColor Front(const FMorvekWaterFront& F) { return FLinearColor(F.StartSeconds, F.Height, F.CentreY, F.HalfWidth); }
}

// Makes one hidden mesh component with its own material instance. A missing mesh gives null for
// both results; a missing material still gives a mesh, but OutMaterial stays null. OutMaterial is
// cleared first because BuildWater passes the same variable to each call, and a failed load would
// otherwise hand back the previous mesh's material.
UStaticMeshComponent* AMorvekArenaHazards::AddWaterMesh(UStaticMesh* Mesh, UMaterialInterface* Material, UMaterialInstanceDynamic*& OutMaterial, float BoundsScale)
{
    OutMaterial = nullptr;
    if (!Mesh)
        return nullptr;
    UStaticMeshComponent* Comp = NewObject<UStaticMeshComponent>(this);
    Comp->SetupAttachment(GetRootComponent());
    Comp->SetMobility(EComponentMobility::Movable);
    Comp->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Comp->SetCastShadow(false);
    Comp->SetReceivesDecals(false);
    Comp->SetStaticMesh(Mesh);
    Comp->SetVisibility(false);
    // The sheets pass 0 and skip this. Bounds come from the mesh asset and know nothing of
    // material parameters such as Extent and Vel, so the cards get a much larger box to keep them
    // from being culled too early. The sort priority draws them over translucent surfaces of lower
    // priority, the sheets included.
    if (BoundsScale > 0.0f)
    {
        Comp->SetBoundsScale(BoundsScale);
        Comp->SetTranslucentSortPriority(3);
    }
    if (Material)
    {
        OutMaterial = UMaterialInstanceDynamic::Create(Material, this);
        // One instance goes into all slots, so a single parameter write reaches the whole mesh.
        // The minimum of 1 fills slot 0 even if the mesh reports no materials.
        for (int32 Slot = 0; Slot < std::max(Comp->GetNumMaterials(), 1); ++Slot)
            Comp->SetMaterial(Slot, OutMaterial);
        WaveMaterials.push_back(OutMaterial);
    }
    // Registration comes after the attachment, mesh and materials are set, so the component enters
    // the scene already complete and hidden.
    Comp->RegisterComponent();
    WaveMeshes.push_back(Comp);
    return Comp;
}

// Must run before StartWave, which refuses to start with fewer than three strips. Failed asset
// loads are tolerated: the meshes and materials concerned stay null and later code checks for
// that.
void AMorvekArenaHazards::BuildWater()
{
    const float R = GetDeckRadius();
    UStaticMesh* SheetMesh = LoadObject<UStaticMesh>(nullptr, WaterSheetMeshPath);
    UStaticMesh* StripMesh = LoadObject<UStaticMesh>(nullptr, WaterStripMeshPath);
    UStaticMesh* Cards = LoadObject<UStaticMesh>(nullptr, ParticlesFewPath);
    UMaterialInterface* SheetMaterial = LoadObject<UMaterialInterface>(nullptr, WaterSheetMaterialPath);
    UMaterialInterface* SprayMaterial = LoadObject<UMaterialInterface>(nullptr, WaterSprayMaterialPath);

    UMaterialInstanceDynamic* M = nullptr;
    WaterSheet = AddWaterMesh(SheetMesh, SheetMaterial, M, 0.0f);
    WaterSheetMaterial = M;
    SideWaterSheet = AddWaterMesh(StripMesh, SheetMaterial, M, 0.0f);
    SideWaterSheetMaterial = M;
    for (UMaterialInstanceDynamic* Sheet : {WaterSheetMaterial.Get(), SideWaterSheetMaterial.Get()})
        if (Sheet)
        {
            Sheet->SetScalarParameterValue("DeckRadius", R + 12.0f);
            Sheet->SetVectorParameterValue("FoamColor", FLinearColor(0.62f, 0.66f, 0.85f, 1.0f));
        }

    // Splits the deck width into three touching strips that reach 40 cm past the rim. With R =
    // 1000, Mw is 330 and O is (1040 - 330) / 2 = 355, so the middle strip covers Y -330 to 330
    // and the outer ones 330 to 1040 on either side. Index 1 is the negative Y side, index 2 the
    // positive one.
    const float Mw = 0.33f * R;
    const float O = (R + 40.0f - Mw) / 2.0f;
    const float Centres[3] = {0.0f, -(O + Mw), O + Mw};
    const float Halves[3] = {Mw, O, O};
    Strips.assign(3, FMorvekWaterStrip());
    for (size_t I = 0; I < 3; ++I)
    {
        FMorvekWaterStrip& S = Strips[I];
        S.CentreY = Centres[I];
        S.HalfWidth = Halves[I];
        for (size_t K = 0; K < 3; ++K)
        {
            S.Meshes[K] = AddWaterMesh(Cards, SprayMaterial, M, 120.0f);
            S.Materials[K] = M;
            ApplyLook(M, StripLooks[K]);
            // Look 0 is left out of SprayMaterials, so it keeps its own colour when the view blend
            // changes.
            if (M && K > 0)
                SprayMaterials.push_back(M);
        }
    }
    SpraySlots.assign(SpraySlotCount, FMorvekSpraySlot());
    for (FMorvekSpraySlot& Slot : SpraySlots)
    {
        Slot.MeshA = AddWaterMesh(Cards, SprayMaterial, M, 60.0f);
        Slot.MaterialA = M;
        ApplyLook(M, SprayLooks[0]);
        Slot.MeshB = AddWaterMesh(Cards, SprayMaterial, M, 60.0f);
        Slot.MaterialB = M;
        ApplyLook(M, SprayLooks[1]);
        for (UMaterialInstanceDynamic* Look : {Slot.MaterialA.Get(), Slot.MaterialB.Get()})
            if (Look)
                SprayMaterials.push_back(Look);
    }
}

// Works in a fixed order: recolour the sprays, move the flood level, set visibility, then place
// and feed the sheets. The flood level has to move before the early return, because a hidden sheet
// can only appear once the level has risen.
void AMorvekArenaHazards::UpdateWaterMaterial(float T, float DeltaSeconds)
{
    (void)T;
    const float S = GetPlayerShiftBlend();
    // LastViewBlend moves only when the colours are rewritten, so a slow drift still adds up and
    // triggers a rewrite once it passes 0.02.
    if (std::abs(S - LastViewBlend) > 0.02f)
    {
        LastViewBlend = S;
        // Runs from (2.5, 2.65, 3.3, 1) at blend 0 to (1, 1.075, 1.5, 1.25) at blend 1. It is
        // stored as well as applied, because SpawnSpray uses it again for new water sprays.
        SprayColour = FLinearColor(2.5f - 1.5f * S, 2.65f - 1.575f * S, 3.3f - 1.8f * S, 1.0f + 0.25f * S);
        for (UMaterialInstanceDynamic* M : SprayMaterials)
            if (M)
            {
                M->SetVectorParameterValue("Crisp", FLinearColor(0.3f - 0.18f * S, 5.0f - 3.0f * S, 0.0f, 1.0f));
                M->SetVectorParameterValue("Color", SprayColour);
            }
    }
    // Moves the level at a constant rate without overshooting the target. At 60 cm/s and a 0.05 s
    // frame the step is 3 cm, so a rise from 0 to 18 takes six frames.
    const float Step = FloodRate * DeltaSeconds;
    FloodLevel += std::clamp(FloodTarget - FloodLevel, -Step, Step);

    bool bFront = false;
    // UpdateWave keeps the front heights at the crest until the wave ends and then zeroes them, so
    // this test holds the sheet visible through the warning and the crossing.
    for (const FMorvekWaterFront& F : Fronts)
        bFront |= F.Height > 0.5f;
    const bool bShown = FloodLevel > 0.3f || GetTideLevel() > 0.5f || bFront;
    bWaterShown = bShown && WaterSheet;
    if (WaterSheet && WaterSheet->IsVisible() != bShown)
        WaterSheet->SetVisibility(bShown);
    const bool bSide = bShown && S < 0.5f;
    if (SideWaterSheet && SideWaterSheet->IsVisible() != bSide)
        SideWaterSheet->SetVisibility(bSide);
    if (!bShown)
        return;

    const float R = GetDeckRadius();
    // Y edge of the main sheet on the positive side: -40 at blend 0 and R + 60 at blend 1. Taking
    // the mesh as 100 cm wide, the sheet spans from -(R + 60) to Reach. With R = 1000 and blend 0
    // that is -1060 to -40, centred on -550 with a Y scale of 10.2.
    const float Reach = (R + 100.0f) * S - 40.0f;
    if (WaterSheet)
    {
        WaterSheet->SetRelativeLocation(FVector(0.0, (Reach - 60.0f - R) / 2.0f, 0.0));
        WaterSheet->SetRelativeScale3D(FVector(0.02 * R + 2.0, (Reach + 60.0f + R) * 0.01, 1.0));
    }
    if (SideWaterSheet)
    {
        // Centre 32.5 and scale 1.45 cover Y -40 to 105 on the same 100 cm basis, so this sheet
        // begins where the main one stops at blend 0.
        SideWaterSheet->SetRelativeLocation(FVector(0.0, 32.5, 0.0));
        SideWaterSheet->SetRelativeScale3D(FVector(0.02 * R + 2.0, 1.45, 1.0));
    }
    const FMorvekArenaWaveTuning& W = Tuning.Wave;
    // Sends both sheets the same wave, divide and flood state; only the first Shape value differs.
    // Fronts is read at 0 to 2 without a size check, so it must hold at least three entries.
    auto Feed = [&](UMaterialInstanceDynamic* M, bool bSideSheet) {
        if (!M)
            return;
        M->SetScalarParameterValue("Dir", WaveDirection);
        M->SetVectorParameterValue("Front0", Front(Fronts[0]));
        M->SetVectorParameterValue("Front1", Front(Fronts[1]));
        M->SetVectorParameterValue("Front2", Front(Fronts[2]));
        // The warning time has the same 0.3 to 1.6 limits as Warn in UpdateWave. Change both
        // together, or the sheet and the spray cards will work from different warning times.
        M->SetVectorParameterValue("Travel", FLinearColor(W.SpeedCmPerSecond, std::clamp(W.WarnSeconds, 0.3f, 1.6f), R, 5.0f));
        M->SetVectorParameterValue("Divide", FLinearColor(DivideChannelX, DivideHalfWidth, DivideLevel, DivideWall));
        M->SetVectorParameterValue("DivideTimes", FLinearColor(DivideRiseStart, DivideRiseSeconds, DivideFallStart, DivideFallSeconds));
        M->SetVectorParameterValue("Shape", FLinearColor(bSideSheet ? std::max(1.1f * W.HeightCm, 40.0f) : 0.0f, FloodLevel, 0.25f, 0.0f));
        M->SetVectorParameterValue("DeepColor", FLinearColor(0.028f - 0.022f * S, 0.034f - 0.026f * S, 0.15f - 0.115f * S, 1.0f));
        M->SetVectorParameterValue("ScatterColor", FLinearColor(0.13f - 0.09f * S, 0.19f - 0.09f * S, 0.6f - 0.28f * S, 1.0f));
    };
    Feed(WaterSheetMaterial, false);
    if (bSide)
        Feed(SideWaterSheetMaterial, true);
}

// Starts a spray in the next slot; FadeSprays must then run to raise Burst and end it. Scale
// widens the spread linearly, while upward speed and card size grow with its square root. At Scale
// 2.2, MeshA gets an extent of 242 but an upward speed of about 623 instead of 924.
void AMorvekArenaHazards::SpawnSpray(const FVector& Location, float Scale, int32 Kind)
{
    if (SpraySlots.empty())
        return;
    // Sprays share one lifetime and slots are taken in a ring, so the next slot is the one started
    // longest ago.
    FMorvekSpraySlot& Slot = SpraySlots[size_t(NextSpraySlot)];
    NextSpraySlot = (NextSpraySlot + 1) % int32(SpraySlots.size());
    Slot.bActive = true;
    Slot.StartSeconds = Now();
    const bool bWater = Kind == int32(EMorvekSprayKind::Water);
    const float X = Scale;
    const float Root = std::sqrt(std::max(X, 0.1f));
    const bool bDraw = !bFlatMode;
    if (Slot.MeshA)
    {
        Slot.MeshA->SetWorldLocation(Location);
        // Only water sprays use MeshA. The explicit hide matters when the slot is taken from a
        // water spray that is still showing.
        Slot.MeshA->SetVisibility(bWater && bDraw);
    }
    if (UMaterialInstanceDynamic* A = Slot.MaterialA)
    {
        A->SetVectorParameterValue("Extent", FLinearColor(110.0f * X, 110.0f * X, 40.0f, 1.0f));
        A->SetVectorParameterValue("Vel", FLinearColor(200.0f * X, 420.0f * Root, 1300.0f, 1.0f));
        A->SetVectorParameterValue("Size", FLinearColor(50.0f * Root, 120.0f * Root, 0.0f, 1.0f));
        A->SetVectorParameterValue("Wind", FLinearColor(260.0f * WaveDirection, 0.0f, 0.0f, 1.0f));
    }
    if (Slot.MeshB)
    {
        Slot.MeshB->SetWorldLocation(Location);
        Slot.MeshB->SetVisibility(bDraw);
    }
    if (UMaterialInstanceDynamic* B = Slot.MaterialB)
    {
        B->SetVectorParameterValue("Extent", FLinearColor(100.0f * X, 100.0f * X, 40.0f, 1.0f));
        B->SetVectorParameterValue("Vel", FLinearColor(300.0f * X, (bWater ? 700.0f : 420.0f) * Root, 1700.0f, 1.0f));
        B->SetVectorParameterValue("Size", FLinearColor((bWater ? 60.0f : 36.0f) * Root, (bWater ? 120.0f : 72.0f) * Root, 0.0f, 1.0f));
        B->SetVectorParameterValue("Wind", FLinearColor(bWater ? 320.0f * WaveDirection : 0.0f, 0.0f, 0.0f, 1.0f));
        // Set on each spawn because the slot's last spray may have been of the other kind, with
        // the other colour.
        B->SetVectorParameterValue("Color", bWater ? SprayColour : FLinearColor(7.0f, 4.9f, 1.5f, 1.0f));
    }
}

// Thins each active spray out over 1.1 s and then frees its slot. The squared age keeps it dense
// at first: halfway, at 0.55 s, U is 0.25 and MaterialA's Count is still 0.225 of its initial 0.3.
void AMorvekArenaHazards::FadeSprays(float T)
{
    for (FMorvekSpraySlot& Slot : SpraySlots)
    {
        if (!Slot.bActive)
            continue;
        const float Age = T - Slot.StartSeconds;
        if (Age >= 1.1f)
        {
            Slot.bActive = false;
            if (Slot.MeshA)
                Slot.MeshA->SetVisibility(false);
            if (Slot.MeshB)
                Slot.MeshB->SetVisibility(false);
            continue;
        }
        const float U = (Age / 1.1f) * (Age / 1.1f);
        if (Slot.MaterialA)
        {
            Slot.MaterialA->SetScalarParameterValue("Burst", 1.0f);
            Slot.MaterialA->SetScalarParameterValue("Count", 0.3f - 0.3f * U);
        }
        if (Slot.MaterialB)
        {
            Slot.MaterialB->SetScalarParameterValue("Burst", 1.0f);
            Slot.MaterialB->SetScalarParameterValue("Count", 0.5f - 0.5f * U);
        }
    }
}

void AMorvekArenaHazards::HideWaterStrips()
{
    for (FMorvekWaterStrip& S : Strips)
        for (UStaticMeshComponent* Mesh : S.Meshes)
            if (Mesh && Mesh->IsVisible())
                Mesh->SetVisibility(false);
}

// When quiet, the mesh is drawn at one hundredth of its size and 30 cm down, so it renders without
// being noticed. The other case hides it and restores full scale, which is needed because
// UpdateWave and SpawnSpray set a location but not a scale.
void AMorvekArenaHazards::SetWarmUpLook(UStaticMeshComponent* Mesh, bool bQuiet)
{
    if (!Mesh)
        return;
    Mesh->SetRelativeLocation(FVector(0.0, 0.0, -30.0));
    Mesh->SetVisibility(bQuiet);
    Mesh->SetRelativeScale3D(bQuiet ? FVector(0.01, 0.01, 0.01) : FVector(1.0, 1.0, 1.0));
}

// Water height in cm at a deck point. Wave, flood and tide are compared and the highest wins, not
// their sum; points beyond the deck radius give 0.
float AMorvekArenaHazards::GetWaterHeightAt(const FVector2D& P) const
{
    const float R = GetDeckRadius();
    if (P.X * P.X + P.Y * P.Y > double(R) * R)
        return 0.0f;
    float H = 0.0f;
    if (bWaveRunning && !bWavePassed)
        for (int32 I = 0; I < int32(Strips.size()); ++I)
        {
            const FMorvekWaterStrip& S = Strips[size_t(I)];
            // Before its start time a strip's front is held at the rim, so a strip that has not
            // started must not count.
            if (Now() < S.StartSeconds || std::abs(P.Y - S.CentreY) > S.HalfWidth)
                continue;
            // Distance of the point behind the front, positive once the front has passed it. With
            // direction -1, a front at 200 and a point at 500, D is 300.
            const double D = (GetWaveFrontX(I) - P.X) * WaveDirection;
            if (D >= 0.0 && D <= Tuning.Wave.ThicknessCm)
                H = std::max(H, Tuning.Wave.HeightCm);
        }
    if (bFlooding)
        H = std::max(H, FloodLevel - 10.0f);
    // Points in the channel, or within half the wall width beyond its edge, get no tide height.
    if (bDivideRunning && std::abs(P.X - DivideChannelX) > DivideWall / 2.0f + DivideHalfWidth)
        H = std::max(H, GetTideLevel() - 30.0f);
    return std::max(H, 0.0f);
}
