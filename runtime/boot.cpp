// Boot and reset without a ROM: the machine is put straight into the state
// a Kickstart 1.3 Amiga is in when it calls a disk's boot block, and disk
// insertion with its change signals.
#include "runtime/boot.h"

#include <cstring>

#include "runtime/amiga.h"
#include "runtime/game.h"
#include "runtime/interp.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/mem.h"
#include "runtime/state.h"

namespace {

constexpr uint32_t BOOT_BUFFER = 0x1558;

// The CIA values the ROM leaves; tod_a and tod_b differ after the boot block.
void set_cias(Machine* m, uint32_t tod_a, uint32_t tod_b) {
    CiaState& a = m->cia_a;
    CiaState& b = m->cia_b;
    a = CiaState{};
    b = CiaState{};
    a.pra = 0xC0; a.prb = 0x00; a.ddra = 0x03; a.ddrb = 0x00;
    a.ta_latch = a.ta = 0xFFFF;
    a.tb_latch = a.tb = 0x02CB;
    a.crb = 0x08;
    a.tod = tod_a;
    a.sdr = 0x3E;
    a.icr = 0x00;
    a.icr_mask = 0x0A;
    b.pra = 0xFF; b.prb = 0xFF; b.ddra = 0xC0; b.ddrb = 0xFF;
    b.ta_latch = b.ta = 0xFFFF;
    b.tb_latch = b.tb = 0xFFFF;
    b.crb = 0x80;
    b.tod = tod_b;
    b.sdr = 0x00;
    b.icr = 0x10;
    b.icr_mask = 0x04;
}

// The boot block returned to the trap region: go on at its init address.
void boot_return(Machine* m) {
    CpuState& c = m->cpu;
    if (c.d[0] != 0) {
        amiga_fatal(m, "bootblock returned d0 = 0x%08X", c.d[0]);
        return;
    }
    hle_free(m, BOOT_BUFFER, 1160);
    m->paula.dmacon |= 0x0100;
    c.pc = c.a[0];
    c.a[6] = HLE_EXEC_BASE;
    set_cias(m, 122, 62);
}

}  // namespace

int amiga_boot(Machine* m) {
    int df0 = m->drive_role[0];
    interp_init(m);
    hle_set_boot_hook(boot_return);
    hle_build(m);

    CpuState& c = m->cpu;
    c.a[1] = HLE_BOOT_IO;
    c.a[6] = HLE_EXEC_BASE;
    c.a[7] = 0xC014B2;
    c.other_sp = 0xC80000;
    c.sr = 0;
    c.z = 1;
    c.x = c.n = c.v = c.c = 0;

    m->paula.intena = 0x602C;
    m->paula.intreq = 0x1000;
    m->paula.dmacon = 0x02D0;
    denise_boot(m);
    set_cias(m, 100, 107);

    if (game_hacks_check(m) < 0) return -1;
    if (df0 < 0 || !m->roles[df0].image) return amiga_fatal(m, "DF0 is empty: nothing to boot");

    m->access_count++;
    amiga_set_load(&m->loads[0], 0, 0, 1024, BOOT_BUFFER);
    m->load_count = 1;
    m->load_reads = 1;
    mem_dma_load(m, BOOT_BUFFER, m->roles[df0].image, 1024);

    const uint32_t io = HLE_BOOT_IO;
    hle_w16(m, io + IO_COMMAND, 2);  // CMD_READ
    hle_w32(m, io + IO_ACTUAL, 1024);
    hle_w32(m, io + IO_LENGTH, 1024);
    hle_w32(m, io + IO_DATA, BOOT_BUFFER);
    hle_w32(m, io + IO_OFFSET, 0);
    hle_w32(m, 0xC014B2, HLE_BOOT_RETURN);

    c.pc = BOOT_BUFFER + 12;
    m->started = 1;
    return m->fatal ? -1 : 0;
}

int amiga_reset(Machine* m) {
    int8_t drives[4];
    std::memcpy(drives, m->drive_role, sizeof drives);
    static uint32_t calls[HLE_LIBS][HLE_SLOTS];
    std::memcpy(calls, m->hle.calls, sizeof calls);

    // Exactly what a save state holds is cleared, so a reset and a load
    // agree on what belongs to the running machine.
    uint8_t* record = reinterpret_cast<uint8_t*>(m);
    for (int i = 0; i < state_field_count; i++)
        std::memset(record + state_fields[i].offset, 0, state_fields[i].length);
    m->in_step = 0;
    denise_forget_lines(m);
    for (auto& d : m->drive_role) d = -1;

    std::memcpy(m->hle.calls, calls, sizeof calls);
    m->started = 0;
    for (int d = 0; d < 4; d++) amiga_insert(m, d, drives[d]);
    if (m->fatal) return -1;
    return amiga_boot(m);
}

void amiga_insert(Machine* m, int drive, int role) {
    if (drive < 0 || drive > 3) {
        amiga_fatal(m, "DF%d: the machine has %d drives", drive, game_def.drive_count);
        return;
    }
    if (role == -1) {
        m->drive_role[drive] = -1;
        m->floppy.change_latch[drive] = 1;
    } else {
        if (drive >= game_def.drive_count) {
            amiga_fatal(m, "DF%d: the machine has %d drives", drive, game_def.drive_count);
            return;
        }
        if (role < 0 || uint32_t(role) >= game_def.disk_count || role >= AMIGA_ROLES || !m->roles[role].image) {
            amiga_fatal(m, "DF%d: role %d has no image", drive, role);
            return;
        }
        m->drive_role[drive] = int8_t(role);
        m->floppy.change_latch[drive] = m->started ? 1 : 0;
    }
    if (m->started) {
        hle_td_disk_changed(m, drive);
        if (hle_dos_running(m)) hle_dos_mount(m);
    }
}
