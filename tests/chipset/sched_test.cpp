// PAL time without the CPU: beam position, the catch-up's events, and the
// frame loop's choices for a CPU asleep in STOP or waiting in a trap.
#include "machine_fixture.h"

#include "runtime/chipset/custom.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "runtime/sched.h"

#include <cstring>

namespace {

constexpr uint64_t FRAME = 142102;
// A trap that stays blocked: WaitTOF's wait for a frame that never comes.
constexpr uint32_t TRAP = HLE_WAITTOF;
constexpr uint32_t HANDLERS = 0x3000;  // one `bra.s *` per level, 16 bytes apart

class SchedTest : public MachineTest {};

TEST_F(SchedTest, BeamPosition) {
    struct Case { uint64_t t; int line, hpos; };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {453, 0, 226}, {454, 1, 0},
        {FRAME - 1, 312, 226}, {FRAME, 0, 0}, {FRAME * 7 + 300 * 454 + 100, 300, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sched_line(m, c.t), c.line) << c.t;
        EXPECT_EQ(sched_hpos(m, c.t), c.hpos) << c.t;
    }
}

TEST_F(SchedTest, VerticalBlankExactlyAtEachFrameBoundary) {
    sched_catch_up(m, 0);  // the chipset stands at line 0 of frame 0
    EXPECT_EQ(m->frame_count, 1u);
    EXPECT_EQ(m->paula.intreq, 0x0020);
    for (uint64_t n = 1; n <= 3; n++) {
        m->paula.intreq = 0;
        sched_catch_up(m, n * FRAME - 1);
        EXPECT_EQ(m->paula.intreq, 0) << n;
        EXPECT_EQ(m->frame_count, n);
        sched_catch_up(m, n * FRAME);
        EXPECT_EQ(m->paula.intreq, 0x0020) << n;
        EXPECT_EQ(m->frame_count, n + 1);
    }
    // CIA-A counts frames, CIA-B counts finished lines.
    EXPECT_EQ(m->cia_a.tod, 4u);
    EXPECT_EQ(m->cia_b.tod, 3 * 313u);
}

TEST_F(SchedTest, LineStartEventsRunAtTheLinesFirstCycle) {
    sched_catch_up(m, 453);
    m->copper.cop_hpos = 99;
    EXPECT_EQ(m->cia_b.tod, 0u);
    sched_catch_up(m, 454);
    EXPECT_EQ(m->copper.cop_hpos, 0);
    EXPECT_EQ(m->cia_b.tod, 1u);
    // Catching up to the past or the present does nothing.
    m->copper.cop_hpos = 5;
    sched_catch_up(m, 454);
    sched_catch_up(m, 100);
    EXPECT_EQ(m->copper.cop_hpos, 5);
    EXPECT_EQ(m->done, 454u);
}

// However the time is cut, the chipset ends in the same state: no E tick,
// colour clock or line event is lost or doubled at step or line borders.
TEST_F(SchedTest, StepSizesDoNotChangeTheOutcome) {
    auto setup = [](Machine* x) {
        x->cia_a.ta_latch = x->cia_a.ta = 7;
        x->cia_a.cra = 0x01;
        x->cia_b.tb_latch = x->cia_b.tb = 1000;
        x->cia_b.crb = 0x01;
        x->cia_b.icr_mask = 0x02;
    };
    auto other = std::make_unique<Machine>();
    Machine* whole = amiga_init(other.get());
    setup(m);
    setup(whole);
    const uint64_t end = 2 * FRAME + 1234;
    uint64_t t = 0;
    for (int i = 0; t < end; i++) {
        t += 1 + (i * 7919) % 37;
        if (t > end) t = end;
        sched_catch_up(m, t);
    }
    sched_catch_up(whole, end);
    EXPECT_EQ(m->done, end);
    EXPECT_EQ(whole->done, end);
    EXPECT_EQ(m->frame_count, 3u);
    EXPECT_EQ(m->frame_count, whole->frame_count);
    EXPECT_EQ(m->paula.intreq, whole->paula.intreq);
    EXPECT_EQ(m->paula.intreq, 0x2020);
    EXPECT_EQ(m->paula.cck_rem, whole->paula.cck_rem);
    EXPECT_EQ(m->paula.line, whole->paula.line);
    EXPECT_EQ(m->paula.line, 2u);
    cia_sync(m);  // timer counters are brought up to date when looked at
    cia_sync(whole);
    EXPECT_EQ(0, memcmp(&m->cia_a, &whole->cia_a, sizeof(CiaState)));
    EXPECT_EQ(0, memcmp(&m->cia_b, &whole->cia_b, sizeof(CiaState)));
    EXPECT_EQ(m->cia_a.eclock_rem, end % 10);
    EXPECT_EQ(m->cia_b.tod, 2 * 313u + 2);
}

TEST_F(SchedTest, FatalStopsTheChipsetAndTheFrame) {
    amiga_fatal(m, "stop");
    sched_catch_up(m, 1000);
    EXPECT_EQ(m->done, 0u);
    EXPECT_NE(amiga_run_frame(m), 0);
    EXPECT_EQ(m->cycles, 0u);
}

// A CPU asleep in STOP with interrupts masked, or a trap that never
// finishes, still lets PAL time pass one line per slice.
TEST_F(SchedTest, FramesKeepPalTimeWhileTheCpuWaits) {
    for (int trap = 0; trap < 2; trap++) {
        SCOPED_TRACE(trap ? "blocked trap" : "stopped CPU");
        amiga_init(m);
        m->cpu.sr = 0x2700;
        m->cpu.pc = trap ? TRAP : 0x1000;
        m->cpu.stopped = !trap;
        m->hle.waittof_frame = UINT32_MAX;
        m->paula.intena = INT_INTEN | INT_VERTB;
        EXPECT_EQ(amiga_run_frame(m), 0);
        EXPECT_EQ(m->frame_count, 1u);
        EXPECT_EQ(m->cycles, 454u);  // the slice that began the frame runs out
        for (uint64_t n = 1; n <= 3; n++) {
            EXPECT_EQ(amiga_run_frame(m), 0);
            EXPECT_EQ(m->frame_count, n + 1);
            EXPECT_EQ(m->cycles, n * FRAME + 454);
            EXPECT_EQ(m->done, m->cycles);
        }
        EXPECT_EQ(m->cpu.stopped, trap ? 0 : 1);
        EXPECT_EQ(m->cpu.pc, trap ? TRAP : 0x1000u);
    }
}

struct Delivery {
    const char* what;
    uint16_t sr;       // before
    uint32_t pc;
    uint8_t stopped;
    uint16_t intena, intreq;
    bool taken;
};

// Interrupts reach a sleeping CPU or a waiting trap in the slice where they
// are pending; the loop builds the 68000's exception frame itself. Each
// level's handler spins in place until the frame ends.
TEST_F(SchedTest, InterruptDeliveryToAWaitingCpu) {
    const Delivery cases[] = {
        {"stopped, supervisor", 0x2000 | 0x1F, 0x1234, 1, 0x4020, 0x0000, true},
        {"stopped, user mode", 0x0000 | 0x0A, 0x1234, 1, 0x4020, 0x0000, true},
        {"stopped, traced", 0xA000, 0x1234, 1, 0x4020, 0x0000, true},
        {"trap region", 0x2000, TRAP, 0, 0x4020, 0x0000, true},
        {"masked", 0x2300, 0x1234, 1, 0x4020, 0x0000, false},
        {"level 6 above mask 5", 0x2500, 0x1234, 1, 0x6000, 0x2000, true},
        {"master enable clear", 0x2000, 0x1234, 1, 0x0020, 0x0000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        amiga_init(m);
        CpuState& cpu = m->cpu;
        cpu.sr = c.sr & 0xA700;
        cpu.x = c.sr >> 4 & 1; cpu.n = c.sr >> 3 & 1; cpu.z = c.sr >> 2 & 1;
        cpu.v = c.sr >> 1 & 1; cpu.c = c.sr & 1;
        cpu.pc = c.pc;
        cpu.stopped = c.stopped;
        const bool user = !(c.sr & 0x2000);
        cpu.a[7] = user ? 0x7000 : 0x8000;
        cpu.other_sp = user ? 0x8000 : 0x7000;
        m->paula.intena = c.intena;
        m->paula.intreq = c.intreq;
        int level = c.intreq ? 6 : 3;  // VERTB is raised by the frame itself
        m->hle.waittof_frame = UINT32_MAX;
        for (uint32_t l = 1; l <= 6; l++) {
            mem_write32(m, 0x60 + 4 * l, HANDLERS + 0x10 * l);
            mem_write16(m, HANDLERS + 0x10 * l, 0x60FE);
        }
        EXPECT_EQ(amiga_run_frame(m), 0);
        EXPECT_EQ(m->cycles, 454u);
        if (!c.taken) {
            EXPECT_EQ(cpu.pc, c.pc);
            EXPECT_EQ(cpu.a[7], user ? 0x7000u : 0x8000u);
            continue;
        }
        EXPECT_EQ(cpu.pc, HANDLERS + 0x10 * uint32_t(level));
        EXPECT_EQ(cpu.sr, 0x2000 | level << 8);
        EXPECT_EQ(m68k_full_sr(cpu) & 0x1F, c.sr & 0x1F);
        EXPECT_EQ(cpu.a[7], 0x8000u - 6);
        EXPECT_EQ(cpu.other_sp, 0x7000u);  // the user stack pointer, in both modes
        EXPECT_EQ(mem_read16(m, 0x8000 - 6), c.sr);
        EXPECT_EQ(mem_read32(m, 0x8000 - 4), c.pc);
        EXPECT_EQ(cpu.stopped, 0);
        EXPECT_EQ(cpu.ipl_seen, level);
    }
}

TEST_F(SchedTest, KeysReachTheGameOnePerFrame) {
    m->cpu.sr = 0x2700;
    m->cpu.stopped = 1;
    m->cia_a.icr_mask = 0x08;
    amiga_key(m, 0x45, 0);
    amiga_key(m, 0x45, 1);
    const uint8_t expect[] = {0x75, 0x74, 0x74};
    for (int f = 0; f < 3; f++) {
        m->cia_a.icr = 0;
        amiga_run_frame(m);
        EXPECT_EQ(m->cia_a.sdr, expect[f]) << f;
        EXPECT_EQ(m->cia_a.icr, f < 2 ? 0x08 : 0x00) << f;
    }
    EXPECT_EQ(m->key_head, m->key_tail);
}

TEST_F(SchedTest, JoystickInjector) {
    struct Case { int port, bits, stored; };
    const Case cases[] = {
        {1, 0x0F, 0x00}, {1, 0x15, 0x15}, {0, 0x13, 0x10}, {1, 0x3C, 0x30}, {3, 0x06, 0x06},
    };
    for (const auto& c : cases) {
        amiga_joystick(m, c.port, c.bits);
        EXPECT_EQ(m->paula.joy[c.port & 1], c.stored) << c.bits;
    }
    amiga_mouse(m, -1, -1, 5, 0);
    EXPECT_EQ(m->paula.mouse_x, 255);
    EXPECT_EQ(m->paula.mouse_left, 1);
}

}  // namespace
