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

    .equ    VIA_POINTER, 1              | data_files: the buffer's address is in a variable
    .equ    EXACT, 2                    | the file has exactly the size given

| Allocates the chip buffers and reads every data file listed in
| data_files. Returns Z clear (D0 non-zero) on success.
load_data:
    movem.l %a2/%a6,-(%sp)
    movea.l ExecBase.w,%a6
    move.l  #GFX_SIZE,%d0
    move.l  #MEMF_CHIP,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,gfx_data
    beq     9f
    move.l  #SOUNDS_SIZE,%d0
    move.l  #MEMF_CHIP,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,sound_data
    beq     9f
    lea     data_files,%a2
1:  move.l  (%a2)+,%d0                  | the name, or the table's end
    beq     2f
    movea.l %d0,%a0
    movea.l (%a2)+,%a1                  | the buffer, or where its address is
    btst    #0,7(%a2)                   | its flags: VIA_POINTER
    beq     3f
    movea.l (%a1),%a1
3:  move.l  (%a2)+,%d0                  | the size
    bsr     load_file
    tst.l   %d0
    ble     9f
    btst    #1,3(%a2)                   | EXACT: must the file fill it?
    beq     4f
    cmp.l   -4(%a2),%d0
    bne     9f
4:  addq.l  #4,%a2
    bra     1b

    | The font's pointers are offsets in the file: make them addresses.
2:  lea     font,%a0
    move.l  %a0,%d0
    add.l   %d0,TF_CHARDATA(%a0)
    add.l   %d0,TF_CHARLOC(%a0)
    moveq   #1,%d0
    bra     8f
9:  moveq   #0,%d0
8:  movem.l (%sp)+,%a2/%a6
    rts

    .data
    .balign 4
| Name, buffer, size, flags.
data_files:
    .long   file_gfx, gfx_data, GFX_SIZE, VIA_POINTER+EXACT
    .long   file_sounds, sound_data, SOUNDS_SIZE, VIA_POINTER+EXACT
    .long   file_font, font, FONT_MAX, 0
    .long   file_levels, levels, LEVELS_MAX, 0
    .long   file_scores, scores, HS_ROWS*HS_ROW, EXACT
    .long   0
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
