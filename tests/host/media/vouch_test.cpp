// The user's own disks, with a definition of three read-only disks that
// identify functions recognise by their track, a save disk and one hack:
// images the catalogue does not know are kept aside while a disk is
// missing; choosing one appends its rows to dumps.txt, keeping the file,
// and fills the disk; a damaged dumps.txt is never written; Forget takes
// the rows out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixtures.h"
#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/media/vouch.h"

const SdlDump sdl_builtin_dumps[1] = {};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[1] = {};
const int sdl_builtin_track_count = 0;

static bool identify_one(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("one", b, n); }
static bool identify_two(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("two", b, n); }
static bool identify_three(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("three", b, n); }
static bool identify_any(const uint8_t*, size_t) { return true; }

static const GameDisk own_disks[] = {
    {"one", "Disk 1", 0, identify_one},
    {"two", "Disk 2", 0, identify_two},
    {"save", "Save disk", 1, identify_any},
    {"three", "Disk 3", 0, identify_three},
};
static const GameHack own_hacks[] = {{{"fix", "Fix", "", 0, 0, nullptr}, nullptr, 0, nullptr}};

const GameDef game_def = {
    .id = "own",
    .title = "Own",
    .disk_table = own_disks,
    .disk_count = 4,
    .drives = {0, -1, -1, -1},
    .drive_count = 2,
    .view = {0, 0, 320, 256},
    .hack_table = own_hacks,
    .hack_count = 1,
};

namespace {

enum { STRANGER = 70, OTHER = 71, UNUSABLE = 72, ONE_TRACK = 73 };

std::vector<std::string> lines;
void report(int level, const char* text) { lines.push_back(std::to_string(level) + " " + text); }

class Vouch : public testing::Test {
protected:
    std::string pref, files;
    void SetUp() override {
        for (DiskRole& r : sdl_roles) {
            std::free(r.image);
            r = DiskRole{};
        }
        sdl_vouch_clear();
        lines.clear();
        pref = fx_dir();
        files = fx_dir();
        for (int seed : {STRANGER, OTHER, UNUSABLE, ONE_TRACK})
            fx_write(files + std::to_string(seed) + ".adf", fx_disk(seed));
        char rows[200];
        std::snprintf(rows, sizeof rows, "dump %08x two - unusable a demo disk\ntrack one %08x\n",
                      fx_crc(fx_disk(UNUSABLE)), fx_track_crc(fx_disk(ONE_TRACK)));
        dumps(std::string("# my rows\n") + rows + "\n# and a comment without a line end");
    }
    void dumps(const std::string& text) {
        fx_write(pref + "dumps.txt", Bytes(text.begin(), text.end()));
        ASSERT_GE(sdl_catalogue_load(pref.c_str(), report), 0);
    }
    std::string dumps_text() {
        Bytes b = fx_read(pref + "dumps.txt");
        return std::string(b.begin(), b.end());
    }
    int offer(int seed) { return sdl_disks_offer((files + std::to_string(seed) + ".adf").c_str(), 0, report); }
};

// Only images no row and no identify function knows are kept, and only
// while a read-only disk is missing; the same image twice is kept once.
TEST_F(Vouch, KeptAsideWhileADiskIsMissing) {
    EXPECT_EQ(offer(STRANGER), 0);
    EXPECT_EQ(offer(STRANGER), 0);
    EXPECT_EQ(offer(UNUSABLE), 0);
    EXPECT_EQ(offer(ONE_TRACK), 1);
    fx_write(files + "short.adf", Bytes(DISK_SIZE + 1, 0));
    EXPECT_EQ(sdl_disks_offer((files + "short.adf").c_str(), 0, report), 0);
    ASSERT_EQ(sdl_vouch_count, 1);
    EXPECT_STREQ(sdl_vouch_images[0].name, "70.adf");
    EXPECT_EQ(std::string(sdl_vouch_images[0].path), files + "70.adf");
    EXPECT_EQ(sdl_vouch_images[0].crc, fx_crc(fx_disk(STRANGER)));
    EXPECT_EQ(sdl_vouch_images[0].track, fx_track_crc(fx_disk(STRANGER)));
    EXPECT_EQ(lines[0], "1 70.adf: not a disk of Own") << "the refusal stays";

    // Disks 2 and 3 filled too: nothing is missing, nothing more is kept.
    sdl_roles[1].image = static_cast<uint8_t*>(std::calloc(1, DISK_SIZE));
    sdl_roles[3].image = static_cast<uint8_t*>(std::calloc(1, DISK_SIZE));
    EXPECT_EQ(sdl_vouch_any_open(), 0) << "the save disk never counts";
    EXPECT_EQ(offer(OTHER), 0);
    EXPECT_EQ(sdl_vouch_count, 1);
}

// Choosing appends a dump row and a track row after every line the file
// had (ending its last line first), fills the disk at once, and the rows
// recognise the image from then on.
TEST_F(Vouch, UseAppendsTheRowsAndFillsTheDisk) {
    const std::string before = dumps_text();
    offer(STRANGER);
    offer(OTHER);
    ASSERT_EQ(sdl_vouch_count, 2);
    lines.clear();
    EXPECT_EQ(sdl_vouch_use(nullptr, 0, 3, nullptr, report), 1);
    const std::string after = dumps_text();
    ASSERT_EQ(after.rfind(before + "\n", 0), 0u) << after;
    char dump[100], track[100];
    std::snprintf(dump, sizeof dump, "dump %08x three - known chosen by the user on ", fx_crc(fx_disk(STRANGER)));
    std::snprintf(track, sizeof track, "\ntrack three %08x\n", fx_track_crc(fx_disk(STRANGER)));
    const std::string added = after.substr(before.size() + 1);
    EXPECT_EQ(added.rfind(dump, 0), 0u) << added;
    EXPECT_NE(added.find(" from 70.adf" + std::string(track)), std::string::npos) << added;
    EXPECT_EQ(added.size(), added.find(track) + std::strlen(track)) << "two rows";

    EXPECT_EQ(lines, std::vector<std::string>{"0 70.adf: Disk 3, known dump"});
    EXPECT_NE(sdl_roles[3].image, nullptr);
    EXPECT_EQ(sdl_roles[3].status, DISK_KNOWN);
    EXPECT_EQ(std::string(sdl_roles[3].path), files + "70.adf");
    EXPECT_TRUE(sdl_vouch_chosen(3));
    ASSERT_EQ(sdl_vouch_count, 1);
    EXPECT_STREQ(sdl_vouch_images[0].name, "71.adf");

    // Another start: the catalogue read afresh knows the image.
    ASSERT_GE(sdl_catalogue_load(pref.c_str(), report), 0);
    ImageMatch match;
    Bytes stranger = fx_disk(STRANGER);
    sdl_image_identify(stranger.data(), &match);
    EXPECT_EQ(match.role, 3);
    EXPECT_EQ(match.status, DISK_KNOWN);
    // ... and its track row takes another dump with the same track.
    stranger[0] ^= 1;
    sdl_image_identify(stranger.data(), &match);
    EXPECT_EQ(match.role, 3);
    EXPECT_EQ(match.status, DISK_UNKNOWN);
}

// Never for the save disk, a filled disk or an image that is not kept;
// nothing is written then.
TEST_F(Vouch, OnlyForAMissingReadOnlyDisk) {
    offer(STRANGER);
    offer(ONE_TRACK);
    const std::string before = dumps_text();
    EXPECT_EQ(sdl_vouch_use(nullptr, 0, 2, nullptr, report), 0) << "the save disk";
    EXPECT_EQ(sdl_vouch_use(nullptr, 0, 0, nullptr, report), 0) << "Disk 1 is there";
    EXPECT_EQ(sdl_vouch_use(nullptr, 1, 1, nullptr, report), 0) << "no such image";
    EXPECT_EQ(sdl_vouch_use(nullptr, 0, 4, nullptr, report), 0) << "no such disk";
    EXPECT_EQ(dumps_text(), before);
    EXPECT_EQ(sdl_vouch_count, 1);
}

// A dumps.txt that the start would complain about is refused with its line
// number, and neither it nor the disks change.
TEST_F(Vouch, ADamagedDumpsFileIsRefused) {
    offer(STRANGER);
    const struct {
        std::string text, line;
    } cases[] = {
        {"# fine\ndump 1234 one - maybe a bad kind\n", "1 " + pref + "dumps.txt line 2: the kind is not verified, known or unusable"},
        {"track one\n", "1 " + pref + "dumps.txt line 1: the CRC-32 is not 1 to 8 hex digits"},
        {"#\n#\n# " + std::string(1100, 'x') + "\n", "1 " + pref + "dumps.txt line 3: longer than 1022 characters"},
    };
    for (const auto& c : cases) {
        fx_write(pref + "dumps.txt", Bytes(c.text.begin(), c.text.end()));
        lines.clear();
        EXPECT_EQ(sdl_vouch_use(nullptr, 0, 0, nullptr, report), 0);
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        EXPECT_EQ(dumps_text(), c.text);
        EXPECT_EQ(sdl_roles[0].image, nullptr);
        EXPECT_EQ(sdl_vouch_count, 1);
    }
    // Not there at all: the file is made with the two rows.
    std::filesystem::remove(pref + "dumps.txt");
    EXPECT_EQ(sdl_vouch_use(nullptr, 0, 0, nullptr, report), 1);
    EXPECT_EQ(dumps_text().rfind("dump ", 0), 0u);
}

// Forget takes out the two rows it wrote and nothing else; the image stays
// in use for this run, and the next start asks again.
TEST_F(Vouch, ForgetRemovesItsRows) {
    const std::string before = dumps_text();
    offer(STRANGER);
    ASSERT_EQ(sdl_vouch_use(nullptr, 0, 1, nullptr, report), 1);
    dumps(dumps_text() + "# written later\n");
    lines.clear();
    EXPECT_EQ(sdl_vouch_forget(1, report), 0);
    EXPECT_EQ(dumps_text(), before + "\n# written later\n");
    EXPECT_EQ(lines, std::vector<std::string>{"0 Disk 2: forgotten; it will be asked for again at the next start"});
    EXPECT_NE(sdl_roles[1].image, nullptr);
    EXPECT_FALSE(sdl_vouch_chosen(1));
    EXPECT_EQ(sdl_vouch_forget(1, report), -1) << "nothing left to forget";
    ImageMatch match;
    Bytes stranger = fx_disk(STRANGER);
    sdl_image_identify(stranger.data(), &match);
    EXPECT_EQ(match.uncatalogued, 1);
}

// A blank track would make every blank-tracked image that disk: only the
// dump row is written for it. The unknown-dump note keeps its hacks half
// in a game that has hacks.
TEST_F(Vouch, ABlankTrackGetsNoTrackRow) {
    Bytes blank = fx_disk(OTHER);
    std::fill(blank.begin() + 28160, blank.begin() + 28160 + 5632, 0);
    fx_write(files + "blank.adf", blank);
    sdl_disks_offer((files + "blank.adf").c_str(), 0, report);
    ASSERT_EQ(sdl_vouch_count, 1);
    std::string rows = sdl_vouch_rows(sdl_vouch_images[0], 0);
    EXPECT_EQ(rows.find("track"), std::string::npos) << rows;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1);

    std::vector<std::string> notes;
    static std::vector<std::string>* seen;
    seen = &notes;
    offer(ONE_TRACK);
    Machine* m = static_cast<Machine*>(std::calloc(1, sizeof(Machine)));
    sdl_disks_attach(amiga_init(m), [](const char* t) { seen->push_back(t); });
    EXPECT_EQ(notes, std::vector<std::string>{"Unknown dump of Disk 1: running anyway; some hacks may stay inactive"});
    std::free(m);
}

}  // namespace

namespace {

// A file name is outside input: one with a line break must not split the
// row it is written into, and the file must still load without a complaint.
TEST_F(Vouch, AFileNameCannotBreakTheRow) {
    fx_write(files + "evil\ntrack one 1.adf", fx_disk(STRANGER));
    sdl_disks_offer((files + "evil\ntrack one 1.adf").c_str(), 0, report);
    ASSERT_EQ(sdl_vouch_use(nullptr, 0, 0, nullptr, report), 1);
    EXPECT_NE(dumps_text().find(" from evil?track one 1.adf\ntrack one "), std::string::npos) << dumps_text();
    lines.clear();
    EXPECT_GE(sdl_catalogue_load(pref.c_str(), report), 0);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

}  // namespace
