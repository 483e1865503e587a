// The window mode: start (settings, SDL, the GL window, sound, the disks),
// then one iteration per PAL frame (events, disk changes, host state, the
// emulated frame with its input and sound, the picture and the menu, the
// sleep to the next deadline) until the window closes, a script ends or a
// fatal error stops the machine.
#include "host/platform/window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/config/bindings.h"
#include "host/media/disks.h"
#include "host/media/places.h"
#include "host/menu/desktop.h"
#include "host/menu/menu.h"
#include "host/platform/pad.h"
#include "host/platform/video.h"
#include "host/config/settings.h"
#include "runtime/amiga.h"
#include "runtime/chipset/denise.h"
#include "runtime/game.h"
#include "runtime/run.h"

WindowProbe sdl_window_probe;

void sdl_report_window(int level, const char* text) {
    if (level == 0) {
        sdl_log(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
    sdl_report_errors++;
    sdl_menu_message(text);
    // Every such report is about disks or states: the Disks page lists it.
    if (sdl_booted) {
        sdl_menu_show(1);
        sdl_menu_page("disks");
    }
}

void sdl_report_given(int level, const char* text) {
    sdl_report_window(level, text);
    sdl_menu_notify(text, level != 0);
}

void sdl_banner_window(const char* text) {
    sdl_log(text);
    sdl_menu_banner(text);
}

static int hack_set(Machine* m, uint32_t index, uint32_t value) { return game_hack_set(m, int(index), value); }

static void notify_menu_key() {
    char text[96];
    std::snprintf(text, sizeof text, "Press %s for the menu", SDL_GetScancodeName(SDL_Scancode(sdl_menu_key())));
    sdl_menu_notify(text, 0);
}

int window_boot(WindowLoop* w, int replaced) {
    if (sdl_boot(sdl_banner_window) < 0) return -1;
    sdl_booted = 1;
    sdl_disks_remember();
    notify_menu_key();
    if (replaced) sdl_menu_notify("Machine reset with the new disks", 0);
    sdl_stereo_skip(&w->audio, &machine);
    return 0;
}

// Step 2: images dropped or opened this iteration.
static int disk_changes(WindowLoop* w) {
    if (w->replaced) {
        char line[64];
        std::snprintf(line, sizeof line, "disks replaced at frame %u", machine.frame_count);
        sdl_log(line);
        sdl_booted = 0;
    }
    if (!w->replaced && !w->offered) return 0;
    if (!sdl_booted && sdl_disks_ready()) {
        if (window_boot(w, w->replaced) < 0) return -1;
        sdl_menu_show(0);
    } else if (sdl_booted) {
        sdl_disks_attach(&machine, sdl_banner_window);
        sdl_disks_remember();
    } else if (w->replaced) {
        sdl_menu_show(1);
    }
    sdl_menu_refresh(sdl_booted);
    return 0;
}

// Step 3: what the host shows and grabs follows the menu and the settings.
static void host_state(WindowLoop* w) {
    bool open = sdl_menu_is_open();
    bool hack = game_def.system_cursor != nullptr;
    if (open) {
        sdl_bindings_release();
        window_release_keys();
        w->left = w->right = 0;
    }
    bool running = sdl_booted && !open && !w->options->script_path;
    int relative = running && sdl_setting(SETTING_MOUSE_CAPTURE) == 1;
    if (relative != w->relative) {
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        w->relative = relative;
        w->acc_x = w->acc_y = 0;
    }
    int cursor = open || (!relative && (!hack || game_system_cursor(&machine) || sdl_menu_welcome_hover()));
    if (cursor != w->cursor) {
        SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
        w->cursor = cursor;
    }
    int fullscreen = sdl_setting(SETTING_FULLSCREEN) == 1;
    if (fullscreen != w->fullscreen) {
        SDL_SetWindowFullscreen(w->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        w->fullscreen = fullscreen;
    }
    int grab = running && game_def.grab_keyboard;
    if (grab != w->grab) {
        SDL_SetWindowKeyboardGrab(w->window, grab ? SDL_TRUE : SDL_FALSE);
        w->grab = grab;
    }
}

static int clamp127(int v) { return v < -127 ? -127 : v > 127 ? 127 : v; }

// Takes whole Amiga pixels from an accumulator, at most 127, keeping the rest.
static int take(float* acc) {
    float v = *acc;
    if (v > 127) v = 127;
    if (v < -127) v = -127;
    int n = int(v);
    *acc -= float(n);
    return n;
}

// The game's pointer follows the host cursor: the target is the view pixel
// under the cursor, and the pointer moves toward it at most 127 pixels a
// frame, pushed against the view's edges.
static bool absolute_pointer(WindowLoop* w, int prev_valid, int* dx, int* dy) {
    int px, py;
    if (w->relative == 1 || !w->mouse_in_window || !denise_pointer(&machine, &px, &py)) return false;
    VideoRect r;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->window, &ww, &wh);
    if (ww <= 0 || wh <= 0 || sdl_video_rect(w->window, &r) < 0) return false;
    const VideoView& v = r.view;
    auto target = [](float m, int pixels, int units, int pos, int size, int vpos, int vsize) {
        int t = int(std::floor((m * float(pixels) / float(units) - float(pos)) * float(vsize) / float(size))) + vpos;
        return t < vpos ? vpos : t > vpos + vsize - 1 ? vpos + vsize - 1 : t;
    };
    int tx = target(w->mouse_x, r.window_w, ww, r.x, r.w, v.x, v.w);
    int ty = target(w->mouse_y, r.window_h, wh, r.y, r.h, v.y, v.h);
    auto delta = [](int t, int p, int first, int last) {
        if (t == first && p <= first) return -1;
        if (t == last && p >= last) return 1;
        return clamp127(t - p);
    };
    *dx = delta(tx, px, v.x, v.x + v.w - 1);
    *dy = delta(ty, py, v.y, v.y + v.h - 1);
    if (prev_valid) {
        machine.pointer_dx = tx - machine.pointer_x;
        machine.pointer_dy = ty - machine.pointer_y;
    }
    machine.pointer_x = tx;
    machine.pointer_y = ty;
    machine.pointer_valid = 1;
    w->acc_x = w->acc_y = 0;
    return true;
}

// One emulated frame with the host's input; -1 to go on, else the status
// that ends the loop. `capture`: the frame is kept for rewind.
static int emulate_frame(WindowLoop* w, bool capture) {
    int prev_valid = machine.pointer_valid;
    machine.pointer_valid = 0;
    machine.pointer_dx = machine.pointer_dy = 0;
    int dx = 0, dy = 0;
    if (!w->options->script_path && !absolute_pointer(w, prev_valid, &dx, &dy)) {
        dx = take(&w->acc_x);
        dy = take(&w->acc_y);
    }
    amiga_mouse(&machine, dx, dy, w->left, w->right);
    amiga_joystick(&machine, 1, sdl_bindings_joystick() | sdl_pad_joystick(1));
    sdl_bindings_frame_done();
    if (game_def.joysticks > 1) amiga_joystick(&machine, 0, sdl_pad_joystick(0));
    int hack = game_system_cursor(&machine);
    machine.hide_pointer = hack && w->relative != 1;
    machine.host_cursor = w->relative == 1 ? 0 : game_def.system_cursor ? hack : 1;
    if (w->options->script_path) {
        int r = sdl_script_step(w->options);
        if (r != -1) return r;
    }
    if (amiga_run_frame(&machine)) return 1;
    if (capture) rewind_capture(&sdl_rewind, &machine);
    sdl_flush_disks();
    return -1;
}

// Rewind held: one captured frame back per host frame, in silence.
static void rewind_frame(WindowLoop* w) {
    const char* e = rewind_step(&sdl_rewind, &machine);
    if (e && !w->rewind_stuck) {
        const char* why = sdl_rewind.limit == 0                      ? "Rewind is off: the Settings page turns it on"
                          : std::strcmp(e, "nothing to rewind") == 0 ? "Nothing more to rewind"
                                                                     : e;
        sdl_menu_notify(why, 0);
    }
    w->rewind_stuck = e != nullptr;
    sdl_stereo_skip(&w->audio, &machine);
}

// After the real frame and its sound: the frames run ahead, whose picture
// is shown; the machine comes back at the end of the iteration.
static void run_ahead(WindowLoop* w) {
    int lowered = 0;
    w->ahead_frames = w->speed == 1 && !w->options->script_path
                          ? sdl_runahead_frames(&w->ahead, sdl_setting(SETTING_RUN_AHEAD), w->emulate_ns, &lowered)
                          : 0;
    if (lowered) {
        char text[96];
        std::snprintf(text, sizeof text, "This computer cannot keep pace: run-ahead lowered to %d frame%s",
                      w->ahead_frames, w->ahead_frames == 1 ? "" : "s");
        sdl_log(text);
        sdl_menu_notify(text, 0);
    }
    if (w->ahead_frames <= 0) return;
    sdl_runahead_begin(&w->ahead, &machine);
    for (int i = 0; i < w->ahead_frames && !machine.fatal; i++) amiga_run_frame(&machine);
}

// Step 4: the frames of this iteration: one, or while fast-forward is on
// the speed's number (2, 4 or 8) or as many as fit before the deadline.
// The sound plays at 1x and, sped up, at 2x; above that it is skipped.
static int run_frames(WindowLoop* w) {
    w->frames_run = 0;
    w->push = {};
    if (!sdl_booted || sdl_menu_is_open()) {
        w->acc_x = w->acc_y = 0;
        return -1;
    }
    int keep = sdl_setting(SETTING_REWIND);
    if (keep != w->rewind_choice) {
        w->rewind_choice = keep;
        sdl_rewind_setup(keep >= 0 && keep < 4 ? sdl_rewind_seconds[keep] : 60);
    }
    w->rewinding = sdl_bindings_rewind() && !w->options->script_path;
    if (w->rewinding) {
        rewind_frame(w);
        return -1;
    }
    w->rewind_stuck = 0;
    w->fast = sdl_bindings_fast() || w->fast_toggled;
    int choice = sdl_setting(SETTING_FAST_SPEED);
    w->speed = !w->fast ? 1 : choice >= 0 && choice < 4 ? sdl_fast_speeds[choice] : 4;
    // As fast as possible, only each iteration's last frame is kept for
    // rewind: a capture costs more than a frame, and rewinding then goes
    // back about as fast as the game went forward.
    do {
        int r = emulate_frame(w, w->speed != 0);
        w->frames_run++;
        if (r != -1) return r;
    } while (w->speed == 0 ? sdl_pacing_now() < w->pacing.next : w->frames_run < uint32_t(w->speed));
    if (w->speed == 0) rewind_capture(&sdl_rewind, &machine);
    w->audio.volume = sdl_setting(SETTING_VOLUME);
    if (w->speed == 1 || w->speed == 2) {
        // Before a present the queue must outlast it: the next push comes
        // after it. Between the frames whose presents are skipped it need
        // not be topped up.
        StereoMarks marks =
            w->skip.level > 1 ? sdl_stereo_marks(sdl_skip_present_cost(&w->skip), w->skip.level) : STEREO_MARKS;
        marks.pad = w->skip.level == 1 || w->skip.phase == 0;
        w->push = sdl_stereo_push(&w->audio, &machine, sdl_setting(SETTING_STEREO) == 1, marks, w->speed);
    } else {
        sdl_stereo_skip(&w->audio, &machine);
    }
    run_ahead(w);
    return -1;
}

// The first time frames are skipped in a run, the user learns why.
static void skip_note(const FrameSkip* s) {
    static const char* const nth[] = {"", "", "2nd", "3rd", "4th"};
    char text[120];
    std::snprintf(text, sizeof text, "%s is slow on this computer: showing every %s frame",
                  sdl_setting(SETTING_CRT) == 1 && sdl_video_crt_ready() ? "The CRT look" : "Drawing the picture",
                  nth[s->level <= SKIP_MAX_LEVEL ? s->level : SKIP_MAX_LEVEL]);
    sdl_log(text);
    sdl_menu_notify(text, 0);
}

// The fast-forward indicator's text and place, for the menu to draw.
static void speed_indicator(WindowLoop* w) {
    VideoRect r;
    if (w->rewinding && sdl_video_rect(w->window, &r) == 0) {
        sdl_menu_speed("rewind", r.x, r.y + r.h);
        return;
    }
    if (!w->fast || w->frames_run == 0 || sdl_video_rect(w->window, &r) < 0) {
        sdl_menu_speed(nullptr, 0, 0);
        return;
    }
    char text[16];
    if (w->speed == 0)
        std::snprintf(text, sizeof text, "max");
    else
        std::snprintf(text, sizeof text, "%dx", w->speed);
    sdl_menu_speed(text, r.x, r.y + r.h);
}

// Step 5: the picture, unless frame skip leaves it out, then the sleep to
// the next deadline.
static void draw_and_pace(WindowLoop* w) {
    bool ran = w->frames_run > 0, unpaced = w->fast && w->speed == 0;
    int skipping = sdl_setting(SETTING_FRAME_SKIP) == 1;
    if (skipping != w->skip.enabled) {
        int engaged = w->skip.engaged;
        sdl_skip_start(&w->skip, skipping);
        w->skip.engaged = engaged;
    }
    // Only frames the machine ran at its own pace are skipped: a paused game
    // has the whole period for its picture.
    w->presented = !ran || unpaced || sdl_skip_present(&w->skip);
    uint64_t t0 = sdl_pacing_now();
    if (w->presented) {
        sdl_video_draw(w->window, &machine);
        if (sdl_window_probe.after_picture) sdl_window_probe.after_picture(w, sdl_window_probe.user);
    }
    sdl_pacing_advance(&w->pacing);
    if (w->presented) {
        speed_indicator(w);
        sdl_menu_render(w->window);
    }
    if (sdl_window_probe.after_draw) sdl_window_probe.after_draw(w, sdl_window_probe.user);
    if (w->presented) {
        SDL_GL_SwapWindow(w->window);
        if (sdl_window_probe.after_swap) sdl_window_probe.after_swap(w, sdl_window_probe.user);
    }
    uint64_t t1 = sdl_pacing_now();
    w->present_ns = w->presented ? t1 - t0 : 0;
    if (ran && !unpaced && sdl_skip_record(&w->skip, w->work_ns, w->presented, w->present_ns)) skip_note(&w->skip);
    if (unpaced) {
        // Unpaced: the next iteration starts now and draws one picture per
        // host frame while the frames in between run back to back.
        w->pacing.next = t1 + PACING_FRAME_NS;
        w->sleep_ns = 0;
        return;
    }
    w->sleep_ns = sdl_pacing_wait(&w->pacing);
}

static int window_iteration(WindowLoop* w) {
    uint64_t start = sdl_pacing_now();
    if (sdl_window_probe.before_events) sdl_window_probe.before_events(w, sdl_window_probe.user);
    w->offered = w->replaced = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) window_event(w, &e);
    if (disk_changes(w) < 0) return 1;
    host_state(w);
    if (sdl_window_probe.before_frame) sdl_window_probe.before_frame(w, sdl_window_probe.user);
    uint64_t t0 = sdl_pacing_now();
    int r = run_frames(w);
    uint64_t t1 = sdl_pacing_now();
    w->emulate_ns = t1 - t0;
    w->work_ns = t1 - start;
    if (sdl_window_probe.after_frame) sdl_window_probe.after_frame(w, sdl_window_probe.user);
    if (r != -1) {
        sdl_runahead_end(&w->ahead, &machine);
        return r;
    }
    draw_and_pace(w);
    sdl_runahead_end(&w->ahead, &machine);
    w->iterations++;
    return w->quit ? 0 : -1;
}

static void window_end(WindowLoop* w) {
    sdl_flush_disks();
    sdl_stereo_close(&w->audio);
    sdl_menu_quit();
    sdl_video_quit();
    sdl_pad_quit();
    if (w->context) SDL_GL_DeleteContext(w->context);
    if (w->window) SDL_DestroyWindow(w->window);
    SDL_Quit();
}

// Start steps 3 to 5: SDL, the GL window and the presenter. 0, or -1.
static int window_open(WindowLoop* w, int scale) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) < 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return -1;
    }
    // Sound is optional: without a device the game runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) std::fprintf(stderr, "audio: %s; running without sound\n", SDL_GetError());
    sdl_pad_init();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    VideoView v;
    if (sdl_video_view(&v) < 0) {
        std::fprintf(stderr, "video: game_def.view %d,%d %dx%d lies outside the frame buffer\n", game_def.view.x,
                     game_def.view.y, game_def.view.width, game_def.view.height);
        return -1;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (sdl_setting(SETTING_FULLSCREEN) == 1) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window = SDL_CreateWindow(game_def.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * v.w,
                                 scale * v.h, flags);
    if (!w->window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return -1;
    }
    w->fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? 1 : 0;
    SDL_SetWindowMinimumSize(w->window, v.w, v.h);
    sdl_desktop_window_icon(w->window);
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) {
        std::fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
        return -1;
    }
    if (SDL_GL_MakeCurrent(w->window, w->context) < 0) {
        std::fprintf(stderr, "SDL_GL_MakeCurrent: %s\n", SDL_GetError());
        return -1;
    }
    SDL_GL_SetSwapInterval(0);
    if (sdl_video_init() < 0 || sdl_menu_init(w->window, &machine) < 0) return -1;
    return 0;
}

int sdl_window(const RunOptions* options, int image_count, char** images) {
    static WindowLoop loop;
    WindowLoop* w = &loop;
    *w = {};
    w->options = options;
    w->relative = w->grab = w->fullscreen = w->cursor = w->rewind_choice = -1;
    w->script_result = -1;
    sdl_booted = 0;

    char path[1100];
    std::snprintf(path, sizeof path, "%ssettings.ini", sdl_pref);
    if (sdl_settings_load(path) < 0) return 2;
    sdl_settings_apply(&machine, options->script_path ? nullptr : hack_set);
    sdl_bindings_apply();
    if (options->no_crt) sdl_setting_override(SETTING_CRT, 0);
    int scale = 3;
    if (options->scale) {
        sdl_scale_force(options->scale);
        scale = options->scale;
    }

    int status = 1;
    if (window_open(w, scale) == 0) {
        float mx = 0, my = 0;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        mx = float(x);
        my = float(y);
        w->mouse_in_window = SDL_GetMouseFocus() == w->window;
        w->mouse_x = mx;
        w->mouse_y = my;
        sdl_stereo_open(&w->audio);

        for (int i = 0; i < image_count; i++) sdl_disks_offer(images[i], 0, sdl_report_window);
        sdl_disks_offer_remembered(sdl_report_window);
        sdl_places_offer(sdl_report_window);
        int problems = sdl_report_errors;
        status = -1;
        if (sdl_disks_ready()) {
            if (window_boot(w, 0) < 0) status = 1;
        }
        if (problems) {
            // Shown where the user looks: the page that lists the problem.
            sdl_menu_show(1);
            sdl_menu_page("disks");
            sdl_menu_notify("Some disks could not be used: the Disks page says why", 1);
        } else if (!sdl_booted) {
            sdl_menu_show(1);
        }
        if (status == -1) {
            sdl_menu_refresh(sdl_booted);
            sdl_skip_start(&w->skip, sdl_setting(SETTING_FRAME_SKIP) == 1);
            sdl_pacing_start(&w->pacing);
            while ((status = window_iteration(w)) == -1) {
            }
        }
    }
    window_end(w);
    return sdl_end_run(options, status);
}
