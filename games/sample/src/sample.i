| Lumen Drift, the sample game: shared constants. The screen, the layout
| of the data files that games/sample/gen draws, the structure offsets of
| the system calls it makes, and the game's own limits.

| The screen: one low-resolution ViewPort of five bitplanes.
    .equ    SCR_W, 320
    .equ    SCR_H, 256
    .equ    ROW, SCR_W / 8              | bytes a bitplane line
    .equ    PLANE, ROW * SCR_H          | bytes a bitplane
    .equ    DEPTH, 5
    .equ    HUD_H, 12                   | score line at the top
    .equ    GROUND_Y, 240               | first line of the ground
    .equ    BANDS, 32                   | copper gradient: colour 0 every 8 lines

| Data/gfx: palette, gradient, two sprites and four 16 x 16 blitter objects
    .equ    GFX_PALETTE, 0              | 32 colours
    .equ    GFX_GRADIENT, 64            | 32 colour-0 values, one a band
    .equ    GFX_SHIP, 128               | sprite, 12 rows
    .equ    GFX_SPARK, 184              | sprite, 8 rows
    .equ    GFX_BOBS, 224
    .equ    BOB_PLANE, 64               | 16 rows of two words
    .equ    BOB_SIZE, BOB_PLANE * 6     | five planes and the mask
    .equ    GFX_SIZE, GFX_BOBS + 4 * BOB_SIZE
    .equ    BOB_BLUE, 0                 | image numbers
    .equ    BOB_ROSE, 1
    .equ    BOB_BURST1, 2
    .equ    BOB_BURST2, 3
    .equ    SHIP_H, 12
    .equ    SPARK_H, 8

| Data/sounds: signed bytes, lengths even
    .equ    SND_SPARK, 0
    .equ    SND_SPARK_LEN, 1800
    .equ    SND_BURST, 1800
    .equ    SND_BURST_LEN, 4000
    .equ    SND_LOST, 5800
    .equ    SND_LOST_LEN, 8000
    .equ    SND_WAVE, 13800
    .equ    SND_WAVE_LEN, 32
    .equ    SOUNDS_SIZE, 13832

| Data/font: a TextFont whose pointers are offsets from the file's start
    .equ    FONT_MAX, 1024

| Data/levels: a count word, then rows of four words
    .equ    LV_SPAWN, 0                 | frames between new orbs
    .equ    LV_SPEED, 2                 | fall speed, quarter pixels a frame
    .equ    LV_MAX, 4                   | orbs at once
    .equ    LV_CLEAR, 6                 | orbs to clear the level
    .equ    LV_ROW, 8
    .equ    LEVELS_MAX, 2 + 16 * LV_ROW

| Data/scores: five rows of a score long and a three-letter name
    .equ    HS_ROWS, 5
    .equ    HS_ROW, 8

| Orbs: records of the objects the blitter draws
    .equ    ORBS, 6
    .equ    OB_STATE, 0                 | 0 free, 1 falling, 2.. burst frames left
    .equ    OB_IMAGE, 2
    .equ    OB_X, 4                     | pixels
    .equ    OB_Y, 6                     | quarter pixels
    .equ    OB_DX, 8                    | pixels a frame, -1 or 1
    .equ    OB_DRAWN, 10                | 1 when it is on the screen
    .equ    OB_DRAWX, 12                | where it was drawn
    .equ    OB_DRAWY, 14
    .equ    OB_SIZE, 16
    .equ    BURST_FRAMES, 12

| The player
    .equ    SHIP_Y, GROUND_Y - SHIP_H - 2
    .equ    SHIP_MIN_X, 0
    .equ    SHIP_MAX_X, SCR_W - 16
    .equ    SHIP_SPEED, 3
    .equ    SPARK_SPEED, 6
    .equ    START_LIVES, 3
    .equ    ORB_POINTS, 10

| Game modes
    .equ    MODE_TITLE, 0
    .equ    MODE_PLAY, 1
    .equ    MODE_LOST, 2                | a life lost: the field pauses
    .equ    MODE_OVER, 3
    .equ    LOST_FRAMES, 75
    .equ    OVER_FRAMES, 200

| Raw key codes
    .equ    KEY_SPACE, 0x40
    .equ    KEY_RETURN, 0x44
    .equ    KEY_ESC, 0x45
    .equ    KEY_UP, 0x4C
    .equ    KEY_DOWN, 0x4D
    .equ    KEY_RIGHT, 0x4E
    .equ    KEY_LEFT, 0x4F

| Hardware
    .equ    CUSTOM, 0xDFF000
    .equ    JOY1DAT, 0x00C
    .equ    POTGOR, 0x016               | bit 14: button 2 of port 2, low when pressed
    .equ    DMACONR, 0x002
    .equ    BLTCON0, 0x040
    .equ    BLTCON1, 0x042
    .equ    BLTAFWM, 0x044
    .equ    BLTALWM, 0x046
    .equ    BLTCPT, 0x048
    .equ    BLTBPT, 0x04C
    .equ    BLTAPT, 0x050
    .equ    BLTDPT, 0x054
    .equ    BLTSIZE, 0x058
    .equ    BLTCMOD, 0x060
    .equ    BLTBMOD, 0x062
    .equ    BLTAMOD, 0x064
    .equ    BLTDMOD, 0x066
    .equ    DMACON, 0x096
    .equ    AUD2LC, 0x0C0
    .equ    AUD2LEN, 0x0C4
    .equ    AUD2PER, 0x0C6
    .equ    AUD2VOL, 0x0C8
    .equ    CIAA_PRA, 0xBFE001          | bit 7: fire of port 2, low when pressed

| System structures
    .equ    VIEW_SIZE, 18
    .equ    V_VIEWPORT, 0
    .equ    VP_SIZE, 40
    .equ    VP_COLORMAP, 4
    .equ    VP_UCOPINS, 20
    .equ    VP_DWIDTH, 24
    .equ    VP_DHEIGHT, 26
    .equ    VP_RASINFO, 36
    .equ    RI_SIZE, 12
    .equ    RI_BITMAP, 4
    .equ    BM_SIZE, 40
    .equ    BM_PLANES, 8
    .equ    RP_SIZE, 100
    .equ    RP_BITMAP, 4
    .equ    UCL_SIZE, 12
    .equ    UCL_FIRST, 4
    .equ    UCL_CURRENT, 8
    .equ    CL_SIZE, 34
    .equ    CL_COPINS, 12
    .equ    CL_COPPTR, 16
    .equ    CL_COUNT, 28
    .equ    CL_MAXCOUNT, 30
    .equ    UCOP_MAX, 2 * BANDS + 4
    .equ    SS_SIZE, 14                 | SimpleSprite
    .equ    SS_HEIGHT, 4
    .equ    TF_CHARDATA, 34             | TextFont
    .equ    TF_CHARLOC, 40
    .equ    MP_SIZE, 34                 | MsgPort
    .equ    MP_FLAGS, 14
    .equ    MP_SIGBIT, 15
    .equ    MP_SIGTASK, 16
    .equ    MP_MSGLIST, 20
    .equ    MN_REPLYPORT, 14
    .equ    IO_COMMAND, 28
    .equ    IO_FLAGS, 30
    .equ    IO_UNIT, 24
    .equ    IO_DATA, 40                 | IOStdReq
    .equ    IOSTD_SIZE, 48
    .equ    IOA_ALLOCKEY, 32            | IOAudio
    .equ    IOA_DATA, 34
    .equ    IOA_LENGTH, 38
    .equ    IOA_PERIOD, 42
    .equ    IOA_VOLUME, 44
    .equ    IOA_CYCLES, 46
    .equ    IOA_SIZE, 68
    .equ    IS_SIZE, 22                 | Interrupt
    .equ    IS_DATA, 14
    .equ    IS_CODE, 18
    .equ    IE_CLASS, 4                 | InputEvent
    .equ    IE_CODE, 6
    .equ    IECLASS_RAWKEY, 1
    .equ    IND_ADDHANDLER, 9
    .equ    CMD_WRITE, 3
    .equ    ADIOF_PERVOL, 0x10
    .equ    ADIOF_NOWAIT, 0x40
