// The floppy drives and the disk controller. The drives are driven through
// CIA-B port B and answer through CIA-A port A; a DMA read is done whole at
// the DSKLEN write that starts it, from an MFM track built on the fly from
// the image at the rotational position the disk has at that moment. Writes
// by DMA are refused: games write through the trackdisk replacement.
#include "runtime/chipset/disk.h"

#include "runtime/amiga.h"
#include "runtime/chipset/cia.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/game.h"
#include "runtime/sched.h"
#include "runtime/mem.h"

namespace {

enum : uint32_t { PRB_STEP = 0x01, PRB_DIR = 0x02, PRB_SIDE = 0x04, PRB_SEL0 = 0x08, PRB_MTR = 0x80 };
enum : uint32_t { ST_CHNG = 0x04, ST_WPRO = 0x08, ST_TK0 = 0x10, ST_RDY = 0x20 };

// CIA-B's port B as the drives see it: inputs float high.
inline uint32_t drive_lines(const Machine* m) {
    return uint8_t(~m->cia_b.ddrb | m->cia_b.prb);
}

// Drives beyond the game's count are mechanisms without a disk: they step
// and answer like any drive, but their identification on /RDY reads as no
// drive, so a program probing for drives does not take them for one.
inline int connected_drives() {
    int n = game_def.drive_count;
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

inline const uint8_t* drive_image(const Machine* m, int d) {
    int role = m->drive_role[d];
    return role >= 0 && role < AMIGA_ROLES ? m->roles[role].image : nullptr;
}

}  // namespace

void disk_write_reg(Machine* m, uint32_t reg, uint32_t value) {
    FloppyState& f = m->floppy;
    switch (reg) {
    case DSKPTH: f.dskpt = (f.dskpt & 0xFFFF) | (value & 0x1F) << 16; break;
    case DSKPTL: f.dskpt = (f.dskpt & 0x1F0000) | (value & 0xFFFE); break;
    case DSKLEN:
        // A transfer starts only on the second write with bit 15 set.
        if ((value & DSKLEN_DMAEN) && (f.dsklen & DSKLEN_DMAEN)) {
            disk_dma(m, value);
            f.dsklen = uint16_t(value & ~DSKLEN_DMAEN);
        } else {
            f.dsklen = uint16_t(value);
        }
        break;
    case DSKSYNC: f.dsksync = uint16_t(value); break;
    default: break;
    }
}

void disk_prb_changed(Machine* m, uint32_t before, uint32_t after) {
    FloppyState& f = m->floppy;
    bool step = !(before & PRB_STEP) && (after & PRB_STEP);
    for (int d = 0; d < 4; d++) {
        uint32_t sel = PRB_SEL0 << d;
        // The motor line is latched by the drive only as it gets selected.
        if ((before & sel) && !(after & sel)) f.motor[d] = !(after & PRB_MTR);
        if (step && !(after & sel)) {
            uint8_t& c = f.cylinder[d];
            if (after & PRB_DIR) {
                if (c > 0) c--;
            } else if (c < DISK_CYLINDERS - 1) {
                c++;
            }
            if (drive_image(m, d)) f.change_latch[d] = 0;
        }
    }
}

uint32_t disk_status(Machine* m) {
    const FloppyState& f = m->floppy;
    uint32_t lines = drive_lines(m);
    uint32_t low = 0;
    int connected = connected_drives();
    for (int d = 0; d < 4; d++) {
        if (lines & (PRB_SEL0 << d)) continue;
        const uint8_t* image = drive_image(m, d);
        // With its motor off a drive shifts out its identification on
        // /RDY, which for a standard drive is all ones (low) and for a
        // drive beyond the count all zeros (high).
        if (d < connected ? !f.motor[d] || image : f.motor[d] && image) low |= ST_RDY;
        if (f.cylinder[d] == 0) low |= ST_TK0;
        if (image && !m->roles[m->drive_role[d]].writable) low |= ST_WPRO;
        if (f.change_latch[d]) low |= ST_CHNG;
    }
    return 0xFF & ~low;
}

void disk_line(Machine* m) {
    FloppyState& f = m->floppy;
    uint64_t rev = m->done / DISK_REV_CYCLES;
    if (rev == f.last_rev) return;
    f.last_rev = rev;
    uint32_t lines = drive_lines(m);
    for (int d = 0; d < 4; d++) {
        if (!(lines & (PRB_SEL0 << d)) && f.motor[d] && drive_image(m, d)) {
            cia_flag(m);
            return;
        }
    }
}

void disk_dma(Machine* m, uint32_t dsklen) {
    FloppyState& f = m->floppy;
    const PaulaState& p = m->paula;
    if (dsklen & DSKLEN_WRITE) {
        amiga_fatal(m, "hardware disk DMA write (DSKLEN 0x%04X) is not implemented", dsklen & 0xFFFF);
        return;
    }
    if (!custom_dma_on(p.dmacon, DMACON_DSKEN)) {
        amiga_fatal(m, "disk DMA started with DMACON 0x%04X: DMAEN or DSKEN off", unsigned(p.dmacon));
        return;
    }
    uint32_t lines = drive_lines(m);
    int selected = 0, d = 0;
    for (int i = 0; i < 4; i++)
        if (!(lines & (PRB_SEL0 << i))) {
            selected++;
            d = i;
        }
    if (selected != 1) {
        amiga_fatal(m, "disk DMA with %d drives selected", selected);
        return;
    }
    const uint8_t* image = drive_image(m, d);
    if (!image || d >= connected_drives()) {
        amiga_fatal(m, "disk DMA from DF%d, which is empty", d);
        return;
    }
    if (!f.motor[d]) {
        amiga_fatal(m, "disk DMA from DF%d with its motor off", d);
        return;
    }
    if (!(p.adkcon & ADKCON_FAST))
        amiga_log_once(m, 0xD2000000, "disk DMA with ADKCON FAST clear; read as MFM");

    int head = (lines & PRB_SIDE) ? 0 : 1;
    int track = f.cylinder[d] * 2 + head;
    uint16_t words[DISK_TRACK_WORDS];
    disk_mfm_track(image, track, words);
    uint32_t pos = uint32_t(sched_now(m) / DISK_WORD_CYCLES % DISK_TRACK_WORDS);
    if (p.adkcon & ADKCON_WORDSYNC) {
        uint32_t i = 0;
        while (i < uint32_t(DISK_TRACK_WORDS) && words[pos] != f.dsksync) {
            i++;
            pos = pos + 1 == uint32_t(DISK_TRACK_WORDS) ? 0 : pos + 1;
        }
        if (i == uint32_t(DISK_TRACK_WORDS)) {
            amiga_fatal(m, "disk DMA: DF%d track %d holds no sync word 0x%04X", d, track, unsigned(f.dsksync));
            return;
        }
        pos = pos + 1 == uint32_t(DISK_TRACK_WORDS) ? 0 : pos + 1;
        custom_set_intreq(m, INT_DSKSYN);
    }
    uint32_t n = dsklen & DSKLEN_WORDS;
    m->access_count++;
    int role = m->drive_role[d];
    amiga_logf(m, "disk DMA: DF%d=%s cylinder %d head %d +%u words -> RAM 0x%06X", d,
               uint32_t(role) < game_def.disk_count ? game_def.disk_table[role].stem : "?",
               int(f.cylinder[d]), head, n, unsigned(f.dskpt));

    uint32_t a = f.dskpt;
    for (uint32_t left = n; left;) {
        uint32_t run = DISK_TRACK_WORDS - pos;
        if (run > left) run = left;
        for (uint32_t i = 0; i < run; i++, a += 2) mem_chip_write16(m, a, words[pos + i]);
        pos = 0;
        left -= run;
    }
    f.dskpt = a & 0x1FFFFE;
    custom_set_intreq(m, INT_DSKBLK);
}
