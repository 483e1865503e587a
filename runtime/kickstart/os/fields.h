// Field offsets of the Kickstart 1.3 structures in Amiga memory, in bytes
// from the structure's start, and the sizes the code allocates.
#pragma once
#include <cstdint>

// Node, List.
constexpr uint32_t LN_SUCC = 0, LN_PRED = 4, LN_TYPE = 8, LN_PRI = 9, LN_NAME = 10, LN_SIZE = 14;
constexpr uint32_t LH_HEAD = 0, LH_TAIL = 4, LH_TAILPRED = 8, LH_TYPE = 12, LH_SIZE = 14;

// Library (after its Node).
constexpr uint32_t LIB_FLAGS = 14, LIB_NEGSIZE = 16, LIB_POSSIZE = 18, LIB_VERSION = 20, LIB_REVISION = 22,
                   LIB_IDSTRING = 24, LIB_SUM = 28, LIB_OPENCNT = 32, LIB_SIZE = 34;

// Interrupt.
constexpr uint32_t IS_DATA = 14, IS_CODE = 18, IS_SIZE = 22;

// SignalSemaphore: its wait queue is a MinList.
constexpr uint32_t SEM_NESTCOUNT = 14, SEM_WAITQUEUE = 16, SEM_OWNER = 40, SEM_QUEUECOUNT = 44, SEM_SIZE = 46;

// MemList: its MemEntries (8 bytes each) follow from ML_ME.
constexpr uint32_t ML_NUMENTRIES = 14, ML_ME = 16;
constexpr uint32_t ME_ADDR = 0, ME_LENGTH = 4, ME_SIZE = 8;

// MemHeader and MemChunk.
constexpr uint32_t MH_ATTRIBUTES = 14, MH_FIRST = 16, MH_LOWER = 20, MH_UPPER = 24, MH_FREE = 28, MH_SIZE = 32;
constexpr uint32_t MC_NEXT = 0, MC_BYTES = 4;

// The table an RTF_AUTOINIT ROMTag's rt_Init points at.
constexpr uint32_t AI_DATASIZE = 0, AI_FUNCTIONS = 4, AI_DATAINIT = 8, AI_INITROUTINE = 12;

// Resident (a ROMTag).
constexpr uint32_t RT_MATCHWORD = 0, RT_MATCHTAG = 2, RT_ENDSKIP = 6, RT_FLAGS = 10, RT_VERSION = 11, RT_TYPE = 12,
                   RT_PRI = 13, RT_NAME = 14, RT_IDSTRING = 18, RT_INIT = 22, RT_SIZE = 26;

// MsgPort, Message.
constexpr uint32_t MP_FLAGS = 14, MP_SIGBIT = 15, MP_SIGTASK = 16, MP_MSGLIST = 20, MP_SIZE = 34;
constexpr uint32_t MN_REPLYPORT = 14, MN_LENGTH = 18, MN_SIZE = 20;

// IORequest and IOStdReq.
constexpr uint32_t IO_DEVICE = 20, IO_UNIT = 24, IO_COMMAND = 28, IO_FLAGS = 30, IO_ERROR = 31, IO_SIZE = 32;
constexpr uint32_t IO_ACTUAL = 32, IO_LENGTH = 36, IO_DATA = 40, IO_OFFSET = 44, IOSTD_SIZE = 48;
constexpr uint8_t IOF_QUICK = 0x01;

// Task, Process.
constexpr uint32_t TC_FLAGS = 14, TC_STATE = 15, TC_IDNESTCNT = 16, TC_TDNESTCNT = 17, TC_SIGALLOC = 18,
                   TC_SIGWAIT = 22, TC_SIGRECVD = 26, TC_SIGEXCEPT = 30, TC_SPREG = 54, TC_SPLOWER = 58,
                   TC_SPUPPER = 62, TC_MEMENTRY = 74, TC_USERDATA = 88, TC_SIZE = 92;
constexpr uint32_t PR_MSGPORT = 92, PR_SEGLIST = 128, PR_STACKSIZE = 132, PR_GLOBVEC = 136, PR_TASKNUM = 140,
                   PR_STACKBASE = 144, PR_RESULT2 = 148, PR_CURRENTDIR = 152, PR_CIS = 156, PR_COS = 160,
                   PR_CONSOLETASK = 164, PR_FILESYSTEMTASK = 168, PR_CLI = 172, PR_RETURNADDR = 176,
                   PR_PKTWAIT = 180, PR_WINDOWPTR = 184, PR_SIZE = 188;

// ExecBase.
constexpr uint32_t EB_SOFTVER = 34, EB_INTVECTS = 84, EB_THISTASK = 276, EB_IDNESTCNT = 294,
                   EB_TDNESTCNT = 295, EB_ATTNFLAGS = 296, EB_MEMLIST = 322, EB_RESOURCELIST = 336,
                   EB_DEVICELIST = 350, EB_INTRLIST = 364, EB_LIBLIST = 378, EB_PORTLIST = 392,
                   EB_TASKREADY = 406, EB_TASKWAIT = 420, EB_SOFTINTS = 434, EB_SEMAPHORELIST = 532;
constexpr uint32_t EB_CHKBASE = 38, EB_SYSSTKUPPER = 54, EB_SYSSTKLOWER = 58, EB_MAXLOCMEM = 62,
                   EB_MAXEXTMEM = 78, EB_CHKSUM = 82, EB_QUANTUM = 288, EB_TASKSIGALLOC = 316,
                   EB_TASKTRAPALLOC = 320, EB_VBLANKFREQUENCY = 530, EB_POWERSUPPLYFREQUENCY = 531;
// One IntVector in EB_INTVECTS: iv_Data, iv_Code, iv_Node.
constexpr uint32_t IV_DATA = 0, IV_CODE = 4, IV_NODE = 8, IV_SIZE = 12;

// GfxBase.
constexpr uint32_t GFX_ACTIVIEW = 34;
constexpr uint32_t GFX_VBSRV = 74;  // the vertical-blank server's Interrupt, embedded
constexpr uint32_t GFX_COPINIT = 38;
constexpr uint32_t GFX_LOFLIST = 50;
constexpr uint32_t GFX_SPRITE_RESERVED = 166;
// The display's limits and rates, as a PAL machine's GfxBase holds them.
constexpr uint32_t GFX_DISPLAYFLAGS = 206, GFX_MAXDISPLAYROW = 212, GFX_MAXDISPLAYCOLUMN = 214,
                   GFX_NORMALDISPLAYROWS = 216, GFX_NORMALDISPLAYCOLUMNS = 218, GFX_NORMALDPMX = 220,
                   GFX_NORMALDPMY = 222, GFX_MICROSPERLINE = 232, GFX_MINDISPLAYCOLUMN = 234;

// View (18 bytes).
constexpr uint32_t VIEW_VIEWPORT = 0, VIEW_LOFCPRLIST = 4, VIEW_DYOFFSET = 12, VIEW_DXOFFSET = 14;
constexpr uint32_t VIEW_SIZE = 18;
// ViewPort (40 bytes).
constexpr uint32_t VP_NEXT = 0, VP_COLORMAP = 4, VP_DSPINS = 8, VP_UCOPINS = 20, VP_DWIDTH = 24,
                   VP_DHEIGHT = 26, VP_DXOFFSET = 28, VP_DYOFFSET = 30, VP_MODES = 32,
                   VP_SPRITEPRI = 34, VP_RASINFO = 36;
constexpr uint32_t VP_SIZE = 40;
// RasInfo, BitMap, ColorMap.
constexpr uint32_t RI_BITMAP = 4, RI_RXOFFSET = 8, RI_RYOFFSET = 10;
constexpr uint32_t BM_BYTESPERROW = 0, BM_ROWS = 2, BM_FLAGS = 4, BM_DEPTH = 5, BM_PAD = 6, BM_PLANES = 8;
constexpr uint32_t BM_SIZE = 40;
constexpr uint32_t CM_COUNT = 2, CM_TABLE = 4;
constexpr uint32_t CM_SIZE = 8;
// CopList (34 bytes), UCopList, CopIns (6 bytes), cprlist (12 bytes).
constexpr uint32_t CL_NEXT = 0, CL_COPINS = 12, CL_COPPTR = 16, CL_COPLSTART = 20, CL_COUNT = 28,
                   CL_MAXCOUNT = 30;
constexpr uint32_t CL_SIZE = 34;
constexpr uint32_t UCL_FIRST = 4;
constexpr uint32_t CPR_START = 4, CPR_MAXCOUNT = 8;
constexpr uint32_t CPR_SIZE = 12;
// SimpleSprite.
constexpr uint32_t SS_POSCTL = 0, SS_HEIGHT = 4, SS_X = 6, SS_Y = 8, SS_NUM = 10;

// RastPort (100 bytes).
constexpr uint32_t RP_LAYER = 0, RP_BITMAP = 4, RP_AREAPTRN = 8, RP_TMPRAS = 12, RP_AREAINFO = 16,
                   RP_GELSINFO = 20, RP_MASK = 24, RP_FGPEN = 25, RP_BGPEN = 26, RP_AOLPEN = 27,
                   RP_DRAWMODE = 28, RP_AREAPTSZ = 29, RP_LINPATCNT = 30, RP_FLAGS = 32, RP_LINEPTRN = 34,
                   RP_CP_X = 36, RP_CP_Y = 38, RP_MINTERMS = 40, RP_PENWIDTH = 48, RP_PENHEIGHT = 50,
                   RP_FONT = 52, RP_ALGOSTYLE = 56, RP_TXFLAGS = 57, RP_TXHEIGHT = 58, RP_TXWIDTH = 60,
                   RP_TXBASELINE = 62, RP_TXSPACING = 64, RP_USER = 66;
constexpr uint32_t RP_SIZE = 100;

// Screen: its ViewPort, RastPort and BitMap are embedded.
constexpr uint32_t SC_NEXTSCREEN = 0, SC_FIRSTWINDOW = 4, SC_LEFTEDGE = 8, SC_TOPEDGE = 10, SC_WIDTH = 12,
                   SC_HEIGHT = 14, SC_MOUSEY = 16, SC_MOUSEX = 18, SC_FLAGS = 20, SC_TITLE = 22,
                   SC_DEFAULTTITLE = 26, SC_FONT = 40, SC_VIEWPORT = 44, SC_RASTPORT = 84, SC_BITMAP = 184,
                   SC_LAYERINFO = 224;
// Window.
constexpr uint32_t WD_NEXTWINDOW = 0, WD_LEFTEDGE = 4, WD_TOPEDGE = 6, WD_WIDTH = 8, WD_HEIGHT = 10,
                   WD_MOUSEY = 12, WD_MOUSEX = 14, WD_FLAGS = 24, WD_MENUSTRIP = 28, WD_TITLE = 32,
                   WD_WSCREEN = 46, WD_RPORT = 50, WD_BORDERLEFT = 54, WD_BORDERTOP = 55, WD_BORDERRIGHT = 56,
                   WD_BORDERBOTTOM = 57, WD_FIRSTGADGET = 62, WD_IDCMPFLAGS = 82, WD_USERPORT = 86,
                   WD_WINDOWPORT = 90;

// The rest of the Screen (346 bytes) and the Window (136 bytes).
constexpr uint32_t SC_DETAILPEN = 330, SC_BLOCKPEN = 331, SC_SIZE = 346;
constexpr uint32_t WD_MINWIDTH = 16, WD_MINHEIGHT = 18, WD_MAXWIDTH = 20, WD_MAXHEIGHT = 22, WD_POINTER = 74,
                   WD_PTRHEIGHT = 78, WD_PTRWIDTH = 79, WD_XOFFSET = 80, WD_YOFFSET = 81, WD_DETAILPEN = 98,
                   WD_BLOCKPEN = 99, WD_GZZWIDTH = 112, WD_GZZHEIGHT = 114, WD_WLAYER = 124, WD_SIZE = 136;
// NewScreen, NewWindow.
constexpr uint32_t NS_LEFTEDGE = 0, NS_TOPEDGE = 2, NS_WIDTH = 4, NS_HEIGHT = 6, NS_DEPTH = 8, NS_DETAILPEN = 10,
                   NS_BLOCKPEN = 11, NS_VIEWMODES = 12, NS_TYPE = 14, NS_FONT = 16, NS_DEFAULTTITLE = 20,
                   NS_GADGETS = 24, NS_CUSTOMBITMAP = 28;
constexpr uint32_t NW_LEFTEDGE = 0, NW_TOPEDGE = 2, NW_WIDTH = 4, NW_HEIGHT = 6, NW_DETAILPEN = 8,
                   NW_BLOCKPEN = 9, NW_IDCMPFLAGS = 10, NW_FLAGS = 14, NW_FIRSTGADGET = 18, NW_TITLE = 26,
                   NW_SCREEN = 30, NW_MINWIDTH = 38, NW_MINHEIGHT = 40, NW_MAXWIDTH = 42, NW_MAXHEIGHT = 44,
                   NW_TYPE = 46;
// InputEvent (22 bytes).
constexpr uint32_t IE_NEXTEVENT = 0, IE_CLASS = 4, IE_SUBCLASS = 5, IE_CODE = 6, IE_QUALIFIER = 8, IE_X = 10, IE_Y = 12,
                   IE_TIMESTAMP = 14, IE_SIZE = 22;
constexpr uint32_t TV_SECS = 0, TV_MICRO = 4;  // a timeval, as in ie_TimeStamp
// IntuiMessage (52 bytes) after its Message.
constexpr uint32_t IM_CLASS = 20, IM_CODE = 24, IM_QUALIFIER = 26, IM_IADDRESS = 28, IM_MOUSEX = 32,
                   IM_MOUSEY = 34, IM_SECONDS = 36, IM_MICROS = 40, IM_IDCMPWINDOW = 44, IM_SIZE = 52;
// IntuitionBase: ViewLord embedded, then the active window and screens.
constexpr uint32_t IB_VIEWLORD = 0x22, IB_ACTIVEWINDOW = 0x34, IB_ACTIVESCREEN = 0x38, IB_FIRSTSCREEN = 0x3C;
// Remember.
constexpr uint32_t RM_NEXTREMEMBER = 0, RM_REMEMBERSIZE = 4, RM_MEMORY = 8, RM_SIZE = 12;

// TextFont after its Message.
constexpr uint32_t TF_YSIZE = 20, TF_STYLE = 22, TF_FLAGS = 23, TF_XSIZE = 24, TF_BASELINE = 26,
                   TF_BOLDSMEAR = 28, TF_ACCESSORS = 30, TF_LOCHAR = 32, TF_HICHAR = 33, TF_CHARDATA = 34,
                   TF_MODULO = 38, TF_CHARLOC = 40, TF_CHARSPACE = 44, TF_CHARKERN = 48, TF_SIZE = 52;
// Layer (160 bytes): its bounds and the clip region InstallClipRegion sets.
constexpr uint32_t LR_RP = 12, LR_MINX = 16, LR_MINY = 18, LR_MAXX = 20, LR_MAXY = 22, LR_WINDOW = 40,
                   LR_LAYERINFO = 68, LR_CLIPREGION = 126, LR_SIZE = 160;
// Rectangle: the bounds in a Region and a RegionRectangle.
constexpr uint32_t RECT_MINX = 0, RECT_MINY = 2, RECT_MAXX = 4, RECT_MAXY = 6;
// Region (12 bytes): bounds, then its RegionRectangles (16 bytes each),
// whose bounds are relative to the region's.
constexpr uint32_t RG_BOUNDS = 0, RG_REGIONRECTANGLE = 8, RG_SIZE = 12;
constexpr uint32_t RR_NEXT = 0, RR_PREV = 4, RR_BOUNDS = 8, RR_SIZE = 16;
// UCopList.
constexpr uint32_t UCL_NEXT = 0, UCL_COPLIST = 8;

// Process and CommandLineInterface (dos).
constexpr uint32_t CLI_RESULT2 = 0, CLI_SETNAME = 4, CLI_COMMANDDIR = 8, CLI_RETURNCODE = 12,
                   CLI_COMMANDNAME = 16, CLI_FAILLEVEL = 20, CLI_PROMPT = 24, CLI_STANDARDINPUT = 28,
                   CLI_CURRENTINPUT = 32, CLI_COMMANDFILE = 36, CLI_INTERACTIVE = 40, CLI_BACKGROUND = 44,
                   CLI_CURRENTOUTPUT = 48, CLI_DEFAULTSTACK = 52, CLI_STANDARDOUTPUT = 56, CLI_MODULE = 60;
// DosLibrary, RootNode, DosInfo, DateStamp.
constexpr uint32_t DOSLIB_ROOT = 34;
constexpr uint32_t RN_INFO = 24;
constexpr uint32_t DS_DAYS = 0, DS_MINUTE = 4, DS_TICK = 8;
// DosPacket: a Message's ln_Name points at it.
constexpr uint32_t DP_LINK = 0, DP_PORT = 4, DP_TYPE = 8, DP_RES1 = 12, DP_RES2 = 16, DP_ARG1 = 20;
// FileHandle (44 bytes): fh_Port is non-zero for an interactive handle.
constexpr uint32_t FH_PORT = 4, FH_ARG1 = 36, FH_SIZE = 44;
// FileLock (20 bytes).
constexpr uint32_t FL_LINK = 0, FL_KEY = 4, FL_ACCESS = 8, FL_TASK = 12, FL_VOLUME = 16, FL_SIZE = 20;
// DeviceList (44 bytes, the BSTR name allocated after it).
constexpr uint32_t DL_NEXT = 0, DL_TYPE = 4, DL_TASK = 8, DL_LOCK = 12, DL_NAME = 40, DL_SIZE = 44;
// FileInfoBlock: FIB_SIZE is fib_Size, the file's length; the block itself is FIB_BYTES long.
constexpr uint32_t FIB_DISKKEY = 0, FIB_DIRENTRYTYPE = 4, FIB_FILENAME = 8, FIB_PROTECTION = 116, FIB_ENTRYTYPE = 120,
                   FIB_SIZE = 124, FIB_NUMBLOCKS = 128, FIB_DATE = 132, FIB_COMMENT = 144, FIB_BYTES = 260;
