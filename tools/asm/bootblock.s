| The standard bootblock of an OFS floppy, as the system's own disk tool
| writes it. Entered with A6 = ExecBase and A1 = the boot I/O request; it
| finds the dos.library resident and returns its init address in A0 with
| D0 = 0 so that the boot code starts AmigaDOS, or D0 = -1 to report failure.
| ofs_build fills in the checksum.

    .include "amiga.i"

    .text
    .ascii  "DOS"
    .byte   0                   | OFS
    .long   0                   | checksum
    .long   880                 | root block

boot:
    lea     dos_name(%pc),%a1
    jsr     LVOFindResident(%a6)
    tst.l   %d0
    beq.s   no_dos
    movea.l %d0,%a0
    movea.l RT_INIT(%a0),%a0
    moveq   #0,%d0
    rts
no_dos:
    moveq   #-1,%d0
    rts

dos_name:
    .asciz  "dos.library"
