| Opens a 320 x 200 x 2 screen and an active borderless window at 10,20
| with REPORTMOUSE that asks for mouse buttons, mouse moves, raw keys and
| ticks, then reads its IDCMP messages for ever. Each message other than a
| tick is logged as class (long), code, qualifier, MouseX, MouseY (words);
| ticks are counted, and replied only while MAIL+12 is 0.
|   MAIL +0 ready (1), +4 window, +8 ticks seen, +12 hold ticks,
|   +16 messages logged, +32 the log
    .include "amiga.i"
    .include "../../e2e/openlib.i"
    .set    MAIL, 0x300
    .set    LOG, 0x320

    .equ    LVOGetMsg, -372
    .equ    LVOReplyMsg, -378
    .equ    LVOWaitPort, -384

    .text
start:
    OPENLIB intuition_name, %a6
    lea     newscreen,%a0
    jsr     LVOOpenScreen(%a6)
    lea     newwindow,%a0
    move.l  %d0,30(%a0)
    jsr     LVOOpenWindow(%a6)
    move.l  %d0,MAIL+4
    move.l  %d0,%a2
    move.l  86(%a2),%a2             | A2: the UserPort
    move.l  ExecBase,%a6
    move.l  #1,MAIL
wait:
    move.l  %a2,%a0
    jsr     LVOWaitPort(%a6)
next:
    move.l  %a2,%a0
    jsr     LVOGetMsg(%a6)
    tst.l   %d0
    beq.s   wait
    move.l  %d0,%a1
    cmpi.l  #0x400000,20(%a1)       | INTUITICKS
    bne.s   log
    addq.l  #1,MAIL+8
    tst.l   MAIL+12
    bne.s   next                    | held: never replied
    bra.s   reply
log:
    move.l  MAIL+16,%d0
    mulu    #12,%d0
    lea     LOG,%a0
    add.l   %d0,%a0
    move.l  20(%a1),(%a0)+          | Class
    move.l  24(%a1),(%a0)+          | Code, Qualifier
    move.w  32(%a1),(%a0)+          | MouseX
    move.w  34(%a1),(%a0)+          | MouseY
    addq.l  #1,MAIL+16
reply:
    jsr     LVOReplyMsg(%a6)
    bra.s   next

    .data
    LIBNAMES
    .even
newscreen:
    .word   0, 0, 320, 200, 2
    .byte   0, 1
    .word   0, 0x000F
    .long   0, 0, 0, 0
newwindow:
    .word   10, 20, 200, 100
    .byte   0, 1
    .long   0x400418                | MOUSEBUTTONS, MOUSEMOVE, RAWKEY, INTUITICKS
    .long   0x1A00                  | REPORTMOUSE, BORDERLESS, ACTIVATE
    .long   0, 0, 0, 0, 0
    .word   0, 0, 0, 0, 0x000F
