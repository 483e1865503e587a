// Makes the sample game's data files at build time: palette, sprites and
// blitter objects (gfx), sound samples (sounds), its 8 x 8 font (font), the
// level table (levels) and the starting high-score table (scores). Every
// byte is drawn or computed here; the layouts match games/sample/src/data.i.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

bool write(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// Colours 0-31 as 12-bit RGB. 0 is replaced line by line by the copper
// gradient; 17-19 and 21-23 are the sprites' colours.
const uint16_t palette[32] = {
    0x000, 0xFFF, 0xFD4, 0x345, 0x6A8, 0xE33, 0xF82, 0xFF8,  // text, ground, fire
    0x024, 0x036, 0x148, 0x26A, 0x38C, 0x5BE, 0x8DF, 0xCFF,  // blue orb, dark to light
    0x000, 0xCCD, 0x67A, 0xFB3,                              // ship: hull, shade, lantern
    0x000, 0xFFA, 0xFC4, 0xF81,                              // spark
    0x302, 0x513, 0x725, 0x937, 0xB49, 0xD6B, 0xE9D, 0xFCF,  // rose orb
};

// A hardware sprite from rows of '.' and '1'-'3': control words (left 0
// for the system to fill), two words a row, then the end words.
Bytes sprite(const std::vector<std::string>& rows) {
    Bytes b;
    put32(b, 0);
    for (const std::string& r : rows) {
        unsigned a = 0, c = 0;
        for (int x = 0; x < 16; x++) {
            int v = r[size_t(x)] == '.' ? 0 : r[size_t(x)] - '0';
            a |= unsigned(v & 1) << (15 - x);
            c |= unsigned(v >> 1) << (15 - x);
        }
        put16(b, a);
        put16(b, c);
    }
    put32(b, 0);
    return b;
}

const std::vector<std::string> ship = {
    ".......33.......", "......3113......", "......1221......", ".....112211.....",
    ".....122221.....", "....11222211....", "...1122332211...", "..112223322211..",
    ".11122222222111.", "1112211111122111", "11..22....22..11", "1...2......2...1",
};
const std::vector<std::string> spark = {
    ".......22.......", "......2332......", "......1331......", ".......33.......",
    ".......11.......", ".......11.......", "........1.......", ".......1........",
};

// A 16 x 16 blitter object: five planes then a mask, each 16 rows of two
// words whose second word is empty, so the blitter can shift it right.
Bytes bob(int (*pixel)(int x, int y)) {
    Bytes b;
    int img[16][16];
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) img[y][x] = pixel(x, y);
    for (int plane = 0; plane <= 5; plane++)
        for (int y = 0; y < 16; y++) {
            unsigned w = 0;
            for (int x = 0; x < 16; x++) {
                bool on = plane == 5 ? img[y][x] != 0 : (img[y][x] >> plane) & 1;
                w |= unsigned(on) << (15 - x);
            }
            put16(b, w);
            put16(b, 0);
        }
    return b;
}

// A sphere lit from the upper left: shade 0-7 from the light's angle.
int orb_shade(int x, int y) {
    double dx = (x - 7.5) / 7.6, dy = (y - 7.5) / 7.6;
    double r2 = dx * dx + dy * dy;
    if (r2 > 1.0) return -1;
    double dz = std::sqrt(1.0 - r2);
    double light = (-dx * 0.5 - dy * 0.6 + dz * 0.62);
    int s = int(std::lround(light * 7.0));
    return s < 0 ? 0 : s > 7 ? 7 : s;
}
int orb_blue(int x, int y) { return orb_shade(x, y) < 0 ? 0 : 8 + orb_shade(x, y); }
int orb_rose(int x, int y) { return orb_shade(x, y) < 0 ? 0 : 24 + orb_shade(x, y); }

// Bursts: dots on a ring, coloured by angle so they look like sparks.
int burst(int x, int y, double inner, double outer) {
    double dx = x - 7.5, dy = y - 7.5, r = std::sqrt(dx * dx + dy * dy);
    if (r < inner || r > outer) return 0;
    int angle = int(std::lround((std::atan2(dy, dx) + M_PI) * 16 / M_PI));
    if ((angle + x + y) % 3 == 0) return 0;
    static const int fire[4] = {7, 6, 2, 5};
    return fire[(angle + int(r)) & 3];
}
int burst_small(int x, int y) { return burst(x, y, 1.5, 5.0); }
int burst_large(int x, int y) { return burst(x, y, 4.5, 7.9); }

// Colour 0 of each 8-line band, top to bottom: night blue into dusk.
uint16_t gradient(int band) {
    const int stops[3][3] = {{0, 0, 3}, {1, 2, 7}, {6, 2, 9}};
    double t = band / 31.0 * 2;
    int s = t >= 1 ? 1 : 0;
    double f = t - s;
    unsigned c = 0;
    for (int k = 0; k < 3; k++) c = c << 4 | unsigned(std::lround(stops[s][k] + (stops[s + 1][k] - stops[s][k]) * f));
    return uint16_t(c);
}

Bytes gfx() {
    Bytes b;
    for (uint16_t c : palette) put16(b, c);
    for (int band = 0; band < 32; band++) put16(b, gradient(band));
    Bytes s = sprite(ship), k = sprite(spark);
    b.insert(b.end(), s.begin(), s.end());
    b.insert(b.end(), k.begin(), k.end());
    for (auto f : {orb_blue, orb_rose, burst_small, burst_large}) {
        Bytes o = bob(f);
        b.insert(b.end(), o.begin(), o.end());
    }
    return b;
}

// Signed 8-bit samples, computed. The effects are single buffers; the wave
// is one cycle the tune loops.
Bytes sounds() {
    Bytes b;
    uint32_t seed = 0x2545F491;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0xFF) - 128;
    };
    const double rate_shot = 3546895.0 / 254, rate_low = 3546895.0 / 428;
    double phase = 0;
    for (int i = 0; i < 1800; i++) {  // spark: a falling square chirp
        double t = i / 1800.0, f = 2200 - 1700 * t;
        phase += f / rate_shot;
        double amp = 100 * (1 - t);
        b.push_back(uint8_t(int8_t(std::lround(std::fmod(phase, 1.0) < 0.5 ? amp : -amp))));
    }
    double low = 0;
    for (int i = 0; i < 4000; i++) {  // burst: filtered noise, fading
        low += (noise() - low) * 0.35;
        double amp = std::exp(-i / 900.0);
        b.push_back(uint8_t(int8_t(std::lround(low * 1.6 * amp))));
    }
    phase = 0;
    for (int i = 0; i < 8000; i++) {  // life lost: a falling triangle
        double t = i / 8000.0, f = 620 * std::pow(0.18, t);
        phase += f / rate_low;
        double p = std::fmod(phase, 1.0), tri = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        b.push_back(uint8_t(int8_t(std::lround(tri * 110 * (1 - 0.8 * t)))));
    }
    for (int i = 0; i < 32; i++) {  // tune: a soft reed
        double a = 2 * M_PI * i / 32;
        b.push_back(uint8_t(int8_t(std::lround(70 * std::sin(a) + 25 * std::sin(3 * a) + 10 * std::sin(5 * a)))));
    }
    return b;
}

// The font: 7 x 7 glyphs in 8 x 8 cells, characters 32 to 90 and a box for
// everything else.
struct Glyph {
    char c;
    const char* rows[7];
};
const Glyph glyphs[] = {
    {'0', {".#####.", "##...##", "##..###", "##.#.##", "###..##", "##...##", ".#####."}},
    {'1', {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", ".######"}},
    {'2', {".#####.", "##...##", ".....##", "...###.", ".###...", "##.....", "#######"}},
    {'3', {".#####.", "##...##", ".....##", "..####.", ".....##", "##...##", ".#####."}},
    {'4', {"....##.", "...###.", "..#.##.", ".#..##.", "#######", "....##.", "....##."}},
    {'5', {"#######", "##.....", "######.", ".....##", ".....##", "##...##", ".#####."}},
    {'6', {"..####.", ".##....", "##.....", "######.", "##...##", "##...##", ".#####."}},
    {'7', {"#######", ".....##", "....##.", "...##..", "..##...", "..##...", "..##..."}},
    {'8', {".#####.", "##...##", "##...##", ".#####.", "##...##", "##...##", ".#####."}},
    {'9', {".#####.", "##...##", "##...##", ".######", ".....##", "....##.", ".####.."}},
    {'A', {"..###..", ".##.##.", "##...##", "##...##", "#######", "##...##", "##...##"}},
    {'B', {"######.", "##...##", "##...##", "######.", "##...##", "##...##", "######."}},
    {'C', {".#####.", "##...##", "##.....", "##.....", "##.....", "##...##", ".#####."}},
    {'D', {"#####..", "##..##.", "##...##", "##...##", "##...##", "##..##.", "#####.."}},
    {'E', {"#######", "##.....", "##.....", "#####..", "##.....", "##.....", "#######"}},
    {'F', {"#######", "##.....", "##.....", "#####..", "##.....", "##.....", "##....."}},
    {'G', {".#####.", "##...##", "##.....", "##.####", "##...##", "##...##", ".######"}},
    {'H', {"##...##", "##...##", "##...##", "#######", "##...##", "##...##", "##...##"}},
    {'I', {".######", "...##..", "...##..", "...##..", "...##..", "...##..", ".######"}},
    {'J', {"...####", ".....##", ".....##", ".....##", "##...##", "##...##", ".#####."}},
    {'K', {"##...##", "##..##.", "##.##..", "####...", "##.##..", "##..##.", "##...##"}},
    {'L', {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "#######"}},
    {'M', {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"}},
    {'N', {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"}},
    {'O', {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'P', {"######.", "##...##", "##...##", "######.", "##.....", "##.....", "##....."}},
    {'Q', {".#####.", "##...##", "##...##", "##...##", "##.#.##", "##..##.", ".###.##"}},
    {'R', {"######.", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##"}},
    {'S', {".#####.", "##...##", "##.....", ".#####.", ".....##", "##...##", ".#####."}},
    {'T', {"#######", "...##..", "...##..", "...##..", "...##..", "...##..", "...##.."}},
    {'U', {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".#####."}},
    {'V', {"##...##", "##...##", "##...##", "##...##", ".##.##.", "..###..", "...#..."}},
    {'W', {"##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"}},
    {'X', {"##...##", ".##.##.", "..###..", "..###..", "..###..", ".##.##.", "##...##"}},
    {'Y', {"##...##", "##...##", ".##.##.", "..###..", "...##..", "...##..", "...##.."}},
    {'Z', {"#######", "....##.", "...##..", "..##...", ".##....", "##.....", "#######"}},
    {'!', {"...##..", "...##..", "...##..", "...##..", "...##..", ".......", "...##.."}},
    {'-', {".......", ".......", ".......", ".#####.", ".......", ".......", "......."}},
    {'.', {".......", ".......", ".......", ".......", ".......", "..##...", "..##..."}},
    {':', {".......", "..##...", "..##...", ".......", "..##...", "..##...", "......."}},
    {'\'', {"...##..", "...##..", "..##...", ".......", ".......", ".......", "......."}},
    {'(', {"....##.", "...##..", "..##...", "..##...", "..##...", "...##..", "....##."}},
    {')', {".##....", "..##...", "...##..", "...##..", "...##..", "..##...", ".##...."}},
};
const char* box[7] = {"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"};

// The TextFont as the game finds it in memory, with its three pointers
// (character data, locations, spacing: none) as offsets from the file's
// start; the game adds the load address.
Bytes font() {
    const int lo = 32, hi = 90, count = hi - lo + 2, ysize = 8, modulo = count;
    Bytes data(size_t(ysize * modulo), 0);
    for (int i = 0; i < count; i++) {
        const char* const* rows = nullptr;
        if (i == count - 1) rows = box;
        for (const Glyph& g : glyphs)
            if (g.c == lo + i) rows = g.rows;
        if (!rows) continue;  // the space, and characters left blank
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 7; x++)
                if (rows[y][x] == '#') data[size_t(y * modulo + i)] |= uint8_t(0x80 >> x);
    }
    const uint32_t header = 52, locs = header, chars = locs + 4 * count;
    Bytes b(20, 0);  // the Message part: unused
    put16(b, ysize);
    b.push_back(0);     // tf_Style
    b.push_back(0x42);  // tf_Flags: FPF_DISKFONT | FPF_DESIGNED
    put16(b, 8);        // tf_XSize
    put16(b, 6);        // tf_Baseline
    put16(b, 0);        // tf_BoldSmear
    put16(b, 0);        // tf_Accessors
    b.push_back(lo);
    b.push_back(hi);
    put32(b, chars);  // tf_CharData
    put16(b, modulo);
    put32(b, locs);  // tf_CharLoc
    put32(b, 0);     // tf_CharSpace
    put32(b, 0);     // tf_CharKern
    for (int i = 0; i < count; i++) put32(b, uint32_t(i * 8) << 16 | 8);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Levels: frames between new orbs, fall speed in quarter pixels a frame,
// orbs at once, orbs to clear the level.
Bytes levels() {
    const int rows[][4] = {{64, 2, 3, 8}, {56, 3, 4, 10}, {48, 4, 5, 12}, {40, 5, 6, 14}, {32, 6, 6, 16}};
    Bytes b;
    put16(b, 5);
    for (auto& r : rows)
        for (int v : r) put16(b, unsigned(v));
    return b;
}

Bytes scores() {
    const struct {
        uint32_t score;
        const char* name;
    } rows[] = {{2500, "ADA"}, {2000, "BEO"}, {1500, "CAL"}, {1000, "DEE"}, {500, "EMI"}};
    Bytes b;
    for (auto& r : rows) {
        put32(b, r.score);
        for (int i = 0; i < 4; i++) b.push_back(uint8_t(i < 3 ? r.name[i] : 0));
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_gen FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {{"gfx", gfx()}, {"sounds", sounds()}, {"font", font()}, {"levels", levels()}, {"scores", scores()}};
    for (auto& f : files)
        if (!write(dir + "/" + f.name, f.bytes)) {
            std::fprintf(stderr, "sample_gen: cannot write %s/%s\n", dir.c_str(), f.name);
            return 1;
        }
    return 0;
}
