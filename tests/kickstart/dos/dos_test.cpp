// dos.library called natively as the trap dispatcher calls it: registers in,
// hle_dos_call, registers out. Disks are built in-process from the fixture
// tree (DF0 OFS, DF1 the same tree as FFS).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/interp.h"
#include "runtime/run.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/dos/dos.h"
#include "runtime/kickstart/dos/ofs.h"
#include "runtime/mem.h"
#include "tests/support/machine.h"
#include "tests/kickstart/dos/ofs_fixture.h"

namespace {

// Drives the dos.library handlers on an emulated Amiga with two floppies and checks registers,
// guest memory, the process's IoErr long and the fatal message. Apart from the library base test,
// each test starts from the Dos fixture, whose constructor builds, inserts and mounts the disks,
// starts the clock and makes a process with a console. Its call() then loads D1-D3 and returns D0.
// Drives, process and fatal flag live on the Machine, so pulling a disk or turning requesters off
// affects the calls that follow. The last test runs 68000 code frame by frame and compares what it
// leaves in chip RAM.
constexpr uint32_t NAME = 0x70000, BUF = 0x40000, FIB = 0x71000, STAMP = 0x71200;
// Library vector offsets with the sign dropped: Open sits at base - 30, so its number here is 30.
constexpr uint32_t OPEN = 30, CLOSE = 36, READ = 42, WRITE = 48, INPUT = 54, OUTPUT = 60, SEEK = 66, LOCK = 84,
                   UNLOCK = 90, DUPLOCK = 96, EXAMINE = 102, CURRENTDIR = 126, IOERR = 132, LOADSEG = 150,
                   UNLOADSEG = 156, DEVICEPROC = 174, DATESTAMP = 192, DELAY = 198, ISINTERACTIVE = 216;
constexpr uint32_t OLDFILE = 1005;

// Filled by capture(), which is installed as the machine's log hook. The hook is a plain function
// without a context argument, hence the namespace-level vector; tests clear it just before the
// step whose lines they compare.
std::vector<std::string> log_lines;
void capture(const char* text) { log_lines.push_back(text); }

// An overlaid program: root of one 8-long code hunk, then one node.
std::vector<uint8_t> overlaid_program() {
    // Counting longs from 0, the root's header starts at 0, its code data at 8, the overlay block
    // at 17 (table longs 7 and 9) and the node's header at 21. LoadSegPlainAndOverlaid seeks to 21
    // * 4 = 84, so a long added or removed before the node must change that offset too.
    std::vector<uint32_t> l = {0x3F3, 0, 2, 0, 0, 8, 0x3E9, 8, 0x4E75, 0, 0, 0, 0, 0, 0, 0, 0x3F2, 0x3F5, 1, 7, 9,
                               0x3F3, 0, 2, 1, 1, 1, 0x3E9, 1, 0x55555555, 0x3F2, 0x3F6};
    std::vector<uint8_t> out;
    // Hunk files are big-endian, so the top byte goes first: 0x3F3 becomes 00 00 03 F3.
    for (uint32_t v : l)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

struct Dos {
    Machine* m;
    // Members rather than constructor locals, because amiga_attach is given pointers into them and
    // later calls read from those disks.
    std::vector<uint8_t> ofs, ffs;
    uint32_t process;

    explicit Dos(std::vector<OfsNode> extra = {}) {
        OfsNode tree = fixture_tree();
        // Extra nodes join the tree before either image is built, so they appear on both disks.
        for (OfsNode& n : extra) tree.children.push_back(std::move(n));
        OfsNode exe;
        exe.name = "Overlaid";
        exe.data = overlaid_program();
        tree.children.push_back(exe);
        OfsNode plain;
        plain.name = "Plain";
        // One code hunk of one long. The instruction 0x4E75 (RTS) is in the upper word here, so it
        // is the first word of the loaded segment; in the overlaid program it is the lower word.
        plain.data = {0, 0, 3, 0xF3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0xE9, 0, 0, 0, 1,
                      0x4E, 0x75, 0, 0, 0, 0, 3, 0xF2};
        tree.children.push_back(plain);
        ofs = fixture_image(tree, "Work");
        ffs = fixture_image(tree, "Fast");
        // Converts the second image in place, which leaves the same files stored under FFS with
        // 512 data bytes in a block instead of 488.
        fixture_to_ffs(&ffs);
        m = test_machine();
        log_lines.clear();
        m->log = capture;
        amiga_attach(m, 0, ofs.data(), 0);
        amiga_attach(m, 1, ffs.data(), 0);
        // drive_role is indexed by drive and holds the number of the attached disk, or -1 for an
        // empty drive. Both must be set before hle_dos_mount looks for volumes.
        m->drive_role[0] = 0;
        m->drive_role[1] = 1;
        EXPECT_EQ(hle_dos_make_drives(m), 0);
        hle_dos_mount(m);
        hle_dos_start_clock(m);
        m->hle.dos.started = 1;
        // A Process structure is 188 bytes. The tests use its IoErr result at 148, input and
        // output handles at 156 and 160, and window pointer at 184. It is cleared, so the window
        // pointer starts at 0 and a missing volume is fatal unless a test changes that.
        process = hle_alloc(m, 188, MEMF_PUBLIC | MEMF_CLEAR, 0);
        hle_w32(m, EXEC_THISTASK, process);
        uint32_t console = hle_dos_make_console(m);
        hle_w32(m, process + 156, console);
        hle_w32(m, process + 160, console);
        // The S: assign is bound to a directory block on drive 0, so the block number must come
        // from that same image.
        uint32_t s = hle_ofs_lookup(ofs.data(), OFS_ROOT_BLOCK, "S");
        EXPECT_EQ(hle_dos_add_assign(m, "S", 0, s), 0);
        EXPECT_FALSE(m->fatal) << m->fatal_msg;
    }

    // One call as the dispatcher makes it; D1 must equal D0 afterwards.
    uint32_t call(uint32_t lvo, uint32_t d1 = 0, uint32_t d2 = 0, uint32_t d3 = 0) {
        // The marker exposes a handler that returns without setting D0: D1 would still hold the
        // argument, and the comparison below would fail. Calls that are meant to leave D0 alone or
        // return nonzero therefore have to bypass this helper.
        m->cpu.d[0] = 0xDEADBEEF;
        m->cpu.d[1] = d1;
        m->cpu.d[2] = d2;
        m->cpu.d[3] = d3;
        int r = hle_dos_call(m, lvo);
        EXPECT_EQ(r, 0) << "LVO " << lvo;
        EXPECT_EQ(m->cpu.d[1], m->cpu.d[0]) << "LVO " << lvo;
        return m->cpu.d[0];
    }
    uint32_t with_name(uint32_t lvo, const char* name, uint32_t d2 = 0, uint32_t d3 = 0) {
        // Each call overwrites the same guest buffer, so a name is only good until the next
        // with_name.
        hle_string(m, NAME, name);
        return call(lvo, NAME, d2, d3);
    }
    uint32_t ioerr() { return hle_r32(m, process + 148); }
    void set_ioerr(uint32_t v) { hle_w32(m, process + 148, v); }
    std::vector<uint8_t> read(uint32_t fh, uint32_t count) {
        uint32_t n = call(READ, fh, BUF, count);
        // An error result such as 0xFFFFFFFF is larger than count and yields an empty vector, so
        // callers see end of file and failure alike and no bytes are copied from beyond the
        // buffer.
        return std::vector<uint8_t>(m->chip + BUF, m->chip + BUF + (n <= count ? n : 0));
    }
};

TEST(Dos, LibraryBaseAndTag) {
    Machine* m = test_machine();
    // A resident tag begins with the match word 0x4AFC, followed by a pointer to itself; exec
    // accepts the tag only if both agree. The name pointer is at 14 and the init pointer at 22.
    EXPECT_EQ(hle_r16(m, HLE_DOS_ROMTAG), 0x4AFCu);
    EXPECT_EQ(hle_r32(m, HLE_DOS_ROMTAG + 2), HLE_DOS_ROMTAG);
    EXPECT_EQ(hle_r32(m, HLE_DOS_ROMTAG + 22), HLE_DOS_INIT);
    EXPECT_EQ(hle_strcmp(m, hle_r32(m, HLE_DOS_ROMTAG + 14), "dos.library"), 0);
    // The library's negative size: 222 bytes of six-byte vectors make 37 slots, the last at base -
    // 222.
    EXPECT_EQ(hle_r16(m, HLE_DOS_BASE + 16), 222u);
    EXPECT_EQ(hle_r16(m, HLE_DOS_BASE + 20), 34u);
    EXPECT_EQ(hle_r32(m, HLE_DOS_BASE + 34), DOS_ROOTNODE);
    EXPECT_EQ(hle_r32(m, DOS_ROOTNODE + 24), 0x300E20u);
    // Slot -30 (Open) jumps to dos's trap number 5, offset 30.
    EXPECT_EQ(hle_r16(m, HLE_DOS_BASE - 30), 0x4EF9u);
    // 0x4EF9 is JMP to an absolute long address, so the target starts two bytes into the slot, at
    // base - 28.
    EXPECT_EQ(hle_r32(m, HLE_DOS_BASE - 28), 0xF05000u + 30);
    EXPECT_EQ(hle_dos_call(m, 228), -1);  // ExNext is not implemented
}

TEST(Dos, EveryFileReadsBackOnBothFilesystemsAtEveryBoundary) {
    Dos d;
    for (const char* volume : {"DF0:", "fast:"}) {
        // An OFS data block spends 24 of its 512 bytes on a header; an FFS block is all data. For
        // OFS the chunks below are 1, 487, 488, 489 and 1471 bytes, so reads begin and end before,
        // on and after block edges.
        uint32_t per = volume[0] == 'D' ? 488 : 512;
        for (size_t size : fixture_sizes) {
            std::string path = std::string(volume) + "files/SIZE" + std::to_string(size);
            std::vector<uint8_t> want = fixture_bytes(size, uint32_t(size));
            uint32_t fh = d.with_name(OPEN, path.c_str(), OLDFILE);
            ASSERT_NE(fh, 0u) << path << " " << d.ioerr();
            std::vector<uint8_t> got;
            // Reads of awkward sizes across the whole file.
            uint32_t chunks[] = {1, per - 1, per, per + 1, 3 * per + 7};
            // Size 0 skips the loop, leaving the end-of-file read below as its test. The assertion
            // inside also ends the loop if a read stops making progress, which would otherwise
            // repeat forever.
            for (int i = 0; got.size() < size; ++i) {
                std::vector<uint8_t> part = d.read(fh, chunks[i % 5]);
                ASSERT_FALSE(part.empty()) << path << " at " << got.size();
                got.insert(got.end(), part.begin(), part.end());
            }
            EXPECT_EQ(got, want) << path;
            EXPECT_TRUE(d.read(fh, 100).empty()) << path;
            // Seek to each boundary and a byte before it, and read across.
            for (uint32_t edge = per; edge < size; edge += per) {
                for (uint32_t pos : {edge - 1, edge}) {
                    // Mode -1 counts from the start of the file. For size 489 on OFS the only edge
                    // is 488: position 487 gives two bytes spanning both blocks, and position 488
                    // gives only the single byte left.
                    d.call(SEEK, fh, pos, uint32_t(-1));
                    std::vector<uint8_t> part = d.read(fh, 2);
                    size_t n = std::min<size_t>(2, size - pos);
                    ASSERT_EQ(part, std::vector<uint8_t>(want.begin() + pos, want.begin() + pos + n)) << path << " @" << pos;
                }
            }
            EXPECT_EQ(d.call(CLOSE, fh), 0xFFFFFFFFu);
        }
    }
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
    EXPECT_GT(d.m->access_count, 100u);
}

TEST(Dos, PathsResolveOrFailWithTheirCodes) {
    Dos d;
    // The expected IoErr, where 0 means the open succeeds, 205 is object not found and 212 is
    // object of the wrong type. A doubled slash climbs one level, so A/B//B/C goes from B back to
    // A and down again. A slash directly after the colon would climb above the root and fails. The
    // overlong device name must give 205 and not the fatal stop of an absent volume.
    struct Case { const char* path; uint32_t ioerr; } cases[] = {
        {"df0:s/Startup-Sequence", 0}, {"DF0:S/startup-sequence", 0}, {"s:Startup-Sequence", 0},
        {"Work:a/b/c/deep", 0}, {"WORK:A/B//B/C/Deep", 0}, {":a/b/c/deep", 0}, {"a/b/c/deep", 0},
        {"fast:S/Startup-Sequence", 0}, {"DF1:a/b/c/Deep", 0},
        {"DF0:/S/Startup-Sequence", 205}, {"DF0:nothing", 205}, {"DF0:S/Startup-Sequence/x", 205},
        {"DF0:a/b/c/deep/", 0}, {"DF0:S", 212}, {"DF0:", 212},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa:x", 205}, {"DF0:Files/Size0x", 205},
    };
    for (const Case& c : cases) {
        // Cleared each time so that a code from the previous path cannot satisfy this one, and so
        // that a successful open is shown to leave IoErr alone.
        d.set_ioerr(0);
        uint32_t fh = d.with_name(OPEN, c.path, OLDFILE);
        EXPECT_EQ(fh != 0, c.ioerr == 0) << c.path;
        EXPECT_EQ(d.ioerr(), c.ioerr) << c.path;
        if (fh) d.call(CLOSE, fh);
    }
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
    // Relative to the current directory: s//a climbs from s to the root.
    uint32_t s = d.with_name(LOCK, "DF0:S", uint32_t(-2));
    ASSERT_NE(s, 0u);
    // CurrentDir returns the lock it replaces. The 0 here is the initial state, which stands for
    // the root of the boot disk; the last call of the test gets s back.
    EXPECT_EQ(d.call(CURRENTDIR, s), 0u);
    uint32_t fh = d.with_name(OPEN, "Startup-Sequence", OLDFILE);
    EXPECT_NE(fh, 0u);
    d.call(CLOSE, fh);
    fh = d.with_name(OPEN, "//a/b/c/deep", OLDFILE);
    EXPECT_EQ(fh, 0u);  // S's parent is the root, whose parent does not exist
    fh = d.with_name(OPEN, "/a/b/c/deep", OLDFILE);
    EXPECT_NE(fh, 0u);
    d.call(CLOSE, fh);
    EXPECT_EQ(d.call(CURRENTDIR, 0), s);
}

TEST(Dos, MissingVolumeStopsUnlessRequestersAreOff) {
    Dos d;
    d.m->drive_role[1] = -1;
    // The mount call must follow the change of drive, since it is what makes dos notice that Fast
    // has gone.
    hle_dos_mount(d.m);
    // A window pointer of -1 tells dos to fail a call instead of asking the user for the disk. The
    // call then returns 0 with code 218, both for a volume seen earlier and for one never mounted.
    // With the pointer back at 0 the same open is fatal.
    hle_w32(d.m, d.process + 184, 0xFFFFFFFF);
    EXPECT_EQ(d.with_name(OPEN, "Fast:S/Startup-Sequence", OLDFILE), 0u);
    EXPECT_EQ(d.ioerr(), 218u);
    EXPECT_EQ(d.with_name(OPEN, "Nowhere:x", OLDFILE), 0u);
    EXPECT_EQ(d.ioerr(), 218u);
    EXPECT_FALSE(d.m->fatal);
    hle_w32(d.m, d.process + 184, 0);
    EXPECT_EQ(d.with_name(OPEN, "Fast:S/Startup-Sequence", OLDFILE), 0u);
    EXPECT_STREQ(d.m->fatal_msg, "dos: volume \"Fast\" is in no drive");
}

TEST(Dos, NilConsoleAndHandles) {
    Dos d;
    uint32_t nil = d.with_name(OPEN, "nil:", OLDFILE);
    ASSERT_NE(nil, 0u);
    // Reading NIL: reports end of file at once, while writing claims the full length, here 77.
    EXPECT_EQ(d.call(READ, nil, BUF, 100), 0u);
    EXPECT_EQ(d.call(WRITE, nil, BUF, 77), 77u);
    EXPECT_EQ(d.call(ISINTERACTIVE, nil), 0u);
    d.call(CLOSE, nil);

    uint32_t console = d.with_name(OPEN, "*", OLDFILE);
    // Opening "*" hands out the process's existing console handle and not a new one, so closing it
    // below must leave it usable for the next Write.
    EXPECT_EQ(console, d.call(OUTPUT));
    EXPECT_EQ(console, d.call(INPUT));
    // Handles are BPTRs, longword addresses, so multiply by 4 to reach the structure. The long at
    // offset 4 is nonzero for an interactive handle.
    EXPECT_EQ(hle_r32(d.m, console * 4 + 4), 0xFFFFFFFFu);
    EXPECT_EQ(d.call(ISINTERACTIVE, console), 0xFFFFFFFFu);
    EXPECT_EQ(d.call(ISINTERACTIVE, 0), 0u);
    hle_string(d.m, BUF, "hello\nworld\n");
    log_lines.clear();
    // The 12 bytes hold two lines of five letters, each with its newline; the log gets one entry
    // per line, without the newline.
    EXPECT_EQ(d.call(WRITE, console, BUF, 12), 12u);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"dos: console: hello", "dos: console: world"}));
    d.call(CLOSE, console);
    EXPECT_EQ(d.call(WRITE, console, BUF, 5), 5u);
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;

    // Handle 0 returns at once with D0 untouched.
    d.m->cpu.d[0] = 1234;
    // Called directly because call() would insist on D1 matching D0, which does not hold for an
    // untouched D0.
    d.m->cpu.d[1] = 0;
    EXPECT_EQ(hle_dos_call(d.m, READ), 0);
    EXPECT_EQ(d.m->cpu.d[0], 1234u);

    // Fifteen files fit beside the console; the sixteenth stops the run.
    for (int i = 0; i < 15; ++i) ASSERT_NE(d.with_name(OPEN, "DF0:Files/Size1", OLDFILE), 0u) << i;
    EXPECT_FALSE(d.m->fatal);
    EXPECT_EQ(d.with_name(OPEN, "DF0:Files/Size1", OLDFILE), 0u);
    EXPECT_STREQ(d.m->fatal_msg, "dos: more than 15 files open");
}

TEST(Dos, SeekBoundsAndModes) {
    Dos d;
    uint32_t fh = d.with_name(OPEN, "DF0:Files/Size489", OLDFILE);
    // Seek returns the position before the move. From 0 this goes to 100, then 110, then one byte
    // before the end at 488, where a read of 10 finds a single byte and stops at 489. Seeking
    // exactly to the end is allowed.
    EXPECT_EQ(d.call(SEEK, fh, 100, uint32_t(-1)), 0u);
    EXPECT_EQ(d.call(SEEK, fh, 10, 0), 100u);
    EXPECT_EQ(d.call(SEEK, fh, uint32_t(-1), 1), 110u);
    EXPECT_EQ(d.read(fh, 10).size(), 1u);
    EXPECT_EQ(d.call(SEEK, fh, 489, uint32_t(-1)), 489u);
    EXPECT_TRUE(d.read(fh, 10).empty());
    // The position is 489 throughout. The targets are 490, one past the end, -1, then 489 - 490 =
    // -1 again, and last an unknown mode. Each must fail with 219, and the relative seek by 0
    // proves that the position stayed put.
    for (auto [offset, mode] : {std::pair<uint32_t, uint32_t>{490, uint32_t(-1)}, {1, 1}, {uint32_t(-1), uint32_t(-1)},
                                {uint32_t(-490), 0}, {0, 2}}) {
        d.set_ioerr(0);
        EXPECT_EQ(d.call(SEEK, fh, offset, mode), 0xFFFFFFFFu) << offset << " " << mode;
        EXPECT_EQ(d.ioerr(), 219u);
        EXPECT_EQ(d.call(SEEK, fh, 0, 0), 489u);  // did not move
    }
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
}

TEST(Dos, FatalCalls) {
    // Handles are BPTRs while the messages print byte addresses, so 0x300000 is reported as
    // 0xC00000 and 0x37F000 as 0xDFC000. The buffer case starts at 0x7FFF0 and its 32 bytes would
    // run on to 0x8000F.
    struct Case {
        const char* what;
        std::function<void(Dos&)> run;
        // Only the beginning of the message has to match. The closed-handle case depends on that,
        // since the address in its message varies with where the handle was placed.
        const char* fatal;
    } cases[] = {
        {"new file", [](Dos& d) { d.with_name(OPEN, "DF0:x", 1006); }, "dos: writing files is not implemented (Open(\"DF0:x\", MODE_NEWFILE))"},
        {"odd mode", [](Dos& d) { d.with_name(OPEN, "DF0:x", 7); }, "dos: Open(\"DF0:x\") in mode 7 is not implemented"},
        {"long name", [](Dos& d) { d.with_name(LOCK, std::string(300, 'a').c_str()); }, "dos: a name longer than 255 characters"},
        {"read console", [](Dos& d) { d.call(READ, d.call(OUTPUT), BUF, 4); }, "dos: reading the console is not implemented"},
        {"seek console", [](Dos& d) { d.call(SEEK, d.call(OUTPUT), 0, 0); }, "dos: Seek on the console is not implemented"},
        {"write file", [](Dos& d) { d.call(WRITE, d.with_name(OPEN, "DF0:Files/Size1", OLDFILE), BUF, 1); }, "dos: writing files is not implemented (Write)"},
        {"bad handle", [](Dos& d) { d.call(READ, 0x300000, BUF, 1); }, "dos: 0xC00000 is not a FileHandle this runtime opened"},
        {"handle outside RAM", [](Dos& d) { d.call(CLOSE, 0x37F000); }, "dos: 0xDFC000 is not a FileHandle this runtime opened"},
        {"closed handle", [](Dos& d) { uint32_t fh = d.with_name(OPEN, "DF0:Files/Size1", OLDFILE); d.call(CLOSE, fh); d.call(READ, fh, BUF, 1); }, "dos: 0x"},
        {"buffer past RAM", [](Dos& d) { d.call(READ, d.with_name(OPEN, "DF0:Files/Size1", OLDFILE), 0x7FFF0, 32); }, "dos: a buffer of 32 bytes at 0x07FFF0 is not wholly in RAM"},
        {"disk left", [](Dos& d) { uint32_t fh = d.with_name(OPEN, "DF1:Files/Size1", OLDFILE); d.m->drive_role[1] = -1; d.call(READ, fh, BUF, 1); }, "dos: reading a file whose disk has left DF1"},
        {"lock's volume gone", [](Dos& d) { uint32_t l = d.with_name(LOCK, "DF1:S"); d.m->drive_role[1] = -1; hle_dos_mount(d.m); d.call(DUPLOCK, l); }, "dos: a lock's volume is in no drive"},
        {"DeviceProc without device", [](Dos& d) { d.with_name(DEVICEPROC, "foo"); }, "dos: DeviceProc(\"foo\") without a device name is not implemented"},
        {"DeviceProc of assign", [](Dos& d) { d.with_name(DEVICEPROC, "s:x"); }, "dos: DeviceProc(\"s:\") of an assign is not implemented"},
        {"examine non-header", [](Dos& d) { uint32_t l = d.with_name(LOCK, "DF0:S"); hle_w32(d.m, l * 4 + 4, 1); d.call(EXAMINE, l, FIB); }, "dos: Examine of block 1, which is not a header"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because a fatal stays set on the machine and would
        // otherwise mask the next one.
        Dos d;
        c.run(d);
        EXPECT_TRUE(std::string(d.m->fatal_msg).rfind(c.fatal, 0) == 0) << c.what << ": " << d.m->fatal_msg;
    }
}

TEST(Dos, LocksAndExamine) {
    Dos d;
    uint32_t lock = d.with_name(LOCK, "Work:A/B/C/Deep", uint32_t(-2));
    ASSERT_NE(lock, 0u);
    // In a lock, offset 4 holds the block number of the object, 8 the access mode and 16 the
    // volume node as a BPTR. A duplicate is a separate lock on the same block.
    EXPECT_EQ(hle_r32(d.m, lock * 4 + 8), uint32_t(-2));
    uint32_t dup = d.call(DUPLOCK, lock);
    ASSERT_NE(dup, 0u);
    EXPECT_NE(dup, lock);
    EXPECT_EQ(hle_r32(d.m, dup * 4 + 4), hle_r32(d.m, lock * 4 + 4));
    EXPECT_EQ(d.call(EXAMINE, dup, FIB), 0xFFFFFFFFu);
    EXPECT_EQ(hle_r32(d.m, FIB), hle_r32(d.m, lock * 4 + 4));
    // Type -3 marks a file; the root below gives 1. The size of 700 bytes needs two OFS blocks of
    // 488, and 5000 is the day number of the file's date.
    EXPECT_EQ(int32_t(hle_r32(d.m, FIB + 4)), -3);
    EXPECT_EQ(hle_strcmp(d.m, FIB + 8, "Deep"), 0);
    EXPECT_EQ(hle_r32(d.m, FIB + 124), 700u);
    EXPECT_EQ(hle_r32(d.m, FIB + 128), 2u);
    EXPECT_EQ(hle_r32(d.m, FIB + 132), 5000u);
    // Lock 0 stands for the root of the boot disk, so the name returned is the volume's label.
    EXPECT_EQ(d.call(EXAMINE, 0, FIB), 0xFFFFFFFFu);
    EXPECT_EQ(hle_strcmp(d.m, FIB + 8, "Work"), 0);
    EXPECT_EQ(hle_r32(d.m, FIB + 4), 1u);
    // The lock names its volume's node in the device list.
    uint32_t node = hle_r32(d.m, lock * 4 + 16) * 4;
    // Type 2 marks a volume in the device list. The name follows the 44-byte node as a length byte
    // and text, so the 4 read next is the length of "Work".
    EXPECT_EQ(hle_r32(d.m, node + 4), 2u);
    EXPECT_EQ(hle_r8(d.m, node + 44), 4u);
    d.call(UNLOCK, lock);
    d.call(UNLOCK, dup);
    EXPECT_EQ(d.call(DUPLOCK, 0), 0u);
    d.set_ioerr(0);
    EXPECT_EQ(d.with_name(LOCK, "DF0:none"), 0u);
    EXPECT_EQ(d.ioerr(), 205u);
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
}

TEST(Dos, LoadSegPlainAndOverlaid) {
    Dos d;
    uint32_t before = test_free_bytes(d.m);
    uint32_t seg = d.with_name(LOADSEG, "DF0:Plain");
    ASSERT_NE(seg, 0u) << d.m->fatal_msg;
    // A seglist is a BPTR to the link long of the first segment, and the code starts four bytes
    // after that long.
    EXPECT_EQ(hle_r16(d.m, seg * 4 + 4), 0x4E75u);
    EXPECT_EQ(d.call(UNLOADSEG, seg), 0xFFFFFFFFu);
    EXPECT_EQ(test_free_bytes(d.m), before);

    d.set_ioerr(0);
    EXPECT_EQ(d.with_name(LOADSEG, "NIL:"), 0u);
    EXPECT_EQ(d.ioerr(), 212u);
    EXPECT_EQ(d.with_name(LOADSEG, "DF0:S/Startup-Sequence"), 0u);
    EXPECT_EQ(d.ioerr(), 212u);
    EXPECT_EQ(d.with_name(LOADSEG, "DF0:S"), 0u);
    EXPECT_EQ(d.ioerr(), 212u);
    EXPECT_EQ(test_free_bytes(d.m), before);

    // The overlaid root keeps its handle open; its overlay manager seeks to
    // the node and asks dos for it.
    uint32_t root = d.with_name(LOADSEG, "DF0:Overlaid");
    ASSERT_NE(root, 0u) << d.m->fatal_msg;
    uint32_t code = root * 4 + 4;
    // The loader fills in the root's code: the file handle at 8, the address of the overlay table
    // at 12 and a BPTR to the hunk table at 16.
    uint32_t fh = hle_r32(d.m, code + 8), table = hle_r32(d.m, code + 16);
    EXPECT_EQ(hle_r32(d.m, hle_r32(d.m, code + 12)), 7u);
    d.call(SEEK, fh, 21 * 4, uint32_t(-1));
    // A name of 0 selects the overlay form of LoadSeg, with the hunk table in D2 and the open
    // handle in D3. The node is read from the handle's current position, so the seek has to come
    // first. Its segment is entered in slot 1.
    uint32_t node = d.call(LOADSEG, 0, table, fh);
    ASSERT_NE(node, 0u) << d.m->fatal_msg;
    EXPECT_EQ(hle_r32(d.m, table * 4 + 4), node);
    EXPECT_EQ(hle_r32(d.m, node * 4 + 4), 0x55555555u);
    d.call(UNLOADSEG, node);
    // Unloading the root must also release the overlay and hunk tables, or the free byte count
    // below would not return to its starting value.
    d.call(UNLOADSEG, root);
    EXPECT_EQ(test_free_bytes(d.m), before);
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
}

TEST(Dos, ClockDelayAndDeviceProc) {
    Dos d;
    d.call(DATESTAMP, STAMP);
    EXPECT_EQ(d.m->cpu.d[0], STAMP);
    EXPECT_EQ(hle_r32(d.m, STAMP), 5000u);
    EXPECT_EQ(hle_r32(d.m, STAMP + 4), 600u);
    EXPECT_EQ(hle_r32(d.m, STAMP + 8), 1234u);
    // At 50 frames a second 3000 frames are one minute, so the minute count goes up by one and the
    // ticks within the minute stay the same.
    d.m->frame_count += 3000;
    d.call(DATESTAMP, STAMP);
    EXPECT_EQ(hle_r32(d.m, STAMP + 4), 601u);
    EXPECT_EQ(hle_r32(d.m, STAMP + 8), 1234u);
    uint32_t s, us;
    hle_dos_time(d.m, &s, &us);
    // Days, minutes and ticks are folded into ticks of 1/50 second. The total exceeds 32 bits,
    // hence the ull; only the quotient fits. The remainder, 1234 % 50 = 34 ticks, makes 680000
    // microseconds.
    EXPECT_EQ(s, uint32_t(((5000ull * 1440 + 601) * 3000 + 1234) / 50));
    EXPECT_EQ(us, 1234u % 50 * 20000);

    d.call(DELAY, 0);
    d.m->cpu.d[1] = 50;
    d.m->cpu.pc = 0x1234;
    d.m->cpu.a[7] = 0x60000;
    hle_w32(d.m, 0x60000, 0x2468);
    // A real delay returns 1 and parks the program at HLE_DELAY_WAIT, so call(), which expects 0,
    // cannot be used. The return address stays on the stack until the wait ends: after 49 frames
    // it still waits, and after 50 the PC becomes the stored 0x2468.
    EXPECT_EQ(hle_dos_call(d.m, DELAY), 1);
    EXPECT_EQ(d.m->cpu.pc, HLE_DELAY_WAIT);
    d.m->frame_count += 49;
    EXPECT_EQ(hle_dos_delay_wait(d.m), 1);
    d.m->frame_count += 1;
    EXPECT_EQ(hle_dos_delay_wait(d.m), 0);
    EXPECT_EQ(d.m->cpu.pc, 0x2468u);

    EXPECT_EQ(d.with_name(DEVICEPROC, "df1:whatever"), d.m->hle.dos.ports[1]);
    EXPECT_EQ(d.with_name(DEVICEPROC, "Fast:"), d.m->hle.dos.ports[1]);
    EXPECT_EQ(d.with_name(DEVICEPROC, "Work:x"), d.m->hle.dos.ports[0]);
    hle_w32(d.m, d.process + 184, 0xFFFFFFFF);
    EXPECT_EQ(d.with_name(DEVICEPROC, "Elsewhere:x"), 0u);
    EXPECT_FALSE(d.m->fatal) << d.m->fatal_msg;
}

TEST(Dos, InhibitPacketRemountsAndReplies) {
    Dos d;
    Machine* m = d.m;
    uint32_t reply = 0x72000, msg = 0x72100, packet = 0x72200;
    hle_w8(m, reply + 8, NT_MSGPORT);
    // Flag value 2 means that an arriving message signals no task, so the port needs no owner.
    hle_w8(m, reply + 14, 2);
    hle_new_list(m, reply + 20, NT_MESSAGE);
    // Message and packet point at each other: the message's name field holds the packet, and the
    // packet's first long holds the message. Type 31 is the inhibit request, and its first
    // argument, 0 at offset 20, releases the drive.
    hle_w32(m, msg + 10, packet);
    hle_w32(m, packet, msg);
    hle_w32(m, packet + 4, reply);
    hle_w32(m, packet + 8, 31);
    hle_w32(m, packet + 20, 0);
    // While inhibited a new disk goes into DF1; releasing mounts it.
    std::vector<uint8_t> other = fixture_image(fixture_tree(), "Other");
    amiga_attach(m, 2, other.data(), 0);
    m->drive_role[1] = 2;
    log_lines.clear();
    EXPECT_EQ(hle_dos_packet(m, d.m->hle.dos.ports[1], msg), 1);
    EXPECT_EQ(log_lines, std::vector<std::string>{"dos: DF1 no longer inhibited"});
    EXPECT_STREQ(m->hle.dos.drive_volume[1], "Other");
    EXPECT_EQ(hle_r32(m, packet + 12), 0xFFFFFFFFu);
    // The reply swaps in the handler's own port, so the sender can tell who answered and reuse the
    // packet. The first result, at offset 12, is -1 for success.
    EXPECT_EQ(hle_r32(m, packet + 4), d.m->hle.dos.ports[1]);
    EXPECT_EQ(hle_r32(m, reply + 20), msg);  // the reply port holds the message
    EXPECT_EQ(hle_r8(m, msg + 8), NT_MESSAGE);
    // A port that belongs to no drive returns 0, which tells the caller that the message was not
    // for a handler. An unsupported packet to a real handler still returns 1, with the fatal set.
    EXPECT_EQ(hle_dos_packet(m, reply, msg), 0);
    hle_w32(m, packet + 8, 8);
    EXPECT_EQ(hle_dos_packet(m, d.m->hle.dos.ports[0], msg), 1);
    EXPECT_STREQ(m->fatal_msg, "dos: packet type 8 to DF0's handler is not implemented");
}

TEST(Dos, MountRefusesOtherDosTypesAndCountsVolumes) {
    Dos d;
    std::vector<uint8_t> odd = d.ofs;
    // The fourth byte of the boot block selects the filesystem: 0 is OFS and 1 is FFS.
    odd[3] = 2;
    amiga_attach(d.m, 3, odd.data(), 0);
    d.m->drive_role[2] = 3;
    hle_dos_mount(d.m);
    EXPECT_STREQ(d.m->fatal_msg, "dos: DF2 holds a DOS\\2 volume; only DOS\\0 (OFS) and DOS\\1 (FFS) are implemented");

    Dos e;
    std::vector<std::vector<uint8_t>> disks;
    // The images are built up front and stay in the vector while their disks are attached.
    for (int i = 0; i < 7; ++i) disks.push_back(fixture_image(fixture_tree(), "V" + std::to_string(i)));
    for (int i = 0; i < 7 && !e.m->fatal; ++i) {
        amiga_attach(e.m, 2, disks[i].data(), 0);
        // The same drive is reused, so each mount replaces the previous disk, yet the volume that
        // left keeps its place in the count.
        e.m->drive_role[2] = 2;
        hle_dos_mount(e.m);
    }
    // Work and Fast, then V0-V5 make eight; V6 is one too many.
    EXPECT_STREQ(e.m->fatal_msg, "dos: more than 8 volumes");
}

// Returns an empty vector if the file cannot be opened; the caller asserts that it is not empty.
std::vector<uint8_t> host_file(const char* path) {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
        std::fclose(f);
    }
    return out;
}

// A 68000 program reads every fixture file through the jump table, loads
// and calls a relocated program, and loads an overlay node.
TEST(DosCpu, ProgramReadsFilesAndLoadsPrograms) {
    OfsNode c;
    c.name = "C";
    c.is_dir = true;
    OfsNode multi, reader;
    multi.name = "Multi";
    multi.data = host_file(HUNK_MULTI);
    reader.name = "Reader";
    reader.data = host_file(DOS_READER);
    ASSERT_FALSE(multi.data.empty());
    ASSERT_FALSE(reader.data.empty());
    c.children.push_back(multi);
    c.children.push_back(reader);
    Dos d({c});
    Machine* m = d.m;
    interp_init(m);
    uint32_t seg = hle_dos_loadseg(m, "DF0:C/Reader");
    ASSERT_NE(seg, 0u) << m->fatal_msg;
    m->cpu.pc = seg * 4 + 4;
    // A status register of 0 is user mode, so A7 is the user stack and other_sp supplies the
    // supervisor stack.
    m->cpu.sr = 0;
    m->cpu.a[7] = 0xC014B2;
    m->cpu.other_sp = 0xC80000;
    // The program reports completion by writing a nonzero word at 0x1F000. The limit of 100 frames
    // keeps a stuck program from hanging the test.
    for (int frame = 0; frame < 100 && hle_r16(m, 0x1F000) == 0; ++frame) ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
    ASSERT_EQ(hle_r16(m, 0x1F000), 0xD05Eu) << m->fatal_msg << " after " << hle_r32(m, 0x1F004) << " files";
    EXPECT_EQ(hle_r32(m, 0x1F004), 8u);

    // The stream: each file whole, then bytes 487-488 and the last byte.
    std::vector<uint8_t> want;
    for (size_t size : {0, 1, 488, 489, 5600, 100000, 100000, 489}) {
        std::vector<uint8_t> data = fixture_bytes(size, uint32_t(size));
        want.insert(want.end(), data.begin(), data.end());
        // Both ends are clipped to the file: size 488 adds only byte 487, size 489 adds bytes 487
        // and 488, and sizes 0 and 1 add nothing here.
        if (size > 487) want.insert(want.end(), data.begin() + 487, data.begin() + std::min<size_t>(489, size));
        if (size > 0) want.push_back(data[size - 1]);
    }
    std::vector<uint8_t> got(m->chip + 0x20000, m->chip + 0x20000 + want.size());
    // Compared as a plain truth value so that a mismatch does not print some 207000 bytes.
    EXPECT_TRUE(got == want);
    EXPECT_EQ(m->chip[0x20000 + want.size()], 0u);  // nothing beyond

    // The program leaves the seglist of the loaded Multi at 0x1F008. From each hunk's data the
    // long four bytes earlier links to the next, giving code, data and bss in turn. The three
    // addresses that Multi returned must match its relocated pointers.
    uint32_t code = hle_r32(m, 0x1F008) * 4 + 4;
    uint32_t data = hle_r32(m, code - 4) * 4 + 4;
    uint32_t bss = hle_r32(m, data - 4) * 4 + 4;
    EXPECT_EQ(hle_r32(m, 0x1F00C), data + 12);
    EXPECT_EQ(hle_r32(m, 0x1F010), bss + 20);
    EXPECT_EQ(hle_r32(m, 0x1F014), code + 20);
    EXPECT_NE(hle_r32(m, 0x1F018), 0u);
    EXPECT_NE(hle_r32(m, 0x1F01C), 0u);
    EXPECT_EQ(hle_r32(m, 0x1F020), 0x55555555u);
}

}  // namespace
