// Idle idioms against single stepping: a skip of k iterations must leave
// the time, the instruction count and every register as running them one
// instruction at a time does, and k must be all the iterations that go
// round before the deadline.
#include "runtime/idle.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/interp.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCode = 0x1000;
constexpr uint64_t kStart = 1000;  // line 2, some way in
constexpr uint64_t kLineEnd = 3 * SCHED_LINE_CYCLES;

struct Idle : ::testing::Test {
    std::unique_ptr<Machine> a_owner{new Machine}, b_owner{new Machine};
    Machine* a = a_owner.get();  // skipped
    Machine* b = b_owner.get();  // stepped

    void SetUp() override {
        amiga_init(a);
        CpuState& c = a->cpu;
        c.sr = 0x2700;
        c.a[7] = 0x7000;
        c.pc = kCode;
        c.a[0] = 0xDFF004;  // VPOSR
        c.a[1] = 0xDFF000;
        a->cycles = kStart;
    }
    void code(const std::vector<uint16_t>& words) {
        uint32_t at = kCode;
        for (uint16_t w : words) mem_put16(a->chip + at, w), at += 2;
    }
    // The chipset brought up to the start; the deadline is its next event
    // (at the latest the line's end: no DMA runs).
    uint64_t deadline() {
        sched_poll(a, a->cycles);
        return sched_deadline(a, kLineEnd);
    }
    IdleSkip skip(uint64_t until, uint64_t budget) {
        std::memcpy(b, a, sizeof(Machine));
        IdleWatch w;
        IdleSkip s{};
        if (idle_find(a, &w, kCode, until, budget, true, s) == IDLE_SKIP) idle_leave(a, s);
        else s = IdleSkip{};
        return s;
    }
    // The reference: the CPU run as the frame loop runs it when it may not
    // skip, one instruction at a time with the chipset polled before each.
    void step(uint64_t insns) {
        interp_init(b);
        for (uint64_t i = 0; i < insns; i++) {
            sched_poll(b, b->cycles);
            interp_run(b, b->cycles);
        }
    }
    void expect_same() {
        EXPECT_EQ(a->cycles, b->cycles);
        EXPECT_EQ(a->insns, b->insns);
        EXPECT_EQ(std::memcmp(&a->cpu, &b->cpu, sizeof a->cpu), 0) << "d1 " << a->cpu.d[1] << " vs " << b->cpu.d[1];
    }
};

TEST_F(Idle, BranchToItselfWaitsUntilTheDeadline) {
    code({0x60FE});  // bra.s *
    uint64_t until = deadline();
    IdleSkip s = skip(until, 1000);
    ASSERT_GT(s.k, 0u);
    step(s.k);
    expect_same();
    EXPECT_GE(a->cycles, until) << "the last iteration reaches the deadline";
    EXPECT_LT(a->cycles - s.cycles, until) << "and no more run";
    EXPECT_EQ(skip(until + 1000, 3).k, 3u) << "the budget bounds the skip";
    EXPECT_EQ(skip(a->cycles, 1000).k, 0u) << "nothing to skip at the deadline";
}

// Every form the unit knows: three reads, two masks, three compares, two
// branches; each with the horizontal position kept or masked off, against a
// value the beam reaches within the line and one on the next line.
TEST_F(Idle, BeamWaitLoopsInEveryFormSkipAsStepped) {
    const std::vector<std::vector<uint16_t>> reads = {
        {0x2210},                  // move.l (a0),d1
        {0x2229, 0x0004},          // move.l 4(a1),d1
        {0x2239, 0x00DF, 0xF004},  // move.l $dff004,d1
    };
    enum Mask { AND_REG, ANDI };
    enum Cmp { CMP_VALUE_D1, CMP_D1_VALUE, CMPI };
    const uint32_t masks[] = {0x1FF00, 0x1FFF0};
    int skipped = 0, cases = 0;
    for (const auto& read : reads)
        for (Mask mk : {AND_REG, ANDI})
            for (Cmp cmp : {CMP_VALUE_D1, CMP_D1_VALUE, CMPI})
                for (uint16_t branch : {0x6600, 0x6700})  // bne.s, beq.s
                    for (uint32_t mask : masks)
                        for (uint64_t when : {kStart + 150, kLineEnd + 10}) {
                            SetUp();
                            std::vector<uint16_t> w = read;
                            if (mk == AND_REG) w.push_back(0xC282);  // and.l d2,d1
                            else w.insert(w.end(), {0x0281, uint16_t(mask >> 16), uint16_t(mask)});
                            uint32_t value = custom_read_beam_at(a, when) & mask;
                            if (cmp == CMP_VALUE_D1) w.push_back(0xB284);       // cmp.l d4,d1
                            else if (cmp == CMP_D1_VALUE) w.push_back(0xB881);  // cmp.l d1,d4
                            else w.insert(w.end(), {0x0C81, uint16_t(value >> 16), uint16_t(value)});
                            int length = int(w.size()) * 2 + 2;
                            w.push_back(uint16_t(branch | uint8_t(-length)));
                            w.push_back(0x4E71);
                            code(w);
                            a->cpu.d[2] = mask;
                            a->cpu.d[4] = value;
                            a->cpu.x = 1;
                            SCOPED_TRACE(testing::Message() << "read " << read[0] << " and " << mk << " cmp " << cmp
                                                            << " branch " << branch << " mask " << mask << " at " << when);
                            uint64_t until = deadline();
                            IdleSkip s = skip(until, 1000);
                            step(s.k * 4);
                            expect_same();
                            // k is all of them: the next iteration leaves the
                            // loop or ends past the deadline.
                            step(4);
                            EXPECT_TRUE(b->cpu.pc != kCode || b->cycles > until) << "k " << s.k;
                            skipped += s.k > 0;
                            cases++;
                        }
    EXPECT_GT(skipped, cases / 3) << "most forms go round at least once";
}

TEST_F(Idle, BudgetInsideTheBodyAndOtherCode) {
    code({0x2210, 0xC282, 0xB284, 0x66F8});  // move.l (a0),d1 ; and.l d2,d1 ; cmp.l d4,d1 ; bne.s
    a->cpu.d[2] = 0x1FF00;
    a->cpu.d[4] = 0x1FF00;  // a line never reached
    uint64_t until = deadline();
    IdleSkip s = skip(until, 9);
    EXPECT_EQ(s.k, 2u) << "9 instructions hold two whole iterations";
    step(8);
    expect_same();

    IdleWatch w;
    EXPECT_EQ(idle_find(a, &w, kCode + 4, until, 1000, true, s), IDLE_TO_HEAD) << "inside the body: step to the start";
    EXPECT_TRUE(idle_in_body(w, kCode + 4));
    EXPECT_FALSE(idle_in_body(w, kCode));
    EXPECT_EQ(idle_find(a, &w, kCode, until, 1000, false, s), IDLE_NONE) << "beam loops not looked for";

    a->cpu.a[0] = 0xDFF006;  // VHPOSR alone is not the pair
    EXPECT_EQ(idle_find(a, &w, kCode, until, 1000, true, s), IDLE_NONE);
}

}  // namespace
