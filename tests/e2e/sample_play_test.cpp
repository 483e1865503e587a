// The sample game played by its script (games/sample/scripts/play.txt):
// the score, lives and mode in the game's memory, the colours and pixels
// of the picture at the script's named shots, the spark's sound in the
// ring, and two runs of the built program that agree byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/chipset/denise.h"
#include "runtime/run.h"
#include "runtime/script.h"
#include "tests/support/run_program.h"

namespace {

// What the game keeps behind its "LUMENDRF" tag: score, frames, lives,
// level, mode.
struct GameState {
    uint32_t score, frames;
    int lives, level, mode;
};
enum { TITLE = 0, PLAY = 1, LOST = 2, OVER = 3 };

const uint8_t* find_tag(const uint8_t* ram, size_t size) {
    for (size_t i = 0; i + 8 <= size; i += 2)
        if (std::memcmp(ram + i, "LUMENDRF", 8) == 0) return ram + i + 8;
    return nullptr;
}

// The tagged state's first byte, wherever the game was loaded.
uint8_t* state_bytes(Machine* m) {
    const uint8_t* p = find_tag(m->slow, AMIGA_SLOW_SIZE);
    if (p) return m->slow + (p - m->slow);
    p = find_tag(m->chip, AMIGA_CHIP_SIZE);
    return p ? m->chip + (p - m->chip) : nullptr;
}

bool game_state(const Machine* m, GameState* g) {
    const uint8_t* p = find_tag(m->slow, AMIGA_SLOW_SIZE);
    if (!p) p = find_tag(m->chip, AMIGA_CHIP_SIZE);
    if (!p) return false;
    auto w = [&](int at) { return p[at] << 8 | p[at + 1]; };
    g->score = uint32_t(w(0)) << 16 | uint32_t(w(2));
    g->frames = uint32_t(w(4)) << 16 | uint32_t(w(6));
    g->lives = w(8);
    g->level = w(10);
    g->mode = w(12);
    return true;
}

struct Shot {
    uint32_t frame;
    int colours;
    GameState game;
    int left_peak;  // loudest left sample among the ring's last 2000 frames
    std::vector<uint32_t> picture;  // the 320 x 256 capture area
    uint32_t at(int x, int y) const { return picture[size_t(y * 320 + x)] & 0xFFFFFF; }
};

struct Played {
    std::map<std::string, Shot> shots;
    int left_peak_before_fire = -1;  // over every frame up to the "aimed" shot
};

int left_peak(const Machine* m, uint32_t frames) {
    int peak = 0;
    for (uint32_t i = 1; i <= frames && i <= m->paula.sample_count; i++) {
        int v = m->paula.samples[(m->paula.sample_count - i) & (PAULA_RING - 1)][0];
        peak = std::max(peak, v < 0 ? -v : v);
    }
    return peak;
}

// Boots the sample disk and runs the script in this process, as the
// headless host does, keeping what each shot would show.
Played play(const std::string& script) {
    Played r;
    static std::vector<uint8_t> image = read_bytes(SAMPLE_DISK);
    static Machine* m = new Machine;
    static ScriptState s;
    EXPECT_EQ(image.size(), size_t(AMIGA_DISK_SIZE));
    if (image.size() != AMIGA_DISK_SIZE) return r;
    amiga_init(m);
    amiga_attach(m, 0, image.data(), 0);
    for (int d = 0; d < 4; d++) amiga_insert(m, d, d == 0 ? 0 : -1);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_msg;
    script_init(&s, script.c_str());
    int peak = 0;  // of the left channel, over the whole run so far
    for (int tick = 0; tick < 10000; tick++) {
        int step = script_tick(&s, m);
        if (step == 0) {
            uint32_t before = m->paula.sample_count;
            amiga_run_frame(m);
            if (m->fatal) {
                ADD_FAILURE() << m->fatal_msg;
                return r;
            }
            peak = std::max(peak, left_peak(m, m->paula.sample_count - before));
        } else if (step == 1) {
            Shot shot{m->frame_count, script_colours(m), {}, left_peak(m, 2000), {}};
            EXPECT_TRUE(game_state(m, &shot.game)) << "no LUMENDRF tag in memory";
            for (int y = 0; y < 256; y++)
                for (int x = 0; x < 320; x++) shot.picture.push_back(denise_capture(m, x, y));
            if (std::string(s.shot_name) == "aimed") r.left_peak_before_fire = peak;
            r.shots[s.shot_name] = shot;
            // A shot named "rich" also hands the player 3000 points, more
            // than the table's best, as the game keeps them: big-endian.
            uint8_t* state = state_bytes(m);
            if (std::string(s.shot_name) == "rich" && state) {
                const uint8_t score[4] = {0, 0, 3000 >> 8, 3000 & 0xFF};
                std::memcpy(state, score, 4);
            }
        } else if (step == 4) {
            return r;
        } else if (step != 2 && step != 3) {
            ADD_FAILURE() << "script stopped: " << s.message;
            return r;
        }
    }
    ADD_FAILURE() << "the script did not end";
    return r;
}

std::string script_text() {
    std::vector<uint8_t> b = read_bytes(SAMPLE_SCRIPT);
    return std::string(b.begin(), b.end());
}

// A playfield pixel in the capture area, which starts 9 pixels left of
// the display window and 2 lines above it.
struct Pixel {
    int x, y;
    uint32_t rgb;
};

TEST(SamplePlay, TheScriptStartsMovesFiresScoresAndLosesALife) {
    Played r = play(script_text());
    for (const char* name : {"title", "start", "aimed", "spark", "scored", "lost", "back"})
        ASSERT_EQ(r.shots.count(name), 1u) << name;
    const Shot &title = r.shots["title"], &start = r.shots["start"], &aimed = r.shots["aimed"],
               &spark = r.shots["spark"], &scored = r.shots["scored"], &lost = r.shots["lost"],
               &back = r.shots["back"];

    // The game's own record of the play.
    EXPECT_EQ(title.game.mode, TITLE);
    EXPECT_EQ(start.game.mode, PLAY);
    EXPECT_EQ(start.game.lives, 3);
    EXPECT_EQ(start.game.score, 0u);
    EXPECT_EQ(scored.game.score, 10u);  // one orb on level 1
    EXPECT_EQ(scored.game.lives, 3);
    EXPECT_EQ(lost.game.mode, LOST);
    EXPECT_EQ(lost.game.lives, 2);
    EXPECT_EQ(back.game.mode, TITLE);
    // A steady 50: the game's loop ran once in every frame of the play.
    EXPECT_EQ(back.game.frames - title.game.frames, back.frame - title.frame);

    // Colours on screen: the title's text, sky bands and ground; orbs add
    // their shades, the spark its three colours.
    EXPECT_EQ(title.colours, 22);
    EXPECT_EQ(start.colours, 30);
    EXPECT_EQ(spark.colours, 33);
    EXPECT_EQ(back.colours, title.colours);

    const int X = 9, Y = 2;  // playfield origin in the capture area
    struct Case {
        const Shot* shot;
        const char* what;
        Pixel p;
    } cases[] = {
        {&title, "the L of the gold title", {X + 116, Y + 42, 0xFFDD44}},
        {&title, "the ground", {X + 100, Y + 250, 0x334455}},
        {&title, "the ground's top line", {X + 100, Y + 240, 0x66AA88}},
        {&start, "the ship's lantern (sprite 0) in the middle", {X + 152 + 7, Y + 226, 0xFFBB33}},
        {&start, "the sky's gradient in its third band", {X + 200, Y + 20, 0x000044}},
        {&aimed, "the ship moved right by 26 frames of 3 pixels", {X + 230 + 7, Y + 226, 0xFFBB33}},
        {&lost, "the ground glowing red for the lost life", {X + 100, Y + 250, 0xFF3322}},
        {&back, "the ground's colour back on the title", {X + 100, Y + 250, 0x334455}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shot->at(c.p.x, c.p.y), c.p.rgb) << c.what << std::hex << " at " << c.p.x << "," << c.p.y;
    EXPECT_EQ(title.at(X + 116, Y + 60), title.at(X + 300, Y + 60)) << "the sky has no text below the title";

    // Sound: the spark is the only thing on the left channel; the tune
    // plays on the right.
    EXPECT_EQ(r.left_peak_before_fire, 0);
    EXPECT_GT(spark.left_peak, 2000);  // the spark's chirp, fading
    EXPECT_EQ(title.left_peak, 0);
}

TEST(SamplePlay, TwoRunsOfTheProgramAgreeByteForByte) {
    std::vector<std::string> shot_names = {"title", "start", "aimed", "spark", "scored", "lost", "back"};
    std::vector<std::vector<uint8_t>> first;
    for (int run = 0; run < 2; run++) {
        std::string dir = scratch_dir("sample_play_" + std::to_string(run));
        std::filesystem::remove_all(dir + "/shots");
        std::filesystem::remove(dir + "/state.sav");
        ProgramResult p = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--shot-dir", dir + "/shots",
                                                   "--state", dir + "/state.sav", "--script", SAMPLE_SCRIPT,
                                                   SAMPLE_DISK});
        ASSERT_EQ(p.status, 0) << p.err;
        std::vector<std::vector<uint8_t>> files;
        for (const std::string& n : shot_names) files.push_back(read_bytes(dir + "/shots/" + n + ".png"));
        files.push_back(read_bytes(dir + "/state.sav"));  // machine, picture and sound ring
        for (size_t i = 0; i < files.size(); i++) ASSERT_GT(files[i].size(), 1000u) << i;
        if (run == 0) {
            first = files;
            continue;
        }
        for (size_t i = 0; i < files.size(); i++)
            EXPECT_TRUE(files[i] == first[i]) << (i < shot_names.size() ? shot_names[i] + ".png" : "state.sav");
    }
}

}  // namespace

namespace {

// Started and steered from the keyboard (through the game's input.device
// handler), then left alone: three orbs land, the game ends and the title
// comes back on its own.
TEST(SamplePlay, KeysStartAndSteerAndTheGameEndsBackAtTheTitle) {
    Played r = play("wait 50\nshot title\nkey return\nwait 5\nshot keyed\nkey left\nkey left\nkey left\nkey left\n"
                    "wait 2\nwait 10\nshot steered\nshot rich\nwait 1700\nshot over\nwait 200\nshot again\n");
    for (const char* name : {"title", "keyed", "steered", "over", "again"})
        ASSERT_EQ(r.shots.count(name), 1u) << name;
    const Shot &title = r.shots["title"], &keyed = r.shots["keyed"], &steered = r.shots["steered"],
               &over = r.shots["over"], &again = r.shots["again"];
    const int X = 9, Y = 2;
    EXPECT_EQ(keyed.game.mode, PLAY);
    EXPECT_EQ(keyed.at(X + 152 + 7, Y + 226), 0xFFBB33u) << "the ship in the middle";
    EXPECT_EQ(steered.at(X + 140 + 7, Y + 226), 0xFFBB33u) << "four taps of Left: 12 pixels";
    EXPECT_EQ(over.game.mode, OVER);
    EXPECT_EQ(over.game.lives, 0);
    EXPECT_EQ(over.game.score, 3000u);
    EXPECT_EQ(over.at(X + 125, Y + 114), 0xFFDD44u) << "the G of GAME OVER";
    EXPECT_EQ(over.at(X + 70, Y + 134), 0xDD66BBu) << "the A of A NEW BRIGHTEST KEEPER!";
    EXPECT_EQ(again.game.mode, TITLE);

    // The table on the title page: 3000 entered at the top, the others one
    // row down. Rows are 14 lines apart, their digits and names at 136-215
    // in white over the sky, whose bands differ from row to row.
    auto ink = [&](const Shot& s, int row, int x, int y) { return s.at(X + x, Y + 118 + 14 * row + y) == 0xFFFFFF; };
    auto row_differs = [&](const Shot& a, int row_a, const Shot& b, int row_b) {
        int diff = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 136; x < 216; x++) diff += ink(a, row_a, x, y) != ink(b, row_b, x, y);
        return diff;
    };
    EXPECT_NE(row_differs(again, 0, title, 0), 0) << "a new best score";
    for (int row = 1; row < 5; row++) EXPECT_EQ(row_differs(again, row, title, row - 1), 0) << "row " << row;
}

// Besides fire: Space from the keyboard (what headless scripts and a
// keyboard without bindings send) and the joystick's second button (what
// the window's default bindings make of Space, and a pad's B) start a game
// from the title.
TEST(SamplePlay, SpaceAndTheSecondButtonStartAGame) {
    for (const char* press : {"key space\n", "joy fire2\nwait 3\njoy none\n"}) {
        Played r = play(std::string("wait 50\nshot title\n") + press + "wait 10\nshot pressed\n");
        ASSERT_EQ(r.shots.count("pressed"), 1u) << press;
        EXPECT_EQ(r.shots["title"].game.mode, TITLE) << press;
        EXPECT_EQ(r.shots["pressed"].game.mode, PLAY) << press;
    }
}

}  // namespace
