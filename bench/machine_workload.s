| The whole-machine benchmark's 68000 side: a CPU-bound loop over chip RAM
| and two interrupt handlers (vertical blank and CIA-A) entered through a
| small jump table the host points the autovectors at.
        .equ    CUSTOM, 0xdff000
        .equ    CIAA, 0xbfe001

        .text
        .globl  _start
_start: bra.w   main                    | +0
        bra.w   level3                  | +4
        bra.w   level2                  | +8

main:   move.w  #0x2000,%sr
1:      lea     0x20000,%a0
        move.w  #199,%d7
2:      move.l  (%a0)+,%d1
        add.l   %d1,%d0
        eor.l   %d0,(%a0)
        lsl.l   #3,%d1
        move.w  %d1,%d2
        swap    %d2
        cmp.l   %d2,%d0
        bcs.s   3f
        addq.l  #1,%d3
3:      dbra    %d7,2b
        bra.s   1b

level3: addq.l  #1,0x200.w
        move.w  #0x0020,CUSTOM+0x9c
        rte

level2: tst.b   CIAA+0xd00              | acknowledge the CIA first
        addq.l  #1,0x204.w
        move.w  #0x0008,CUSTOM+0x9c
        rte
