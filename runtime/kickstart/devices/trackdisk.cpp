// trackdisk.device: sector-level requests served straight from the disk
// images in the drives; every command completes at once.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/os/errors.h"
#include "runtime/game.h"
#include "runtime/mem.h"

// Addresses of the unit structures for DF0 to DF3. td_open puts one in the request, and hle_td_io
// finds the drive again by comparing IO_UNIT with this table.
const uint32_t hle_td_units[4] = {0xC02A80, 0xC02AC0, 0xC02B80, 0xC02BC0};

namespace {

// IOExtTD adds iotd_Count (the change count a TD_ extended command expects)
// after the IOStdReq. A unit keeps its change count at 60, a place of its own.
constexpr uint32_t IOTD_COUNT = IOSTD_SIZE;
constexpr uint32_t TDU_CHANGES = 60;

// Logs each distinct load once: a repeat with the same drive, offset, length and destination adds
// no entry. Once the table is full, new loads still run but go unrecorded.
void record_load(Machine* m, int drive, uint32_t offset, uint32_t length, uint32_t dest) {
    for (int i = 0; i < m->load_count; i++) {
        const MachineLoad& l = m->loads[i];
        if (l.unit == drive && l.offset == offset && l.length == length && l.dest == dest) return;
    }
    if (m->load_count >= AMIGA_LOADS) {
        amiga_log_once(m, 0xA0000001, "load log full; later loads are not recorded");
        return;
    }
    amiga_set_load(&m->loads[m->load_count++], drive, offset, length, dest);
}

// The caller must have checked the range and that the role has an image, as nothing is checked
// here.
void read(Machine* m, uint32_t io, int drive, const MachineRole& role, uint32_t offset, uint32_t length) {
    uint32_t dest = hle_r32(m, io + IO_DATA);
    record_load(m, drive, offset, length, dest);
    m->load_reads++;
    m->access_count++;
    // A cylinder is 2 sides of 11 sectors of 512 bytes, 11264 in all, so offset 28160 lies on
    // cylinder 2.
    m->floppy.cylinder[drive] = uint8_t(offset / 11264);
    const char* name = "?";
    int r = m->drive_role[drive];
    if (r >= 0 && uint32_t(r) < game_def.disk_count) name = game_def.disk_table[r].stem;
    amiga_logf(m, "load %d: DF%d=%s ADF 0x%06X +0x%05X -> RAM 0x%06X", m->load_reads, drive, name, offset, length,
               dest);
    mem_dma_load(m, dest, role.image + offset, length);
    hle_w32(m, io + IO_ACTUAL, length);
}

// Writes into the role's writable copy and marks it dirty. The caller has already checked that the
// copy exists and that offset plus length stays on the disk.
void write(Machine* m, uint32_t io, MachineRole& role, uint32_t offset, uint32_t length) {
    uint32_t src = hle_r32(m, io + IO_DATA);
    for (uint32_t i = 0; i < length; i++) role.writable[offset + i] = uint8_t(hle_r8(m, src + i));
    role.dirty = 1;
    role.writes++;
    m->access_count++;
    hle_w32(m, io + IO_ACTUAL, length);
}

}  // namespace

// Raising the count makes extended requests that still carry the older count fail in hle_td_io.
void hle_td_disk_changed(Machine* m, int drive) {
    uint32_t count = hle_r32(m, hle_td_units[drive] + TDU_CHANGES) + 1;
    hle_w32(m, hle_td_units[drive] + TDU_CHANGES, count);
}

void hle_td_io(Machine* m, uint32_t io) {
    uint32_t unit = hle_r32(m, io + IO_UNIT);
    int drive = -1;
    for (int d = 0; d < 4; d++)
        if (hle_td_units[d] == unit) drive = d;
    if (drive < 0) {
        amiga_fatal(m, "trackdisk: IORequest 0x%06X names unit 0x%06X, which is not a drive", io, unit);
        return;
    }
    hle_w8(m, io + IO_ERROR, 0);
    hle_w32(m, io + IO_ACTUAL, 0);
    // Bit 15 marks the extended form of a command: 0x8002 is command 2 with a change count to
    // check.
    uint32_t full = hle_r16(m, io + IO_COMMAND), command = full & 0x7FFF;
    uint32_t changes = hle_r32(m, unit + TDU_CHANGES);
    auto error = [&](uint32_t code) { hle_w8(m, io + IO_ERROR, code); };
    int role = m->drive_role[drive];
    if (role < 0) {
        // With no disk in the drive, the change count (13) and the change state (14, where 1 means
        // no disk) can still be answered; other commands fail.
        if (command == 13) hle_w32(m, io + IO_ACTUAL, changes);
        else if (command == 14) hle_w32(m, io + IO_ACTUAL, 1);
        else error(TDERR_DISK_CHANGED);
        return;
    }
    if ((full & 0x8000) && hle_r32(m, io + IOTD_COUNT) < changes) {
        error(TDERR_DISK_CHANGED);
        return;
    }
    MachineRole& r = m->roles[role];
    uint32_t offset = hle_r32(m, io + IO_OFFSET), length = hle_r32(m, io + IO_LENGTH);
    // Written as a subtraction because offset + length could wrap in 32 bits: 0xFFFFFE00 + 0x400
    // gives 0x200, which would look valid. The first test keeps the subtraction from going below
    // zero.
    bool out_of_range = offset > AMIGA_DISK_SIZE || length > AMIGA_DISK_SIZE - offset;
    switch (command) {
    case 2:
        if (!r.image || out_of_range) error(TDERR_NOT_SPECIFIED);
        else read(m, io, drive, r, offset, length);
        return;
    case 3:
    case 11:
        if (!r.writable) error(TDERR_WRITE_PROT);
        else if (out_of_range) error(TDERR_NOT_SPECIFIED);
        else write(m, io, r, offset, length);
        return;
    case 4:
        if (r.writable) r.dirty = 1;
        return;
    case 5:
    case 10:
    // For 14 the IO_ACTUAL of 0 set above is the answer: a disk is present.
    case 14: return;
    case 9:
        // The old motor state must be reported before it is replaced. One flag serves all four
        // drives.
        hle_w32(m, io + IO_ACTUAL, m->hle.td_motor);
        m->hle.td_motor = length != 0;
        return;
    case 13: hle_w32(m, io + IO_ACTUAL, changes); return;
    case 15: hle_w32(m, io + IO_ACTUAL, r.writable ? 0 : 1); return;
    case 18: hle_w32(m, io + IO_ACTUAL, 1); return;
    case 19: hle_w32(m, io + IO_ACTUAL, 160); return;
    case 20: amiga_log_once(m, 0xA0000002, "TD_ADDCHANGEINT stored but never fired"); return;
    case 21: amiga_log_once(m, 0xA0000003, "TD_REMCHANGEINT stored but never fired"); return;
    default: amiga_fatal(m, "trackdisk command %u (0x%04X) is not implemented", command, full); return;
    }
}

