| test.library: a disk library with an auto-init RomTag, for exec's
| OpenLibrary from LIBS:. Its one function (-30) doubles D0.
    .text
    moveq   #-1,%d0                 | not a program
    rts
romtag:
    .word   0x4AFC
    .long   romtag
    .long   endskip
    .byte   0x80                    | RTF_AUTOINIT
    .byte   3                       | version
    .byte   9                       | NT_LIBRARY
    .byte   0
    .long   name
    .long   idstring
    .long   inittable
endskip:
name:       .asciz  "test.library"
idstring:   .asciz  "test 3.1"
    .even
inittable:
    .long   40                      | size of the base
    .long   functions
    .long   data
    .long   init
functions:
    .long   open, close, expunge, reserved, double
    .long   -1
data:
    .byte   0xA0, 14, 6             | byte at offset 14 (lib_Flags) = 6
    .byte   0
    .even
init:                               | D0 = base, A0 = segment list
    move.l  %d0,%a1
    move.l  %a0,36(%a1)             | keep the segment list in the base
    rts
open:
    addq.w  #1,32(%a6)
    move.l  %a6,%d0
    rts
close:
    subq.w  #1,32(%a6)
expunge:
reserved:
    moveq   #0,%d0
    rts
double:
    add.l   %d0,%d0
    rts
