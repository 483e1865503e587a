// The chip registers by name: the custom registers by their offset from
// 0xDFF000, the CIA registers by their number (the address bits 8-11), and
// the bits of DMACON, INTENA/INTREQ, ADKCON, BPLCON0 and BPLCON2. Knowledge
// only; the units that own the registers give them their meaning.
#pragma once
#include <cstdint>

// Custom register offsets (even, 0x000-0x1FE). Unscoped so a register
// compares and switches as the plain offset it is.
enum CustomReg : uint32_t {
    BLTDDAT = 0x000, DMACONR = 0x002, VPOSR = 0x004, VHPOSR = 0x006,
    DSKDATR = 0x008, JOY0DAT = 0x00A, JOY1DAT = 0x00C, CLXDAT = 0x00E,
    ADKCONR = 0x010, POT0DAT = 0x012, POT1DAT = 0x014, POTGOR = 0x016,
    SERDATR = 0x018, DSKBYTR = 0x01A, INTENAR = 0x01C, INTREQR = 0x01E,
    DSKPTH = 0x020, DSKPTL = 0x022, DSKLEN = 0x024, DSKDAT = 0x026,
    REFPTR = 0x028, VPOSW = 0x02A, VHPOSW = 0x02C, COPCON = 0x02E,
    SERDAT = 0x030, SERPER = 0x032, POTGO = 0x034, JOYTEST = 0x036,
    STREQU = 0x038, STRVBL = 0x03A, STRHOR = 0x03C, STRLONG = 0x03E,
    BLTCON0 = 0x040, BLTCON1 = 0x042, BLTAFWM = 0x044, BLTALWM = 0x046,
    BLTCPTH = 0x048, BLTCPTL = 0x04A, BLTBPTH = 0x04C, BLTBPTL = 0x04E,
    BLTAPTH = 0x050, BLTAPTL = 0x052, BLTDPTH = 0x054, BLTDPTL = 0x056,
    BLTSIZE = 0x058,
    BLTCMOD = 0x060, BLTBMOD = 0x062, BLTAMOD = 0x064, BLTDMOD = 0x066,
    BLTCDAT = 0x070, BLTBDAT = 0x072, BLTADAT = 0x074,
    DENISEID = 0x07C, DSKSYNC = 0x07E,
    COP1LCH = 0x080, COP1LCL = 0x082, COP2LCH = 0x084, COP2LCL = 0x086,
    COPJMP1 = 0x088, COPJMP2 = 0x08A, COPINS = 0x08C,
    DIWSTRT = 0x08E, DIWSTOP = 0x090, DDFSTRT = 0x092, DDFSTOP = 0x094,
    DMACON = 0x096, CLXCON = 0x098, INTENA = 0x09A, INTREQ = 0x09C, ADKCON = 0x09E,
    // Audio channel x's block is AUD0LCH + x * AUD_STRIDE; the offsets
    // within a block are AUD_LCH ... AUD_DAT.
    AUD0LCH = 0x0A0, AUD0LCL = 0x0A2, AUD0LEN = 0x0A4, AUD0PER = 0x0A6, AUD0VOL = 0x0A8, AUD0DAT = 0x0AA,
    AUD1LCH = 0x0B0, AUD2LCH = 0x0C0, AUD3LCH = 0x0D0, AUD3DAT = 0x0DA,
    // Plane x's pointer is BPL1PTH + 4 * (x - 1).
    BPL1PTH = 0x0E0, BPL1PTL = 0x0E2, BPL2PTH = 0x0E4, BPL2PTL = 0x0E6, BPL3PTH = 0x0E8, BPL3PTL = 0x0EA,
    BPL4PTH = 0x0EC, BPL4PTL = 0x0EE, BPL5PTH = 0x0F0, BPL5PTL = 0x0F2, BPL6PTH = 0x0F4, BPL6PTL = 0x0F6,
    BPLCON0 = 0x100, BPLCON1 = 0x102, BPLCON2 = 0x104, BPL1MOD = 0x108, BPL2MOD = 0x10A,
    BPL1DAT = 0x110, BPL2DAT = 0x112, BPL3DAT = 0x114, BPL4DAT = 0x116, BPL5DAT = 0x118, BPL6DAT = 0x11A,
    // Sprite x's pointer is SPR0PTH + 4 * x; its POS/CTL/DATA/DATB block
    // is SPR0POS + 8 * x.
    SPR0PTH = 0x120, SPR0PTL = 0x122, SPR7PTL = 0x13E,
    SPR0POS = 0x140, SPR0CTL = 0x142, SPR0DATA = 0x144, SPR0DATB = 0x146, SPR7DATB = 0x17E,
    // Colour register x is COLOR00 + 2 * x.
    COLOR00 = 0x180, COLOR31 = 0x1BE,
};

// Where the registers sit in the 68000's address space.
constexpr uint32_t CUSTOM_BASE = 0xDFF000;
constexpr uint32_t custom_address(uint32_t reg) { return CUSTOM_BASE + reg; }

// An audio channel's register block and the registers in it.
constexpr uint32_t AUD_STRIDE = 0x10;
enum AudReg : uint32_t { AUD_LCH = 0x0, AUD_LCL = 0x2, AUD_LEN = 0x4, AUD_PER = 0x6, AUD_VOL = 0x8, AUD_DAT = 0xA };

// Set/clear registers (DMACON, INTENA, INTREQ, ADKCON): bit 15 set ORs the
// other bits in, clear clears them.
constexpr uint32_t CUSTOM_SETCLR = 0x8000;

// DMACON (and DMACONR) bits.
enum DmaconBit : uint32_t {
    DMACON_AUD0EN = 0x0001, DMACON_AUD1EN = 0x0002, DMACON_AUD2EN = 0x0004, DMACON_AUD3EN = 0x0008,
    DMACON_DSKEN = 0x0010, DMACON_SPREN = 0x0020, DMACON_BLTEN = 0x0040, DMACON_COPEN = 0x0080,
    DMACON_BPLEN = 0x0100, DMACON_DMAEN = 0x0200, DMACON_BLTPRI = 0x0400,
    DMACON_BZERO = 0x2000, DMACON_BBUSY = 0x4000, DMACON_SETCLR = CUSTOM_SETCLR,
    DMACON_AUDEN = 0x000F,      // the four audio channels
    DMACON_WRITABLE = 0x07FF,   // the bits a DMACON write can change
};

// True while the master bit and all of the channel bits in `bits` are set.
inline bool custom_dma_on(uint32_t dmacon, uint32_t bits) {
    return (dmacon & (DMACON_DMAEN | bits)) == (DMACON_DMAEN | bits);
}

// INTENA and INTREQ bits, with the level each asks for noted.
enum IntBit : uint32_t {
    INT_TBE = 0x0001,     // 1: serial transmit buffer empty
    INT_DSKBLK = 0x0002,  // 1: disk block done
    INT_SOFT = 0x0004,    // 1: software
    INT_PORTS = 0x0008,   // 2: CIA-A
    INT_COPER = 0x0010,   // 3: copper
    INT_VERTB = 0x0020,   // 3: vertical blank
    INT_BLIT = 0x0040,    // 3: blitter done
    INT_AUD0 = 0x0080,    // 4: audio channel 0 (channel x: INT_AUD0 << x)
    INT_AUD1 = 0x0100, INT_AUD2 = 0x0200, INT_AUD3 = 0x0400,
    INT_RBF = 0x0800,     // 5: serial receive buffer full
    INT_DSKSYN = 0x1000,  // 5: disk sync word found
    INT_EXTER = 0x2000,   // 6: CIA-B
    INT_INTEN = 0x4000,   // INTENA only: the master enable
    INT_SETCLR = CUSTOM_SETCLR,
    INT_SOURCES = 0x3FFF, // the fourteen sources
    INT_WRITABLE = 0x7FFF,
};

// ADKCON bits the chipset consults.
enum AdkconBit : uint32_t { ADKCON_FAST = 0x0100, ADKCON_WORDSYNC = 0x0400, ADKCON_SETCLR = CUSTOM_SETCLR };

// BPLCON0 bits.
enum Bplcon0Bit : uint32_t {
    BPLCON0_ERSY = 0x0002, BPLCON0_LACE = 0x0004, BPLCON0_LPEN = 0x0008,
    BPLCON0_GAUD = 0x0100, BPLCON0_COLOR = 0x0200, BPLCON0_DBLPF = 0x0400, BPLCON0_HAM = 0x0800,  // HOMOD: hold-and-modify
    BPLCON0_BPU = 0x7000,  // the plane count, 0-6
    BPLCON0_HIRES = 0x8000,
};
constexpr int BPLCON0_BPU_SHIFT = 12;

inline bool custom_hires(uint32_t bplcon0) { return (bplcon0 & BPLCON0_HIRES) != 0; }
inline int custom_planes(uint32_t bplcon0) { return int(bplcon0 & BPLCON0_BPU) >> BPLCON0_BPU_SHIFT; }

// BPLCON2 bits: playfield 2 in front of playfield 1, and the two sprite
// priority fields (PF1P bits 0-2, PF2P bits 3-5).
enum Bplcon2Bit : uint32_t { BPLCON2_PF1P = 0x0007, BPLCON2_PF2P = 0x0038, BPLCON2_PF2PRI = 0x0040 };

// DSKLEN: the transfer starts on the second write with DMAEN set.
enum DsklenBit : uint32_t { DSKLEN_DMAEN = 0x8000, DSKLEN_WRITE = 0x4000, DSKLEN_WORDS = 0x3FFF };

// VPOSR: set in a long frame.
constexpr uint32_t VPOSR_LOF = 0x8000;

// COPCON: the copper may write the blitter's registers.
constexpr uint32_t COPCON_CDANG = 0x0002;

// The CIA registers by number: CIA-A at 0xBFE001 + 0x100 * n (odd bytes),
// CIA-B at 0xBFD000 + 0x100 * n (even bytes).
enum CiaReg : int {
    CIA_PRA = 0, CIA_PRB = 1, CIA_DDRA = 2, CIA_DDRB = 3,
    CIA_TALO = 4, CIA_TAHI = 5, CIA_TBLO = 6, CIA_TBHI = 7,
    CIA_TODLO = 8, CIA_TODMID = 9, CIA_TODHI = 10, CIA_UNUSED = 11,
    CIA_SDR = 12, CIA_ICR = 13, CIA_CRA = 14, CIA_CRB = 15,
};

constexpr uint32_t CIA_A_BASE = 0xBFE001, CIA_B_BASE = 0xBFD000;
// cia 0 is CIA-A, 1 is CIA-B.
constexpr uint32_t cia_address(int cia, int reg) { return (cia ? CIA_B_BASE : CIA_A_BASE) + 0x100 * uint32_t(reg); }

// ICR bits (pending and mask alike); bit 7 reads as "any enabled pending"
// and, written, chooses set or clear.
enum CiaIcrBit : uint8_t {
    CIA_ICR_TA = 0x01, CIA_ICR_TB = 0x02, CIA_ICR_ALRM = 0x04, CIA_ICR_SP = 0x08, CIA_ICR_FLG = 0x10,
    CIA_ICR_SOURCES = 0x1F, CIA_ICR_IR = 0x80, CIA_ICR_SETCLR = 0x80,
};

// CRA / CRB bits. INMODE is bit 5 in CRA, bits 5-6 in CRB (0x40: count
// timer A's underflows); ALARM is CRB only (TOD writes set the alarm).
enum CiaCrBit : uint8_t {
    CIA_CR_START = 0x01, CIA_CR_PBON = 0x02, CIA_CR_OUTMODE = 0x04, CIA_CR_RUNMODE = 0x08,
    CIA_CR_LOAD = 0x10, CIA_CRA_INMODE = 0x20, CIA_CRB_INMODE = 0x60, CIA_CRB_INMODE_TA = 0x40,
    CIA_CRB_ALARM = 0x80,
};
