// 68000 programs run through the frame loop: interrupts delivered through
// the programs' own autovectors, STOP, and the one-instruction delay
// before a new request is taken.
#include "machine_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/chipset/regs.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "tests/support/files.h"

namespace {

constexpr uint64_t FRAME = 142102;
constexpr uint32_t LOAD = 0x1000;

class CpuTest : public MachineTest {
protected:
    // Loads a program assembled at build time and points the CPU at it in
    // supervisor mode. False when the 68000 core cannot run code here.
    bool load(const char* name) {
        std::vector<uint8_t> code = read_bytes(std::string(CHIPSET_PROGRAMS_DIR) + "/" + name + ".bin");
        EXPECT_FALSE(code.empty()) << name;
        mem_dma_load(m, LOAD, code.data(), code.size());
        m->cpu.pc = LOAD;
        m->cpu.sr = 0x2700;
        m->cpu.a[7] = 0x70000;
        m->cpu.other_sp = 0x60000;
        return core_connected();
    }

    bool core_connected() {
        auto probe = std::make_unique<Machine>();
        Machine* p = amiga_init(probe.get());
        interp_init(p);
        mem_write16(p, 0x1000, 0x4E71);  // NOP
        p->cpu.pc = 0x1000;
        p->cpu.sr = 0x2700;
        amiga_run_cpu(p, 1, 454);
        interp_init(m);
        return !p->fatal && p->cpu.pc == 0x1002;
    }
};

// A core that cannot step one NOP is a fault of the interpreter, not a
// reason to skip.
#define REQUIRE_CORE(name) ASSERT_TRUE(load(name)) << "one NOP did not advance PC: " << m->fatal_msg

// Both counts are exact: VERTB once per frame begun after the set-up, and
// timer A every 10,000 cycles from its start some 200 cycles in. The
// sleeping CPU sees requests at line starts; a frame ends once the
// vertical-blank handler is done, so an underflow in the frame's last line
// waits for the next frame (as the sixth frame's 71st does).
TEST_F(CpuTest, OwnAutovectorsCountVerticalBlanksAndTimerInterrupts) {
    REQUIRE_CORE("irq_count");
    // Underflows before the last line of each frame.
    const uint32_t timer[] = {0, 0, 14, 28, 42, 56, 70, 85, 99, 113};
    for (uint32_t n = 1; n <= 9; n++) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
        EXPECT_EQ(mem_read32(m, 0x200), n - 1) << "frame " << n;
        EXPECT_EQ(mem_read32(m, 0x204), timer[n]) << "frame " << n;
        // Each frame ends in the slice that starts at its boundary.
        EXPECT_GE(m->cycles, (n - 1) * FRAME);
        EXPECT_LT(m->cycles, (n - 1) * FRAME + 454);
    }
}

TEST_F(CpuTest, NewRequestIsTakenAfterOneMoreInstruction) {
    REQUIRE_CORE("irq_latency");
    ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
    EXPECT_EQ(m->cpu.pc, LOAD + 0x36);  // the frame ended with the request pending
    ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
    EXPECT_EQ(mem_read16(m, 0x210), 1u);  // the instruction after the write ran
    EXPECT_EQ(mem_read16(m, 0x212), 0u);  // the next one waited for the handler
    EXPECT_EQ(m->cpu.sr & 0x0700, 0x0100);
}

// A CPU that never sleeps: each frame ends with the slice in which the
// chipset passed the frame boundary, so frames stay 142,102 cycles apart.
TEST_F(CpuTest, RunningCpuKeepsPalFrames) {
    REQUIRE_CORE("busy");
    m->paula.intena = INT_INTEN | INT_VERTB;  // VERTB pending, but masked by SR
    for (uint64_t n = 0; n < 4; n++) {
        ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
        EXPECT_EQ(m->frame_count, n + 1);
        EXPECT_GE(m->cycles, n * FRAME + 454);
        EXPECT_LT(m->cycles, n * FRAME + 454 + 10);  // one loop instruction past the line
        EXPECT_EQ(m->done, m->cycles);
    }
    EXPECT_GT(m->cpu.d[0], 3 * FRAME / 20);  // the loop ran all along
}

// Beam-wait loops are counted at once up to the chipset's next event; the
// result must be what running every instruction gives. A hook table that is
// not empty (with no hook in it) makes the frame loop step one instruction at
// a time, which is the reference.
TEST_F(CpuTest, BeamWaitLoopsCountedAtOnceRunAsStepped) {
    REQUIRE_CORE("beam_wait");
    auto stepped = std::make_unique<Machine>();
    std::memcpy(stepped.get(), m, sizeof(Machine));
    stepped->hook_count = 1;
    for (int n = 0; n < 6; n++) {
        interp_init(m);
        ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
        interp_init(stepped.get());
        ASSERT_EQ(amiga_run_frame(stepped.get()), 0) << stepped->fatal_msg;
        ASSERT_EQ(m->cycles, stepped->cycles) << "frame " << n;
        ASSERT_EQ(m->insns, stepped->insns) << "frame " << n;
        ASSERT_EQ(std::memcmp(&m->cpu, &stepped->cpu, sizeof m->cpu), 0) << "frame " << n;
    }
    interp_init(m);
    EXPECT_GE(m->cpu.d[6], 6u);  // the loops ended, again and again
}

}  // namespace
