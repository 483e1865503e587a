| The shared half of the display-mode programs: draws a picture pixel by
| pixel into six bitplanes with the program's `pixel` routine, then builds a
| copper list that shows it and starts the display. The test sets the
| screen at 0x100 before the program runs:
|   0x100 BPLCON0, 0x102 BPLCON1, 0x104 BPLCON2, 0x106 DDFSTRT,
|   0x108 DDFSTOP, 0x10A width in pixels (the fetched words x 16), 0x10C lines.
| The program writes 0x600D to 0x110 once the display runs. The planes lie
| at 0x10000 + k x 0x5000, rows without gaps (modulo 0); the window is
| 0x2C81-0xACC1 (lines 0x2C-0xAB). The program gives:
|   pixel:   d1 = x, d2 = y -> d0 = the six plane bits; may use d3, d6, d7
|            (kept from call to call), a6
|   palette: 32 colour words
|   sprites: 8 words, each the offset of a sprite's list from `sprites`
|   extra:   appends copper words at (a0)+ before the list's end
        .equ    CUSTOM, 0xdff000
        .equ    PARAMS, 0x100
        .equ    DONE, 0x110
        .equ    COPLIST, 0x3000
        .equ    PLANES, 0x10000
        .equ    PLANE_STRIDE, 0x5000

        .macro  plotbit k, areg
        btst    #\k,%d0
        beq.s   1f
        bset    %d5,0(\areg,%d4.w)
1:
        .endm

        .macro  cop reg, value
        move.w  #\reg,(%a0)+
        move.w  \value,(%a0)+
        .endm

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     CUSTOM,%a6
        move.w  #0x7fff,0x9a(%a6)
        move.w  #0x7fff,0x96(%a6)
        bsr     plot
        bsr     show
forever:
        bra.s   forever

plot:
        lea     PLANES,%a0
        lea     PLANE_STRIDE(%a0),%a1
        lea     PLANE_STRIDE(%a1),%a2
        lea     PLANE_STRIDE(%a2),%a3
        lea     PLANE_STRIDE(%a3),%a4
        lea     PLANE_STRIDE(%a4),%a5
        moveq   #0,%d2
row:
        moveq   #0,%d1
column:
        bsr     pixel
        move.w  %d1,%d4
        lsr.w   #3,%d4
        move.w  %d1,%d5
        not.w   %d5                     | bit 7 - (x and 7) of the byte
        plotbit 0, %a0
        plotbit 1, %a1
        plotbit 2, %a2
        plotbit 3, %a3
        plotbit 4, %a4
        plotbit 5, %a5
        addq.w  #1,%d1
        cmp.w   PARAMS+0x0a.w,%d1
        blo.s   column
        move.w  PARAMS+0x0a.w,%d4
        lsr.w   #3,%d4
        adda.w  %d4,%a0
        adda.w  %d4,%a1
        adda.w  %d4,%a2
        adda.w  %d4,%a3
        adda.w  %d4,%a4
        adda.w  %d4,%a5
        addq.w  #1,%d2
        cmp.w   PARAMS+0x0c.w,%d2
        blo.s   row
        rts

show:
        lea     CUSTOM,%a6
        lea     COPLIST,%a0
        cop     0x08e, #0x2c81
        cop     0x090, #0xacc1
        cop     0x092, PARAMS+0x06.w
        cop     0x094, PARAMS+0x08.w
        cop     0x100, PARAMS+0x00.w
        cop     0x102, PARAMS+0x02.w
        cop     0x104, PARAMS+0x04.w
        cop     0x108, #0
        cop     0x10a, #0
        move.l  #PLANES,%d0
        move.w  #0x0e0,%d1
        moveq   #5,%d2
1:      move.w  %d1,(%a0)+              | BPLxPTH, BPLxPTL
        swap    %d0
        move.w  %d0,(%a0)+
        addq.w  #2,%d1
        move.w  %d1,(%a0)+
        swap    %d0
        move.w  %d0,(%a0)+
        addq.w  #2,%d1
        add.l   #PLANE_STRIDE,%d0
        dbra    %d2,1b
        lea     sprites(%pc),%a1
        movea.l %a1,%a2
        move.w  #0x120,%d1
        moveq   #7,%d2
2:      move.w  (%a1)+,%d0              | SPRxPTH, SPRxPTL
        ext.l   %d0
        add.l   %a2,%d0
        move.w  %d1,(%a0)+
        swap    %d0
        move.w  %d0,(%a0)+
        addq.w  #2,%d1
        move.w  %d1,(%a0)+
        swap    %d0
        move.w  %d0,(%a0)+
        addq.w  #2,%d1
        dbra    %d2,2b
        lea     palette(%pc),%a1
        move.w  #0x180,%d1
        moveq   #31,%d2
3:      move.w  %d1,(%a0)+
        move.w  (%a1)+,(%a0)+
        addq.w  #2,%d1
        dbra    %d2,3b
        bsr     extra
        move.l  #0xfffffffe,(%a0)+
        move.l  #COPLIST,0x80(%a6)
        move.w  %d0,0x88(%a6)
        move.w  #0x83a0,0x96(%a6)       | master, bitplanes, copper, sprites
        move.w  #0x600d,DONE.w
        rts
