| Hold-and-modify, by x mod 64: 0-15 change only blue (from x + y), so the
| colour held from the left (the border colour at a line's start) shows
| through; 16-31 and 36-55 change red (from x), green (from y) and blue in
| turn; 32-35 are colour 0, where sprite 2, behind the playfield, shows;
| 56 takes a palette colour (from y); 57-63 change blue again. Sprite 0 is
| in front. The copper changes COLOR10 in line 0x80 inside a run of blue
| changes that follows a pixel in colour 10.
        .include "screen.i"

pixel:
        tst.w   %d1
        bne.s   1f
        moveq   #0,%d7                  | each line's cycle begins with red
1:      move.w  %d1,%d3
        and.w   #63,%d3
        cmp.w   #16,%d3
        blo.s   blue
        cmp.w   #57,%d3
        bhs.s   blue
        cmp.w   #56,%d3
        beq.s   set
        cmp.w   #32,%d3
        blo.s   cycle
        cmp.w   #36,%d3
        bhs.s   cycle
        moveq   #0,%d0
        rts
set:    move.w  %d2,%d0
        lsr.w   #3,%d0
        and.w   #15,%d0
        rts
cycle:  move.w  %d7,%d3
        addq.w  #1,%d7
        cmp.w   #3,%d7
        bne.s   2f
        moveq   #0,%d7
2:      tst.w   %d3
        bne.s   3f
        move.w  %d1,%d0                 | red
        lsr.w   #4,%d0
        and.w   #15,%d0
        or.w    #0x20,%d0
        rts
3:      subq.w  #1,%d3
        bne.s   blue
        move.w  %d2,%d0                 | green
        lsr.w   #3,%d0
        and.w   #15,%d0
        or.w    #0x30,%d0
        rts
blue:   move.w  %d1,%d0
        add.w   %d2,%d0
        lsr.w   #3,%d0
        and.w   #15,%d0
        or.w    #0x10,%d0
        rts

extra:
        move.l  #0x807dfffe,(%a0)+      | wait for line 0x80, colour clock 0x7C
        cop     0x194, #0x0f0f
        rts

palette:
        .word   0x246, 0xf00, 0x0f0, 0x00f, 0xff0, 0x0ff, 0xf0f, 0xfff
        .word   0x800, 0x080, 0x008, 0x880, 0x088, 0x808, 0x888, 0x444
        .word   0x000, 0xfa0, 0x5a5, 0x0af, 0x000, 0x000, 0x000, 0xf5f
        .word   0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000

sprites:
        .word   front-sprites, none-sprites, behind-sprites, none-sprites
        .word   none-sprites, none-sprites, none-sprites, none-sprites
none:   .word   0, 0
front:  .word   0x4072, 0x6000          | lines 0x40-0x5F, h 228
        .rept   0x20
        .word   0xffff, 0x00ff
        .endr
        .word   0, 0
behind: .word   0x484e, 0x6800          | lines 0x48-0x67, h 156
        .rept   0x20
        .word   0xffff, 0xffff
        .endr
        .word   0, 0
