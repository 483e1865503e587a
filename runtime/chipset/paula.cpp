// Paula's four DMA sound channels and the mixer that turns them into 48 kHz
// stereo frames. Each channel plays signed bytes from chip RAM at its
// period, loops its buffer and requests its interrupt at every buffer
// start. Channels 0 and 3 are the left side, 1 and 2 the right; each output
// frame is the average of the mix since the last one, through a fixed
// two-stage low-pass. CPU-driven output (AUDxDAT) and the ADKCON modulation
// modes are not modelled.
#include "runtime/chipset/paula.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t OUT_RATE = 48000;
constexpr uint32_t CCK_RATE = 3546895;      // PAL colour clocks a second
constexpr uint32_t ACC_LIMIT = CCK_RATE - 1;
constexpr uint32_t LOG_CPU_DAT = 0xB0000000;
constexpr int64_t LP_STAGE1 = 30288;        // of 65,536: the gap closed per frame
constexpr int64_t LP_STAGE2 = 57793;

inline uint32_t effective_period(uint32_t per) { return paula_period(per); }
inline uint32_t effective_len(uint32_t len) { return len ? len : 65536; }

inline int32_t level(const PaulaChannel& c) {
    return int32_t(c.aud_vol > 64 ? 64 : c.aud_vol) * c.aud_sample;
}

void channel_start(Machine* m, int ch) {
    PaulaChannel& c = m->paula.aud[ch];
    c.aud_ptr = c.aud_lc;
    c.aud_remain = effective_len(c.aud_len);
    custom_set_intreq(m, INT_AUD0 << ch);
    paula_fetch(m, ch);
    c.aud_count = effective_period(c.aud_per);
    c.aud_on = 1;
}

void channel_stop(PaulaChannel& c) {
    c.aud_on = 0;
    c.aud_sample = 0;
}

// Plays n colour clocks of one running channel and returns its level
// summed over them. A byte comes out on the clock at which the count runs
// out, and that clock already sounds the new byte.
inline int32_t channel_play(Machine* m, int ch, uint32_t n) {
    PaulaChannel& c = m->paula.aud[ch];
    int32_t sum = 0;
    if (c.aud_count == 0) c.aud_count = 1;  // a loaded record's: the byte is due at once
    while (c.aud_count <= n) {
        uint32_t k = c.aud_count;
        sum += int32_t(k - 1) * level(c);
        n -= k;
        c.aud_count = effective_period(c.aud_per);
        if (c.aud_phase == 0) {
            c.aud_sample = int8_t(c.aud_word >> 8);
            c.aud_phase = 1;
        } else {
            c.aud_sample = int8_t(c.aud_word & 0xFF);
            paula_fetch(m, ch);
        }
        sum += level(c);
    }
    c.aud_count -= n;
    return sum + int32_t(n) * level(c);
}

// One low-pass stage; the shift floors, as the fixed-point filter is defined.
inline int32_t lowpass(int32_t s, int32_t x, int64_t k) {
    return s + int32_t((int64_t(x) - s) * k >> 16);
}

inline int16_t to_sample(int32_t s) {
    if (s > 0x7FFFFF) return 32767;
    if (s < -0x8000FF) return -32768;
    return int16_t(s / 256);
}

void emit_frame(PaulaState& p) {
    int32_t ticks = p.mix_ticks > 0 ? p.mix_ticks : 1;
    int32_t xl = p.mix_left * 2 / ticks * 256;
    int32_t xr = p.mix_right * 2 / ticks * 256;
    p.lp_left[0] = lowpass(p.lp_left[0], xl, LP_STAGE1);
    p.lp_left[1] = lowpass(p.lp_left[1], p.lp_left[0], LP_STAGE2);
    p.lp_right[0] = lowpass(p.lp_right[0], xr, LP_STAGE1);
    p.lp_right[1] = lowpass(p.lp_right[1], p.lp_right[0], LP_STAGE2);
    int16_t* f = p.samples[p.sample_count & (PAULA_RING - 1)];
    f[0] = to_sample(p.lp_left[1]);
    f[1] = to_sample(p.lp_right[1]);
    p.sample_count++;
    p.mix_left = p.mix_right = p.mix_ticks = 0;
}

// Nothing sounds and the filters have settled: every output frame is the
// same, and only the resampling position moves.
bool silent(const PaulaState& p) {
    for (const PaulaChannel& c : p.aud)
        if (c.aud_on || level(c) != 0) return false;
    return p.mix_left == 0 && p.mix_right == 0 && lowpass(p.lp_left[0], 0, LP_STAGE1) == p.lp_left[0] &&
           lowpass(p.lp_left[1], p.lp_left[0], LP_STAGE2) == p.lp_left[1] &&
           lowpass(p.lp_right[0], 0, LP_STAGE1) == p.lp_right[0] &&
           lowpass(p.lp_right[1], p.lp_right[0], LP_STAGE2) == p.lp_right[1];
}

// paula_audio_run's steps for a silent Paula, without the mixing.
void run_silent(PaulaState& p, uint32_t ticks) {
    const int16_t left = to_sample(p.lp_left[1]), right = to_sample(p.lp_right[1]);
    while (ticks) {
        uint32_t room = ACC_LIMIT - p.resample_acc;
        uint32_t n = room / OUT_RATE + 1;
        if (n > ticks) {
            p.resample_acc += ticks * OUT_RATE;
            p.mix_ticks += int32_t(ticks);
            return;
        }
        p.resample_acc = p.resample_acc + n * OUT_RATE - CCK_RATE;
        int16_t* f = p.samples[p.sample_count & (PAULA_RING - 1)];
        f[0] = left;
        f[1] = right;
        p.sample_count++;
        p.mix_ticks = 0;
        ticks -= n;
    }
}

}  // namespace

void paula_fetch(Machine* m, int channel) {
    PaulaChannel& c = m->paula.aud[channel];
    if (c.aud_remain == 0) {
        c.aud_ptr = c.aud_lc;
        c.aud_remain = effective_len(c.aud_len);
        custom_set_intreq(m, INT_AUD0 << channel);
    }
    c.aud_word = uint16_t(mem_chip16(m, c.aud_ptr));
    c.aud_remain--;
    c.aud_phase = 0;
    c.aud_ptr = (c.aud_ptr + 2) & 0x1FFFFE;
}

void paula_sync(Machine* m) {
    PaulaState& p = m->paula;
    if (p.cck_rem < 2) return;
    uint64_t ticks = p.cck_rem >> 1;
    p.cck_rem &= 1;
    while (ticks > UINT32_MAX) {  // only a loaded record can have gathered this much
        paula_audio_run(m, UINT32_MAX);
        ticks -= UINT32_MAX;
    }
    paula_audio_run(m, uint32_t(ticks));
}

void paula_audio_write(Machine* m, int channel, int reg, uint32_t value) {
    paula_sync(m);  // the time so far plays with the old values
    PaulaChannel& c = m->paula.aud[channel & 3];
    switch (reg) {
    case AUD_LCH: c.aud_lc = (c.aud_lc & 0xFFFF) | (value & 0x1F) << 16; break;
    case AUD_LCL: c.aud_lc = (c.aud_lc & 0x1F0000) | (value & 0xFFFE); break;
    case AUD_LEN: c.aud_len = uint16_t(value); break;
    case AUD_PER: c.aud_per = uint16_t(value); break;
    case AUD_VOL: c.aud_vol = uint16_t(value & 0x7F); break;
    case AUD_DAT:
        c.aud_dat = uint16_t(value);
        if (!c.aud_on)
            amiga_log_once(m, LOG_CPU_DAT, "audio written by the CPU (AUDxDAT), not emulated");
        break;
    default: break;  // the two unused words of each channel's block
    }
}

// A channel runs while DMACON's master bit and its own bit are both set:
// it starts from AUDxLC when that becomes true and falls silent when it
// stops being true; channels that stay enabled are not disturbed.
void paula_dmacon_changed(Machine* m, uint32_t old_dmacon) {
    paula_sync(m);
    uint32_t now = m->paula.dmacon;
    uint32_t was_on = old_dmacon & DMACON_DMAEN ? old_dmacon & DMACON_AUDEN : 0;
    uint32_t is_on = now & DMACON_DMAEN ? now & DMACON_AUDEN : 0;
    for (int ch = 0; ch < 4; ch++) {
        uint32_t bit = 1u << ch;
        if ((is_on & bit) && !(was_on & bit)) channel_start(m, ch);
        else if ((was_on & bit) && !(is_on & bit)) channel_stop(m->paula.aud[ch]);
    }
}

// Runs from one output frame to the next: the channels' levels are summed
// over the span one channel at a time (the sums are linear, so where the
// other channels change their bytes does not matter), then the frame is
// made. Only at a frame can Paula fall silent, so that is where it is asked.
void paula_audio_run(Machine* m, uint32_t ticks) {
    PaulaState& p = m->paula;
    PaulaChannel* a = p.aud;
    if (p.resample_acc > ACC_LIMIT) p.resample_acc %= CCK_RATE;  // a loaded state out of range
    while (ticks) {
        if (silent(p)) {
            run_silent(p, ticks);
            return;
        }
        uint32_t n = ticks;
        uint32_t room = ACC_LIMIT - p.resample_acc;
        bool frame = uint64_t(n) * OUT_RATE > room;
        if (frame) n = room / OUT_RATE + 1;
        int32_t side[4];
        for (int ch = 0; ch < 4; ch++)
            side[ch] = a[ch].aud_on ? channel_play(m, ch, n) : int32_t(n) * level(a[ch]);
        p.mix_left += side[0] + side[3];
        p.mix_right += side[1] + side[2];
        p.mix_ticks += int32_t(n);
        if (frame) {
            p.resample_acc = p.resample_acc + n * OUT_RATE - CCK_RATE;
            emit_frame(p);
        } else {
            p.resample_acc += n * OUT_RATE;
        }
        ticks -= n;
    }
}
