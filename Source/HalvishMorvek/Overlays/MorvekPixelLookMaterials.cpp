// The pixel look's two packaged materials: the post-process picture M_MorvekPixel_Post and the
// actor fade M_MorvekPlayer_Fade.
#include "CoreMinimal.h"
#include "Render/MaterialDefinition.h"
#include "Render/MaterialRegistry.h"

namespace
{
// Runs after tone mapping, on display colours. The picture is resampled in cells of PixelSize
// screen pixels anchored by GridOffset, its luma and colour quantised (LumaLevels bent by
// LumaCurve, ColorLevels) with a 4 x 4 ordered dither of strength Dither, saturated and
// contrasted, and outlined on the darker side where neighbouring cells differ by more than
// OutlineThreshold; all
// of it weighted by Look. Stencil 1 (the player) keeps at least PlayerFloor of the look; stencil
// 2 (the boss and her things) keeps its colours while HerKeep is on; stencil 8 and the player's
// sprite while SpriteKeep is up are already pixel art and are shown at their native pixels;
// stencil 4 (text of one-pixel strokes) is shown as drawn, without the look. What depends only on
// the cell is worked out once a cell in the cell pass (CellMain) and read back per pixel.
// On top: the cut's colour split (Chroma) and radial blur toward FocusUV, the tint (Flash in
// FlashColor), the hit flash (HitFlash in HitColor), the splice wipe at Splice, and the picture
// style: 1 ink sketch, 2 night blue, 3 tape glitch (StyleTime drives it; StyleCalm 0 stills it).
const char* const PixelPostSource = R"(
float PL_Luma(vec3 C) { return dot(C, vec3(0.2126, 0.7152, 0.0722)); }
float PL_Hash(vec2 P) { return fract(sin(dot(P, vec2(127.1, 311.7))) * 43758.547); }
float PL_Bayer(vec2 Cell)
{
    ivec2 I = ivec2(mod(Cell, 4.0));
    int B[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
    return (float(B[I.y * 4 + I.x]) + 0.5) / 16.0 - 0.5;
}
vec3 PL_Quantise(vec3 C, vec2 Cell, bool bKeepColours)
{
    float D = PL_Bayer(Cell) * P_Dither;
    C = clamp(mix(vec3(PL_Luma(C)), C, P_Saturation), 0.0, 1.0);
    C = clamp((C - 0.5) * P_Contrast + 0.5, 0.0, 1.0);
    if (bKeepColours)
        return C;
    float L = PL_Luma(C);
    float Levels = max(P_LumaLevels, 2.0);
    float Curved = pow(max(L, 0.0), 1.0 / max(P_LumaCurve, 0.05));
    float Q = floor(Curved * (Levels - 1.0) + 0.5 + D) / (Levels - 1.0);
    float LQ = pow(clamp(Q, 0.0, 1.0), max(P_LumaCurve, 0.05));
    vec3 Hue = L > 1e-4 ? C * (LQ / L) : vec3(LQ);
    float CL = max(P_ColorLevels, 2.0) - 1.0;
    return clamp(floor(Hue * CL + 0.5 + D) / CL, 0.0, 1.0);
}
// The output's grid: W x H output pixels (y down) in cells of CellPx anchored by GridOffset.
struct PL_Grid
{
    float W, H, CellPx;
    vec2 Mid;
};
PL_Grid PL_GridNow()
{
    vec2 Size = vec2(textureSize(uSceneColor, 0));
    PL_Grid G;
    G.H = max(P_ScreenRows, 1.0);
    G.W = G.H * Size.x / max(Size.y, 1.0);
    G.Mid = vec2(G.W, G.H) * 0.5;
    G.CellPx = max(P_PixelSize, 1.0);
    return G;
}
vec2 PL_CellCentrePx(PL_Grid G, vec2 Cell) { return (Cell + 0.5 + P_GridOffset.xy) * G.CellPx + G.Mid; }
vec2 PL_PixelOf(PL_Grid G, vec2 UV) { return vec2(UV.x * G.W, (1.0 - UV.y) * G.H); }   // output pixels, y down
vec2 CellOfUV(vec2 UV)
{
    PL_Grid G = PL_GridNow();
    return floor((PL_PixelOf(G, UV) - G.Mid) / G.CellPx - P_GridOffset.xy);
}
vec2 CellCentreUV(vec2 Cell)
{
    PL_Grid G = PL_GridNow();
    vec2 CentrePx = PL_CellCentrePx(G, Cell);
    return vec2(CentrePx.x / G.W, 1.0 - CentrePx.y / G.H);
}

// What only the cell decides: its centre's colour, the largest luma step to a neighbouring cell
// (the ink sketch draws it) and whether it is outlined.
struct PL_Cell
{
    vec3 Centre;
    float Edge;
    float OutlineStep;
};
PL_Cell PL_CellLook(vec2 Cell)
{
    PL_Grid G = PL_GridNow();
    vec2 CentrePx = PL_CellCentrePx(G, Cell);
    PL_Cell Out;
    Out.Centre = SceneColor(vec2(CentrePx.x / G.W, 1.0 - CentrePx.y / G.H));

    // Outlines on the darker side of a step in luma toward any of the four neighbouring cells, so
    // a bright detail one cell wide (a spark, a ring's edge) keeps its light inside a dark rim
    // instead of being painted over by it.
    float Step = G.CellPx * max(P_OutlineWidth, 0.25);
    float L0 = PL_Luma(Out.Centre);
    float Brighter = 0.0;
    Out.Edge = 0.0;
    for (int N = 0; N < 4; ++N)
    {
        vec2 Offset = N == 0 ? vec2(Step, 0.0) : N == 1 ? vec2(-Step, 0.0) : N == 2 ? vec2(0.0, Step) : vec2(0.0, -Step);
        vec2 NeighbourUV = vec2((CentrePx.x + Offset.x) / G.W, 1.0 - (CentrePx.y + Offset.y) / G.H);
        float Difference = PL_Luma(SceneColor(NeighbourUV)) - L0;
        Brighter = max(Brighter, Difference);
        Out.Edge = max(Out.Edge, abs(Difference));
    }
    Out.OutlineStep = step(P_OutlineThreshold, Brighter);
    return Out;
}
// The cell pass's texel: the centre's colour, and the edge, negated and offset where outlined.
vec4 CellMain(vec2 Cell)
{
    PL_Cell C = PL_CellLook(Cell);
    return vec4(C.Centre, C.OutlineStep > 0.5 ? -(C.Edge + 1.0) : C.Edge);
}
PL_Cell PL_CellAt(vec2 Cell)
{
#ifdef CELL_RESULTS
    vec4 T = CellValue(Cell);
    PL_Cell C;
    C.Centre = T.rgb;
    C.OutlineStep = T.a < 0.0 ? 1.0 : 0.0;
    C.Edge = T.a < 0.0 ? -T.a - 1.0 : T.a;
    return C;
#else
    return PL_CellLook(Cell);
#endif
}

void MaterialMain(inout FMaterialInputs M)
{
    vec2 Px = PL_PixelOf(PL_GridNow(), M.UV);
    vec2 Cell = CellOfUV(M.UV);

    float Stencil = CustomStencil(M.UV);
    bool bPlayer = abs(Stencil - 1.0) < 0.5;
    bool bHer = abs(Stencil - 2.0) < 0.5 && P_HerKeep > 0.5;
    bool bSprite = abs(Stencil - 8.0) < 0.5;
    bool bText = abs(Stencil - 4.0) < 0.5;
    float LookHere = bText ? 0.0 : (bPlayer ? max(P_Look, P_PlayerFloor) : P_Look);

    // The stencil's choices (native pixels, her colours, the sprite's light) stay per pixel.
    vec3 Native = SceneColor(M.UV);
    PL_Cell CellLook = PL_CellAt(Cell);
    float KeepNative = bSprite ? max(P_SpriteKeep, P_SpriteNative) : (bPlayer ? P_SpriteKeep * P_WebArtScene : 0.0);
    vec3 Source = mix(CellLook.Centre, Native, clamp(KeepNative, 0.0, 1.0));
    vec3 Pixel = PL_Quantise(Source, Cell, bHer);
    Pixel *= 1.0 + P_SpriteLight * (bSprite ? 0.25 : 0.0);
    float Outline = CellLook.OutlineStep * clamp(P_OutlineStrength, 0.0, 1.0);
    Pixel = mix(Pixel, P_OutlineColor.rgb, Outline);
    float Edge = CellLook.Edge;

    // At the full look the cell's colour as it is: mix may round it toward the native colour.
    float LookWeight = clamp(LookHere, 0.0, 1.0);
    vec3 C = LookWeight >= 1.0 ? Pixel : mix(Native, Pixel, LookWeight);

    // The cut: colour split and blur toward the player's focus.
    vec2 Focus = vec2(P_FocusUV.x, 1.0 - P_FocusUV.y);
    vec2 Away = M.UV - Focus;
#if !defined(STATIC_SWITCHES) || defined(SWITCH_Chroma)
    if (P_Chroma > 1e-5)
    {
        // The split moves what differs between the shifted samples and this one, so the picture
        // keeps its look and only gains the coloured fringes.
        vec2 Split = normalize(Away + vec2(1e-5)) * P_Chroma;
        C.r = clamp(C.r + 0.85 * (SceneColor(M.UV + Split).r - Native.r), 0.0, 1.0);
        C.b = clamp(C.b + 0.85 * (SceneColor(M.UV - Split).b - Native.b), 0.0, 1.0);
    }
#endif
#if !defined(STATIC_SWITCHES) || defined(SWITCH_RadialBlur)
    if (P_RadialBlur > 1e-5)
    {
        vec3 Sum = C;
        for (int I = 1; I <= 6; ++I)
            Sum += SceneColor(M.UV - Away * P_RadialBlur * float(I) / 6.0);
        C = Sum / 7.0;
    }
#endif

    C = mix(C, P_FlashColor.rgb, clamp(P_Flash, 0.0, 1.0));
    C = mix(C, P_HitColor.rgb, clamp(P_HitFlash, 0.0, 1.0));
#if !defined(STATIC_SWITCHES) || defined(SWITCH_SpliceAmount)
    if (P_SpliceAmount > 0.001)
    {
        float X = M.UV.x;
        float Band = 1.0 - smoothstep(0.0, max(P_SpliceWidth, 1e-3), abs(X - P_Splice));
        C = mix(C, vec3(1.0, 0.97, 0.92), Band * clamp(P_SpliceAmount, 0.0, 1.0));
        C = mix(C, C * 0.85, step(X, P_Splice) * 0.25 * P_SpliceAmount);
    }
#endif

#if !defined(STATIC_SWITCHES) || defined(SWITCH_Style)
    int Style = int(P_Style + 0.5);
    float Calm = clamp(P_StyleCalm, 0.0, 1.0);
    if (Style == 1)
    {
        // Ink sketch: outlines in ink on paper, shade as hatching (crossed in the darks).
        float L = PL_Luma(C);
        float Ink = clamp(Edge * 6.0, 0.0, 1.0);
        float Hatch = step(0.55, fract((Px.x + Px.y) / 5.0)) * (1.0 - smoothstep(0.2, 0.5, L));
        float Cross = step(0.55, fract((Px.x - Px.y) / 5.0)) * (1.0 - smoothstep(0.04, 0.18, L));
        vec3 Paper = vec3(0.95, 0.92, 0.84) * (0.96 + 0.04 * PL_Hash(floor(Px / 3.0) + floor(P_StyleTime * 4.0 * Calm)));
        C = mix(Paper, vec3(0.12, 0.1, 0.14), clamp(max(Ink, max(Hatch, Cross) * 0.75), 0.0, 1.0));
    }
    else if (Style == 2)
    {
        // Night blue: the picture as moonlight, lights kept a little warm.
        float L = PL_Luma(C);
        vec3 Night = mix(vec3(0.02, 0.03, 0.09), vec3(0.55, 0.7, 1.0), pow(L, 0.8));
        C = mix(Night, C * vec3(1.0, 0.9, 0.7), smoothstep(0.8, 1.0, L) * 0.5);
    }
    else if (Style == 3)
    {
        // Tape glitch: rolling bands that tear sideways, colour bleed and scan lines.
        float T = P_StyleTime * Calm;
        float Row = floor(Px.y / 3.0);
        float Tear = step(0.92, PL_Hash(vec2(floor(Px.y / 24.0), floor(T * 8.0)))) * (PL_Hash(vec2(Row, floor(T * 16.0))) - 0.5) * 0.04;
        float Roll = smoothstep(0.0, 0.02, abs(fract(M.UV.y + T * 0.15) - 0.5) - 0.47);
        vec2 UV = M.UV + vec2(Tear * Calm, 0.0);
        vec3 G = vec3(SceneColor(UV + vec2(0.003, 0.0)).r, SceneColor(UV).g, SceneColor(UV - vec2(0.003, 0.0)).b);
        G = mix(G, C, 0.35);
        G *= 0.9 + 0.1 * step(0.5, fract(Px.y * 0.5));
        C = mix(G, G * 0.6 + vec3(0.08), Roll);
    }
#endif
    M.Emissive = C;
}
)";

// The shader's uniforms, one per parameter ("P_" + name), declared ahead of its source.
FString WithParameterUniforms(const FMaterialDefinition& D, const char* Source)
{
    FString Out;
    for (const FMaterialParameterInfo& P : D.Parameters)
    {
        const char* Type = P.Type == EMaterialParameterType::Scalar ? "float" : (P.Type == EMaterialParameterType::Vector ? "vec4" : "sampler2D");
        Out += Printf("uniform %s P_%s;\n", Type, P.Name.ToString().c_str());
    }
    return Out + Source;
}

const FMaterialRegistration PixelPost([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_MorvekPixel_Post");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.PostProcessStage = EPostProcessStage::AfterTonemapping;
    using P = FMaterialParameterInfo;
    D.Parameters = {
        P::Scalar("PixelSize", 1.0f),       P::Scalar("ScreenRows", 1080.0f),   P::Scalar("Look", 0.0f),
        P::Scalar("LumaLevels", 12.0f),     P::Scalar("LumaCurve", 1.6f),       P::Scalar("ColorLevels", 28.0f),
        P::Scalar("Dither", 0.35f),         P::Scalar("Saturation", 1.0f),      P::Scalar("Contrast", 1.0f),
        P::Scalar("OutlineStrength", 0.0f), P::Scalar("OutlineThreshold", 0.06f), P::Scalar("OutlineWidth", 1.0f),
        P::Scalar("Chroma", 0.0f),          P::Scalar("RadialBlur", 0.0f),      P::Scalar("Flash", 0.0f),
        P::Scalar("HitFlash", 0.0f),        P::Scalar("Splice", 0.5f),          P::Scalar("SpliceWidth", 0.06f),
        P::Scalar("SpliceAmount", 0.0f),    P::Scalar("PlayerFloor", 0.0f),     P::Scalar("SpriteKeep", 0.0f),
        P::Scalar("SpriteSub", 2.0f),       P::Scalar("SpriteLight", 0.0f),     P::Scalar("WebArtScene", 1.0f),
        P::Scalar("SpriteNative", 1.0f),    P::Scalar("HerKeep", 0.0f),         P::Scalar("Style", 0.0f),
        P::Scalar("StyleTime", 0.0f),       P::Scalar("StyleCalm", 1.0f),
        P::Vector("OutlineColor", FLinearColor(0.05f, 0.02f, 0.09f, 1.0f)),
        P::Vector("FlashColor", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)),
        P::Vector("HitColor", FLinearColor(0.85f, 0.02f, 0.04f, 1.0f)),
        P::Vector("GridOffset", FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)),
        P::Vector("FocusUV", FLinearColor(0.5f, 0.5f, 0.0f, 0.0f)),
    };
    D.FragmentSource = WithParameterUniforms(D, PixelPostSource);
    D.CellRowsParameter = FName("ScreenRows");
    D.CellSizeParameter = FName("PixelSize");
    D.StaticSwitches = {FName("Chroma"), FName("RadialBlur"), FName("SpliceAmount"), FName("Style")};
    D.SceneCellRowsParameter = D.CellRowsParameter;
    D.SceneCellSizeParameter = D.CellSizeParameter;
    D.SceneCellOffsetParameter = FName("GridOffset");
    // The player (her sprite at its own pixels), text and sprites are read per pixel.
    D.FullSizeStencils = (1u << 1) | (1u << 4) | (1u << 8);
    // At the full look every other pixel shows its cell's colour: her own (kept while HerKeep is
    // on) at her pixels, and the player's but while her sprite keeps its pixels.
    D.CellColourParameter = FName("Look");
    D.CellColourStencils = (1u << 4) | (1u << 8);
    D.CellColourStencilsWhileSet = 1u << 1;
    D.CellColourStencilsParameter = FName("SpriteKeep");
    D.CellColourKeyStencil = 2;
    D.CellColourKeyParameter = FName("HerKeep");
    return D;
});

// The figure's meshes while its sprite takes over: their own base colour, see-through by Fade
// (Invert 1: Fade is the opacity; 0: Fade is how much has gone).
const FMaterialRegistration PlayerFade([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Fade");
    D.ShadingModel = EMaterialShadingModel::Translucent;
    using P = FMaterialParameterInfo;
    D.Parameters = {
        P::Scalar("Fade", 1.0f),
        P::Texture("BaseColor", EMaterialDefaultTexture::White),
        P::Scalar("Roughness", 0.6f),
        P::Scalar("Metallic", 0.0f),
        P::Scalar("Invert", 0.0f),
    };
    D.FragmentSource = WithParameterUniforms(D, R"(
void MaterialMain(inout FMaterialInputs M)
{
    vec4 Base = texture(P_BaseColor, M.UV);
    M.BaseColor = Base.rgb;
    M.Roughness = P_Roughness;
    M.Metallic = P_Metallic;
    float Fade = clamp(P_Fade, 0.0, 1.0);
    M.Opacity = Base.a * mix(1.0 - Fade, Fade, clamp(P_Invert, 0.0, 1.0));
}
)");
    return D;
});
}
