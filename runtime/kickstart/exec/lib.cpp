// exec's OpenLibrary (built-in bases, libraries on LibList, disk libraries
// from LIBS: with their auto-init tables, and stub libraries), SetFunction,
// and RawDoFmt, which formats natively and feeds putChProc one character at
// a time through the continuation stack.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/exec/exec.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// Stubs sit on LibList beside real libraries, so only this table of bases tells them apart. The
// list search in hle_exec_open_library needs that, because a stub's Open vector must not be
// called.
bool is_stub(Machine* m, uint32_t base) {
    for (int i = 0; i < m->hle.stub_count; i++)
        if (m->hle.stubs[i] == base) return true;
    return false;
}

// Version check and open count for a base that answers directly.
void open_direct(Machine* m, uint32_t base, uint32_t version) {
    // A version below the request yields 0 in D0 and leaves the open count alone. A request for
    // version 0 passes this test whatever the base holds.
    if (hle_r16(m, base + LIB_VERSION) < version) {
        m->cpu.d[0] = 0;
        return;
    }
    hle_w16(m, base + LIB_OPENCNT, hle_r16(m, base + LIB_OPENCNT) + 1);
    m->cpu.d[0] = base;
}

// Calls the library's Open vector; the HLE_FRAME_LIB_OPEN frame resumes in phase 1.
void call_open(Machine* m, HleFrame* f) {
    // From here on the frame means "Open has been called": when it resumes, hle_exec_lib_continue
    // skips the work that follows an init routine and only hands back D0.
    f->open.phase = 1;
    m->cpu.a[6] = f->open.base;
    m->cpu.d[0] = f->open.version;
    hle_call(m, f, f->open.base - LIB_Open);
}

// Finds or builds the stub for a name. A name seen before gets its old base back, so repeated
// opens use up one slot of the table; 0 means a fatal error was raised.
uint32_t stub_library(Machine* m, const char* name) {
    HleState& h = m->hle;
    for (int i = 0; i < h.stub_count; i++)
        if (hle_strcmp(m, hle_r32(m, h.stubs[i] + LN_NAME), name) == 0) return h.stubs[i];
    if (h.stub_count >= HLE_STUBS) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): all %d stub libraries are in use", name, HLE_STUBS);
        return 0;
    }
    // The block holds 4092 bytes of jump table, which is 682 vectors of 6 bytes, and 98 bytes from
    // the base up for the Library structure and the name text behind it.
    uint32_t block = hle_alloc(m, 4190, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): no memory for a stub library", name);
        return 0;
    }
    uint32_t base = block + 4092;
    // Taken before stub_count is raised, so the first stub gets number 8, the second 9 and so on.
    // The same number goes into the jump table and the log line.
    int number = 8 + h.stub_count;
    hle_jump_table(m, base, 4092, number);
    hle_w8(m, base + LN_TYPE, NT_LIBRARY);
    hle_w32(m, base + LN_NAME, hle_string(m, base + LIB_SIZE, name));
    hle_w16(m, base + LIB_NEGSIZE, 4092);
    hle_w16(m, base + LIB_POSSIZE, LIB_SIZE);
    hle_add_tail(m, EXEC_LIBLIST, base);
    h.stubs[h.stub_count++] = base;
    amiga_logf(m, "OpenLibrary(\"%s\"): not emulated; stub library %d, every call is fatal", name, number);
    return base;
}

// InitStruct over the library base; false after a fatal error.
bool init_struct(Machine* m, uint32_t table, uint32_t base) {
    uint32_t dest = base, p = table;
    // The guard bounds a table that lacks its zero end byte: after 65536 commands the loop gives
    // up and the caller carries on.
    for (int guard = 0; guard < 65536; guard++) {
        uint32_t cmd = hle_r8(m, p++);
        if (!cmd) return true;
        // The command byte packs mode, size and count minus one. For example 0x63 is mode 1, size
        // 2 and count 4: one source byte is written to four successive bytes.
        uint32_t mode = cmd >> 6, size = (cmd >> 4) & 3, count = (cmd & 15) + 1;
        if (size == 3) {
            amiga_fatal(m, "InitStruct: source size 3 (exec would Alert)");
            return false;
        }
        // Modes 2 and 3 move the destination to an offset from the base, held in one byte or in
        // three. Modes 0 and 1 go on where the last command stopped.
        if (mode == 2) {
            dest = base + hle_r8(m, p++);
        } else if (mode == 3) {
            dest = base + (hle_r8(m, p) << 16 | hle_r8(m, p + 1) << 8 | hle_r8(m, p + 2));
            p += 3;
        }
        uint32_t width = size == 0 ? 4 : size == 1 ? 2 : 1;
        // Words and longs are read from even addresses, so a pad byte after the command or its
        // offset is skipped. Byte data follows directly.
        if (width > 1) p = (p + 1) & ~1u;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t v = width == 4 ? hle_r32(m, p) : width == 2 ? hle_r16(m, p) : hle_r8(m, p);
            // In mode 1 the source pointer stays put until the last repeat, so the same value is
            // read each time and then stepped over once.
            if (mode != 1 || i + 1 == count) p += width;
            if (width == 4) hle_w32(m, dest, v);
            else if (width == 2) hle_w16(m, dest, v);
            else hle_w8(m, dest, v);
            dest += width;
        }
    }
    return true;
}

// A library from LIBS:, built from the RomTag in its first hunk.
HleResult load_disk_library(Machine* m, const char* name, uint32_t version, uint32_t seglist) {
    // The seglist is a BPTR, a longword index, so it is multiplied by 4 to get an address. The
    // longword there links to the next hunk, the one before it holds the segment's size, and the
    // code starts after the link.
    uint32_t seg = seglist * 4;
    uint32_t start = seg + 4, end = seg - 4 + hle_r32(m, seg - 4);
    uint32_t tag = 0;
    // The match word alone could turn up by chance in code or data, so the tag must also hold its
    // own address. Tags are word aligned, hence the step of 2.
    for (uint32_t a = start; a + RT_SIZE <= end; a += 2)
        if (hle_r16(m, a + RT_MATCHWORD) == 0x4AFC && hle_r32(m, a + RT_MATCHTAG) == a) {
            tag = a;
            break;
        }
    if (!tag) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): LIBS:%s has no ROMTag in its first hunk", name, name);
        return HLE_RETURNED;
    }
    if (!(hle_r8(m, tag + RT_FLAGS) & 0x80)) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): a ROMTag without RTF_AUTOINIT is not implemented", name);
        return HLE_RETURNED;
    }
    // With auto-init, RT_INIT points to a table of four longwords (data size, function table,
    // InitStruct table, init routine) and not to code. The last two may be 0.
    uint32_t init = hle_r32(m, tag + RT_INIT);
    uint32_t data_size = hle_r32(m, init + AI_DATASIZE), functions = hle_r32(m, init + AI_FUNCTIONS);
    uint32_t data_init = hle_r32(m, init + AI_DATAINIT), routine = hle_r32(m, init + AI_INITROUTINE);
    // A leading 0xFFFF word marks a table of 16-bit offsets from the table's own start; otherwise
    // it holds absolute longwords. Both forms end with -1 in their own width, and counting stops
    // at 4096 entries.
    bool relative = hle_r16(m, functions) == 0xFFFF;
    uint32_t vectors = 0;
    for (uint32_t p = functions + (relative ? 2 : 0); vectors < 4096; p += relative ? 2 : 4, vectors++) {
        uint32_t v = relative ? hle_r16(m, p) : hle_r32(m, p);
        if (v == (relative ? 0xFFFFu : 0xFFFFFFFFu)) break;
    }
    uint32_t block = hle_alloc(m, vectors * 6 + data_size, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) {
        amiga_fatal(m, "OpenLibrary(\"%s\"): no memory for the library", name);
        return HLE_RETURNED;
    }
    // Vectors grow down from the base and data grows up, so the base lies inside the block. With
    // 10 vectors it is 60 bytes in.
    uint32_t base = block + vectors * 6;
    for (uint32_t i = 0; i < vectors; i++) {
        // Offsets are signed, so functions may lie before the table. The 2 skips the leading
        // marker word, yet the offset itself counts from the marker.
        uint32_t target = relative ? functions + uint32_t(int16_t(hle_r16(m, functions + 2 + 2 * i)))
                                   : hle_r32(m, functions + 4 * i);
        // 0x4EF9 is the 68000's JMP to an absolute long address. Vector 0 lands at base - 6,
        // vector 1 at base - 12; hle_exec_set_function later relies on this layout.
        hle_w16(m, base - 6 * (i + 1), 0x4EF9);
        hle_w32(m, base - 6 * (i + 1) + 2, target);
    }
    // This runs before the header fields are filled in, because the table may set them itself. The
    // lines below take a value from the ROMTag only where the field is still zero.
    if (data_init && !init_struct(m, data_init, base)) return HLE_RETURNED;
    hle_w16(m, base + LIB_NEGSIZE, vectors * 6);
    hle_w16(m, base + LIB_POSSIZE, data_size);
    if (!hle_r8(m, base + LN_TYPE)) hle_w8(m, base + LN_TYPE, hle_r8(m, tag + RT_TYPE));
    if (!hle_r32(m, base + LN_NAME)) hle_w32(m, base + LN_NAME, hle_r32(m, tag + RT_NAME));
    if (!hle_r16(m, base + LIB_VERSION)) hle_w16(m, base + LIB_VERSION, hle_r8(m, tag + RT_VERSION));
    if (!hle_r32(m, base + LIB_IDSTRING)) hle_w32(m, base + LIB_IDSTRING, hle_r32(m, tag + RT_IDSTRING));
    amiga_logf(m, "OpenLibrary(\"%s\"): loaded from LIBS:, version %u", name, hle_r16(m, base + LIB_VERSION));
    HleFrame f{};
    f.kind = HLE_FRAME_LIB_OPEN;
    f.open.phase = 0;
    f.open.base = base;
    f.open.version = version;
    // The caller's A6 is kept in the frame, since both the init routine and the Open vector are
    // entered with another value there.
    f.open.a6 = m->cpu.a[6];
    if (!routine) {
        // As if an init routine had returned the base.
        m->cpu.d[0] = base;
        hle_exec_lib_continue(m, &f);
        return HLE_JUMPED;
    }
    // The init routine gets the base in D0, the seglist as a BPTR in A0 and exec's base in A6.
    // When it returns, the frame resumes in phase 0.
    m->cpu.d[0] = base;
    m->cpu.a[0] = seglist;
    m->cpu.a[6] = HLE_EXEC_BASE;
    hle_call(m, &f, routine);
    return HLE_JUMPED;
}

}  // namespace

// Looks in order at the built-in bases, LibList, LIBS: and the stubs. HLE_RETURNED means D0 is
// final or a fatal error was raised; HLE_JUMPED means the answer arrives through
// hle_exec_lib_continue.
HleResult hle_exec_open_library(Machine* m, uint32_t name_at, uint32_t version) {
    static const struct { const char* name; uint32_t base; } builtin[] = {
        {"exec.library", HLE_EXEC_BASE},           {"graphics.library", HLE_GFX_BASE},
        {"intuition.library", HLE_INTUITION_BASE}, {"expansion.library", HLE_EXPANSION_BASE},
        {"layers.library", HLE_LAYERS_BASE},
    };
    for (const auto& b : builtin)
        if (hle_strcmp(m, name_at, b.name) == 0) {
            open_direct(m, b.base, version);
            return HLE_RETURNED;
        }
    // Until DOS runs, dos.library is not answered here and falls through to the searches below.
    if (hle_strcmp(m, name_at, "dos.library") == 0 && hle_exec_dos.running(m)) {
        open_direct(m, HLE_DOS_BASE, version);
        return HLE_RETURNED;
    }
    char name[64];
    hle_name(m, name_at, name);
    uint32_t steps = 0;
    // A node whose successor is 0 is the list's tail marker, not a library, so the walk ends
    // there.
    for (uint32_t n = hle_r32(m, EXEC_LIBLIST); n && hle_r32(m, n) && hle_walk(m, &steps, EXEC_LIBLIST);
         n = hle_r32(m, n)) {
        uint32_t at = hle_r32(m, n + LN_NAME);
        if (is_stub(m, n) || !at || hle_strcmp(m, at, name) != 0) continue;
        // A library already on the list but too old ends the search with 0; the disk is not tried
        // for a newer one.
        if (hle_r16(m, n + LIB_VERSION) < version) {
            m->cpu.d[0] = 0;
            return HLE_RETURNED;
        }
        HleFrame f{};
        f.kind = HLE_FRAME_LIB_OPEN;
        f.open.base = n;
        f.open.version = version;
        f.open.a6 = m->cpu.a[6];
        call_open(m, &f);
        return HLE_JUMPED;
    }
    if (hle_exec_dos.running(m)) {
        std::string path = std::string("LIBS:") + name;
        uint32_t seglist = hle_exec_dos.loadseg(m, path.c_str());
        // A failed load may have raised a fatal error, and a stub must not hide it. Without one, a
        // seglist of 0 falls through to the stub.
        if (m->fatal) return HLE_RETURNED;
        if (seglist) return load_disk_library(m, name, version, seglist);
    }
    uint32_t base = stub_library(m, name);
    if (!base) return HLE_RETURNED;
    // Stubs ignore the requested version, and their count is raised here because their Open vector
    // is never run.
    hle_w16(m, base + LIB_OPENCNT, hle_r16(m, base + LIB_OPENCNT) + 1);
    m->cpu.d[0] = base;
    return HLE_RETURNED;
}

void hle_exec_lib_continue(Machine* m, HleFrame* f) {
    // Phase 0 follows the init routine and phase 1 follows Open. A disk library passes through
    // both, one found on LibList only through phase 1.
    if (f->open.phase == 0) {
        uint32_t base = f->open.base;
        if (m->cpu.d[0] == 0) {
            amiga_fatal(m, "OpenLibrary: the init routine of the library at 0x%06X failed", base);
            return;
        }
        hle_w8(m, base + LN_TYPE, NT_LIBRARY);
        // The library joins LibList only after its init routine has succeeded. It stays there even
        // if its version then proves too low for this caller.
        hle_enqueue(m, EXEC_LIBLIST, base);
        if (hle_r16(m, base + LIB_VERSION) >= f->open.version) {
            call_open(m, f);
            return;
        }
        m->cpu.d[0] = 0;
    }
    // D0 holds either Open's own result or the 0 set above, and it becomes OpenLibrary's result.
    // A6 is put back before the return to the caller.
    m->cpu.a[6] = f->open.a6;
    hle_rts(m);
}

HleResult hle_exec_set_function(Machine* m) {
    CpuState& c = m->cpu;
    // Only the low word of A0 counts, as a signed offset: 0xFFE2 is -30, so the slot lies 30 bytes
    // below the base in A1.
    uint32_t slot = c.a[1] + uint32_t(int32_t(int16_t(c.a[0] & 0xFFFF)));
    uint32_t old = hle_r32(m, slot + 2);
    // Only a slot holding a JMP with a non-zero target can be patched, as the old target must be
    // handed back for the caller to chain to.
    if (hle_r16(m, slot) != 0x4EF9 || !old) {
        amiga_fatal(m, "exec SetFunction: library 0x%06X offset %d is not a JMP slot", c.a[1],
                    int(int16_t(c.a[0] & 0xFFFF)));
        return HLE_RETURNED;
    }
    hle_w32(m, slot + 2, c.d[0]);
    hle_w8(m, c.a[1] + LIB_FLAGS, hle_r8(m, c.a[1] + LIB_FLAGS) | 2);  // LIBF_CHANGED
    c.d[0] = old;
    return HLE_RETURNED;
}
