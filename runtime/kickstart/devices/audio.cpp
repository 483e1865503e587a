// audio.device: channels allocated by key, writes queued per channel and
// played through Paula's registers, their cycles counted in the channel's
// audio interrupt, where finished writes are replied.
#include <cstring>

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/os/errors.h"

namespace {

// IOAudio fields after its IORequest.
constexpr uint32_t IOA_KEY = 32, IOA_DATA = 34, IOA_LENGTH = 38, IOA_PERIOD = 42, IOA_VOLUME = 44;
constexpr uint32_t IOA_CYCLES = 46, IOA_WRITEMSG = 48;

constexpr uint32_t ADIOF_PERVOL = 0x10, ADIOF_SYNCCYCLE = 0x20, ADIOF_NOWAIT = 0x40;
constexpr uint32_t ADIOF_WRITEMESSAGE = 0x80;

constexpr uint32_t CMD_RESET = 1, CMD_WRITE = 3, CMD_FLUSH = 8, ADCMD_FREE = 9, ADCMD_FINISH = 11;
constexpr uint32_t ADCMD_PERVOL = 12, ADCMD_ALLOCATE = 32;

// Channel n's register block.
uint32_t aud_regs(int n) { return custom_address(AUD0LCH + AUD_STRIDE * uint32_t(n)); }
// A channel's buffer length register counts words, 0 meaning 65,536.
constexpr uint32_t AUD_MAX_BYTES = 0x20000;

HleAudioChannel& chan(Machine* m, int n) {
    HleAudioChannel& c = m->hle.audio.ch[n];
    // A loaded save state may carry any count; never index past the queue.
    if (c.count < 0 || c.count > HLE_AUDIO_QUEUE) c.count = 0;
    return c;
}

void set_error(Machine* m, uint32_t io, int8_t error) { hle_w8(m, io + IO_ERROR, uint8_t(error)); }

void stop(Machine* m, int n) {
    hle_w16(m, custom_address(DMACON), DMACON_AUD0EN << n);
    hle_w16(m, custom_address(INTENA), INT_AUD0 << n);
    hle_w16(m, custom_address(INTREQ), INT_AUD0 << n);
}

void load_buffer(Machine* m, int n, uint32_t io) {
    uint32_t regs = aud_regs(n);
    uint32_t data = hle_r32(m, io + IOA_DATA);
    hle_w16(m, regs + AUD_LCH, data >> 16);
    hle_w16(m, regs + AUD_LCL, data & 0xFFFF);
    hle_w16(m, regs + AUD_LEN, (hle_r32(m, io + IOA_LENGTH) / 2) & 0xFFFF);
}

// The write message tells the program its buffer has begun playing.
void began(Machine* m, uint32_t io) {
    if ((hle_r8(m, io + IO_FLAGS) & ADIOF_WRITEMESSAGE) && hle_r32(m, io + IOA_WRITEMSG + MN_REPLYPORT))
        hle_reply_msg(m, io + IOA_WRITEMSG);
}

void start(Machine* m, int n) {
    HleAudioChannel& c = chan(m, n);
    uint32_t io = c.queue[0];
    uint32_t regs = aud_regs(n);
    if (hle_r8(m, io + IO_FLAGS) & ADIOF_PERVOL) {
        hle_w16(m, regs + AUD_PER, hle_r16(m, io + IOA_PERIOD));
        hle_w16(m, regs + AUD_VOL, hle_r16(m, io + IOA_VOLUME));
    }
    load_buffer(m, n, io);
    c.started = 0;
    c.next_loaded = 0;
    c.finish = 0;
    hle_w16(m, custom_address(INTENA), INT_SETCLR | INT_AUD0 << n);
    hle_w16(m, custom_address(DMACON), DMACON_SETCLR | DMACON_DMAEN | DMACON_AUD0EN << n);
    began(m, io);
}

// Takes entry i out of the channel's queue and replies it.
void take(Machine* m, int n, int i, int8_t error) {
    HleAudioChannel& c = chan(m, n);
    uint32_t io = c.queue[i];
    std::memmove(&c.queue[i], &c.queue[i + 1], sizeof(uint32_t) * uint32_t(c.count - i - 1));
    c.count--;
    set_error(m, io, error);
    hle_reply_msg(m, io);
}

void stop_and_abort_all(Machine* m, int n) {
    stop(m, n);
    while (chan(m, n).count) take(m, n, 0, IOERR_ABORTED);
}

// The head is cut short: the next queued write, if any, plays at once.
void abort_head(Machine* m, int n) {
    stop(m, n);
    take(m, n, 0, IOERR_ABORTED);
    if (chan(m, n).count) start(m, n);
}

// At the last cycle's start the following buffer goes into the registers,
// so that Paula runs on into it without a gap.
void preload(Machine* m, int n) {
    HleAudioChannel& c = chan(m, n);
    if (c.count > 1 && !(hle_r8(m, c.queue[1] + IO_FLAGS) & ADIOF_PERVOL)) {
        load_buffer(m, n, c.queue[1]);
        c.next_loaded = 1;
    }
}

int32_t allocate(Machine* m, uint32_t io) {
    HleAudio& a = m->hle.audio;
    if (hle_r16(m, io + IOA_KEY) == 0) {
        if (++a.next_key == 0) a.next_key = 1;
        hle_w16(m, io + IOA_KEY, a.next_key);
    }
    uint32_t key = hle_r16(m, io + IOA_KEY);
    uint32_t data = hle_r32(m, io + IOA_DATA), length = hle_r32(m, io + IOA_LENGTH);
    if (length == 0) {
        hle_w32(m, io + IO_UNIT, 0);
        return 0;
    }
    // Past the 24-bit address space the list only repeats itself.
    if (length > 0x1000000) length = 0x1000000;
    for (uint32_t i = 0; i < length; i++) {
        uint32_t mask = hle_r8(m, data + i) & 0xF;
        bool free = true;
        for (int n = 0; n < 4; n++)
            if ((mask & (1u << n)) && a.ch[n].allocated) free = false;
        if (!free) continue;
        for (int n = 0; n < 4; n++) {
            if (!(mask & (1u << n))) continue;
            stop_and_abort_all(m, n);
            HleAudioChannel& c = chan(m, n);
            c.allocated = 1;
            c.key = uint16_t(key);
            c.pri = int8_t(hle_r8(m, io + LN_PRI));
            uint32_t vec = hle_int_vector(uint32_t(7 + n));  // AUD0-AUD3 are bits 7-10
            hle_w32(m, vec + IV_DATA, uint32_t(n));
            hle_w32(m, vec + IV_CODE, HLE_AUDIO_INT);
        }
        hle_w32(m, io + IO_UNIT, mask);
        return 0;
    }
    if (hle_r8(m, io + IO_FLAGS) & ADIOF_NOWAIT) {
        hle_w32(m, io + IO_UNIT, 0);
        return ADIOERR_ALLOCFAILED;
    }
    amiga_fatal(m, "audio.device: ADCMD_ALLOCATE would wait or steal a channel; not implemented");
    return ADIOERR_ALLOCFAILED;
}

int write(Machine* m, uint32_t io) {
    uint32_t unit = hle_r32(m, io + IO_UNIT) & 0xF;
    int n = 0;
    while (n < 4 && !(unit & (1u << n))) n++;
    if (n == 4 || !chan(m, n).allocated || chan(m, n).key != hle_r16(m, io + IOA_KEY)) {
        set_error(m, io, ADIOERR_NOALLOCATION);
        return 1;
    }
    // The length register holds 1 to 65,536 words; anything else would
    // play memory the program never handed over.
    uint32_t length = hle_r32(m, io + IOA_LENGTH);
    if (length < 2 || length > AUD_MAX_BYTES) {
        set_error(m, io, IOERR_BADLENGTH);
        return 1;
    }
    HleAudioChannel& c = chan(m, n);
    if (c.count == HLE_AUDIO_QUEUE) {
        amiga_fatal(m, "audio.device: more than %d writes queued on channel %d", HLE_AUDIO_QUEUE, n);
        return 1;
    }
    hle_w32(m, io + IO_UNIT, 1u << n);
    hle_w8(m, io + IO_FLAGS, hle_r8(m, io + IO_FLAGS) & ~IOF_QUICK);
    hle_w8(m, io + LN_TYPE, NT_MESSAGE);
    c.queue[c.count++] = io;
    if (c.count == 1) start(m, n);
    return 0;
}

// The commands addressed to a set of channels: each one in io_Unit that is
// allocated with the request's key; io_Unit keeps the ones that were.
void per_channel(Machine* m, uint32_t io, uint32_t command) {
    uint32_t unit = hle_r32(m, io + IO_UNIT) & 0xF, key = hle_r16(m, io + IOA_KEY), matched = 0;
    uint32_t flags = hle_r8(m, io + IO_FLAGS);
    if (command == ADCMD_PERVOL && (flags & ADIOF_SYNCCYCLE)) {
        amiga_fatal(m, "audio.device: ADCMD_PERVOL with ADIOF_SYNCCYCLE is not implemented");
        return;
    }
    for (int n = 0; n < 4; n++) {
        if (!(unit & (1u << n))) continue;
        HleAudioChannel& c = chan(m, n);
        if (!c.allocated || c.key != key) {
            set_error(m, io, ADIOERR_NOALLOCATION);
            continue;
        }
        matched |= 1u << n;
        uint32_t regs = aud_regs(n);
        switch (command) {
        case CMD_RESET:
        case ADCMD_FREE:
            stop_and_abort_all(m, n);
            hle_w16(m, regs + AUD_PER, 0);
            hle_w16(m, regs + AUD_VOL, 0);
            if (command == ADCMD_FREE) {
                c.allocated = 0;
                c.key = 0;
            }
            break;
        case CMD_FLUSH: stop_and_abort_all(m, n); break;
        case ADCMD_FINISH:
            if (!c.count) break;
            if (flags & ADIOF_SYNCCYCLE)
                c.finish = 1;
            else
                abort_head(m, n);
            break;
        case ADCMD_PERVOL:
            if (c.count) {
                hle_w16(m, regs + AUD_PER, hle_r16(m, io + IOA_PERIOD));
                hle_w16(m, regs + AUD_VOL, hle_r16(m, io + IOA_VOLUME));
            }
            break;
        }
    }
    hle_w32(m, io + IO_UNIT, matched);
}

}  // namespace

void hle_audio_build(Machine* m) { std::memset(&m->hle.audio, 0, sizeof m->hle.audio); }

int32_t hle_audio_open(Machine* m, uint32_t io) {
    hle_w32(m, io + IO_DEVICE, HLE_AUDIO_BASE);
    int32_t result = allocate(m, io);
    if (result)
        hle_w32(m, io + IO_DEVICE, 0xFFFFFFFF);
    else
        hle_w16(m, HLE_AUDIO_BASE + LIB_OPENCNT, hle_r16(m, HLE_AUDIO_BASE + LIB_OPENCNT) + 1);
    set_error(m, io, int8_t(result));
    return result;
}

int hle_audio_io(Machine* m, uint32_t io) {
    set_error(m, io, 0);
    uint32_t command = hle_r16(m, io + IO_COMMAND);
    switch (command) {
    case CMD_WRITE: return write(m, io);
    case ADCMD_ALLOCATE: set_error(m, io, int8_t(allocate(m, io))); return 1;
    case CMD_RESET:
    case CMD_FLUSH:
    case ADCMD_FREE:
    case ADCMD_FINISH:
    case ADCMD_PERVOL: per_channel(m, io, command); return 1;
    default: amiga_fatal(m, "audio.device command %u is not implemented", command); return 1;
    }
}

void hle_audio_abort(Machine* m, uint32_t io) {
    for (int n = 0; n < 4; n++) {
        HleAudioChannel& c = chan(m, n);
        for (int i = 0; i < c.count; i++) {
            if (c.queue[i] != io) continue;
            if (i == 0) {
                abort_head(m, n);
            } else {
                // The buffer already in the registers must not play for it.
                if (i == 1 && c.next_loaded) {
                    load_buffer(m, n, c.queue[0]);
                    c.next_loaded = 0;
                }
                take(m, n, i, IOERR_ABORTED);
            }
            return;
        }
    }
}

void hle_audio_interrupt(Machine* m, uint32_t channel) {
    int n = int(channel & 3);
    HleAudioChannel& c = chan(m, n);
    hle_w16(m, custom_address(INTREQ), INT_AUD0 << n);
    if (!c.count) {
        stop(m, n);
        return;
    }
    uint32_t started = ++c.started;
    uint32_t cycles = hle_r16(m, c.queue[0] + IOA_CYCLES);
    if (!c.finish) {
        if (cycles == 0 || started < cycles) return;
        if (started == cycles) {
            preload(m, n);
            return;
        }
    } else if (started == 1) {
        return;
    }
    if (c.next_loaded) {
        take(m, n, 0, 0);
        c.started = 1;
        c.next_loaded = 0;
        c.finish = 0;
        began(m, c.queue[0]);
        // A one-cycle buffer is already in its last cycle.
        if (hle_r16(m, c.queue[0] + IOA_CYCLES) == 1) preload(m, n);
    } else {
        stop(m, n);
        take(m, n, 0, 0);
        if (c.count) start(m, n);
    }
}
