| Lumen Drift: sound. Effects go through audio.device: channels 0 and 1 are
| allocated once, and each effect is a one-cycle CMD_WRITE sent on its
| channel (a new one first aborts the one still playing there): the spark
| on 0 (left), bursts and a lost life on 1 (right). The tune plays on
| channel 2 (right), which the game drives itself: one cycle of a wave
| looped by Paula's DMA, its period changed note by note and its volume
| shaped frame by frame.

    .equ    SFX_CHANNELS, 0x03          | channels 0 and 1
    .equ    TUNE_VOLUME, 28
    .equ    NOTE_FRAMES, 10

setup_sound:
    movem.l %d2/%a2/%a6,-(%sp)
    movea.l ExecBase.w,%a6
    | The port every request is answered at.
    moveq   #-1,%d0
    jsr     LVOAllocSignal(%a6)
    lea     reply_port,%a2
    move.b  %d0,MP_SIGBIT(%a2)
    bmi     9f
    move.b  #4,8(%a2)                   | NT_MSGPORT
    clr.b   MP_FLAGS(%a2)               | PA_SIGNAL
    suba.l  %a1,%a1
    jsr     LVOFindTask(%a6)
    move.l  %d0,MP_SIGTASK(%a2)
    lea     MP_MSGLIST(%a2),%a0
    move.l  %a0,8(%a0)                  | lh_TailPred = the list
    addq.l  #4,%a0
    move.l  %a0,-4(%a0)                 | lh_Head = &lh_Tail
    clr.l   (%a0)
    move.b  #5,12-4(%a0)                | lh_Type NT_MESSAGE

    | Open audio.device and allocate the effect channels in one go.
    lea     audio_req,%a1
    move.l  %a2,MN_REPLYPORT(%a1)
    move.b  #ADIOF_NOWAIT,IO_FLAGS(%a1)
    move.l  #sfx_channels,IOA_DATA(%a1)
    move.l  #1,IOA_LENGTH(%a1)
    lea     audio_name,%a0
    moveq   #0,%d0
    moveq   #0,%d1
    jsr     LVOOpenDevice(%a6)
    tst.l   %d0
    bne     9f
    | Each channel's write request: a copy of the allocated one.
    lea     audio_req,%a0
    lea     sfx_req0,%a1
    bsr     copy_request
    move.l  #1,IO_UNIT(%a1)
    lea     sfx_req1,%a1
    bsr     copy_request
    move.l  #2,IO_UNIT(%a1)

    | The tune's channel: its wave and a silent start; DMA on.
    lea     CUSTOM,%a0
    movea.l sound_data,%a1
    lea     SND_WAVE(%a1),%a1
    move.l  %a1,AUD2LC(%a0)
    move.w  #SND_WAVE_LEN/2,AUD2LEN(%a0)
    move.w  #428,AUD2PER(%a0)
    move.w  #0,AUD2VOL(%a0)
    move.w  #0x8204,DMACON(%a0)         | DMA master and channel 2
    moveq   #1,%d0
    bra     8f
9:  moveq   #0,%d0
8:  movem.l (%sp)+,%d2/%a2/%a6
    rts

copy_request:
    moveq   #IOA_SIZE/2-1,%d0
    movem.l %a0-%a1,-(%sp)
1:  move.w  (%a0)+,(%a1)+
    dbra    %d0,1b
    movem.l (%sp)+,%a0-%a1
    rts

| The effects: each plays on its channel's request, from its place in
| Data/sounds, at its period.
play_spark:
    lea     effect_spark,%a0
    bra     play_effect
play_burst:
    lea     effect_burst,%a0
    bra     play_effect
play_lost:
    lea     effect_lost,%a0
| A0 = the effect: its request, offset, length and period. Keeps every
| register but D0-D1/A0-A1.
play_effect:
    movem.l %d3-%d4/%a2/%a6,-(%sp)
    movea.l (%a0)+,%a2
    move.l  (%a0)+,%d3
    move.l  (%a0)+,%d4
    move.w  (%a0),IOA_PERIOD(%a2)
    movea.l ExecBase.w,%a6
    tst.b   IOA_SIZE(%a2)               | sent before?
    beq     1f
    movea.l %a2,%a1
    jsr     LVOCheckIO(%a6)
    tst.l   %d0
    bne     2f
    movea.l %a2,%a1
    jsr     LVOAbortIO(%a6)             | still playing: cut it short
2:  movea.l %a2,%a1
    jsr     LVOWaitIO(%a6)              | and take its reply
1:  move.w  #CMD_WRITE,IO_COMMAND(%a2)
    move.b  #ADIOF_PERVOL,IO_FLAGS(%a2)
    move.l  sound_data,%d0
    add.l   %d3,%d0
    move.l  %d0,IOA_DATA(%a2)
    move.l  %d4,IOA_LENGTH(%a2)
    move.w  #64,IOA_VOLUME(%a2)
    move.w  #1,IOA_CYCLES(%a2)
    st      IOA_SIZE(%a2)
    movea.l %a2,%a1
    movea.l IO_DEVICE(%a1),%a6
    jsr     -30(%a6)                    | BeginIO
    movem.l (%sp)+,%d3-%d4/%a2/%a6
    rts

| Steps the tune: a new note every NOTE_FRAMES frames, each fading.
| Silent while the tune is off (tune_on clear).
tune_frame:
    lea     CUSTOM,%a0
    tst.b   tune_on
    bne     1f
    move.w  #0,AUD2VOL(%a0)
    rts
1:  subq.w  #1,note_wait
    bgt     2f
    move.w  #NOTE_FRAMES,note_wait
    move.w  note_index,%d0
    addq.w  #1,%d0
    andi.w  #31,%d0
    move.w  %d0,note_index
    add.w   %d0,%d0
    lea     tune,%a1
    move.w  0(%a1,%d0.w),%d0
    beq     3f                          | a rest
    move.w  %d0,AUD2PER(%a0)
    move.w  #TUNE_VOLUME*4,note_volume
    bra     2f
3:  clr.w   note_volume
2:  move.w  note_volume,%d0
    lsr.w   #2,%d0
    move.w  %d0,AUD2VOL(%a0)
    tst.w   note_volume
    beq     4f
    subq.w  #1,note_volume
4:  rts

    .equ    IO_DEVICE, 20

    .data
audio_name:     .asciz  "audio.device"
sfx_channels:   .byte   SFX_CHANNELS
    .balign 4
effect_spark:   .long   sfx_req0, SND_SPARK, SND_SPARK_LEN
                .word   254
effect_burst:   .long   sfx_req1, SND_BURST, SND_BURST_LEN
                .word   428
effect_lost:    .long   sfx_req1, SND_LOST, SND_LOST_LEN
                .word   428
| The tune: 32 steps of Paula periods for a 32-byte wave (0 rests), a
| slow rising and falling figure in A minor.
tune:
    .word   254, 0, 214, 190, 254, 0, 170, 190
    .word   214, 0, 254, 285, 320, 0, 285, 0
    .word   254, 0, 214, 190, 170, 0, 160, 170
    .word   190, 0, 214, 254, 285, 0, 0, 0

    .bss
    .balign 4
reply_port:     .space  MP_SIZE
    .balign 4
audio_req:      .space  IOA_SIZE
    .balign 4
sfx_req0:       .space  IOA_SIZE+2      | the request, then a sent-before flag
sfx_req1:       .space  IOA_SIZE+2
tune_on:        .space  2
note_wait:      .space  2
note_index:     .space  2
note_volume:    .space  2
    .text
