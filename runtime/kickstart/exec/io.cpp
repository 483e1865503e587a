// exec's signals, the Wait loop that parks the one task, message replies,
// and the device calls OpenDevice, DoIO, WaitIO, found in hle_devices.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/exec/exec.h"

namespace {

// A blocked task is parked, not looped on in host code: hle_wait notes what is awaited in HleState
// and sets the PC to HLE_WAIT_LOOP, where hle_exec_wait_loop tests it until the call can return.
// WaitPort, WaitIO and DoIO share this path, told apart by wait_port and wait_io. Requests start
// in hle_begin_io and either finish at once or are replied to later, and hle_exec_io_done then
// collects the reply and the error.
uint32_t reply_port(Machine* m, uint32_t io) { return hle_r32(m, io + MN_REPLYPORT); }
bool quick(Machine* m, uint32_t io) { return hle_r8(m, io + IO_FLAGS) & IOF_QUICK; }

bool on_list(Machine* m, uint32_t list, uint32_t node) {
    uint32_t steps = 0;
    for (uint32_t n = hle_r32(m, list); n && hle_r32(m, n) && hle_walk(m, &steps, list); n = hle_r32(m, n))
        if (n == node) return true;
    return false;
}

}  // namespace

// -1 takes the highest free signal: with 0xC000FFFF allocated the result is 29. A specific number
// fails with -1 if it is out of range or taken.
int hle_exec_alloc_signal(Machine* m, int number) {
    uint32_t alloc = hle_r32(m, task_sigalloc(m));
    if (number == -1) {
        for (number = 31; number >= 0 && (alloc & (1u << number)); number--) {}
        if (number < 0) return -1;
    } else if (number < 0 || number > 31 || (alloc & (1u << number))) {
        return -1;
    }
    hle_w32(m, task_sigalloc(m), alloc | (1u << number));
    // A signal left over from an earlier use of this bit would end the new owner's first Wait too
    // soon.
    hle_w32(m, task_sigrecvd(m), hle_r32(m, task_sigrecvd(m)) & ~(1u << number));
    return number;
}

void hle_exec_free_signal(Machine* m, int number) {
    if (number >= 0 && number < 32) hle_w32(m, task_sigalloc(m), hle_r32(m, task_sigalloc(m)) & ~(1u << number));
}

HleResult hle_wait(Machine* m, uint32_t mask, uint32_t port, uint32_t io) {
    // Only a plain signal wait can finish here. Port and I/O waits also depend on a message, which
    // the loop checks.
    if (!port && !io) {
        uint32_t got = hle_r32(m, task_sigrecvd(m)) & mask;
        if (got) {
            hle_w32(m, task_sigrecvd(m), hle_r32(m, task_sigrecvd(m)) & ~got);
            m->cpu.d[0] = got;
            return HLE_RETURNED;
        }
    }
    // At least one awaited signal must be allocated, otherwise nothing could be expected to end
    // the wait.
    if (!(mask & hle_r32(m, task_sigalloc(m)))) {
        amiga_fatal(m, "Wait(0x%08X) on signals that are not allocated", mask);
        return HLE_RETURNED;
    }
    // A count of 0 or more means a Disable is in force, so the interrupts that could bring the
    // signal are held off.
    if (hle_sext8(hle_r8(m, HLE_EXEC_BASE + EB_IDNESTCNT)) >= 0) {
        amiga_fatal(m, "Wait(0x%08X) with interrupts disabled", mask);
        return HLE_RETURNED;
    }
    m->hle.wait_mask = mask;
    m->hle.wait_port = port;
    m->hle.wait_io = io;
    hle_w32(m, task_sigwait(m), mask);
    m->cpu.pc = HLE_WAIT_LOOP;
    return HLE_JUMPED;
}

int hle_exec_wait_loop(Machine* m) {
    HleState& h = m->hle;
    uint32_t got = hle_r32(m, task_sigrecvd(m)) & h.wait_mask;
    if (!got) return 1;
    // The signals are consumed before the port or request is checked, so a wake-up without a
    // result is used up and the loop waits for the next one.
    hle_w32(m, task_sigrecvd(m), hle_r32(m, task_sigrecvd(m)) & ~got);
    if (h.wait_port) {
        uint32_t first = hle_r32(m, h.wait_port + MP_MSGLIST + LH_HEAD);
        if (!hle_r32(m, first)) return 1;  // woken, but the port is still empty
        m->cpu.d[0] = first;
        h.wait_port = 0;
    } else {
        m->cpu.d[0] = got;
    }
    hle_w32(m, task_sigwait(m), 0);
    if (h.wait_io) {
        // Requests can share a reply port, so the signal may have been for another one.
        if (hle_r8(m, h.wait_io + LN_TYPE) != NT_REPLYMSG) return 1;
        // This replaces the signal bits in D0 with the request's error.
        hle_exec_io_done(m, h.wait_io);
        h.wait_io = 0;
    }
    h.wait_mask = 0;
    hle_rts(m);
    return 0;
}

void hle_reply_msg(Machine* m, uint32_t message) {
    uint32_t port = reply_port(m, message);
    if (port) {
        // The type is set before queueing because CheckIO and WaitIO recognise a finished request
        // by it. Without a reply port the type is all that changes.
        hle_w8(m, message + LN_TYPE, NT_REPLYMSG);
        hle_put_msg(m, port, message);
    } else {
        hle_w8(m, message + LN_TYPE, NT_FREEMSG);
    }
}

// Returns -1 with a fatal error for an unknown device, 1 when the request is already complete and
// 0 while it is pending.
int hle_begin_io(Machine* m, uint32_t io) {
    uint32_t base = hle_r32(m, io + IO_DEVICE);
    const HleDevice* device = hle_device_at(base);
    if (!device) {
        amiga_fatal(m, "I/O on device 0x%06X, which this runtime does not provide", base);
        return -1;
    }
    return hle_device_begin_io(m, device, io) ? 1 : 0;
}

void hle_exec_io_done(Machine* m, uint32_t io) {
    uint32_t port = reply_port(m, io);
    // A quick request was never queued, and one already fetched with GetMsg is no longer on the
    // list. Unlinking either would write through stale links.
    if (port && !quick(m, io) && on_list(m, port + MP_MSGLIST, io)) hle_remove(m, io);
    m->cpu.d[0] = uint32_t(hle_sext8(hle_r8(m, io + IO_ERROR)));
}

HleResult hle_exec_wait_io(Machine* m, uint32_t io) {
    if (quick(m, io) || hle_r8(m, io + LN_TYPE) == NT_REPLYMSG) {
        hle_exec_io_done(m, io);
        return HLE_RETURNED;
    }
    // The port supplies the signal bit to sleep on, so a pending request without one cannot be
    // waited for.
    uint32_t port = reply_port(m, io);
    if (!port) {
        amiga_fatal(m, "WaitIO(0x%06X) on a request with no reply port", io);
        return HLE_RETURNED;
    }
    return hle_wait(m, 1u << (hle_r8(m, port + MP_SIGBIT) & 31), 0, io);
}

void hle_wait_io(Machine* m, uint32_t io) { hle_exec_wait_io(m, io); }

HleResult hle_exec_do_io(Machine* m, uint32_t io) {
    hle_w8(m, io + IO_FLAGS, IOF_QUICK);
    int r = hle_begin_io(m, io);
    if (r < 0) return HLE_RETURNED;
    if (r == 1) {
        // Marking the request as replied lets a later CheckIO or WaitIO see it as complete.
        hle_w8(m, io + LN_TYPE, NT_REPLYMSG);
        m->cpu.d[0] = uint32_t(hle_sext8(hle_r8(m, io + IO_ERROR)));
        return HLE_RETURNED;
    }
    // A pending request must have IOF_QUICK clear by now, or WaitIO would take it as finished.
    return hle_exec_wait_io(m, io);
}

void hle_device_opened(Machine* m, uint32_t io, uint32_t base, uint32_t unit) {
    hle_w32(m, io + IO_DEVICE, base);
    hle_w32(m, io + IO_UNIT, unit);
    hle_w8(m, io + IO_ERROR, 0);
    hle_w16(m, base + LIB_OPENCNT, hle_r16(m, base + LIB_OPENCNT) + 1);
}

HleResult hle_exec_open_device(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t name = c.a[0], unit = c.d[0], io = c.a[1];
    for (int i = 0; i < hle_device_count; i++) {
        const HleDevice& d = hle_devices[i];
        if (hle_strcmp(m, name, d.name) != 0) continue;
        int32_t error = d.open(m, io, unit);
        // A missing unit ends in the same fatal error as an unknown device name; other errors go
        // back to the caller in D0, sign-extended.
        if (error == HLE_NO_UNIT) break;
        c.d[0] = uint32_t(hle_sext8(uint32_t(error)));
        return HLE_RETURNED;
    }
    char text[64];
    hle_name(m, name, text);
    amiga_fatal(m, "OpenDevice(\"%s\", unit %u) is not implemented", text, unit);
    return HLE_RETURNED;
}
