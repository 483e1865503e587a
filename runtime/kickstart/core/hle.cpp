// The trap framework: the dispatcher that runs native code for jump-table
// slots, exception vectors and internal entries, the interrupt entry with
// server chains and software interrupts, and the continuation stack that
// lets native code call 68000 code and resume when it returns.
#include "runtime/kickstart/core/hle.h"

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/exec/exec.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// Control enters at hle_dispatch, which splits the pc into a library number and an offset and runs
// a library call, an interrupt or an internal entry. Native code that needs 68000 code pushes an
// HleFrame with hle_call and returns; the 68000 code's rts then reaches entry_continue, and
// continue_frame pops the frame and picks up by its kind. Interrupts follow this path through
// their handler, server chain or soft interrupts to hle_end, which may first deliver input events
// and then restores the registers saved on entry. The frames and the soft interrupt queue live in
// m->hle. This first table is indexed by library number.
const char* const names[32] = {
    "exec.library", "graphics.library", "trackdisk.device", "input.device", "intuition.library",
    "dos.library", "layers.library", "audio.device", "expansion.library", "", "", "", "", "", "", "",
    "potgo.resource", "ciaa.resource", "ciab.resource", "timer.device", "keyboard.device",
    "utility.library", "disk.resource", "", "", "", "", "", "", "", "", ""};

// Every call's name, implemented or not, from the offset lists, so that a
// refusal can say which call the program made.
struct CallName {
    uint32_t offset;
    const char* name;
};
#define HLE_NAME_ROW(name, offset) {offset, #name},
// The four vectors common to libraries and devices; hle_call_name tries them before a library's
// own table.
const CallName lib_names[] = {{LIB_Open, "Open"}, {LIB_Close, "Close"}, {LIB_Expunge, "Expunge"},
                              {LIB_ExtFunc, "ExtFunc"}};
const CallName dev_names[] = {OS_DEV_CALLS(HLE_NAME_ROW)};
const CallName exec_names[] = {OS_EXEC_CALLS(HLE_NAME_ROW)};
const CallName gfx_names[] = {OS_GFX_CALLS(HLE_NAME_ROW)};
const CallName int_names[] = {OS_INT_CALLS(HLE_NAME_ROW)};
const CallName dos_names[] = {OS_DOS_CALLS(HLE_NAME_ROW)};
const CallName layers_names[] = {OS_LAYERS_CALLS(HLE_NAME_ROW)};
#undef HLE_NAME_ROW

template <int N>
const char* find_name(const CallName (&table)[N], uint32_t offset) {
    for (const CallName& c : table)
        if (c.offset == offset) return c.name;
    return nullptr;
}

// The INTREQ bits that raise each level, indexed by level. Levels 0 and 7 have none.
const uint16_t level_bits[8] = {
    0, INT_TBE | INT_DSKBLK | INT_SOFT, INT_PORTS, INT_COPER | INT_VERTB | INT_BLIT,
    INT_AUD0 | INT_AUD1 | INT_AUD2 | INT_AUD3, INT_RBF | INT_DSKSYN, INT_EXTER, 0};

const char* long_name(uint32_t number) {
    const char* n = hle_library_name(number);
    return *n ? n : "unknown library";
}

uint32_t intena(Machine* m) { return hle_r16(m, custom_address(INTENAR)); }
uint32_t intreq(Machine* m) { return hle_r16(m, custom_address(INTREQR)); }
// Written without bit 15, INTREQ clears the bits that are set in the value.
void clear_intreq(Machine* m, uint32_t bits) { hle_w16(m, custom_address(INTREQ), bits); }

uint32_t pop32(Machine* m) {
    uint32_t v = hle_r32(m, m->cpu.a[7]);
    m->cpu.a[7] += 4;
    return v;
}


// Undoes the 68000's six-byte exception frame, the SR word and then the PC long. Both are popped
// before SR is written, because a return to user mode switches a7 to another stack.
void rte(Machine* m) {
    uint32_t sr = hle_r16(m, m->cpu.a[7]);
    m->cpu.a[7] += 2;
    uint32_t pc = pop32(m);
    m68k_write_sr(m->cpu, sr);
    m->cpu.pc = pc;
}

// Saves the registers that call_node and interrupt_entry load and that interrupt code may change;
// restore_regs must mirror this list.
void save_regs(Machine* m, HleIrqFrame* f) {
    f->d0 = m->cpu.d[0];
    f->d1 = m->cpu.d[1];
    f->a0 = m->cpu.a[0];
    f->a1 = m->cpu.a[1];
    f->a5 = m->cpu.a[5];
    f->a6 = m->cpu.a[6];
}

void restore_regs(Machine* m, const HleIrqFrame* f) {
    m->cpu.d[0] = f->d0;
    m->cpu.d[1] = f->d1;
    m->cpu.a[0] = f->a0;
    m->cpu.a[1] = f->a1;
    m->cpu.a[5] = f->a5;
    m->cpu.a[6] = f->a6;
}

// Calls an Interrupt node (server, handler, soft interrupt, input handler)
// the way exec does, continuing with frame when it returns.
void call_node(Machine* m, HleFrame* f, uint32_t node, uint32_t a0) {
    uint32_t code = hle_r32(m, node + IS_CODE);
    // d1 tells the code which interrupts are both enabled and requested.
    m->cpu.d[1] = intena(m) & intreq(m);
    m->cpu.a[0] = a0;
    m->cpu.a[1] = hle_r32(m, node + IS_DATA);
    m->cpu.a[5] = code;
    m->cpu.a[6] = HLE_EXEC_BASE;
    hle_call(m, f, code);
}

void interrupt_entry(Machine* m, int level) {
    uint32_t ena = intena(m);
    uint32_t pending = ena & intreq(m) & level_bits[level];
    // Nothing enabled at this level, or the master enable bit 0x4000 is off: return with no
    // register touched.
    if (!pending || !(ena & 0x4000)) {
        rte(m);
        return;
    }
    // The highest pending bit goes first. At level 4 with bits 7 and 8 pending (0x0180), bit 8 is
    // served and bit 7 stays requested. The loop ends because pending is not zero.
    int bit = 15;
    while (!(pending & (1u << bit))) bit--;
    uint32_t vec = hle_int_vector(uint32_t(bit));
    uint32_t data = hle_r32(m, vec + IV_DATA), code = hle_r32(m, vec + IV_CODE);
    HleFrame f{};
    f.irq.level = uint32_t(level);
    f.irq.bit = uint32_t(bit);
    save_regs(m, &f.irq);
    if (bit == 2 && code == 0) {
        // Cleared before the queue runs, so a request made by a soft interrupt meanwhile is not
        // lost.
        clear_intreq(m, 0x0004);
        f.kind = HLE_FRAME_SOFT;
        f.irq.bit = 2;
        hle_next_soft(m, &f);
        return;
    }
    if (code == HLE_SERVER_MARK) {
        uint32_t first = hle_r32(m, data);
        // A node with no successor is the list's tail, so an empty list falls through to the plain
        // clear below.
        if (hle_r32(m, first)) {
            f.kind = HLE_FRAME_SERVERS;
            f.irq.node = first;
            call_node(m, &f, first, 0xDFF000);
            return;
        }
    } else if (code) {
        // An installed handler gets the registers directly, as there is no node to load them from.
        // Its request bit is not cleared here, unlike for a server chain.
        f.kind = HLE_FRAME_INTERRUPT;
        m->cpu.d[1] = ena & intreq(m);
        m->cpu.a[0] = 0xDFF000;
        m->cpu.a[1] = data;
        m->cpu.a[5] = code;
        m->cpu.a[6] = HLE_EXEC_BASE;
        hle_call(m, &f, code);
        return;
    }
    // No handler and no server: the request is cleared, or the same interrupt would be taken again
    // right after the return.
    clear_intreq(m, 1u << bit);
    f.kind = HLE_FRAME_INTERRUPT;
    hle_end(m, &f);
}

void continue_frame(Machine* m) {
    HleState& h = m->hle;
    if (h.depth <= 0) {
        amiga_fatal(m, "HLE continuation reached with nothing to continue");
        return;
    }
    // Popped as a copy before it is used, so that the cases below can change it and push it again
    // for the next node.
    HleFrame f = h.frames[--h.depth];
    switch (f.kind) {
    case HLE_FRAME_INTERRUPT: hle_end(m, &f); return;
    case HLE_FRAME_SERVERS: {
        uint32_t next = hle_r32(m, f.irq.node);
        // A server that returns with Z set passes the interrupt on; Z clear ends the chain, and so
        // does reaching the tail. Only then is the request bit cleared.
        if (m->cpu.z && next && hle_r32(m, next)) {
            f.irq.node = next;
            call_node(m, &f, next, 0xDFF000);
            return;
        }
        clear_intreq(m, 1u << f.irq.bit);
        hle_end(m, &f);
        return;
    }
    case HLE_FRAME_SOFT: hle_next_soft(m, &f); return;
    case HLE_FRAME_INPUT: {
        uint32_t next = hle_r32(m, f.irq.node);
        // Each input handler returns the event list in d0, which goes to the next one in a0. Zero
        // means that nothing is left to pass on.
        if (m->cpu.d[0] && next && hle_r32(m, next)) {
            f.irq.node = next;
            call_node(m, &f, next, m->cpu.d[0]);
            return;
        }
        hle_input_take(m);
        restore_regs(m, &f.irq);
        rte(m);
        return;
    }
    case HLE_FRAME_LIB_OPEN: hle_exec_lib_continue(m, &f); return;
    case HLE_FRAME_FMT: hle_exec_fmt_continue(m, &f); return;
    default: amiga_fatal(m, "bad HLE frame kind %d", int(f.kind)); return;
    }
}

// CIA servers: reading ICR acknowledges the CIA.
void cia_server(Machine* m, uint32_t icr_address, bool keyboard) {
    uint32_t icr = hle_r8(m, icr_address);
    if (keyboard && (icr & CIA_ICR_SP)) hle_input_key(m, hle_r8(m, cia_address(0, CIA_SDR)));
    // Z set lets the servers after this one run too.
    m->cpu.z = 1;
    hle_rts(m);
}

HleBootHook boot_hook;

// The internal entries' handlers, named in HLE_INTERNAL_ENTRIES.
int entry_boot_return(Machine* m) {
    if (boot_hook)
        boot_hook(m);
    else
        amiga_fatal(m, "the boot block returned, but nothing is booting");
    return 0;
}

int entry_waittof(Machine* m) {
    // Returns 1 with the pc still on this entry, so the wait is checked again at the next dispatch
    // until the frame is reached.
    if (m->frame_count < m->hle.waittof_frame) return 1;
    hle_rts(m);
    return 0;
}

int entry_continue(Machine* m) {
    continue_frame(m);
    return 0;
}

int entry_vblank_server(Machine* m) {
    hle_gfx_vblank(m);
    hle_input_vblank(m);
    hle_int_vblank(m);
    hle_timer_vblank(m);
    // Z set, so that servers of lower priority in the vertical blank chain still run.
    m->cpu.z = 1;
    hle_rts(m);
    return 0;
}

int entry_ciaa_server(Machine* m) {
    cia_server(m, cia_address(0, CIA_ICR), true);
    return 0;
}

int entry_ciab_server(Machine* m) {
    cia_server(m, cia_address(1, CIA_ICR), false);
    return 0;
}

int entry_dos_init(Machine* m) {
    hle_dos_boot(m);
    return 0;
}

int entry_cli_return(Machine* m) {
    hle_dos_cli_return(m);
    return 0;
}

int entry_int_handler(Machine* m) {
    hle_int_input(m);
    hle_rts(m);
    return 0;
}

int entry_audio_int(Machine* m) {
    // a1 holds the interrupt vector's data, whose low two bits select 0 to 3.
    hle_audio_interrupt(m, m->cpu.a[1] & 3);
    hle_rts(m);
    return 0;
}

#define HLE_ENTRY_ROW(name, offset, run) {offset, #name, run},
constexpr HleEntry entries[] = {HLE_INTERNAL_ENTRIES(HLE_ENTRY_ROW)};
#undef HLE_ENTRY_ROW
constexpr int entry_count = int(sizeof entries / sizeof entries[0]);

// The rows lie one long apart from HLE_ENTRIES_START, so an entry is found
// by its offset alone, as quickly as a switch would.
constexpr bool rows_in_place() {
    for (int i = 0; i < entry_count; i++)
        if (entries[i].offset != HLE_ENTRIES_START + 4 * uint32_t(i)) return false;
    return true;
}
static_assert(rows_in_place(), "HLE_INTERNAL_ENTRIES must list the entries in order, one long apart");

int internal_entry(Machine* m, uint32_t offset) {
    const HleEntry* e = hle_internal_entry(offset);
    // An entry may be listed without a handler; jumping to it is fatal, but the message can give
    // its name.
    if (e && e->run) return e->run(m);
    if (e)
        amiga_fatal(m, "jump to internal HLE entry 0x%03X (%s)", offset, e->name);
    else
        amiga_fatal(m, "jump to internal HLE entry 0x%03X", offset);
    return 0;
}

}  // namespace

const HleEntry* hle_internal_entry(uint32_t offset) {
    // An offset below the start wraps to a huge index, but the next line rejects it before use.
    // HLE_ENTRIES_START + 8 gives row 2.
    uint32_t i = (offset - HLE_ENTRIES_START) / 4;
    if (offset < HLE_ENTRIES_START || offset % 4 || i >= uint32_t(entry_count)) return nullptr;
    return &entries[i];
}

const HleEntry* hle_internal_entries(int* count) {
    *count = entry_count;
    return entries;
}

void hle_set_boot_hook(HleBootHook hook) { boot_hook = hook; }

const char* hle_library_name(uint32_t number) { return number < 32 ? names[number] : ""; }

const char* hle_call_name(uint32_t number, uint32_t offset) {
    if (number == HLE_LIB_INTERNAL) {
        const HleEntry* e = hle_internal_entry(offset);
        return e ? e->name : nullptr;
    }
    if (number >= uint32_t(HLE_LIBS)) return nullptr;  // resources have no vectors of their own
    if (const char* name = find_name(lib_names, offset)) return name;
    switch (number) {
    case HLE_LIB_EXEC: return find_name(exec_names, offset);
    case HLE_LIB_GFX: return find_name(gfx_names, offset);
    case HLE_LIB_INTUITION: return find_name(int_names, offset);
    case HLE_LIB_DOS: return find_name(dos_names, offset);
    case HLE_LIB_LAYERS: return find_name(layers_names, offset);
    default: return find_name(dev_names, offset);  // trackdisk, input, audio
    }
}

// Finds the call by its offset in a library's table; an offset without a row yields
// HLE_NOT_IMPLEMENTED, which hle_dispatch turns into a fatal message naming the call.
HleResult hle_run_call(Machine* m, const HleCall* table, int count, uint32_t offset) {
    for (int i = 0; i < count; i++)
        if (table[i].offset == offset) return table[i].run(m);
    return HLE_NOT_IMPLEMENTED;
}

void hle_push32(Machine* m, uint32_t v) {
    m->cpu.a[7] -= 4;
    hle_w32(m, m->cpu.a[7], v);
}

void hle_rts(Machine* m) { m->cpu.pc = pop32(m); }

// Does not wait for the 68000 code: it only sets up the stack and pc, so the caller must return
// straight away and leave the rest to the frame. The frame is copied and may be a local variable.
void hle_call(Machine* m, const HleFrame* frame, uint32_t address) {
    HleState& h = m->hle;
    if (h.depth >= HLE_FRAMES) {
        amiga_fatal(m, "HLE continuation stack overflow");
        return;
    }
    h.frames[h.depth++] = *frame;
    // The return address for the called code, whose rts thereby brings control back to the
    // continuation.
    hle_push32(m, HLE_CONTINUE);
    m->cpu.pc = address;
}

// Common end of interrupts. Waiting input events are delivered first, reusing this frame and its
// saved registers, so the interrupted program resumes only after the input handlers are done.
void hle_end(Machine* m, HleFrame* frame) {
    HleState& h = m->hle;
    bool chain_running = false;
    // An input frame anywhere on the stack means this interrupt broke into a running handler
    // chain; a second chain must not start inside it.
    for (int i = 0; i < h.depth; i++)
        if (h.frames[i].kind == HLE_FRAME_INPUT) chain_running = true;
    if (frame->kind != HLE_FRAME_INPUT && !chain_running && hle_input_pending(m)) {
        h.input_delivering = h.input_events;
        frame->kind = HLE_FRAME_INPUT;
        uint32_t first = hle_r32(m, 0xC02E70);
        frame->irq.node = first;
        call_node(m, frame, first, 0xC02F00);
        return;
    }
    restore_regs(m, &frame->irq);
    rte(m);
}

void hle_next_soft(Machine* m, HleFrame* frame) {
    HleState& h = m->hle;
    if (h.soft_count == 0) {
        hle_end(m, frame);
        return;
    }
    uint32_t node = h.soft[0];
    // The node leaves the queue before its code runs, and the rest move up to keep first-in,
    // first-out order.
    for (int i = 1; i < h.soft_count; i++) h.soft[i - 1] = h.soft[i];
    h.soft_count--;
    hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
    frame->kind = HLE_FRAME_SOFT;
    frame->irq.node = node;
    call_node(m, frame, node, 0xDFF000);
}

int hle_dispatch(Machine* m) {
    uint32_t a = m->cpu.pc & 0xFFFFFF;
    // Each library number covers 4 KB of the trap region: pc 0xF01234 gives number 1,
    // graphics.library, and offset 0x234.
    uint32_t number = (a >> 12) & 0x1F, offset = a & 0xFFF;
    // Read before any call can move the stack. For a library call this is the return address, used
    // in the messages below.
    uint32_t caller = hle_r32(m, m->cpu.a[7]);
    if (number == HLE_LIB_INTERNAL) {
        if (offset >= HLE_ENTRIES_START) return internal_entry(m, offset);
        uint32_t v = offset / 4;
        // Vectors 25 to 30 are the autovectors of levels 1 to 6; other exceptions that arrive here
        // are fatal.
        if (v >= 25 && v <= 30) {
            interrupt_entry(m, int(v - 24));
            return 0;
        }
        amiga_fatal(m, "unhandled exception %u, stacked SR 0x%04X PC 0x%06X", v, hle_r16(m, m->cpu.a[7]),
                    hle_r32(m, m->cpu.a[7] + 2));
        return 0;
    }
    HleResult r;
    if (number < HLE_LIBS) {
        // Slots are six bytes long, so the limit 0x5FF keeps the index at 255 or below.
        if (offset <= 0x5FF) m->hle.calls[number][offset / 6]++;
        switch (number) {
        case HLE_LIB_EXEC: r = hle_exec_call(m, offset); break;
        case HLE_LIB_GFX: r = hle_gfx_call(m, offset); break;
        case HLE_LIB_TD: r = hle_td_call(m, offset); break;
        case HLE_LIB_INPUT: r = hle_in_call(m, offset); break;
        case HLE_LIB_INTUITION: r = hle_int_call(m, offset); break;
        case HLE_LIB_DOS: r = hle_dos_call(m, offset); break;
        case HLE_LIB_LAYERS: r = hle_layers_call(m, offset); break;
        default: r = hle_audio_call(m, offset); break;
        }
    } else if (number < HLE_LIB_INTERNAL) {
        const char* name = "unknown library";
        char buffer[64];
        int stub = int(number - HLE_LIB_STUB);
        if (stub < m->hle.stub_count) {
            hle_name(m, hle_r32(m, m->hle.stubs[stub] + LN_NAME), buffer);
            name = buffer;
        }
        amiga_fatal(m, "%s LVO -%u (0x%03X) is not implemented, called from 0x%06X", name, offset, offset, caller);
        return 0;
    } else {
        r = hle_res_call(m, number, offset);
    }
    if (r == HLE_NOT_IMPLEMENTED) {
        if (const char* call = hle_call_name(number, offset))
            amiga_fatal(m, "%s %s (LVO -%u, 0x%03X) is not implemented, called from 0x%06X", long_name(number),
                        call, offset, offset, caller);
        else
            amiga_fatal(m, "%s LVO -%u (0x%03X) is not implemented, called from 0x%06X", long_name(number),
                        offset, offset, caller);
        return 0;
    }
    // Only a finished call returns to its caller here. After other results the pc stays where the
    // call left it, for example on 68000 code set up by hle_call.
    if (r == HLE_RETURNED) hle_rts(m);
    return 0;
}
