// The PNG writer's files decoded with zlib: chunk layout and CRCs, the
// stored deflate blocks, and every pixel against the frame buffer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/util/png.h"
#include "tests/support/run_program.h"

namespace {

// Paints a frame, has the writer save a rectangle of it, and takes the file apart in layers:
// chunks first, then the stored blocks inside the joined IDAT data, then the inflated rows. Each
// layer is checked before the next relies on it, and the pixels are compared last with the same
// frame they were written from. PNG stores its integers with the high byte first, so the chunk
// walk reads lengths, sizes and CRCs big-endian.
uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

struct Png {
    std::vector<std::string> types;
    uint32_t width = 0, height = 0;
    std::string header; // IHDR's last five bytes
    std::string z;      // IDAT
};

// Walks the chunks, checking each CRC.
Png read_png(const std::string& path) {
    std::string f = read_file(path);
    Png p;
    EXPECT_EQ(f.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    size_t at = 8;
    // A chunk takes at least 12 bytes: length, type and CRC, with no data, as in IEND.
    while (at + 12 <= f.size()) {
        uint32_t length = be32(f, at);
        std::string type = f.substr(at + 4, 4);
        std::string data = f.substr(at + 8, length);
        // The CRC covers the type and the data but not the length field, hence the start at +4 and
        // the 4 extra bytes.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(f.data() + at + 4), length + 4);
        EXPECT_EQ(be32(f, at + 8 + length), uint32_t(crc)) << type;
        p.types.push_back(type);
        if (type == "IHDR") {
            p.width = be32(data, 0);
            p.height = be32(data, 4);
            p.header = data.substr(8);
        }
        if (type == "IDAT") p.z += data;
        at += 12 + length;
    }
    EXPECT_EQ(at, f.size());
    return p;
}

// The lengths of the stored blocks, read from their headers.
std::vector<size_t> stored_blocks(const std::string& z) {
    std::vector<size_t> blocks;
    // Skips the two-byte zlib header.
    size_t at = 2;
    for (;;) {
        uint8_t last = uint8_t(z[at]);
        // Deflate stores a block's length low byte first, followed by its ones' complement.
        size_t n = uint8_t(z[at + 1]) | size_t(uint8_t(z[at + 2])) << 8;
        size_t nn = uint8_t(z[at + 3]) | size_t(uint8_t(z[at + 4])) << 8;
        EXPECT_EQ(n ^ 0xFFFF, nn);
        blocks.push_back(n);
        at += 5 + n;
        if (last == 1 || at >= z.size()) break;
        EXPECT_EQ(last, 0);
    }
    EXPECT_EQ(at + 4, z.size()); // the Adler-32 ends the stream
    return blocks;
}

std::string inflated(const std::string& z, size_t expect) {
    // One spare byte lets a stream that is one byte too long show up in the caller's size check; a
    // longer one fails in uncompress.
    std::string raw(expect + 1, '\0');
    uLongf length = raw.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &length, reinterpret_cast<const Bytef*>(z.data()),
                         z.size()),
              Z_OK);
    raw.resize(length);
    return raw;
}

// Every frame pixel different, odd rows and columns included.
void paint() {
    amiga_init(&machine);
    for (int r = 0; r < AMIGA_FRAME_H; r++)
        for (int c = 0; c < AMIGA_FRAME_W; c++) machine.frame[r][c] = uint32_t(r * 0x1F3D5 + c * 0x10307) & 0xFFFFFF;
}

TEST(Png, ARectangleOfTheFieldDecodes) {
    std::string dir = scratch_dir("png");
    paint();
    struct Case {
        SdlRect rect;
        // A stored block holds at most 65535 bytes. For 320 x 262 the data is 262 rows of 1 + 3 *
        // 320 = 961 bytes, 251782 in all: three full blocks and 55177.
        std::vector<size_t> blocks;
    } cases[] = {
        {{0, 17, 320, 262}, {65535, 65535, 65535, 55177}},
        {{3, 5, 320, 256}, {65535, 65535, 65535, 49411}},
        {{0, 0, 335, 288}, {65535, 65535, 65535, 65535, 27588}},
        {{334, 287, 1, 1}, {4}},
    };
    for (const Case& c : cases) {
        const SdlRect& r = c.rect;
        std::string path = dir + "/shot.png";
        ASSERT_EQ(sdl_png_write(path.c_str(), &machine, r), 0);
        Png p = read_png(path);
        EXPECT_EQ(p.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(p.width, uint32_t(r.w));
        EXPECT_EQ(p.height, uint32_t(r.h));
        // Eight bits a sample, colour type 2 (RGB), then default compression and filtering, and no
        // interlace.
        EXPECT_EQ(p.header, std::string("\x08\x02\x00\x00\x00", 5));
        ASSERT_GE(p.z.size(), 2u);
        EXPECT_EQ(p.z.substr(0, 2), "\x78\x01");
        EXPECT_EQ(stored_blocks(p.z), c.blocks);
        size_t stride = 1 + 3 * size_t(r.w);
        std::string raw = inflated(p.z, stride * r.h);
        ASSERT_EQ(raw.size(), stride * r.h);
        int wrong = 0;
        for (int j = 0; j < r.h; j++) {
            // Each row opens with its filter byte, and 0 means the samples are stored as they are.
            wrong += raw[j * stride] != 0;
            for (int k = 0; k < r.w; k++) {
                // A rectangle counts in steps of two frame pixels each way, so only even rows and
                // columns are expected in the file.
                uint32_t want = machine.frame[2 * (r.y + j)][2 * (r.x + k)];
                const char* px = &raw[j * stride + 1 + 3 * k];
                uint32_t got = uint32_t(uint8_t(px[0])) << 16 | uint32_t(uint8_t(px[1])) << 8 | uint8_t(px[2]);
                wrong += got != want;
            }
        }
        EXPECT_EQ(wrong, 0) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(Png, RectanglesOutsideTheFrameAndBadPathsFail) {
    std::string dir = scratch_dir("png_bad");
    paint();
    // The field is 335 x 288: 300 + 36 and 280 + 9 each reach one past its edge.
    const SdlRect bad[] = {{-1, 0, 10, 10}, {0, -1, 10, 10}, {0, 0, 0, 10},  {0, 0, 10, 0},
                           {0, 0, 336, 1},  {300, 0, 36, 1}, {0, 280, 1, 9}, {0, 0, 10, 289}};
    for (const SdlRect& r : bad) {
        std::string path = dir + "/bad.png";
        EXPECT_EQ(sdl_png_write(path.c_str(), &machine, r), -1) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(sdl_png_write((dir + "/no/such/folder/x.png").c_str(), &machine, sdl_capture), -1);
}

} // namespace
