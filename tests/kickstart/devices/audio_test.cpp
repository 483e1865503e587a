// audio.device called natively on a booted machine: allocation by key,
// writes queued per channel and counted off in the audio interrupt (called
// here directly, one per buffer start), the channel commands, AbortIO and
// the requests that stop the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t NAME = 0x70000, PORT = 0x70040, COMBOS = 0x70080, REQS = 0x70100, SAMPLES = 0x40000;
constexpr uint32_t WRITE = 3, FLUSH = 8, FREE = 9, FINISH = 11, PERVOL = 12, ALLOCATE = 32;

struct AudioMachine {
    Machine* m = idle_machine();
    CpuState& c = m->cpu;

    AudioMachine() {
        hle_string(m, NAME, "audio.device");
        hle_w8(m, PORT + 8, NT_MSGPORT);
        hle_w8(m, PORT + 14, 2);  // PA_IGNORE: replies only collect on the list
        hle_new_list(m, PORT + 20, NT_MESSAGE);
    }
    static uint32_t req(int i) { return REQS + 0x50 * uint32_t(i); }
    // OpenDevice with the combination list; the request's D0 is returned.
    int32_t open(int i, const std::vector<uint8_t>& combos, uint32_t flags = 0, uint16_t key = 0) {
        uint32_t io = req(i);
        for (size_t k = 0; k < combos.size(); k++) hle_w8(m, COMBOS + uint32_t(k), combos[k]);
        hle_w32(m, io + 14, PORT);
        hle_w8(m, io + 30, flags);
        hle_w16(m, io + 32, key);
        hle_w32(m, io + 34, COMBOS);
        hle_w32(m, io + 38, uint32_t(combos.size()));
        c.a[0] = NAME;
        c.a[1] = io;
        c.d[0] = 0;
        c.d[1] = 0;
        call_vector(m, 0, 444);
        return int32_t(c.d[0]);
    }
    // Fills request i as a command on the channels in unit, with key.
    void set(int i, uint32_t command, uint32_t unit, uint16_t key, uint32_t flags = 0) {
        uint32_t io = req(i);
        hle_w32(m, io + 14, PORT);
        hle_w8(m, io + 8, 0);
        hle_w32(m, io + 20, HLE_AUDIO_BASE);
        hle_w32(m, io + 24, unit);
        hle_w16(m, io + 28, command);
        hle_w8(m, io + 30, flags);
        hle_w8(m, io + 31, 0x55);
        hle_w16(m, io + 32, key);
    }
    void sample(int i, uint32_t data, uint32_t length, uint16_t cycles, uint16_t period = 0, uint16_t volume = 0) {
        uint32_t io = req(i);
        hle_w32(m, io + 34, data);
        hle_w32(m, io + 38, length);
        hle_w16(m, io + 42, period);
        hle_w16(m, io + 44, volume);
        hle_w16(m, io + 46, cycles);
    }
    void begin_io(int i) {
        c.a[1] = req(i);
        call_vector(m, 7, 30);
    }
    void write(int i, uint32_t unit, uint16_t key, uint32_t data, uint32_t length, uint16_t cycles,
               uint32_t flags = 0) {
        set(i, WRITE, unit, key, flags);
        sample(i, data, length, cycles, 200, 40);
        begin_io(i);
    }
    void abort_io(int i) {
        c.a[1] = req(i);
        call_vector(m, 0, 480);
    }
    bool replied(int i) { return hle_r8(m, req(i) + 8) == NT_REPLYMSG; }
    int error(int i) { return int8_t(hle_r8(m, req(i) + 31)); }
    uint32_t unit(int i) { return hle_r32(m, req(i) + 24); }
    uint32_t key(int i) { return hle_r16(m, req(i) + 32); }
    // The replies on the port in the order they came.
    std::vector<uint32_t> replies() {
        std::vector<uint32_t> out;
        for (uint32_t n = hle_r32(m, PORT + 20); hle_r32(m, n) && out.size() < 20; n = hle_r32(m, n)) out.push_back(n);
        return out;
    }
    bool dma_on(int n) { return (m->paula.dmacon & 0x200) && (m->paula.dmacon & (1u << n)); }
    void interrupt(int n) { hle_audio_interrupt(m, uint32_t(n)); }
};

TEST(Audio, AllocationHandsOutKeysAndFreeChannels) {
    AudioMachine a;
    uint32_t opens = hle_r16(a.m, HLE_AUDIO_BASE + 32);
    EXPECT_EQ(a.open(0, {1, 2, 4, 8}), 0);
    EXPECT_EQ(a.unit(0), 1u);
    EXPECT_EQ(a.key(0), 1u);
    EXPECT_EQ(hle_r32(a.m, a.req(0) + 20), HLE_AUDIO_BASE);
    EXPECT_EQ(a.open(1, {1, 2, 4, 8}), 0);
    EXPECT_EQ(a.unit(1), 2u);
    EXPECT_EQ(a.key(1), 2u);
    EXPECT_EQ(hle_r16(a.m, HLE_AUDIO_BASE + 32), opens + 2);
    // The channels' interrupt vectors now lead to the device.
    for (uint32_t n = 0; n < 2; n++) {
        uint32_t vec = HLE_EXEC_BASE + 84 + 12 * (7 + n);
        EXPECT_EQ(hle_r32(a.m, vec), n);
        EXPECT_EQ(hle_r32(a.m, vec + 4), HLE_AUDIO_INT);
    }
    // A pair skips the combinations that overlap what is taken; a given key is kept.
    EXPECT_EQ(a.open(2, {3, 6, 12}, 0, 77), 0);
    EXPECT_EQ(a.unit(2), 12u);
    EXPECT_EQ(a.key(2), 77u);
    // Everything wanted is taken: with NOWAIT the open fails softly.
    EXPECT_EQ(a.open(3, {1, 4}, 0x40), -11);
    EXPECT_EQ(a.error(3), -11);
    EXPECT_EQ(a.unit(3), 0u);
    EXPECT_EQ(hle_r32(a.m, a.req(3) + 20), 0xFFFFFFFFu);
    EXPECT_EQ(a.key(3), 3u);
    // An empty list only opens the device.
    EXPECT_EQ(a.open(4, {}), 0);
    EXPECT_EQ(a.unit(4), 0u);
    EXPECT_FALSE(a.m->fatal);
}

TEST(Audio, WriteStartsPaulaAndIsRepliedWhenItsCyclesAreDone) {
    AudioMachine a;
    ASSERT_EQ(a.open(0, {2}), 0);
    a.write(1, 2, 1, SAMPLES + 0x1234, 0x300, 1, 0x10);
    EXPECT_FALSE(a.replied(1));
    const PaulaChannel& ch = a.m->paula.aud[1];
    EXPECT_EQ(ch.aud_lc, SAMPLES + 0x1234);
    EXPECT_EQ(ch.aud_len, 0x180u);
    EXPECT_EQ(ch.aud_per, 200u);
    EXPECT_EQ(ch.aud_vol, 40u);
    EXPECT_TRUE(a.dma_on(1));
    EXPECT_TRUE(a.m->paula.intena & 0x100);
    a.interrupt(1);  // the first cycle begins
    EXPECT_FALSE(a.replied(1));
    a.interrupt(1);  // ... and is over
    EXPECT_TRUE(a.replied(1));
    EXPECT_EQ(a.error(1), 0);
    EXPECT_FALSE(a.dma_on(1));
    EXPECT_FALSE(a.m->paula.intena & 0x100);
    EXPECT_EQ(a.replies(), std::vector<uint32_t>{a.req(1)});

    // Without PERVOL the channel keeps the period and volume it had.
    a.write(2, 2, 1, SAMPLES, 0x100, 0);
    EXPECT_EQ(ch.aud_per, 200u);
    for (int i = 0; i < 50; i++) a.interrupt(1);
    EXPECT_FALSE(a.replied(2)) << "zero cycles play for ever";
    a.set(3, FLUSH, 2, 1);
    a.begin_io(3);
    EXPECT_TRUE(a.replied(2));
    EXPECT_EQ(a.error(2), -2);
    EXPECT_FALSE(a.dma_on(1));
}

TEST(Audio, QueuedWritesPlayBackToBack) {
    AudioMachine a;
    ASSERT_EQ(a.open(0, {1}), 0);
    const PaulaChannel& ch = a.m->paula.aud[0];
    a.write(1, 1, 1, SAMPLES, 0x100, 2);
    a.write(2, 1, 1, SAMPLES + 0x1000, 0x200, 1);
    a.write(3, 1, 1, SAMPLES + 0x2000, 0x400, 1);
    EXPECT_EQ(ch.aud_lc, SAMPLES);
    a.interrupt(0);
    EXPECT_EQ(ch.aud_lc, SAMPLES);
    a.interrupt(0);  // the last cycle of the first has begun: the second is loaded
    EXPECT_EQ(ch.aud_lc, SAMPLES + 0x1000);
    EXPECT_EQ(ch.aud_len, 0x100u);
    EXPECT_FALSE(a.replied(1));
    a.interrupt(0);  // the second begins: the first is done, the third loaded behind it
    EXPECT_TRUE(a.replied(1));
    EXPECT_FALSE(a.replied(2));
    EXPECT_TRUE(a.dma_on(0));
    EXPECT_EQ(ch.aud_lc, SAMPLES + 0x2000);
    a.interrupt(0);
    EXPECT_TRUE(a.replied(2));
    EXPECT_FALSE(a.replied(3));
    a.interrupt(0);
    EXPECT_EQ(a.replies(), (std::vector<uint32_t>{a.req(1), a.req(2), a.req(3)}));
    EXPECT_FALSE(a.dma_on(0));
}

// The write message says a buffer has begun, whether the channel was
// started for it or ran on into it from the one before.
TEST(Audio, WriteMessagesArriveAsEachBufferBegins) {
    AudioMachine a;
    ASSERT_EQ(a.open(0, {1}), 0);
    auto message = [&](int i) { return a.req(i) + 48; };
    for (int i = 1; i <= 2; i++) {
        hle_w32(a.m, message(i) + 14, PORT);
        hle_w8(a.m, message(i) + 8, 0);
    }
    a.write(1, 1, 1, SAMPLES, 0x100, 1, 0x80);
    a.write(2, 1, 1, SAMPLES + 0x1000, 0x100, 1, 0x80);
    EXPECT_EQ(a.replies(), std::vector<uint32_t>{message(1)});
    a.interrupt(0);
    EXPECT_EQ(a.replies().size(), 1u);
    a.interrupt(0);
    EXPECT_EQ(a.replies(), (std::vector<uint32_t>{message(1), a.req(1), message(2)}));
}

TEST(Audio, WritesThatCannotPlayAreAnsweredAtOnce) {
    struct Case {
        const char* what;
        uint32_t unit;
        uint16_t key;
        uint32_t length;
        int error;
    };
    const Case cases[] = {
        {"wrong key", 1, 9, 0x100, -10},
        {"channel not allocated", 4, 1, 0x100, -10},
        {"no channel", 0, 1, 0x100, -10},
        {"empty buffer", 1, 1, 0, -4},
        {"one byte", 1, 1, 1, -4},
        {"longer than the length register", 1, 1, 0x20002, -4},
    };
    for (const Case& k : cases) {
        AudioMachine a;
        ASSERT_EQ(a.open(0, {1}), 0);
        a.write(1, k.unit, k.key, SAMPLES, k.length, 1);
        EXPECT_TRUE(a.replied(1)) << k.what;
        EXPECT_EQ(a.error(1), k.error) << k.what;
        EXPECT_FALSE(a.dma_on(0)) << k.what;
    }
}

TEST(Audio, AbortIoLeavesThePlayingWriteAlone) {
    AudioMachine a;
    ASSERT_EQ(a.open(0, {1}), 0);
    const PaulaChannel& ch = a.m->paula.aud[0];
    a.write(1, 1, 1, SAMPLES, 0x100, 1);
    a.write(2, 1, 1, SAMPLES + 0x1000, 0x100, 1);
    a.write(3, 1, 1, SAMPLES + 0x2000, 0x100, 1);
    a.interrupt(0);  // the second is loaded behind the first
    ASSERT_EQ(ch.aud_lc, SAMPLES + 0x1000);
    a.abort_io(2);
    EXPECT_TRUE(a.replied(2));
    EXPECT_EQ(a.error(2), -2);
    EXPECT_FALSE(a.replied(1));
    EXPECT_TRUE(a.dma_on(0));
    EXPECT_EQ(ch.aud_lc, SAMPLES) << "the aborted buffer must not play";
    a.interrupt(0);  // the first ends; the third starts after it
    EXPECT_TRUE(a.replied(1));
    EXPECT_EQ(a.error(1), 0);
    EXPECT_EQ(ch.aud_lc, SAMPLES + 0x2000);
    EXPECT_TRUE(a.dma_on(0));
    a.abort_io(3);  // aborting the head stops the channel
    EXPECT_EQ(a.error(3), -2);
    EXPECT_FALSE(a.dma_on(0));
    a.abort_io(3);  // in no queue: nothing happens
    EXPECT_EQ(a.replies(), (std::vector<uint32_t>{a.req(2), a.req(1), a.req(3)}));
}

TEST(Audio, ChannelCommandsActOnTheChannelsTheKeyHolds) {
    AudioMachine a;
    ASSERT_EQ(a.open(0, {3}), 0);
    ASSERT_EQ(a.open(1, {4}), 0);
    const PaulaChannel* ch = a.m->paula.aud;
    a.write(2, 1, 1, SAMPLES, 0x100, 0, 0x10);
    a.write(3, 2, 1, SAMPLES, 0x100, 3, 0x10);
    a.write(4, 2, 1, SAMPLES + 0x1000, 0x100, 1);

    // PERVOL on three channels: two match the key, one has another's key.
    a.set(5, PERVOL, 7, 1);
    a.sample(5, 0, 0, 0, 500, 12);
    a.begin_io(5);
    EXPECT_EQ(a.error(5), -10);
    EXPECT_EQ(a.unit(5), 3u);
    EXPECT_EQ(ch[0].aud_per, 500u);
    EXPECT_EQ(ch[1].aud_vol, 12u);
    EXPECT_NE(ch[2].aud_per, 500u);

    // A synchronous FINISH ends the head at its cycle's end, not at once.
    a.set(6, FINISH, 2, 1, 0x20);
    a.begin_io(6);
    EXPECT_EQ(a.error(6), 0);
    a.interrupt(1);
    EXPECT_FALSE(a.replied(3));
    a.interrupt(1);
    EXPECT_TRUE(a.replied(3));
    EXPECT_EQ(a.error(3), 0);
    EXPECT_TRUE(a.dma_on(1));
    EXPECT_EQ(ch[1].aud_lc, SAMPLES + 0x1000);
    // FINISH without SYNCCYCLE aborts the head.
    a.set(7, FINISH, 1, 1);
    a.begin_io(7);
    EXPECT_EQ(a.error(2), -2);
    EXPECT_FALSE(a.dma_on(0));

    // FREE stops, silences and releases: the key no longer writes there.
    a.set(8, FREE, 3, 1);
    a.begin_io(8);
    EXPECT_EQ(a.error(4), -2);
    EXPECT_EQ(ch[1].aud_per, 0u);
    EXPECT_EQ(ch[1].aud_vol, 0u);
    a.write(9, 1, 1, SAMPLES, 0x100, 1);
    EXPECT_EQ(a.error(9), -10);
    // ... and the channels can be allocated again.
    a.set(10, ALLOCATE, 0, 0, 0x40);
    a.sample(10, COMBOS, 1, 0);
    hle_w8(a.m, COMBOS, 3);
    a.begin_io(10);
    EXPECT_EQ(a.error(10), 0);
    EXPECT_EQ(a.unit(10), 3u);
    EXPECT_FALSE(a.m->fatal);
}

TEST(Audio, UnsupportedRequestsStopTheRun) {
    struct Case {
        const char* message;
        void (*act)(AudioMachine&);
    };
    const Case cases[] = {
        {"audio.device: ADCMD_ALLOCATE would wait or steal a channel; not implemented",
         [](AudioMachine& a) { a.open(1, {1}); }},
        {"audio.device: ADCMD_PERVOL with ADIOF_SYNCCYCLE is not implemented",
         [](AudioMachine& a) {
             a.set(1, PERVOL, 1, 1, 0x20);
             a.begin_io(1);
         }},
        {"audio.device command 5 is not implemented",
         [](AudioMachine& a) {
             a.set(1, 5, 1, 1);
             a.begin_io(1);
         }},
        {"audio.device: more than 8 writes queued on channel 0",
         [](AudioMachine& a) {
             for (int i = 1; i <= 9; i++) a.write(i, 1, 1, SAMPLES, 0x100, 1);
         }},
        {"potgo.resource LVO -6", [](AudioMachine& a) { call_vector(a.m, 16, 6); }},
    };
    for (const Case& k : cases) {
        AudioMachine a;
        ASSERT_EQ(a.open(0, {1}), 0);
        k.act(a);
        EXPECT_TRUE(a.m->fatal) << k.message;
        EXPECT_NE(std::string(a.m->fatal_msg).find(k.message), std::string::npos) << a.m->fatal_msg;
    }
}

}  // namespace
