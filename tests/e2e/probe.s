| probe: records how the CLI entered it, for the end-to-end tests, at fixed
| places in chip RAM that the tests read from the run's chip RAM dump:
|   0x70000 D0, A0, D1, D2, A4, (A4), A7, (A7), pr_CIS, pr_COS
|   0x70040 the CLI's command name (a BSTR)
|   0x70080 how many times a probe has run
|   0x70100 the argument block, 512 bytes
    .include "amiga.i"

    .text
start:
    lea     0x70000,%a5
    move.l  %d0,(%a5)+
    move.l  %a0,(%a5)+
    move.l  %d1,(%a5)+
    move.l  %d2,(%a5)+
    move.l  %a4,(%a5)+
    move.l  (%a4),(%a5)+
    move.l  %a7,(%a5)+
    move.l  (%a7),(%a5)+
    movea.l ExecBase.w,%a6
    movea.l 276(%a6),%a1            | ThisTask: the CLI's Process
    move.l  156(%a1),(%a5)+         | pr_CIS
    move.l  160(%a1),(%a5)+         | pr_COS
    move.l  172(%a1),%d3            | pr_CLI
    lsl.l   #2,%d3
    movea.l %d3,%a1
    move.l  16(%a1),%d3             | cli_CommandName
    lsl.l   #2,%d3
    movea.l %d3,%a1
    lea     0x70040,%a2
    moveq   #63,%d3
1:  move.b  (%a1)+,(%a2)+
    dbra    %d3,1b
    lea     0x70100,%a2
    move.w  #511,%d3
2:  move.b  (%a0)+,(%a2)+
    dbra    %d3,2b
    addq.l  #1,0x70080
    moveq   #0,%d0
    rts
