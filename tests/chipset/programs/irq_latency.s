| Raises a level-1 request with a register write and records which of the
| two following instructions ran before the handler.
        .equ    CUSTOM, 0xdff000

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     level1(%pc),%a0
        move.l  %a0,0x64.w
        move.w  #0x7fff,CUSTOM+0x9a
        move.w  #0x7fff,CUSTOM+0x9c
        move.w  #0xc004,CUSTOM+0x9a     | master, SOFT
        moveq   #0,%d1
        moveq   #0,%d2
        move.w  #0x2000,%sr             | unmasked, nothing pending yet
        move.w  #0x8004,CUSTOM+0x9c     | SOFT requested here
        addq.w  #1,%d1                  | runs: the request is only now seen
        addq.w  #1,%d2                  | taken over by the interrupt
1:      bra.s   1b

level1:
        move.w  %d1,0x210.w
        move.w  %d2,0x212.w
        move.w  #0x0004,CUSTOM+0x9c
2:      bra.s   2b
