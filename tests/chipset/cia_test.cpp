// The CIAs: timers in their modes, time of day and alarm, the interrupt
// control register, the ports and the keyboard.
#include "machine_fixture.h"

#include "runtime/chipset/cia.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "runtime/sched.h"

namespace {

class CiaTest : public MachineTest {
protected:
    // Past the frame start at cycle 0, so its events stay out of the way.
    void SetUp() override {
        MachineTest::SetUp();
        sched_catch_up(m, 0);
        m->paula.intreq = 0;
        m->cia_a.tod = 0;
    }

    // CIA-A register access through the memory map at the current cycle.
    uint32_t read_a(int reg) { return mem_read8(m, cia_address(0, reg)); }
    void write_a(int reg, uint32_t v) { mem_write8(m, cia_address(0, reg), v); }
    uint32_t read_b(int reg) { return mem_read8(m, cia_address(1, reg)); }
    void write_b(int reg, uint32_t v) { mem_write8(m, cia_address(1, reg), v); }
};

TEST_F(CiaTest, TimerCounting) {
    struct Case {
        const char* what;
        uint16_t latch, counter;
        uint8_t cr;
        uint64_t ticks;
        uint16_t counter_after;
        uint8_t cr_after;
        bool underflow;
    };
    const Case cases[] = {
        {"counts down", 100, 100, 0x01, 99, 1, 0x01, false},
        {"underflows on the c-th tick", 100, 100, 0x01, 100, 100, 0x01, true},
        {"reloads and counts on", 100, 100, 0x01, 250, 50, 0x01, true},
        {"counter 0 is 65,536", 0, 0, 0x01, 65535, 1, 0x01, false},
        {"latch 0 underflows every 65,536", 0, 0, 0x01, 65536 * 3, 0, 0x01, true},
        {"stopped timer holds", 100, 40, 0x00, 1000, 40, 0x00, false},
        {"one-shot short", 100, 40, 0x09, 39, 1, 0x09, false},
        {"one-shot stops on underflow and holds the latch", 100, 40, 0x09, 5000, 100, 0x08, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CiaState& a = m->cia_a;
        a = CiaState{};
        a.ta_latch = c.latch;
        a.ta = c.counter;
        a.cra = c.cr;
        cia_timers(m, 0, c.ticks);
        EXPECT_EQ(a.ta, c.counter_after);
        EXPECT_EQ(a.cra, c.cr_after);
        EXPECT_EQ(a.icr & 1, c.underflow ? 1 : 0);
    }
}

TEST_F(CiaTest, TimerBInputModes) {
    struct Case { uint8_t crb; uint16_t tb_after; bool underflow; };
    // Timer A (latch 10) underflows 3 times in 35 ticks.
    const Case cases[] = {
        {0x01, 100 - 35, false},  // E clock
        {0x41, 100 - 3, false},   // timer A underflows
        {0x21, 100, false},       // CNT: nothing drives it
        {0x61, 100, false},
    };
    for (const auto& c : cases) {
        CiaState& b = m->cia_b;
        b = CiaState{};
        b.ta_latch = b.ta = 10;
        b.cra = 0x01;
        b.tb_latch = b.tb = 100;
        b.crb = c.crb;
        cia_timers(m, 1, 35);
        EXPECT_EQ(b.tb, c.tb_after) << "crb " << int(c.crb);
        EXPECT_EQ(b.ta, 5);
    }
    // Counting underflows, timer B itself underflows.
    CiaState& b = m->cia_b;
    b = CiaState{};
    b.ta_latch = b.ta = 2;
    b.cra = 0x01;
    b.tb_latch = b.tb = 3;
    b.crb = 0x41;
    cia_timers(m, 1, 4);
    EXPECT_EQ(b.icr, 0x01);
    cia_timers(m, 1, 1);
    EXPECT_EQ(b.icr, 0x01);
    cia_timers(m, 1, 1);
    EXPECT_EQ(b.icr, 0x03);
    EXPECT_EQ(b.tb, 3);
}

TEST_F(CiaTest, TimerRegisterWrites) {
    write_a(CIA_TALO, 0x34);
    write_a(CIA_TAHI, 0x12);  // stopped: the counter takes the latch
    EXPECT_EQ(read_a(CIA_TALO), 0x34u);
    EXPECT_EQ(read_a(CIA_TAHI), 0x12u);
    EXPECT_EQ(m->cia_a.cra & 1, 0);
    write_a(CIA_CRA, 0x01);  // run
    write_a(CIA_TAHI, 0x56);   // running: only the latch changes
    EXPECT_EQ(m->cia_a.ta, 0x1234);
    EXPECT_EQ(m->cia_a.ta_latch, 0x5634);
    write_a(CIA_CRA, 0x11);  // LOAD strobe reloads, and is not stored
    EXPECT_EQ(m->cia_a.ta, 0x5634);
    EXPECT_EQ(read_a(CIA_CRA), 0x01u);
    // One-shot: writing the high byte starts the timer from the latch.
    write_b(CIA_CRB, 0x08);
    write_b(CIA_TBLO, 0x10);
    write_b(CIA_TBHI, 0x00);
    EXPECT_EQ(read_b(CIA_CRB), 0x09u);
    EXPECT_EQ(m->cia_b.tb, 0x0010);
}

// E ticks fall on every 10th cycle since boot; a timer started with 5 in
// its counter interrupts exactly at the 5th tick after.
TEST_F(CiaTest, TimerInterruptOnTheExactEClockTick) {
    m->cycles = 1003;
    write_a(CIA_ICR, 0x81);  // enable TA
    write_a(CIA_TALO, 5);
    write_a(CIA_TAHI, 0);
    write_a(CIA_CRA, 0x09);  // one-shot, start
    const uint64_t tick5 = 1050;
    sched_catch_up(m, tick5 - 1);
    EXPECT_EQ(m->cia_a.icr, 0);
    EXPECT_EQ(m->paula.intreq & 0x0008, 0);
    sched_catch_up(m, tick5);
    EXPECT_EQ(m->cia_a.icr, 0x01);
    EXPECT_EQ(m->paula.intreq & 0x0008, 0x0008);
    // The same through the memory map: a read at a given cycle sees the
    // timer as it stands at that cycle.
    m->cycles = tick5;
    write_a(CIA_CRA, 0x01);  // continuous, from the reloaded 5
    m->cycles = tick5 + 29;
    EXPECT_EQ(read_a(CIA_TALO), 3u);
    m->cycles = tick5 + 30;
    EXPECT_EQ(read_a(CIA_TALO), 2u);
}

// Reads at any cycle see the counters as if every E tick had been applied
// as it came, timer B counting timer A's underflows included.
TEST_F(CiaTest, CountersReadAtAnyCycle) {
    write_b(CIA_TALO, 3);
    write_b(CIA_TAHI, 0);
    write_b(CIA_TBLO, 5);
    write_b(CIA_TBHI, 0);
    write_b(CIA_CRB, 0x41);
    write_b(CIA_CRA, 0x01);
    for (uint64_t t = 0; t < 3000; t += 7) {
        m->cycles = t;
        uint64_t ticks = t / 10, under = ticks / 3;
        ASSERT_EQ(read_b(CIA_TALO), 3 - ticks % 3) << t;
        ASSERT_EQ(read_b(CIA_TBLO), 5 - under % 5) << t;
    }
    EXPECT_EQ(read_b(CIA_ICR), 0x03u);
}

TEST_F(CiaTest, InterruptControlRegister) {
    m->cia_b.icr = 0x12;
    EXPECT_EQ(read_b(CIA_ICR), 0x12u);  // nothing enabled: bit 7 clear
    EXPECT_EQ(read_b(CIA_ICR), 0x00u);  // the read cleared it
    EXPECT_EQ(m->paula.intreq, 0);
    m->cia_b.icr = 0x02;
    write_b(CIA_ICR, 0x82);             // enabling a pending source raises EXTER
    EXPECT_EQ(m->paula.intreq, 0x2000);
    EXPECT_EQ(read_b(CIA_ICR), 0x82u);
    EXPECT_EQ(m->paula.intreq, 0x2000);  // reading ICR leaves INTREQ alone
    write_b(CIA_ICR, 0x02);
    EXPECT_EQ(m->cia_b.icr_mask, 0);
    cia_flag(m);
    EXPECT_EQ(m->cia_b.icr, 0x10);
    m->paula.intreq = 0;
    write_b(CIA_ICR, 0x90);
    EXPECT_EQ(m->paula.intreq, 0x2000);
    // Register 11 reads 0xFF and takes no writes; deselected addresses too.
    write_a(CIA_UNUSED, 0x12);
    EXPECT_EQ(read_a(CIA_UNUSED), 0xFFu);
    EXPECT_EQ(mem_read8(m, 0xBFF001), 0xFFu);
}

TEST_F(CiaTest, TimeOfDay) {
    CiaState& a = m->cia_a;
    a.tod = 0x0102FF;
    EXPECT_EQ(read_a(CIA_TODHI), 0x01u);      // latches
    cia_tod_tick(m, 0);                // a frame passes
    EXPECT_EQ(read_a(CIA_TODMID), 0x02u);
    EXPECT_EQ(read_a(CIA_TODLO), 0xFFu);       // from the latch; unlatches
    EXPECT_EQ(read_a(CIA_TODMID), 0x03u);       // live again
    EXPECT_EQ(read_a(CIA_TODLO), 0x00u);
    // Writing the high byte halts the count until the low byte is written.
    write_a(CIA_TODHI, 0x00);
    write_a(CIA_TODMID, 0x03);
    cia_tod_tick(m, 0);
    EXPECT_EQ(a.tod, 0x000300u);
    write_a(CIA_TODLO, 0x10);
    cia_tod_tick(m, 0);
    EXPECT_EQ(a.tod, 0x000311u);
    // With CRB bit 7 the writes set the alarm and never halt.
    write_a(CIA_CRB, 0x80);
    write_a(CIA_TODHI, 0x00);
    write_a(CIA_TODMID, 0x03);
    write_a(CIA_TODLO, 0x13);
    EXPECT_EQ(a.alarm, 0x000313u);
    EXPECT_EQ(a.tod, 0x000311u);
    write_a(CIA_ICR, 0x84);
    cia_tod_tick(m, 0);
    EXPECT_EQ(a.icr & 4, 0);
    cia_tod_tick(m, 0);
    EXPECT_EQ(a.icr & 4, 4);
    EXPECT_EQ(m->paula.intreq, 0x0008);
    a.tod = 0xFFFFFF;
    cia_tod_tick(m, 0);
    EXPECT_EQ(a.tod, 0u);
}

TEST_F(CiaTest, PortA) {
    // Inputs: bits 0-1 high, drive status, fire buttons low when pressed.
    EXPECT_EQ(read_a(CIA_PRA), 0xFFu);
    amiga_mouse(m, 0, 0, 1, 0);
    EXPECT_EQ(read_a(CIA_PRA), 0xBFu);
    amiga_mouse(m, 0, 0, 0, 0);
    amiga_joystick(m, 0, 0x10);
    EXPECT_EQ(read_a(CIA_PRA), 0xBFu);
    amiga_joystick(m, 1, 0x10);
    EXPECT_EQ(read_a(CIA_PRA), 0x3Fu);
    // Output bits read back the latch.
    write_a(CIA_DDRA, 0x03);
    write_a(CIA_PRA, 0x02);
    EXPECT_EQ(read_a(CIA_PRA), 0x3Eu);
    // CIA-B port A and both port B: undriven inputs read high.
    write_b(CIA_DDRA, 0xF0);
    write_b(CIA_PRA, 0x5A);
    EXPECT_EQ(read_b(CIA_PRA), 0x5Fu);
    write_b(CIA_DDRB, 0x0F);
    write_b(CIA_PRB, 0x00);
    EXPECT_EQ(read_b(CIA_PRB), 0xF0u);
    EXPECT_EQ(read_b(CIA_DDRB), 0x0Fu);
}

TEST_F(CiaTest, KeyboardEncoding) {
    struct Case { int code; int released; uint8_t sdr; };
    const Case cases[] = {
        {0x45, 1, 0x74},  // release of ESC
        {0x45, 0, 0x75},
        {0x00, 0, 0xFF},
        {0x7F, 1, 0x00},
        {0x40, 0, 0x7F},
    };
    write_a(CIA_ICR, 0x88);
    for (const auto& c : cases) {
        amiga_key(m, c.code, c.released);
        cia_frame(m);
        EXPECT_EQ(read_a(CIA_SDR), c.sdr) << c.code << " " << c.released;
        EXPECT_EQ(read_a(CIA_ICR), 0x88u);
    }
    EXPECT_EQ(m->paula.intreq, 0x0008);
    cia_frame(m);  // nothing queued: nothing happens
    EXPECT_EQ(read_a(CIA_ICR), 0x00u);
}

TEST_F(CiaTest, KeyQueueHolds63) {
    for (int i = 0; i < 62; i++) amiga_key(m, i, 0);
    amiga_key(m, 0x62, 0);  // the 63rd fits
    EXPECT_EQ(m->key_tail, 63);
    amiga_key(m, 0x63, 0);  // the 64th is dropped
    EXPECT_EQ(m->key_tail, 63);
    EXPECT_EQ(m->keys[62], 0x62);
    cia_frame(m);
    amiga_key(m, 0x64, 1);  // room again; the index wraps
    EXPECT_EQ(m->key_tail, 0);
    EXPECT_EQ(m->keys[63], 0xE4);
}

}  // namespace
