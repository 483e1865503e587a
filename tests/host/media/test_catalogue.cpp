// The test catalogue, written as a user's dumps.txt and loaded once.
#include "test_catalogue.h"

#include <cstdio>
#include <string>

#include "fixtures.h"

// Writes the text of a dumps.txt for the fixture disks and loads it through fx_load_catalogue,
// once per program, so each test can call this first. Both lambdas append to the same string: a
// dump row is keyed by the CRC of the whole image, a track row by fx_track_crc.
void load_test_catalogue() {
    static bool loaded;
    if (loaded) return;
    loaded = true;
    std::string text = "# rows for the disk tests\n";
    auto dump = [&](int seed, const char* stem, const char* set, const char* kind, const char* name) {
        char line[300];
        // The name goes last because it holds spaces: seed 3 ends in "disk2 eu verified Disk 2
        // (EU)". A set of "-" means none.
        std::snprintf(line, sizeof line, "dump %08x %s %s %s %s\n", fx_crc(fx_disk(seed)), stem, set, kind, name);
        text += line;
    };
    auto track = [&](int seed, const char* stem) {
        char line[100];
        std::snprintf(line, sizeof line, "track %s %08x\n", stem, fx_track_crc(fx_disk(seed)));
        text += line;
    };
    dump(D1_VERIFIED, "disk1", "-", "verified", "Disk 1 (release A)");
    dump(D1_KNOWN, "disk1", "-", "known", "Disk 1 (release B)");
    dump(D2_EU, "disk2", "eu", "verified", "Disk 2 (EU)");
    dump(D3_EU, "disk3", "eu", "verified", "Disk 3 (EU)");
    dump(D2_US, "disk2", "us", "known", "Disk 2 (US)");
    dump(D3_US, "disk3", "us", "known", "Disk 3 (US)");
    dump(D2_UNUSABLE, "disk2", "-", "unusable", UNUSABLE_TEXT);
    track(D2_UNUSABLE, "disk2");
    dump(D_SAVE, "save", "-", "verified", "Save disk");
    track(D3_TRACK, "disk3");
    track(D1_TRACK, "disk1");
    dump(D2_KNOWN, "disk2", "-", "known", "Disk 2 (release B)");
    fx_load_catalogue(text);
}
