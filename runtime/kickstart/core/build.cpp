// Builds the Kickstart replacement in Amiga memory at boot: exception
// vectors, ExecBase, the library and device bases with their jump tables,
// the task, the interrupt server lists, the boot I/O request and its port.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

namespace {

// Lays out system structures in 68000 memory by plain writes through the hle_ helpers, with
// hle_build as the one entry point. Each LibRow describes a base, which build_library fills in
// and, when given a list, links there. List headers have to be set up before anything is added to
// them, so build_exec and build_server_lists run ahead of the libraries, devices and interrupt
// servers that join those lists. The ExecBase checksum follows once its fields are written.
struct LibRow {
    const char* name;
    int number;
    uint32_t base;
    uint16_t neg_size, pos_size, version, revision;
    uint8_t type;
    uint32_t name_at;
};

const LibRow exec_row = {"exec.library", 0, HLE_EXEC_BASE, 630, 588, 34, 2, NT_LIBRARY, 0xC02C00};
const LibRow expansion_row = {"expansion.library", 8, HLE_EXPANSION_BASE, 150, 456, 34, 1, NT_LIBRARY, 0xC02CA0};
const LibRow gfx_row = {"graphics.library", 1, HLE_GFX_BASE, 654, 328, 34, 1, NT_LIBRARY, 0xC02C20};
const LibRow input_row = {"input.device", 3, HLE_INPUT_BASE, 36, 34, 0, 0, NT_DEVICE, 0xC02C60};
const LibRow td_row = {"trackdisk.device", 2, HLE_TD_BASE, 36, 64, 0, 0, NT_DEVICE, 0xC02C40};
const LibRow layers_row = {"layers.library", 6, HLE_LAYERS_BASE, 174, 34, 34, 0, NT_LIBRARY, 0xC04A20};
const LibRow audio_row = {"audio.device", 7, HLE_AUDIO_BASE, 36, 34, 34, 0, NT_DEVICE, 0xC04A00};
const LibRow intuition_row = {"intuition.library", 4, HLE_INTUITION_BASE, 468, 80, 34, 0, NT_LIBRARY, 0xC02C80};

// Jump table, Library fields and name; list is 0 when the caller adds it.
void build_library(Machine* m, const LibRow& r, uint32_t list) {
    hle_jump_table(m, r.base, r.neg_size, r.number);
    hle_string(m, r.name_at, r.name);
    hle_w8(m, r.base + LN_TYPE, r.type);
    hle_w32(m, r.base + LN_NAME, r.name_at);
    hle_w16(m, r.base + LIB_NEGSIZE, r.neg_size);
    hle_w16(m, r.base + LIB_POSSIZE, r.pos_size);
    hle_w16(m, r.base + LIB_VERSION, r.version);
    hle_w16(m, r.base + LIB_REVISION, r.revision);
    if (list) hle_add_tail(m, list, r.base);
}

void build_exec(Machine* m) {
    const uint32_t e = HLE_EXEC_BASE;
    // Passes no list because the library list lies in ExecBase itself and is only set up by the
    // loop below; the base joins it as the last step.
    build_library(m, exec_row, 0);
    hle_w8(m, e + LIB_FLAGS, 4);  // LIBF_SUMUSED
    hle_w16(m, e + LIB_OPENCNT, 2);
    // The complement of the base, so that base plus this field is 0xFFFFFFFF.
    hle_w32(m, e + EB_CHKBASE, ~e);
    // The system stack spans 0xC7E800 to 0xC80000, which is 0x1800 or 6144 bytes, and grows down
    // from the upper end.
    hle_w32(m, e + EB_SYSSTKUPPER, 0xC80000);
    hle_w32(m, e + EB_SYSSTKLOWER, 0xC7E800);
    hle_w32(m, e + EB_MAXLOCMEM, 0x80000);
    hle_w32(m, e + EB_MAXEXTMEM, 0xC80000);
    hle_w32(m, e + EB_THISTASK, HLE_TASK);
    hle_w16(m, e + EB_QUANTUM, 16);
    hle_w8(m, e + EB_IDNESTCNT, 0xFF);  // -1: enabled
    hle_w8(m, e + EB_TDNESTCNT, 0xFF);  // -1: not forbidden
    // The low 16 signals count as taken; build_task gives the task the same mask.
    hle_w32(m, e + EB_TASKSIGALLOC, 0x0000FFFF);
    hle_w16(m, e + EB_TASKTRAPALLOC, 0x8000);
    static const struct { uint32_t offset; uint8_t type; } lists[] = {
        {EB_MEMLIST, NT_MEMORY},     {EB_RESOURCELIST, NT_RESOURCE}, {EB_DEVICELIST, NT_DEVICE},
        {EB_INTRLIST, NT_INTERRUPT}, {EB_LIBLIST, NT_LIBRARY},       {EB_PORTLIST, NT_MSGPORT},
        {EB_TASKREADY, NT_TASK},     {EB_TASKWAIT, NT_TASK},         {EB_SEMAPHORELIST, NT_SIGNALSEM}};
    for (const auto& l : lists) hle_new_list(m, e + l.offset, l.type);
    hle_w8(m, e + EB_VBLANKFREQUENCY, 50);
    hle_w8(m, e + EB_POWERSUPPLYFREQUENCY, 50);
    hle_add_tail(m, EXEC_LIBLIST, e);
}

// IntVects entries of the bits whose interrupts run server chains.
void build_server_lists(Machine* m) {
    static const int bits[5] = {3, 4, 5, 13, 15};
    for (int i = 0; i < 5; i++) {
        // Headers lie 16 bytes apart in the order of bits[]: bit 3 at 0xC02B00, bit 5 at 0xC02B20,
        // bit 13 at 0xC02B30. hle_build names these addresses directly, so reordering bits[] would
        // put servers on the wrong chain.
        uint32_t list = 0xC02B00 + 16 * uint32_t(i);
        hle_new_list(m, list, NT_INTERRUPT);
        uint32_t vec = hle_int_vector(uint32_t(bits[i]));
        hle_w32(m, vec + IV_DATA, list);
        // The mark is compared, not run: it tells interrupt_entry that IV_DATA is a server list
        // and not a handler's data.
        hle_w32(m, vec + IV_CODE, HLE_SERVER_MARK);
    }
}

void build_task(Machine* m) {
    hle_w8(m, HLE_TASK + LN_TYPE, NT_TASK);
    hle_w8(m, HLE_TASK + TC_STATE, 2);  // TS_RUN
    hle_w32(m, HLE_TASK + TC_SIGALLOC, 0x0000FFFF);
}

// Fills in the whole node before linking it, priority included, as exec's Enqueue orders a list by
// priority.
void server_node(Machine* m, uint32_t node, int8_t pri, uint32_t data, uint32_t code, uint32_t list) {
    hle_w8(m, node + LN_TYPE, NT_INTERRUPT);
    hle_w8(m, node + LN_PRI, uint8_t(pri));
    hle_w32(m, node + IS_DATA, data);
    hle_w32(m, node + IS_CODE, code);
    hle_enqueue(m, list, node);
}

// A MsgPort whose message list is of type NT_MESSAGE.
void build_port(Machine* m, uint32_t port, uint32_t task) {
    hle_w8(m, port + LN_TYPE, NT_MSGPORT);
    hle_w32(m, port + MP_SIGTASK, task);
    hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
}

// ExecBase's ChkSum makes the words from SoftVer through ChkSum sum to 0xFFFF.
void exec_checksum(Machine* m) {
    uint32_t sum = 0;
    // The sum may overflow 16 bits, as only its low word counts. A sum of 0x12345 stores 0xDCBA,
    // and 0x2345 + 0xDCBA is 0xFFFF.
    for (uint32_t o = EB_SOFTVER; o < EB_CHKSUM; o += 2) sum += hle_r16(m, HLE_EXEC_BASE + o);
    hle_w16(m, HLE_EXEC_BASE + EB_CHKSUM, (0xFFFF - sum) & 0xFFFF);
}

}  // namespace

void hle_build(Machine* m) {
    hle_string(m, 0xC02CC0, "dos.library");
    // Each vector points to the internal entry whose offset is the vector's own address, from
    // which hle_dispatch gets the number back: address 0x6C gives 0x6C / 4 = 27, the level 3
    // autovector.
    for (uint32_t a = 8; a <= 252; a += 4) hle_w32(m, a, HLE_INTERNAL + a);
    hle_w32(m, 4, HLE_EXEC_BASE);

    build_exec(m);
    build_library(m, expansion_row, EXEC_LIBLIST);
    // Lets the dispatcher read the library's name from its base when it refuses a call to it.
    m->hle.stubs[0] = HLE_EXPANSION_BASE;
    m->hle.stub_count = 1;
    build_server_lists(m);
    build_task(m);

    build_library(m, gfx_row, EXEC_LIBLIST);
    hle_gfx_build(m);
    server_node(m, HLE_GFX_BASE + GFX_VBSRV, 10, HLE_GFX_BASE, HLE_VBLANK_SERVER, 0xC02B20);
    hle_w32(m, hle_int_vector(6) + IV_DATA, HLE_GFX_BASE);  // the blitter's

    server_node(m, 0xC02D40, 0, 0, HLE_CIAA_SERVER, 0xC02B00);
    server_node(m, 0xC02D60, 0, 0, HLE_CIAB_SERVER, 0xC02B30);

    build_library(m, input_row, EXEC_DEVLIST);
    // The input handler chain, whose first node hle_end reads from this address.
    hle_new_list(m, 0xC02E70, NT_INTERRUPT);
    build_library(m, td_row, EXEC_DEVLIST);
    // The units' ports have no task to signal.
    for (uint32_t unit : hle_td_units) build_port(m, unit, 0);

    build_library(m, layers_row, EXEC_LIBLIST);
    hle_layers_build(m);
    build_library(m, audio_row, EXEC_DEVLIST);
    hle_audio_build(m);
    build_library(m, intuition_row, EXEC_LIBLIST);
    hle_int_build(m);
    hle_res_build(m);

    build_port(m, HLE_BOOT_PORT, HLE_TASK);
    const uint32_t io = HLE_BOOT_IO;
    hle_w8(m, io + LN_TYPE, NT_REPLYMSG);
    hle_w32(m, io + MN_REPLYPORT, HLE_BOOT_PORT);
    hle_w16(m, io + MN_LENGTH, 56);
    hle_w32(m, io + IO_DEVICE, HLE_TD_BASE);
    hle_w32(m, io + IO_UNIT, hle_td_units[0]);

    // Comes after build_exec has written ExecBase; changing a word in the summed range later would
    // make the checksum wrong.
    exec_checksum(m);
    hle_dos_build(m);
    hle_mem_init(m);
}
