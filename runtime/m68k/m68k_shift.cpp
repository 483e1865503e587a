// 68000 shifts and rotates (ASx LSx ROXx ROx), register and memory forms;
// register forms take 2 cycles per bit shifted.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

// Each instantiation of the shared shift routine computes the result and the flags for one kind,
// direction and size; the handlers only fetch the count and operand and store the result.
// Registration binds those handlers to opcodes with their base times, and a handler returns only
// the cycles that the count adds at run time. The enumerator values are also the opcode's type
// field, so their order must not change.
enum Shift { AS, LS, ROX, RO };

// Shifts v (masked to SZ) by cnt (0-63) and sets the flags as the chip does.
template <int T, bool LEFT, int SZ> inline uint32_t shift(uint32_t v, uint32_t cnt) {
    constexpr int B = BITS<SZ>;
    uint32_t res;
    if constexpr (T == AS || T == LS) {
        if (cnt == 0) {
            res = v;
            R->c = 0;
        } else if constexpr (LEFT) {
            // The 64-bit width keeps counts above 31 defined and leaves the last bit shifted out
            // at bit B: byte 0x81 by 1 gives 0x102, so the result is 0x02 and C and X are 1.
            uint64_t w = (uint64_t)v << cnt;
            res = (uint32_t)w & MASK<SZ>;
            R->c = R->x = (w >> B) & 1;
        } else if constexpr (T == LS) {
            res = (uint32_t)((uint64_t)v >> cnt);
            R->c = R->x = (uint32_t)((uint64_t)v >> (cnt - 1)) & 1;
        } else {
            // Sign extension makes counts past the operand size yield copies of the sign bit, in
            // the result and in the carry.
            int64_t sv = (int32_t)sext<SZ>(v);
            res = (uint32_t)(sv >> cnt) & MASK<SZ>;
            R->c = R->x = (uint32_t)(sv >> (cnt - 1)) & 1;
        }
        // ASL sets V when the sign changed at any step: shifting back does not
        // give the original value.
        if constexpr (T == AS && LEFT) R->v = ((int64_t)(int32_t)sext<SZ>(res) >> cnt) != (int64_t)(int32_t)sext<SZ>(v);
        else R->v = 0;
    } else if constexpr (T == RO) {
        uint32_t e = cnt & (B - 1);
        res = v;
        // The test on e avoids a shift by B, which is undefined for longs.
        if (e) res = LEFT ? ((v << e) | (v >> (B - e))) & MASK<SZ> : ((v >> e) | (v << (B - e))) & MASK<SZ>;
        // Tests cnt, not e: a byte rotated by 8 is unchanged but still sets C from its end bit. X
        // is left alone.
        R->c = cnt == 0 ? 0 : LEFT ? (res & 1) : (res >> (B - 1)) & 1;
        R->v = 0;
    } else {
        // X is one more bit of the ring, so a byte comes back to itself after 9 steps.
        uint32_t e = cnt % (B + 1);
        uint32_t x = R->x;
        res = v;
        for (uint32_t i = 0; i < e; i++) {
            uint32_t out;
            if constexpr (LEFT) {
                out = (res >> (B - 1)) & 1;
                res = ((res << 1) | x) & MASK<SZ>;
            } else {
                out = res & 1;
                res = (res >> 1) | (x << (B - 1));
            }
            x = out;
        }
        // With no steps X stays as it was and C copies it.
        R->x = R->c = x;
        R->v = 0;
    }
    set_nz<SZ>(res);
    return res;
}

template <int T, bool LEFT, int SZ> int op_shift_imm(uint32_t op, uint32_t& pc) {
    // A field of 0 means 8: (0 - 1) & 7 is 7, plus 1.
    uint32_t cnt = (((op >> 9) - 1) & 7) + 1;
    int r = op & 7;
    set_dn<SZ>(r, shift<T, LEFT, SZ>(R->r[r] & MASK<SZ>, cnt));
    return 0;
}

template <int T, bool LEFT, int SZ> int op_shift_reg(uint32_t op, uint32_t& pc) {
    uint32_t cnt = R->r[(op >> 9) & 7] & 63;
    int r = op & 7;
    set_dn<SZ>(r, shift<T, LEFT, SZ>(R->r[r] & MASK<SZ>, cnt));
    // Time follows the whole count, even where a rotate reduces it.
    return 2 * cnt;
}

template <int T, bool LEFT, int M> int op_shift_mem(uint32_t op, uint32_t& pc) {
    rmw<2, M>(pc, op & 7, [](uint32_t d) { return shift<T, LEFT, 2>(d, 1); });
    return 0;
}

template <int T, bool LEFT> void reg_kind() {
    constexpr uint32_t dir = LEFT ? 0x100 : 0;
    for_sizes([&](auto s) {
        constexpr int SZ = s;
        for (uint32_t c = 0; c < 8; c++)
            for (uint32_t r = 0; r < 8; r++) {
                uint32_t fields = c << 9 | dir | size_field(SZ) << 6 | T << 3 | r;
                int n = c ? c : 8;
                // The count is in the opcode, so its time goes into the table: word with field 0
                // takes 6 + 16 = 22.
                bind(pattern("1110 ccc d ss 0 tt rrr"), fields, wrap<op_shift_imm<T, LEFT, SZ>>,
                     (SZ == 4 ? 8 : 6) + 2 * n);
                bind(pattern("1110 ccc d ss 1 tt rrr"), fields, wrap<op_shift_reg<T, LEFT, SZ>>, SZ == 4 ? 8 : 6);
            }
    });
    for_modes<M_MEM_ALT>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("1110 0tt d 11 eeeeee"), T << 9 | dir | ea, wrap<op_shift_mem<T, LEFT, M>>,
                 8 + ea_cyc<2, M>());
        });
    });
}

}  // namespace

void reg_shift() {
    reg_kind<AS, false>();
    reg_kind<AS, true>();
    reg_kind<LS, false>();
    reg_kind<LS, true>();
    reg_kind<ROX, false>();
    reg_kind<ROX, true>();
    reg_kind<RO, false>();
    reg_kind<RO, true>();
}

}  // namespace m68ki
