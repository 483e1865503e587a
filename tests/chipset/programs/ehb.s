| Extra half-bright: six planes without HAM or dual playfield. Columns of
| 8 pixels in colours 0-31, and every other band of 16 lines sets plane 6,
| showing the same columns at half brightness (indices 32-63).
        .include "screen.i"

pixel:
        move.w  %d1,%d0
        lsr.w   #3,%d0
        and.w   #31,%d0
        btst    #4,%d2
        beq.s   1f
        or.w    #32,%d0
1:      rts

extra:
        rts

palette:
        .word   0x000, 0xfff, 0xf00, 0x0f0, 0x00f, 0xff0, 0x0ff, 0xf0f
        .word   0xf80, 0x8f0, 0x0f8, 0x08f, 0x80f, 0xf08, 0xeee, 0xddd
        .word   0xccc, 0xbbb, 0xaaa, 0x999, 0x888, 0x777, 0x666, 0x555
        .word   0x444, 0x333, 0x222, 0x111, 0xfc3, 0x3cf, 0xc3f, 0x135

sprites:
        .word   none-sprites, none-sprites, none-sprites, none-sprites
        .word   none-sprites, none-sprites, none-sprites, none-sprites
none:   .word   0, 0
