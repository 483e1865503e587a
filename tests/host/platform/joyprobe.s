| Joyprobe: a test program for the window. It takes over the display and
| the first two sound channels, then once a frame records what the game
| port 2 reads: JOY1DAT, POTGOR (button 2 in bit 14, active low), CIA-A's
| PRA (fire in bit 7, active low) and JOY0DAT.
|
| Display: one low-resolution bitplane, 320 x 256 from line 0x2C, whose
| bytes vary along each line and from line to line so that every pixel of
| a scaled picture can be checked; the copper changes both colours every
| 16 lines; while fire is held the first band is all red. Sprite 0 is a
| still 4 x 8 pointer near the lower right, for games whose definition
| names it as their pointer. Sound: channel 0 (left) plays a square wave,
| channel 1 (right) a slower one at a lower volume.
|
| Records: a block in the program's BSS starting with the magic long
| "JOYP", then the count of frames recorded (long), then 256 entries of
| 8 bytes (JOY1DAT, POTGOR, PRA and a zero byte, JOY0DAT), entry n at
| n AND 255.

    .include "amiga.i"
    .include "../../e2e/openlib.i"

    .equ    CUSTOM, 0xdff000
    .equ    LINE_BYTES, 40
    .equ    LINES, 256
    .equ    BANDS, 13

    .text
start:
    move.l  %d0,arg_length          | "joyprobe lag" shows fire two frames late
    OPENLIB graphics_name, gfx_base
    beq     fail

    move.l  #LINE_BYTES*LINES+4096,%d0
    move.l  #MEMF_CHIP+MEMF_CLEAR,%d1
    jsr     LVOAllocMem(%a6)
    tst.l   %d0
    beq     fail
    movea.l %d0,%a2                 | bitplane
    lea     LINE_BYTES*LINES(%a2),%a3 | copper list, then the sound buffers

| The bitplane: byte b of line l is (b * 37 + l * 11) XOR (l AND 0x0F).
    movea.l %a2,%a0
    moveq   #0,%d0                  | line
1:  moveq   #0,%d1                  | byte
2:  move.w  %d1,%d2
    mulu    #37,%d2
    move.w  %d0,%d3
    mulu    #11,%d3
    add.w   %d3,%d2
    move.w  %d0,%d3
    andi.w  #0x0F,%d3
    eor.w   %d3,%d2
    move.b  %d2,(%a0)+
    addq.w  #1,%d1
    cmpi.w  #LINE_BYTES,%d1
    bne.s   2b
    addq.w  #1,%d0
    cmpi.w  #LINES,%d0
    bne.s   1b

| Sprite 0 after the sound buffers: at beam line 0xE0, HSTART 0x171,
| eight rows of four pixels; then an empty sprite for sprites 1-7.
    lea     1024(%a3),%a1
    move.l  #0xe0b8e801,(%a1)+      | SPR0POS, SPR0CTL
    moveq   #7,%d1
4:  move.l  #0xf0000000,(%a1)+
    dbra    %d1,4b
    clr.l   (%a1)+
    clr.l   (%a1)

| The copper list: bitplane pointer, sprite pointers, then per band a wait
| and two colours.
    movea.l %a3,%a0
    move.l  %a2,%d0
    move.w  #0x00e0,(%a0)+
    swap    %d0
    move.w  %d0,(%a0)+
    move.w  #0x00e2,(%a0)+
    swap    %d0
    move.w  %d0,(%a0)+
    move.l  %a3,%d0
    addi.l  #1024,%d0
    move.w  #0x0120,%d3             | SPR0PTH
5:  move.w  %d3,(%a0)+
    swap    %d0
    move.w  %d0,(%a0)+
    addq.w  #2,%d3
    move.w  %d3,(%a0)+
    swap    %d0
    move.w  %d0,(%a0)+
    addq.w  #2,%d3
    move.l  %a1,%d0                 | sprites 1-7: the empty one
    cmpi.w  #0x0140,%d3
    bne.s   5b
    moveq   #0,%d1                  | band
    move.w  #0x2c07,%d2             | wait position
    lea     colours,%a1
3:  move.w  %d2,(%a0)+
    move.w  #0xfffe,(%a0)+
    move.w  #0x0180,(%a0)+
    move.w  (%a1)+,(%a0)+
    move.w  #0x0182,(%a0)+
    move.w  (%a1)+,(%a0)+
    addi.w  #0x1000,%d2
    addq.w  #1,%d1
    cmpi.w  #BANDS,%d1
    bne.s   3b
    move.l  #0xfffffffe,(%a0)+

| Sound buffers after the copper list.
    lea     512(%a3),%a4
    move.l  #0x7f7f8080,(%a4)       | channel 0: two bytes up, two down
    move.l  #0x40404040,4(%a4)      | channel 1: four up, four down
    move.l  #0xc0c0c0c0,8(%a4)

    lea     CUSTOM,%a5
    move.w  #0x0100,0x96(%a5)       | bitplane DMA off while the display is set up
    move.w  #0x1200,0x100(%a5)      | BPLCON0: one bitplane, colour
    move.w  #0,0x102(%a5)
    move.w  #0,0x104(%a5)
    move.w  #0,0x108(%a5)
    move.w  #0,0x10a(%a5)
    move.w  #0x2c81,0x8e(%a5)       | DIWSTRT
    move.w  #0x2cc1,0x90(%a5)       | DIWSTOP
    move.w  #0x0038,0x92(%a5)       | DDFSTRT
    move.w  #0x00d0,0x94(%a5)       | DDFSTOP
    move.l  %a3,0x80(%a5)           | COP1LC
    move.w  #0,0x88(%a5)            | COPJMP1

    move.l  %a4,0xa0(%a5)           | AUD0LC
    move.w  #2,0xa4(%a5)            | AUD0LEN, words
    move.w  #200,0xa6(%a5)          | AUD0PER
    move.w  #64,0xa8(%a5)           | AUD0VOL
    lea     4(%a4),%a0
    move.l  %a0,0xb0(%a5)           | AUD1LC
    move.w  #4,0xb4(%a5)
    move.w  #400,0xb6(%a5)
    move.w  #32,0xb8(%a5)
    move.w  #0x0f00,0x1a2(%a5)      | COLOR17-19: the pointer's colours
    move.w  #0x0ff0,0x1a4(%a5)
    move.w  #0x0fff,0x1a6(%a5)
    move.w  #0x83a3,0x96(%a5)       | DMA: master, bitplanes, copper, sprites, AUD0, AUD1

    lea     records,%a4
    move.l  #~0x4a4f5950,%d0        | "JOYP", stored complemented in the code
    not.l   %d0
    move.l  %d0,(%a4)

frame_loop:
    movea.l gfx_base,%a6
    jsr     LVOWaitTOF(%a6)
    move.l  4(%a4),%d0
    andi.w  #255,%d0
    lsl.w   #3,%d0
    lea     8(%a4,%d0.w),%a0
    move.w  0x0c(%a5),(%a0)+        | JOY1DAT
    move.w  0x16(%a5),(%a0)+        | POTGOR
    move.b  0xbfe001,(%a0)+         | CIA-A PRA
    clr.b   (%a0)+
    move.w  0x0a(%a5),(%a0)+        | JOY0DAT
    addq.l  #1,4(%a4)
| Fire held: the first band's two colours in the copper list turn red, so
| the picture of this very frame shows the reaction; with the argument "lag"
| the fire of two frames before, as a game that reads the controls in one
| frame and draws their effect later.
    moveq   #0,%d3
    btst    #7,0xbfe001
    seq     %d3
    andi.b  #1,%d3
    move.b  fire_history,%d4
    add.b   %d4,%d4
    or.b    %d3,%d4
    move.b  %d4,fire_history
    move.w  #0x000,%d1
    move.w  #0xfff,%d2
    moveq   #0,%d5                  | the history bit that decides
    cmpi.l  #1,arg_length
    bls.s   5f
    moveq   #2,%d5
5:  btst    %d5,%d4
    beq.s   6f
    move.w  #0xf00,%d1
    move.w  %d1,%d2
6:  move.w  %d1,78(%a3)             | band 0: COLOR00's value
    move.w  %d2,82(%a3)             | COLOR01's
    bra.s   frame_loop

fail:
    moveq   #RETURN_FAIL,%d0
    rts

    .data
    LIBNAMES
| Per band: COLOR00, COLOR01.
colours:
    .word   0x000,0xfff, 0x800,0x0f0, 0x080,0x00f, 0x008,0xff0, 0x880,0x0ff
    .word   0x808,0xf0f, 0x088,0xf00, 0x444,0xfa5, 0x5af,0x123, 0xa50,0x9cf
    .word   0x0c3,0x630, 0xc3f,0x3c0, 0x777,0xeee

    .bss
    .balign 4
gfx_base:   .space 4
arg_length: .space 4
fire_history: .space 4
records:    .space 8+256*8
