// The window test harness: sdl_main in-process, the loop's probe wired to
// the test's callbacks, and readers for the picture and the joyprobe.
#include "tests/host/platform/harness.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/media/disks.h"
#include "host/menu/menu_state.h"
#include "host/app/host.h"
#include "host/config/settings.h"
#include "host/platform/gl.h"
#include "runtime/amiga.h"
#include "tests/support/run_program.h"

Harness::Harness(const std::string& name) {
    pref = scratch_dir(name) + "/";
    std::filesystem::remove_all(pref);
    std::filesystem::create_directories(pref);
}

static Harness* current;
static int iteration;
static uint32_t probe_at;

static void call(const std::function<void(WindowLoop*, int)>& f, WindowLoop* w) {
    if (f) f(w, iteration);
}

int Harness::run() {
    current = this;
    iteration = 0;
    // Several runs in one process (the binary run by hand rather than one
    // test per process by CTest): the disk set keeps its images, and each
    // fresh machine must be handed them again.
    for (DiskRole& r : sdl_roles) r.attached = 0;
    probe_at = 0;
    sdl_window_probe = {};
    sdl_window_probe.before_events = [](WindowLoop* w, void*) {
        if (!current->frame_skip) sdl_setting_override(SETTING_FRAME_SKIP, 0);
        if (current->quit_after && iteration == current->quit_after) push_quit();
        call(current->before_events, w);
    };
    sdl_window_probe.before_frame = [](WindowLoop* w, void*) {
        // The menu draws over the picture; tests of the bare picture hide
        // what it shows over a running game.
        if (current->no_overlays && menu) {
            menu->welcome_on = menu->banner_on = menu->disk_light = false;
            menu->notes.clear();
        }
        call(current->before_frame, w);
    };
    sdl_window_probe.after_frame = [](WindowLoop* w, void*) { call(current->after_frame, w); };
    sdl_window_probe.after_picture = [](WindowLoop* w, void*) { call(current->after_picture, w); };
    sdl_window_probe.after_draw = [](WindowLoop* w, void*) {
        call(current->after_draw, w);
        iteration++;
    };
    std::vector<std::string> all = {"test", "--pref", pref};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = sdl_main(int(all.size()), argv.data());
    sdl_window_probe = {};
    current = nullptr;
    return status;
}

std::vector<uint32_t> read_window(WindowLoop* w, int* width, int* height) {
    SDL_GL_GetDrawableSize(w->window, width, height);
    std::vector<uint8_t> rgba(size_t(*width) * size_t(*height) * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> out(size_t(*width) * size_t(*height));
    for (int y = 0; y < *height; y++)
        for (int x = 0; x < *width; x++) {
            const uint8_t* p = &rgba[(size_t(*height - 1 - y) * size_t(*width) + size_t(x)) * 4];
            out[size_t(y) * size_t(*width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    return out;
}

void write_png(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); i++) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
}

void push_key(int scancode, bool down, uint16_t mod, bool repeat) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// The records' magic is searched once the program has written it.
static const uint8_t* probe_base() {
    const uint8_t magic[4] = {'J', 'O', 'Y', 'P'};
    if (probe_at) return (probe_at < AMIGA_CHIP_SIZE ? machine.chip + probe_at : machine.slow + probe_at - AMIGA_CHIP_SIZE);
    for (uint32_t a = 0; a + 8 < AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE; a += 2) {
        const uint8_t* p = a < AMIGA_CHIP_SIZE ? machine.chip + a : machine.slow + a - AMIGA_CHIP_SIZE;
        if (a + 8 > AMIGA_CHIP_SIZE && a < AMIGA_CHIP_SIZE) continue;
        if (!std::memcmp(p, magic, 4)) {
            probe_at = a;
            return p;
        }
    }
    return nullptr;
}

static uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
static uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

uint32_t probe_count() {
    const uint8_t* p = probe_base();
    return p ? be32(p + 4) : 0;
}

ProbeRecord probe_record(uint32_t index) {
    const uint8_t* e = probe_base() + 8 + (index & 255) * 8;
    return {be16(e), be16(e + 2), e[4], be16(e + 6)};
}

uint16_t joy_word(int bits) {
    bool up = bits & 1, down = bits & 2, left = bits & 4, right = bits & 8;
    uint16_t v = 0;
    if (right) v |= 0x0002;
    if (left) v |= 0x0200;
    if (down != right) v |= 0x0001;
    if (up != left) v |= 0x0100;
    return v;
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void run_probe(Harness& h, const std::string& disk, std::function<bool(WindowLoop*, int)> step,
               std::function<void(WindowLoop*, int)> after) {
    auto started = std::make_shared<int>(-1);
    h.args.insert(h.args.begin(), disk);
    h.before_events = [started, step](WindowLoop* w, int n) {
        if (*started < 0 && probe_count() > 2) *started = n;
        if (*started < 0) {
            if (n > PROBE_BOOT_LIMIT) push_quit();
            return;
        }
        if (!step(w, n - *started)) push_quit();
    };
    if (after)
        h.after_frame = [started, after](WindowLoop* w, int n) {
            if (*started >= 0) after(w, n - *started);
        };
}

std::vector<int16_t> read_samples(const std::string& path) {
    std::string raw = slurp(path);
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

std::vector<int16_t> sounding(const std::vector<int16_t>& samples) {
    std::vector<int16_t> out;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        if (samples[i] || samples[i + 1]) out.insert(out.end(), {samples[i], samples[i + 1]});
    return out;
}
