| Opens a 320 x 256 x 5 custom screen and a borderless 300 x 220 window on
| it at 8,16, and draws into the window's RastPort with every drawing call,
| printing with the proportional font it carries. What the calls answer
| goes to MAIL; then it waits a frame at a time for ever.
|   MAIL +0 done (1), +4 screen, +8 window, +12 ReadPixel(100, 5),
|   +16 TextLength of the first line, +20 BltBitMap's plane count
    .include "amiga.i"
    .include "../../e2e/openlib.i"
    .set    MAIL, 0x300

    .equ    LVOText, -60
    .equ    LVOTextLength, -54
    .equ    LVOSetFont, -66
    .equ    LVOLoadRGB4, -192
    .equ    LVOSetRast, -234
    .equ    LVOMove, -240
    .equ    LVODraw, -246
    .equ    LVORectFill, -306
    .equ    LVOReadPixel, -318
    .equ    LVOWritePixel, -324
    .equ    LVOSetAPen, -342
    .equ    LVOSetBPen, -348
    .equ    LVOSetDrMd, -354
    .equ    LVOBltBitMap, -30
    .equ    LVOBltBitMapRastPort, -606
    .equ    LVONewRegion, -516
    .equ    LVOOrRectRegion, -510
    .equ    LVODisposeRegion, -534
    .equ    LVOInstallClipRegion, -174

    .text
start:
    OPENLIB intuition_name, intbase
    OPENLIB graphics_name, %a4      | A4: graphics
    OPENLIB layers_name, laybase

    move.l  intbase,%a6
    lea     newscreen,%a0
    jsr     LVOOpenScreen(%a6)
    move.l  %d0,MAIL+4
    move.l  %d0,%a5                 | A5: the screen
    lea     newwindow,%a0
    move.l  %a5,30(%a0)             | nw_Screen
    jsr     LVOOpenWindow(%a6)
    move.l  %d0,MAIL+8
    move.l  %d0,%a3                 | A3: the window
    move.l  50(%a3),%a2             | A2: its RastPort

    move.l  %a4,%a6
    lea     44(%a5),%a0             | the screen's ViewPort
    lea     palette,%a1
    moveq   #32,%d0
    jsr     LVOLoadRGB4(%a6)
    lea     84(%a5),%a1             | the screen's RastPort: clear all of it
    moveq   #0,%d0
    jsr     LVOSetRast(%a6)
    move.l  %a2,%a1                 | the window: pen 1 inside the layer only
    moveq   #1,%d0
    jsr     LVOSetRast(%a6)

    moveq   #2,%d0
    bsr     apen
    movem.w rect1,%d0-%d3
    move.l  %a2,%a1
    jsr     LVORectFill(%a6)

    moveq   #3,%d0
    bsr     apen
    moveq   #0,%d0
    moveq   #0,%d1
    bsr     move
    move.l  #219,%d0
    move.l  #219,%d1
    bsr     draw
    move.l  #299,%d0
    move.l  #219,%d1
    bsr     draw
    move.l  #299,%d0
    moveq   #0,%d1
    bsr     draw

    moveq   #31,%d0
    bsr     apen
    move.l  %a2,%a1
    moveq   #100,%d0
    moveq   #5,%d1
    jsr     LVOWritePixel(%a6)

    moveq   #2,%d0                  | COMPLEMENT
    bsr     drmd
    movem.w rect2,%d0-%d3
    move.l  %a2,%a1
    jsr     LVORectFill(%a6)

    move.l  %a2,%a1
    lea     font,%a0
    jsr     LVOSetFont(%a6)
    moveq   #4,%d0
    bsr     apen
    move.l  %a2,%a1
    moveq   #5,%d0
    jsr     LVOSetBPen(%a6)
    moveq   #1,%d0                  | JAM2
    bsr     drmd
    moveq   #20,%d0
    moveq   #100,%d1
    bsr     move
    move.l  %a2,%a1
    lea     line1(%pc),%a0
    moveq   #9,%d0
    jsr     LVOText(%a6)
    move.l  %a2,%a1
    lea     line1(%pc),%a0
    moveq   #9,%d0
    jsr     LVOTextLength(%a6)
    move.l  %d0,MAIL+16
    moveq   #6,%d0
    bsr     apen
    moveq   #0,%d0                  | JAM1
    bsr     drmd
    moveq   #20,%d0
    moveq   #120,%d1
    bsr     move
    move.l  %a2,%a1
    lea     line2(%pc),%a0
    moveq   #7,%d0
    jsr     LVOText(%a6)

    | A 32 x 16 two-plane bitmap in chip RAM: plane 0 0xF0F0, plane 1 0xFF00.
    move.l  ExecBase,%a6
    move.l  #128,%d0
    move.l  #MEMF_CHIP,%d1
    jsr     LVOAllocMem(%a6)
    move.l  %d0,%a0
    lea     srcbm+8,%a1
    move.l  %a0,(%a1)+
    moveq   #31,%d1
1:  move.w  #0xF0F0,(%a0)+
    dbra    %d1,1b
    move.l  %a0,(%a1)
    moveq   #31,%d1
2:  move.w  #0xFF00,(%a0)+
    dbra    %d1,2b
    move.l  %a4,%a6
    lea     srcbm,%a0
    moveq   #0,%d0
    moveq   #0,%d1
    move.l  %a2,%a1
    move.l  #200,%d2
    moveq   #100,%d3
    moveq   #32,%d4
    moveq   #16,%d5
    move.l  #0xC0,%d6
    jsr     LVOBltBitMapRastPort(%a6)

    | The filled rectangle copied within the screen's bitmap.
    lea     184(%a5),%a0
    move.l  %a0,%a1
    moveq   #18,%d0
    moveq   #26,%d1
    move.l  #150,%d2
    move.l  #150,%d3
    moveq   #50,%d4
    moveq   #30,%d5
    move.l  #0xC0,%d6
    move.l  #0xFF,%d7
    jsr     LVOBltBitMap(%a6)
    move.l  %d0,MAIL+20

    | A fill clipped to a one-rectangle region.
    jsr     LVONewRegion(%a6)
    move.l  %d0,%a5                 | A5: the region from here on
    move.l  %d0,%a0
    lea     rect3,%a1
    jsr     LVOOrRectRegion(%a6)
    move.l  laybase,%a6
    move.l  124(%a3),%a0            | the window's layer
    move.l  %a5,%a1
    jsr     LVOInstallClipRegion(%a6)
    move.l  %a4,%a6
    moveq   #7,%d0
    bsr     apen
    move.l  %a2,%a1
    moveq   #0,%d0
    move.l  #140,%d1
    move.l  #299,%d2
    move.l  #169,%d3
    jsr     LVORectFill(%a6)
    move.l  laybase,%a6
    move.l  124(%a3),%a0
    sub.l   %a1,%a1
    jsr     LVOInstallClipRegion(%a6)
    move.l  %a4,%a6
    move.l  %a5,%a0
    jsr     LVODisposeRegion(%a6)

    move.l  %a2,%a1
    moveq   #100,%d0
    moveq   #5,%d1
    jsr     LVOReadPixel(%a6)
    move.l  %d0,MAIL+12
    move.l  #1,MAIL
idle:
    jsr     LVOWaitTOF(%a6)
    bra.s   idle

apen:
    move.l  %a2,%a1
    jmp     LVOSetAPen(%a6)
drmd:
    move.l  %a2,%a1
    jmp     LVOSetDrMd(%a6)
move:
    move.l  %a2,%a1
    jmp     LVOMove(%a6)
draw:
    move.l  %a2,%a1
    jmp     LVODraw(%a6)

    LIBNAMES
line1:
    .ascii  "ABCDEZ AB"
line2:
    .ascii  "BAD CAB"

    .data
    .even
intbase:
    .long   0
laybase:
    .long   0
newscreen:
    .word   0, 0, 320, 256, 5       | left, top, width, height, depth
    .byte   0, 1                    | detail and block pens
    .word   0, 0x000F               | view modes, CUSTOMSCREEN
    .long   0, 0, 0, 0              | font, title, gadgets, custom bitmap
newwindow:
    .word   8, 16, 300, 220
    .byte   0, 1
    .long   0                       | IDCMP flags
    .long   0x1800                  | BORDERLESS | ACTIVATE
    .long   0, 0, 0, 0, 0           | gadgets, check mark, title, screen, bitmap
    .word   0, 0, 0, 0, 0x000F      | limits, CUSTOMSCREEN
rect1:
    .word   10, 10, 59, 39
rect2:
    .word   40, 30, 79, 49
rect3:
    .word   0, 150, 99, 159
palette:
    .word   0x000, 0x511, 0xA22, 0xF33, 0x444, 0x955, 0xE66, 0x377
    .word   0x880, 0xD91, 0x2A2, 0x7B3, 0xCC4, 0x1D5, 0x6E6, 0xBF7
    .word   0x008, 0x519, 0xA2A, 0xF3B, 0x44C, 0x95D, 0xE6E, 0x37F
    .word   0x888, 0xD99, 0x2AA, 0x7BB, 0xCCC, 0x1DD, 0x6EE, 0xBFF
srcbm:
    .word   4, 16                   | bytes per row, rows
    .byte   0, 2                    | flags, depth
    .word   0
    .long   0, 0, 0, 0, 0, 0, 0, 0

| A proportional TextFont of 8 rows, baseline 6: A-E and a box for the rest.
font:
    .long   0, 0
    .byte   12, 0                   | NT_FONT
    .long   0, 0
    .word   52
    .word   8                       | tf_YSize
    .byte   0, 0x20                 | tf_Style, tf_Flags: FPF_PROPORTIONAL
    .word   6, 6                    | tf_XSize, tf_Baseline
    .word   0, 0
    .byte   'A', 'E'
    .long   chardata
    .word   4                       | tf_Modulo
    .long   charloc, charspace, charkern
charloc:
    .long   (0 << 16) + 5, (5 << 16) + 5, (10 << 16) + 4, (14 << 16) + 5, (19 << 16) + 4, (23 << 16) + 5
charspace:
    .word   6, 6, 5, 6, 5, 6
charkern:
    .word   0, 0, 1, 0, 0, 0
chardata:
    .long   0b01110111100111111001111111110000
    .long   0b10001100011000100101000100010000
    .long   0b10001111101000100011110100010000
    .long   0b11111100011000100011000100010000
    .long   0b10001100011000100011000100010000
    .long   0b10001100011000100101000100010000
    .long   0b10001111100111111001111111110000
    .long   0b00000000000000000000000000000000
