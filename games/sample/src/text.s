| Lumen Drift: words on the screen, drawn by graphics.library's Text() in
| the font from Data/font: the score line, the title page with the high
| scores, and the game-over notice.

    .equ    PEN_WHITE, 1
    .equ    PEN_GOLD, 2
    .equ    PEN_ROSE, 29
    .equ    PEN_BLUE, 14
    .equ    CHAR_W, 8

| Draws the NUL-terminated string at A0 with its baseline on line D1, in
| pen D2, starting at pixel D0 (or centred when D0 is -1). The box behind
| it is cleared to colour 0, so the sky shows there.
print:
    movem.l %d2-%d4/%a2/%a6,-(%sp)
    movea.l %a0,%a2
    move.l  %d0,%d3
    move.l  %d1,%d4
    moveq   #-1,%d1
1:  addq.l  #1,%d1
    tst.b   0(%a0,%d1.l)
    bne     1b
    tst.w   %d3
    bpl     2f
    move.l  %d1,%d3
    lsl.l   #3,%d3                      | CHAR_W
    neg.l   %d3
    addi.l  #SCR_W,%d3
    asr.l   #1,%d3
2:  move.l  %d1,-(%sp)                  | the length, for Text
    movea.l gfx_base,%a6
    lea     rastport,%a1
    move.l  %d2,%d0
    jsr     LVOSetAPen(%a6)
    lea     rastport,%a1
    moveq   #0,%d0
    jsr     LVOSetBPen(%a6)
    lea     rastport,%a1
    moveq   #1,%d0                      | JAM2
    jsr     LVOSetDrMd(%a6)
    lea     rastport,%a1
    move.l  %d3,%d0
    move.l  %d4,%d1
    jsr     LVOMove(%a6)
    lea     rastport,%a1
    movea.l %a2,%a0
    move.l  (%sp)+,%d0
    jsr     LVOText(%a6)
    movem.l (%sp)+,%d2-%d4/%a2/%a6
    rts

| Writes D0 (at most 999999) as six digits at A0 and a NUL after them.
digits6:
    movem.l %d1-%d2,-(%sp)
    cmpi.l  #999999,%d0
    bls     1f
    move.l  #999999,%d0
1:  divu    #1000,%d0                   | thousands and the rest, each < 1000
    move.l  %d0,%d1
    swap    %d1
    bsr     digits3
    move.w  %d1,%d0
    bsr     digits3
    clr.b   (%a0)
    movem.l (%sp)+,%d1-%d2
    rts
| D0.w (below 1000) as three digits at A0, advanced.
digits3:
    andi.l  #0xFFFF,%d0
    divu    #100,%d0
    addi.b  #'0',%d0
    move.b  %d0,(%a0)+
    clr.w   %d0
    swap    %d0
    divu    #10,%d0
    addi.b  #'0',%d0
    move.b  %d0,(%a0)+
    swap    %d0
    addi.b  #'0',%d0
    move.b  %d0,(%a0)+
    rts

| The score line: score, level and lives.
draw_hud:
    movem.l %d0-%d2/%a0-%a1,-(%sp)
    lea     hud_score+6,%a0
    move.l  state_score,%d0
    bsr     digits6
    move.b  #' ',(%a0)                  | the NUL becomes the gap again
    moveq   #0,%d0
    move.w  state_level,%d0
    addq.w  #1,%d0
    divu    #10,%d0
    addi.b  #'0',%d0
    move.b  %d0,hud_level
    swap    %d0
    addi.b  #'0',%d0
    move.b  %d0,hud_level+1
    move.w  state_lives,%d0
    addi.b  #'0',%d0
    move.b  %d0,hud_lives
    lea     hud_score,%a0
    moveq   #8,%d0
    moveq   #8,%d1
    moveq   #PEN_WHITE,%d2
    bsr     print
    movem.l (%sp)+,%d0-%d2/%a0-%a1
    rts

| The title page: the name, how to start, and the high-score table.
draw_title:
    movem.l %d2-%d4/%a2,-(%sp)
    bsr     clear_screen
    lea     title_name,%a0
    moveq   #-1,%d0
    moveq   #48,%d1
    moveq   #PEN_GOLD,%d2
    bsr     print
    lea     title_line,%a0
    moveq   #-1,%d0
    moveq   #68,%d1
    moveq   #PEN_BLUE,%d2
    bsr     print
    lea     title_best,%a0
    moveq   #-1,%d0
    move.l  #104,%d1
    moveq   #PEN_ROSE,%d2
    bsr     print
    lea     scores,%a2
    moveq   #0,%d3                      | row
    move.l  #124,%d4                    | baseline
1:  lea     hs_line,%a0
    move.b  %d3,%d0
    addi.b  #'1',%d0
    move.b  %d0,(%a0)
    addq.l  #4,%a0
    move.l  (%a2)+,%d0
    bsr     digits6
    move.b  #' ',(%a0)+
    move.b  (%a2)+,(%a0)+               | the name's three letters
    move.b  (%a2)+,(%a0)+
    move.b  (%a2)+,(%a0)+
    addq.l  #1,%a2
    lea     hs_line,%a0
    moveq   #-1,%d0
    move.l  %d4,%d1
    moveq   #PEN_WHITE,%d2
    bsr     print
    addi.l  #14,%d4
    addq.w  #1,%d3
    cmpi.w  #HS_ROWS,%d3
    blt     1b
    lea     title_start,%a0
    moveq   #-1,%d0
    move.l  #212,%d1
    moveq   #PEN_GOLD,%d2
    bsr     print
    movem.l (%sp)+,%d2-%d4/%a2
    rts

| The game-over notice in the middle of the field, with a line more for a
| score that made the table.
draw_game_over:
    movem.l %d2,-(%sp)
    lea     over_text,%a0
    moveq   #-1,%d0
    move.l  #120,%d1
    moveq   #PEN_GOLD,%d2
    bsr     print
    tst.w   new_best
    beq     1f
    lea     over_best,%a0
    moveq   #-1,%d0
    move.l  #140,%d1
    moveq   #PEN_ROSE,%d2
    bsr     print
1:  movem.l (%sp)+,%d2
    rts

    .data
hud_score:      .ascii  "SCORE 000000   LEVEL "
hud_level:      .ascii  "01   LIVES "
hud_lives:      .asciz  "3"
title_name:     .asciz  "LUMEN DRIFT"
title_line:     .asciz  "BURST THE FALLING LIGHTS"
title_best:     .asciz  "BRIGHTEST KEEPERS"
title_start:    .asciz  "PRESS FIRE OR SPACE"
over_text:      .asciz  "GAME OVER"
over_best:      .asciz  "A NEW BRIGHTEST KEEPER!"
hs_line:        .asciz  "1.  000000 ABC"
    .text
