// Paula audio: the channel state machine through the registers, the mixer's
// output into the 48 kHz ring, the scheduler's colour clocks, and a real
// disk playing a module.
#include "machine_fixture.h"
#include "tests/support/files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/boot.h"
#include "runtime/chipset/custom.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "runtime/sched.h"

namespace {

constexpr uint32_t AUD_INTS = 0x0780;

class PaulaTest : public MachineTest {
protected:
    void load(uint32_t addr, const std::vector<uint8_t>& bytes) {
        std::memcpy(m->chip + addr, bytes.data(), bytes.size());
    }
    void write(uint32_t reg, uint32_t v) { custom_write(m, reg, v, 0); }
    void channel(int ch, uint32_t lc, uint32_t len, uint32_t per, uint32_t vol) {
        uint32_t base = 0x0A0 + 16 * uint32_t(ch);
        write(base + 0, lc >> 16);
        write(base + 2, lc & 0xFFFF);
        write(base + 4, len);
        write(base + 6, per);
        write(base + 8, vol);
    }
    // Takes the audio requests raised so far, clearing them.
    uint32_t take_ints() {
        uint32_t bits = m->paula.intreq & AUD_INTS;
        m->paula.intreq &= uint16_t(~AUD_INTS);
        return bits;
    }
    uint32_t on_mask() const {
        uint32_t mask = 0;
        for (int ch = 0; ch < 4; ch++) mask |= m->paula.aud[ch].aud_on << ch;
        return mask;
    }
    std::pair<int, int> frame(uint32_t count) const {
        const int16_t* f = m->paula.samples[count & 0xFFF];
        return {f[0], f[1]};
    }
};

// One channel followed clock by clock: when each byte comes out and when
// the buffer restarts with its interrupt.
struct Event {
    uint32_t tick;
    int sample;      // the byte output at that clock
    bool interrupt;  // the channel's request raised at that clock
};

TEST_F(PaulaTest, ChannelPlaysItsBufferAndRequestsAtEveryRestart) {
    load(0x1000, {0x11, 0x22, 0x33, 0x44});
    channel(2, 0x1000, 2, 200, 64);
    write(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_AUD2EN);
    EXPECT_EQ(take_ints(), 0x0200u) << "the start requests the channel's interrupt at once";
    EXPECT_EQ(m->paula.aud[2].aud_sample, 0);

    std::vector<Event> got;
    int last = 0;
    for (uint32_t t = 1; t <= 1600; t++) {
        paula_audio_run(m, 1);
        int s = m->paula.aud[2].aud_sample;
        uint32_t ints = take_ints();
        if (s != last || ints) got.push_back({t, s, ints != 0});
        last = s;
        EXPECT_EQ(ints & ~0x0200u, 0u) << "only channel 2 requests";
    }
    const Event want[] = {
        {200, 0x11, false}, {400, 0x22, false}, {600, 0x33, false}, {800, 0x44, true},
        {1000, 0x11, false}, {1200, 0x22, false}, {1400, 0x33, false}, {1600, 0x44, true},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].tick, want[i].tick);
        EXPECT_EQ(got[i].sample, want[i].sample);
        EXPECT_EQ(got[i].interrupt, want[i].interrupt);
    }
}

// The registers as stored, and the period and length as played.
TEST_F(PaulaTest, RegisterValuesAndTheirEffectivePeriodAndLength) {
    struct Case {
        uint32_t lch, lcl, len, per, vol;
        uint32_t lc, vol_stored;
        uint32_t first_byte;     // colour clocks from the start to the first byte
        uint32_t words_a_buffer;
    };
    const Case cases[] = {
        {0x0001, 0x2345, 3, 200, 64, 0x12344, 64, 200, 3},
        {0xFFFF, 0xFFFF, 1, 113, 0xFF, 0x1FFFFE, 0x7F, 113, 1},  // masks; VOL AND 0x7F
        {0x0000, 0x1000, 1, 50, 64, 0x1000, 64, 113, 1},          // PER 50 plays as 113
        {0x0000, 0x1000, 1, 112, 64, 0x1000, 64, 113, 1},
        {0x0000, 0x1000, 1, 114, 64, 0x1000, 64, 114, 1},
        {0x0000, 0x1000, 2, 0, 64, 0x1000, 64, 65536, 2},         // PER 0 is 65,536
        {0x0000, 0x1000, 0, 113, 64, 0x1000, 64, 113, 65536},     // LEN 0 is 65,536
    };
    std::vector<uint8_t> loud(AMIGA_CHIP_SIZE, 0x50);
    load(0, loud);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "per " << c.per << " len " << c.len);
        write(DMACON, DMACON_AUDEN);
        take_ints();
        write(AUD0LCH, c.lch);
        write(AUD0LCL, c.lcl);
        write(AUD0LEN, c.len);
        write(AUD0PER, c.per);
        write(AUD0VOL, c.vol);
        EXPECT_EQ(m->paula.aud[0].aud_lc, c.lc);
        EXPECT_EQ(m->paula.aud[0].aud_vol, c.vol_stored);
        write(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_AUD0EN);
        EXPECT_EQ(take_ints(), 0x0080u);
        paula_audio_run(m, c.first_byte - 1);
        EXPECT_EQ(m->paula.aud[0].aud_sample, 0);
        paula_audio_run(m, 1);
        EXPECT_EQ(m->paula.aud[0].aud_sample, 0x50);
        // The buffer restarts when the last word's low byte is out.
        uint32_t period = c.first_byte;
        paula_audio_run(m, (c.words_a_buffer * 2 - 1) * period - 1);
        EXPECT_EQ(take_ints(), 0u);
        paula_audio_run(m, 1);
        EXPECT_EQ(take_ints(), 0x0080u);
    }
}

// DMACON's master bit and channel bits, as a table of writes from a state.
TEST_F(PaulaTest, DmaconStartsAndStopsChannels) {
    struct Case {
        const char* what;
        uint16_t before;    // DMACON before the write (channels started from silence)
        uint16_t write;
        uint32_t on;        // channels running afterwards
        uint32_t started;   // requests raised by the write
        uint32_t silenced;  // channels whose output became 0
    };
    const Case cases[] = {
        {"master and channel set together", 0x0000, 0x8201, 0x1, 0x0080, 0},
        {"channel bits without master", 0x0000, 0x800F, 0x0, 0, 0},
        {"master set later starts them all", 0x000F, 0x8200, 0xF, 0x0780, 0},
        {"master cleared silences them all", 0x020F, 0x0200, 0x0, 0, 0xF},
        {"one channel cleared", 0x020F, 0x0002, 0xD, 0, 0x2},
        {"one channel added", 0x0205, 0x8002, 0x7, 0x0100, 0},
        {"a set bit set again", 0x0205, 0x8205, 0x5, 0, 0},
        {"other DMA bits leave audio alone", 0x0203, 0x0100, 0x3, 0, 0},
    };
    std::vector<uint8_t> bytes(64, 0x30);
    load(0x2000, bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(DMACON, DMACON_WRITABLE);
        for (int ch = 0; ch < 4; ch++) channel(ch, 0x2000, 8, 113, 64);
        write(DMACON, DMACON_SETCLR | c.before);
        paula_audio_run(m, 113);  // every running channel outputs its first byte
        std::vector<uint32_t> ptr_before;
        for (int ch = 0; ch < 4; ch++) ptr_before.push_back(m->paula.aud[ch].aud_ptr);
        take_ints();
        write(DMACON, c.write);
        EXPECT_EQ(on_mask(), c.on);
        EXPECT_EQ(take_ints(), c.started);
        for (int ch = 0; ch < 4; ch++) {
            SCOPED_TRACE(ch);
            const PaulaChannel& a = m->paula.aud[ch];
            bool was = c.before & 0x200 && c.before & (1 << ch);
            if (c.silenced >> ch & 1) {
                EXPECT_EQ(a.aud_sample, 0);
            } else if (was && (c.on >> ch & 1)) {
                EXPECT_EQ(a.aud_sample, 0x30) << "undisturbed";
                EXPECT_EQ(a.aud_ptr, ptr_before[size_t(ch)]);
            }
            if (c.started >> (7 + ch) & 1) {
                EXPECT_EQ(a.aud_ptr, 0x2002u) << "restarted from AUDxLC";
            }
        }
    }
}

// A new AUDxLC (and AUDxLEN) waits for the buffer to run out.
TEST_F(PaulaTest, NewLocationTakesEffectAtTheNextRestart) {
    load(0x1000, {0x01, 0x02, 0x03, 0x04});
    load(0x3000, {0x71, 0x72});
    channel(1, 0x1000, 2, 113, 64);
    write(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_AUD1EN);
    paula_audio_run(m, 113);
    EXPECT_EQ(m->paula.aud[1].aud_sample, 0x01);
    channel(1, 0x3000, 1, 113, 64);
    std::vector<int> bytes;
    for (int i = 0; i < 6; i++) {
        paula_audio_run(m, 113);
        bytes.push_back(m->paula.aud[1].aud_sample);
    }
    EXPECT_EQ(bytes, (std::vector<int>{0x02, 0x03, 0x04, 0x71, 0x72, 0x71}));
}

// CPU-driven output is stored, never played, and said once.
TEST_F(PaulaTest, AudxdatIsStoredButNotPlayed) {
    write(AUD0VOL, 64);
    write(AUD0DAT, 0x7F7F);
    write(0x0BA, 0x7F7F);
    write(AUD3DAT, 0x1234);
    EXPECT_EQ(m->paula.aud[0].aud_dat, 0x7F7F);
    EXPECT_EQ(m->paula.aud[3].aud_dat, 0x1234);
    EXPECT_EQ(logged("audio written by the CPU (AUDxDAT), not emulated"), 1);
    EXPECT_EQ(fixture_log.size(), 1u);
    paula_audio_run(m, 10000);
    EXPECT_EQ(on_mask(), 0u);
    EXPECT_GT(m->paula.sample_count, 0u);
    for (uint32_t i = 0; i < m->paula.sample_count; i++) EXPECT_EQ(frame(i), std::make_pair(0, 0));
    // The unused words of a channel's block change nothing.
    PaulaChannel before = m->paula.aud[1];
    write(0x0BC, 0xFFFF);
    write(0x0BE, 0xFFFF);
    EXPECT_EQ(std::memcmp(&before, &m->paula.aud[1], sizeof before), 0);
}

// Each channel on its own side, and the loudness of a held byte.
TEST_F(PaulaTest, HeldByteSettlesOnItsChannelsSide) {
    struct Case {
        int ch;
        uint8_t byte;
        uint32_t vol;
        int left, right;
    };
    // Both filter stages floor their step, so from below the output stops
    // a few units of s2 short of the ideal 16,256 and from above it lands
    // exactly: the integer arithmetic is part of the output's definition.
    const Case cases[] = {
        {0, 0x7F, 64, 16255, 0},
        {3, 0x7F, 64, 16255, 0},
        {1, 0x7F, 64, 0, 16255},
        {2, 0x7F, 64, 0, 16255},
        {0, 0x80, 64, -16384, 0},
        {2, 0x80, 100, 0, -16384},  // above 64 plays as 64
        {0, 0x80, 32, -8192, 0},
        {1, 0x40, 0x80, 0, 0},      // VOL AND 0x7F: 0
    };
    std::vector<uint8_t> buf(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.ch << " byte " << int(c.byte) << " vol " << c.vol);
        std::fill(buf.begin(), buf.end(), c.byte);
        load(0x4000, buf);
        write(DMACON, DMACON_AUDEN);
        channel(c.ch, 0x4000, 8, 113, c.vol);
        write(DMACON, DMACON_SETCLR | DMACON_DMAEN | (1u << c.ch));
        paula_audio_run(m, 71051 * 2);
        EXPECT_EQ(frame(m->paula.sample_count - 1), std::make_pair(c.left, c.right));
        // Silence decays back to 0 once the channel stops.
        write(DMACON, DMACON_AUDEN);
        paula_audio_run(m, 71051 * 2);
        EXPECT_EQ(frame(m->paula.sample_count - 1), std::make_pair(0, 0));
    }
}

TEST_F(PaulaTest, OutputRateIsExactly48000FramesPerPalSecond) {
    paula_audio_run(m, 73);
    EXPECT_EQ(m->paula.sample_count, 0u);
    paula_audio_run(m, 1);
    EXPECT_EQ(m->paula.sample_count, 1u) << "the first frame after 74 colour clocks";
    paula_audio_run(m, 3546895 - 74);
    EXPECT_EQ(m->paula.sample_count, 48000u);
    EXPECT_EQ(m->paula.resample_acc, 0u);
    // Frame by frame of the display: 961 or 962, averaging 961.5.
    uint32_t last = m->paula.sample_count;
    for (int f = 0; f < 100; f++) {
        paula_audio_run(m, 71051);
        uint32_t n = m->paula.sample_count - last;
        EXPECT_TRUE(n == 961 || n == 962) << n;
        last = m->paula.sample_count;
    }
    EXPECT_EQ(last - 48000, uint32_t(uint64_t(71051) * 100 * 48000 / 3546895));
}

// The scheduler turns CPU cycles into colour clocks and keeps the odd one.
TEST_F(PaulaTest, SchedulerGivesHalfTheCpuCycles) {
    sched_catch_up(m, 2 * 3546895ull + 1);
    EXPECT_EQ(m->paula.sample_count, 48000u);
    EXPECT_EQ(m->paula.cck_rem, 1u);
    sched_catch_up(m, 2 * 3546895ull + 2 * 74);
    EXPECT_EQ(m->paula.sample_count, 48001u);
}

// The CPU's catch-ups leave Paula's time gathered and run her only when a
// fetch is due: the requests appear at the same moments as on a machine
// settled at every step, and once settled the two records are identical.
TEST_F(PaulaTest, GatheredTimeFetchesOnTimeAndSettlesTheSame) {
    auto other = std::make_unique<Machine>();
    Machine* settled = amiga_init(other.get());
    for (Machine* x : {m, settled}) {
        std::memcpy(x->chip + 0x1000, "\x40\xC0\x10\xF0", 4);
        const uint32_t a0 = AUD0LCH, a1 = AUD1LCH;
        const uint32_t writes[][2] = {{a0 + AUD_LCL, 0x1000}, {a0 + AUD_LEN, 1}, {a0 + AUD_PER, 113}, {a0 + AUD_VOL, 64},
                                      {a1 + AUD_LCL, 0x1002}, {a1 + AUD_LEN, 1}, {a1 + AUD_PER, 300}, {a1 + AUD_VOL, 30}};
        for (const auto& w : writes) custom_write(x, w[0], w[1], 0);
        custom_write(x, DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_AUD0EN | DMACON_AUD1EN, 0);
        x->paula.intreq = 0;
    }
    int restarts = 0;
    uint64_t gathered = 0;
    for (uint64_t t = 6; t < 3 * 142102; t += 6 + t % 7) {
        sched_access(m, t);
        sched_catch_up(settled, t);
        ASSERT_EQ(m->paula.intreq, settled->paula.intreq) << "at cycle " << t;
        if (m->paula.intreq & INT_AUD0) restarts++;
        gathered = std::max(gathered, m->paula.cck_rem);
        m->paula.intreq = settled->paula.intreq = 0;
    }
    EXPECT_GT(gathered, 2u * 113) << "the CPU's catch-ups gathered time";
    EXPECT_GT(restarts, 500);
    sched_catch_up(m, settled->done);
    EXPECT_EQ(0, std::memcmp(&m->paula, &settled->paula, sizeof(PaulaState)));
}

// The mix against the per-colour-clock definition written out plainly:
// four channels with different buffers, periods and volumes, played in
// uneven steps long enough to wrap the ring.
TEST_F(PaulaTest, MixMatchesThePerClockDefinition) {
    struct Setup {
        uint32_t lc, len, per, vol;
        std::vector<uint8_t> bytes;
    };
    const Setup setups[4] = {
        {0x1000, 3, 113, 64, {0x7F, 0x80, 0x10, 0xF0, 0x00, 0x55}},
        {0x2000, 2, 200, 40, {0x01, 0xFF, 0x40, 0xC0}},
        {0x3000, 4, 347, 100, {0x20, 0x90, 0x7F, 0x00, 0x33, 0xCC, 0x05, 0x81}},
        {0x4000, 1, 1000, 17, {0x60, 0xA0}},
    };
    for (int ch = 0; ch < 4; ch++) {
        const Setup& s = setups[ch];
        load(s.lc, s.bytes);
        channel(ch, s.lc, s.len, s.per, s.vol);
    }
    write(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_AUDEN);

    // Byte k (from 1) of a channel comes out at clock k x period and loops
    // over the buffer.
    auto sample = [&](int ch, uint64_t t) -> int {
        const Setup& s = setups[ch];
        uint64_t k = t / s.per;
        if (k == 0) return 0;
        return int8_t(s.bytes[(k - 1) % s.bytes.size()]);
    };
    std::vector<std::pair<int, int>> want;
    int64_t ml = 0, mr = 0, mt = 0, l1 = 0, l2 = 0, r1 = 0, r2 = 0;
    uint32_t acc = 0;
    auto out = [](int64_t s) { return s > 0x7FFFFF ? 32767 : s < -0x8000FF ? -32768 : int(s / 256); };
    const uint64_t total = 420000;
    for (uint64_t t = 1; t <= total; t++) {
        auto v = [&](int ch) { return int64_t(std::min<uint32_t>(setups[ch].vol, 64)) * sample(ch, t); };
        ml += v(0) + v(3);
        mr += v(2) + v(1);
        mt++;
        if (acc + 48000 <= 3546894) {
            acc += 48000;
            continue;
        }
        acc -= 3498895;
        int64_t xl = ml * 2 / mt * 256, xr = mr * 2 / mt * 256;
        l1 += (xl - l1) * 30288 >> 16;
        l2 += (l1 - l2) * 57793 >> 16;
        r1 += (xr - r1) * 30288 >> 16;
        r2 += (r1 - r2) * 57793 >> 16;
        want.emplace_back(out(l2), out(r2));
        ml = mr = mt = 0;
    }

    const uint32_t steps[] = {1, 7, 113, 2, 5000, 3, 74, 999};
    uint64_t done = 0;
    for (size_t i = 0; done < total; i++) {
        uint32_t n = uint32_t(std::min<uint64_t>(steps[i % std::size(steps)], total - done));
        paula_audio_run(m, n);
        done += n;
    }
    ASSERT_EQ(m->paula.sample_count, want.size());
    ASSERT_GT(want.size(), 4096u);
    size_t wrong = 0, first_wrong = 0;
    for (size_t i = want.size() - 4096; i < want.size(); i++)
        if (frame(uint32_t(i)) != want[i] && !wrong++) first_wrong = i;
    EXPECT_EQ(wrong, 0u) << "first differing frame " << first_wrong;
    EXPECT_EQ(m->paula.resample_acc, acc);
    // Both sides really carried sound.
    auto loud = [&](int side) {
        return std::count_if(want.begin(), want.end(),
                             [&](auto f) { return (side ? f.second : f.first) != 0; });
    };
    EXPECT_GT(loud(0), 4000);
    EXPECT_GT(loud(1), 4000);
}

// A 68000 program takes the level-4 interrupt at every buffer restart of
// its two channels: channel 0 restarts every 2,000 colour clocks, channel 1
// every 8,000, each counted once more for its start.
TEST_F(PaulaTest, ProgramTakesTheAudioInterruptAtEveryRestart) {
    auto code = read_bytes(std::string(CHIPSET_PROGRAMS_DIR) + "/audio_irq.bin");
    ASSERT_FALSE(code.empty());
    mem_dma_load(m, 0x8000, code.data(), code.size());
    m->cpu.pc = 0x8000;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x70000;
    m->cpu.other_sp = 0x60000;
    for (int i = 0; i < 4 && !m->fatal; i++) amiga_run_frame(m);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    double cck = double(m->done) / 2;
    ASSERT_GT(cck, 200000);
    EXPECT_NEAR(mem_read16(m, 0x200), 1 + cck / 2000, 1.0);
    EXPECT_NEAR(mem_read16(m, 0x202), 1 + cck / 8000, 1.0);
    EXPECT_EQ(mem_read16(m, 0x204), 0u) << "channels 2 and 3 never ran";
    EXPECT_EQ(m->paula.intreq & AUD_INTS, 0u) << "every request was served";
}

// A real disk: a picture with a module played by the program's own player
// straight through the audio registers.
TEST(PaulaDisk, MusicDiskFillsBothSidesOfTheRing) {
    const std::string adf = std::string(SHARED_DIR) + "/disks/003.music/disk.adf";
    if (!std::filesystem::exists(adf)) GTEST_SKIP() << "no shared test data at " << adf;
    auto image = read_bytes(adf);
    ASSERT_EQ(image.size(), size_t(AMIGA_DISK_SIZE));

    auto storage = std::make_unique<Machine>();
    Machine* m = amiga_init(storage.get());
    amiga_attach(m, 0, image.data(), 0);
    amiga_insert(m, 0, 0);
    ASSERT_EQ(amiga_boot(m), 0) << m->fatal_msg;
    // The player drives its tempo from a CIA timer and enables no audio
    // interrupt, so the requests stay pending: the test takes them after
    // every frame to see that the channels keep restarting their buffers.
    uint32_t requests = 0;
    int frames_with_requests = 0;
    for (int i = 0; i < 300 && !m->fatal; i++) {
        amiga_run_frame(m);
        uint32_t bits = m->paula.intreq & AUD_INTS;
        m->paula.intreq &= uint16_t(~AUD_INTS);
        requests |= bits;
        frames_with_requests += bits != 0;
    }
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(m->paula.intena & AUD_INTS, 0u);
    EXPECT_EQ(requests, (m->paula.dmacon & 0xFu) << 7) << "every running channel restarted";
    EXPECT_GT(frames_with_requests, 200);

    EXPECT_NE(m->paula.dmacon & 0x200, 0);
    EXPECT_NE(m->paula.dmacon & 0xF, 0) << "the player left audio DMA on";
    // 300 frames of 961.5 output frames, give or take the boot's first.
    EXPECT_GE(m->paula.sample_count, 288000u);
    EXPECT_LE(m->paula.sample_count, 290000u);
    int left = 0, right = 0;
    for (const auto& f : m->paula.samples) {
        left += f[0] != 0;
        right += f[1] != 0;
    }
    EXPECT_GT(left, 2000) << "left side silent";
    EXPECT_GT(right, 2000) << "right side silent";
}

}  // namespace
