| asker: the program on Disk 1 of the tests' own three-disk set. Like a
| game on several disks it reads a file from Disk 2 by its volume name
| ("Two:part2"), then one from Disk 3 ("Three:part3"), trying again every
| half second while the volume is in no drive (requesters are off, so a
| missing volume is an error rather than a stop). Its progress is kept in
| chip RAM for the tests:
|   0x70000 "ASKR"
|   0x70004 stage: 1 waits for Two, 2 waits for Three, 3 has read both
|   0x70008 the tries that found no volume
|   0x70010 the first 16 bytes of part2, 0x70020 those of part3
    .include "amiga.i"

    .equ    MODE_OLDFILE, 1005
    .equ    PR_WINDOWPTR, 184

    .text
start:
    lea     0x70000,%a5
    move.l  #0x41534b52,(%a5)
    clr.l   8(%a5)
    movea.l ExecBase.w,%a6
    movea.l 276(%a6),%a1            | ThisTask: the CLI's process
    moveq   #-1,%d0
    move.l  %d0,PR_WINDOWPTR(%a1)
    lea     dos_name,%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    tst.l   %d0
    beq.s   fail
    movea.l %d0,%a6
    move.l  #1,4(%a5)
    lea     part2,%a2
    lea     0x10(%a5),%a3
    bsr.s   fetch
    move.l  #2,4(%a5)
    lea     part3,%a2
    lea     0x20(%a5),%a3
    bsr.s   fetch
    move.l  #3,4(%a5)
| The game runs on: wait for ever.
idle:
    moveq   #50,%d1
    jsr     LVODelay(%a6)
    bra.s   idle
fail:
    moveq   #RETURN_FAIL,%d0
    rts

| Opens the file named at A2 (waiting for its volume), reads 16 bytes to A3.
fetch:
    move.l  %a2,%d1
    move.l  #MODE_OLDFILE,%d2
    jsr     LVOOpen(%a6)
    tst.l   %d0
    bne.s   1f
    addq.l  #1,8(%a5)
    moveq   #25,%d1
    jsr     LVODelay(%a6)
    bra.s   fetch
1:  move.l  %d0,%d4
    move.l  %d4,%d1
    move.l  %a3,%d2
    moveq   #16,%d3
    jsr     LVORead(%a6)
    move.l  %d4,%d1
    jsr     LVOClose(%a6)
    rts

    .data
dos_name:
    .asciz  "dos.library"
part2:
    .asciz  "Two:part2"
part3:
    .asciz  "Three:part3"
