// dos file handles: the sixteen slots (slot 0 the console), Open, Close,
// Read, Write, Seek and IsInteractive, and executables through the hunk
// loader: LoadSeg (whole files and overlay nodes) and UnLoadSeg.
#include <cstring>
#include <strings.h>

#include "runtime/amiga.h"
#include "runtime/kickstart/dos/dos.h"
#include "runtime/kickstart/dos/hunk.h"
#include "runtime/kickstart/dos/ofs.h"
#include "runtime/mem.h"

namespace {

// Turns FileHandles into slots and serves reads from the disk images. A handle is a BPTR whose
// FH_ARG1 leads to a DosHandleSlot in m->hle.dos, which holds the drive, header block, size and
// position. dos_open resolves a path and has dos_handle claim the slot; Read and the hunk loader
// both end in dos_hunk_read, which moves the position on. An overlaid program keeps its handle
// open in an overlay record until dos_unloadseg closes it. The context that dos_reader gets from
// the loader is the slot number itself cast to a pointer, not an address.
uint32_t dos_reader(Machine* m, void* context, uint8_t* dest, uint32_t count) {
    return dos_hunk_read(m, int(reinterpret_cast<intptr_t>(context)), dest, count);
}

// Opens path for the loader (NIL: included); 0 after IoErr or a fatal.
uint32_t dos_open_executable(Machine* m, const char* path) { return dos_open(m, path, "LoadSeg"); }

// Loads one overlay node for a running program, with the hunk table's BPTR in D2 and the program's
// still open handle in D3.
uint32_t dos_loadseg_node(Machine* m) {
    CpuState& c = m->cpu;
    int slot = dos_slot(m, c.d[3]);
    if (slot < 0) return 0;
    // The table's length is known only from the record hle_dos_loadseg made: 400 bytes mean 100
    // entries. A table that matches no record is passed on with 0 entries.
    uint32_t table = c.d[2] * 4, slots = 0;
    for (const DosOverlaySlot& o : m->hle.dos.overlays)
        if (o.seglist && o.hunk_table == table) slots = o.hunk_size / 4;
    HunkReader reader{dos_reader, reinterpret_cast<void*>(intptr_t(slot))};
    uint32_t error = 0;
    uint32_t seglist = hle_hunk_node(m, &reader, table, slots, &error);
    // A failure that brings no code leaves the earlier IoErr in place.
    if (!seglist && error) dos_set_ioerr(m, error);
    return seglist;
}

// The slot of the handle in D1 for Read, Write and Seek, or -1 when the call
// is over: handle 0 returns at once with D0 untouched, a handle dos did not
// open is fatal, and so is the console for a call that cannot serve it
// (console_refusal, when given, is that message).
int call_slot(Machine* m, const char* console_refusal) {
    uint32_t handle = m->cpu.d[1];
    if (!handle) return -1;
    int slot = dos_slot(m, handle);
    if (slot < 0) return -1;
    if (console_refusal && m->hle.dos.slots[slot].drive == DOS_DRIVE_CONSOLE) {
        amiga_fatal(m, "%s", console_refusal);
        return -1;
    }
    return slot;
}

}  // namespace

HleResult dos_read(Machine* m) {
    CpuState& c = m->cpu;
    int slot = call_slot(m, "dos: reading the console is not implemented");
    if (slot < 0) return HLE_RETURNED;
    uint32_t address = c.d[2], length = c.d[3];
    uint8_t* host = nullptr;
    if (int32_t(length) > 0) {
        host = mem_ram(m, address);
        // mem_ram translates single addresses, so the last byte is checked as well: 256 bytes at
        // 0x1000 need 0x10FF to map to host + 255. Otherwise the copy could run past the end of
        // one block of host memory.
        if (!host || mem_ram(m, address + length - 1) != host + (length - 1)) {
            amiga_fatal(m, "dos: a buffer of %u bytes at 0x%06X is not wholly in RAM", length, address);
            return HLE_RETURNED;
        }
    } else {
        // A zero or negative length reads nothing; host stays null, which dos_hunk_read never uses
        // for a count of 0.
        length = 0;
    }
    c.d[0] = dos_hunk_read(m, slot, host, length);
    return HLE_RETURNED;
}

// NIL: and the console report the whole length in D3 as written. A handle to a disk file is fatal
// and leaves D0 alone.
HleResult dos_write(Machine* m) {
    CpuState& c = m->cpu;
    int slot = call_slot(m, nullptr);
    if (slot < 0) return HLE_RETURNED;
    const DosHandleSlot& s = m->hle.dos.slots[slot];
    if (s.drive == DOS_DRIVE_NIL) {
        c.d[0] = c.d[3];
    } else if (s.drive == DOS_DRIVE_CONSOLE) {
        // One log line per line of text; a trailing line break adds none.
        char line[256];
        // At most 255 characters are logged, so line always has room for its terminator; a write
        // of 300 bytes logs the first 255 and still returns 300.
        uint32_t n = int32_t(c.d[3]) > 0 ? (c.d[3] < 255 ? c.d[3] : 255) : 0, used = 0;
        for (uint32_t i = 0; i < n; ++i) {
            char ch = char(hle_r8(m, c.d[2] + i));
            if (ch == '\n') {
                line[used] = 0;
                amiga_logf(m, "dos: console: %s", line);
                used = 0;
            } else {
                line[used++] = ch;
            }
        }
        if (used) {
            line[used] = 0;
            amiga_logf(m, "dos: console: %s", line);
        }
        c.d[0] = c.d[3];
    } else {
        amiga_fatal(m, "dos: writing files is not implemented (Write)");
    }
    return HLE_RETURNED;
}

// Returns the old position, or -1 with IoErr set and the position unchanged. With size 1000 and
// position 200, mode 1 and offset -100 move to 900 and return 200. Landing exactly on the end is
// allowed.
HleResult dos_seek(Machine* m) {
    CpuState& c = m->cpu;
    int slot = call_slot(m, "dos: Seek on the console is not implemented");
    if (slot < 0) return HLE_RETURNED;
    DosHandleSlot& s = m->hle.dos.slots[slot];
    // 64-bit sums keep a large offset from wrapping round into the valid range before the check.
    int64_t offset = int32_t(c.d[2]), target;
    switch (int32_t(c.d[3])) {
        case -1: target = offset; break;
        case 0: target = int64_t(s.position) + offset; break;
        case 1: target = int64_t(s.size) + offset; break;
        // An unknown mode is turned into a negative target, so it fails like a seek outside the
        // file.
        default: target = -1; break;
    }
    if (target < 0 || target > int64_t(s.size)) {
        dos_set_ioerr(m, ERROR_SEEK_ERROR);
        c.d[0] = 0xFFFFFFFF;
        return HLE_RETURNED;
    }
    c.d[0] = s.position;
    s.position = uint32_t(target);
    return HLE_RETURNED;
}

HleResult dos_open_call(Machine* m) {
    CpuState& c = m->cpu;
    char name[256];
    // Cleared first, so that each early return below reports a failed open.
    c.d[0] = 0;
    if (!dos_copy_name(m, c.d[1], name)) return HLE_RETURNED;
    int32_t mode = int32_t(c.d[2]);
    if (mode == 1006) {
        amiga_fatal(m, "dos: writing files is not implemented (Open(\"%s\", MODE_NEWFILE))", name);
        return HLE_RETURNED;
    }
    // Modes 1004 and 1005 are served alike, as plain reading.
    if (mode != 1004 && mode != 1005) {
        amiga_fatal(m, "dos: Open(\"%s\") in mode %d is not implemented", name, mode);
        return HLE_RETURNED;
    }
    // "*" hands out the console's one existing handle instead of claiming a slot, so several opens
    // share it.
    if (!std::strcmp(name, "*"))
        c.d[0] = m->hle.dos.slots[0].in_use ? m->hle.dos.slots[0].handle : 0;
    else
        c.d[0] = dos_open(m, name, "Open");
    return HLE_RETURNED;
}


int dos_slot(Machine* m, uint32_t handle) {
    // Only RAM is looked at: a stray value must not touch chip registers.
    uint32_t index = handle < (1u << 22) && mem_ram(m, handle * 4) ? hle_r32(m, handle * 4 + FH_ARG1) - 1 : DOS_SLOTS;
    if (index < DOS_SLOTS) {
        const DosHandleSlot& s = m->hle.dos.slots[index];
        // The slot must also name this very handle, which rejects closed handles and memory that
        // merely holds a small number there.
        if (s.in_use && s.handle == handle) return int(index);
    }
    amiga_fatal(m, "dos: 0x%06X is not a FileHandle this runtime opened", handle * 4);
    return -1;
}

// The search starts at 1 because slot 0 belongs to the console. Running out of slots is fatal,
// while running out of memory only sets IoErr; the slot is filled last, so neither failure leaves
// it claimed.
uint32_t dos_handle(Machine* m, int drive, uint32_t header, uint32_t size) {
    DosState& d = m->hle.dos;
    int slot = 1;
    while (slot < DOS_SLOTS && d.slots[slot].in_use) ++slot;
    if (slot == DOS_SLOTS) {
        amiga_fatal(m, "dos: more than %d files open", DOS_SLOTS - 1);
        return 0;
    }
    uint32_t fh = hle_alloc(m, FH_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!fh) {
        dos_set_ioerr(m, ERROR_NO_FREE_STORE);
        return 0;
    }
    hle_w32(m, fh + FH_ARG1, uint32_t(slot) + 1);
    d.slots[slot] = DosHandleSlot{1, uint8_t(drive), header, size, 0, fh >> 2};
    return fh >> 2;
}

void dos_close(Machine* m, uint32_t handle) {
    if (!handle) return;
    int slot = dos_slot(m, handle);
    if (slot <= 0) return;  // the console's handle is never freed
    hle_free(m, handle * 4, FH_SIZE);
    // An empty slot makes any later use of the closed handle end in dos_slot's fatal.
    m->hle.dos.slots[slot] = DosHandleSlot{};
}

uint32_t dos_open(Machine* m, const char* path, const char* caller) {
    // NIL: gets a real handle and slot with size 0, and never touches a disk.
    if (!strcasecmp(path, "NIL:")) return dos_handle(m, DOS_DRIVE_NIL, 0, 0);
    int drive;
    uint32_t block;
    if (dos_resolve(m, path, &drive, &block) != 0) return 0;
    OfsEntry e;
    // Files have a negative secondary type; directories and the root have a positive one and
    // cannot be opened.
    if (hle_ofs_entry(dos_image(m, drive), block, &e) != 0 || e.sec_type >= 0) {
        dos_set_ioerr(m, ERROR_OBJECT_WRONG_TYPE);
        return 0;
    }
    uint32_t handle = dos_handle(m, drive, block, e.size);
    if (handle) amiga_logf(m, "dos: %s(\"%s\") DF%d %u bytes", caller, path, drive, e.size);
    return handle;
}

// Returns the bytes actually read, which can be fewer than asked for, and advances the position by
// just that number. NIL: is at its end from the start.
uint32_t dos_hunk_read(Machine* m, int slot, uint8_t* dest, uint32_t count) {
    DosHandleSlot& s = m->hle.dos.slots[slot];
    if (s.drive == DOS_DRIVE_NIL) return 0;
    // The image is looked up at each read, since the disk can be taken out while the file is open.
    const uint8_t* image = s.drive < 4 ? dos_image(m, s.drive) : nullptr;
    if (!image) {
        amiga_fatal(m, "dos: reading a file whose disk has left DF%d", s.drive);
        return 0;
    }
    uint32_t n = count ? hle_ofs_read(image, s.header, s.position, dest, count) : 0;
    s.position += n;
    m->access_count++;
    return n;
}

// Returns the seglist, or 0. A plain program's file is closed again once it is loaded; an overlaid
// one leaves early with its handle open, because dos_loadseg_node reads further nodes through it.
uint32_t hle_dos_loadseg(Machine* m, const char* name) {
    uint32_t handle = dos_open_executable(m, name);
    if (!handle) return 0;
    DosState& d = m->hle.dos;
    int slot = int(hle_r32(m, handle * 4 + FH_ARG1)) - 1;
    HunkReader reader{dos_reader, reinterpret_cast<void*>(intptr_t(slot))};
    uint32_t error = 0;
    OverlayInfo overlay;
    uint32_t seglist = hle_hunk_load(m, &reader, handle, &error, &overlay);
    if (seglist && overlay.hunk_table) {
        for (DosOverlaySlot& o : d.overlays)
            if (!o.seglist) {
                o = DosOverlaySlot{seglist, overlay.overlay_table, overlay.overlay_size, overlay.hunk_table,
                                   overlay.hunk_size, handle};
                return seglist;
            }
        amiga_fatal(m, "dos: more than %d overlaid programs loaded", DOS_OVERLAYS);
        // With no free record the load is undone: the segments and both tables are freed here, and
        // the handle is closed below.
        hle_hunk_unload(m, seglist);
        hle_free(m, overlay.overlay_table, overlay.overlay_size);
        hle_free(m, overlay.hunk_table, overlay.hunk_size);
        seglist = 0;
    }
    dos_close(m, handle);
    if (!seglist && error) dos_set_ioerr(m, error);
    return seglist;
}

void dos_unloadseg(Machine* m, uint32_t seglist) {
    // Free overlay records have a seglist of 0, so without this test they would match and be
    // released as if in use.
    if (!seglist) return;
    for (DosOverlaySlot& o : m->hle.dos.overlays) {
        if (o.seglist != seglist) continue;
        // The record owns both tables and the handle, so they go together with the program.
        hle_free(m, o.overlay_table, o.overlay_size);
        hle_free(m, o.hunk_table, o.hunk_size);
        dos_close(m, o.handle);
        o = DosOverlaySlot{};
    }
    hle_hunk_unload(m, seglist);
}

HleResult dos_close_call(Machine* m) {
    dos_close(m, m->cpu.d[1]);
    m->cpu.d[0] = 0xFFFFFFFF;
    return HLE_RETURNED;
}

// A name in D1 loads a whole file. With D1 zero, a handle in D3 asks for an overlay node; with
// both zero D0 stays as it was.
HleResult dos_loadseg_call(Machine* m) {
    CpuState& c = m->cpu;
    if (c.d[1]) {
        char name[256];
        c.d[0] = dos_copy_name(m, c.d[1], name) ? hle_dos_loadseg(m, name) : 0;
    } else if (c.d[3]) {
        c.d[0] = dos_loadseg_node(m);
    }
    return HLE_RETURNED;
}

HleResult dos_unloadseg_call(Machine* m) {
    dos_unloadseg(m, m->cpu.d[1]);
    m->cpu.d[0] = 0xFFFFFFFF;
    return HLE_RETURNED;
}

HleResult dos_is_interactive(Machine* m) {
    CpuState& c = m->cpu;
    if (!c.d[1]) {
        c.d[0] = m->hle.dos.slots[0].in_use ? 0 : 0xFFFFFFFF;
        return HLE_RETURNED;
    }
    // Only slot 0 counts as interactive. A handle that dos_slot rejects leaves D0 unchanged.
    if (int slot = dos_slot(m, c.d[1]); slot >= 0) c.d[0] = slot == 0 ? 0xFFFFFFFF : 0;
    return HLE_RETURNED;
}
