// Fixture builders for the disk tests.
#include "fixtures.h"

#include "host/media/catalogue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

Bytes fx_disk(uint32_t seed) {
    Bytes b(DISK_SIZE);
    // The sum is cut to 8 bits: with seed 40, block 0 is filled with 120 and block 1 with 127, but
    // block 1 opens with 167 because its first byte adds the seed again.
    for (size_t i = 0; i < b.size(); i++) b[i] = uint8_t((i >> 9) * 7 + seed * 131 + ((i & 511) == 0 ? seed : 0));
    // Seeds 256 apart give the same fill, so the whole seed is stamped in to keep their images
    // distinct.
    std::memcpy(b.data(), &seed, 4);
    std::memcpy(b.data() + 28160, &seed, 4);  // the identify track differs too
    return b;
}

uint32_t fx_crc(const Bytes& b) { return uint32_t(crc32(0, b.data(), uInt(b.size()))); }

// Offset 28160 is block 55 and 5632 bytes are 11 blocks, so b must hold at least 33,792 bytes.
uint32_t fx_track_crc(const Bytes& b) { return uint32_t(crc32(0, b.data() + 28160, 5632)); }

// Appends v low byte first, the order the gzip trailer uses.
static void put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; i++) b->push_back(uint8_t(v >> (8 * i)));
}

Bytes fx_gzip(const Bytes& data, const GzipOptions& o) {
    // An extra of 0 still sets its bit and writes an empty field. With all four options on, flags
    // is 2 + 4 + 8 + 16 = 30.
    uint8_t flags = uint8_t((o.header_crc ? 2 : 0) | (o.extra >= 0 ? 4 : 0) | (o.name ? 8 : 0) | (o.comment ? 16 : 0));
    Bytes out = {0x1F, 0x8B, 0x08, flags, 0, 0, 0, 0, 0, 3};
    if (o.extra >= 0) {
        out.push_back(uint8_t(o.extra));
        out.push_back(uint8_t(o.extra >> 8));
        out.insert(out.end(), size_t(o.extra), 'x');
    }
    // Gzip fixes the order: extra field, name, comment, header CRC. The + 1 copies the terminating
    // NUL that ends each string.
    for (const char* s : {o.name, o.comment})
        if (s) out.insert(out.end(), s, s + std::strlen(s) + 1);
    if (o.header_crc) out.insert(out.end(), {0xAB, 0xCD});
    z_stream z{};
    // Negative window bits give a raw deflate stream, since the gzip header and trailer are
    // written by hand here.
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound covers the worst case, so a single Z_FINISH call can complete the stream.
    Bytes packed(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    out.insert(out.end(), packed.begin(), packed.end());
    put32(&out, o.crc >= 0 ? uint32_t(o.crc) : fx_crc(data));
    put32(&out, o.isize >= 0 ? uint32_t(o.isize) : uint32_t(data.size()));
    return out;
}

Bytes fx_zip(const std::vector<ZipMember>& members) {
    std::string path = fx_dir() + "fixture.zip";
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(za, nullptr);
    for (const ZipMember& m : members) {
        // The final 0 leaves the buffer owned by the caller. libzip reads it only in zip_close, so
        // members must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(za, m.data.data(), m.data.size(), 0);
        EXPECT_GE(zip_file_add(za, m.name.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    return fx_read(path);
}

void fx_zip_claim_size(Bytes* zip, int index, uint32_t size) {
    int seen = 0;
    for (size_t i = 0; i + 46 <= zip->size(); i++) {
        if (std::memcmp(zip->data() + i, "PK\1\2", 4) != 0) continue;
        if (seen++ != index) continue;
        // The size sits at offset 24 of the central record, whose offset 42 leads to the local
        // header, where it sits at 22.
        std::memcpy(zip->data() + i + 24, &size, 4);
        uint32_t local;
        std::memcpy(&local, zip->data() + i + 42, 4);
        std::memcpy(zip->data() + local + 22, &size, 4);
        return;
    }
    ADD_FAILURE() << "no member " << index;
}

namespace {
// Scratch folders go when the test program ends.
struct Scratch {
    std::vector<std::string> dirs;
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
    }
} scratch;
}  // namespace

std::string fx_dir() {
    std::string t = std::filesystem::temp_directory_path().string() + "/nuvaris-disks-XXXXXX";
    // mkdtemp replaces the X's in t itself, so the path recorded below is the real folder.
    EXPECT_NE(mkdtemp(t.data()), nullptr);
    scratch.dirs.push_back(t);
    return t + "/";
}

void fx_write(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

Bytes fx_read(const std::string& path) {
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    // An unreadable file gives the same empty result as an empty one.
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

uint8_t* fx_malloc_copy(const Bytes& b) {
    // Asking for at least one byte avoids malloc(0), which may return null.
    uint8_t* p = static_cast<uint8_t*>(std::malloc(b.size() ? b.size() : 1));
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
}

void fx_load_catalogue(const std::string& text) {
    std::string pref = fx_dir();
    fx_write(pref + "dumps.txt", Bytes(text.begin(), text.end()));
    // Static so that the captureless lambda can reach it, and therefore reset on each call.
    static int reports;
    reports = 0;
    sdl_catalogue_load(pref.c_str(), [](int, const char* t) {
        ADD_FAILURE() << t;
        reports++;
    });
    ASSERT_EQ(reports, 0);
}
