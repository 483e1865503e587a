// Random and mutated files through expansion and identification, and the
// filesystem of every image that is a volume walked and read: whatever the
// bytes, the result is entries or a text, every walk ends, and every buffer
// is freed (this program is built with AddressSanitizer, which checks both).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "fixtures.h"
#include "host/media/image.h"
#include "runtime/kickstart/dos/ofs.h"
#include "test_catalogue.h"
#include "tests/support/damaged_disk.h"

namespace {

// A disk that inflates quickly: mostly zeros, so thousands of runs stay fast.
Bytes sparse_disk(uint8_t mark) {
    Bytes b(DISK_SIZE, 0);
    for (size_t i = 0; i < b.size(); i += 4099) b[i] = mark;
    return b;
}

std::vector<Bytes> seeds() {
    std::vector<Bytes> s;
    s.push_back(sparse_disk(1));
    s.push_back(fx_gzip(sparse_disk(2)));
    s.push_back(fx_gzip(sparse_disk(3), {.name = "n.adf", .comment = "c", .extra = 20, .header_crc = true}));
    s.push_back(fx_zip({{"a.adf", sparse_disk(4)}, {"b.adz", fx_gzip(sparse_disk(5))}, {"r.txt", Bytes(40, 'r')}}));
    s.push_back(fx_zip({{"d/x.gz", fx_gzip(sparse_disk(6))}, {"y.adf", Bytes(300, 9)}}));
#ifdef SAMPLE_DISK
    // A real volume whose S:Startup-Sequence chain loops (4 GB, one data
    // block, an extension naming itself): mutants of it keep the walks busy.
    Bytes looping = looping_chain_disk(fx_read(SAMPLE_DISK));
    EXPECT_FALSE(looping.empty()) << SAMPLE_DISK;
    if (!looping.empty()) {
        s.push_back(looping);
        s.push_back(fx_gzip(looping));
    }
#endif
    return s;
}

uint32_t be32(const uint8_t* image, uint32_t block, uint32_t offset) {
    const uint8_t* p = image + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Every header reachable from the root (each visited once), and every file
// read whole and in pieces as a program would; the reads must agree and
// end within what a disk can hold.
void walk_volume(const uint8_t* image) {
    char name[32];
    if (hle_ofs_volume(image, name) != 0) return;
    static std::vector<uint8_t> whole(2u << 20), piece(4096);
    std::vector<bool> seen(OFS_BLOCK_COUNT);
    std::vector<uint32_t> dirs = {OFS_ROOT_BLOCK};
    seen[OFS_ROOT_BLOCK] = true;
    while (!dirs.empty()) {
        uint32_t dir = dirs.back();
        dirs.pop_back();
        for (uint32_t slot = 0; slot < 72; slot++) {
            for (uint32_t b = be32(image, dir, 24 + 4 * slot); b >= 2 && b < OFS_BLOCK_COUNT && !seen[b];
                 b = be32(image, b, 496)) {
                seen[b] = true;
                OfsEntry e;
                if (hle_ofs_entry(image, b, &e) != 0) break;
                if (e.sec_type >= 0) {
                    dirs.push_back(b);
                    continue;
                }
                uint32_t n = hle_ofs_read(image, b, 0, whole.data(), uint32_t(whole.size()));
                ASSERT_LE(n, OFS_BLOCK_COUNT * 512u);
                uint32_t at = 0;
                while (uint32_t got = hle_ofs_read(image, b, at, piece.data(), uint32_t(piece.size()))) {
                    ASSERT_LE(at + got, n);
                    ASSERT_EQ(std::memcmp(piece.data(), whole.data() + at, got), 0);
                    at += got;
                }
                ASSERT_EQ(at, n);
            }
        }
    }
}

void mutate(Bytes* b, std::mt19937* rng) {
    auto pick = [&](size_t n) { return n ? size_t((*rng)() % n) : 0; };
    int edits = 1 + int(pick(8));
    for (int e = 0; e < edits; e++) {
        switch (pick(5)) {
        case 0:  // flip bytes, favouring headers and directories
            for (int k = 0; k < 4 && !b->empty(); k++) {
                size_t at = pick(4) ? pick(std::min<size_t>(b->size(), 64)) : pick(b->size());
                if (pick(2)) at = b->size() - 1 - std::min(at, b->size() - 1);
                (*b)[at] ^= uint8_t(1 + pick(255));
            }
            break;
        case 1: b->resize(pick(b->size() + 1)); break;
        case 2: b->insert(b->begin() + long(pick(b->size() + 1)), pick(64), uint8_t(pick(256))); break;
        case 3:  // a large or small number where a size might be
            if (b->size() >= 4) {
                uint32_t v = pick(2) ? 0xFFFFFFFFu - uint32_t(pick(16)) : uint32_t(DISK_SIZE + pick(3) - 1);
                std::memcpy(b->data() + pick(b->size() - 3), &v, 4);
            }
            break;
        default:  // cut a stretch out
            if (!b->empty()) {
                size_t from = pick(b->size());
                size_t len = pick(std::min<size_t>(b->size() - from, 4096) + 1);
                b->erase(b->begin() + long(from), b->begin() + long(from + len));
            }
            break;
        }
    }
}

void run_one(const char* name, const Bytes& file) {
    ImageEntry entries[SDL_IMAGE_MAX];
    char error[128];
    int n = sdl_image_expand(name, fx_malloc_copy(file), file.size(), entries, error, sizeof error);
    ASSERT_GE(n, -1);
    ASSERT_LE(n, SDL_IMAGE_MAX);
    if (n < 0) {
        ASSERT_GT(std::strlen(error), 0u);
        for (const ImageEntry& e : entries) ASSERT_EQ(e.image, nullptr);
        return;
    }
    for (int i = 0; i < n; i++) {
        ImageEntry& e = entries[i];
        ASSERT_LT(std::strlen(e.name), sizeof e.name);
        if (!e.image) {
            ASSERT_GT(std::strlen(e.error), 0u) << e.name;
            continue;
        }
        ImageMatch m;
        sdl_image_identify(e.image, &m);
        ASSERT_TRUE(m.role >= 0 || m.message[0]);
        walk_volume(e.image);
        std::free(e.image);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Fuzz, MutatedFilesNeverCrashOrLeak) {
    load_test_catalogue();
    const char* const names[] = {"f.adf", "f.ADZ", "f.gz", "f.zip"};
    std::vector<Bytes> base = seeds();
    std::mt19937 rng(20240601);
    for (int i = 0; i < 3000; i++) {
        Bytes b = base[rng() % base.size()];
        mutate(&b, &rng);
        run_one(names[rng() % 4], b);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "run " << i;
            return;
        }
    }
}

TEST(Fuzz, RandomBytesNeverCrashOrLeak) {
    load_test_catalogue();
    const char* const names[] = {"r.adf", "r.adz", "r.gz", "r.zip"};
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; i++) {
        Bytes b(rng() % 2048);
        for (uint8_t& x : b) x = uint8_t(rng());
        if (b.size() > 4 && rng() % 2) {  // give half of them a believable start
            static const uint8_t gz[] = {0x1F, 0x8B, 0x08}, zip[] = {'P', 'K', 3, 4};
            if (rng() % 2) std::memcpy(b.data(), gz, 3);
            else std::memcpy(b.data(), zip, 4);
        }
        run_one(names[rng() % 4], b);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
