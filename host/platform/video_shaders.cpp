// The CRT look's fragment shader: a scanline CRT with a slight curvature,
// Gaussian-like horizontal and vertical weights, a soft glow and a VGA-style
// shadow mask, all with fixed parameters. The text has no version line; the
// presenter puts one in front.
#include "host/platform/video.h"

#include <cstring>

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

vec3 toSrgb(vec3 c) {
    return mix(1.055 * pow(c, vec3(0.41666)) - 0.055, c * 12.92, lessThan(c, vec3(0.0031308)));
}

ivec2 cellIndex;
ivec2 lastTexel;

// The source texels arrive boosted by brightBoost and converted from sRGB
// to linear light by the presenter, once per texel rather than 31 times per
// fragment here; each holds the square root of its light over SourceScale,
// so a tap is its texel squared and the scale is applied once at the end.
// The texel at an offset from the fragment's cell; outside the picture the
// edge texels repeat.
vec3 tap(int i, int j) {
    vec3 t = texelFetch(Source, clamp(cellIndex + ivec2(i, j), ivec2(0), lastTexel), 0).rgb;
    return t * t;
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
    cellIndex = ivec2(cell);
    lastTexel = ivec2(SourceSize) - 1;
    vec2 d = 0.5 - (texel - cell);

    // Each family's lo holds offsets -3..0, hi 1..3; px and by use -2..2,
    // sy -1..1, bx -3..3.
    vec4 pxl, bxl, syl, byl;
    vec3 pxh, bxh, syh, byh;
    gauss(d.x, hardPix, pxl, pxh);
    gauss(d.x, hardBloomPix, bxl, bxh);
    gauss(d.y, hardScan, syl, syh);
    gauss(d.y, hardBloomScan, byl, byh);
    vec4 pxa = vec4(pxl.yzw, pxh.x);
    float px4 = pxh.y;
    vec4 bxa = bxl;
    vec3 bxb = bxh;
    vec3 sy = vec3(syl.zw, syh.x);
    vec4 bya = vec4(byl.yzw, byh.x);
    float by4 = byh.y;

    float s3 = pxa.y + pxa.z + pxa.w;
    float s5 = pxa.x + s3 + px4;
    float s7 = bxa.x + bxa.y + bxa.z + bxa.w + bxb.x + bxb.y + bxb.z;

    // Rows -2 and 2: five taps each.
    vec3 a1 = tap(-2, -2), a2 = tap(-1, -2), a3 = tap(0, -2), a4 = tap(1, -2), a5 = tap(2, -2);
    vec3 e1 = tap(-2, 2), e2 = tap(-1, 2), e3 = tap(0, 2), e4 = tap(1, 2), e5 = tap(2, 2);
    vec3 h5a = (a1 * pxa.x + a2 * pxa.y + a3 * pxa.z + a4 * pxa.w + a5 * px4) / s5;
    vec3 h5e = (e1 * pxa.x + e2 * pxa.y + e3 * pxa.z + e4 * pxa.w + e5 * px4) / s5;

    // Rows -1, 0 and 1: seven taps each.
    vec3 b0 = tap(-3, -1), b1 = tap(-2, -1), b2 = tap(-1, -1), b3 = tap(0, -1), b4 = tap(1, -1), b5 = tap(2, -1), b6 = tap(3, -1);
    vec3 c0 = tap(-3, 0), c1 = tap(-2, 0), c2 = tap(-1, 0), c3 = tap(0, 0), c4 = tap(1, 0), c5 = tap(2, 0), c6 = tap(3, 0);
    vec3 d0 = tap(-3, 1), d1 = tap(-2, 1), d2 = tap(-1, 1), d3 = tap(0, 1), d4 = tap(1, 1), d5 = tap(2, 1), d6 = tap(3, 1);

    vec3 h3b = (b2 * pxa.y + b3 * pxa.z + b4 * pxa.w) / s3;
    vec3 h5c = (c1 * pxa.x + c2 * pxa.y + c3 * pxa.z + c4 * pxa.w + c5 * px4) / s5;
    vec3 h3d = (d2 * pxa.y + d3 * pxa.z + d4 * pxa.w) / s3;
    vec3 h7b = (b0 * bxa.x + b1 * bxa.y + b2 * bxa.z + b3 * bxa.w + b4 * bxb.x + b5 * bxb.y + b6 * bxb.z) / s7;
    vec3 h7c = (c0 * bxa.x + c1 * bxa.y + c2 * bxa.z + c3 * bxa.w + c4 * bxb.x + c5 * bxb.y + c6 * bxb.z) / s7;
    vec3 h7d = (d0 * bxa.x + d1 * bxa.y + d2 * bxa.z + d3 * bxa.w + d4 * bxb.x + d5 * bxb.y + d6 * bxb.z) / s7;

    vec3 colour = h3b * sy.x + h5c * sy.y + h3d * sy.z;
    colour += bloomAmount * (h5a * bya.x + h7b * bya.y + h7c * bya.z + h7d * bya.w + h5e * by4);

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

VideoShader sdl_video_shaders[1] = {
    {"crt-lottes.glsl", crt_text, int(sizeof crt_text - 1)},
};
