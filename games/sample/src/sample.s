| Sample: the first program of the sample game, run by S/Startup-Sequence
| as C/Sample. It shows that the machine runs real code from a disk: it
| opens graphics.library, takes a screen's worth of chip memory, draws a
| checkerboard there and then waits for frames forever, counting them.
|
| The checkerboard fills one 320 x 256 bitplane (40 bytes a line) with
| 16 x 16 pixel squares: in square row r, word column c is $FFFF when
| r + c is odd and $0000 when it is even. A test that finds this pattern
| in chip memory knows the program ran to its frame loop.

    .include "amiga.i"

    .equ    SCREEN_WIDTH, 320
    .equ    SCREEN_HEIGHT, 256
    .equ    LINE_BYTES, SCREEN_WIDTH / 8
    .equ    SCREEN_BYTES, LINE_BYTES * SCREEN_HEIGHT
    .equ    SQUARE, 16                  | square size in pixels and lines

    .text
start:
    movea.l ExecBase.w,%a6
    lea     gfx_name,%a1
    moveq   #0,%d0                      | any version
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,gfx_base
    beq.s   fail

    move.l  #SCREEN_BYTES,%d0
    move.l  #MEMF_CHIP+MEMF_CLEAR,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,screen
    beq.s   fail_close

    movea.l %d0,%a0
    bsr.s   draw_checkerboard

| The game proper will live here; for now it waits for the top of every
| frame and counts them.
frame_loop:
    movea.l gfx_base,%a6
    jsr     LVOWaitTOF(%a6)
    addq.l  #1,frame_count
    bra.s   frame_loop

fail_close:
    movea.l gfx_base,%a1
    jsr     LVOCloseLibrary(%a6)
fail:
    moveq   #RETURN_FAIL,%d0
    rts

| Fills the bitplane at A0 with the checkerboard. Uses D0-D3, A0.
draw_checkerboard:
    moveq   #0,%d0                      | line
1:  move.w  %d0,%d1
    lsr.w   #4,%d1                      | square row: line / SQUARE
    moveq   #LINE_BYTES/2-1,%d2         | word columns
2:  move.w  %d1,%d3
    add.w   %d2,%d3                     | column c is 19 - d2, so r + c is odd
    not.w   %d3                         | exactly when r + d2 is even
    andi.w  #1,%d3
    neg.w   %d3                         | 0 or $FFFF
    move.w  %d3,(%a0)+
    dbra    %d2,2b
    addq.w  #1,%d0
    cmpi.w  #SCREEN_HEIGHT,%d0
    bne.s   1b
    rts

    .data
gfx_name:
    .asciz  "graphics.library"

    .bss
    .balign 4
gfx_base:       .space 4            | graphics.library, once open
screen:         .space 4            | the bitplane in chip memory
frame_count:    .space 4            | frames waited since the start
