| Say: writes its argument text and a line feed to the CLI's output, the
| way a start-up script greets the player. The arguments are parsed with
| ReadArgs against the template TEXT/A/F: the whole rest of the line,
| which must not be empty. Returns 0, or 20 when the arguments are wrong.

    .include "amiga.i"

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
    movea.l %a0,%a1
1:  tst.b   (%a1)+
    bne.s   1b
    subq.l  #1,%a1
    move.l  %a1,%d3
    sub.l   %a0,%d3                     | its length
    jsr     LVOOutput(%a6)
    move.l  %d0,%d4
    move.l  %d4,%d1
    move.l  %a0,%d2
    jsr     LVOWrite(%a6)
    move.l  %d4,%d1
    move.l  #newline,%d2
    moveq   #1,%d3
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
newline:    .byte   10

    .bss
    .balign 4
dos_base:   .space  4
rdargs:     .space  4
args:       .space  4                   | one long per template item
