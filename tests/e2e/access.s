| A boot block for the headless ACCESS lines: three reads through the boot
| request in the first frame, a wait of about 25 frames without touching
| the disk, two more reads, and then an idle loop that touches nothing.
    .include "amiga.i"

    .equ    LVODoIO, -456

    .text
    .ascii  "DOS"
    .byte   0
    .long   0
    .long   880

boot:
    movea.l %a1,%a2                 | the boot I/O request
    moveq   #2,%d6
    bsr.s   reads
    move.l  #200000,%d7             | 18 cycles a round: about 25 frames
1:  subq.l  #1,%d7
    bne.s   1b
    moveq   #1,%d6
    bsr.s   reads
idle:
    bra.s   idle

| D6 + 1 reads of the first sector to 0x40000.
reads:
    movea.l %a2,%a1
    move.w  #2,28(%a1)              | CMD_READ
    move.l  #512,36(%a1)
    move.l  #0x40000,40(%a1)
    clr.l   44(%a1)
    jsr     LVODoIO(%a6)
    dbra    %d6,reads
    rts
