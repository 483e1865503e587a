// Library vector offsets: where each call sits below its library base, as
// the positive distance (a call through the base is JSR -offset(A6)). The
// names are the system's own call names; each list makes the constants
// EXEC_OpenLibrary and so on.
#pragma once
#include <cstdint>

// Every library and device.
enum : uint32_t { LIB_Open = 6, LIB_Close = 12, LIB_Expunge = 18, LIB_ExtFunc = 24 };

// Each list applies a caller-supplied macro X to its (name, offset) pairs, so one table can
// produce constants or anything else built from the same pairs. X needs a definition only where
// the list is expanded. These two device calls take the first slots after the four LIB_ vectors:
// 24 + 6 = 30, then 36. They hold for a device's base only, since the same 30 is Supervisor in
// exec and Open in dos.
#define OS_DEV_CALLS(X) \
    X(BeginIO, 30) X(AbortIO, 36)

// A vector is a six-byte jump, so offsets are multiples of 6: OpenLibrary at 552 is slot 92,
// counting the one at 6 as slot 1. Gaps are slots with no constant, such as 102 between
// FindResident and Alert; give a new entry its real offset, not the previous one plus 6. Each line
// but the last must end in a backslash, and a // comment inside the list would swallow the entries
// after it, because lines are joined before comments are removed.
#define OS_EXEC_CALLS(X) \
    X(Supervisor, 30) X(FindResident, 96) X(Alert, 108) X(Disable, 120) X(Enable, 126) X(Forbid, 132) \
    X(Permit, 138) X(SuperState, 150) X(UserState, 156) X(SetIntVector, 162) X(AddIntServer, 168) \
    X(RemIntServer, 174) X(Cause, 180) X(AllocMem, 198) X(AllocAbs, 204) X(FreeMem, 210) X(AvailMem, 216) \
    X(AllocEntry, 222) X(FreeEntry, 228) X(Insert, 234) X(AddHead, 240) X(AddTail, 246) X(Remove, 252) \
    X(RemHead, 258) X(RemTail, 264) X(Enqueue, 270) X(FindName, 276) X(AddTask, 282) X(RemTask, 288) \
    X(FindTask, 294) X(SetTaskPri, 300) X(SetSignal, 306) X(SetExcept, 312) X(Wait, 318) X(Signal, 324) \
    X(AllocSignal, 330) X(FreeSignal, 336) X(AllocTrap, 342) X(FreeTrap, 348) X(AddPort, 354) X(RemPort, 360) \
    X(PutMsg, 366) X(GetMsg, 372) X(ReplyMsg, 378) X(WaitPort, 384) X(FindPort, 390) X(AddLibrary, 396) \
    X(RemLibrary, 402) X(OldOpenLibrary, 408) X(CloseLibrary, 414) X(SetFunction, 420) X(SumLibrary, 426) \
    X(AddDevice, 432) X(RemDevice, 438) X(OpenDevice, 444) X(CloseDevice, 450) X(DoIO, 456) X(SendIO, 462) \
    X(CheckIO, 468) X(WaitIO, 474) X(AbortIO, 480) X(AddResource, 486) X(RemResource, 492) X(OpenResource, 498) \
    X(RawDoFmt, 522) X(GetCC, 528) X(TypeOfMem, 534) X(OpenLibrary, 552) X(InitSemaphore, 558) \
    X(ObtainSemaphore, 564) X(ReleaseSemaphore, 570) X(AttemptSemaphore, 576) X(FindSemaphore, 594) \
    X(AddSemaphore, 600) X(RemSemaphore, 606) X(CopyMem, 624) X(CopyMemQuick, 630)

// ReadArgs and FreeArgs lie far below version 34's vectors; games written
// for later systems call them.
#define OS_DOS_CALLS(X) \
    X(Open, 30) X(Close, 36) X(Read, 42) X(Write, 48) X(Input, 54) X(Output, 60) X(Seek, 66) X(DeleteFile, 72) \
    X(Rename, 78) X(Lock, 84) X(UnLock, 90) X(DupLock, 96) X(Examine, 102) X(ExNext, 108) X(Info, 114) \
    X(CreateDir, 120) X(CurrentDir, 126) X(IoErr, 132) X(CreateProc, 138) X(Exit, 144) X(LoadSeg, 150) \
    X(UnLoadSeg, 156) X(DeviceProc, 174) X(SetComment, 180) X(SetProtection, 186) X(DateStamp, 192) \
    X(Delay, 198) X(WaitForChar, 204) X(ParentDir, 210) X(IsInteractive, 216) X(Execute, 222) X(ReadArgs, 798) \
    X(FreeArgs, 858)

// The slots at 180 and 186 have no entry, so the list jumps from InitGMasks at 174 to LoadRGB4 at
// 192; from there to 636 it is unbroken. Order in the list has no effect on the values, as each
// entry carries its own offset.
#define OS_GFX_CALLS(X) \
    X(BltBitMap, 30) X(BltTemplate, 36) X(ClearEOL, 42) X(ClearScreen, 48) X(TextLength, 54) X(Text, 60) \
    X(SetFont, 66) X(OpenFont, 72) X(CloseFont, 78) X(AskSoftStyle, 84) X(SetSoftStyle, 90) X(AddBob, 96) \
    X(AddVSprite, 102) X(DoCollision, 108) X(DrawGList, 114) X(InitGels, 120) X(InitMasks, 126) X(RemIBob, 132) \
    X(RemVSprite, 138) X(SetCollision, 144) X(SortGList, 150) X(AddAnimOb, 156) X(Animate, 162) \
    X(GetGBuffers, 168) X(InitGMasks, 174) X(LoadRGB4, 192) X(InitRastPort, 198) X(InitVPort, 204) \
    X(MrgCop, 210) X(MakeVPort, 216) X(LoadView, 222) X(WaitBlit, 228) X(SetRast, 234) X(Move, 240) X(Draw, 246) \
    X(AreaMove, 252) X(AreaDraw, 258) X(AreaEnd, 264) X(WaitTOF, 270) X(QBlit, 276) X(InitArea, 282) \
    X(SetRGB4, 288) X(QBSBlit, 294) X(BltClear, 300) X(RectFill, 306) X(BltPattern, 312) X(ReadPixel, 318) \
    X(WritePixel, 324) X(Flood, 330) X(PolyDraw, 336) X(SetAPen, 342) X(SetBPen, 348) X(SetDrMd, 354) \
    X(InitView, 360) X(CBump, 366) X(CMove, 372) X(CWait, 378) X(VBeamPos, 384) X(InitBitMap, 390) \
    X(ScrollRaster, 396) X(WaitBOVP, 402) X(GetSprite, 408) X(FreeSprite, 414) X(ChangeSprite, 420) \
    X(MoveSprite, 426) X(LockLayerRom, 432) X(UnlockLayerRom, 438) X(SyncSBitMap, 444) X(CopySBitMap, 450) \
    X(OwnBlitter, 456) X(DisownBlitter, 462) X(InitTmpRas, 468) X(AskFont, 474) X(AddFont, 480) X(RemFont, 486) \
    X(AllocRaster, 492) X(FreeRaster, 498) X(AndRectRegion, 504) X(OrRectRegion, 510) X(NewRegion, 516) \
    X(ClearRectRegion, 522) X(ClearRegion, 528) X(DisposeRegion, 534) X(FreeVPortCopLists, 540) \
    X(FreeCopList, 546) X(ClipBlit, 552) X(XorRectRegion, 558) X(FreeCprList, 564) X(GetColorMap, 570) \
    X(FreeColorMap, 576) X(GetRGB4, 582) X(ScrollVPort, 588) X(UCopperListInit, 594) X(FreeGBuffers, 600) \
    X(BltBitMapRastPort, 606) X(OrRegionRegion, 612) X(XorRegionRegion, 618) X(AndRegionRegion, 624) \
    X(SetRGB4CM, 630) X(BltMaskBitMapRastPort, 636)

// Unbroken from 30 to 174 in steps of 6, which makes (174 - 30) / 6 + 1 = 25 calls. An entry here
// yields a constant only: hle_layers_call still answers HLE_NOT_IMPLEMENTED whatever the offset.
#define OS_LAYERS_CALLS(X) \
    X(InitLayers, 30) X(CreateUpfrontLayer, 36) X(CreateBehindLayer, 42) X(UpfrontLayer, 48) X(BehindLayer, 54) \
    X(MoveLayer, 60) X(SizeLayer, 66) X(ScrollLayer, 72) X(BeginUpdate, 78) X(EndUpdate, 84) X(DeleteLayer, 90) \
    X(LockLayer, 96) X(UnlockLayer, 102) X(LockLayers, 108) X(UnlockLayers, 114) X(LockLayerInfo, 120) \
    X(SwapBitsRastPortClipRect, 126) X(WhichLayer, 132) X(UnlockLayerInfo, 138) X(NewLayerInfo, 144) \
    X(DisposeLayerInfo, 150) X(FattenLayerInfo, 156) X(ThinLayerInfo, 162) X(MoveLayerInFrontOf, 168) \
    X(InstallClipRegion, 174)

// Slot 402 has no entry, so FreeRemember is at 408 although AllocRemember is at 396. Closing that
// gap would shift every later call onto its neighbour's vector.
#define OS_INT_CALLS(X) \
    X(OpenIntuition, 30) X(Intuition, 36) X(AddGadget, 42) X(ClearDMRequest, 48) X(ClearMenuStrip, 54) \
    X(ClearPointer, 60) X(CloseScreen, 66) X(CloseWindow, 72) X(CloseWorkBench, 78) X(CurrentTime, 84) \
    X(DisplayAlert, 90) X(DisplayBeep, 96) X(DoubleClick, 102) X(DrawBorder, 108) X(DrawImage, 114) \
    X(EndRequest, 120) X(GetDefPrefs, 126) X(GetPrefs, 132) X(InitRequester, 138) X(ItemAddress, 144) \
    X(ModifyIDCMP, 150) X(ModifyProp, 156) X(MoveScreen, 162) X(MoveWindow, 168) X(OffGadget, 174) \
    X(OffMenu, 180) X(OnGadget, 186) X(OnMenu, 192) X(OpenScreen, 198) X(OpenWindow, 204) X(OpenWorkBench, 210) \
    X(PrintIText, 216) X(RefreshGadgets, 222) X(RemoveGadget, 228) X(ReportMouse, 234) X(Request, 240) \
    X(ScreenToBack, 246) X(ScreenToFront, 252) X(SetDMRequest, 258) X(SetMenuStrip, 264) X(SetPointer, 270) \
    X(SetWindowTitles, 276) X(ShowTitle, 282) X(SizeWindow, 288) X(ViewAddress, 294) X(ViewPortAddress, 300) \
    X(WindowToBack, 306) X(WindowToFront, 312) X(WindowLimits, 318) X(SetPrefs, 324) X(IntuiTextLength, 330) \
    X(WBenchToBack, 336) X(WBenchToFront, 342) X(AutoRequest, 348) X(BeginRefresh, 354) X(BuildSysRequest, 360) \
    X(EndRefresh, 366) X(FreeSysRequest, 372) X(MakeScreen, 378) X(RemakeDisplay, 384) X(RethinkDisplay, 390) \
    X(AllocRemember, 396) X(FreeRemember, 408) X(LockIBase, 414) X(UnlockIBase, 420) X(GetScreenData, 426) \
    X(RefreshGList, 432) X(AddGList, 438) X(RemoveGList, 444) X(ActivateWindow, 450) X(RefreshWindowFrame, 456) \
    X(ActivateGadget, 462) X(NewModifyProp, 468)


// Pastes one enumerator: (EXEC, Wait, 318) becomes EXEC_Wait = 318, with the comma that separates
// it from the next; C++ accepts the last one before the closing brace.
#define OS_LVO_CONSTANT(prefix, name, offset) prefix##_##name = offset,
// Builds the wrapper's name from the prefix and hands it to the list as X. With DEV,
// OS_DEV_CALLS(OS_LVO_DEV) expands to DEV_BeginIO = 30, DEV_AbortIO = 36. The prefix must
// therefore match an OS_LVO_ wrapper exactly. A name repeated within a list fails to compile, but
// a repeated offset does not.
#define OS_LVO_ENUM(prefix, list) \
    enum : uint32_t { list(OS_LVO_##prefix) };
// The lists call X with two arguments, so a wrapper per library supplies the prefix. The prefix
// matters because the enums are unscoped and share one namespace: AbortIO is in both the device
// and exec lists, giving DEV_AbortIO = 36 and EXEC_AbortIO = 480.
#define OS_LVO_DEV(name, offset) OS_LVO_CONSTANT(DEV, name, offset)
#define OS_LVO_EXEC(name, offset) OS_LVO_CONSTANT(EXEC, name, offset)
#define OS_LVO_DOS(name, offset) OS_LVO_CONSTANT(DOS, name, offset)
// The GfxBase field offsets in fields.h also start with GFX_; only their all-capital names keep
// them apart from these mixed-case call names.
#define OS_LVO_GFX(name, offset) OS_LVO_CONSTANT(GFX, name, offset)
#define OS_LVO_LAYERS(name, offset) OS_LVO_CONSTANT(LAYERS, name, offset)
#define OS_LVO_INT(name, offset) OS_LVO_CONSTANT(INT, name, offset)
// A new library needs its list, its wrapper and a line here, after both.
OS_LVO_ENUM(DEV, OS_DEV_CALLS)
OS_LVO_ENUM(EXEC, OS_EXEC_CALLS)
OS_LVO_ENUM(DOS, OS_DOS_CALLS)
OS_LVO_ENUM(GFX, OS_GFX_CALLS)
OS_LVO_ENUM(LAYERS, OS_LAYERS_CALLS)
OS_LVO_ENUM(INT, OS_INT_CALLS)
