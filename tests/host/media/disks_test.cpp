// The disk set with Quillmere's definition: filing offered files into roles,
// remembered paths, readiness, attaching, replacing while running and the
// drive choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixtures.h"
#include "host/media/disks.h"
#include "host/media/vouch.h"
#include "host/config/settings.h"
#include "runtime/boot.h"
#include "test_catalogue.h"

namespace {

std::vector<std::string> lines;  // "<level> <text>"
std::vector<std::string> notices;

// Level 0 goes with disks filed, ignored, not used or taken out, and level 1 with refusals and
// failures.
void report(int level, const char* text) { lines.push_back(std::to_string(level) + " " + text); }
void notice(const char* text) { notices.push_back(text); }

// The role names as they appear in reports. They have to match the names in the game's definition
// letter for letter.
const char* const D2 = "Disk 2 (Saltmarsh, Lantern Reach)";
const char* const D3 = "Disk 3 (Hollow Deep, The Spire)";

// Puts dir in place of each "$D" and searches again from the start, so dir itself must not contain
// "$D" or the loop would not end. The expected lines have no slash after "$D" because dir ends in
// one.
std::string with(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, dir);
    return text;
}

// One folder of files for every test of the program.
const std::string& files() {
    // Doubles as the flag for the first call: once it is set, later calls return the same folder.
    // Tests must therefore leave the files in it unchanged.
    static std::string dir;
    if (!dir.empty()) return dir;
    load_test_catalogue();
    dir = fx_dir();
    // d1.adf and d1b.adf share a seed and so have the same bytes under two names, which the case
    // of one disk offered twice needs.
    const std::pair<const char*, int> adfs[] = {
        {"d1.adf", D1_VERIFIED}, {"d1b.adf", D1_VERIFIED}, {"d1k.adf", D1_KNOWN}, {"d1t.adf", D1_TRACK},
        {"d2eu.adf", D2_EU},     {"d3eu.adf", D3_EU},      {"d2us.adf", D2_US},   {"d3us.adf", D3_US},
        {"d2k.adf", D2_KNOWN},   {"d3t.adf", D3_TRACK},    {"stranger.adf", D_STRANGER}};
    for (auto [name, seed] : adfs) fx_write(dir + name, fx_disk(seed));
    // The second member is itself compressed, so filing this archive takes a gzip step inside the
    // ZIP.
    fx_write(dir + "eu.zip", fx_zip({{"d1.adf", fx_disk(D1_VERIFIED)},
                                     {"d2.adz", fx_gzip(fx_disk(D2_EU))},
                                     {"d3.adf", fx_disk(D3_EU)}}));
    // The good member comes last, so it is filed only if the two bad ones before it do not end the
    // reading of the archive.
    fx_write(dir + "bad.zip", fx_zip({{"short.adf", Bytes(10, 1)},
                                      {"x.adf", fx_disk(D_STRANGER)},
                                      {"d3t.adf", fx_disk(D3_TRACK)}}));
    fx_write(dir + "notes.txt", Bytes(10, 'n'));
    // A folder with a disk's extension, so the name alone cannot get it refused.
    std::filesystem::create_directory(dir + "folder.adf");
    return dir;
}

// One Machine serves all the tests and is initialised again at each call. SetUp frees images that
// it may still point to, so a test that uses it has to call this first.
Machine* machine_for_test() {
    static Machine* m = static_cast<Machine*>(std::malloc(sizeof(Machine)));
    return amiga_init(m);
}

class DiskSet : public testing::Test {
protected:
    // Roles, vouches and settings are global, so what one test files or remembers would change the
    // next one's result. Each image is freed before the reset loses its pointer.
    void SetUp() override {
        files();
        for (DiskRole& r : sdl_roles) {
            std::free(r.image);
            r = DiskRole{};
        }
        sdl_vouch_clear();
        for (const char* k : {"disk.disk1", "disk.disk2", "disk.disk3"}) sdl_settings_set(k, "");
        lines.clear();
        notices.clear();
    }
    // Tests the image first, since an empty role has no name to show. A verified dump of set eu
    // reads "3 Disk 2 (EU) [eu]"; status 2 is a known dump and 1 an unknown one.
    std::string role_text(int r) {
        const DiskRole& d = sdl_roles[r];
        if (!d.image) return "-";
        return std::to_string(d.status) + " " + d.name + (d.set ? std::string(" [") + d.set + "]" : "");
    }
};

struct Step {
    std::string file;
    // Passed on as the second argument of sdl_disks_offer. At 1, a file for a role already filled
    // is dropped without a line, and a clash of sets is reported at level 0 instead of 1.
    int remembered;
    // The expected return value, which counts roles filled, not files: eu.zip gives 3.
    int filed;
    std::vector<std::string> lines;
};

struct OfferCase {
    const char* title;
    std::vector<Step> steps;
    std::string roles[3];  // afterwards: "<status> <name> [set]" or "-"
};

// Two rules decide these cases. A file replaces a role's image only with a higher status, so 3
// over 2 is filed while 2 over 3 and 3 over 3 are ignored. A file with a set must also agree with
// the sets in the other roles; a dump without a set agrees with any, and the role being replaced
// does not count.
const OfferCase offer_cases[] = {
    {"same verified disk twice",
     {{"d1.adf", 0, 1, {"0 d1.adf: Disk 1, verified dump"}},
      {"d1b.adf", 0, 0, {"0 d1b.adf: ignored, Disk 1 already has a verified dump"}}},
     {"3 Disk 1 (release A)", "-", "-"}},
    {"known after verified is ignored",
     {{"d1.adf", 0, 1, {"0 d1.adf: Disk 1, verified dump"}},
      {"d1k.adf", 0, 0, {"0 d1k.adf: ignored, Disk 1 already has a verified dump"}}},
     {"3 Disk 1 (release A)", "-", "-"}},
    {"verified replaces known",
     {{"d1k.adf", 0, 1, {"0 d1k.adf: Disk 1, known dump"}}, {"d1.adf", 0, 1, {"0 d1.adf: Disk 1, verified dump"}}},
     {"3 Disk 1 (release A)", "-", "-"}},
    {"known replaces unknown, unknown after known is ignored",
     {{"d1t.adf", 0, 1, {"0 d1t.adf: Disk 1, unknown dump"}},
      {"d1k.adf", 0, 1, {"0 d1k.adf: Disk 1, known dump"}},
      {"d1t.adf", 0, 0, {"0 d1t.adf: ignored, Disk 1 already has a known dump"}}},
     {"2 Disk 1 (release B)", "-", "-"}},
    {"unknown dump keeps the file name",
     {{"d3t.adf", 0, 1, {std::string("0 d3t.adf: ") + D3 + ", unknown dump"}}},
     {"-", "-", "1 d3t.adf"}},
    {"remembered path for a filled role is dropped silently",
     {{"d1k.adf", 0, 1, {"0 d1k.adf: Disk 1, known dump"}}, {"d1.adf", 1, 0, {}}},
     {"2 Disk 1 (release B)", "-", "-"}},
    {"a ZIP fills three roles",
     {{"eu.zip", 0, 3,
       {"0 eu.zip:d1.adf: Disk 1, verified dump", std::string("0 eu.zip:d2.adz: ") + D2 + ", verified dump",
        std::string("0 eu.zip:d3.adf: ") + D3 + ", verified dump"}}},
     {"3 Disk 1 (release A)", "3 Disk 2 (EU) [eu]", "3 Disk 3 (EU) [eu]"}},
    {"another release set is refused",
     {{"d2eu.adf", 0, 1, {std::string("0 d2eu.adf: ") + D2 + ", verified dump"}},
      {"d3us.adf", 0, 0, {std::string("1 d3us.adf: refused, it does not go with ") + D2 + ", Disk 2 (EU)"}}},
     {"-", "3 Disk 2 (EU) [eu]", "-"}},
    {"another release set from a remembered path is not used",
     {{"d2eu.adf", 0, 1, {std::string("0 d2eu.adf: ") + D2 + ", verified dump"}},
      {"d3us.adf", 1, 0, {std::string("0 d3us.adf: not used, it does not go with ") + D2 + ", Disk 2 (EU)"}}},
     {"-", "3 Disk 2 (EU) [eu]", "-"}},
    {"a dump without a set goes with any",
     {{"d2k.adf", 0, 1, {std::string("0 d2k.adf: ") + D2 + ", known dump"}},
      {"d3us.adf", 0, 1, {std::string("0 d3us.adf: ") + D3 + ", known dump"}}},
     {"-", "2 Disk 2 (release B)", "2 Disk 3 (US) [us]"}},
    {"a role's own image of another set is replaced",
     {{"d2us.adf", 0, 1, {std::string("0 d2us.adf: ") + D2 + ", known dump"}},
      {"d2eu.adf", 0, 1, {std::string("0 d2eu.adf: ") + D2 + ", verified dump"}}},
     {"-", "3 Disk 2 (EU) [eu]", "-"}},
    {"failures are reported and fill nothing",
     {{"missing.adf", 0, 0, {"1 cannot read $Dmissing.adf: No such file or directory"}},
      {"folder.adf", 0, 0, {"1 cannot read $Dfolder.adf: is a folder"}},
      {"notes.txt", 0, 0, {"1 notes.txt: not an ADF, ADZ, GZ or ZIP"}},
      {"stranger.adf", 0, 0, {"1 stranger.adf: not a disk of Quillmere"}}},
     {"-", "-", "-"}},
    {"a ZIP's good member is filed beside bad ones",
     {{"bad.zip", 0, 1,
       {"1 bad.zip:short.adf: not an 880 KB double-density ADF", "1 bad.zip:x.adf: not a disk of Quillmere",
        std::string("0 bad.zip:d3t.adf: ") + D3 + ", unknown dump"}}},
     {"-", "-", "1 bad.zip:d3t.adf"}},
};

class Offer : public DiskSet, public testing::WithParamInterface<OfferCase> {};

TEST_P(Offer, FilesAndReports) {
    const OfferCase& c = GetParam();
    for (const Step& s : c.steps) {
        // Only the lines are cleared between steps. The roles carry over, because each later step
        // is judged against what the earlier ones filed.
        lines.clear();
        EXPECT_EQ(sdl_disks_offer((files() + s.file).c_str(), s.remembered, report), s.filed) << s.file;
        std::vector<std::string> want;
        for (const std::string& l : s.lines) want.push_back(with(l, files()));
        EXPECT_EQ(lines, want) << s.file;
    }
    for (int r = 0; r < 3; r++) EXPECT_EQ(role_text(r), c.roles[r]) << "role " << r;
}

INSTANTIATE_TEST_SUITE_P(Files, Offer, testing::ValuesIn(offer_cases),
                         [](const testing::TestParamInfo<OfferCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(DiskSet, RelativePathsJoinTheCurrentFolder) {
    std::string was = std::filesystem::current_path().string();
    // The current folder belongs to the whole process, so it is put back below before the lines
    // are compared.
    ASSERT_EQ(chdir(files().c_str()), 0);
    EXPECT_EQ(sdl_disks_offer("d1.adf", 0, report), 1);
    // Read back instead of using files(), since the system may give another spelling of the
    // folder, for instance where a symbolic link is resolved.
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(std::string(sdl_roles[0].path), cwd + "/d1.adf");
    // A drive-letter path is taken as it is.
    EXPECT_EQ(sdl_disks_offer("C:\\games\\d2.adf", 0, report), 0);
    // The given path too long, or too long once joined.
    std::string longest(1022 - cwd.size(), 'a');
    // With the folder and a slash in front this comes to 1023 characters, for example 20 + 1 +
    // 1002, and is refused. The next path has 1023 characters before any joining. Both reports
    // show only the first 200.
    EXPECT_EQ(sdl_disks_offer(longest.c_str(), 0, report), 0);
    EXPECT_EQ(sdl_disks_offer(std::string(1023, '/').c_str(), 0, report), 0);
    ASSERT_EQ(chdir(was.c_str()), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 d1.adf: Disk 1, verified dump",
                                               "1 cannot read C:\\games\\d2.adf: No such file or directory",
                                               "1 " + longest.substr(0, 200) + ": path too long",
                                               "1 " + std::string(200, '/') + ": path too long"}));
}

TEST_F(DiskSet, RememberedPathsFillEmptyRolesOnce) {
    sdl_settings_set("disk.disk1", (files() + "d1k.adf").c_str());
    sdl_settings_set("disk.disk2", (files() + "eu.zip").c_str());
    sdl_settings_set("disk.disk3", (files() + "eu.zip").c_str());
    // Goes through the roles in order and skips one that is filled by the time its turn comes.
    // Role 1's archive fills role 2 as well, so eu.zip is opened once though two settings name it.
    sdl_disks_offer_remembered(report);
    // Disk 1 was filled from its own path, so the archive's Disk 1 goes
    // silently; Disk 3 came with the archive and is not offered again.
    EXPECT_EQ(lines, (std::vector<std::string>{"0 d1k.adf: Disk 1, known dump",
                                               std::string("0 eu.zip:d2.adz: ") + D2 + ", verified dump",
                                               std::string("0 eu.zip:d3.adf: ") + D3 + ", verified dump"}));
    EXPECT_EQ(role_text(0), "2 Disk 1 (release B)");

    lines.clear();
    // Empties the roles but leaves the settings, which are then pointed at files that fill
    // nothing.
    for (int r : {0, 1, 2}) {
        std::free(sdl_roles[r].image);
        sdl_roles[r] = DiskRole{};
    }
    sdl_settings_set("disk.disk1", (files() + "gone.adf").c_str());
    sdl_settings_set("disk.disk2", (files() + "stranger.adf").c_str());
    sdl_settings_set("disk.disk3", (files() + "stranger.adf").c_str());
    // A missing file does not stop the ones after it. stranger.adf is remembered for two roles
    // that both stay empty, yet it gives one line: a path already tried is not offered again.
    sdl_disks_offer_remembered(report);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 cannot read " + files() + "gone.adf: No such file or directory",
                                               "1 stranger.adf: not a disk of Quillmere"}));
}

TEST_F(DiskSet, RememberStoresTheFilledRolesPaths) {
    sdl_disks_offer((files() + "d1.adf").c_str(), 0, report);
    sdl_disks_offer((files() + "d3t.adf").c_str(), 0, report);
    // Role 1 is empty, so its setting must survive. A disk that was not found this time is then
    // still remembered for the next start.
    sdl_settings_set("disk.disk2", "/kept/as/it/is.adf");
    sdl_disks_remember();
    EXPECT_EQ(std::string(sdl_settings_get("disk.disk1")), files() + "d1.adf");
    EXPECT_EQ(std::string(sdl_settings_get("disk.disk2")), "/kept/as/it/is.adf");
    EXPECT_EQ(std::string(sdl_settings_get("disk.disk3")), files() + "d3t.adf");
}

TEST_F(DiskSet, ReadyWhenTheBootDrivesRolesAreFilled) {
    char missing[64];
    sdl_disks_offer((files() + "d2eu.adf").c_str(), 0, report);
    // A filled role is not enough: the boot drives need role 0, and only role 1 has an image.
    EXPECT_EQ(sdl_disks_ready(), 0);
    sdl_disks_missing(missing, sizeof missing);
    EXPECT_STREQ(missing, "Disk 1");
    // Four bytes leave room for three characters and the terminator, so the name is cut, not
    // written past the end.
    sdl_disks_missing(missing, 4);
    EXPECT_STREQ(missing, "Dis");
    sdl_disks_offer((files() + "d1t.adf").c_str(), 0, report);
    EXPECT_EQ(sdl_disks_ready(), 1);
    sdl_disks_missing(missing, sizeof missing);
    EXPECT_STREQ(missing, "");
    EXPECT_EQ(sdl_disks_boot_drives(), game_def.drives);
}

TEST_F(DiskSet, AttachHandsReadOnlyImagesOverOnce) {
    Machine* m = machine_for_test();
    sdl_disks_offer((files() + "d1t.adf").c_str(), 0, report);
    sdl_disks_offer((files() + "d2eu.adf").c_str(), 0, report);
    // The first call marks the roles as attached and the second passes over them, so the notice
    // about the unknown dump comes once. Disk 2 is verified and gives none.
    sdl_disks_attach(m, notice);
    sdl_disks_attach(m, notice);
    // The game has no hacks, so nothing may stay inactive.
    EXPECT_EQ(notices, std::vector<std::string>{"Unknown dump of Disk 1: running anyway"});
    for (int r : {0, 1}) {
        EXPECT_EQ(m->roles[r].image, sdl_roles[r].image);
        // A read-only role gives the machine no writable pointer, so only image leads to its
        // bytes.
        EXPECT_EQ(m->roles[r].writable, nullptr);
        EXPECT_EQ(sdl_roles[r].attached, 1);
    }
    EXPECT_EQ(m->roles[2].image, nullptr);
    EXPECT_EQ(sdl_roles[2].attached, 0);
}

TEST_F(DiskSet, OpeningWhileRunningReplacesAndTakesOut) {
    Machine* m = machine_for_test();
    for (const char* f : {"d1.adf", "d2eu.adf", "d3eu.adf"}) sdl_disks_offer((files() + f).c_str(), 0, report);
    sdl_disks_attach(m, notice);
    amiga_insert(m, 0, 0);
    amiga_insert(m, 1, 1);
    // Set beforehand so that the later check for an empty setting shows that it was cleared.
    sdl_settings_set("disk.disk2", (files() + "d2eu.adf").c_str());
    lines.clear();

    // A lesser dump of an attached role still replaces it.
    int replaced = 0;
    // sdl_disks_offer would ignore a known dump after a verified one. Opening a file while the
    // game runs is a direct choice, so the status is not compared. The machine must get the new
    // pointer too, as the old image has been replaced.
    EXPECT_EQ(sdl_disks_open(m, (files() + "d1k.adf").c_str(), &replaced, report), 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(m->roles[0].image, sdl_roles[0].image);
    EXPECT_EQ(role_text(0), "2 Disk 1 (release B)");

    // Another set: Disk 2 leaves the drive, the machine and the settings.
    replaced = 0;
    lines.clear();
    // The new disk is of set us, so Disk 2 of set eu has to go. Disk 3 of set eu is simply
    // replaced, being the same role, and Disk 1 stays in its drive because release B's dump has no
    // set.
    EXPECT_EQ(sdl_disks_open(m, (files() + "d3us.adf").c_str(), &replaced, report), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 Disk 2 (EU): " + std::string(D2) + " taken out, it does not go with d3us.adf",
                                               "0 d3us.adf: " + std::string(D3) + ", known dump"}));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(role_text(1), "-");
    EXPECT_EQ(m->roles[1].image, nullptr);
    EXPECT_EQ(m->drive_role[1], -1);
    EXPECT_EQ(m->drive_role[0], 0);
    EXPECT_STREQ(sdl_settings_get("disk.disk2"), "");
    EXPECT_EQ(m->roles[2].image, sdl_roles[2].image);

    // Filling a role the machine never had replaces nothing.
    replaced = 0;
    // Role 1 was taken out above and is no longer attached. Opening a file fills the role but does
    // not hand the image to the machine; that is left to sdl_disks_attach.
    EXPECT_EQ(sdl_disks_open(m, (files() + "d2us.adf").c_str(), &replaced, report), 1);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(m->roles[1].image, nullptr);
    EXPECT_EQ(sdl_roles[1].attached, 0);
}

struct InsertCase {
    const char* title;
    // Each value is a role number, or -1 for an empty drive.
    int df0, df1;   // before
    int started;
    int drive, role;
    int after0, after1;
    std::vector<std::string> notices;
};

// In the swap DF0 holds role 2 and DF1 role 1; asking for role 2 in DF1 sends role 1 to DF0, so no
// disk is in two drives. Notices come in drive order and only for drives that changed. A request
// that is out of range, too early or for a role without an image changes nothing and gives no
// notice.
const InsertCase insert_cases[] = {
    {"swap with the drive holding it", 2, 1, 1, 1, 2, 1, 2,
     {std::string("DF0: ") + D2, std::string("DF1: ") + D3}},
    {"move from a drive into an empty one", 2, -1, 1, 1, 2, -1, 2, {"DF0: empty", std::string("DF1: ") + D3}},
    {"into an empty drive", -1, -1, 1, 0, 0, 0, -1, {"DF0: Disk 1"}},
    {"take out", 0, 1, 1, 1, -1, 0, -1, {"DF1: empty"}},
    {"take out of an empty drive", 0, -1, 1, 1, -1, 0, -1, {}},
    {"already there", 0, 1, 1, 1, 1, 0, 1, {}},
    {"role without an image", 0, -1, 1, 1, 2, 0, -1, {}},  // role 2 left out of the machine below
    {"drive beyond drive_count", 0, -1, 1, 2, 1, 0, -1, {}},
    {"role beyond the game's disks", 0, -1, 1, 1, 3, 0, -1, {}},
    {"before the machine started", 0, -1, 0, 1, 1, 0, -1, {}},
};

class Insert : public DiskSet, public testing::WithParamInterface<InsertCase> {};

TEST_P(Insert, ChoosesAndSwaps) {
    const InsertCase& c = GetParam();
    Machine* m = machine_for_test();
    // The case is picked by its title, so this string and the one in insert_cases have to be
    // changed together. Otherwise Disk 3 would be loaded and role 2 would have an image after all.
    bool third = std::string(c.title) != "role without an image";
    for (const char* f : {"d1.adf", "d2eu.adf", "d3eu.adf"})
        if (third || std::strcmp(f, "d3eu.adf")) sdl_disks_offer((files() + f).c_str(), 0, report);
    sdl_disks_attach(m, notice);
    // Puts the disks in directly, without the checks and notices of sdl_disks_insert, so each case
    // starts from exactly the drives it lists.
    amiga_insert(m, 0, c.df0);
    amiga_insert(m, 1, c.df1);
    m->started = uint8_t(c.started);
    notices.clear();
    sdl_disks_insert(m, c.drive, c.role, notice);
    EXPECT_EQ(m->drive_role[0], c.after0);
    EXPECT_EQ(m->drive_role[1], c.after1);
    // Drive 2 is past the game's drive count and must stay empty in every case, including the one
    // that asks for it.
    EXPECT_EQ(m->drive_role[2], -1);
    EXPECT_EQ(notices, c.notices);
}

INSTANTIATE_TEST_SUITE_P(Drives, Insert, testing::ValuesIn(insert_cases),
                         [](const testing::TestParamInfo<InsertCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(DiskSet, ImportNeedsAWritableRole) {
    // Covers role numbers outside the game's three disks as well as read-only roles. Each is
    // turned away before the file is reported on, which is why no line appears even though d1.adf
    // is a good disk.
    for (int role : {-1, 0, 2, 3, 8}) EXPECT_EQ(sdl_disks_import(role, (files() + "d1.adf").c_str(), report), -1);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
