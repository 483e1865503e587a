| Lumen Drift: the play. Orbs of light fall from the sky, drifting left
| and right; the ship at the bottom moves along the ground and fires a
| spark straight up. A spark that meets an orb bursts it and scores; an
| orb that reaches the ground or the ship costs a life. Each level of
| Data/levels sends orbs faster and more often.

| A new game: level 1, no score, three lives.
start_game:
    clr.l   state_score
    move.w  #START_LIVES,state_lives
    clr.w   state_level
    clr.w   cleared
    move.w  #1234,seed
    bsr     clear_screen
    bsr     clear_orbs
    move.w  #(SCR_W-16)/2,ship_x
    clr.w   spark_on
    sf      fire_armed
    bsr     load_level
    move.w  #MODE_PLAY,state_mode
    bsr     draw_hud
    moveq   #KEY_ESC,%d0                | an Esc from before does not count
    bra     key_pressed

| Copies the current level's row into level_row (the last one repeats).
load_level:
    lea     levels,%a0
    move.w  (%a0)+,%d0                  | rows in the file
    move.w  state_level,%d1
    cmp.w   %d0,%d1
    blt     1f
    move.w  %d0,%d1
    subq.w  #1,%d1
1:  mulu    #LV_ROW,%d1
    adda.l  %d1,%a0
    move.l  (%a0)+,level_row
    move.l  (%a0),level_row+4
    move.w  level_row+LV_SPAWN,spawn_wait
    rts

clear_orbs:
    lea     orbs,%a0
    moveq   #ORBS*OB_SIZE/2-1,%d0
1:  clr.w   (%a0)+
    dbra    %d0,1b
    rts

| One frame of play.
play_frame:
    bsr     erase_orbs
    bsr     move_ship
    bsr     move_spark_shot
    bsr     move_orbs
    cmpi.w  #MODE_PLAY,state_mode       | nothing new once a life is lost
    bne     1f
    bsr     spawn_orb
1:  bsr     draw_orbs
    bra     place_sprites

| One frame after a life is lost: bursts run out, nothing new comes.
lost_frame:
    bsr     erase_orbs
    bsr     move_orbs
    bsr     draw_orbs
    subq.w  #1,mode_wait
    bgt     1f
    tst.w   state_lives
    beq     game_over
    move.w  #MODE_PLAY,state_mode
    move.w  #(SCR_W-16)/2,ship_x
    bsr     place_sprites
    moveq   #0,%d0                      | the ground's own colour again
    bra     ground_colour
1:  rts

| Every orb that is on the screen comes off it.
erase_orbs:
    movem.l %d2/%a2,-(%sp)
    lea     orbs,%a2
    moveq   #ORBS-1,%d2
1:  tst.w   OB_DRAWN(%a2)
    beq     2f
    move.w  OB_DRAWX(%a2),%d0
    move.w  OB_DRAWY(%a2),%d1
    bsr     erase_bob
    clr.w   OB_DRAWN(%a2)
2:  lea     OB_SIZE(%a2),%a2
    dbra    %d2,1b
    movem.l (%sp)+,%d2/%a2
    rts

draw_orbs:
    movem.l %d2-%d3/%a2,-(%sp)
    lea     orbs,%a2
    moveq   #ORBS-1,%d3
1:  tst.w   OB_STATE(%a2)
    beq     2f
    move.w  OB_X(%a2),%d0
    move.w  OB_Y(%a2),%d1
    lsr.w   #2,%d1
    move.w  %d0,OB_DRAWX(%a2)
    move.w  %d1,OB_DRAWY(%a2)
    move.w  #1,OB_DRAWN(%a2)
    move.w  OB_IMAGE(%a2),%d2
    bsr     draw_bob
2:  lea     OB_SIZE(%a2),%a2
    dbra    %d3,1b
    movem.l (%sp)+,%d2-%d3/%a2
    rts

| The ship follows the controls; fire sends the spark when it is free
| (held, it sends the next one as soon as the last is gone).
move_ship:
    bsr     read_controls
    move.w  ship_x,%d1
    btst    #2,%d0
    beq     1f
    subq.w  #SHIP_SPEED,%d1
    bge     1f
    moveq   #SHIP_MIN_X,%d1
1:  btst    #3,%d0
    beq     2f
    addq.w  #SHIP_SPEED,%d1
    cmpi.w  #SHIP_MAX_X,%d1
    ble     2f
    move.w  #SHIP_MAX_X,%d1
2:  move.w  %d1,ship_x
    btst    #4,%d0
    bne     4f
    st      fire_armed                  | released: the next press fires
    rts
4:  tst.b   fire_armed                  | still the press that started
    beq     3f                          | the game: no spark
    tst.w   spark_on
    bne     3f
    move.w  #1,spark_on
    move.w  ship_x,spark_x
    move.w  #SHIP_Y-SPARK_H+2,spark_y
    bsr     play_spark
3:  rts

| The spark rises; it bursts the first orb it touches.
move_spark_shot:
    movem.l %d2,-(%sp)
    bsr     spark_rises
    movem.l (%sp)+,%d2
    rts
spark_rises:
    tst.w   spark_on
    beq     9f
    subi.w  #SPARK_SPEED,spark_y
    cmpi.w  #HUD_H,spark_y
    bgt     1f
    clr.w   spark_on
    rts
1:  lea     orbs,%a0
    moveq   #ORBS-1,%d2
2:  cmpi.w  #1,OB_STATE(%a0)
    bne     3f
    move.w  OB_X(%a0),%d0               | spark columns 6-9 against orb 0-15
    move.w  spark_x,%d1
    addi.w  #9,%d1
    cmp.w   %d0,%d1
    blt     3f
    subi.w  #9-6+15,%d1
    cmp.w   %d0,%d1
    bgt     3f
    move.w  OB_Y(%a0),%d0               | rows 0-7 against orb 0-15
    lsr.w   #2,%d0
    move.w  spark_y,%d1
    addq.w  #7,%d1
    cmp.w   %d0,%d1
    blt     3f
    subi.w  #7+15,%d1
    cmp.w   %d0,%d1
    bgt     3f
    clr.w   spark_on
    bsr     burst_orb
    move.w  state_level,%d0
    addq.w  #1,%d0
    mulu    #ORB_POINTS,%d0
    add.l   %d0,state_score
    bsr     level_progress
    bsr     draw_hud
    bra     play_burst
3:  lea     OB_SIZE(%a0),%a0
    dbra    %d2,2b
9:  rts

| Orb A0 becomes a burst.
burst_orb:
    move.w  #BURST_FRAMES+1,OB_STATE(%a0)
    move.w  #BOB_BURST1,OB_IMAGE(%a0)
    rts

| One more orb cleared; enough of them and the next level begins.
level_progress:
    movem.l %a0,-(%sp)
    addq.w  #1,cleared
    move.w  cleared,%d0
    cmp.w   level_row+LV_CLEAR,%d0
    blt     1f
    clr.w   cleared
    addq.w  #1,state_level
    bsr     load_level
1:  movem.l (%sp)+,%a0
    rts

| Falling orbs fall and drift; bursts count down and end.
move_orbs:
    movem.l %d2-%d3/%a2,-(%sp)
    lea     orbs,%a2
    moveq   #ORBS-1,%d3
1:  move.w  OB_STATE(%a2),%d0
    beq     5f
    cmpi.w  #1,%d0
    beq     2f
    subq.w  #1,%d0                      | a burst: the large frame for its
    move.w  %d0,OB_STATE(%a2)           | second half, then gone
    cmpi.w  #BURST_FRAMES/2,%d0
    bgt     5f
    move.w  #BOB_BURST2,OB_IMAGE(%a2)
    cmpi.w  #1,%d0
    bgt     5f
    clr.w   OB_STATE(%a2)
    bra     5f
2:  cmpi.w  #MODE_PLAY,state_mode
    bne     5f                          | the field holds still after a loss
    move.w  level_row+LV_SPEED,%d0
    add.w   %d0,OB_Y(%a2)
    btst    #0,state_frames+3
    beq     3f
    move.w  OB_X(%a2),%d0
    add.w   OB_DX(%a2),%d0
    bmi     6f
    cmpi.w  #SCR_W-32,%d0
    ble     7f
6:  neg.w   OB_DX(%a2)                  | bounce off the side
    bra     3f
7:  move.w  %d0,OB_X(%a2)
3:  move.w  OB_Y(%a2),%d0               | reached the ship?
    lsr.w   #2,%d0
    cmpi.w  #SHIP_Y+2-15,%d0
    blt     5f
    move.w  OB_X(%a2),%d1
    move.w  ship_x,%d2
    addi.w  #13-1,%d1                   | orb columns 2-13 against ship 1-14
    cmp.w   %d2,%d1
    blt     4f
    subi.w  #(13-1)+(14-2),%d1
    cmp.w   %d2,%d1
    bgt     4f
    bra     8f
4:  cmpi.w  #GROUND_Y-16,%d0            | or the ground?
    blt     5f
8:  movea.l %a2,%a0
    bsr     lose_life
5:  lea     OB_SIZE(%a2),%a2
    dbra    %d3,1b
    movem.l (%sp)+,%d2-%d3/%a2
    rts

| A life is lost: every falling orb bursts and the field pauses.
lose_life:
    cmpi.w  #MODE_PLAY,state_mode
    bne     9f
    subq.w  #1,state_lives
    move.w  #MODE_LOST,state_mode
    move.w  #LOST_FRAMES,mode_wait
    clr.w   spark_on
    lea     orbs,%a0
    moveq   #ORBS-1,%d0
1:  cmpi.w  #1,OB_STATE(%a0)
    bne     2f
    bsr     burst_orb
2:  lea     OB_SIZE(%a0),%a0
    dbra    %d0,1b
    bsr     draw_hud
    moveq   #1,%d0                      | the ground glows red meanwhile
    bsr     ground_colour
    bra     play_lost
9:  rts

| Colour 3, the ground: its own (D0 = 0) or red (D0 = 1),
| changed with SetRGB4, which patches the copper list in place.
ground_colour:
    movem.l %d2-%d3/%a6,-(%sp)
    movea.l gfx_base,%a6
    lea     viewport,%a0
    tst.w   %d0
    bne     1f
    movea.l gfx_data,%a1
    move.w  GFX_PALETTE+2*3(%a1),%d3
    move.w  %d3,%d1
    lsr.w   #8,%d1
    move.w  %d3,%d2
    lsr.w   #4,%d2
    andi.w  #15,%d2
    andi.w  #15,%d3
    bra     2f
1:  moveq   #15,%d1
    moveq   #3,%d2
    moveq   #2,%d3
2:  moveq   #3,%d0
    jsr     LVOSetRGB4(%a6)
    movem.l (%sp)+,%d2-%d3/%a6
    rts

| A new orb when the level's interval has passed and there is room.
spawn_orb:
    movem.l %d2,-(%sp)
    bsr     spawn_one
    movem.l (%sp)+,%d2
    rts
spawn_one:
    subq.w  #1,spawn_wait
    bgt     9f
    move.w  level_row+LV_SPAWN,spawn_wait
    lea     orbs,%a0
    moveq   #0,%d1                      | falling orbs
    suba.l  %a1,%a1                     | a free record
    moveq   #ORBS-1,%d0
1:  move.w  OB_STATE(%a0),%d2
    bne     2f
    cmpa.w  #0,%a1
    bne     3f
    movea.l %a0,%a1
    bra     3f
2:  cmpi.w  #1,%d2
    bne     3f
    addq.w  #1,%d1
3:  lea     OB_SIZE(%a0),%a0
    dbra    %d0,1b
    cmp.w   level_row+LV_MAX,%d1
    bge     9f
    cmpa.w  #0,%a1
    beq     9f
    bsr     random
    andi.l  #0xFFFF,%d0
    divu    #SCR_W-32+1,%d0
    swap    %d0                         | 0 to 288
    move.w  %d0,OB_X(%a1)
    move.w  #(HUD_H+2)*4,OB_Y(%a1)
    bsr     random
    move.w  #1,OB_DX(%a1)
    btst    #8,%d0
    beq     4f
    neg.w   OB_DX(%a1)
4:  andi.w  #0x1000,%d0                 | blue or rose
    sne     %d0
    andi.w  #1,%d0
    move.w  %d0,OB_IMAGE(%a1)
    move.w  #1,OB_STATE(%a1)
    clr.w   OB_DRAWN(%a1)
9:  rts

| D0 = the next number of the game's own sequence (16 bits).
random:
    move.w  seed,%d0
    mulu    #25173,%d0
    addi.w  #13849,%d0
    move.w  %d0,seed
    rts

| The ship and the spark where the play has put them.
place_sprites:
    move.w  ship_x,%d0
    bsr     sprite_ship
    move.w  spark_x,%d0
    move.w  spark_y,%d1
    tst.w   spark_on
    bne     1f
    move.w  #300,%d1
1:  bra     sprite_spark

    .bss
    .balign 4
orbs:           .space  ORBS*OB_SIZE
level_row:      .space  LV_ROW
ship_x:         .space  2
spark_on:       .space  2
spark_x:        .space  2
spark_y:        .space  2
spawn_wait:     .space  2
cleared:        .space  2               | orbs burst on this level
mode_wait:      .space  2
seed:           .space  2
fire_armed:     .space  2               | fire was up since the game began
    .text
