// The code on the sample disk, run on the 68000 core against stand-in
// library vectors: the bootblock must hand back dos.library's init address,
// and C/Sample, finding none of its data files, must give up with
// RETURN_FAIL rather than run on without them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "runtime/m68k/m68k.h"
#include "tests/tools/hunk_parse.h"
#include "tests/tools/tool_run.h"

namespace {

// Runs disk code on an emulated 68000 whose whole memory is this one array: the core reaches it
// through the m68k_read and m68k_write functions, the tests fill it directly. Each test clears it,
// places code and stubs, and calls start_cpu last, because that also writes into it. The test then
// steps the core until the program counter reaches kReturn; whenever it stands on a stubbed
// library vector, the test plays the library by setting registers before the stub's return runs.
std::vector<uint8_t> ram(1 << 24);

constexpr uint32_t kExec = 0x1000, kGfx = 0x2000, kResident = 0x3000, kChip = 0x40000;
constexpr uint32_t kStack = 0x8000, kReturn = 0x7000;
constexpr uint32_t kDosInit = 0x00F0F41C;

void poke16(uint32_t a, uint32_t v) { ram[a] = uint8_t(v >> 8), ram[a + 1] = uint8_t(v); }
void poke32(uint32_t a, uint32_t v) { poke16(a, v >> 16), poke16(a + 2, v); }
// The start address is cut to 24 bits like any bus address; the string runs up to the first zero
// byte.
std::string peek_string(uint32_t a) { return std::string(reinterpret_cast<const char*>(&ram[a & 0xFFFFFF])); }
uint32_t reg(int r) { return m68k_get_reg(nullptr, r); }

// A library vector that only returns: the test sees the call arrive there.
void stub(uint32_t base, int lvo) { poke16(uint32_t(int64_t(base) + lvo), 0x4E75); }

// The reset loads the stack pointer and program counter from addresses 0 and 4, so both longs are
// written before it and the registers set after it. SR 0x2700 is supervisor mode with interrupts
// masked. The planted return address makes the code's final RTS land on kReturn, where the
// stepping loops end.
void start_cpu(uint32_t pc) {
    poke32(0, kStack);
    poke32(4, kExec);  // also ExecBase, as on the machine
    m68k_init();
    m68k_pulse_reset();
    m68k_set_reg(M68K_REG_SR, 0x2700);
    m68k_set_reg(M68K_REG_A7, kStack - 4);
    poke32(kStack - 4, kReturn);  // the caller's return address
    m68k_set_reg(M68K_REG_PC, pc);
    m68k_set_reg(M68K_REG_A6, kExec);
}

std::vector<uint8_t> sample_disk() {
    std::vector<uint8_t> image = tool_read(TOOLS_SAMPLE_ADF);
    EXPECT_EQ(image.size(), 901120u);
    return image;
}

}  // namespace

// The 68000 has 24 address lines, so the mask wraps higher addresses as the chip does and keeps
// each access inside the 16 MB array. Wider accesses are put together from bytes, high byte first,
// whatever the host's byte order.
unsigned m68k_read_memory_8(unsigned a) { return ram[a & 0xFFFFFF]; }
unsigned m68k_read_memory_16(unsigned a) { return ram[a & 0xFFFFFF] << 8 | ram[(a + 1) & 0xFFFFFF]; }
unsigned m68k_read_memory_32(unsigned a) { return m68k_read_memory_16(a) << 16 | m68k_read_memory_16(a + 2); }
void m68k_write_memory_8(unsigned a, unsigned v) { ram[a & 0xFFFFFF] = uint8_t(v); }
void m68k_write_memory_16(unsigned a, unsigned v) { m68k_write_memory_8(a, v >> 8), m68k_write_memory_8(a + 1, v); }
void m68k_write_memory_32(unsigned a, unsigned v) { m68k_write_memory_16(a, v >> 16), m68k_write_memory_16(a + 2, v); }
unsigned m68k_read_disassembler_8(unsigned a) { return m68k_read_memory_8(a); }
unsigned m68k_read_disassembler_16(unsigned a) { return m68k_read_memory_16(a); }
unsigned m68k_read_disassembler_32(unsigned a) { return m68k_read_memory_32(a); }

TEST(DiskCode, StandardBootblockReturnsDosInit) {
    std::vector<uint8_t> image = sample_disk();
    ASSERT_GE(image.size(), 1024u);
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "dos.library resident present" : "no dos.library resident");
        std::fill(ram.begin(), ram.end(), 0);
        std::memcpy(&ram[0x50000], image.data(), 1024);
        stub(kExec, -96);  // FindResident
        // Offset 22 of a resident structure holds its init address, the value the bootblock has to
        // fetch.
        poke32(kResident + 22, kDosInit);
        // Code starts 12 bytes in, after the disk id, the checksum and the root block number.
        start_cpu(0x5000C);
        int finds = 0;
        // The step limit turns code that never returns into a failed assertion below instead of a
        // hang.
        for (int step = 0; step < 1000 && reg(M68K_REG_PC) != kReturn; ++step) {
            if (reg(M68K_REG_PC) == kExec - 96) {
                ++finds;
                EXPECT_EQ(reg(M68K_REG_A6), kExec);
                EXPECT_EQ(peek_string(reg(M68K_REG_A1)), "dos.library");
                // The stub has not run yet, so the code finds this as the call's result once the
                // RTS is done.
                m68k_set_reg(M68K_REG_D0, present ? kResident : 0);
            }
            // Asking for a single cycle runs one instruction, so the loop sees the program counter
            // at each vector.
            m68k_execute(1);
        }
        ASSERT_EQ(reg(M68K_REG_PC), kReturn) << "the bootblock did not return";
        EXPECT_EQ(finds, 1);
        if (present) {
            EXPECT_EQ(reg(M68K_REG_D0), 0u);
            EXPECT_EQ(reg(M68K_REG_A0), kDosInit);
        } else {
            EXPECT_EQ(reg(M68K_REG_D0), 0xFFFFFFFFu);
        }
    }
}

TEST(DiskCode, SampleProgramStopsCleanlyWithoutItsData) {
    std::vector<uint8_t> program = tool_read(TOOLS_SAMPLE_PROGRAM);
    std::vector<ParsedHunk> hunks = hunk_parse(program);
    ASSERT_FALSE(hunks.empty());
    std::vector<uint32_t> base;
    for (size_t i = 0; i < hunks.size(); ++i) base.push_back(0x20000 + 0x4000 * uint32_t(i));
    // Relocation patches the parsed bytes, not ram, so it has to come before the copy.
    hunk_relocate(&hunks, base);
    std::fill(ram.begin(), ram.end(), 0);
    for (size_t i = 0; i < hunks.size(); ++i) {
        // Hunks are placed 0x4000 apart; a larger one would run into the next.
        ASSERT_LE(hunks[i].bytes.size(), 0x4000u);
        std::memcpy(&ram[base[i]], hunks[i].bytes.data(), hunks[i].bytes.size());
    }
    // Every call only returns; the test answers: the libraries open, chip
    // memory is granted, and dos finds no file.
    constexpr uint32_t kDos = 0x2800;
    // Keys are the absolute addresses the program jumps to: OpenLibrary is 0x1000 - 552 = 0xDD8.
    const std::map<uint32_t, std::string> calls = {
        {kExec - 552, "OpenLibrary"}, {kExec - 198, "AllocMem"}, {kDos - 30, "Open"}, {kDos - 42, "Read"}};
    for (auto& [address, name] : calls) poke16(address, 0x4E75);
    start_cpu(base[0]);

    std::vector<std::string> seen;
    uint32_t chip = kChip;
    int step = 0;
    for (; step < 100000 && reg(M68K_REG_PC) != kReturn; ++step) {
        auto call = calls.find(reg(M68K_REG_PC));
        if (call != calls.end()) {
            seen.push_back(call->second);
            if (call->second == "OpenLibrary") {
                std::string name = peek_string(reg(M68K_REG_A1));
                seen.back() += " " + name;
                m68k_set_reg(M68K_REG_D0, name == "dos.library" ? kDos : kGfx);
            } else if (call->second == "AllocMem") {
                EXPECT_TRUE(reg(M68K_REG_D1) & 2) << "MEMF_CHIP, for the blitter, sprites and Paula";
                m68k_set_reg(M68K_REG_D0, chip);
                // Each grant gets its own 64 KB: 0x40000 first, then 0x50000.
                chip += 0x10000;
            } else if (call->second == "Open") {
                // dos.library takes the file name in D1, unlike OpenLibrary, which takes its name
                // in A1.
                seen.back() += " " + peek_string(reg(M68K_REG_D1));
                EXPECT_EQ(reg(M68K_REG_A6), kDos);
                m68k_set_reg(M68K_REG_D0, 0);
            }
        }
        m68k_execute(1);
    }
    ASSERT_EQ(reg(M68K_REG_PC), kReturn) << "the program did not return";
    EXPECT_EQ(reg(M68K_REG_D0), 20u) << "RETURN_FAIL";
    std::vector<std::string> expected = {"OpenLibrary graphics.library", "OpenLibrary dos.library", "AllocMem",
                                         "AllocMem", "Open Data/gfx"};
    // The list is compared whole and in order, so a Read after the failed Open, or a second Open,
    // fails the test.
    EXPECT_EQ(seen, expected);
}
