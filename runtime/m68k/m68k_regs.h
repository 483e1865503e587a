// The 68000 register file: the one record the core runs on and the machine
// saves, with the status register rules both sides need.
#pragma once

#include <cstdint>

// The 68000 registers as the core runs them and as native code and the
// frame loop see them between instructions: one record, which the machine
// owns and the core works on directly. A7 is always the active stack
// pointer. Its layout is that of a save state's cpu section.
struct CpuState {
    union {
        uint32_t r[16];  // D0-D7 then A0-A7, for the core's register fields
        struct {
            uint32_t d[8];
            uint32_t a[8];
        };
    };
    uint32_t other_sp;      // the inactive stack pointer (USP in supervisor mode)
    uint16_t sr;            // T (15), S (13) and the interrupt mask (8-10) only
    uint8_t x, n, z, v, c;  // condition codes, each 0 or 1
    uint32_t pc;
    uint8_t stopped;   // STOP executed, until an interrupt starts
    uint8_t ipl_seen;  // level pending before the last instruction (frame loop)
};

inline uint16_t m68k_full_sr(const CpuState& c) {
    return uint16_t(c.sr | c.x << 4 | c.n << 3 | c.z << 2 | c.v << 1 | c.c);
}
// A full SR write, as the processor does it: entering or leaving supervisor
// mode exchanges the active and the inactive stack pointer.
inline void m68k_write_sr(CpuState& c, uint32_t v) {
    if ((v ^ c.sr) & 0x2000) {
        uint32_t t = c.r[15];
        c.r[15] = c.other_sp;
        c.other_sp = t;
    }
    c.sr = uint16_t(v & 0xA700);
    c.x = (v >> 4) & 1;
    c.n = (v >> 3) & 1;
    c.z = (v >> 2) & 1;
    c.v = (v >> 1) & 1;
    c.c = v & 1;
}
