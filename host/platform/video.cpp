// The presenter: uploads the view of `frame` to a texture once per host
// frame and draws it as one quad, plain or through the CRT program, into
// the rectangle the scaling rules give.
#include "host/platform/video.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/platform/gl.h"
#include "host/config/settings.h"
#include "runtime/amiga.h"
#include "runtime/game.h"

// Turns the emulated frame into window pixels in three stages. sdl_video_init, with the window's
// context current, fixes the view and creates the programs, the quad and the two textures whose GL
// names these variables hold; 0 stands for an object that does not exist. Each sdl_video_draw then
// works out the rectangle again, so a resize or a changed setting shows in the next picture, fills
// one of the textures and draws the quad. The rectangle functions touch no GL and also serve
// callers that map the mouse or place text. sdl_video_quit must run before the context is deleted.
static GLuint video_program, video_crt_program, video_vao, video_vbo, video_texture, video_crt_texture;
// The view as it was at init. It sized the textures and SourceSize, while drawing asks
// sdl_video_view again, so the game's view must not change in between.
static VideoView video_view;
// crt_average fills this without gaps between rows and without a bounds check, so it must hold the
// largest view that sdl_video_view accepts.
static uint32_t video_crt_pixels[288 * 335];
// An 8-bit sRGB channel times the CRT's brightBoost (1.3), in linear light,
// stored as the 8-bit code v with linear = v^2 * video_crt_scale. llvmpipe
// fetches 8-bit RGBA texels several times faster than float ones, and the
// square costs the shader one multiply per tap; no code is more than one
// output level away from the exact light.
static uint8_t video_crt_code[256];
// The light of code 255, about 1.82. A sampler returns a code divided by 255, so its square times
// this is the light again.
static float video_crt_scale;
constexpr double CRT_BRIGHT_BOOST = 1.3;

// Position and texture coordinate; texture row 0 at the top.
static const float quad[16] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};

static const char* const video_vs =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "layout(location = 1) in vec2 coord;\n"
    "out vec2 uv;\n"
    "void main() { uv = coord; gl_Position = vec4(position, 0.0, 1.0); }\n";

static const char* const video_fs =
    "#version 330 core\n"
    "in vec2 uv;\n"
    "out vec4 colour;\n"
    "uniform sampler2D frame;\n"
    "void main() { colour = vec4(texture(frame, uv).rgb, 1.0); }\n";

int sdl_video_view(VideoView* v) {
    const GameView& g = game_def.view;
    if (g.width == 0)
        *v = {0, 17, 320, 256};
    else
        *v = {g.x - 120, g.y - 25, g.width, g.height};
    // The buffer holds 2 x 2 pixels for each view pixel, hence the halves: the default view covers
    // buffer columns 0 to 639 and rows 34 to 545.
    bool ok = v->x >= 0 && v->y >= 0 && v->w > 0 && v->h > 0 && v->x + v->w <= AMIGA_FRAME_W / 2 &&
              v->y + v->h <= AMIGA_FRAME_H / 2;
    return ok ? 0 : -1;
}

int sdl_video_rect_for(int W, int H, VideoRect* r) {
    if (sdl_video_view(&r->view) < 0 || W <= 0 || H <= 0) return -1;
    int w = r->view.w, h = r->view.h;
    r->window_w = W;
    r->window_h = H;
    int forced = sdl_scale_forced();
    if (forced || sdl_setting(SETTING_SCALE) == 0) {
        // The largest whole factor that fits both ways: 320 x 256 in 1920 x 1080 gives min(4, 6) =
        // 4, so 1280 x 1024 at 320,28.
        int n = H / h < W / w ? H / h : W / w;
        // A window smaller than the view still gets factor 1; the offsets can then turn negative,
        // which cuts the picture on both sides.
        if (n < 1) n = 1;
        // The override is a ceiling, not a fixed factor: it does not enlarge the picture past what
        // fits.
        if (forced && n > forced) n = forced;
        r->w = n * w;
        r->h = n * h;
        r->x = (W - r->w) / 2;
        r->y = (H - r->h) / 2;
    } else if (int64_t(h) * W > int64_t(w) * H) {
        // The window is wider than the view's shape, so the height decides: 1920 x 1080 gives 320
        // * 1080 / 256 = 1350 columns, with bars of 285 at the sides.
        r->h = H;
        r->w = int(int64_t(w) * H / h);
        r->x = (W - r->w) / 2;
        r->y = 0;
    } else {
        r->w = W;
        r->h = int(int64_t(h) * W / w);
        r->x = 0;
        r->y = (H - r->h) / 2;
    }
    return 0;
}

int sdl_video_rect(SDL_Window* window, VideoRect* r) {
    int W = 0, H = 0;
    // Pixels, not SDL's window units: on a high-DPI display the two can differ, and the GL
    // viewport counts pixels.
    SDL_GL_GetDrawableSize(window, &W, &H);
    return sdl_video_rect_for(W, H, r);
}

unsigned video_shader(unsigned type, int count, const char* const* texts, const int* lengths, const char* name) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, count, texts, lengths);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "video: %s shader: %s\n", name, log);
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

// Takes over both shaders, whatever the outcome. A 0 from video_shader, which has already printed
// its log, ends in 0 without a second message.
unsigned video_link(unsigned vertex, unsigned fragment, const char* name) {
    if (!vertex || !fragment) {
        if (vertex) gl.DeleteShader(vertex);
        if (fragment) gl.DeleteShader(fragment);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vertex);
    gl.AttachShader(p, fragment);
    gl.LinkProgram(p);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "video: %s link: %s\n", name, log);
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

// The vertex shader and the given fragment texts compiled and linked: the
// program, or 0 after printing why. `prefix` starts the shaders' names.
static GLuint video_build(const char* prefix, int count, const char* const* texts, const int* lengths,
                          const char* name) {
    std::string p = prefix ? prefix : "";
    return video_link(video_shader(GL_VERTEX_SHADER, 1, &video_vs, nullptr, (p + "vertex").c_str()),
                      video_shader(GL_FRAGMENT_SHADER, count, texts, lengths, (p + "fragment").c_str()), name);
}

static GLuint make_texture(int w, int h) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(GL_TEXTURE_2D, t);
    // Null allocates storage without filling it. The packed type reads each uint32_t as 0xAARRGGBB
    // whatever the host's byte order.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

int sdl_video_init() {
    if (sdl_video_view(&video_view) < 0) return -1;
    if (gl_load() < 0) return -1;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        std::fprintf(stderr, "video: OpenGL 3.3 needed, the context has %d.%d\n", major, minor);
        return -1;
    }
    video_program = video_build(nullptr, 1, &video_fs, nullptr, "frame");
    if (!video_program) return -1;

    const char* texts[2] = {"#version 330 core\n", sdl_video_shaders[0].text};
    const int lengths[2] = {-1, sdl_video_shaders[0].length};
    video_crt_program = video_build("crt-lottes ", 2, texts, lengths, "crt-lottes");
    if (!video_crt_program) std::fprintf(stderr, "video: the setting crt draws the plain picture\n");

    gl.GenVertexArrays(1, &video_vao);
    gl.BindVertexArray(video_vao);
    gl.GenBuffers(1, &video_vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, video_vbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // The vertex array records the buffer bound now along with each layout: 16 bytes a vertex, the
    // coordinate after the first 8.
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.BindVertexArray(0);

    video_texture = make_texture(2 * video_view.w, 2 * video_view.h);
    video_crt_texture = make_texture(video_view.w, video_view.h);
    auto linear = [](int i) {
        double c = i / 255.0 * CRT_BRIGHT_BOOST;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    video_crt_scale = float(linear(255));
    // Dividing by linear(255) uses the whole code range: 128 has light 0.383, and 255 * sqrt(0.383
    // / 1.823) rounds to 117.
    for (int i = 0; i < 256; i++)
        video_crt_code[i] = uint8_t(std::lround(255 * std::sqrt(linear(i) / linear(255))));
    if (video_crt_program) {
        gl.UseProgram(video_crt_program);
        gl.Uniform2f(gl.GetUniformLocation(video_crt_program, "SourceSize"), float(video_view.w),
                     float(video_view.h));
        gl.Uniform1f(gl.GetUniformLocation(video_crt_program, "SourceScale"), video_crt_scale);
        gl.UseProgram(0);
    }
    if (gl.GetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "video: the frame texture\n");
        return -1;
    }
    return 0;
}

int sdl_video_crt_ready() { return video_crt_program != 0; }

// The CRT source: each emulated low-resolution pixel is the rounded mean of
// its 2 x 2 frame-buffer pixels, so the shader samples one texel per pixel,
// boosted and coded for linear light.
static void crt_average(const Machine* m, const VideoView& v) {
    uint32_t* out = video_crt_pixels;
    for (int y = 0; y < v.h; y++) {
        const uint32_t* a = &m->frame[2 * (v.y + y)][2 * v.x];
        const uint32_t* b = &m->frame[2 * (v.y + y) + 1][2 * v.x];
        for (int x = 0; x < v.w; x++) {
            uint32_t p0 = a[2 * x], p1 = a[2 * x + 1], p2 = b[2 * x], p3 = b[2 * x + 1];
            // Red and blue are summed in one word: four times 255 plus the rounding 2 is 1022,
            // which fits 10 bits, so blue cannot carry into red. Shifting by two more bits divides
            // by 4: blues 10, 11, 11, 11 give 45 >> 2 = 11.
            uint32_t rb = (p0 & 0xFF00FF) + (p1 & 0xFF00FF) + (p2 & 0xFF00FF) + (p3 & 0xFF00FF) + 0x020002;
            uint32_t g = (p0 & 0xFF00) + (p1 & 0xFF00) + (p2 & 0xFF00) + (p3 & 0xFF00) + 0x200;
            *out++ = uint32_t(video_crt_code[(rb >> 18) & 0xFF]) << 16 | uint32_t(video_crt_code[(g >> 10) & 0xFF]) << 8 |
                     video_crt_code[(rb >> 2) & 0xFF];
        }
    }
}

void sdl_video_draw(SDL_Window* window, const Machine* m) {
    VideoRect r;
    if (sdl_video_rect(window, &r) < 0) return;
    const VideoView& v = r.view;
    bool crt = video_crt_program && sdl_setting(SETTING_CRT) == 1;

    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Viewport(0, 0, r.window_w, r.window_h);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom, the rectangle from the top: in a window 1081 high, 1024 rows
    // at y = 28 start at GL row 29.
    gl.Viewport(r.x, r.window_h - r.y - r.h, r.w, r.h);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.ActiveTexture(GL_TEXTURE0);
    if (!crt) {
        gl.BindTexture(GL_TEXTURE_2D, video_texture);
        // Rows of the view lie AMIGA_FRAME_W pixels apart in the buffer, so GL can read them in
        // place. The setting outlasts the call, and the CRT upload, whose rows are packed, relies
        // on the reset to 0.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, AMIGA_FRAME_W);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2 * v.w, 2 * v.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         &m->frame[2 * v.y][2 * v.x]);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.UseProgram(video_program);
    } else {
        crt_average(m, v);
        gl.BindTexture(GL_TEXTURE_2D, video_crt_texture);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, v.w, v.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, video_crt_pixels);
        gl.UseProgram(video_crt_program);
    }
    gl.BindVertexArray(video_vao);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.BindVertexArray(0);
    gl.UseProgram(0);
}

void sdl_video_quit() {
    // Without loaded GL functions there is nothing to delete; window_end comes here even when the
    // window failed to open.
    if (!gl.DeleteTextures) return;
    GLuint textures[2] = {video_texture, video_crt_texture};
    gl.DeleteTextures(2, textures);
    gl.DeleteBuffers(1, &video_vbo);
    gl.DeleteVertexArrays(1, &video_vao);
    if (video_program) gl.DeleteProgram(video_program);
    if (video_crt_program) gl.DeleteProgram(video_crt_program);
    // GL ignores the name 0, so a second call deletes nothing, and sdl_video_crt_ready answers 0
    // again.
    video_program = video_crt_program = video_vao = video_vbo = video_texture = video_crt_texture = 0;
}
