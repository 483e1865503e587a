| Say: writes its argument text and a line feed to the CLI's output, the
| way a start-up script greets the player. The arguments are parsed with
| ReadArgs against the template TEXT/A/F: the whole rest of the line,
| which must not be empty. Returns 0, or 20 when the arguments are wrong.
| A text longer than the line buffer is cut.

    .include "amiga.i"

    .equ    LINE_MAX, 256

    .text
start:
    movea.l ExecBase.w,%a6
    lea     dos_name,%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,dos_base
    beq.s   fail
    movea.l %d0,%a6

    move.l  #template,%d1
    move.l  #args,%d2
    moveq   #0,%d3
    jsr     LVOReadArgs(%a6)
    move.l  %d0,rdargs
    beq.s   fail_close

    movea.l args,%a0                    | TEXT: a C string
    lea     line,%a1                    | copied with a line feed after it,
    move.w  #LINE_MAX-2,%d0             | so the text reaches the console in
1:  move.b  (%a0)+,(%a1)+               | one Write
    dbeq    %d0,1b
    bne.s   2f
    subq.l  #1,%a1                      | back onto the NUL
2:  move.b  #10,(%a1)+
    move.l  %a1,%d3
    subi.l  #line,%d3                   | its length
    jsr     LVOOutput(%a6)
    move.l  %d0,%d1
    move.l  #line,%d2
    jsr     LVOWrite(%a6)

    move.l  rdargs,%d1
    jsr     LVOFreeArgs(%a6)
    bsr.s   close_dos
    moveq   #RETURN_OK,%d0
    rts

fail_close:
    bsr.s   close_dos
fail:
    moveq   #RETURN_FAIL,%d0
    rts

close_dos:
    movea.l %a6,%a1
    movea.l ExecBase.w,%a6
    jsr     LVOCloseLibrary(%a6)
    rts

    .data
dos_name:   .asciz  "dos.library"
template:   .asciz  "TEXT/A/F"

    .bss
    .balign 4
dos_base:   .space  4
rdargs:     .space  4
args:       .space  4                   | one long per template item
line:       .space  LINE_MAX
