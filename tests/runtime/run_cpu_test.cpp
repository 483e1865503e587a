// The CPU run by the frame loop on a whole machine: where a run stops (trap
// region, hooks, interrupts pending across an instruction, STOP, max,
// until), and that the registers come back as they went in.
#include "runtime/run.h"

#include "runtime/amiga.h"
#include "runtime/interp.h"
#include "runtime/mem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

constexpr uint32_t kCode = 0x1000;
// As a cycle limit this can never be reached, so a run given it ends for some other reason.
constexpr uint64_t kForever = ~uint64_t(0);

struct RunCpu : ::testing::Test {
  std::unique_ptr<Machine> owner{new Machine};
  Machine* m = owner.get();
  void SetUp() override {
    amiga_init(m);
    interp_init(m);
    CpuState& c = m->cpu;
    c.sr = 0x2000;  // supervisor, interrupt mask 0
    c.a[7] = 0x7000;
    c.other_sp = 0x6000;
    c.pc = kCode;
  }
  // Words go straight into chip memory through mem_put16, two bytes apart, so no emulated bus
  // cycle is spent and the counters stay at zero.
  void code(std::initializer_list<uint16_t> words, uint32_t at = kCode) {
    for (uint16_t w : words) mem_put16(m->chip + at, w), at += 2;
  }
  // The map holds one bit per word address: pc 0x1004 gives bit 0x802, which is mask 0x04 in byte
  // 0x100. Hooking the same pc twice would still raise hook_count twice.
  void hook(uint32_t pc) {
    uint32_t bit = pc >> 1;
    m->hook_map[bit >> 3] |= uint8_t(1 << (bit & 7));
    m->hook_count++;
  }
};

constexpr uint16_t NOP = 0x4E71;

// Field by field: padding bytes of a struct copy need not match.
void expect_same(const CpuState& a, const CpuState& b) {
  for (int i = 0; i < 8; i++) EXPECT_EQ(a.d[i], b.d[i]) << "d" << i;
  for (int i = 0; i < 8; i++) EXPECT_EQ(a.a[i], b.a[i]) << "a" << i;
  EXPECT_EQ(a.other_sp, b.other_sp);
  EXPECT_EQ(a.sr, b.sr);
  // The condition codes sit in fields of their own, so comparing sr alone would miss a lost flag.
  EXPECT_EQ(m68k_full_sr(a), m68k_full_sr(b));
  EXPECT_EQ(a.pc, b.pc);
  EXPECT_EQ(a.stopped, b.stopped);
  EXPECT_EQ(a.ipl_seen, b.ipl_seen);
}

TEST_F(RunCpu, CopyInAndOutLosesNothing) {
  // Supervisor with mask 0, user with mask 7, and supervisor with mask 3, so both modes make the
  // trip.
  for (uint16_t sr : {0x2000, 0x0700, 0x2300}) {
    CpuState& c = m->cpu;
    // Each register gets a different value, so two swapped on the way in or out would show.
    for (int i = 0; i < 8; i++) c.d[i] = 0x11111111u * (i + 1), c.a[i] = 0x01020304u * (i + 1);
    c.other_sp = 0xCAFE0000;
    c.sr = sr;
    c.x = 1, c.n = 0, c.z = 1, c.v = 0, c.c = 1;
    c.pc = 0x00ABCDEE;
    c.stopped = 0;
    c.ipl_seen = 3;
    CpuState before = c;
    // With max 0 no instruction runs, which leaves only the copying of registers to be tested.
    EXPECT_EQ(amiga_run_cpu(m, 0, kForever), 0);
    SCOPED_TRACE(sr);
    expect_same(before, c);
    EXPECT_EQ(m->insns, 0u);
    EXPECT_EQ(m->cycles, 0u);
  }
}

TEST_F(RunCpu, TrapRegionStopsBeforeAnything) {
  m->cpu.pc = 0xF00010;
  CpuState before = m->cpu;
  EXPECT_EQ(amiga_run_cpu(m, 1000, kForever), 0);
  expect_same(before, m->cpu);
  EXPECT_EQ(m->insns, 0u);
}

TEST_F(RunCpu, MaxAndUntilBoundTheCall) {
  code({NOP, NOP, NOP, NOP, NOP, NOP});
  amiga_run_cpu(m, 3, kForever);
  EXPECT_EQ(m->insns, 3u);
  EXPECT_EQ(m->cycles, 12u);
  EXPECT_EQ(m->cpu.pc, kCode + 6);
  // The limit is compared with the machine's running total, not with cycles spent in this call. It
  // is tested between instructions, so the last one may overshoot it.
  amiga_run_cpu(m, 1000, 17);  // 12 -> 16 -> 20: stops once cycles reach 17
  EXPECT_EQ(m->cycles, 20u);
  EXPECT_EQ(m->cpu.pc, kCode + 10);
}

TEST_F(RunCpu, StopEndsTheCallAtOnce) {
  code({0x4E72, 0x2000, NOP});  // stop #$2000
  EXPECT_EQ(amiga_run_cpu(m, 1000, kForever), 1);
  EXPECT_EQ(m->cpu.stopped, 1);
  // The saved pc is past both words of the STOP, its opcode and its operand.
  EXPECT_EQ(m->cpu.pc, kCode + 4);
  EXPECT_EQ(m->insns, 1u);
  EXPECT_EQ(m->cycles, 4u);
  EXPECT_EQ(amiga_run_cpu(m, 1000, kForever), 1) << "a stopped CPU runs nothing";
  EXPECT_EQ(m->insns, 1u);
}

TEST_F(RunCpu, InterruptRaisedByAnInstructionWaitsOneMoreInstruction) {
  m->paula.intena = 0x4008;  // master enable and PORTS (level 2)
  // Bit 15 of the value makes the write set the request bit instead of clearing it. The move takes
  // 8 bytes and the NOP after it 2, hence kCode + 10 below.
  code({0x33FC, 0x8008, 0x00DF, 0xF09C, NOP, NOP, NOP});  // move.w #$8008,$dff09c
  amiga_run_cpu(m, 1000, kForever);
  EXPECT_EQ(m->paula.intreq & 0x0008, 0x0008);
  EXPECT_EQ(m->insns, 2u) << "the write and the next instruction complete";
  EXPECT_EQ(m->cpu.pc, kCode + 10);
  EXPECT_EQ(m->cpu.ipl_seen, 2);
}

TEST_F(RunCpu, RegisterReadInsideAnInstructionSeesItsEnd) {
  code({0x3039, 0x00DF, 0xF006, NOP});  // move.w $dff006,d0: 16 cycles
  m->cycles = 100;
  amiga_run_cpu(m, 1, kForever);
  // The low byte counts in units of two CPU cycles, so 116 cycles read as 58. A read timed at the
  // instruction's start would give 50.
  EXPECT_EQ(m->cpu.d[0] & 0xFF, (100u + 16) / 2) << "horizontal position at the instruction's end";
  EXPECT_EQ(m->cycles, 116u);
  EXPECT_EQ(m->in_step, 0u);
}

TEST_F(RunCpu, MaskedInterruptDoesNotStop) {
  m->paula.intena = 0x4008;
  m->paula.intreq = 0x0008;
  // The 68000 takes an interrupt only when its level is above the mask, except for level 7.
  m->cpu.sr = 0x2200;  // mask 2 holds level 2 off
  code({NOP, NOP, NOP});
  amiga_run_cpu(m, 3, kForever);
  EXPECT_EQ(m->insns, 3u);
}

TEST_F(RunCpu, HookReachedMidCallStopsButNotAtTheStart) {
  code({0x6002, NOP, NOP, NOP});  // bra.s +2 to kCode + 4
  hook(kCode + 4);
  amiga_run_cpu(m, 1000, kForever);
  EXPECT_EQ(m->cpu.pc, kCode + 4);
  EXPECT_EQ(m->insns, 1u);
  // If the hook also stopped a call that starts on it, the caller could never get past that
  // address.
  amiga_run_cpu(m, 1, kForever);
  EXPECT_EQ(m->cpu.pc, kCode + 6) << "a call starting at the hook runs its instruction";
}

TEST_F(RunCpu, ExceptionVectorsAreReadThroughTheMemoryMap) {
  // TRAP vectors start at 0x80, four bytes each, so trap #5 reads its handler from 0x94.
  mem_put32(m->chip + 0x80 + 4 * 5, 0xF00100);  // trap #5 -> trap region
  code({0x4E45, NOP});
  amiga_run_cpu(m, 1000, kForever);
  EXPECT_EQ(m->cpu.pc, 0xF00100u);
  EXPECT_EQ(m->insns, 1u);
  EXPECT_EQ(m->cycles, 34u);
  // The exception pushes a 4-byte return address and then the 2-byte status register: the pc lies
  // at 0x6FFC and sr at 0x6FFA.
  EXPECT_EQ(m->cpu.a[7], 0x7000u - 6);
  EXPECT_EQ(mem_be32(m->chip + 0x7000 - 4), kCode + 2);
}

TEST_F(RunCpu, UserModeRunsOnTheUserStack) {
  m->cpu.sr = 0x0000;
  m->cpu.a[7] = 0x5000;      // USP while in user mode
  m->cpu.other_sp = 0x7000;  // SSP
  code({0x2F00, 0x4E40});    // move.l d0,-(a7) ; trap #0
  mem_put32(m->chip + 0x80, 0x3000);
  m->cpu.d[0] = 0x12345678;
  // The push lands on the user stack because it runs before the trap, which then exchanges a[7]
  // and other_sp.
  amiga_run_cpu(m, 2, kForever);
  EXPECT_EQ(mem_be32(m->chip + 0x5000 - 4), 0x12345678u);
  EXPECT_EQ(m->cpu.sr & 0x2000, 0x2000);
  EXPECT_EQ(m->cpu.a[7], 0x7000u - 6) << "A7 is the supervisor stack now";
  EXPECT_EQ(m->cpu.other_sp, 0x5000u - 4) << "the user stack is kept aside";
}

}  // namespace

TEST_F(RunCpu, LoweringTheMaskStopsAtOnceForAPendingInterrupt) {
  m->paula.intena = 0xC020;  // master enable and VERTB (level 3)
  m->paula.intreq = 0x0020;
  m->cpu.sr = 0x2700;
  code({NOP, 0x46FC, 0x2000, NOP, NOP});  // nop ; move #$2000,sr
  // Unlike a request raised by the instruction itself, this one was already waiting, so no further
  // instruction runs once the mask drops.
  amiga_run_cpu(m, 1000, kForever);
  EXPECT_EQ(m->insns, 2u) << "the interrupt was pending across the move";
  EXPECT_EQ(m->cpu.pc, kCode + 6);
}

TEST_F(RunCpu, JumpIntoTheTrapRegionStopsBeforeIt) {
  code({NOP, 0x4EF9, 0x00F0, 0x0010, NOP});  // nop ; jmp $f00010
  EXPECT_EQ(amiga_run_cpu(m, 1000, kForever), 0);
  EXPECT_EQ(m->cpu.pc, 0xF00010u);
  EXPECT_EQ(m->insns, 2u);
  EXPECT_EQ(m->cycles, 4u + 12);
}

TEST_F(RunCpu, RegisterReadAfterOtherInstructionsSeesItsOwnEnd) {
  code({NOP, NOP, 0x3039, 0x00DF, 0xF006, NOP});  // nop ; nop ; move.w $dff006,d0
  // The limit equals the three instructions' total, 4 + 4 + 16, so the run ends right after the
  // read. The position must include the cycles of both NOPs, giving 12.
  amiga_run_cpu(m, 1000, 24);
  EXPECT_EQ(m->insns, 3u);
  EXPECT_EQ(m->cpu.d[0] & 0xFF, (4u + 4 + 16) / 2);
}

// The trap region and hooks are found by the address the bus sees.
TEST_F(RunCpu, TrapRegionAndHooksIgnoreThePcTopByte) {
  // The 68000 has 24 address lines, so this pc reaches the bus as 0xF00010.
  m->cpu.pc = 0xFFF00010;
  EXPECT_EQ(amiga_run_cpu(m, 1000, kForever), 0);
  EXPECT_EQ(m->insns, 0u);
  code({0x6002, NOP, NOP, NOP});  // bra.s +2 to kCode + 4
  hook(kCode + 4);
  m->cpu.pc = 0xFF000000 | kCode;
  amiga_run_cpu(m, 1000, kForever);
  // Only the lookup drops the top byte; the pc itself keeps it through the branch.
  EXPECT_EQ(m->cpu.pc, 0xFF000000 | (kCode + 4));
  EXPECT_EQ(m->insns, 1u);
}
