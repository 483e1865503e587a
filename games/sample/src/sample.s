| Lumen Drift, the sample game: run by S/Startup-Sequence as C/Sample.
| Orbs of light fall; the ship on the ground bursts them with sparks. This
| file opens the libraries, sets everything up and runs the frame loop:
| title, play, a life lost, game over, and back to the title. The other
| files hold the display, the blitter objects, input, sound, text, the
| play itself and the data read from the disk.

    .include "amiga.i"
    .include "sample.i"

    .text
start:
    movea.l ExecBase.w,%a6
    lea     gfx_name,%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,gfx_base
    beq     fail
    lea     dos_name,%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,dos_base
    beq     fail
    bsr     load_data
    beq     fail
    bsr     setup_display
    beq     fail
    bsr     setup_sound
    beq     fail
    bsr     setup_input
    beq     fail
    bsr     enter_title

| The frame loop: one pass a frame, its work done while the beam is
| still above the picture.
frame_loop:
    movea.l gfx_base,%a6
    jsr     LVOWaitTOF(%a6)
    addq.l  #1,state_frames
    bsr     tune_frame
    move.w  state_mode,%d0
    cmpi.w  #MODE_TITLE,%d0
    bne     1f
    bsr     fire_pressed
    beq     frame_loop
    bsr     start_game
    bra     frame_loop
1:  moveq   #KEY_ESC,%d0                | Esc: back to the title at any time
    bsr     key_pressed
    beq     2f
    bsr     enter_title
    bra     frame_loop
2:  move.w  state_mode,%d0
    cmpi.w  #MODE_PLAY,%d0
    bne     3f
    bsr     play_frame
    bra     frame_loop
3:  cmpi.w  #MODE_LOST,%d0
    bne     4f
    bsr     lost_frame
    bra     frame_loop
4:  bsr     over_frame
    bra     frame_loop

fail:
    moveq   #RETURN_FAIL,%d0
    rts

| The title page; the tune plays.
enter_title:
    bsr     clear_orbs
    bsr     hide_sprites
    bsr     draw_title
    moveq   #0,%d0
    bsr     ground_colour
    move.w  #MODE_TITLE,state_mode
    st      tune_on
    moveq   #KEY_RETURN,%d0             | forget presses made before
    bsr     key_pressed
    rts

| The last life is gone: the score may enter the table; the notice stays
| a while (fire ends it sooner).
game_over:
    bsr     enter_score
    bsr     draw_game_over
    move.w  #MODE_OVER,state_mode
    move.w  #OVER_FRAMES,mode_wait
    sf      tune_on
    rts

over_frame:
    subq.w  #1,mode_wait
    ble     1f
    bsr     fire_pressed
    beq     2f
    cmpi.w  #OVER_FRAMES-50,mode_wait   | not a press still held from play
    bgt     2f
1:  bsr     enter_title
2:  rts

| A score above the table's last row takes its place among the others,
| named YOU; the table lives only as long as the game runs.
enter_score:
    movem.l %d2/%a2,-(%sp)
    clr.w   new_best
    move.l  state_score,%d0
    lea     scores,%a2
    moveq   #HS_ROWS-1,%d2
1:  cmp.l   (%a2),%d0
    bhi     2f
    addq.l  #HS_ROW,%a2
    dbra    %d2,1b
    bra     9f
2:  lea     scores+HS_ROWS*HS_ROW,%a0   | rows below move down one
    lea     -HS_ROW(%a0),%a1
3:  cmpa.l  %a2,%a1
    bls     4f
    move.l  -(%a1),-(%a0)
    move.l  -(%a1),-(%a0)
    bra     3b
4:  move.l  %d0,(%a2)+
    move.l  #0x594F5500,(%a2)           | "YOU"
    move.w  #1,new_best
9:  movem.l (%sp)+,%d2/%a2
    rts

    .include "disk.s"
    .include "display.s"
    .include "bobs.s"
    .include "input.s"
    .include "sound.s"
    .include "text.s"
    .include "play.s"

    .data
gfx_name:       .asciz  "graphics.library"
dos_name:       .asciz  "dos.library"
| The game's state, behind a tag so tests and debuggers can find it.
    .balign 4
game_state:     .ascii  "LUMENDRF"
state_score:    .long   0
state_frames:   .long   0               | frames since the start
state_lives:    .word   0
state_level:    .word   0               | 0 is level 1
state_mode:     .word   MODE_TITLE
new_best:       .word   0

    .bss
    .balign 4
gfx_base:       .space  4
dos_base:       .space  4
