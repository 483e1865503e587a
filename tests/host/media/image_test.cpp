// Image files: expansion of ADF, gzip and ZIP files, hostile inputs, and
// identification against the catalogue and the identify functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "fixtures.h"
#include "host/media/image.h"
#include "test_catalogue.h"

namespace {

// Expands ADF, gzip and ZIP bytes built in memory through sdl_image_expand and checks the count,
// names, images and error texts that come back; then classifies fixture disks through
// sdl_image_identify. Each row of the expansion table carries a function that makes its bytes, and
// an expected image is named by a seed, from which the test rebuilds the disk to compare with. The
// identification cases need the shared test catalogue loaded first, because their expected results
// follow from its rows.
const std::string NOT_ADF = "not an 880 KB double-density ADF";
const std::string NOT_GZ = "not a readable gzip stream";
const std::string TRUNCATED = "a truncated gzip stream";

// One expected slot. With an error set the seed is not looked at: the image must be null and the
// text must match.
struct Expect {
    std::string name;
    std::string error;  // empty: an image equal to fx_disk(seed)
    int seed = 0;
};

// Expected entries are compared by position, so they stand in archive order. A positive count with
// no entries selects the rule for generated archives, where image i must equal fx_disk(100 + i).
struct ExpandCase {
    const char* title;
    std::string file;
    // A function rather than the bytes, so that registering the table does not build the disk
    // images of every case; each test makes its own.
    std::function<Bytes()> make;
    int count;              // -1: refused with error
    std::string error;      // for -1; a trailing '*' matches any rest
    std::vector<Expect> entries;
};

// The star form compares the text before the star and then wants a closing bracket, so the detail
// inside the brackets may vary: "not a readable ZIP (*" accepts "not a readable ZIP (x)". The
// prefix is tested first, which keeps back() from being reached on an empty text as long as the
// pattern has something before its star.
bool text_matches(const std::string& pattern, const std::string& text) {
    if (!pattern.empty() && pattern.back() == '*')
        return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0 &&
               text.back() == ')';
    return pattern == text;
}

// Cuts or pads a copy. The 0xE5 fill matters after a gzip stream: it is neither zero padding nor
// the first byte of another member.
Bytes with_size(Bytes b, size_t n) {
    b.resize(n, 0xE5);
    return b;
}

// "name" without its NUL: the header's text runs into the trailer.
Bytes name_into_trailer() {
    // The ten fixed header bytes; the fourth, 0x08, announces a name that ends with a NUL.
    Bytes b = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 3};
    for (char c : std::string("Disk1.adf-and-more")) b.push_back(uint8_t(c));
    // A member's last eight bytes are its CRC-32 and length. The length 901120 is stored as 00 C0
    // 0D 00, so a search for the missing NUL does succeed, but only inside the trailer, and no
    // deflate data is left.
    Bytes trailer = fx_gzip(fx_disk(1));
    b.insert(b.end(), trailer.end() - 8, trailer.end());
    return b;
}

Bytes corrupt_gzip() {
    Bytes b = fx_gzip(fx_disk(1));
    // Starting at 40 spares the fixed header, and stopping eight bytes early spares the trailer,
    // so the claimed length stays right and only the data is damaged.
    for (size_t i = 40; i < b.size() - 8; i += 97) b[i] ^= 0x5A;
    return b;
}

// Deflates far more than a disk while the trailer claims one disk.
Bytes gzip_bomb() {
    Bytes big(4 * DISK_SIZE, 0);
    // Length and CRC both describe one disk of zeros, so a reader that stopped after DISK_SIZE
    // bytes would find everything in order. Only noticing that more output follows, 3604480 bytes
    // in all, gives the stream away.
    Bytes b = fx_gzip(big, {.isize = DISK_SIZE, .crc = fx_crc(Bytes(DISK_SIZE, 0))});
    return b;
}

// The disk in gzip members of the given sizes (the last takes the rest),
// concatenated as `cat a.gz b.gz` does.
Bytes gzip_members(const Bytes& disk, std::vector<size_t> sizes) {
    Bytes out;
    size_t at = 0;
    // Runs once more than there are sizes, the extra turn taking the rest: {400000} gives members
    // of 400000 and 501120 bytes, {0, 512} gives 0, 512 and 900608. The sizes must not add up to
    // more than the disk, or the unsigned subtraction wraps.
    for (size_t i = 0; i <= sizes.size(); i++) {
        size_t n = i < sizes.size() ? sizes[i] : disk.size() - at;
        Bytes m = fx_gzip(Bytes(disk.begin() + long(at), disk.begin() + long(at + n)));
        out.insert(out.end(), m.begin(), m.end());
        at += n;
    }
    return out;
}

// The seeds from 100 and the names disk0.adf, disk1.adf and so on are repeated in the test body,
// which checks these archives without listed entries; change both together.
std::vector<ZipMember> adf_members(int n) {
    std::vector<ZipMember> m;
    for (int i = 0; i < n; i++) m.push_back({"disk" + std::to_string(i) + ".adf", fx_disk(100 + i)});
    return m;
}

// Two kinds of failure are told apart: a file refused as a whole has count -1 and one message,
// while a bad image or archive member still takes a slot, with its own error and no image.
std::vector<ExpandCase> expand_cases() {
    std::vector<ExpandCase> c;
    auto ok = [](std::string name, int seed) { return Expect{name, "", seed}; };
    auto bad = [](std::string name, std::string error) { return Expect{name, error, 0}; };
    // Raw images.
    c.push_back({"adf, upper case", "GAME.ADF", [] { return fx_disk(1); }, 1, "", {ok("GAME.ADF", 1)}});
    c.push_back({"adf one byte long", "game.adf", [] { return with_size(fx_disk(1), DISK_SIZE + 1); }, 1, "",
                 {bad("game.adf", NOT_ADF)}});
    c.push_back({"adf empty", "game.adf", [] { return Bytes(); }, 1, "", {bad("game.adf", NOT_ADF)}});
    // The content is a good disk, so the name alone causes the refusal.
    c.push_back({"unknown extension", "notes.txt", [] { return fx_disk(1); }, -1, "not an ADF, ADZ, GZ or ZIP", {}});
    c.push_back({"no extension", "adf", [] { return fx_disk(1); }, -1, "not an ADF, ADZ, GZ or ZIP", {}});
    // Gzip streams and their header fields.
    c.push_back({"gzip plain", "d.adz", [] { return fx_gzip(fx_disk(2)); }, 1, "", {ok("d.adz", 2)}});
    // The slot is named after the outer file, not after the name stored in the stream.
    c.push_back({"gzip FNAME FCOMMENT", "d.GZ", [] { return fx_gzip(fx_disk(2), {.name = "d.adf", .comment = "c"}); },
                 1, "", {ok("d.GZ", 2)}});
    // An extra field of 300 bytes needs both bytes of its length, so reading just the low one
    // would skip 44.
    c.push_back({"gzip FEXTRA FHCRC FNAME", "d.adz",
                 [] { return fx_gzip(fx_disk(2), {.name = "x", .extra = 300, .header_crc = true}); }, 1, "",
                 {ok("d.adz", 2)}});
    c.push_back({"gzip empty FEXTRA", "d.adz", [] { return fx_gzip(fx_disk(2), {.extra = 0}); }, 1, "",
                 {ok("d.adz", 2)}});
    // Here only the claimed length is wrong and the wrong-size text is expected; the next case
    // claims a disk but inflates one byte short, which counts as an unreadable stream.
    c.push_back({"gzip ISIZE 901121", "d.adz", [] { return fx_gzip(fx_disk(2), {.isize = DISK_SIZE + 1}); }, 1, "",
                 {bad("d.adz", NOT_ADF)}});
    c.push_back({"gzip inflates short", "d.adz",
                 [] { return fx_gzip(with_size(fx_disk(2), DISK_SIZE - 1), {.isize = DISK_SIZE}); }, 1, "",
                 {bad("d.adz", NOT_GZ)}});
    c.push_back({"gzip inflates past a disk", "d.adz", gzip_bomb, 1, "", {bad("d.adz", NOT_GZ)}});
    c.push_back({"gzip CRC wrong", "d.adz", [] { return fx_gzip(fx_disk(2), {.crc = 1234}); }, 1, "",
                 {bad("d.adz", NOT_GZ)}});
    c.push_back({"gzip corrupt data", "d.adz", corrupt_gzip, 1, "", {bad("d.adz", NOT_GZ)}});
    // A file of several members is read as gzip -d reads it.
    c.push_back({"gzip two members", "d.adz", [] { return gzip_members(fx_disk(2), {400000}); }, 1, "",
                 {ok("d.adz", 2)}});
    c.push_back({"gzip three members, one empty", "d.gz", [] { return gzip_members(fx_disk(2), {0, 512}); }, 1, "",
                 {ok("d.gz", 2)}});
    // Both members are good disks, but together they make 1802240 bytes; the first must not be
    // taken on its own.
    c.push_back({"gzip two disks", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2)), second = fx_gzip(fx_disk(3));
                     b.insert(b.end(), second.begin(), second.end());
                     return b;
                 },
                 1, "", {bad("d.adz", NOT_ADF)}});
    // Members of 1000 and 449560 bytes, each sound, so only the total of 450560 is wrong.
    c.push_back({"gzip two members that make a half disk", "d.adz",
                 [] { return gzip_members(with_size(fx_disk(2), DISK_SIZE / 2), {1000}); }, 1, "",
                 {bad("d.adz", NOT_ADF)}});
    c.push_back({"gzip member and rubbish", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2));
                     return with_size(b, b.size() + 100);
                 },
                 1, "", {bad("d.adz", NOT_GZ)}});
    // Cut anywhere after the header, the stream is truncated.
    c.push_back({"gzip truncated", "d.adz", [] { return with_size(fx_gzip(fx_disk(2)), 2000); }, 1, "",
                 {bad("d.adz", TRUNCATED)}});
    c.push_back({"gzip without its trailer's last byte", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2));
                     // The file now ends in 00 C0 0D, so its last four bytes no longer read as a
                     // disk's length; the answer must still be truncation, not a wrong size.
                     return with_size(b, b.size() - 1);
                 },
                 1, "", {bad("d.adz", TRUNCATED)}});
    c.push_back({"gzip second member truncated", "d.adz",
                 [] {
                     Bytes b = gzip_members(fx_disk(2), {400000});
                     return with_size(b, b.size() - 3000);
                 },
                 1, "", {bad("d.adz", TRUNCATED)}});
    // Data cut out before the trailer: the data ends first.
    c.push_back({"gzip data cut out", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2));
                     b.erase(b.begin() + 2000, b.end() - 8);
                     return b;
                 },
                 1, "", {bad("d.adz", TRUNCATED)}});
    c.push_back({"gzip name into trailer", "d.adz", name_into_trailer, 1, "", {bad("d.adz", NOT_GZ)}});
    c.push_back({"gzip FEXTRA past the trailer", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2), {.extra = 4});
                     // Offsets 10 and 11, right after the fixed header, hold the extra field's
                     // length, low byte first: 4 becomes 65535.
                     b[10] = 0xFF, b[11] = 0xFF;
                     return b;
                 },
                 1, "", {bad("d.adz", NOT_GZ)}});
    // Twenty bytes: ten fixed, two for the header CRC that flag 2 announces, and eight for a
    // trailer, which leaves none for data.
    c.push_back({"gzip header only", "d.adz",
                 [] { return Bytes{0x1F, 0x8B, 0x08, 2, 0, 0, 0, 0, 0, 3, 1, 2, 0, 0xC0, 0x0D, 0, 0, 0, 0, 0}; }, 1,
                 "", {bad("d.adz", NOT_GZ)}});
    // One byte less than the ten of the smallest header and the eight of the trailer.
    c.push_back({"gzip 17 bytes", "d.gz", [] { return with_size(Bytes{0x1F, 0x8B, 0x08}, 17); }, 1, "",
                 {bad("d.gz", NOT_GZ)}});
    c.push_back({"adz not gzip", "d.adz", [] { return fx_disk(2); }, 1, "", {bad("d.adz", NOT_GZ)}});
    c.push_back({"gzip method not deflate", "d.adz",
                 [] {
                     Bytes b = fx_gzip(fx_disk(2));
                     b[2] = 7;
                     return b;
                 },
                 1, "", {bad("d.adz", NOT_GZ)}});
    // ZIP archives.
    c.push_back({"zip of several", "set.zip",
                 [] {
                     // The text and the folder take no slot, so five members give three entries
                     // with no gaps between them.
                     return fx_zip({{"a.adf", fx_disk(3)},
                                    {"readme.txt", Bytes(50, 'r')},
                                    {"b.adz", fx_gzip(fx_disk(4), {.name = "b.adf"})},
                                    {"sub/", {}},
                                    {"c.gz", fx_gzip(fx_disk(5))}});
                 },
                 3, "", {ok("set.zip:a.adf", 3), ok("set.zip:b.adz", 4), ok("set.zip:c.gz", 5)}});
    c.push_back({"zip of 16", "16.zip", [] { return fx_zip(adf_members(16)); }, 16, "", {}});
    c.push_back({"zip of 17", "17.zip", [] { return fx_zip(adf_members(17)); }, -1, "more than 16 images", {}});
    // The limit counts images, not members: 17 members are fine when one is a text.
    c.push_back({"zip of 16 and a text", "16.zip",
                 [] {
                     auto m = adf_members(16);
                     m.push_back({"z.txt", Bytes(10, 'z')});
                     return fx_zip(m);
                 },
                 16, "", {}});
    c.push_back({"zip text only", "t.zip", [] { return fx_zip({{"readme.txt", Bytes(100, 'r')}}); }, -1,
                 "holds no .adf, .adz or .gz", {}});
    c.push_back({"zip member in a folder", "arc.zip", [] { return fx_zip({{"d/Disk1.ADZ", fx_gzip(fx_disk(6))}}); },
                 1, "", {ok("arc.zip:d/Disk1.ADZ", 6)}});
    // Member names are kept as they are, as text. A name that is nothing but its extension still
    // counts as an image.
    c.push_back({"zip member names with dots", "arc.zip",
                 [] { return fx_zip({{"../../x/.adf", fx_disk(7)}, {"..\\..\\y.gz", Bytes(30, 1)}}); }, 2, "",
                 {ok("arc.zip:../../x/.adf", 7), bad("arc.zip:..\\..\\y.gz", NOT_GZ)}});
    // A bad member must not stop the ones after it.
    c.push_back({"zip good beside bad members", "mix.zip",
                 [] {
                     return fx_zip({{"short.adf", Bytes(1000, 1)}, {"bad.adz", corrupt_gzip()}, {"good.adf", fx_disk(8)}});
                 },
                 3, "", {bad("mix.zip:short.adf", NOT_ADF), bad("mix.zip:bad.adz", NOT_GZ), ok("mix.zip:good.adf", 8)}});
    // The shown name keeps 200 characters of the member's 304 and loses the extension, which must
    // still decide how the member is read.
    c.push_back({"zip long member name", "l.zip", [] { return fx_zip({{std::string(300, 'n') + ".adf", fx_disk(9)}}); },
                 1, "", {ok("l.zip:" + std::string(200, 'n'), 9)}});
    c.push_back({"zip garbage", "g.zip", [] { return Bytes(5000, 'g'); }, -1, "not a readable ZIP (*", {}});
    // libzip takes an empty file for an empty archive.
    c.push_back({"zip empty file", "g.zip", [] { return Bytes(); }, -1, "holds no .adf, .adz or .gz", {}});
    // Sizes claimed by the archive, never believed.
    c.push_back({"zip adz member claiming 4 GB", "h.zip",
                 [] {
                     Bytes z = fx_zip({{"a.adz", fx_gzip(fx_disk(10))}});
                     fx_zip_claim_size(&z, 0, 0xFFFFFFF0u);
                     return z;
                 },
                 1, "", {bad("h.zip:a.adz", NOT_GZ)}});
    // The same claim as for the adz member, but an ADF's size is checked as such, hence the other
    // text.
    c.push_back({"zip adf member claiming 4 GB", "h.zip",
                 [] {
                     Bytes z = fx_zip({{"a.adf", fx_disk(10)}});
                     fx_zip_claim_size(&z, 0, 0xFFFFFFF0u);
                     return z;
                 },
                 1, "", {bad("h.zip:a.adf", NOT_ADF)}});
    // The claimed size is right, so the shortfall shows as a failed read instead of a wrong size.
    c.push_back({"zip adf member claiming a disk, holding less", "h.zip",
                 [] {
                     Bytes z = fx_zip({{"a.adf", Bytes(1000, 3)}});
                     fx_zip_claim_size(&z, 0, DISK_SIZE);
                     return z;
                 },
                 1, "", {bad("h.zip:a.adf", "not a readable ZIP member (*")}});
    // The first DISK_SIZE bytes are a perfect disk, so cutting off the surplus would wrongly pass.
    c.push_back({"zip adf member claiming a disk, holding more", "h.zip",
                 [] {
                     Bytes z = fx_zip({{"a.adf", with_size(fx_disk(10), DISK_SIZE + 5000)}});
                     fx_zip_claim_size(&z, 0, DISK_SIZE);
                     return z;
                 },
                 1, "", {bad("h.zip:a.adf", "not a readable ZIP member (*")}});
    return c;
}

// GoogleTest finds this by the argument's namespace, so it has to stay beside the type; it prints
// the title in place of raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.title; }

class Expand : public testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, GivesTheEntriesAndTexts) {
    const ExpandCase& c = GetParam();
    ImageEntry entries[SDL_IMAGE_MAX];
    // The fill makes every image pointer non-null, so the null checks below hold only if expansion
    // wrote all the slots, unused ones included.
    std::memset(entries, 0x7F, sizeof entries);  // expansion clears them
    char error[128] = "untouched";
    Bytes file = c.make();
    // Expansion gets a heap copy that the test does not free afterwards.
    int n = sdl_image_expand(c.file.c_str(), fx_malloc_copy(file), file.size(), entries, error, sizeof error);
    ASSERT_EQ(n, c.count) << error;
    if (n < 0) {
        EXPECT_TRUE(text_matches(c.error, error)) << error;
        for (const ImageEntry& e : entries) EXPECT_EQ(e.image, nullptr);
        return;
    }
    for (int i = n; i < SDL_IMAGE_MAX; i++) EXPECT_EQ(entries[i].image, nullptr);
    for (size_t i = 0; i < c.entries.size(); i++) {
        const Expect& x = c.entries[i];
        const ImageEntry& e = entries[i];
        EXPECT_EQ(std::string(e.name), x.name);
        if (x.error.empty()) {
            ASSERT_NE(e.image, nullptr) << e.name << ": " << e.error;
            EXPECT_EQ(std::memcmp(e.image, fx_disk(x.seed).data(), DISK_SIZE), 0) << e.name;
        } else {
            EXPECT_EQ(e.image, nullptr) << e.name;
            EXPECT_TRUE(text_matches(x.error, e.error)) << e.name << ": " << e.error;
        }
    }
    if (c.entries.empty())  // the 16-member archives: every image, in order
        for (int i = 0; i < n; i++) {
            ASSERT_NE(entries[i].image, nullptr) << entries[i].error;
            EXPECT_EQ(std::memcmp(entries[i].image, fx_disk(100 + i).data(), DISK_SIZE), 0);
            EXPECT_EQ(std::string(entries[i].name), c.file + ":disk" + std::to_string(i) + ".adf");
        }
    // The images belong to the caller; free accepts the null of failed and unused slots.
    for (ImageEntry& e : entries) std::free(e.image);
}

INSTANTIATE_TEST_SUITE_P(Files, Expand, testing::ValuesIn(expand_cases()),
                         [](const testing::TestParamInfo<ExpandCase>& i) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores: the first case becomes 0_adf__upper_case.
                             std::string s = std::to_string(i.index) + "_" + i.param.title;
                             for (char& ch : s)
                                 if (!isalnum(uint8_t(ch))) ch = '_';
                             return s;
                         });

// Roles count from 0, with -1 for no disk. In the cases below status 3 goes with a verified dump,
// 2 with a known one, 1 with a track match alone and 0 with a refusal, which carries a message.
struct IdentifyCase {
    int seed;
    int role;
    int status;
    const char* dump_name;
    const char* set;
    const char* message;
};

void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << "seed " << c.seed; }

class Identify : public testing::TestWithParam<IdentifyCase> {};

TEST_P(Identify, ClassifiesByCatalogueThenTrackRule) {
    load_test_catalogue();
    const IdentifyCase& c = GetParam();
    ImageMatch m;
    // Filled with rubbish so that null names and empty messages prove that identification sets
    // every field checked here.
    std::memset(&m, 0x55, sizeof m);
    sdl_image_identify(fx_disk(c.seed).data(), &m);
    EXPECT_EQ(m.role, c.role);
    EXPECT_EQ(m.status, c.status);
    // EXPECT_STREQ takes two null pointers as equal but null and "" as different, so a missing
    // name must really be null.
    EXPECT_STREQ(m.dump_name, c.dump_name);
    EXPECT_STREQ(m.set, c.set);
    EXPECT_STREQ(m.message, c.message);
}

// D2_UNUSABLE also has a track row for disk2, and its refusal shows that the dump row decides
// first. The track-only seeds get a role but no dump name or set.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Identify,
    testing::Values(IdentifyCase{D1_VERIFIED, 0, 3, "Disk 1 (release A)", nullptr, ""},
                    IdentifyCase{D1_KNOWN, 0, 2, "Disk 1 (release B)", nullptr, ""},
                    IdentifyCase{D2_EU, 1, 3, "Disk 2 (EU)", "eu", ""},
                    IdentifyCase{D3_US, 2, 2, "Disk 3 (US)", "us", ""},
                    IdentifyCase{D2_UNUSABLE, -1, 0, nullptr, nullptr, UNUSABLE_TEXT},
                    IdentifyCase{D_SAVE, -1, 0, nullptr, nullptr,
                                 "dumps.txt names save, which is not a read-only role of Quillmere"},
                    IdentifyCase{D3_TRACK, 2, 1, nullptr, nullptr, ""},
                    IdentifyCase{D1_TRACK, 0, 1, nullptr, nullptr, ""},
                    IdentifyCase{D_STRANGER, -1, 0, nullptr, nullptr, "not a disk of Quillmere"}));

}  // namespace
