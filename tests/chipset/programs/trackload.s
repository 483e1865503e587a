| A hardware trackloader: starts DF0's motor, waits for /RDY, seeks track 0
| by /TK0, steps to cylinder 2 and reads the upper head (track 5) by disk
| DMA, decodes its 11 sectors to 0x30000 checking both checksums of each,
| then steps once more and reads track 6 to 0x38000 the same way, and stops
| the motor. Results at 0x400: errors (word), tracks decoded (word),
| sectors seen on each track (two words), done (word).
        .equ    CUSTOM, 0xdff000
        .equ    CIAAPRA, 0xbfe001
        .equ    CIABPRB, 0xbfd100
        .equ    CIABDDRB, 0xbfd300
        .equ    BUF, 0x20000
        .equ    WORDS, 0x1900
        .equ    ERRORS, 0x400
        .equ    TRACKS, 0x402
        .equ    SEEN, 0x404
        .equ    DONE, 0x408

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     CUSTOM,%a6
        move.w  #0x7fff,0x9a(%a6)
        move.w  #0x7fff,0x9c(%a6)
        move.w  #0x8210,0x96(%a6)       | master and disk DMA
        move.w  #0x7f00,0x9e(%a6)
        move.w  #0x9500,0x9e(%a6)       | precompensation, WORDSYNC, FAST
        move.w  #0x4489,0x7e(%a6)
        clr.l   ERRORS.w
        clr.l   SEEN.w
        clr.w   DONE.w
        move.b  #0xff,CIABPRB
        move.b  #0xff,CIABDDRB
        bclr    #7,CIABPRB              | /MTR low, then select DF0: motor on
        bclr    #3,CIABPRB
ready:  btst    #5,CIAAPRA
        bne     ready
        bset    #1,CIABPRB              | outwards
seek0:  btst    #4,CIAAPRA
        beq     at0
        bsr     step
        bra     seek0
at0:    bclr    #1,CIABPRB              | inwards
        bsr     step
        bsr     step
        bclr    #2,CIABPRB              | upper head: track 5
        lea     0x30000,%a2
        lea     SEEN.w,%a5
        moveq   #5,%d7
        bsr     readtrack
        move.l  #5000,%d0               | let the disk turn on
1:      subq.l  #1,%d0
        bne     1b
        bsr     step
        bset    #2,CIABPRB              | lower head: track 6
        lea     0x38000,%a2
        lea     SEEN+2.w,%a5
        moveq   #6,%d7
        bsr     readtrack
        bset    #3,CIABPRB              | deselect, /MTR high, select: motor off
        bset    #7,CIABPRB
        bclr    #3,CIABPRB
        bset    #3,CIABPRB
        move.w  #1,DONE.w
2:      bra     2b

step:   bclr    #0,CIABPRB
        bset    #0,CIABPRB
        rts

| a2: where the sectors go, a5: the track's seen mask, d7: the track number
readtrack:
        move.l  #BUF,0x20(%a6)          | DSKPTH and DSKPTL
        move.w  #0x0002,0x9c(%a6)       | clear DSKBLK
        move.w  #0x4000,0x24(%a6)
        move.w  #0x8000+WORDS,0x24(%a6)
        move.w  #0x8000+WORDS,0x24(%a6)
wait:   btst    #1,0x1f(%a6)            | INTREQR: DSKBLK
        beq     wait
        move.w  #0x4000,0x24(%a6)
        lea     BUF,%a0
        lea     BUF+2*WORDS-1088,%a1    | a whole sector must fit before this
        move.l  #0x55555555,%d5
        moveq   #0,%d6
        moveq   #10,%d4
sector: cmp.w   #0x4489,(%a0)           | skip the rest of the sync words
        bne     header
        addq.l  #2,%a0
        bra     sector
header: move.l  (%a0),%d0
        move.l  4(%a0),%d1
        and.l   %d5,%d0
        and.l   %d5,%d1
        add.l   %d0,%d0
        or.l    %d1,%d0                 | 0xFF, track, sector, sectors to the gap
        move.l  %d0,%d1
        swap    %d1
        cmp.b   %d7,%d1
        beq     1f
        addq.w  #1,ERRORS.w
1:      lsr.w   #8,%d0
        cmp.w   #11,%d0
        bhs     fail
        bset    %d0,%d6
        move.w  %d0,%d3
        mulu    #512,%d3
        lea     (%a2,%d3.l),%a3
        moveq   #0,%d1                  | header checksum: info and label
        moveq   #9,%d2
        move.l  %a0,%a4
2:      move.l  (%a4)+,%d0
        eor.l   %d0,%d1
        dbf     %d2,2b
        and.l   %d5,%d1
        bsr     getlong
        cmp.l   %d0,%d1
        beq     3f
        addq.w  #1,ERRORS.w
3:      lea     56(%a0),%a4
        moveq   #0,%d1                  | data checksum
        move.w  #127,%d2
4:      move.l  (%a4),%d0
        eor.l   %d0,%d1
        and.l   %d5,%d0
        add.l   %d0,%d0
        move.l  512(%a4),%d3
        eor.l   %d3,%d1
        and.l   %d5,%d3
        or.l    %d3,%d0
        move.l  %d0,(%a3)+
        addq.l  #4,%a4
        dbf     %d2,4b
        and.l   %d5,%d1
        lea     48(%a0),%a4
        bsr     getlong
        cmp.l   %d0,%d1
        beq     5f
        addq.w  #1,ERRORS.w
5:      lea     1080(%a0),%a0
        subq.w  #1,%d4
        bmi     done
find:   cmp.l   %a1,%a0
        bhs     fail
        cmp.w   #0x4489,(%a0)+
        bne     find
        bra     sector
fail:   add.w   #0x100,ERRORS.w
done:   move.w  %d6,(%a5)
        addq.w  #1,TRACKS.w
        rts

| d0 = the long stored odd then even at (a4)
getlong:
        move.l  (%a4),%d0
        move.l  4(%a4),%d3
        and.l   %d5,%d0
        and.l   %d5,%d3
        add.l   %d0,%d0
        or.l    %d3,%d0
        rts
