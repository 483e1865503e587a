| Lumen Drift: the display, built through graphics.library as a game of
| its time does: a View with one 320 x 256 ViewPort of five bitplanes, its
| 32 colours from Data/gfx, a user copper list that changes colour 0 every
| eight lines (the sky's gradient), and two hardware sprites (the ship and
| its spark) reserved with GetSprite and moved with MoveSprite.

setup_display:
    movem.l %d2-%d3/%a2/%a6,-(%sp)
    movea.l ExecBase.w,%a6
    move.l  #PLANE*DEPTH,%d0
    move.l  #MEMF_CHIP+MEMF_CLEAR,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,screen
    beq     9f

    movea.l gfx_base,%a6
    lea     view,%a1
    jsr     LVOInitView(%a6)
    lea     viewport,%a0
    jsr     LVOInitVPort(%a6)
    move.l  #viewport,view+V_VIEWPORT
    lea     bitmap,%a0
    moveq   #DEPTH,%d0
    move.l  #SCR_W,%d1
    move.l  #SCR_H,%d2
    jsr     LVOInitBitMap(%a6)
    lea     bitmap+BM_PLANES,%a0
    move.l  screen,%d0
    moveq   #DEPTH-1,%d1
1:  move.l  %d0,(%a0)+
    addi.l  #PLANE,%d0
    dbra    %d1,1b
    move.l  #bitmap,rasinfo+RI_BITMAP
    lea     viewport,%a2
    move.w  #SCR_W,VP_DWIDTH(%a2)
    move.w  #SCR_H,VP_DHEIGHT(%a2)
    move.l  #rasinfo,VP_RASINFO(%a2)
    moveq   #32,%d0
    jsr     LVOGetColorMap(%a6)
    move.l  %d0,VP_COLORMAP(%a2)
    beq     9f
    movea.l %a2,%a0
    movea.l gfx_data,%a1
    lea     GFX_PALETTE(%a1),%a1
    moveq   #32,%d0
    jsr     LVOLoadRGB4(%a6)
    bsr     build_gradient
    move.l  #ucoplist,VP_UCOPINS(%a2)

    lea     view,%a0
    movea.l %a2,%a1
    jsr     LVOMakeVPort(%a6)
    lea     view,%a1
    jsr     LVOMrgCop(%a6)
    lea     view,%a1
    jsr     LVOLoadView(%a6)

    | The rastport Text() draws into, in the game's own font.
    lea     rastport,%a1
    jsr     LVOInitRastPort(%a6)
    move.l  #bitmap,rastport+RP_BITMAP
    lea     rastport,%a1
    lea     font,%a0
    jsr     LVOSetFont(%a6)

    | Sprites: the ship on 0 (colours 17-19), the spark on 2 (21-23).
    lea     ship_sprite,%a0
    move.w  #SHIP_H,SS_HEIGHT(%a0)
    moveq   #0,%d0
    jsr     LVOGetSprite(%a6)
    tst.l   %d0
    bmi     9f
    lea     spark_sprite,%a0
    move.w  #SPARK_H,SS_HEIGHT(%a0)
    moveq   #2,%d0
    jsr     LVOGetSprite(%a6)
    tst.l   %d0
    bmi     9f
    lea     viewport,%a0
    lea     ship_sprite,%a1
    movea.l gfx_data,%a2
    lea     GFX_SHIP(%a2),%a2
    jsr     LVOChangeSprite(%a6)
    lea     viewport,%a0
    lea     spark_sprite,%a1
    movea.l gfx_data,%a2
    lea     GFX_SPARK(%a2),%a2
    jsr     LVOChangeSprite(%a6)
    bsr     hide_sprites

    | Bitplane and sprite DMA on, as the system's display macros do.
    move.w  #0x8120,CUSTOM+DMACON
    moveq   #1,%d0
    bra     8f
9:  moveq   #0,%d0
8:  movem.l (%sp)+,%d2-%d3/%a2/%a6
    rts

| The user copper list: for each band a WAIT for its first line and a MOVE
| of its colour 0, then the end marker, a WAIT below the ViewPort.
build_gradient:
    movem.l %d2-%d4/%a2-%a3,-(%sp)
    lea     ucoplist,%a2
    lea     coplist,%a0
    move.l  %a0,UCL_FIRST(%a2)
    move.l  %a0,UCL_CURRENT(%a2)
    lea     copins,%a1
    move.l  %a1,CL_COPINS(%a0)
    move.l  %a1,CL_COPPTR(%a0)
    clr.w   CL_COUNT(%a0)
    move.w  #UCOP_MAX,CL_MAXCOUNT(%a0)
    movea.l gfx_data,%a3
    lea     GFX_GRADIENT(%a3),%a3
    moveq   #0,%d2                      | line
    moveq   #BANDS-1,%d4
1:  move.l  %d2,%d0
    moveq   #0,%d1
    bsr     ucop_wait
    move.l  #0x180,%d0                  | COLOR00
    moveq   #0,%d1
    move.w  (%a3)+,%d1
    bsr     ucop_move
    addq.l  #8,%d2
    dbra    %d4,1b
    move.l  #10000,%d0
    move.l  #255,%d1
    bsr     ucop_wait
    movem.l (%sp)+,%d2-%d4/%a2-%a3
    rts

| One instruction into the user copper list at A2: D0, D1 = line and
| position (wait) or register and value (move). Keeps D2-D7 and A2-A7.
ucop_wait:
    movem.l %a6,-(%sp)
    movea.l gfx_base,%a6
    movea.l %a2,%a1
    jsr     LVOCWait(%a6)
    bra     1f
ucop_move:
    movem.l %a6,-(%sp)
    movea.l gfx_base,%a6
    movea.l %a2,%a1
    jsr     LVOCMove(%a6)
1:  movea.l %a2,%a1
    jsr     LVOCBump(%a6)
    movem.l (%sp)+,%a6
    rts

| Both sprites below the display, where no line starts them.
hide_sprites:
    movem.l %a6,-(%sp)
    move.w  #300,%d1
    bsr     sprite_ship_y
    move.w  #300,%d1
    moveq   #0,%d0
    bsr     sprite_spark
    movem.l (%sp)+,%a6
    rts

| MoveSprite for the ship to (D0, SHIP_Y), or to the row in D1 for
| sprite_ship_y; the spark to (D0, D1).
sprite_ship:
    move.w  #SHIP_Y,%d1
sprite_ship_y:
    lea     ship_sprite,%a1
    bra     1f
sprite_spark:
    lea     spark_sprite,%a1
1:  movem.l %a6,-(%sp)
    ext.l   %d0
    ext.l   %d1
    movea.l gfx_base,%a6
    lea     viewport,%a0
    jsr     LVOMoveSprite(%a6)
    movem.l (%sp)+,%a6
    rts

| Clears the five planes (the sky shows through colour 0) and draws the
| ground: a light top line over a dark band.
clear_screen:
    movem.l %d2-%d3/%a6,-(%sp)
    movea.l gfx_base,%a6
    lea     rastport,%a1
    moveq   #0,%d0
    jsr     LVOSetRast(%a6)
    moveq   #3,%d0
    move.l  #GROUND_Y+1,%d1
    move.l  #SCR_H-1,%d3
    bsr     fill_rows
    moveq   #4,%d0
    move.l  #GROUND_Y,%d1
    move.l  %d1,%d3
    bsr     fill_rows
    movem.l (%sp)+,%d2-%d3/%a6
    rts

| RectFill of whole rows D1 to D3 in pen D0. A6 = graphics.library.
fill_rows:
    lea     rastport,%a1
    jsr     LVOSetAPen(%a6)
    lea     rastport,%a1
    moveq   #0,%d0
    move.l  #SCR_W-1,%d2
    jmp     LVORectFill(%a6)

    .bss
    .balign 4
screen:         .space  4               | five planes, one after the other
view:           .space  VIEW_SIZE
    .balign 4
viewport:       .space  VP_SIZE
rasinfo:        .space  RI_SIZE
bitmap:         .space  BM_SIZE
rastport:       .space  RP_SIZE
ucoplist:       .space  UCL_SIZE
    .balign 4
coplist:        .space  CL_SIZE
    .balign 4
copins:         .space  6 * UCOP_MAX
    .balign 4
ship_sprite:    .space  SS_SIZE
    .balign 2
spark_sprite:   .space  SS_SIZE
    .text
