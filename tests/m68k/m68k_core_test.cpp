// Behaviour of the 68000 core that the recorded chip data does not cover:
// the decode table against the official opcode map, exceptions (frames,
// vectors, cycles), trace, STOP, reset, stack pointer switching, the bus
// view (odd and 24-bit addresses), the base cycles seen during an access,
// the machine's batches against single instructions, and the disassembler.
#include "runtime/m68k/m68k.h"
#include "runtime/m68k/m68k_internal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

uint8_t mem[1 << 24];
struct Access {
  char kind;
  int bits;
  unsigned addr;
  int base_cycles;
  uint64_t clock;  // *bus_clock when the access happened
  bool operator==(const Access&) const = default;
};
std::vector<Access> bus_log;
const uint64_t* bus_clock;    // the clock a batch keeps, if any
unsigned end_batch_at = ~0u;  // a write here ends the batch

unsigned rd(unsigned a, int n) {
  unsigned v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | mem[(a + i) & 0xFFFFFF];
  return v;
}
void wrt(unsigned a, unsigned v, int n) {
  for (int i = n - 1; i >= 0; i--, v >>= 8) mem[(a + i) & 0xFFFFFF] = uint8_t(v);
}

constexpr unsigned kCode = 0x1000, kSsp = 0x8000, kUsp = 0x4000;
constexpr unsigned handler(int vector) { return 0x20000 + vector * 16; }

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(mem, 0, sizeof mem);
    for (int v = 2; v < 256; v++) wrt(v * 4, handler(v), 4);
    wrt(0, kSsp, 4);
    wrt(4, kCode, 4);
    m68k_init();
    m68k_set_cpu_type(1);
    m68k_pulse_reset();
    m68k_clear_reset_cycles();
    m68k_set_reg(M68K_REG_USP, kUsp);
    bus_log.clear();
    bus_clock = nullptr;
    end_batch_at = ~0u;
  }
  static void code(std::initializer_list<unsigned> words, unsigned at = kCode) {
    for (unsigned w : words) wrt(at, w, 2), at += 2;
  }
  static unsigned reg(int r) { return m68k_get_reg(nullptr, r); }
  // The 6-byte frame on the supervisor stack: SR, then the PC.
  static unsigned stacked_sr() { return rd(reg(M68K_REG_ISP), 2); }
  static unsigned stacked_pc() { return rd(reg(M68K_REG_ISP) + 2, 4); }
};

struct ExceptionCase {
  const char* what;
  std::vector<unsigned> words;
  unsigned sr;
  unsigned d1;
  int vector;
  unsigned stacked_pc;
  int cycles;
};

TEST_F(Core, ExceptionsStackFrameAndTakeVector) {
  const ExceptionCase cases[] = {
      {"illegal", {0x4AFC}, 0x2700, 0, 4, kCode, 34},
      {"line A", {0xA123}, 0x2700, 0, 10, kCode, 34},
      {"line F", {0xF200}, 0x0000, 0, 11, kCode, 34},
      {"68010 movec", {0x4E7B, 0x0801}, 0x2700, 0, 4, kCode, 34},
      {"move to sr in user mode", {0x46FC, 0x2700}, 0x0000, 0, 8, kCode, 34},
      {"rte in user mode", {0x4E73}, 0x0004, 0, 8, kCode, 34},
      {"stop in user mode", {0x4E72, 0x2700}, 0x0000, 0, 8, kCode, 34},
      {"move usp in user mode", {0x4E68}, 0x0000, 0, 8, kCode, 34},
      {"divu by zero register", {0x80C1}, 0x2700, 0, 5, kCode + 2, 38},
      {"divs by zero immediate", {0x81FC, 0x0000}, 0x0000, 0, 5, kCode + 4, 42},
      {"trap #3 from user mode", {0x4E43}, 0x0000, 0, 35, kCode + 2, 34},
      {"chk above bound", {0x4181}, 0x2700, 0xFFFF, 6, kCode + 2, 38},  // d0=5 > d1=-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<unsigned> w = c.words;
    for (size_t i = 0; i < w.size(); i++) wrt(kCode + 2 * i, w[i], 2);
    m68k_set_reg(M68K_REG_SR, c.sr);
    m68k_set_reg(M68K_REG_ISP, kSsp);
    m68k_set_reg(M68K_REG_USP, kUsp);
    m68k_set_reg(M68K_REG_D0, 5);
    m68k_set_reg(M68K_REG_D1, c.d1);
    m68k_set_reg(M68K_REG_PC, kCode);
    EXPECT_EQ(m68k_execute(1), c.cycles);
    EXPECT_EQ(reg(M68K_REG_PC), handler(c.vector));
    EXPECT_EQ(reg(M68K_REG_ISP), kSsp - 6);
    EXPECT_EQ(reg(M68K_REG_USP), kUsp) << "the user stack is never used";
    EXPECT_EQ(reg(M68K_REG_SR) & 0xA700, 0x2000u | (c.sr & 0x0700)) << "supervisor, trace off, mask kept";
    EXPECT_EQ(stacked_pc(), c.stacked_pc);
    EXPECT_EQ(stacked_sr() & 0xFF00, c.sr & 0xFF00);
  }
}

TEST_F(Core, TraceFollowsEachInstructionStartedWithTSet) {
  code({0x46FC, 0xA700, 0x4E71, 0x4E71});  // move #$a700,sr ; nop ; nop
  m68k_set_reg(M68K_REG_PC, kCode);
  EXPECT_EQ(m68k_execute(1), 16) << "T was clear when the move started";
  EXPECT_EQ(reg(M68K_REG_PC), kCode + 4);
  EXPECT_EQ(m68k_execute(1), 4 + 34);
  EXPECT_EQ(reg(M68K_REG_PC), handler(9));
  EXPECT_EQ(stacked_pc(), kCode + 6);
  EXPECT_EQ(stacked_sr(), 0xA700u);
  EXPECT_EQ(reg(M68K_REG_SR) & 0x8000, 0u);
}

TEST_F(Core, TraceSetInsideABatchTakesEffectOnTheNextInstruction) {
  code({0x46FC, 0xA700, 0x4E71, 0x4E71});
  m68k_set_reg(M68K_REG_PC, kCode);
  EXPECT_EQ(m68k_execute(20), 16 + 4 + 34);
  EXPECT_EQ(reg(M68K_REG_PC), handler(9));
  EXPECT_EQ(stacked_pc(), kCode + 6);
}

TEST_F(Core, TracedIllegalInstructionTakesOnlyTheIllegalException) {
  code({0x4AFC});
  m68k_set_reg(M68K_REG_SR, 0xA700);
  m68k_set_reg(M68K_REG_PC, kCode);
  EXPECT_EQ(m68k_execute(1), 34);
  EXPECT_EQ(reg(M68K_REG_PC), handler(4));
}

TEST_F(Core, StopWaitsUntilCleared) {
  code({0x4E72, 0x2000, 0x4E71});  // stop #$2000 ; nop
  m68k_set_reg(M68K_REG_PC, kCode);
  EXPECT_EQ(m68k_execute(1), 4);
  EXPECT_TRUE(m68k_get_stopped());
  EXPECT_EQ(reg(M68K_REG_SR), 0x2000u);
  EXPECT_EQ(reg(M68K_REG_PC), kCode + 4);
  EXPECT_EQ(m68k_execute(100), 100) << "a stopped CPU only passes time";
  EXPECT_EQ(reg(M68K_REG_PC), kCode + 4);
  m68k_set_stopped(0);
  EXPECT_EQ(m68k_execute(1), 4);
  EXPECT_EQ(reg(M68K_REG_PC), kCode + 6);
}

TEST_F(Core, ResetLoadsVectorsAndChargesItsCyclesUnlessCleared) {
  code({0x4E71, 0x4E71});
  m68k_set_reg(M68K_REG_SR, 0x0000);
  m68k_pulse_reset();
  EXPECT_EQ(reg(M68K_REG_PC), kCode);
  EXPECT_EQ(reg(M68K_REG_A7), kSsp);
  EXPECT_EQ(reg(M68K_REG_SR), 0x2700u);
  EXPECT_EQ(m68k_execute(1), 40 + 4);
  m68k_pulse_reset();
  m68k_clear_reset_cycles();
  EXPECT_EQ(m68k_execute(1), 4);
}

TEST_F(Core, SettingSrSwitchesStackPointers) {
  m68k_set_reg(M68K_REG_SR, 0x2700);
  m68k_set_reg(M68K_REG_A7, 0x8888);
  m68k_set_reg(M68K_REG_USP, 0x4444);
  EXPECT_EQ(reg(M68K_REG_ISP), 0x8888u);
  m68k_set_reg(M68K_REG_SR, 0x0000);
  EXPECT_EQ(reg(M68K_REG_A7), 0x4444u);
  EXPECT_EQ(reg(M68K_REG_ISP), 0x8888u);
  m68k_set_reg(M68K_REG_ISP, 0x9999);
  m68k_set_reg(M68K_REG_SR, 0x2000);
  EXPECT_EQ(reg(M68K_REG_A7), 0x9999u);
  EXPECT_EQ(reg(M68K_REG_USP), 0x4444u);
  EXPECT_EQ(reg(M68K_REG_SR), 0x2000u);
}

// Program words of a mapped page come from the map, except where the bus
// must see them: a long running past the page's end, an unmapped page, and
// an odd PC. The page copy holds garbage past its end to show a misread.
TEST_F(Core, MappedProgramWordsMatchTheBus) {
  static uint8_t page[0x20000];
  code({0x203C, 0x1122, 0x3344,   // $1fff0: move.l #$11223344,d0
        0x6000, 0x0004,           // $1fff6: bra.w $1fffc
        0x4AFC,                   // $1fffa: illegal (jumped over)
        0x223C, 0x5566, 0x7788,   // $1fffc: move.l #$55667788,d1 (the long crosses)
        0x4E71},                  // $20002: nop (unmapped)
       0x1FFF0);
  std::memcpy(page, mem + 0x10000, 0x10000);
  std::memset(page + 0x10000, 0xFF, 0x10000);
  m68k_map_fetch(0x10000, 0x10000, page);
  m68k_set_reg(M68K_REG_PC, 0x1FFF0);
  int cycles = 0;
  for (int i = 0; i < 4; i++) cycles += m68k_execute(1);
  EXPECT_EQ(cycles, 12 + 10 + 12 + 4);
  EXPECT_EQ(reg(M68K_REG_D0), 0x11223344u);
  EXPECT_EQ(reg(M68K_REG_D1), 0x55667788u);
  EXPECT_EQ(reg(M68K_REG_PC), 0x20004u);
  mem[0x10001] = 0x4E, mem[0x10002] = 0x71;  // a nop at an odd address
  m68k_set_reg(M68K_REG_PC, 0x10001);
  EXPECT_EQ(m68k_execute(1), 4);
  EXPECT_EQ(reg(M68K_REG_PC), 0x10003u);
  std::vector<std::string> seen;
  for (auto& a : bus_log) seen.push_back(std::string(1, a.kind) + std::to_string(a.bits) + "@" + std::to_string(a.addr));
  EXPECT_EQ(seen, (std::vector<std::string>{"r32@131070", "r16@131074", "r16@65537"}));
}

// The PC holds 32 bits: jumps, calls, returns and exceptions keep the top
// byte, calls and exceptions stack it, and only the bus drops it.
TEST_F(Core, PcKeepsAllThirtyTwoBits) {
  code({0x4EF9, 0xFF00, 0x2000});                          // jmp $ff002000
  code({0x4EB9, 0xAB00, 0x3000,                            // $2000: jsr $ab003000
        0x4E40,                                            // $2006: trap #0
        0x6002, 0x4AFC,                                    // $2008: bra.s $200c
        0x6100, 0x0002,                                    // $200c: bsr.w $2010
        0x7001, 0x51C8, 0xFFFC},                           // $2010: moveq #1,d0 ; dbf d0,$2010
       0x2000);
  code({0x4E75}, 0x3000);                                  // rts
  code({0x4E73}, handler(32));                             // rte
  m68k_set_reg(M68K_REG_PC, kCode);
  struct { uint32_t pc; uint32_t top; } steps[] = {
      {0xFF002000, 0},          {0xAB003000, 0xFF002006}, {0xFF002006, 0},
      {handler(32), 0},         {0xFF002008, 0},          {0xFF00200C, 0},
      {0xFF002010, 0xFF002010}, {0xFF002012, 0},          {0xFF002010, 0},
  };
  for (auto& s : steps) {
    m68k_execute(1);
    EXPECT_EQ(reg(M68K_REG_PC), s.pc);
    if (s.top) EXPECT_EQ(rd(reg(M68K_REG_A7), 4), s.top) << "the return address keeps the top byte";
    if (s.pc == handler(32)) EXPECT_EQ(stacked_pc(), 0xFF002008u) << "the exception stacks all 32 bits";
  }
  for (auto& a : bus_log) EXPECT_LT(a.addr, 0x1000000u) << "the bus sees 24 bits";
}

TEST_F(Core, BusSeesOddAnd24BitAddressesWithoutAddressError) {
  code({0x3010, 0x2290, 0x4E71});  // move.w (a0),d0 ; move.l (a0),(a1) ; nop
  wrt(0x003001, 0xABCD1234, 4);
  m68k_set_reg(M68K_REG_A0, 0xFF003001);  // bits 24-31 are not on the bus
  m68k_set_reg(M68K_REG_A1, 0x00002003);
  m68k_set_reg(M68K_REG_PC, kCode);
  EXPECT_EQ(m68k_execute(1), 8);
  EXPECT_EQ(reg(M68K_REG_D0) & 0xFFFF, 0xABCDu);
  EXPECT_EQ(m68k_execute(1), 20);
  EXPECT_EQ(rd(0x2003, 4), 0xABCD1234u);
  EXPECT_EQ(reg(M68K_REG_PC), kCode + 4);
  std::vector<std::string> data;
  for (auto& a : bus_log)
    if (a.addr < kCode || a.addr >= kCode + 0x100) data.push_back(std::string(1, a.kind) + std::to_string(a.bits) + "@" + std::to_string(a.addr));
  EXPECT_EQ(data, (std::vector<std::string>{"r16@12289", "r32@12289", "w32@8195"}));
}

TEST_F(Core, BaseCyclesOfTheRunningInstructionAreVisibleDuringItsAccesses) {
  // move.w d0,(a0): 8 ; add.l d0,$100.w: 12+12 ; muls.w #-1,d0: 38+4 (+2 per bit pair)
  code({0x3080, 0xD1B8, 0x0100, 0xC1FC, 0xFFFF, 0x4E71});
  m68k_set_reg(M68K_REG_A0, 0x3000);
  m68k_set_reg(M68K_REG_PC, kCode);
  m68k_execute(1);
  m68k_execute(1);
  m68k_execute(1);
  std::vector<int> seen;
  for (auto& a : bus_log)
    if (a.kind == 'w') seen.push_back(a.base_cycles);
  EXPECT_EQ(seen, (std::vector<int>{8, 24}));
  EXPECT_EQ(m68k_current_base_cycles(), 42) << "the table entry, not the data-dependent total";
}

struct Snapshot {
  std::vector<unsigned> regs;
  std::vector<uint8_t> data;
  bool operator==(const Snapshot&) const = default;
};

class Batch : public Core {
 protected:
  // A loop with extension words, indexed and PC-relative modes, a call and
  // a trap whose handler returns; program words come from the fetch map.
  static void batch_program() {
    code({0x7214,            // $1000: moveq #20,d1
          0x41F8, 0x3000,    // $1002: lea $3000.w,a0
          0x20C1,            // $1006: move.l d1,(a0)+
          0xD470, 0x1000,    // $1008: add.w 0(a0,d1.w),d2
          0x4EBA, 0x0010,    // $100c: jsr $101e(pc)
          0x4E40,            // $1010: trap #0
          0x51C9, 0xFFF2,    // $1012: dbf d1,$1006
          0x60FE});          // $1016: bra.s *
    code({0xE38A, 0x4E75}, 0x101E);        // lsl.l #1,d2 ; rts
    code({0x5282, 0x4E73}, handler(32));   // addq.l #1,d2 ; rte
    m68k_map_fetch(0, 0x30000, mem);
    m68k_set_reg(M68K_REG_PC, kCode);
  }
  static Snapshot snapshot() {
    Snapshot s;
    for (int r = 0; r <= M68K_REG_ISP; r++) s.regs.push_back(m68k_get_reg(nullptr, r));
    s.data.assign(mem + 0x3000, mem + 0x3100);
    s.data.insert(s.data.end(), mem + kSsp - 0x40, mem + kSsp);
    return s;
  }
};

// The machine's batch (m68k_run) and a plain batch end in the same state as
// the same instructions run one per call, and every access sees the clock
// at the start of its instruction.
TEST_F(Batch, MatchesSingleInstructions) {
  batch_program();
  uint64_t clock = 0, count = 0;
  bus_clock = &clock;
  int used = m68k_run(1000, &clock, &count);
  EXPECT_GE(used, 1000);
  EXPECT_EQ(clock, uint64_t(used));
  Snapshot batched = snapshot();
  std::vector<Access> batched_log = bus_log;
  int last = m68k_last_cycles();
  EXPECT_EQ(batched.regs[M68K_REG_PC], 0x1006u) << "still in the loop";

  SetUp();
  batch_program();
  uint64_t single_clock = 0;
  bus_clock = &single_clock;
  int c = 0;
  for (uint64_t i = 0; i < count; i++) single_clock += uint64_t(c = m68k_execute(1));
  EXPECT_EQ(single_clock, clock);
  EXPECT_EQ(c, last);
  EXPECT_TRUE(snapshot() == batched);
  EXPECT_TRUE(bus_log == batched_log);

  SetUp();
  batch_program();
  EXPECT_EQ(m68k_execute(1000), used);
  EXPECT_TRUE(snapshot() == batched);
}

// Single instructions from a mapped page take a shortcut; a reset must
// still charge its cycles on the next one, and a new map must be used.
TEST_F(Batch, SingleStepsSeeResetAndNewMaps) {
  batch_program();
  EXPECT_EQ(m68k_execute(1), 4);  // moveq
  EXPECT_EQ(m68k_execute(1), 8);  // lea
  m68k_pulse_reset();
  EXPECT_EQ(m68k_execute(1), 40 + 4) << "the reset's cycles, then the moveq at the reset PC";
  EXPECT_EQ(m68k_execute(1), 8);
  static uint8_t other[0x10000];
  other[0x1006] = 0x4E, other[0x1007] = 0x71;  // a nop where the map now points
  m68k_map_fetch(0, 0x10000, other);
  EXPECT_EQ(m68k_execute(1), 4) << "the nop, not the old page's move.l";
  EXPECT_EQ(reg(M68K_REG_PC), 0x1008u);
}

TEST_F(Batch, MachineBatchStopsAtTheFenceAndWhenAskedTo) {
  batch_program();
  m68k_set_fence(0x101E, 2);
  uint64_t clock = 0, count = 0;
  m68k_run(1000, &clock, &count);
  EXPECT_EQ(reg(M68K_REG_PC), 0x101Eu) << "before the instruction in the fence";
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(clock, uint64_t(4 + 8 + 12 + 14 + 18));
  m68k_set_fence(0, 0);

  SetUp();
  batch_program();
  end_batch_at = 0x3004;  // the loop's second store
  m68k_run(1000, &clock, &count);
  EXPECT_EQ(reg(M68K_REG_PC), 0x1008u) << "after the instruction that asked";
  EXPECT_EQ(bus_log.back().addr, 0x3004u);
}

struct DasmCase {
  std::vector<unsigned> words;
  const char* text;
};

TEST(Disassembler, FormatsEachInstructionFamily) {
  const DasmCase cases[] = {
      {{0x4E71}, "nop"},
      {{0x203C, 0x1234, 0x5678}, "move.l #$12345678,d0"},
      {{0x3029, 0xFFFE}, "move.w -$2(a1),d0"},
      {{0x1030, 0x1804}, "move.b $4(a0,d1.l),d0"},
      {{0x3C40}, "movea.w d0,a6"},
      {{0x4CDF, 0x0303}, "movem.l (a7)+,d0-d1/a0-a1"},
      {{0x48E7, 0xC0C0}, "movem.l d0-d1/a0-a1,-(a7)"},
      {{0x6700, 0x0010}, "beq.w $1012"},
      {{0x66FE}, "bne.s $1000"},
      {{0x6100, 0x0100}, "bsr.w $1102"},
      {{0x51C8, 0xFFFC}, "dbf d0,$ffe"},
      {{0x57C0}, "seq d0"},
      {{0xE54A}, "lsl.w #2,d2"},
      {{0xE2A8}, "lsr.l d1,d0"},
      {{0xE7D0}, "rol.w (a0)"},
      {{0xC1C2}, "muls.w d2,d0"},
      {{0x81FC, 0x0003}, "divs.w #$3,d0"},
      {{0xD1C8}, "adda.l a0,a0"},
      {{0xB308}, "cmpm.b (a0)+,(a1)+"},
      {{0xC340}, "exg d1,d0"},
      {{0xC101}, "abcd d1,d0"},
      {{0xD389}, "addx.l -(a1),-(a1)"},
      {{0x0839, 0x0003, 0x00DF, 0xF000}, "btst #3,$dff000.l"},
      {{0x0C40, 0x4000}, "cmpi.w #$4000,d0"},
      {{0x027C, 0xF8FF}, "andi #$f8ff,sr"},
      {{0x5280}, "addq.l #1,d0"},
      {{0x5F4A}, "subq.w #7,a2"},
      {{0x7AFF}, "moveq #-1,d5"},
      {{0x4E43}, "trap #3"},
      {{0x4BFA, 0x0010}, "lea $1012(pc),a5"},
      {{0x4EB9, 0x00F0, 0x0100}, "jsr $f00100.l"},
      {{0x4E56, 0xFFF8}, "link a6,#-$8"},
      {{0x01C8, 0x0004}, "movep.l d0,$4(a0)"},
      {{0xA000}, "dc.w $a000 ; line A"},
      {{0x4E7B, 0x0801}, "dc.w $4e7b"},
  };
  for (const auto& c : cases) {
    std::memset(mem + 0x1000, 0, 16);
    unsigned at = 0x1000;
    for (unsigned w : c.words) wrt(at, w, 2), at += 2;
    char buf[128];
    unsigned len = m68k_disassemble(buf, 0x1000);
    EXPECT_STREQ(buf, c.text);
    if (std::string(c.text).rfind("dc.w", 0) != 0) {
      EXPECT_EQ(len, 2 * c.words.size()) << c.text;
    }
  }
}

// The decode table must agree with the official opcode map: every defined
// opcode decodes, every other one raises illegal, line A or line F.
TEST(DecodeTable, MatchesTheOfficialOpcodeMap) {
  std::filesystem::path p = std::filesystem::path(NUVARIS_M68K_TESTS_DIR) / "map" / "opcode-map.json.gz";
  gzFile f = gzopen(p.c_str(), "rb");
  if (!f) GTEST_SKIP() << "no opcode map at " << p << " (set NUVARIS_SHARED_DIR)";
  std::string s;
  char buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) s.append(buf, n);
  gzclose(f);
  nlohmann::json map = nlohmann::json::parse(s);
  int wrong = 0;
  for (unsigned op = 0; op < 65536; op++) {
    char key[8];
    std::snprintf(key, sizeof key, "%04x", op);
    bool defined = map.at(key).get<std::string>() != "None";
    wrt(0x1000, op, 2);
    wrt(0x1002, 0, 4);
    char text[128];
    m68k_disassemble(text, 0x1000);
    bool decoded = std::strncmp(text, "dc.w", 4) != 0;
    if (decoded != defined && ++wrong <= 10)
      ADD_FAILURE() << key << " is " << map.at(key).get<std::string>() << ", core says " << text;
  }
  EXPECT_EQ(wrong, 0);
}

// The table is bound from the manual's bit patterns; a second binding of
// one opcode, or fields that spill into a pattern's fixed bits, stop the
// start-up instead of overwriting an instruction silently.
TEST(DecodeTable, BindingsThatClashStopTheStart) {
  m68k_init();
  using m68ki::bind, m68ki::pattern;
  m68ki::Handler nop = m68ki::handlers[0x4E71];
  EXPECT_DEATH(bind(pattern("0100 1110 0111 0001"), 0, nop, 4), "two bindings claim 4E71.*0100 1110 0111 0001");
  EXPECT_DEATH(bind(pattern("0100 1110 0111 rrrr"), 0x11, nop, 4), "outside the pattern");
  EXPECT_DEATH(bind(pattern("1111 1111 1111 rrrr"), 0x10000, nop, 4), "outside the pattern");
}

}  // namespace

static void note(char kind, int bits, unsigned a) {
  bus_log.push_back({kind, bits, a, m68k_current_base_cycles(), bus_clock ? *bus_clock : 0});
  if (kind == 'w' && a == end_batch_at) m68k_end_batch();
}
unsigned m68k_read_memory_8(unsigned a) { note('r', 8, a); return rd(a, 1); }
unsigned m68k_read_memory_16(unsigned a) { note('r', 16, a); return rd(a, 2); }
unsigned m68k_read_memory_32(unsigned a) { note('r', 32, a); return rd(a, 4); }
void m68k_write_memory_8(unsigned a, unsigned v) { note('w', 8, a); wrt(a, v, 1); }
void m68k_write_memory_16(unsigned a, unsigned v) { note('w', 16, a); wrt(a, v, 2); }
void m68k_write_memory_32(unsigned a, unsigned v) { note('w', 32, a); wrt(a, v, 4); }
unsigned m68k_read_disassembler_8(unsigned a) { return rd(a, 1); }
unsigned m68k_read_disassembler_16(unsigned a) { return rd(a, 2); }
unsigned m68k_read_disassembler_32(unsigned a) { return rd(a, 4); }
