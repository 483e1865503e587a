// The process: start-up, the command line with its usage and help texts,
// the preference folder, and the choice between the two run modes.
#include <SDL.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/config/bindings.h"
#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/app/host.h"
#include "host/util/files.h"
#include "runtime/game.h"

// Carries a run from the command line to the hand-over to headless or window mode. Parsing only
// fills the options, the image list and the preference folder as given, so help and usage errors
// end the run before any folder is set up. After that the preference folder is settled, since the
// default shot and state paths are built from it, and the paths are checked before the sweep and
// the loads. The script, the machine, the catalogue and the disks follow in that order, and a
// failure on the way returns exit status 2. The globals defined here are the state that the run
// modes share through host.h.
Machine machine;
char sdl_pref[1024];
ScriptState sdl_script;
int sdl_report_errors;
int sdl_booted;
int sdl_fatal_shown;

// One byte larger than the longest script: the spare byte shows that a file is too long, and
// otherwise holds the closing zero.
static char sdl_script_text[65536];
// Storage for the default paths. The options point into these two buffers only when the matching
// argument was not given.
static char shot_dir[1024];
static char state_path[1024];
static const char* pref_given;  // --pref as given

// A menu_key of 0 in a game's definition means F1, scancode 58; Quillmere sets 68 and so gets F11.
uint16_t sdl_menu_key() { return game_def.menu_key ? game_def.menu_key : 58; }

// Returns the exit status for a usage error, so that a caller can print and leave in one
// statement.
static int usage() {
    std::fprintf(stderr,
                 "usage: %s [-h | --help] [--headless] [--frames N] [--script FILE] [--shot-dir DIR]\n"
                 "          [--state PATH] [--pref DIR] [--dump FILE] [--no-sprites] [--no-crt] [--scale N]\n"
                 "          <image>...\n"
                 "Run '%s --help' for what each argument does.\n",
                 game_def.id, game_def.id);
    return 2;
}

// A usage error that says what was wrong before the usage text.
static int usage_because(const char* format, const char* what) {
    // The format must hold exactly one %s, which what fills. Text from the command line belongs in
    // what, because a percent sign in the format would be read as a conversion.
    std::fprintf(stderr, format, what);
    std::fputc('\n', stderr);
    return usage();
}

// SDL gives an empty string, not null, for a code without a name, so the result can go straight to
// a %s.
static const char* scancode_name(uint16_t code) {
    return SDL_GetScancodeName(SDL_Scancode(code));
}

// Goes to stdout, unlike the usage text, because here the text is what was asked for. It reads
// only the game's definition and SDL's key names, so it works before anything is set up.
static void help() {
    const char* key = scancode_name(sdl_menu_key());
    std::printf("%s, Nuvaris\n\nusage: %s [options] [image...]\n\nImages\n"
                "  Up to 16 disk images (.adf, .adz, .gz or .zip), in any order. Each is\n"
                "  identified by its CRC-32 and fills the disk it matches. This game reads:\n   ",
                game_def.title, game_def.id);
    // Empty before the first label and a comma afterwards, so two disks read as "Disk 1, Disk 2"
    // and a skipped writable disk leaves no stray comma.
    const char* sep = "";
    for (uint32_t i = 0; i < game_def.disk_count; i++) {
        if (game_def.disk_table[i].writable) continue;
        std::printf("%s %s", sep, game_def.disk_table[i].label);
        sep = ",";
    }
    std::printf("\n");
    for (uint32_t i = 0; i < game_def.disk_count; i++)
        if (game_def.disk_table[i].writable)
            std::printf("  %s is not given: it is kept in <pref>%s.adf.\n", game_def.disk_table[i].label,
                        game_def.disk_table[i].stem);
    // The arguments after the text follow its placeholders in order: menu key, game id, largest
    // scale, menu key again, menu contents. The 32 must agree with the limit that parse sets for
    // --scale.
    std::printf(
        "  In a window, images can also be dropped on it or opened from the menu\n"
        "  (%s), and the paths are remembered in <pref>settings.ini.\n\nOptions\n"
        "  -h, --help       show this help and exit\n"
        "  --headless       no window, audio or pacing: run as fast as the host\n"
        "                   allows. Every image must be given and usable;\n"
        "                   settings.ini is neither read nor written and every hack\n"
        "                   is off unless the script turns it on\n"
        "  --frames N       headless: stop with exit 0 at frame N (0: no limit)\n"
        "  --script FILE    drive the game with an input script of at most 65535\n"
        "                   bytes (docs/runtime.md, \"Input scripts\"); in a window\n"
        "                   the script alone moves the pointer and hacks stay off\n"
        "  --shot-dir DIR   where screenshots go (F12, a script's 'shot');\n"
        "                   default <pref>shots\n"
        "  --state PATH     the save-state file (quick save / load, a script's 'state');\n"
        "                   default <pref>state.sav\n"
        "  --pref DIR       the folder for settings, writable disks, shots and\n"
        "                   states, created if missing; default the per-user folder\n"
        "                   SDL picks for Nuvaris/%s\n"
        "  --dump FILE      write chip RAM (512 KB, or 1 MB) to FILE at exit\n"
        "  --no-sprites     start with sprites hidden (a script's 'sprites on' shows\n"
        "                   them again)\n"
        "  --no-crt         window: draw the plain picture whatever the 'crt' setting\n"
        "                   says, until it is changed in the menu\n"
        "  --scale N        window: open at N times the game's view, N from 1 to %d,\n"
        "                   and draw at that whole multiple, or the largest that fits;\n"
        "                   overrides the 'scale' setting until it is changed in the menu\n"
        "\nKeys in the window\n"
        "  %-16s menu (%s); pauses the game\n",
        key, game_def.id, 32, key, game_def.hack_count ? "disks, settings and hacks" : "disks and settings");
    // Left out for a game that sets game_fkeys, as Quillmere does.
    if (!game_def.game_fkeys) std::printf("  F5 / F9          save / load the state file\n");
    std::printf("  F12              screenshot into the shot directory\n"
                "  Alt+Enter        fullscreen on or off\n"
                "  %-16s fast forward while held (the default key; the Controls page\n"
                "                   binds others)\n"
                "  Backspace        rewind while held: the game runs backwards through\n"
                "                   the last minute (the 'rewind' setting; bindable too)\n",
                scancode_name(BIND_FAST_DEFAULT));
    if (game_def.joysticks) {
        std::printf("  bound keys       the joystick in port 2, bound on the menu's Controls page;\n"
                    "                   by default the arrows, Ctrl (fire) and Space (button 2)\n"
                    "  a controller     also the joystick in port 2: left stick or D-pad, and the\n"
                    "                   bound buttons, by default A, X or Y fire and B is button 2\n"
                    "                   (any button fires on a plain joystick)\n");
        if (game_def.joysticks > 1)
            std::printf("  2nd controller   the joystick in port 1, for player 2, in place of the mouse\n");
    }
    for (uint32_t i = 0; i < game_def.command_count; i++) {
        const GameCommand& c = game_def.command_table[i];
        char keys[64] = "";
        // Either slot may be 0 for no key. Two keys are joined with a comma, one is shown
        // whichever slot holds it, and with none the column stays blank but keeps its width.
        if (c.default_keys[0] && c.default_keys[1])
            std::snprintf(keys, sizeof keys, "%s, %s", scancode_name(c.default_keys[0]), scancode_name(c.default_keys[1]));
        else if (c.default_keys[0] || c.default_keys[1])
            std::snprintf(keys, sizeof keys, "%s", scancode_name(c.default_keys[0] ? c.default_keys[0] : c.default_keys[1]));
        std::printf("  %-16s %s, bound on the menu's Controls page\n", keys, c.label);
    }
    std::printf("\nExit codes\n  0 normal end, 1 fatal runtime error (a dump that cannot be written among them),\n"
                "  2 usage, image or script error, 3 script timeout\n");
    std::fflush(stdout);
}

// Parses argv into options and images. Returns -1 to go on, else the exit status.
static int parse(int argc, char** argv, RunOptions* o, int* image_count, char** images) {
    // Arguments are taken left to right and the first one that settles the outcome wins: "--help
    // --bogus" prints the help and returns 0, while "--bogus --help" is a usage error.
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            help();
            return 0;
        }
        // Whatever does not start with two dashes is an image, a single-dash word other than -h
        // included. Images and options may therefore be mixed in any order.
        if (std::strncmp(a, "--", 2) != 0) {
            // The "16" here and in the help text is written out by hand, so both must change
            // together with SDL_MAX_IMAGES.
            if (*image_count == SDL_MAX_IMAGES) return usage_because("more than %s images", "16");
            images[(*image_count)++] = argv[i];
            continue;
        }
        if (!std::strcmp(a, "--headless")) { o->headless = 1; continue; }
        if (!std::strcmp(a, "--no-sprites")) { o->no_sprites = 1; continue; }
        if (!std::strcmp(a, "--no-crt")) { o->no_crt = 1; continue; }
        // A name's place in this list is its case number in the switch below. A new option goes at
        // the end, with a new case and a higher bound in the search loop.
        static const char* const valued[] = {"--scale", "--frames", "--script", "--shot-dir",
                                             "--dump", "--state", "--pref"};
        int which = -1;
        for (int k = 0; k < 7; k++)
            if (!std::strcmp(a, valued[k])) which = k;
        if (which < 0) return usage_because("unknown option %s", a);
        // The next argument is the value whatever it looks like: "--script --headless" names a
        // script called "--headless". The form "--scale=2" matches no name and is refused as
        // unknown.
        if (i + 1 >= argc) return usage_because("%s needs a value", a);
        const char* v = argv[++i];
        switch (which) {
        case 0: {
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(v, &end, 10);
            // Each test catches a different input: end == v an empty or wordy value, *end a tail
            // as in "3x", errno a number too large for long, and the last two the range.
            if (end == v || *end || errno || n < 1 || n > 32) return usage_because("%s must be 1 to 32", a);
            o->scale = int(n);
            break;
        }
        case 1: {
            // A whole decimal number from 0 only: "0x10" or "10abc" would
            // otherwise quietly become another limit, or none, and -1 a run
            // that stops before its first frame.
            char* end = nullptr;
            errno = 0;
            // Steps over one plus sign so that the next character must be a digit. strtol alone
            // would also accept leading spaces; here "+50" passes, while " 50", "++50" and "-1"
            // are refused.
            const char* digits = v + (*v == '+');
            long n = std::strtol(v, &end, 10);
            // The INT_MAX test matters where long is wider than int: 3000000000 would parse
            // without an error and then change its value in the cast.
            if (*digits < '0' || *digits > '9' || *end || errno || n > INT_MAX || n < 0)
                return usage_because("%s must be a whole number from 0", a);
            o->frames = int(n);
            break;
        }
        case 2: o->script_path = v; break;
        case 3:
            if (!*v) return usage_because("%s must not be empty", a);  // an empty folder would mean the root or here
            o->shot_dir = v;
            break;
        case 4: o->dump_path = v; break;
        case 5: o->state_path = v; break;
        case 6:
            if (!*v) return usage_because("%s must not be empty", a);
            pref_given = v;
            break;
        }
    }
    return -1;
}

// Drops the level, so information and errors alike go to stderr.
static void catalogue_report(int, const char* text) { std::fprintf(stderr, "%s\n", text); }

static int too_long(const char* path) {
    // Prints at most the first 200 bytes, since the path is by definition overlong.
    std::fprintf(stderr, "%.200s: path too long\n", path);
    return 2;
}

// Whether every path the options lead to fits, with the longest name the
// program writes into each folder; else the refusal's status.
static int check_paths(const RunOptions& o) {
    // The state path and shot folder are used without a null test, so sdl_main must fill in their
    // defaults before calling this. The dump and script paths have no default and may be null.
    if (!files_path_fits(o.state_path, "", true)) return too_long(o.state_path);
    // Only the length of this made-up name counts: a slash, as many letters as shot_name holds
    // before its closing zero, and the extension.
    const std::string longest_shot = "/" + std::string(sizeof ScriptState::shot_name - 1, 'x') + ".png";
    if (!files_path_fits(o.shot_dir, "", false) ||
        !files_path_fits(o.shot_dir, longest_shot.c_str(), true, SDL_SHOT_PATH_MAX))
        return too_long(o.shot_dir);
    if (o.dump_path && !files_path_fits(o.dump_path, "", true)) return too_long(o.dump_path);
    if (o.script_path && !files_path_fits(o.script_path, "", false)) return too_long(o.script_path);
    return -1;
}

// Temporary files of writes that a kill or a crash cut short, left in the
// folders this program writes to; one line says how many went.
static void sweep_leftovers(const RunOptions& o) {
    constexpr long MIN_AGE = 5 * 60;
    std::vector<std::string> folders = {sdl_pref, o.shot_dir};
    // For files it is the folder around them that is swept. A bare name such as "dump.bin" has an
    // empty parent, which stands for the current folder.
    for (const char* file : {o.state_path, o.dump_path}) {
        if (!file) continue;
        std::string parent = std::filesystem::path(file).parent_path().string();
        folders.push_back(parent.empty() ? "." : parent);
    }
    std::string swept;
    int removed = 0;
    for (size_t i = 0; i < folders.size(); i++) {
        // Trailing slashes go so that equal folders compare equal: with the default state path,
        // "/tmp/p/" from sdl_pref and "/tmp/p" from the state file's parent are one folder. A lone
        // "/" is kept.
        std::string& f = folders[i];
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        bool seen = false;
        // Looks only at earlier entries, which this loop has already trimmed, so a folder listed
        // twice is swept and counted once.
        for (size_t j = 0; j < i; j++) seen = seen || folders[j] == f;
        int n = seen ? 0 : files_sweep_temporaries(f.c_str(), MIN_AGE);
        if (n) swept += (swept.empty() ? "" : ", ") + f;
        removed += n;
    }
    if (removed)
        std::printf("removed %d temporary file%s left by interrupted writes in %s\n", removed, removed == 1 ? "" : "s",
                    swept.c_str());
}

// The options, the image list and pref_given keep pointers into argv rather than copies, so the
// caller's strings must stay in place for the whole run.
int sdl_main(int argc, char** argv) {
    SDL_SetHint(SDL_HINT_APP_NAME, game_def.title);

    // Static, so it starts zeroed: a null path or a 0 is how the code below recognises an option
    // that was not given.
    static RunOptions options;
    static char* images[SDL_MAX_IMAGES];
    int image_count = 0;
    int status = parse(argc, argv, &options, &image_count, images);
    if (status >= 0) return status;

#ifndef _WIN32
    // A write past the file-size limit then fails and is reported like any
    // other failed write, instead of killing the program in the middle.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (pref_given) {
        // Tested before the copy, because snprintf would cut a longer path silently and the run
        // would then use a different folder.
        if (std::strlen(pref_given) > FILES_PATH_MAX) return too_long(pref_given);
        std::snprintf(sdl_pref, sizeof sdl_pref, "%s", pref_given);
    } else {
        char* p = SDL_GetPrefPath("Nuvaris", game_def.id);
        if (!p) {
            std::fprintf(stderr, "no preference directory: %s\n", SDL_GetError());
            return 2;
        }
        std::snprintf(sdl_pref, sizeof sdl_pref, "%s", p);
        SDL_free(p);
    }
    size_t len = std::strlen(sdl_pref);
    // File names are simply appended to sdl_pref, so it must end in a separator: "/tmp/p" becomes
    // "/tmp/p/", then "/tmp/p/shots". The 1023 limit leaves room for the slash and the closing
    // zero, and an empty path is not turned into the root.
    if (len && sdl_pref[len - 1] != '/' && sdl_pref[len - 1] != '\\' && len < 1023) std::strcat(sdl_pref, "/");
    // Room for settings.ini (and a writable disk beside it) in the folder.
    if (!files_path_fits(sdl_pref, "settings.ini", true)) return too_long(sdl_pref);

    // Both default names are shorter than "settings.ini", whose full path was checked just above.
    if (!options.shot_dir) {
        std::snprintf(shot_dir, sizeof shot_dir, "%sshots", sdl_pref);
        options.shot_dir = shot_dir;
    }
    if (!options.state_path) {
        std::snprintf(state_path, sizeof state_path, "%sstate.sav", sdl_pref);
        options.state_path = state_path;
    }
    // Every path is checked before anything is written.
    if ((status = check_paths(options)) >= 0) return status;
    // Passing an error_code keeps a failure from throwing, and the run goes on to the steps below.
    std::error_code ignored;
    std::filesystem::create_directories(sdl_pref, ignored);
    sweep_leftovers(options);

    if (options.script_path) {
        const char* why = nullptr;
        // One byte more than a script may hold shows a longer file, which
        // is refused: cut, its last line would run as half a command.
        long n = files_read_into(options.script_path, sdl_script_text, sizeof sdl_script_text, &why);
        if (n < 0) {
            if (why == FILES_NOT_REGULAR)
                std::fprintf(stderr, "%s: %s\n", options.script_path, why);
            else
                std::fprintf(stderr, "cannot read %s\n", options.script_path);
            return 2;
        }
        // A full buffer of 65536 bytes means the file is over the limit. At 65535 the closing zero
        // below still fits in the last byte.
        if (n >= long(sizeof sdl_script_text)) {
            std::fprintf(stderr, "%s: longer than %d bytes, the most a script may hold\n", options.script_path,
                         int(sizeof sdl_script_text) - 1);
            return 2;
        }
        sdl_script_text[n] = 0;
        script_init(&sdl_script, sdl_script_text, size_t(n));
    }

    // The log and sprite settings come after amiga_init, so that its set-up cannot undo them.
    amiga_init(&machine);
    machine.log = sdl_log;
    if (options.no_sprites) machine.sprites_on = 0;

    // Identify functions such as Quillmere's match tracks against the catalogue, so it is loaded
    // before either run mode receives the images.
    if (sdl_catalogue_load(sdl_pref, catalogue_report) < 0) return 2;
    if (sdl_disks_init(sdl_pref) < 0) return 2;

    // Up to here the images have only been counted, so judging whether they are enough and usable
    // is left to the run mode.
    if (options.headless) return sdl_headless(&options, image_count, images);
    return sdl_window(&options, image_count, images);
}
