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

float gauss(float t, float k) { return exp2(k * t * t); }

ivec2 cellIndex;
ivec2 lastTexel;

// The source texels arrive boosted by brightBoost and already converted
// from sRGB to linear light: the presenter does that once per texel on the
// CPU rather than 31 times per fragment here.
// The texel at an offset from the fragment's cell; outside the picture the
// edge texels repeat.
vec3 tap(int i, int j) {
    return texelFetch(Source, clamp(cellIndex + ivec2(i, j), ivec2(0), lastTexel), 0).rgb;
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

    float px[5], bx[7], sy[3], by[5];
    for (int i = 0; i < 5; i++) px[i] = gauss(d.x + float(i) - 2.0, hardPix);
    for (int i = 0; i < 7; i++) bx[i] = gauss(d.x + float(i) - 3.0, hardBloomPix);
    for (int i = 0; i < 3; i++) sy[i] = gauss(d.y + float(i) - 1.0, hardScan);
    for (int i = 0; i < 5; i++) by[i] = gauss(d.y + float(i) - 2.0, hardBloomScan);

    // Rows -2 and 2 need five taps, rows -1 to 1 seven: 31 texels, each
    // fetched once.
    vec3 t[35];
    for (int j = 0; j < 5; j++)
        for (int i = 0; i < 7; i++)
            t[j * 7 + i] = (abs(j - 2) == 2 && abs(i - 3) == 3) ? vec3(0.0) : tap(i - 3, j - 2);

    vec3 h3[5], h5[5], h7[5];
    float s3 = px[1] + px[2] + px[3];
    float s5 = px[0] + s3 + px[4];
    float s7 = bx[0] + bx[1] + bx[2] + bx[3] + bx[4] + bx[5] + bx[6];
    for (int j = 0; j < 5; j++) {
        h3[j] = (t[j * 7 + 2] * px[1] + t[j * 7 + 3] * px[2] + t[j * 7 + 4] * px[3]) / s3;
        h5[j] = (t[j * 7 + 1] * px[0] + t[j * 7 + 2] * px[1] + t[j * 7 + 3] * px[2] + t[j * 7 + 4] * px[3] + t[j * 7 + 5] * px[4]) / s5;
        h7[j] = (t[j * 7 + 0] * bx[0] + t[j * 7 + 1] * bx[1] + t[j * 7 + 2] * bx[2] + t[j * 7 + 3] * bx[3] + t[j * 7 + 4] * bx[4] +
                 t[j * 7 + 5] * bx[5] + t[j * 7 + 6] * bx[6]) / s7;
    }

    vec3 colour = h3[1] * sy[0] + h5[2] * sy[1] + h3[3] * sy[2];
    colour += bloomAmount * (h5[0] * by[0] + h7[1] * by[1] + h7[2] * by[2] + h7[3] * by[3] + h5[4] * by[4]);

    vec2 f = gl_FragCoord.xy * 1.000001;
    vec2 q = floor(vec2(f.x, f.y * 0.5));
    q.x += q.y * 3.0;
    float m = fract(q.x * 0.166666666);
    vec3 mask = vec3(maskDark);
    if (m < 0.333) mask.r = maskLight;
    else if (m < 0.666) mask.g = maskLight;
    else mask.b = maskLight;
    colour *= mask;

    FragColor = vec4(toSrgb(colour), 1.0);
}
)";

VideoShader sdl_video_shaders[1] = {
    {"crt-lottes.glsl", crt_text, int(sizeof crt_text - 1)},
};
