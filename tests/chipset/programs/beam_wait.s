| Waits for the beam in each of the forms the idle idioms count at once:
| VPOSR and VHPOSR read as a long through (An), d16(An) and an absolute
| address, masked with a register or a constant, compared with a register
| on either side or a constant, looping with BNE or BEQ; one mask keeps
| the horizontal position. d6 counts the waits, d0 walks through the lines.
        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     0xdff004,%a0
        lea     0xdff000,%a1
        move.l  #0x1ff00,%d2
        move.l  #0x3000,%d0
        move.l  #0x0700,%d7
1:      move.l  4(%a1),%d1
        andi.l  #0x1ff00,%d1
        cmpi.l  #0x2c00,%d1
        bne.s   1b
        addq.l  #1,%d6
2:      move.l  0xdff004,%d3
        andi.l  #0x1fff0,%d3
        cmpi.l  #0x8040,%d3
        bne.s   2b
        addq.l  #1,%d6
        move.l  %d3,%d4
        and.l   %d2,%d4
3:      move.l  (%a0),%d1
        and.l   %d2,%d1
        cmp.l   %d4,%d1
        beq.s   3b
        addq.l  #1,%d6
4:      move.l  (%a0),%d1
        and.l   %d2,%d1
        cmp.l   %d1,%d0
        bne.s   4b
        add.l   %d7,%d0
        and.l   %d2,%d0
        addq.l  #1,%d6
        bra.w   1b
