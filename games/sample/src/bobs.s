| Lumen Drift: blitter objects. The orbs and their bursts are 16 x 16
| images of five planes with a mask, drawn straight into the screen by the
| blitter (a cookie-cut blit per plane: D = A.B + not A.C, with A the
| mask, B the image, C the screen) and removed by clearing the rectangle
| they covered (D = 0), since nothing but the sky lies under them.

    .equ    BOB_WORDS, 2                | 16 pixels and the word they shift into
    .equ    BOB_BLIT, (16 << 6) + BOB_WORDS 

| Waits until the blitter is free; it is in practice, but a game of this
| era asks.
blit_wait:
1:  btst    #14-8,CUSTOM+DMACONR
    bne     1b
    rts

| Draws image D2 at pixel D0, line D1. Keeps every register but D0-D1/A0-A1.
draw_bob:
    movem.l %d2-%d5/%a2-%a5,-(%sp)
    lea     CUSTOM,%a5
    bsr     bob_target                  | A1 = first plane's word, D3 = shift
    movea.l gfx_data,%a2
    lea     GFX_BOBS(%a2),%a2
    mulu    #BOB_SIZE,%d2
    adda.l  %d2,%a2                     | planes of the image
    lea     5*BOB_PLANE(%a2),%a3        | its mask
    bsr     blit_wait
    move.w  %d3,%d0
    ori.w   #0x0FCA,%d0                 | A, B, C, D; D = AB + !AC
    move.w  %d0,BLTCON0(%a5)
    move.w  %d3,BLTCON1(%a5)
    move.w  #0xFFFF,BLTAFWM(%a5)
    move.w  #0xFFFF,BLTALWM(%a5)
    move.w  #0,BLTAMOD(%a5)
    move.w  #0,BLTBMOD(%a5)
    move.w  #ROW-2*BOB_WORDS,BLTCMOD(%a5)
    move.w  #ROW-2*BOB_WORDS,BLTDMOD(%a5)
    moveq   #DEPTH-1,%d5
1:  bsr     blit_wait
    move.l  %a3,BLTAPT(%a5)
    move.l  %a2,BLTBPT(%a5)
    move.l  %a1,BLTCPT(%a5)
    move.l  %a1,BLTDPT(%a5)
    move.w  #BOB_BLIT,BLTSIZE(%a5)
    lea     BOB_PLANE(%a2),%a2
    adda.l  #PLANE,%a1
    dbra    %d5,1b
    movem.l (%sp)+,%d2-%d5/%a2-%a5
    rts

| Clears the 32 x 16 rectangle a bob drawn at D0, D1 covered.
erase_bob:
    movem.l %d2-%d5/%a2-%a5,-(%sp)
    lea     CUSTOM,%a5
    bsr     bob_target
    bsr     blit_wait
    move.w  #0x0100,BLTCON0(%a5)        | D only, minterm 0
    move.w  #0,BLTCON1(%a5)
    move.w  #ROW-2*BOB_WORDS,BLTDMOD(%a5)
    moveq   #DEPTH-1,%d5
1:  bsr     blit_wait
    move.l  %a1,BLTDPT(%a5)
    move.w  #BOB_BLIT,BLTSIZE(%a5)
    adda.l  #PLANE,%a1
    dbra    %d5,1b
    movem.l (%sp)+,%d2-%d5/%a2-%a5
    rts

| A1 = the word of plane 0 under pixel D0, line D1; D3 = the shift in
| bits 12-15, as BLTCON0 and BLTCON1 take it.
bob_target:
    movea.l screen,%a1
    move.w  %d1,%d3
    mulu    #ROW,%d3
    adda.l  %d3,%a1
    move.w  %d0,%d3
    lsr.w   #4,%d3
    add.w   %d3,%d3
    adda.w  %d3,%a1
    move.w  %d0,%d3
    andi.w  #15,%d3
    ror.w   #4,%d3
    rts
