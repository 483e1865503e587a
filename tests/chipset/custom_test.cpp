// The custom register file: set/clear semantics, read values, pointer
// masks, interrupt levels and the once-only log messages.
#include "machine_fixture.h"

#include "runtime/chipset/custom.h"
#include "runtime/game.h"
#include "runtime/mem.h"
#include "runtime/run.h"

namespace {

struct SetClearCase {
    uint32_t reg;        // write offset
    uint32_t read;       // read-back offset
    uint16_t before;
    uint16_t write;
    uint16_t after;
};

class CustomTest : public MachineTest {};

TEST_F(CustomTest, SetClearRegisters) {
    const SetClearCase cases[] = {
        {0x09A, 0x01C, 0x0000, 0x8020, 0x0020},  // INTENA: set only bit 5
        {0x09A, 0x01C, 0x4021, 0x0020, 0x4001},  // clear only bit 5
        {0x09A, 0x01C, 0x0000, 0xFFFF, 0x7FFF},  // bit 15 is never stored
        {0x09C, 0x01E, 0x3FFF, 0x7FFF, 0x0000},  // INTREQ: clear all
        {0x09C, 0x01E, 0x0000, 0xC000, 0x4000},  // bit 14 stored, no interrupt by itself
        {0x096, 0x002, 0x0000, 0xC000, 0x0000},  // DMACON: bits 11-15 never stored
        {0x096, 0x002, 0x0000, 0x87FF, 0x07FF},
        {0x096, 0x002, 0x03FF, 0x0201, 0x01FE},
        {0x09E, 0x010, 0x0000, 0x9100, 0x1100},  // ADKCON
        {0x09E, 0x010, 0x1100, 0x0100, 0x1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "reg " << c.reg << " write " << c.write);
        custom_write(m, c.reg, 0x7FFF, 0);  // clear everything first
        if (c.before) custom_write(m, c.reg, 0x8000 | c.before, 0);
        custom_write(m, c.reg, c.write, 0);
        EXPECT_EQ(custom_read(m, c.read), c.after);
    }
}

TEST_F(CustomTest, ByteWriteActsOnBothHalves) {
    // 0x12 becomes 0x1212: bit 15 clear, so bits 1, 4, 9 and 12 are cleared.
    m->paula.intena = INT_WRITABLE;
    mem_write8(m, custom_address(INTENA), 0x12);
    EXPECT_EQ(m->paula.intena, 0x7FFF & ~0x1212);
    mem_write8(m, 0xDFF09B, 0x92);  // the odd byte too: 0x9292 sets them again
    EXPECT_EQ(m->paula.intena, 0x7FFF);
}

TEST_F(CustomTest, InterruptLevel) {
    struct Case { uint16_t intena, intreq; int level; };
    const Case cases[] = {
        {0x4008, 0x0008, 2},
        {0x0008, 0x0008, 0},   // master enable clear
        {0x7FFF, 0x4000, 0},   // bit 14 alone is no request
        {0x4000, 0x3FFF, 0},   // nothing enabled
        {0x7FFF, 0x0001, 1}, {0x7FFF, 0x0002, 1}, {0x7FFF, 0x0004, 1},
        {0x7FFF, 0x0010, 3}, {0x7FFF, 0x0020, 3}, {0x7FFF, 0x0040, 3},
        {0x7FFF, 0x0080, 4}, {0x7FFF, 0x0400, 4},
        {0x7FFF, 0x0800, 5}, {0x7FFF, 0x1000, 5},
        {0x7FFF, 0x2000, 6},
        {0x7FFF, 0x3FFF, 6},
        {0x4028, 0x2FFF, 3},   // EXTER pending but not enabled: VERTB wins
        {0x600C, 0x000D, 2},
    };
    for (const auto& c : cases) {
        m->paula.intena = c.intena;
        m->paula.intreq = c.intreq;
        EXPECT_EQ(custom_ipl(m), c.level) << std::hex << c.intena << " " << c.intreq;
    }
}

TEST_F(CustomTest, IntreqClearReassertsCiaLines) {
    m->cia_a.icr = 0x01;
    m->cia_a.icr_mask = 0x01;
    m->cia_b.icr = 0x02;       // pending but not enabled
    m->cia_b.icr_mask = 0x01;
    custom_write(m, INTREQ, INT_WRITABLE, 0);
    EXPECT_EQ(m->paula.intreq, 0x0008);
    m->cia_b.icr_mask = 0x03;
    custom_write(m, INTREQ, INT_PORTS, 0);
    EXPECT_EQ(m->paula.intreq, 0x2008);
    // A set never re-evaluates the CIAs.
    m->cia_a.icr = 0;
    m->cia_b.icr = 0;
    custom_write(m, INTREQ, INT_WRITABLE, 0);
    custom_write(m, INTREQ, INT_SETCLR | INT_COPER, 0);
    EXPECT_EQ(m->paula.intreq, 0x0010);
}

TEST_F(CustomTest, BeamPositionRegisters) {
    m->cycles = 300 * 454 + 2 * 0x47 + 1;  // line 300, colour clock 0x47
    EXPECT_EQ(custom_read(m, VHPOSR), 0x2C47u);
    EXPECT_EQ(custom_read(m, VPOSR), 0x8001u);  // long frame, line bit 8
    m->cycles = 142102 + 255 * 454;
    EXPECT_EQ(custom_read(m, VHPOSR), 0xFF00u);
    EXPECT_EQ(custom_read(m, VPOSR), 0x8000u);
    m->denise.lof_toggle = 1;
    EXPECT_EQ(custom_read(m, VPOSR), 0x0000u);
}

TEST_F(CustomTest, JoystickEncoding) {
    struct Case { int bits; uint32_t joy; };
    const Case cases[] = {
        {0x00, 0x0000},
        {0x01, 0x0100},  // up: left XOR up
        {0x02, 0x0001},  // down: right XOR down
        {0x04, 0x0300},  // left
        {0x08, 0x0003},  // right
        {0x05, 0x0200},  // up-left
        {0x0A, 0x0002},  // down-right
        {0x09, 0x0103},  // up-right
        {0x06, 0x0301},  // down-left
        {0x10, 0x0000},  // fire is read through CIA-A
    };
    for (const auto& c : cases) {
        amiga_joystick(m, 1, c.bits);
        EXPECT_EQ(custom_read(m, JOY1DAT), c.joy) << "bits " << c.bits;
    }
}

TEST_F(CustomTest, MouseCountersAndButtons) {
    ASSERT_LE(game_def.joysticks, 1) << "JOY0DAT carries the mouse for this game";
    amiga_mouse(m, -1, 3, 0, 0);
    EXPECT_EQ(custom_read(m, JOY0DAT), 0x03FFu);
    amiga_mouse(m, 2, -4, 0, 0);
    EXPECT_EQ(custom_read(m, JOY0DAT), 0xFF01u);
    EXPECT_EQ(custom_read(m, POTGOR), 0x5500u);
    amiga_mouse(m, 0, 0, 0, 1);
    EXPECT_EQ(custom_read(m, POTGOR), 0x5100u);
    amiga_mouse(m, 0, 0, 0, 0);
    amiga_joystick(m, 1, 0x20);
    EXPECT_EQ(custom_read(m, POTGOR), 0x1500u);
    amiga_joystick(m, 0, 0x20);
    EXPECT_EQ(custom_read(m, POTGOR), 0x1100u);
}

TEST_F(CustomTest, FixedReadValues) {
    m->blit.blit_zero = 1;
    m->paula.dmacon = DMACON_WRITABLE;
    EXPECT_EQ(custom_read(m, DMACONR), 0x27FFu);  // BZERO, never BBUSY
    EXPECT_EQ(custom_read(m, CLXDAT), 0x8000u);
    EXPECT_EQ(custom_read(m, POT0DAT), 0u);
    EXPECT_EQ(custom_read(m, POT1DAT), 0u);
    EXPECT_EQ(custom_read(m, SERDATR), 0x3000u);
    EXPECT_EQ(custom_read(m, DSKBYTR), 0u);
    EXPECT_EQ(custom_read(m, DENISEID), 0xFFFFu);
    EXPECT_EQ(custom_read(m, COPJMP1), 0u);
    EXPECT_EQ(logged("collision detection is not emulated (CLXDAT read)"), 1);
    EXPECT_EQ(fixture_log.size(), 1u);  // DENISEID and COPJMP1 log nothing
}

TEST_F(CustomTest, PointerRegistersKeep21EvenBits) {
    custom_write(m, COP1LCH, 0xFFFF, 0);
    custom_write(m, COP1LCL, 0xFFFF, 0);
    EXPECT_EQ(m->copper.cop1lc, 0x1FFFFEu);
    custom_write(m, COP2LCH, 0x0007, 0);
    custom_write(m, COP2LCL, 0x1235, 0);
    EXPECT_EQ(m->copper.cop2lc, 0x071234u);
    custom_write(m, COP2LCH, 0x0001, 0);  // a new high word keeps the low one
    EXPECT_EQ(m->copper.cop2lc, 0x011234u);
    const uint32_t blit_regs[] = {0x048, 0x04C, 0x050, 0x054};  // C, B, A, D
    uint32_t* ptrs[] = {&m->blit.bltcpt, &m->blit.bltbpt, &m->blit.bltapt, &m->blit.bltdpt};
    for (int i = 0; i < 4; i++) {
        custom_write(m, blit_regs[i], 0x00F0 | uint32_t(i), 0);
        custom_write(m, blit_regs[i] + 2, 0x4001 + uint32_t(i) * 0x100, 0);
        EXPECT_EQ(*ptrs[i], uint32_t(0x10 | i) << 16 | ((0x4000 + uint32_t(i) * 0x100)));
    }
    custom_write(m, BLTCMOD, 0xFFFF, 0);
    custom_write(m, BLTDMOD, 0x0003, 0);
    EXPECT_EQ(m->blit.bltcmod, 0xFFFE);
    EXPECT_EQ(m->blit.bltdmod, 0x0002);
    custom_write(m, COPCON, 0x0002, 0);
    EXPECT_EQ(m->copper.danger, 1);
    custom_write(m, POTGO, 0xABCD, 0);
    EXPECT_EQ(m->paula.potgo, 0xABCD);
}

TEST_F(CustomTest, IgnoredAccessesLogOncePerRegister) {
    custom_read(m, BLTDDAT);
    custom_read(m, BLTDDAT);
    custom_write(m, SERDATR, 1, 0);
    custom_write(m, SERDATR, 1, 0);
    custom_write(m, VPOSW, 1, 0);
    custom_write(m, SERDAT, 1, 0);
    custom_write(m, JOYTEST, 1, 0);
    custom_write(m, 0x1FE, 1, 0);
    custom_write(m, COPINS, 1, 0);  // COPINS and CLXCON say nothing
    custom_write(m, CLXCON, 1, 0);
    EXPECT_EQ(logged("read of write-only custom register 0x000"), 1);
    EXPECT_EQ(logged("write to custom register 0x018 ignored"), 1);
    EXPECT_EQ(logged("beam position write 0x02A ignored"), 1);
    EXPECT_EQ(logged("serial port write 0x030 ignored"), 1);
    EXPECT_EQ(logged("JOYTEST write ignored"), 1);
    EXPECT_EQ(logged("write to custom register 0x1FE ignored"), 1);
    EXPECT_EQ(fixture_log.size(), 6u);
    // The keys are category OR offset: a read and a write of one register
    // are distinct.
    custom_write(m, BLTDDAT, 1, 0);
    EXPECT_EQ(logged("write to custom register 0x000 ignored"), 1);
}

}  // namespace
