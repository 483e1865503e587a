// User copper lists: CMove and CWait write one instruction at the current
// CopList block's CopPtr, CBump moves past it; MakeVPort reads the blocks.
#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"

namespace {


// The UCopList's current CopList block; without one the instruction would
// land in low memory (ExecBase's pointer lives at 4), so the call is refused.
uint32_t current(Machine* m, const char* call, uint32_t ucl) {
    uint32_t cl = ucl ? hle_r32(m, ucl + UCL_COPLIST) : 0;
    if (!cl) amiga_fatal(m, "%s on a UCopList without a CopList block", call);
    return cl;
}

void put(Machine* m, const char* call, uint32_t ucl, uint32_t op, uint32_t w1, uint32_t w2) {
    uint32_t cl = current(m, call, ucl);
    if (!cl) return;
    uint32_t at = hle_r32(m, cl + CL_COPPTR);
    hle_w16(m, at, op);
    hle_w16(m, at + 2, w1);
    hle_w16(m, at + 4, w2);
}

}  // namespace

void draw_cmove(Machine* m, uint32_t ucl, uint32_t reg, uint32_t value) { put(m, "CMove", ucl, 0, reg, value); }
void draw_cwait(Machine* m, uint32_t ucl, uint32_t line, uint32_t horizontal) { put(m, "CWait", ucl, 1, line, horizontal); }

void draw_cbump(Machine* m, uint32_t ucl) {
    uint32_t cl = current(m, "CBump", ucl);
    if (!cl) return;
    uint32_t count = hle_r16(m, cl + CL_COUNT), max = hle_r16(m, cl + CL_MAXCOUNT);
    if (count + 1 >= max) {
        amiga_fatal(m, "CBump past a CopList block's MaxCount (%u) is not implemented", max);
        return;
    }
    hle_w16(m, cl + CL_COUNT, count + 1);
    hle_w32(m, cl + CL_COPPTR, hle_r32(m, cl + CL_COPPTR) + 6);
}
