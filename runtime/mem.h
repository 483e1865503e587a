// The 68000's 24-bit memory map: chip RAM and its mirrors, slow RAM, the
// CIAs, the custom registers, the trap region and unmapped space. RAM is the
// hot path: the inline functions test for it first and call nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/amiga.h"

// Everything that is not plain chip or slow RAM at an aligned address.
uint32_t mem_read8_other(Machine* m, uint32_t a);
uint32_t mem_read16_other(Machine* m, uint32_t a);
uint32_t mem_read32_other(Machine* m, uint32_t a);
void mem_write8_other(Machine* m, uint32_t a, uint32_t v);
void mem_write16_other(Machine* m, uint32_t a, uint32_t v);
void mem_write32_other(Machine* m, uint32_t a, uint32_t v);

// The byte path for everything that is not RAM.
uint32_t mem_io_read8(Machine* m, uint32_t a);
void mem_io_write8(Machine* m, uint32_t a, uint32_t v);

// Host pointer to the RAM byte at a (a chip mirror is logged), or nullptr.
uint8_t* mem_ram(Machine* m, uint32_t a);
// Copies host bytes into Amiga RAM; a non-RAM address stops it and is fatal.
void mem_dma_load(Machine* m, uint32_t a, const uint8_t* bytes, size_t length);

inline uint32_t mem_be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t mem_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void mem_put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void mem_put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}

inline uint32_t mem_read8(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    if (a < AMIGA_CHIP_SIZE) return m->chip[a];
    if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) return m->slow[a - AMIGA_SLOW_BASE];
    return mem_read8_other(m, a);
}

inline uint32_t mem_read16(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    if (!(a & 1)) {
        if (a < AMIGA_CHIP_SIZE) return mem_be16(m->chip + a);
        if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) return mem_be16(m->slow + (a - AMIGA_SLOW_BASE));
    }
    return mem_read16_other(m, a);
}

inline uint32_t mem_read32(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    if (!(a & 1)) {
        if (a <= AMIGA_CHIP_SIZE - 4) return mem_be32(m->chip + a);
        if (a - AMIGA_SLOW_BASE <= AMIGA_SLOW_SIZE - 4) return mem_be32(m->slow + (a - AMIGA_SLOW_BASE));
    }
    return mem_read32_other(m, a);
}

inline void mem_write8(Machine* m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    if (a < AMIGA_CHIP_SIZE) { m->chip[a] = uint8_t(v); return; }
    if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) { m->slow[a - AMIGA_SLOW_BASE] = uint8_t(v); return; }
    mem_write8_other(m, a, v);
}

inline void mem_write16(Machine* m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    if (!(a & 1)) {
        if (a < AMIGA_CHIP_SIZE) { mem_put16(m->chip + a, v); return; }
        if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) { mem_put16(m->slow + (a - AMIGA_SLOW_BASE), v); return; }
    }
    mem_write16_other(m, a, v);
}

inline void mem_write32(Machine* m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    if (!(a & 1)) {
        if (a <= AMIGA_CHIP_SIZE - 4) { mem_put32(m->chip + a, v); return; }
        if (a - AMIGA_SLOW_BASE <= AMIGA_SLOW_SIZE - 4) { mem_put32(m->slow + (a - AMIGA_SLOW_BASE), v); return; }
    }
    mem_write32_other(m, a, v);
}

// Chipset DMA: the word at (a AND 0x7FFFE) of chip RAM, no side effects.
inline uint32_t mem_chip16(const Machine* m, uint32_t a) { return mem_be16(m->chip + (a & 0x7FFFE)); }
inline void mem_chip_write16(Machine* m, uint32_t a, uint32_t v) { mem_put16(m->chip + (a & 0x7FFFE), v); }
