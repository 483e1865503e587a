// The four floppy drives as the CIAs see them (select, motor, step, side;
// ready, track 0, write protect, disk change; the index pulse) and the disk
// controller's DMA read of a standard double-density MFM track.
#pragma once
#include <cstdint>

struct Machine;

constexpr int DISK_CYLINDERS = 80;
constexpr int DISK_SECTORS = 11;
constexpr uint32_t DISK_TRACK_BYTES = DISK_SECTORS * 512;
constexpr int DISK_TRACK_WORDS = 6250;        // MFM words in one revolution
constexpr int DISK_SECTOR_WORDS = 544;
constexpr uint32_t DISK_WORD_CYCLES = 227;    // CPU cycles per MFM word
constexpr uint64_t DISK_REV_CYCLES = uint64_t(DISK_TRACK_WORDS) * DISK_WORD_CYCLES;  // 300 rpm

struct FloppyState {
    uint8_t change_latch[4]; // disk-change latch per drive (set: changed)
    uint8_t cylinder[4];     // where each drive's head stands, 0-79
    uint8_t motor[4];        // 1 while the drive's motor runs
    uint32_t dskpt;          // DSKPT: 21-bit even chip address
    uint16_t dsklen;         // as last written; bit 15 cleared after a transfer
    uint16_t dsksync;
    uint64_t last_rev;       // revolution last seen by the index check
};

// DSKPTH, DSKPTL, DSKLEN and DSKSYNC writes.
void disk_write_reg(Machine* m, uint32_t reg, uint32_t value);
// CIA-B port B outputs changed (effective output bytes).
void disk_prb_changed(Machine* m, uint32_t before, uint32_t after);
// CIA-A port A bits 2-5 for the selected drives; other bits are 1.
uint32_t disk_status(Machine* m);
// Once at the end of every line: the index pulse.
void disk_line(Machine* m);
// The read started by DSKLEN's second write with bit 15, done at once.
void disk_dma(Machine* m, uint32_t dsklen);

// Appends value's odd then even bits as two MFM longs (4 words) at
// words[index]; last_bit carries the previous data bit in and out.
void disk_put_odd_even(uint16_t* words, int& index, uint32_t value, uint32_t& last_bit);
// The whole MFM revolution of track (cylinder * 2 + head) of a 901,120-byte
// image: 6250 words.
void disk_mfm_track(const uint8_t* image, int track, uint16_t* words);
