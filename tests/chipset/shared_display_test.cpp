// Real software on the display: disks from the shared test data booted
// in-process, their frame compared with the reference screenshot taken on
// another machine (320 × 256, the window from beam line 0x2C and position
// 0x81). The references are not pixel-exact, so a share of the pixels must
// match exactly rather than all of them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/run.h"
#include "tests/support/machine.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB
};

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// 8-bit RGB or RGBA, not interlaced: what the references are.
Picture read_png(const std::string& path) {
    std::vector<uint8_t> f = read_bytes(path), idat;
    Picture pic;
    if (f.size() < 33) return pic;
    int bpp = 0;
    for (size_t at = 8; at + 12 <= f.size();) {
        uint32_t len = be32(&f[at]);
        std::string type(reinterpret_cast<const char*>(&f[at + 4]), 4);
        const uint8_t* d = &f[at + 8];
        if (at + 12 + len > f.size()) return {};
        if (type == "IHDR") {
            pic.w = int(be32(d));
            pic.h = int(be32(d + 4));
            if (d[8] != 8 || (d[9] != 2 && d[9] != 6) || d[12]) return {};
            bpp = d[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), d, d + len);
        }
        at += 12 + len;
    }
    size_t stride = size_t(pic.w) * size_t(bpp);
    std::vector<uint8_t> raw((stride + 1) * size_t(pic.h));
    uLongf size = raw.size();
    if (!bpp || uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK || size != raw.size()) return {};
    std::vector<uint8_t> prev(stride), cur(stride);
    pic.px.resize(size_t(pic.w) * size_t(pic.h));
    for (int y = 0; y < pic.h; y++) {
        const uint8_t* line = &raw[size_t(y) * (stride + 1)];
        for (size_t i = 0; i < stride; i++) {
            int a = i >= size_t(bpp) ? cur[i - size_t(bpp)] : 0, b = prev[i];
            int c = i >= size_t(bpp) ? prev[i - size_t(bpp)] : 0, v = line[1 + i];
            switch (line[0]) {
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: v += paeth(a, b, c); break;
            default: break;
            }
            cur[i] = uint8_t(v);
        }
        for (int x = 0; x < pic.w; x++) {
            const uint8_t* p = &cur[size_t(x) * size_t(bpp)];
            pic.px[size_t(y) * size_t(pic.w) + size_t(x)] = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        }
        prev.swap(cur);
    }
    return pic;
}

class SharedDisplay : public ::testing::Test {
protected:
    // Boots the disk and runs it for the given frames; nullptr when the
    // shared data is absent (the test is skipped).
    Machine* boot(const std::string& name, int frames) {
        dir_ = std::string(SHARED_DIR) + "/disks/" + name;
        if (!std::filesystem::exists(dir_ + "/disk.adf")) return nullptr;
        Machine* m = boot_machine(read_bytes(dir_ + "/disk.adf"));
        run_frames(m, frames);
        EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
        return m;
    }
    Picture reference() { return read_png(dir_ + "/screenshot.png"); }
    // The low-resolution pixel (x, y) of the standard window.
public:
    static uint32_t window_px(const Machine* m, int x, int y) {
        return m->frame[2 * (0x2C + y - 25)][2 * (0x81 + x - 120)];
    }
    std::string dir_;
};

// The mean over lines 3-252 of the largest channel difference between our
// window and the reference moved down by shift lines, every step-th column.
// The reference's maker converted the 12-bit colours its own way, so only
// the mean is compared, and the best shift must stand out from the others.
double mean_difference(const Machine* m, const Picture& ref, int shift, int step) {
    double total = 0;
    int n = 0;
    for (int y = 3; y < 253; y++)
        for (int x = 0; x < 320; x += step) {
            uint32_t a = SharedDisplay::window_px(m, x, y), b = ref.px[size_t(y + shift) * 320 + size_t(x)];
            int d = 0;
            for (int bit = 0; bit < 24; bit += 8) d = std::max(d, std::abs(int(a >> bit & 0xFF) - int(b >> bit & 0xFF)));
            total += d;
            n++;
        }
    return total / n;
}

// The bars come from copper WAITs alone: each line's colour, down a column,
// must follow the reference's bar after bar. Whether the reference starts
// the bars a line later is not ours to know (shift 0 or 1 fit alike); a
// shift of two lines must fit clearly worse, or the order would be wrong.
TEST_F(SharedDisplay, CopperBarsFollowTheReference) {
    Machine* m = boot("004.copper_bars", 20);
    if (!m) GTEST_SKIP() << "no shared disks under " << SHARED_DIR;
    Picture ref = reference();
    ASSERT_EQ(ref.w, 320);
    std::set<uint32_t> colours;
    for (int y = 0; y < 256; y++) {
        uint32_t c = window_px(m, 160, y);
        colours.insert(c);
        EXPECT_EQ(window_px(m, 0, y), c) << y;  // a bar spans the line
        EXPECT_EQ(window_px(m, 319, y), c) << y;
    }
    EXPECT_GE(colours.size(), 20u);
    double fit = std::min(mean_difference(m, ref, 0, 8), mean_difference(m, ref, 1, 8));
    EXPECT_LT(fit, 0x28);
    for (int shift : {-2, 3}) EXPECT_GT(mean_difference(m, ref, shift, 8), 1.5 * fit) << shift;
}

// A five-plane picture: the window shows it, in the colours the program
// put in the palette, and fits the reference best where it should.
TEST_F(SharedDisplay, BitplanePictureMatchesTheReference) {
    Machine* m = boot("001.simple_image", 20);
    if (!m) GTEST_SKIP() << "no shared disks under " << SHARED_DIR;
    Picture ref = reference();
    ASSERT_EQ(ref.w, 320);
    std::set<uint32_t> palette(m->denise.colour, m->denise.colour + 32), seen;
    int foreign = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) {
            uint32_t c = window_px(m, x, y);
            seen.insert(c);
            foreign += !palette.count(c);
        }
    EXPECT_EQ(foreign, 0);
    EXPECT_GE(seen.size(), 24u);
    double fit = mean_difference(m, ref, 0, 1);
    EXPECT_LT(fit, 0x18);
    for (int shift : {-1, 1}) EXPECT_GT(mean_difference(m, ref, shift, 1), 1.3 * fit) << shift;
}

}  // namespace
