// The CRT look's fragment shader: a scanline CRT with a slight curvature,
// Gaussian-like horizontal and vertical weights, a soft glow and a VGA-style
// shadow mask, all with fixed parameters. The text has no version line; the
// presenter puts one in front.
#include "host/platform/video.h"

#include <cstring>

// Computes the light of one window pixel from 26 taps around it. main warps uv, finds the texel
// there and the distances to its centre, and lets gauss turn those into weights for two filters at
// once: a narrow one for the beam and a wide one for the glow. Both are folded into one weight per
// tap, so row4 and row6 cover five rows without fetching for each filter separately. The sum stays
// in linear light; the mask and SourceScale multiply it, and toSrgb comes last. The texture must
// hold the codes that crt_average writes, since tap squares them.
static const char crt_text[] = R"(
in vec2 uv;
out vec4 FragColor;
uniform sampler2D Source;
uniform vec2 SourceSize;
// Linear light is a texel's value squared times this.
uniform float SourceScale;

const float hardScan = -8.0;
const float hardPix = -3.0;
const float warpX = 0.031;
const float warpY = 0.041;
const float maskDark = 0.5;
const float maskLight = 1.5;
const float hardBloomPix = -1.5;
const float hardBloomScan = -2.0;
const float bloomAmount = 0.15;

// Linear to sRGB. Above 0.0031308 the curve 1.055 c^(1/2.4) - 0.055 is a
// fitted quartic in c^(1/4): two square roots and four multiply-adds cost a
// software rasteriser far less than pow's log and exp, and the fit stays
// within 0.009 of an 8-bit level on [0.0031308, 1]. Light above 1 is
// written as 1 either way.
vec3 toSrgb(vec3 c) {
    c = min(c, vec3(1.0));
    vec3 q = sqrt(sqrt(c));
    vec3 g = -0.064611225 + q * (0.196133214 + q * (1.12268967 + q * (-0.33551181 + q * 0.0813345985)));
    return mix(g, c * 12.92, lessThan(c, vec3(0.0031308)));
}

// The source texels arrive boosted by brightBoost and converted from sRGB
// to linear light by the presenter, once per texel rather than 26 times per
// fragment here; each holds the square root of its light over SourceScale,
// so a tap is its texel squared and the scale is applied once at the end.
// Outside the picture the edge texels repeat: the columns and rows are
// clamped once each, not per tap.
vec3 tap(int x, int y) {
    vec3 t = texelFetch(Source, ivec2(x, y), 0).rgb;
    return t * t;
}

// The sum of w_i tap(i, y) over columns -3..2 (cols and weights lo: -3..0,
// hi: 1..2, in the fragment's reading order).
vec3 row6(ivec4 colLo, ivec2 colHi, int y, vec4 lo, vec2 hi) {
    return lo.x * tap(colLo.x, y) + lo.y * tap(colLo.y, y) + lo.z * tap(colLo.z, y) + lo.w * tap(colLo.w, y) +
           hi.x * tap(colHi.x, y) + hi.y * tap(colHi.y, y);
}

// The sum of w_i tap(i, y) over columns -2..1.
vec3 row4(ivec4 colLo, ivec2 colHi, int y, vec4 w) {
    return w.x * tap(colLo.y, y) + w.y * tap(colLo.z, y) + w.z * tap(colLo.w, y) + w.w * tap(colHi.x, y);
}

// The weights 2^(k (d + i)^2) for i = -3..3 from two exp2 rather than one per
// weight: 2^(k d^2) * (2^(2 k d))^i * 2^(k i^2).
void gauss(float d, float k, out vec4 lo, out vec3 hi) {
    float e = exp2(k * d * d), r = exp2(2.0 * k * d);
    float c1 = exp2(k), c2 = exp2(4.0 * k), c3 = exp2(9.0 * k);
    float r2 = r * r, r3 = r2 * r;
    float q = 1.0 / r, q2 = q * q, q3 = q2 * q;
    lo = e * vec4(q3 * c3, q2 * c2, q * c1, 1.0);
    hi = e * vec3(r * c1, r2 * c2, r3 * c3);
}

void main() {
    vec2 p = uv * 2.0 - 1.0;
    p = vec2(p.x * (1.0 + p.y * p.y * warpX), p.y * (1.0 + p.x * p.x * warpY));
    vec2 pos = p * 0.5 + 0.5;

    vec2 texel = pos * SourceSize;
    vec2 cell = floor(texel);
    ivec2 at = ivec2(cell), last = ivec2(SourceSize) - 1;
    vec2 d = 0.5 - (texel - cell);

    // The weights are even in the distance, so a fragment right of its
    // texel's centre reads its rows mirrored (column +k is at.x - k): the
    // fragment then always sits left of centre, and the taps beyond it on
    // the right weigh too little to show. Left out: column +3 of the three
    // middle rows (distance 3 or more; with the glow's factors at most
    // 1.2e-5 of a white texel's light, a tenth of a level next to black)
    // and column +2 of rows -2 and 2 (distance 2 or more, 1.3e-6). The row
    // filters still divide by the sums of all their weights.
    int dir = d.x < 0.0 ? -1 : 1;
    float dx = abs(d.x);

    // hardPix is twice hardBloomPix and hardScan four times hardBloomScan,
    // so px = bx^2 and sy = by^4: two families of exp2 serve all four.
    // bx: offsets -3..3 (bxl -3..0, bxh 1..3); by: -2..2 in byl.yzw, byh.xy.
    vec4 bxl, byl;
    vec3 bxh, byh;
    gauss(dx, hardBloomPix, bxl, bxh);
    gauss(d.y, hardBloomScan, byl, byh);
    vec4 px = vec4(bxl.yzw, bxh.x); // offsets -2..1
    px *= px;
    float px2 = bxh.y * bxh.y;
    vec3 sy = vec3(byl.zw, byh.x); // offsets -1..1
    sy *= sy;
    sy *= sy;

    // Each row filter divides by the sum of its weights; folded with the
    // vertical weights into one weight per tap.
    float s3 = px.y + px.z + px.w;
    float s5 = px.x + s3 + px2;
    float s7 = bxl.x + bxl.y + bxl.z + bxl.w + bxh.x + bxh.y + bxh.z;
    float r3 = 1.0 / s3, r5 = 1.0 / s5, r7 = bloomAmount / s7;
    vec3 scan = sy * vec3(r3, r5, r3);                      // H3, H5, H3 on rows -1..1
    vec3 glow = vec3(byl.z, byl.w, byh.x) * r7;             // H7 on rows -1..1
    vec2 glowEdge = bloomAmount * r5 * vec2(byl.y, byh.y);  // H5 on rows -2 and 2
    vec4 p3 = vec4(0.0, px.yzw);                            // H3's columns -1..1 of -2..1

    ivec4 lo = clamp(at.x + dir * ivec4(-3, -2, -1, 0), 0, last.x);
    ivec2 hi = clamp(at.x + dir * ivec2(1, 2), 0, last.x);
    ivec4 rowLo = clamp(at.y + ivec4(-2, -1, 0, 1), 0, last.y);
    int row2 = clamp(at.y + 2, 0, last.y);

    vec3 colour = row4(lo, hi, rowLo.x, glowEdge.x * px) + row4(lo, hi, row2, glowEdge.y * px);
    colour += row6(lo, hi, rowLo.y, glow.x * bxl + scan.x * vec4(0.0, p3.xyz), glow.x * bxh.xy + scan.x * vec2(p3.w, 0.0));
    colour += row6(lo, hi, rowLo.z, glow.y * bxl + scan.y * vec4(0.0, px.xyz), glow.y * bxh.xy + scan.y * vec2(px.w, px2));
    colour += row6(lo, hi, rowLo.w, glow.z * bxl + scan.z * vec4(0.0, p3.xyz), glow.z * bxh.xy + scan.z * vec2(p3.w, 0.0));

    vec2 f = gl_FragCoord.xy * 1.000001;
    vec2 q = floor(vec2(f.x, f.y * 0.5));
    q.x += q.y * 3.0;
    float m = fract(q.x * 0.166666666);
    vec3 mask = vec3(maskDark);
    if (m < 0.333) mask.r = maskLight;
    else if (m < 0.666) mask.g = maskLight;
    else mask.b = maskLight;
    colour *= mask * SourceScale;

    FragColor = vec4(toSrgb(colour), 1.0);
}
)";

// sdl_video_init reads entry 0 and hands text and length to GL as they are at that moment; a later
// change has no effect until another init. Replacing the text means setting the length too,
// because GL gets an explicit count and does not look for a terminator; sizeof includes the
// closing zero byte, hence the minus 1. The text's `uv` must match the output of video_vs, and
// SourceSize and SourceScale the names looked up at init, since GL silently ignores a value set
// for a uniform it did not find. Source keeps its default texture unit 0, the one sdl_video_draw
// activates.
VideoShader sdl_video_shaders[1] = {
    {"crt-lottes.glsl", crt_text, int(sizeof crt_text - 1)},
};
