| Lumen Drift: its data files, read from the disk through dos.library.
| Pictures and sounds go to chip memory, where the blitter, the sprites
| and Paula can reach them; font, levels and high scores stay where the
| program is.

| Reads the whole file named at A0 into A1, at most D0 bytes.
| Returns D0 = the bytes read, or -1 when it cannot be opened.
load_file:
    movem.l %d2-%d4/%a2/%a6,-(%sp)
    move.l  %d0,%d4
    movea.l %a1,%a2
    movea.l dos_base,%a6
    move.l  %a0,%d1
    move.l  #MODE_OLDFILE,%d2
    jsr     LVOOpen(%a6)
    move.l  %d0,%d3                     | the handle
    beq   9f
    move.l  %d3,%d1
    move.l  %a2,%d2
    move.l  %d3,%a2                     | keep the handle for Close
    move.l  %d4,%d3
    jsr     LVORead(%a6)
    move.l  %d0,%d4
    move.l  %a2,%d1
    jsr     LVOClose(%a6)
    move.l  %d4,%d0
    bra   8f
9:  moveq   #-1,%d0
8:  movem.l (%sp)+,%d2-%d4/%a2/%a6
    rts

| Allocates the chip buffers and reads every data file. Returns Z clear
| (D0 non-zero) on success.
load_data:
    movem.l %a6,-(%sp)
    movea.l ExecBase.w,%a6
    move.l  #GFX_SIZE,%d0
    move.l  #MEMF_CHIP,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,gfx_data
    beq   9f
    move.l  #SOUNDS_SIZE,%d0
    move.l  #MEMF_CHIP,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,sound_data
    beq   9f

    lea     file_gfx,%a0
    movea.l gfx_data,%a1
    move.l  #GFX_SIZE,%d0
    bsr     load_file
    cmpi.l  #GFX_SIZE,%d0
    bne   9f
    lea     file_sounds,%a0
    movea.l sound_data,%a1
    move.l  #SOUNDS_SIZE,%d0
    bsr     load_file
    cmpi.l  #SOUNDS_SIZE,%d0
    bne   9f
    lea     file_font,%a0
    lea     font,%a1
    move.l  #FONT_MAX,%d0
    bsr     load_file
    tst.l   %d0
    ble   9f
    lea     file_levels,%a0
    lea     levels,%a1
    move.l  #LEVELS_MAX,%d0
    bsr     load_file
    tst.l   %d0
    ble   9f
    lea     file_scores,%a0
    lea     scores,%a1
    move.l  #HS_ROWS*HS_ROW,%d0
    bsr     load_file
    cmpi.l  #HS_ROWS*HS_ROW,%d0
    bne   9f

    | The font's pointers are offsets in the file: make them addresses.
    lea     font,%a0
    move.l  %a0,%d0
    add.l   %d0,TF_CHARDATA(%a0)
    add.l   %d0,TF_CHARLOC(%a0)
    moveq   #1,%d0
    bra   8f
9:  moveq   #0,%d0
8:  movem.l (%sp)+,%a6
    rts

    .data
file_gfx:       .asciz  "Data/gfx"
file_sounds:    .asciz  "Data/sounds"
file_font:      .asciz  "Data/font"
file_levels:    .asciz  "Data/levels"
file_scores:    .asciz  "Data/scores"

    .bss
    .balign 4
gfx_data:       .space  4               | chip copies of Data/gfx and Data/sounds
sound_data:     .space  4
font:           .space  FONT_MAX
levels:         .space  LEVELS_MAX
scores:         .space  HS_ROWS*HS_ROW
    .text
