| Starts a one-word blit with the BLIT interrupt enabled, reads DMACONR in
| the next instruction, and records in the level-3 handler what it saw.
        .equ    CUSTOM, 0xdff000

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     level3(%pc),%a0
        move.l  %a0,0x6c.w
        lea     CUSTOM,%a6
        move.w  #0x7fff,0x9a(%a6)
        move.w  #0x7fff,0x9c(%a6)
        move.w  #0x8240,0x96(%a6)       | master and blitter DMA
        move.w  #0xc040,0x9a(%a6)       | master, BLIT
        moveq   #0,%d2
        move.w  #0x1234,0x300.w
        move.w  #0x0100,0x40(%a6)       | D only, minterm 0: clears the word
        move.w  #0,0x42(%a6)
        move.l  #0x300,0x54(%a6)
        move.w  #0x2000,%sr
        move.w  #0x0041,0x58(%a6)       | one row of one word
        move.w  0x02(%a6),%d3           | runs: the request is seen one instruction late
        addq.w  #1,%d2                  | taken over by the interrupt
1:      bra.s   1b

level3:
        move.w  %d3,0x210.w
        move.w  %d2,0x212.w
        move.w  0x1e(%a6),0x214.w       | INTREQR
        move.w  #0x0040,0x9c(%a6)
2:      bra.s   2b
