| Counts vertical-blank and CIA-A timer A interrupts through its own
| level-3 and level-2 autovectors, sleeping in STOP between them.
        .equ    CUSTOM, 0xdff000
        .equ    CIAA, 0xbfe001
        .equ    VCOUNT, 0x200
        .equ    TCOUNT, 0x204
        .equ    PERIOD, 1000            | E ticks: 10,000 CPU cycles

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     level3(%pc),%a0
        move.l  %a0,0x6c.w
        lea     level2(%pc),%a0
        move.l  %a0,0x68.w
        lea     CUSTOM,%a5
        lea     CIAA,%a4
        move.w  #0x7fff,0x9a(%a5)       | no interrupts, none pending
        move.w  #0x7fff,0x9c(%a5)
        move.b  #0x7f,0xd00(%a4)        | no CIA sources
        move.b  #(PERIOD & 0xff),0x400(%a4)
        move.b  #(PERIOD >> 8),0x500(%a4)
        move.b  #0x81,0xd00(%a4)        | timer A may interrupt
        move.b  #0x11,0xe00(%a4)        | load, start, continuous
        move.w  #0xc028,0x9a(%a5)       | master, VERTB, PORTS
1:      stop    #0x2000
        bra.s   1b

level3:
        addq.l  #1,VCOUNT.w
        move.w  #0x0020,CUSTOM+0x9c
        rte

level2:
        tst.b   CIAA+0xd00              | reading ICR acknowledges the CIA
        addq.l  #1,TCOUNT.w
        move.w  #0x0008,CUSTOM+0x9c     | after the CIA let go, or it comes back
        rte
