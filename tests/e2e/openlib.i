| For the tests' 68000 programs: opening the libraries they call, and the
| intuition calls more than one of them makes (amiga.i holds exec's).
|   OPENLIB name, dest   OpenLibrary(name, 0) with A6 = ExecBase: the base
|                        in D0 and in dest, Z set when the open failed
|   LIBNAMES             the strings graphics_name, intuition_name and
|                        layers_name, for the data section
    .equ    LVOOpenScreen, -198
    .equ    LVOOpenWindow, -204

    .macro  OPENLIB name, dest
    movea.l ExecBase.w,%a6
    lea     \name,%a1
    moveq   #0,%d0
    jsr     LVOOpenLibrary(%a6)
    move.l  %d0,\dest
    .endm

    .macro  LIBNAMES
graphics_name:
    .asciz  "graphics.library"
intuition_name:
    .asciz  "intuition.library"
layers_name:
    .asciz  "layers.library"
    .even
    .endm
