| Dual playfield: playfield 1 (planes 1, 3, 5) is diagonal stripes in
| colours 1-7 with a checkerboard of 32-pixel holes; playfield 2 (planes 2,
| 4, 6) is bands of 16 lines in colours 9-15 (8 where the band is 0), with
| a hole every 64 pixels. From line 0x6C the copper swaps which playfield
| is in front (PF2PRI). Sprites 0, 4 and 6 (pairs 0, 2 and 3) cross both
| playfields from line 0x50 to 0x8F; sprite 6 sits where both have holes
| down to line 0x6B.
        .include "screen.i"

pixel:
        move.w  %d1,%d3                 | playfield 1
        lsr.w   #5,%d3
        move.w  %d2,%d0
        lsr.w   #5,%d0
        add.w   %d0,%d3
        moveq   #0,%d0
        btst    #0,%d3
        bne.s   1f                      | a hole
        move.w  %d1,%d3
        add.w   %d2,%d3
        lsr.w   #3,%d3
        and.w   #7,%d3
        move.b  spread(%pc,%d3.w),%d0
1:      move.w  %d1,%d3                 | playfield 2
        lsr.w   #4,%d3
        and.w   #3,%d3
        beq.s   2f                      | a hole
        move.w  %d2,%d3
        lsr.w   #4,%d3
        and.w   #7,%d3
        move.b  spread(%pc,%d3.w),%d3
        add.b   %d3,%d3
        or.b    %d3,%d0
2:      rts
spread: .byte   0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15
        .even

extra:
        move.l  #0x6c07fffe,(%a0)+      | from line 0x6C the other playfield in front
        move.w  #0x104,(%a0)+
        move.w  PARAMS+0x04.w,%d0
        eor.w   #0x40,%d0
        move.w  %d0,(%a0)+
        rts

palette:
        .word   0x123, 0xf00, 0xf80, 0xff0, 0x8f0, 0x0f0, 0x0f8, 0x0ff
        .word   0x224, 0x008, 0x408, 0x808, 0x804, 0x800, 0x840, 0x880
        .word   0x000, 0xfff, 0x000, 0xccc, 0x000, 0x000, 0x000, 0x000
        .word   0x000, 0xf0f, 0x000, 0x90f, 0x000, 0x0af, 0x000, 0x05a

sprites:
        .word   s0-sprites, none-sprites, none-sprites, none-sprites
        .word   s4-sprites, none-sprites, s6-sprites, none-sprites
none:   .word   0, 0
s0:     .word   0x505a, 0x9000          | h 180
        .rept   0x40
        .word   0xffff, 0x0ff0
        .endr
        .word   0, 0
s4:     .word   0x5082, 0x9000          | h 260
        .rept   0x40
        .word   0xffff, 0x0ff0
        .endr
        .word   0, 0
s6:     .word   0x50c5, 0x9001          | h 395
        .rept   0x40
        .word   0xffff, 0x0ff0
        .endr
        .word   0, 0
