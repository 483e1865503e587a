| Never sleeps: a CPU-bound loop.
        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
1:      addq.l  #1,%d0
        bra.s   1b
