| Plays channel 0 (4 words, period 250) and channel 1 (8 words, period 500)
| with their interrupts enabled; the level-4 handler counts each channel's
| requests in 0x200 and 0x202 (and any other audio request in 0x204) and
| clears them.
        .equ    CUSTOM, 0xdff000

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     level4(%pc),%a0
        move.l  %a0,0x70.w
        lea     CUSTOM,%a6
        move.w  #0x7fff,0x9a(%a6)
        move.w  #0x7fff,0x9c(%a6)
        move.w  #0x7fff,0x96(%a6)
        clr.l   0x200.w
        clr.w   0x204.w
        move.l  #0x1000,0xa0(%a6)       | AUD0LC
        move.w  #4,0xa4(%a6)
        move.w  #250,0xa6(%a6)
        move.w  #64,0xa8(%a6)
        move.l  #0x1100,0xb0(%a6)       | AUD1LC
        move.w  #8,0xb4(%a6)
        move.w  #500,0xb6(%a6)
        move.w  #64,0xb8(%a6)
        move.w  #0xc180,0x9a(%a6)       | master, AUD0, AUD1
        move.w  #0x8203,0x96(%a6)       | both channels start: both request
        move.w  #0x2000,%sr
1:      bra.s   1b

level4:
        movem.l %d0-%d1,-(%sp)
        move.w  0x1e(%a6),%d0           | INTREQR
        and.w   #0x0780,%d0
        move.w  %d0,%d1                 | exactly the requests counted are cleared
        btst    #7,%d0
        beq.s   2f
        addq.w  #1,0x200.w
2:      btst    #8,%d0
        beq.s   3f
        addq.w  #1,0x202.w
3:      and.w   #0x0600,%d0
        beq.s   4f
        addq.w  #1,0x204.w
4:      move.w  %d1,0x9c(%a6)
        movem.l (%sp)+,%d0-%d1
        rte
