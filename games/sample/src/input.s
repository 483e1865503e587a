| Lumen Drift: input. The keyboard comes through an input.device handler
| that keeps a table of the keys held and of the keys pressed since the
| game last looked; the joystick in port 2 is read from the hardware each
| frame (JOY1DAT for the directions, CIA-A for the fire button, POTGOR for
| the second button, which fires as well: pads and keys bound to it then
| start and play the game too).

setup_input:
    movem.l %a2/%a6,-(%sp)
    movea.l ExecBase.w,%a6
    lea     input_name,%a0
    lea     input_req,%a1
    move.l  #reply_port,MN_REPLYPORT(%a1)
    moveq   #0,%d0
    moveq   #0,%d1
    jsr     LVOOpenDevice(%a6)
    tst.l   %d0
    bne     9f
    lea     input_int,%a0
    move.b  #51,9(%a0)                  | ln_Pri: ahead of any other handler
    move.l  #keys,IS_DATA(%a0)
    move.l  #key_handler,IS_CODE(%a0)
    lea     input_req,%a1
    move.w  #IND_ADDHANDLER,IO_COMMAND(%a1)
    move.l  %a0,IO_DATA(%a1)
    jsr     LVODoIO(%a6)
    moveq   #1,%d0
    bra     8f
9:  moveq   #0,%d0
8:  movem.l (%sp)+,%a2/%a6
    rts

| The handler: A0 = the event chain, A1 = the key tables. Raw key events
| set or clear the key's held byte and set its pressed byte on a press.
| The chain is passed on unchanged.
key_handler:
    move.l  %a0,%d0
    movem.l %d1-%d2/%a0,-(%sp)
1:  cmpa.w  #0,%a0
    beq     3f
    cmpi.b  #IECLASS_RAWKEY,IE_CLASS(%a0)
    bne     2f
    move.w  IE_CODE(%a0),%d1
    moveq   #0x7F,%d2
    and.w   %d1,%d2
    btst    #7,%d1
    bne     4f
    st      0(%a1,%d2.w)                | held
    bset    #7,%d2
    st      0(%a1,%d2.w)                | pressed, until taken (128 on)
    bra     2f
4:  sf      0(%a1,%d2.w)
2:  movea.l (%a0),%a0
    bra     1b
3:  movem.l (%sp)+,%d1-%d2/%a0
    rts

| Reads the controls into D0: bit 0 up, 1 down, 2 left, 3 right, 4 fire
| (held), from the joystick in port 2 (either button fires) or the cursor
| keys and space.
read_controls:
    movem.l %d1-%d2/%a0-%a1,-(%sp)
    moveq   #0,%d0
    move.w  CUSTOM+JOY1DAT,%d1
    btst    #1,%d1
    beq     1f
    bset    #3,%d0                      | right
1:  btst    #9,%d1
    beq     2f
    bset    #2,%d0                      | left
2:  move.w  %d1,%d2
    lsr.w   #1,%d2
    eor.w   %d1,%d2                     | bit 0: down, bit 8: up
    btst    #0,%d2
    beq     3f
    bset    #1,%d0
3:  btst    #8,%d2
    beq     4f
    bset    #0,%d0
4:  btst    #7,CIAA_PRA
    bne     11f
    bset    #4,%d0                      | fire: the line is low when pressed
11: move.w  CUSTOM+POTGOR,%d1
    btst    #14,%d1
    bne     5f
    bset    #4,%d0                      | the second button fires too
5:  lea     key_bits,%a1                | then the keys that do the same
    lea     keys,%a0
6:  moveq   #0,%d1
    move.b  (%a1)+,%d1                  | key code, or 0 at the end
    beq     10f
    move.b  (%a1)+,%d2                  | its bit
    tst.b   0(%a0,%d1.w)
    beq     6b
    bset    %d2,%d0
    bra     6b
10: movem.l (%sp)+,%d1-%d2/%a0-%a1
    rts

| Z clear when key D0 was pressed since the last call for it.
key_pressed:
    lea     keys+128,%a0
    tst.b   0(%a0,%d0.w)
    sf      0(%a0,%d0.w)
    rts

| Fire pressed this frame (not held from the last): Z clear. Fire is the
| button, space or return.
fire_pressed:
    movem.l %d1,-(%sp)
    bsr     read_controls
    moveq   #0,%d1
    btst    #4,%d0
    sne     %d1
    move.b  fire_last,%d0
    move.b  %d1,fire_last
    not.b   %d0
    and.b   %d1,%d0                     | pressed now, not before
    move.b  %d0,%d1
    moveq   #KEY_RETURN,%d0
    bsr     key_pressed
    sne     %d0
    or.b    %d1,%d0
    movem.l (%sp)+,%d1
    tst.b   %d0
    rts

    .data
input_name:     .asciz  "input.device"
key_bits:       .byte   KEY_UP, 0, KEY_DOWN, 1, KEY_LEFT, 2, KEY_RIGHT, 3, KEY_SPACE, 4, 0

    .bss
    .balign 4
input_req:      .space  IOSTD_SIZE
input_int:      .space  IS_SIZE
keys:           .space  256             | held, then pressed, by raw key code
fire_last:      .space  2
    .text
