// dos.library's base and its calls that need no file: the library build,
// the entry with its D0-to-D1 copy, the device list, mounting, the drive
// handlers' one packet (ACTION_INHIBIT), the clock, Delay and DeviceProc.
#include "runtime/kickstart/dos/dos.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "runtime/amiga.h"
#include "runtime/kickstart/dos/args.h"
#include "runtime/kickstart/dos/ofs.h"
#include "runtime/kickstart/exec/exec.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// Keeps the host's view of dos in m->hle.dos and mirrors what programs can see into Amiga memory.
// hle_dos_build writes the library base and its jump table; a call then reaches hle_dos_call,
// which finds the handler in dos_calls, and the handler takes its arguments from the data
// registers and leaves its result in D0. Drives, assigns and volumes each get a node from dos_node
// on the list at DOS_DEVINFO, beside a host record used for lookups. hle_dos_make_drives has to
// run before a port can be found by DeviceProc or hle_dos_packet, and hle_dos_start_clock before
// the time means anything.
constexpr uint32_t DOS_NAME = 0xC02CC0;

// Current time in ticks of 1/50 s: one tick per emulated frame.
uint64_t dos_now(Machine* m) {
    const DosState& d = m->hle.dos;
    return d.clock_base + (m->frame_count - d.clock_frame);
}

// Port 0 is refused outright, because a ports entry that is still 0 would otherwise match it and
// pass for a drive.
int dos_drive_of_port(Machine* m, uint32_t port) {
    for (int i = 0; i < 4; ++i)
        if (port && m->hle.dos.ports[i] == port) return i;
    return -1;
}

// Names are tried as assigns, then DF0 to DF3, then volumes, ignoring case and whatever follows
// the colon. The answer is the handler port of the drive, or 0 when dos_resolve finds nothing.
HleResult dos_device_proc(Machine* m) {
    char name[256];
    if (!dos_copy_name(m, m->cpu.d[1], name)) return HLE_RETURNED;
    const char* colon = std::strchr(name, ':');
    if (!colon) {
        amiga_fatal(m, "dos: DeviceProc(\"%s\") without a device name is not implemented", name);
        return HLE_RETURNED;
    }
    std::string prefix(name, size_t(colon - name));
    DosState& d = m->hle.dos;
    for (int i = 0; i < d.assign_count; ++i)
        if (!strcasecmp(prefix.c_str(), d.assigns[i].name)) {
            amiga_fatal(m, "dos: DeviceProc(\"%s:\") of an assign is not implemented", prefix.c_str());
            return HLE_RETURNED;
        }
    // Drive names are answered straight from the ports, so an empty drive still has a handler to
    // send packets to.
    for (int i = 0; i < 4; ++i) {
        char df[4] = {'D', 'F', char('0' + i), 0};
        if (!strcasecmp(prefix.c_str(), df)) {
            m->cpu.d[0] = d.ports[i];
            return HLE_RETURNED;
        }
    }
    // The colon goes back on so that dos_resolve sees a bare volume: "Work:c/dir" is looked up as
    // "Work:". The drive is read only after a result of 0.
    std::string device = prefix + ":";
    int drive;
    uint32_t block;
    m->cpu.d[0] = dos_resolve(m, device.c_str(), &drive, &block) == 0 ? d.ports[drive] : 0;
    return HLE_RETURNED;
}

// The wait happens outside this call: the wake frame is stored and the program counter moves to
// HLE_DELAY_WAIT, where hle_dos_delay_wait decides when to return. A tick is a frame, so Delay(50)
// at frame 1000 wakes at frame 1050. Zero or negative ticks return at once.
HleResult dos_delay(Machine* m) {
    int32_t ticks = int32_t(m->cpu.d[1]);
    if (ticks <= 0) return HLE_RETURNED;
    m->hle.dos.delay_wake = m->frame_count + uint32_t(ticks);
    m->cpu.pc = HLE_DELAY_WAIT;
    return HLE_JUMPED;
}

// A day has 4320000 ticks and a minute 3000. For now = 4326100 this stores day 1, minute 1442 %
// 1440 = 2 and tick 100. D0 returns the caller's pointer.
HleResult dos_date_stamp(Machine* m) {
    CpuState& c = m->cpu;
    uint64_t now = dos_now(m);
    hle_w32(m, c.d[1] + DS_DAYS, uint32_t(now / 4320000));
    hle_w32(m, c.d[1] + DS_MINUTE, uint32_t(now / 3000 % 1440));
    hle_w32(m, c.d[1] + DS_TICK, uint32_t(now % 3000));
    c.d[0] = c.d[1];
    return HLE_RETURNED;
}

HleResult dos_process_long(Machine* m, uint32_t field) {
    m->cpu.d[0] = hle_r32(m, dos_process(m) + field);
    return HLE_RETURNED;
}

// The lambdas fit helpers of another shape to the table's one-argument form. Input, Output and
// IoErr differ only in the process field they read, so they answer for whichever process is
// running.
const HleCall dos_calls[] = {
    HLE_CALL(DOS, Open, dos_open_call),
    HLE_CALL(DOS, Close, dos_close_call),
    HLE_CALL(DOS, Read, dos_read),
    HLE_CALL(DOS, Write, dos_write),
    HLE_CALL(DOS, Input, [](Machine* m) { return dos_process_long(m, PR_CIS); }),
    HLE_CALL(DOS, Output, [](Machine* m) { return dos_process_long(m, PR_COS); }),
    HLE_CALL(DOS, Seek, dos_seek),
    HLE_CALL(DOS, Lock, dos_lock_call),
    HLE_CALL(DOS, UnLock, dos_unlock_call),
    HLE_CALL(DOS, DupLock, dos_duplock_call),
    HLE_CALL(DOS, Examine, dos_examine),
    HLE_CALL(DOS, CurrentDir, dos_current_dir),
    HLE_CALL(DOS, IoErr, [](Machine* m) { return dos_process_long(m, PR_RESULT2); }),
    HLE_CALL(DOS, LoadSeg, dos_loadseg_call),
    HLE_CALL(DOS, UnLoadSeg, dos_unloadseg_call),
    HLE_CALL(DOS, DeviceProc, dos_device_proc),
    HLE_CALL(DOS, DateStamp, dos_date_stamp),
    HLE_CALL(DOS, Delay, dos_delay),
    HLE_CALL(DOS, IsInteractive, dos_is_interactive),
    HLE_CALL(DOS, ReadArgs, [](Machine* m) { hle_dos_readargs(m, m->hle.dos.command.args); return HLE_RETURNED; }),
    HLE_CALL(DOS, FreeArgs, [](Machine* m) { hle_dos_freeargs(m); return HLE_RETURNED; }),
};

}  // namespace

uint32_t dos_process(Machine* m) { return hle_r32(m, EXEC_THISTASK); }

// The error belongs to the running process, where IoErr reads it back. With no current task it is
// dropped, since the write would land in low memory.
void dos_set_ioerr(Machine* m, uint32_t code) {
    if (uint32_t p = dos_process(m)) hle_w32(m, p + PR_RESULT2, code);
}

// Null means no disk to read, so callers test for it. The latch is cleared for any valid drive
// number, even when no role is assigned to the drive.
const uint8_t* dos_image(Machine* m, int drive) {
    if (drive < 0 || drive > 3) return nullptr;
    // Looking at the drive steps its head, which clears the change latch.
    m->floppy.change_latch[drive] = 0;
    int role = m->drive_role[drive];
    if (role < 0 || role >= AMIGA_ROLES) return nullptr;
    return m->roles[role].image;
}

// out ends in a zero on failure too, so it can still be printed.
bool dos_copy_name(Machine* m, uint32_t address, char* out) {
    for (uint32_t i = 0; i < 255; ++i) {
        out[i] = char(hle_r8(m, address + i));
        if (!out[i]) return true;
    }
    out[255] = 0;
    amiga_fatal(m, "dos: a name longer than %u characters", 255u);
    return false;
}

void hle_dos_build(Machine* m) {
    hle_string(m, DOS_NAME, "dos.library");
    uint32_t tag = HLE_DOS_ROMTAG;
    // Exec recognises a resident tag by this ILLEGAL opcode followed by a pointer back to the tag
    // itself.
    hle_w16(m, tag + RT_MATCHWORD, 0x4AFC);
    hle_w32(m, tag + RT_MATCHTAG, tag);
    hle_w32(m, tag + RT_ENDSKIP, 0xC0371A);
    hle_w8(m, tag + RT_FLAGS, 0);
    hle_w8(m, tag + RT_VERSION, 0);
    hle_w8(m, tag + RT_TYPE, NT_LIBRARY);
    hle_w8(m, tag + RT_PRI, 0);
    hle_w32(m, tag + RT_NAME, DOS_NAME);
    hle_w32(m, tag + RT_IDSTRING, 0);
    hle_w32(m, tag + RT_INIT, HLE_DOS_INIT);
    uint32_t base = HLE_DOS_BASE;
    // 222 bytes are 37 vectors of 6 bytes each; LIB_NEGSIZE below has to agree. The 5 is the same
    // library number that the two extra slots encode by hand.
    hle_jump_table(m, base, 222, 5);
    // ReadArgs and FreeArgs lie far below the 37 vectors of version 34; their
    // two slots land in ExpansionBase's private area, which nothing reads.
    for (uint32_t slot : {798u, 858u}) {
        // A slot is a JMP opcode and, two bytes on, its 32-bit target. The target carries the
        // library number above bit 12 and the slot's offset below it: slot 798 jumps to
        // HLE_TRAP_BASE + 20480 + 798.
        hle_w16(m, base - slot, 0x4EF9);
        hle_w32(m, base - slot + 2, HLE_TRAP_BASE + (5u << 12) + slot);
    }
    hle_w8(m, base + LN_TYPE, NT_LIBRARY);
    hle_w32(m, base + LN_NAME, DOS_NAME);
    hle_w16(m, base + LIB_NEGSIZE, 222);
    hle_w16(m, base + LIB_POSSIZE, 54);
    hle_w16(m, base + LIB_VERSION, 34);
    hle_w16(m, base + LIB_REVISION, 0);
    hle_w32(m, base + DOSLIB_ROOT, DOS_ROOTNODE);
    // RN_INFO is a BPTR, an address divided by four, so 0xC03880 is stored as 0x300E20. The root
    // pointer above is a plain address.
    hle_w32(m, DOS_ROOTNODE + RN_INFO, DOS_INFO >> 2);
}

HleResult hle_dos_call(Machine* m, uint32_t offset) {
    HleResult r = hle_run_call(m, dos_calls, offset);
    // Only a finished call gets the copy; after Delay has jumped, the registers are left alone.
    if (r == HLE_RETURNED) m->cpu.d[1] = m->cpu.d[0];
    return r;
}

bool hle_dos_running(Machine* m) { return m->hle.dos.started != 0; }

// What dos offers exec, which sits below it.
const HleExecDos hle_exec_dos = {hle_dos_running, hle_dos_packet, hle_dos_loadseg};

// The name shares the node's allocation as a BSTR, a length byte and then at most 31 characters:
// "DF0" is stored as 3, 'D', 'F', '0'. Longer names are cut. The result is a plain address, 0
// without memory, while the list itself links BPTRs.
uint32_t dos_node(Machine* m, uint32_t type, const char* name, uint32_t lock) {
    uint32_t node = hle_alloc(m, DL_SIZE + 32, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!node) return 0;
    size_t n = std::strlen(name);
    if (n > 31) n = 31;
    hle_w32(m, node + DL_TYPE, type);
    hle_w32(m, node + DL_LOCK, lock);
    hle_w32(m, node + DL_NAME, (node + DL_SIZE) >> 2);
    hle_w8(m, node + DL_SIZE, uint32_t(n));
    for (size_t i = 0; i < n; ++i) hle_w8(m, node + DL_SIZE + 1 + uint32_t(i), uint8_t(name[i]));
    // The old head is saved in the new node before it is replaced, or the rest of the list would
    // be lost. New nodes therefore come first.
    hle_w32(m, node + DL_NEXT, hle_r32(m, DOS_DEVINFO));
    hle_w32(m, DOS_DEVINFO, node >> 2);
    return node;
}

int hle_dos_make_drives(Machine* m) {
    for (int i = 0; i < 4; ++i) {
        char name[4] = {'D', 'F', char('0' + i), 0};
        uint32_t port = hle_alloc(m, MP_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        uint32_t node = port ? dos_node(m, 0, name, 0) : 0;
        if (!node) {
            if (port) hle_free(m, port, MP_SIZE);
            amiga_fatal(m, "dos: no memory for DF%d's handler", i);
            return -1;
        }
        hle_w8(m, port + LN_TYPE, NT_MSGPORT);
        // No task waits at these ports, so an arriving message must not signal one; hle_dos_packet
        // answers instead.
        hle_w8(m, port + MP_FLAGS, 2);  // PA_IGNORE
        hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
        hle_w32(m, node + DL_TASK, port);
        m->hle.dos.ports[i] = port;
    }
    return 0;
}

uint32_t hle_dos_make_console(Machine* m) {
    uint32_t fh = hle_alloc(m, FH_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!fh) return 0;
    hle_w32(m, fh + FH_PORT, 0xFFFFFFFF);
    // FH_ARG1 holds the slot number plus one, which dos_slot undoes, so 1 stands for slot 0.
    hle_w32(m, fh + FH_ARG1, 1);
    m->hle.dos.slots[0] = DosHandleSlot{1, DOS_DRIVE_CONSOLE, 0, 0, 0, fh >> 2};
    return fh >> 2;
}

int hle_dos_add_assign(Machine* m, const char* name, int drive, uint32_t block) {
    DosState& d = m->hle.dos;
    // Seven characters and the terminator fill DosAssign's name. A full table or a longer name
    // fails without a fatal, unlike running out of memory. The record is added only once both lock
    // and node exist.
    if (d.assign_count >= DOS_ASSIGNS || std::strlen(name) > 7) return -1;
    uint32_t lock = dos_lock(m, drive, block, uint32_t(-2));
    uint32_t node = lock ? dos_node(m, 1, name, lock) : 0;
    if (!node) {
        amiga_fatal(m, "dos: no memory for the device list");
        return -1;
    }
    DosAssign& a = d.assigns[d.assign_count++];
    std::strcpy(a.name, name);
    a.drive = uint8_t(drive);
    a.block = block;
    return 0;
}

void hle_dos_start_clock(Machine* m) {
    DosState& d = m->hle.dos;
    uint32_t days = 0, minutes = 0, ticks = 0;
    if (const uint8_t* image = dos_image(m, 0)) hle_ofs_volume_date(image, &days, &minutes, &ticks);
    // Days are widened before multiplying: from day 995 on, the tick count no longer fits in 32
    // bits. Without a disk in DF0 the clock starts at zero.
    d.clock_base = (uint64_t(days) * 1440 + minutes) * 3000 + ticks;
    d.clock_frame = m->frame_count;
}

// A tick is 20000 microseconds, so now = 125 gives 2 seconds and 500000 microseconds.
void hle_dos_time(Machine* m, uint32_t* seconds, uint32_t* micros) {
    uint64_t now = dos_now(m);
    *seconds = uint32_t(now / 50);
    *micros = uint32_t(now % 50 * 20000);
}

// Returns 1 while the delay still runs. Once it is due, hle_rts makes the return to the caller
// that dos_delay put off.
int hle_dos_delay_wait(Machine* m) {
    if (m->frame_count < m->hle.dos.delay_wake) return 1;
    hle_rts(m);
    return 0;
}

// Refreshes which volume sits in which drive. An emptied drive loses its name, but entries in
// volumes and their nodes stay, so a disk that comes back gets no second node. A fatal leaves the
// later drives as they were.
void hle_dos_mount(Machine* m) {
    DosState& d = m->hle.dos;
    for (int drive = 0; drive < 4; ++drive) {
        d.drive_volume[drive][0] = 0;
        const uint8_t* image = dos_image(m, drive);
        if (!image) continue;
        if (!std::memcmp(image, "DOS", 3) && image[3] > 1) {
            amiga_fatal(m, "dos: DF%d holds a DOS\\%d volume; only DOS\\0 (OFS) and DOS\\1 (FFS) are implemented",
                        drive, image[3]);
            return;
        }
        char name[32];
        if (hle_ofs_volume(image, name) != 0) continue;
        std::strcpy(d.drive_volume[drive], name);
        bool known = false;
        for (int i = 0; i < d.volume_count; ++i) known |= !std::strcmp(d.volumes[i].name, name);
        if (known) continue;
        if (d.volume_count >= DOS_VOLUMES) {
            amiga_fatal(m, "dos: more than %d volumes", DOS_VOLUMES);
            return;
        }
        uint32_t node = dos_node(m, 2, name, 0);
        if (!node) {
            amiga_fatal(m, "dos: no memory for the device list");
            return;
        }
        DosVolume& v = d.volumes[d.volume_count++];
        std::strcpy(v.name, name);
        v.node = node;
    }
}

// Returns 1 when the port is a drive's, even after a fatal, and 0 when the message is not for dos.
int hle_dos_packet(Machine* m, uint32_t port, uint32_t message) {
    int drive = dos_drive_of_port(m, port);
    if (drive < 0) return 0;
    uint32_t packet = hle_r32(m, message + LN_NAME);  // ln_Name holds the DosPacket
    int32_t type = int32_t(hle_r32(m, packet + DP_TYPE));
    if (type != 31) {
        amiga_fatal(m, "dos: packet type %d to DF%d's handler is not implemented", type, drive);
        return 1;
    }
    bool inhibit = hle_r32(m, packet + DP_ARG1) != 0;
    amiga_logf(m, "dos: DF%d %s", drive, inhibit ? "inhibited" : "no longer inhibited");
    // Names are read again only when the drive is released, as the disk may have been changed or
    // rewritten while it was inhibited.
    if (!inhibit) hle_dos_mount(m);
    hle_w32(m, packet + DP_RES1, 0xFFFFFFFF);
    hle_w32(m, packet + DP_RES2, 0);
    // The reply port must be read before DP_PORT is overwritten with the handler's own port, or
    // the reply would go back to the handler.
    uint32_t reply = hle_r32(m, packet + DP_PORT);
    hle_w32(m, packet + DP_PORT, port);
    hle_w8(m, message + LN_TYPE, NT_MESSAGE);
    if (reply) hle_put_msg(m, reply, message);
    return 1;
}
