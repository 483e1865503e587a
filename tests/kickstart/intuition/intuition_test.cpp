// intuition.library called natively on a booted machine: the screen and
// window records, the display rebuild with several screens, the IDCMP
// port and the single outstanding tick, what Close gives back, and every
// refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <functional>

#include "host/util/png.h"
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "tests/support/machine.h"

namespace {

// NS and NW are scratch addresses in chip RAM for the NewScreen and NewWindow records. They lie 64
// bytes apart, so the 32 bytes cleared for one cannot reach the other. VIEWLORD is the View
// embedded in IntuitionBase.
constexpr uint32_t NS = 0x70000, NW = 0x70040, IB = HLE_INTUITION_BASE, VIEWLORD = IB + 0x22;

// Calls go the way a program makes them: arguments are placed in the registers of c, then call
// takes the positive distance of the library vector, so 198 is OpenScreen at -198. The helpers
// build the records in emulated memory first.
struct Int : LibraryMachine {
    uint32_t call(uint32_t offset) { return lib_call(4, offset); }
    uint32_t open_screen(int left, int top, int width, int height, int depth, uint32_t type = 0xF) {
        // Clearing the whole record keeps fields from an earlier call, such as a title pointer,
        // from leaking into this one.
        for (uint32_t i = 0; i < 32; i++) hle_w8(m, NS + i, 0);
        const int words[] = {left, top, width, height, depth};
        // The five leading words are position, size and depth. A negative value is stored as its
        // low 16 bits, so -320 becomes 0xFEC0 and reads back as a signed word.
        for (uint32_t i = 0; i < 5; i++) hle_w16(m, NS + 2 * i, uint32_t(words[i]));
        hle_w8(m, NS + 11, 1);
        hle_w16(m, NS + 14, type);
        c.a[0] = NS;
        return call(198);
    }
    uint32_t open_window(uint32_t screen, int left, int top, int width, int height, uint32_t flags, uint32_t idcmp) {
        // The fields left at zero matter too: no gadgets, no title, no bitmap of its own and no
        // size limits.
        for (uint32_t i = 0; i < 48; i++) hle_w8(m, NW + i, 0);
        const int words[] = {left, top, width, height};
        for (uint32_t i = 0; i < 4; i++) hle_w16(m, NW + 2 * i, uint32_t(words[i]));
        hle_w32(m, NW + 10, idcmp);
        hle_w32(m, NW + 14, flags);
        hle_w32(m, NW + 30, screen);
        // The type word is CUSTOMSCREEN, which goes with the screen pointer at offset 30. Passing
        // screen 0 therefore asks for a custom screen without naming one.
        hle_w16(m, NW + 46, 0xF);
        c.a[0] = NW;
        return call(204);
    }
    // Messages queued on a port.
    int queued(uint32_t port) {
        int n = 0;
        // Walks an exec list from its head. The node whose successor is 0 is the list's own tail
        // marker, so it is not counted; on an empty list the head already points there and the
        // count is 0.
        for (uint32_t msg = hle_r32(m, port + 20); hle_r32(m, msg); msg = hle_r32(m, msg)) n++;
        return n;
    }
};

// Builds a new machine for each TEST_F. The plain TESTs below create Int objects themselves
// because they need one per table row.
struct Intuition : ::testing::Test, Int {};

TEST_F(Intuition, ScreenAndWindowRecordsAndTheirDisplay) {
    uint32_t s = open_screen(0, 0, 320, 256, 5);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_NE(s, 0u);
    // The log is taken right after the call, and the test looks for one exact line in it whatever
    // else was logged.
    auto log = take_log();
    EXPECT_NE(std::find(log.begin(), log.end(), "intuition: OpenScreen 320 x 256 x 5 at 0,0, type 0x000F, modes 0x0000"),
              log.end());
    EXPECT_EQ(hle_r32(m, IB + 0x3C), s);  // FirstScreen
    EXPECT_EQ(hle_r32(m, IB + 0x38), s);  // ActiveScreen
    EXPECT_EQ(hle_r16(m, s + 12), 320u);
    EXPECT_EQ(hle_r16(m, s + 14), 256u);
    EXPECT_EQ(hle_r16(m, s + 20), 0x1Fu);  // CUSTOMSCREEN | SHOWTITLE
    EXPECT_EQ(hle_r8(m, s + 331), 1u);     // BlockPen
    const uint32_t bm = s + 184, vp = s + 44;
    EXPECT_EQ(hle_r16(m, bm), 40u);
    EXPECT_EQ(hle_r16(m, bm + 2), 256u);
    EXPECT_EQ(hle_r8(m, bm + 5), 5u);
    // A plane is 40 * 256 = 10240 bytes. Its end may equal 0x80000, the first address past chip
    // RAM, hence the limit of 0x80001 with a strict comparison.
    for (uint32_t i = 0; i < 5; i++) EXPECT_LT(hle_r32(m, bm + 8 + 4 * i) + 10240, 0x80001u) << "plane " << i;
    EXPECT_EQ(hle_r16(m, vp + 24), 320u);
    EXPECT_EQ(hle_r16(m, vp + 26), 256u);
    EXPECT_EQ(hle_r32(m, hle_r32(m, vp + 36) + 4), bm);   // RasInfo BitMap
    EXPECT_EQ(hle_r16(m, hle_r32(m, vp + 4) + 2), 32u);   // ColorMap Count
    EXPECT_EQ(hle_r32(m, s + 84 + 4), bm);                 // RastPort BitMap
    EXPECT_EQ(hle_r32(m, VIEWLORD), vp);
    // From the ViewPort to its first copper instruction takes three reads: the ViewPort's copper
    // list record, the start pointer at offset 20 in it, and the instruction there. In 0x2A01FFFE
    // the top byte is the beam line, 0x2A = 42.
    uint32_t dsp = hle_r32(m, vp + 8);
    EXPECT_EQ(hle_r32(m, hle_r32(m, dsp + 20)), 0x2A01FFFEu) << "the ViewPort's list starts with a WAIT for line 42";
    uint32_t list = hle_r32(m, HLE_GFX_BASE + 50);
    EXPECT_EQ(list, hle_r32(m, hle_r32(m, VIEWLORD + 4) + 4)) << "LOFlist is ViewLord's merged list";
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE + 34), VIEWLORD);
    EXPECT_EQ(hle_r32(m, 0xC02E70), 0xC03A60u) << "intuition's handler is on input.device's chain";
    EXPECT_EQ(m->hle.input.open, 1);

    // Flags 0x1800 are BORDERLESS and ACTIVATE. Opening the window adds 0x2000, which is why
    // 0x3800 is expected below.
    uint32_t w = open_window(s, 0, 0, 320, 256, 0x1800, 0);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, s + 4), w);                  // FirstWindow
    EXPECT_EQ(hle_r32(m, IB + 0x34), w);              // ActiveWindow
    EXPECT_EQ(hle_r32(m, w + 24), 0x3800u);           // WINDOWACTIVE added
    EXPECT_EQ(hle_r32(m, w + 46), s);
    EXPECT_EQ(hle_r16(m, w + 112), 320u);             // GZZWidth
    EXPECT_EQ(hle_r32(m, w + 86), 0u) << "no IDCMP, no UserPort";
    // The window's RastPort and its layer point at each other, and the RastPort draws into the
    // screen's bitmap. The port at offset 90 exists even though no IDCMP was asked for.
    uint32_t rp = hle_r32(m, w + 50), layer = hle_r32(m, w + 124), port = hle_r32(m, w + 90);
    EXPECT_EQ(hle_r32(m, rp), layer);
    EXPECT_EQ(hle_r32(m, rp + 4), bm);
    // Ready to draw with, as InitRastPort leaves a RastPort.
    EXPECT_EQ(hle_r8(m, rp + 24), 0xFFu);    // Mask
    EXPECT_EQ(hle_r8(m, rp + 25), 0xFFu);    // FgPen
    EXPECT_EQ(hle_r8(m, rp + 28), 1u);       // JAM2
    EXPECT_EQ(hle_r16(m, rp + 34), 0xFFFFu); // LinePtrn
    EXPECT_EQ(hle_r32(m, layer + 12), rp);
    EXPECT_EQ(hle_r32(m, layer + 16), 0u);           // MinX, MinY
    // The layer's bounds are inclusive and two words are read as one long: 0x013F is 319 and
    // 0x00FF is 255.
    EXPECT_EQ(hle_r32(m, layer + 20), 0x013F00FFu);  // MaxX 319, MaxY 255
    EXPECT_EQ(hle_r32(m, layer + 40), w);
    EXPECT_EQ(hle_r8(m, port + 14), 2u);  // PA_IGNORE
    c.a[0] = w;
    EXPECT_EQ(call(300), vp);             // ViewPortAddress
    EXPECT_EQ(call(294), VIEWLORD);       // ViewAddress
    // A0 is loaded again because A0, A1, D0 and D1 are scratch registers that a library call may
    // change.
    c.a[0] = w;
    c.a[1] = 0x1000;
    c.d[0] = 16;
    c.d[1] = 16;
    c.d[2] = uint32_t(-1);
    c.d[3] = 0;
    call(270);  // SetPointer
    EXPECT_EQ(hle_r32(m, w + 74), 0x1000u);
    // Four byte fields read as one long: height 16, width 16, x offset -1 stored as 0xFF, y offset
    // 0.
    EXPECT_EQ(hle_r32(m, w + 78), 0x1010FF00u);
    c.a[0] = w;
    call(60);  // ClearPointer
    EXPECT_EQ(hle_r32(m, w + 74), 0u);
}

TEST_F(Intuition, ClosingGivesBackEverythingAndLeavesAnEmptyView) {
    // The free count is taken before anything opens and is the figure the last check must get back
    // to.
    uint32_t before = avail();
    uint32_t s = open_screen(0, 0, 320, 200, 3);
    // The IDCMP mask combines INTUITICKS (0x400000), RAWKEY (0x400), MOUSEMOVE (0x10) and
    // MOUSEBUTTONS (0x08). A nonzero mask is what gives the window a UserPort.
    uint32_t w = open_window(s, 10, 10, 100, 50, 0x1840, 0x400418);  // SIMPLE_REFRESH is accepted
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    uint32_t port = hle_r32(m, w + 86);
    ASSERT_NE(port, 0u);
    // Exec keeps signals 0 to 15 for the system, so one allocated for the port is 16 or higher.
    EXPECT_GE(hle_r8(m, port + 15), 16u) << "a signal of its own";
    EXPECT_EQ(hle_r32(m, port + 16), HLE_TASK);
    c.a[0] = s;
    call(66);
    EXPECT_STREQ(m->fatal_msg, "CloseScreen with windows still open");
    // The refusal is expected, so the fatal state is cleared by hand. Otherwise the later checks
    // on m->fatal would report this message instead of a new one.
    m->fatal = 0;
    m->fatal_msg[0] = 0;
    // The window goes first, since the screen refuses to close while it has one.
    c.a[0] = w;
    call(72);
    c.a[0] = s;
    EXPECT_EQ(call(66), 1u);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, IB + 0x3C), 0u);
    EXPECT_EQ(hle_r32(m, IB + 0x34), 0u);
    EXPECT_EQ(hle_r32(m, VIEWLORD), 0u);
    uint32_t cpr = hle_r32(m, VIEWLORD + 4);
    EXPECT_EQ(hle_r32(m, hle_r32(m, cpr + 4)), 0xFFFFFFFEu) << "only the end instruction is left";
    // ViewLord keeps its merged list; everything else came back.
    EXPECT_EQ(avail() + ((hle_r16(m, cpr + 8) * 4 + 7) & ~7u) + 16, before);
}

TEST_F(Intuition, ScreensStackFrontToBackAndCutTheOnesBehind) {
    uint32_t back = open_screen(0, 0, 320, 256, 2);
    uint32_t front = open_screen(0, 100, 320, 156, 3);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r16(m, back + 44 + 26), 97u) << "cut three lines above the front screen";
    EXPECT_EQ(hle_r32(m, VIEWLORD), back + 44) << "the chain runs from the backmost screen";
    EXPECT_EQ(hle_r32(m, back + 44), front + 44);
    c.a[0] = front;
    call(246);  // ScreenToBack: now the 256-line screen hides all of it
    EXPECT_EQ(hle_r32(m, IB + 0x3C), back);
    EXPECT_EQ(hle_r32(m, VIEWLORD), back + 44);
    EXPECT_EQ(hle_r16(m, back + 44 + 26), 256u);
    EXPECT_EQ(hle_r32(m, back + 44), 0u) << "the screen behind has no lines left";
    c.a[0] = front;
    // Raising it again must restore both the screen order and the cut height, which shows that the
    // full height was not lost.
    call(252);  // ScreenToFront
    EXPECT_EQ(hle_r32(m, IB + 0x3C), front);
    EXPECT_EQ(hle_r16(m, back + 44 + 26), 97u);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Intuition, TheDisplayShowsTheBackScreenDownToThreeLinesAboveTheFront) {
    uint32_t back = open_screen(0, 0, 320, 256, 1);
    uint32_t front = open_screen(0, 100, 320, 156, 1);
    auto colour = [&](uint32_t s, uint32_t n, uint32_t r, uint32_t g, uint32_t b) {
        c.a[0] = s + 44;
        c.d[0] = n;
        c.d[1] = r;
        c.d[2] = g;
        c.d[3] = b;
        call_vector(m, 1, 288);  // SetRGB4
    };
    // Both screens get filled with pen 1, so red marks the back screen and yellow the front one.
    // Blue and green are the backgrounds and show where bitplane data is absent.
    colour(back, 0, 0, 0, 15);
    colour(back, 1, 15, 0, 0);
    colour(front, 0, 0, 15, 0);
    colour(front, 1, 15, 15, 0);
    for (uint32_t s : {back, front}) {
        // The RastPort inside the screen record is used, so no window is needed to draw.
        c.a[1] = s + 84;
        c.d[0] = 1;
        call_vector(m, 1, 234);  // SetRast the screen's own RastPort
    }
    c.pc = 0x1564;              // back to the boot block's idle loop
    hle_w16(m, 0xDFF096, 0x8100);  // bitplane DMA, which the boot block's return turns on
    run_frames(m, 3);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    auto shown = [&](int line) { return m->frame[2 * (line - 25)][2 * (129 + 10 - 120)]; };
    EXPECT_EQ(shown(44), 0xFF0000u);
    EXPECT_EQ(shown(44 + 96), 0xFF0000u) << "the back screen's last line";
    EXPECT_NE(shown(44 + 97), 0xFF0000u) << "its planes end after 97 lines";
    EXPECT_NE(shown(44 + 99), 0xFFFF00u);
    EXPECT_EQ(shown(44 + 100), 0xFFFF00u) << "the front screen from its TopEdge on";
    // The front screen's last line: 100 + 156 - 1 = 255.
    EXPECT_EQ(shown(44 + 255), 0xFFFF00u);
    if (const char* dir = std::getenv("NUVARIS_SHOT_DIR")) {
        EXPECT_EQ(sdl_png_write((std::string(dir) + "/two_screens.png").c_str(), m, sdl_capture), 0);
    }
}

TEST_F(Intuition, AnUnrepliedTickIsTheOnlyOneInFlight) {
    uint32_t s = open_screen(0, 0, 320, 200, 2);
    // INTUITICKS is the only class requested, so each message counted below is a tick.
    uint32_t w = open_window(s, 0, 0, 320, 200, 0x1800, 0x400000);
    uint32_t port = hle_r32(m, w + 86), wport = hle_r32(m, w + 90);
    for (uint32_t f = 0; f < 30; f++) {
        // The vertical blank handler is called directly and no frame is run, so the test advances
        // the frame count itself. Thirty frames span several tick periods, yet one message may be
        // queued.
        m->frame_count = f;
        hle_int_vblank(m);
    }
    ASSERT_EQ(queued(port), 1);
    uint32_t msg = hle_r32(m, port + 20);
    EXPECT_EQ(hle_r8(m, msg + 8), 5u);         // NT_MESSAGE
    EXPECT_EQ(hle_r32(m, msg + 14), wport);    // ReplyPort
    // 52 is the size of an IntuiMessage, which the message header has to carry.
    EXPECT_EQ(hle_r16(m, msg + 18), 52u);
    EXPECT_EQ(hle_r32(m, msg + 20), 0x400000u);
    EXPECT_EQ(hle_r32(m, msg + 44), w);
    // Replied, it is freed at the next tick and a new one goes out.
    c.a[0] = port;
    // The message must leave the UserPort before it is replied to: ReplyMsg links the same node
    // into the window's reply port, and a node can be on only one list.
    call_vector(m, 0, 372);  // GetMsg
    c.a[1] = msg;
    call_vector(m, 0, 378);  // ReplyMsg
    EXPECT_EQ(queued(wport), 1);
    m->frame_count = 30;
    hle_int_vblank(m);
    // The reply port is emptied by the handler and not by the program, which is how the runtime
    // learns that the next tick may go out.
    EXPECT_EQ(queued(wport), 0);
    EXPECT_EQ(queued(port), 1);
    // ModifyIDCMP(0) with the tick still queued is refused.
    c.a[0] = w;
    c.d[0] = 0;
    call(150);
    EXPECT_STREQ(m->fatal_msg, "ModifyIDCMP(0) with messages still queued");
}

TEST_F(Intuition, TheInputHandlerSendsOnlyWhatTheWindowAsksFor) {
    uint32_t s = open_screen(0, 0, 320, 200, 2);
    uint32_t w = open_window(s, 10, 20, 100, 50, 0x1800, 0x18);  // MOUSEMOVE and MOUSEBUTTONS, no REPORTMOUSE
    uint32_t port = hle_r32(m, w + 86);
    // Three events: a move far right and down, a left press far left, a key.
    constexpr uint32_t EV = 0x72000;
    // Each row is class, code, qualifier, x and y, where class 2 is the mouse and class 1 a raw
    // key. The coordinates are relative movements.
    const uint32_t events[3][5] = {{2, 0xFF, 0x8000, 500, 500}, {2, 0x68, 0xC000, uint32_t(-1000), 0}, {1, 0x20, 0, 0, 0}};
    for (uint32_t i = 0; i < 3; i++) {
        uint32_t e = EV + 22 * i;
        // Input events are 22 bytes and linked by their first long. The third one gets 0, which
        // ends the chain.
        hle_w32(m, e, i < 2 ? e + 22 : 0);
        hle_w8(m, e + 4, events[i][0]);
        hle_w16(m, e + 6, events[i][1]);
        hle_w16(m, e + 8, events[i][2]);
        hle_w16(m, e + 10, events[i][3]);
        hle_w16(m, e + 12, events[i][4]);
    }
    c.a[0] = EV;
    // Called as input.device would call a handler: the event chain goes in through A0 and the
    // chain to pass on comes back in D0.
    hle_int_input(m);
    EXPECT_EQ(c.d[0], EV) << "the events go on down the chain";
    // The first move is stopped at 319,199. The second goes 1000 left with no vertical movement,
    // so x ends at 0 and y stays at 199.
    EXPECT_EQ(hle_r16(m, s + 18), 0u);     // screen MouseX: clamped at the left edge
    EXPECT_EQ(hle_r16(m, s + 16), 199u);   // MouseY: at the bottom
    ASSERT_EQ(queued(port), 1) << "the move needs REPORTMOUSE, the key RAWKEY";
    uint32_t msg = hle_r32(m, port + 20);
    EXPECT_EQ(hle_r32(m, msg + 20), 0x08u);
    EXPECT_EQ(hle_r16(m, msg + 24), 0x68u);
    EXPECT_EQ(hle_r16(m, msg + 26), 0xC000u);
    // Message coordinates are relative to the window at 10,20 and may be negative: 0 - 10 = -10
    // and 199 - 20 = 179.
    EXPECT_EQ(int16_t(hle_r16(m, msg + 32)), -10);
    EXPECT_EQ(int16_t(hle_r16(m, msg + 34)), 179);
    // With REPORTMOUSE the move is reported too.
    hle_w32(m, w + 24, hle_r32(m, w + 24) | 0x200);
    hle_w32(m, EV, 0);
    c.a[0] = EV;
    hle_int_input(m);
    EXPECT_EQ(queued(port), 2);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST_F(Intuition, RememberKeysFreeTheirBlocksOrOnlyTheirNodes) {
    constexpr uint32_t KEY = 0x72100;
    hle_w32(m, KEY, 0);
    uint32_t before = avail();
    // AllocRemember takes the address of the key, not its value, because it puts each new node at
    // the head of the list stored there.
    auto remember = [&](uint32_t size) {
        c.a[0] = KEY;
        c.d[0] = size;
        c.d[1] = 0x10002;  // MEMF_CHIP | MEMF_CLEAR
        return call(396);
    };
    uint32_t a = remember(100), b = remember(2000);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_LT(b, 0x80000u);
    uint32_t node = hle_r32(m, KEY);
    EXPECT_EQ(hle_r32(m, node + 8), b) << "the newest block heads the list";
    EXPECT_EQ(hle_r32(m, node + 4), 2000u);
    // Besides the 0 result, the key must not change: a node linked in for a failed block would
    // later make FreeRemember release memory that was not allocated.
    EXPECT_EQ(remember(0x7FFFFFFF), 0u) << "a block that cannot be had leaves the key as it was";
    EXPECT_EQ(hle_r32(m, KEY), node);
    c.a[0] = KEY;
    c.d[0] = 0;
    call(408);  // FreeRemember(key, FALSE): the blocks stay the game's
    EXPECT_EQ(hle_r32(m, KEY), 0u);
    // The nodes are back but the two blocks are not: 100 bytes occupy 104 after rounding to 8, and
    // 2000 is already a multiple of 8.
    EXPECT_EQ(avail(), before - 104 - 2000);
    remember(64);
    c.a[0] = KEY;
    // With a nonzero flag both the block and its node are freed, so the count returns to the value
    // before this allocation.
    c.d[0] = 1;
    call(408);
    EXPECT_EQ(avail(), before - 104 - 2000);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

// The first bitplane pointer a ViewPort's own copper list loads.
uint32_t first_plane(Machine* m, uint32_t vp) {
    uint32_t list = hle_r32(m, hle_r32(m, vp + 8) + 20), hi = 0, lo = 0;
    for (uint32_t i = 0; i < 200; i++) {
        // A copper MOVE has the register in its high word and the data in its low word. 0x0E0 and
        // 0x0E2 take the two halves of the first plane's address, so 0x0001 and 0x2000 give
        // 0x12000.
        uint32_t ins = hle_r32(m, list + 4 * i);
        if (ins >> 16 == 0x0E0) hi = ins & 0xFFFF;
        if (ins >> 16 == 0x0E2) lo = ins & 0xFFFF;
    }
    return hi << 16 | lo;
}

// The small calls, each on a 320 x 200 screen S at the top with its
// ViewPort VP: what they answer and what they change.
TEST(IntuitionCalls, SmallCallsAnswerAndChangeWhatTheyShould) {
    // setup prepares registers or state after the screen is open, offset names the call, and check
    // reads the result. D0 can be checked there because no other library call comes between.
    struct Case {
        const char* name;
        std::function<void(Int&, uint32_t s)> setup;
        uint32_t offset;
        std::function<void(Int&, uint32_t s)> check;
    };
    const Case cases[] = {
        {"CloseWorkBench while the boot CLI runs", [](Int& t, uint32_t) { t.m->hle.dos.workbench = 1; }, 78,
         [](Int& t, uint32_t) {
             EXPECT_EQ(t.c.d[0], 0u);
             EXPECT_EQ(t.m->hle.dos.workbench, 1);
         }},
        {"CloseWorkBench once the boot CLI has ended",
         [](Int& t, uint32_t) { t.m->hle.dos.workbench = t.m->hle.dos.cli_ended = 1; }, 78,
         [](Int& t, uint32_t) {
             // Success needs both flags: the Workbench open and the boot CLI ended. The call
             // clears the first, so a repeat answers 0.
             EXPECT_EQ(t.c.d[0], 1u);
             EXPECT_EQ(t.m->hle.dos.workbench, 0);
             EXPECT_EQ(t.call(78), 0u) << "a second time: already closed";
         }},
        {"CloseWorkBench with no Workbench open", [](Int& t, uint32_t) { t.m->hle.dos.cli_ended = 1; }, 78,
         [](Int& t, uint32_t) { EXPECT_EQ(t.c.d[0], 0u); }},
        {"CurrentTime: dos's clock as seconds and micros",
         [](Int& t, uint32_t) {
             // The clock counts 50 frames a second: 123 whole seconds and 7 frames over, which are
             // 7 * 20000 = 140000 microseconds. Setting clock_frame to the present frame means no
             // further time has passed.
             t.m->hle.dos.clock_base = 123 * 50 + 7;
             t.m->hle.dos.clock_frame = t.m->frame_count;
             t.c.a[0] = 0x71000;
             t.c.a[1] = 0x71004;
         },
         84,
         [](Int& t, uint32_t) {
             EXPECT_EQ(hle_r32(t.m, 0x71000), 123u);
             EXPECT_EQ(hle_r32(t.m, 0x71004), 140000u);
         }},
        {"ShowTitle off clears SHOWTITLE alone", [](Int& t, uint32_t s) { t.c.a[0] = s; t.c.d[0] = 0; }, 282,
         [](Int& t, uint32_t s) { EXPECT_EQ(hle_r16(t.m, s + 20), 0x0Fu); }},
        {"ShowTitle on sets it again",
         [](Int& t, uint32_t s) {
             hle_w16(t.m, s + 20, 0x0F);
             t.c.a[0] = s;
             t.c.d[0] = 1;
         },
         282, [](Int& t, uint32_t s) { EXPECT_EQ(hle_r16(t.m, s + 20), 0x1Fu); }},
        {"MakeScreen rebuilds the screen's copper list from its RasInfo",
         [](Int& t, uint32_t s) {
             // Only the RasInfo is changed, so nothing moves until the copper list is rebuilt. Ten
             // rows of 40 bytes put the first plane pointer 400 bytes further on.
             hle_w16(t.m, hle_r32(t.m, s + 44 + 36) + 10, 10);  // RyOffset: ten rows down
             t.c.a[0] = s;
         },
         378,
         [](Int& t, uint32_t s) { EXPECT_EQ(first_plane(t.m, s + 44), hle_r32(t.m, s + 184 + 8) + 10 * 40); }},
        {"RemakeDisplay moves the ViewPort to the screen's TopEdge",
         [](Int& t, uint32_t s) { hle_w16(t.m, s + 10, 40); }, 384,
         [](Int& t, uint32_t s) {
             // Display lines start at 42 for a screen at the top, so TopEdge 40 gives 42 + 40 =
             // 82, which is 0x52 in the WAIT. The next case does the same with 60: 102 is 0x66.
             EXPECT_EQ(hle_r16(t.m, s + 44 + 30), 40u);
             EXPECT_EQ(hle_r32(t.m, hle_r32(t.m, hle_r32(t.m, s + 44 + 8) + 20)), 0x5201FFFEu) << "WAIT for line 82";
         }},
        {"RethinkDisplay likewise", [](Int& t, uint32_t s) { hle_w16(t.m, s + 10, 60); }, 390,
         [](Int& t, uint32_t s) {
             EXPECT_EQ(hle_r16(t.m, s + 44 + 30), 60u);
             EXPECT_EQ(hle_r32(t.m, hle_r32(t.m, hle_r32(t.m, s + 44 + 8) + 20)), 0x6601FFFEu) << "WAIT for line 102";
         }},
        {"LockIBase answers 0", [](Int& t, uint32_t) { t.c.d[0] = 0x1234; }, 414,
         [](Int& t, uint32_t) { EXPECT_EQ(t.c.d[0], 0u); }},
        {"UnlockIBase does nothing", [](Int& t, uint32_t) { t.c.a[0] = 0; }, 420, [](Int&, uint32_t) {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A machine per case keeps one case's changes to flags, clock or screen position out of
        // the next.
        Int t;
        uint32_t s = t.open_screen(0, 0, 320, 200, 2);
        ASSERT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
        k.setup(t, s);
        t.call(k.offset);
        ASSERT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
        k.check(t, s);
    }
}

TEST(IntuitionRefusals, WhatCannotBeOpenedStopsTheRunWithItsMessage) {
    // Each case makes the call that must be refused; a screen it needs first is opened in the same
    // function.
    struct Case {
        std::function<void(Int*)> call;
        const char* message;
    };
    const Case cases[] = {
        {[](Int* t) { t->open_screen(0, 0, 0, 256, 5); }, "OpenScreen: a 0 x 256 screen of depth 5 is not implemented"},
        {[](Int* t) { t->open_screen(0, 0, 320, 0, 5); }, "OpenScreen: a 320 x 0 screen of depth 5 is not implemented"},
        {[](Int* t) { t->open_screen(0, 0, -320, 256, 5); }, "OpenScreen: a -320 x 256 screen of depth 5 is not implemented"},
        {[](Int* t) { t->open_screen(0, 0, 320, 256, 7); }, "OpenScreen: a 320 x 256 screen of depth 7 is not implemented"},
        {[](Int* t) { t->open_screen(0, 0, 320, 256, 2, 1); },
         "OpenScreen: screen type 0x0001 is not implemented (only CUSTOMSCREEN)"},
        {[](Int* t) {
             // The record is filled in here because open_screen zeroes the title pointer at offset
             // 20.
             hle_string(t->m, 0x71000, "Title");
             hle_w16(t->m, NS + 14, 0xF);
             hle_w32(t->m, NS + 20, 0x71000);
             t->c.a[0] = NS;
             t->call(198);
         },
         "OpenScreen: a screen title needs Kickstart's ROM font (topaz), which this runtime does not have"},
        {[](Int* t) { t->open_window(t->open_screen(0, 0, 320, 256, 2), 0, 0, 100, 100, 0x0802, 0); },
         "OpenWindow: borders, a title or gadgets (flags 0x00000802) are not implemented; they need Kickstart's ROM font "
         "(topaz)"},
        {[](Int* t) { t->open_window(t->open_screen(0, 0, 320, 256, 2), 0, 0, 100, 100, 0x0000, 0); },
         "OpenWindow: borders, a title or gadgets (flags 0x00000000) are not implemented; they need Kickstart's ROM font "
         "(topaz)"},
        {[](Int* t) { t->open_window(t->open_screen(0, 0, 320, 256, 2), 0, 0, 100, 100, 0x0880, 0); },
         "OpenWindow: a SUPER_BITMAP window is not implemented"},
        {[](Int* t) { t->open_window(t->open_screen(0, 0, 320, 256, 2), 250, 0, 100, 100, 0x0800, 0); },
         "OpenWindow: a 100 x 100 window at 250,0 does not fit its screen"},
        {[](Int* t) { t->open_window(0, 0, 0, 100, 100, 0x0800, 0); },
         "OpenWindow: only windows on a custom screen are implemented"},
        {[](Int* t) {
             // The two windows lie side by side and both fit the screen, so the second is refused
             // for being second and not for its place.
             uint32_t s = t->open_screen(0, 0, 320, 256, 2);
             t->open_window(s, 0, 0, 100, 100, 0x0800, 0);
             t->open_window(s, 100, 0, 100, 100, 0x0800, 0);
         },
         "OpenWindow: a second window on one screen is not implemented"},
        {[](Int* t) { t->call(210); },
         "OpenWorkBench: the Workbench screen needs Kickstart's ROM font (topaz), which this runtime does not have"},
        {[](Int* t) { t->c.a[0] = 0x71000; t->call(66); }, "CloseScreen(0x071000): not an open screen"},
    };
    for (const Case& k : cases) {
        // A refusal leaves its message in the machine, so each case needs a new one for the text
        // compared to be its own.
        Int t;
        k.call(&t);
        EXPECT_STREQ(t.m->fatal_msg, k.message);
        // A refused call must also leave 0 in D0, the answer a program reads as failure.
        EXPECT_EQ(t.c.d[0], 0u) << k.message;
    }
}

}  // namespace
