// The disk set with a small definition of its own: a writable save disk in
// the preference folder, a second boot assignment, four drives, and the
// start-up checks of the drive fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixtures.h"
#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/media/image.h"

// The definition this test program is built for.
const SdlDump sdl_builtin_dumps[1] = {};
// The array has one element because standard C++ has no empty arrays. This count of 0 says that it
// holds no rows.
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[1] = {};
const int sdl_builtin_track_count = 0;

// Matches through the "track data" row that load_catalogue writes, so a file found this way is
// filed as an unknown dump.
static bool identify_data(const uint8_t* bytes, size_t size) { return sdl_catalogue_track_match("data", bytes, size); }
// Would take anything: it must never be asked, a save disk is not a file's.
static bool identify_any(const uint8_t*, size_t) { return true; }

// The index is the role number used throughout the tests: 0 boot, 1 data, 2 save. The 1 in the
// third column makes a role writable. Boot has no identify function, so only its dump row can
// recognise it.
static const GameDisk fake_disks[] = {
    {"boot", "Boot disk", 0, nullptr},
    {"data", "Data disk", 0, identify_data},
    {"save", "Save disk", 1, identify_any},
};
// Indexed by drive, with a role or -1 as the value: Boot disk in drive 0 and Data disk in drive 1.
// It is chosen over .drives once both roles have an image.
static const int32_t fake_optional[4] = {0, 1, -1, -1};

const GameDef game_def = {
    .id = "fake",
    .title = "Fake",
    .disk_table = fake_disks,
    .disk_count = 3,
    .drives = {0, -1, -1, -1},
    .drives_optional = fake_optional,
    .drive_count = 4,
    .view = {0, 0, 320, 256},
};

namespace {

// Seeds for fx_disk, each giving a disk of its own. STRANGER and OLD_SAVE get no catalogue row, so
// nothing in the catalogue can name them.
enum { BOOT = 21, DATA_TRACK = 22, SAVE_ROW = 23, STRANGER = 24, OLD_SAVE = 25 };

std::vector<std::string> lines;
void report(int level, const char* text) { lines.push_back(std::to_string(level) + " " + text); }

// SetUp calls this before each Writable test, and the flag keeps the rows from being loaded more
// than once in a process.
void load_catalogue() {
    static bool done;
    if (done) return;
    done = true;
    // The two dump rows take 35 characters each and the track row 20, so 90 and the terminator
    // fit. snprintf would cut longer text short without an error.
    char text[300];
    std::snprintf(text, sizeof text, "dump %08x boot - verified Boot\ndump %08x save - verified Save\ntrack data %08x\n",
                  fx_crc(fx_disk(BOOT)), fx_crc(fx_disk(SAVE_ROW)), fx_track_crc(fx_disk(DATA_TRACK)));
    fx_load_catalogue(text);
}

// The roles are global and outlive a test. An image has to be freed before its role is reset,
// because the reset drops the only pointer kept here; free accepts the null of an empty role.
void clear_roles() {
    for (DiskRole& r : sdl_roles) {
        std::free(r.image);
        r = DiskRole{};
    }
    lines.clear();
}

struct DriveCase {
    int32_t count;
    int32_t drives[4];
    // Chooses between passing opt and passing null, which is how a game without a second
    // assignment is described.
    bool optional;
    int32_t opt[4];
    int result;
    const char* err;
};

class DriveFields : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveFields, AreCheckedInIndexOrder) {
    const DriveCase& c = GetParam();
    // Works on a copy, so the bad values never reach the game_def that the other tests use.
    GameDef def = game_def;
    def.drive_count = c.count;
    std::memcpy(def.drives, c.drives, sizeof def.drives);
    def.drives_optional = c.optional ? c.opt : nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(disks_check_drives(&def), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
}

// Entries at or past drive_count must be -1. The fifth case has two faults, drives[3] and
// drives_optional[2]; the report names index 2, so both arrays are checked at one index before the
// next. The sixth passes with role 1 in drive 0, since only the position is limited by the count.
INSTANTIATE_TEST_SUITE_P(
    Def, DriveFields,
    testing::Values(DriveCase{0, {-1, -1, -1, -1}, false, {}, -1, "game_def.drive_count 0 is not 1-4\n"},
                    DriveCase{5, {0, -1, -1, -1}, false, {}, -1, "game_def.drive_count 5 is not 1-4\n"},
                    DriveCase{2, {0, -1, 1, -1}, false, {}, -1, "game_def.drives[2] is beyond drive_count 2\n"},
                    DriveCase{3, {0, -1, -1, -1}, true, {0, 1, 2, 0}, -1,
                              "game_def.drives_optional[3] is beyond drive_count 3\n"},
                    DriveCase{2, {0, -1, -1, 1}, true, {0, -1, 1, -1}, -1,
                              "game_def.drives_optional[2] is beyond drive_count 2\n"},
                    DriveCase{1, {0, -1, -1, -1}, true, {1, -1, -1, -1}, 0, ""},
                    DriveCase{4, {0, 1, 2, 0}, false, {}, 0, ""}));

struct SaveFileCase {
    const char* title;
    int kind;  // 0 absent, 1 a disk, 2 a byte too long, 3 a byte short, 4 a folder
    int result;
    const char* err;  // "$P": the save file's path
};

class SaveFile : public testing::TestWithParam<SaveFileCase> {};

TEST_P(SaveFile, IsLoadedOrStopsTheStart) {
    const SaveFileCase& c = GetParam();
    clear_roles();
    // The file name is the role's stem plus ".adf". fx_dir returns a path that already ends in a
    // slash, so the parts are simply joined.
    std::string pref = fx_dir(), path = pref + "save.adf";
    Bytes disk = fx_disk(OLD_SAVE);
    if (c.kind == 1) fx_write(path, disk);
    if (c.kind == 2) fx_write(path, Bytes(DISK_SIZE + 1, 7));
    if (c.kind == 3) fx_write(path, Bytes(DISK_SIZE - 1, 7));
    if (c.kind == 4) std::filesystem::create_directory(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_disks_init(pref.c_str()), c.result);
    std::string err = c.err;
    if (size_t at = err.find("$P"); at != std::string::npos) err.replace(at, 2, path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), err);
    // Checked before the early return because the path is set even when loading the file fails.
    EXPECT_EQ(std::string(sdl_roles[2].path), path);
    if (c.result < 0) return;
    ASSERT_NE(sdl_roles[2].image, nullptr);
    // An absent file is no error: the role starts as a full-size disk of zero bytes.
    Bytes want = c.kind == 1 ? disk : Bytes(DISK_SIZE, 0);
    EXPECT_EQ(std::memcmp(sdl_roles[2].image, want.data(), DISK_SIZE), 0);
    EXPECT_EQ(sdl_roles[2].status, 0);
    EXPECT_EQ(sdl_roles[0].image, nullptr);  // read-only roles wait for files
}

INSTANTIATE_TEST_SUITE_P(
    Pref, SaveFile,
    testing::Values(SaveFileCase{"absent", 0, 0, ""}, SaveFileCase{"a disk", 1, 0, ""},
                    SaveFileCase{"too long", 2, -1, "$P: not an 880 KB double-density ADF\n"},
                    SaveFileCase{"too short", 3, -1, "$P: not an 880 KB double-density ADF\n"},
                    SaveFileCase{"a folder", 4, -1, "$P: not a regular file\n"}),
    [](const testing::TestParamInfo<SaveFileCase>& i) { return "case" + std::to_string(i.index); });

class Writable : public testing::Test {
protected:
    std::string pref, files;
    // The catalogue comes first so that offered files can be recognised, and the roles are emptied
    // before sdl_disks_init fills the save role. The new preference folder has no save.adf, so
    // each test starts with a zeroed save image.
    void SetUp() override {
        load_catalogue();
        clear_roles();
        pref = fx_dir();
        files = fx_dir();
        ASSERT_EQ(sdl_disks_init(pref.c_str()), 0);
        for (auto [name, seed] : {std::pair{"boot.adf", BOOT}, {"data.adf", DATA_TRACK}, {"save.adf", SAVE_ROW},
                                  {"s.adf", STRANGER}})
            fx_write(files + name, fx_disk(seed));
        fx_write(files + "big.adf", Bytes(DISK_SIZE + 1, 1));
    }
};

// The two files fail in different ways. Nothing names s.adf, and since identify_any would have
// accepted it, the refusal shows that it was not asked. save.adf matches a dump row, but that
// row's role is writable.
TEST_F(Writable, FilesNeverFillTheSaveRole) {
    EXPECT_EQ(sdl_disks_offer((files + "s.adf").c_str(), 0, report), 0);
    EXPECT_EQ(sdl_disks_offer((files + "save.adf").c_str(), 0, report), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 s.adf: not a disk of Fake",
                                               "1 save.adf: dumps.txt names save, which is not a read-only role of Fake"}));
}

TEST_F(Writable, ImportCopiesIntoTheSharedImage) {
    Machine* m = amiga_init(static_cast<Machine*>(std::malloc(sizeof(Machine))));
    sdl_disks_attach(m, nullptr);
    // Attaching gives the machine the same buffer that the role holds, not a copy, and the later
    // memcmp depends on this.
    ASSERT_EQ(m->roles[2].writable, sdl_roles[2].image);
    EXPECT_EQ(sdl_disks_import(2, (files + "s.adf").c_str(), report), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"0 s.adf: copied into Save disk (" + pref + "save.adf)"});
    Bytes want = fx_disk(STRANGER);
    EXPECT_EQ(fx_read(pref + "save.adf"), want);
    // There is no second attach, so the import must have written into the existing buffer.
    // Swapping in a new one would leave the machine with the old bytes.
    EXPECT_EQ(std::memcmp(m->roles[2].image, want.data(), DISK_SIZE), 0);
    EXPECT_FALSE(std::filesystem::exists(pref + "save.adf.tmp"));
    std::free(m);
}

TEST_F(Writable, ImportRefusals) {
    // Written after sdl_disks_init, so file and memory differ: OLD_SAVE on file, zeros in the
    // image. The checks at the end can then tell a change to either one.
    fx_write(pref + "save.adf", fx_disk(OLD_SAVE));
    const std::pair<const char*, const char*> cases[] = {
        {"boot.adf", "1 boot.adf: refused, it is Boot disk"},
        {"data.adf", "1 data.adf: refused, it is Data disk"},
        {"big.adf", "1 big.adf: not an 880 KB double-density ADF"},
        {"none.adf", "1 cannot read $F/none.adf: No such file or directory"},
    };
    for (auto [file, line] : cases) {
        lines.clear();
        EXPECT_EQ(sdl_disks_import(2, (files + file).c_str(), report), -1) << file;
        std::string want = line;
        // Replaces three characters, slash included, because files ends in a slash itself.
        if (size_t at = want.find("$F/"); at != std::string::npos) want.replace(at, 3, files);
        EXPECT_EQ(lines, std::vector<std::string>{want});
    }
    // Nothing reached the save disk, on file or in memory.
    EXPECT_EQ(fx_read(pref + "save.adf"), fx_disk(OLD_SAVE));
    EXPECT_EQ(std::memcmp(sdl_roles[2].image, Bytes(DISK_SIZE, 0).data(), DISK_SIZE), 0);
    lines.clear();
    // Role 0 is read-only, so the import fails before it reports anything.
    EXPECT_EQ(sdl_disks_import(0, (files + "s.adf").c_str(), report), -1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Writable, ImportThatCannotWriteKeepsTheImage) {
    // Without its folder save.adf cannot be written. The image must then stay zeroed, so that
    // memory never holds a disk that the file lacks.
    std::filesystem::remove_all(pref);
    EXPECT_EQ(sdl_disks_import(2, (files + "s.adf").c_str(), report), -1);
    EXPECT_EQ(lines, std::vector<std::string>{"1 cannot write " + pref + "save.adf"});
    EXPECT_EQ(std::memcmp(sdl_roles[2].image, Bytes(DISK_SIZE, 0).data(), DISK_SIZE), 0);
}

TEST_F(Writable, SecondBootAssignmentWhenItsRolesAreThere) {
    char missing[64];
    sdl_disks_missing(missing, sizeof missing);
    // Only role 0 is named, because the first assignment needs nothing else; neither the data disk
    // nor the second assignment holds up the start.
    EXPECT_STREQ(missing, "Boot disk");
    sdl_disks_offer((files + "boot.adf").c_str(), 0, report);
    EXPECT_EQ(sdl_disks_ready(), 1);
    // Compares pointers: the function returns the definition's own array, and switches to
    // fake_optional as soon as role 1 is filled too.
    EXPECT_EQ(sdl_disks_boot_drives(), game_def.drives);
    sdl_disks_offer((files + "data.adf").c_str(), 0, report);
    EXPECT_EQ(sdl_disks_boot_drives(), fake_optional);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 boot.adf: Boot disk, verified dump",
                                               "0 data.adf: Data disk, unknown dump"}));
}

}  // namespace
