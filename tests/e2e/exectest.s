| exectest: exec calls that need a running dos or supervisor mode; results
| at 0x70000: test.library's base, -30(21), its version, its flags, the
| second open's count, the SR seen by a Supervisor routine, SuperState's
| D0, the SR after SuperState, the SR after UserState.
    .include "amiga.i"
    .equ    LVOSupervisor, -30
    .equ    LVOSuperState, -150
    .equ    LVOUserState, -156

    .text
start:
    movea.l ExecBase.w,%a6
    lea     0x70000,%a4
    lea     libname(%pc),%a1
    moveq   #2,%d0
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,(%a4)
    beq.s   done
    movea.l %d0,%a5
    moveq   #21,%d0
    exg     %a5,%a6
    jsr     -30(%a6)
    exg     %a5,%a6
    move.l  %d0,4(%a4)
    move.w  20(%a5),10(%a4)
    move.b  14(%a5),15(%a4)
    lea     libname(%pc),%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    movea.l %d0,%a0
    move.w  32(%a0),18(%a4)

    lea     in_super(%pc),%a5
    jsr     LVOSupervisor(%a6)
    jsr     LVOSuperState(%a6)
    move.l  %d0,24(%a4)
    move.w  %sr,30(%a4)
    jsr     LVOUserState(%a6)
    move.w  %sr,34(%a4)
done:
    moveq   #0,%d0
    rts

in_super:
    move.w  %sr,22(%a4)
    rte

libname:    .asciz  "test.library"
