| System constants for 68000 sources built by the project's tools: library
| vector offsets (called as jsr LVOName(%a6) with the library base in A6),
| memory flags and structure offsets. Only what the project's programs use.

| exec.library (base at address 4)
    .equ    ExecBase, 4
    .equ    LVOFindResident, -96
    .equ    LVOForbid, -132
    .equ    LVOPermit, -138
    .equ    LVOAllocMem, -198
    .equ    LVOFreeMem, -210
    .equ    LVOFindTask, -294
    .equ    LVOWait, -318
    .equ    LVOOldOpenLibrary, -408
    .equ    LVOCloseLibrary, -414
    .equ    LVOOpenLibrary, -552

| graphics.library
    .equ    LVOLoadView, -222
    .equ    LVOWaitBlit, -228
    .equ    LVOWaitTOF, -270
    .equ    LVOOwnBlitter, -456
    .equ    LVODisownBlitter, -462

| dos.library
    .equ    LVOOpen, -30
    .equ    LVOClose, -36
    .equ    LVORead, -42
    .equ    LVOWrite, -48
    .equ    LVOOutput, -60
    .equ    LVODelay, -198

| AllocMem requirements
    .equ    MEMF_PUBLIC, 1
    .equ    MEMF_CHIP, 2
    .equ    MEMF_FAST, 4
    .equ    MEMF_CLEAR, 0x10000

| struct Resident
    .equ    RT_INIT, 22

| CLI return codes
    .equ    RETURN_OK, 0
    .equ    RETURN_FAIL, 20

| dos.library, AmigaOS 2.0 argument parsing (provided at version 34 too)
    .equ    LVOReadArgs, -798
    .equ    LVOFreeArgs, -858

| exec.library: signals, messages and devices
    .equ    LVOAllocSignal, -330
    .equ    LVOFreeSignal, -336
    .equ    LVOGetMsg, -372
    .equ    LVOOpenDevice, -444
    .equ    LVOCloseDevice, -450
    .equ    LVODoIO, -456
    .equ    LVOSendIO, -462
    .equ    LVOCheckIO, -468
    .equ    LVOWaitIO, -474
    .equ    LVOAbortIO, -480

| graphics.library: display, sprites, drawing and user copper lists
    .equ    LVOText, -60
    .equ    LVOSetFont, -66
    .equ    LVOLoadRGB4, -192
    .equ    LVOInitRastPort, -198
    .equ    LVOInitVPort, -204
    .equ    LVOMrgCop, -210
    .equ    LVOMakeVPort, -216
    .equ    LVOSetRast, -234
    .equ    LVOMove, -240
    .equ    LVOSetRGB4, -288
    .equ    LVORectFill, -306
    .equ    LVOSetAPen, -342
    .equ    LVOSetBPen, -348
    .equ    LVOSetDrMd, -354
    .equ    LVOInitView, -360
    .equ    LVOCBump, -366
    .equ    LVOCMove, -372
    .equ    LVOCWait, -378
    .equ    LVOInitBitMap, -390
    .equ    LVOGetSprite, -408
    .equ    LVOChangeSprite, -420
    .equ    LVOMoveSprite, -426
    .equ    LVOGetColorMap, -570

| dos.library Open modes
    .equ    MODE_OLDFILE, 1005
