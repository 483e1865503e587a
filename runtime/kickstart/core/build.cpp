// Builds the Kickstart replacement in Amiga memory at boot: exception
// vectors, ExecBase, the library and device bases with their jump tables,
// the task, the interrupt server lists, the boot I/O request and its port.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

namespace {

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
    hle_w8(m, r.base + 8, r.type);
    hle_w32(m, r.base + 10, r.name_at);
    hle_w16(m, r.base + 16, r.neg_size);
    hle_w16(m, r.base + 18, r.pos_size);
    hle_w16(m, r.base + 20, r.version);
    hle_w16(m, r.base + 22, r.revision);
    if (list) hle_add_tail(m, list, r.base);
}

void build_exec(Machine* m) {
    const uint32_t e = HLE_EXEC_BASE;
    build_library(m, exec_row, 0);
    hle_w8(m, e + 14, 4);                 // lib_Flags: LIBF_SUMUSED
    hle_w16(m, e + 32, 2);                // lib_OpenCnt
    hle_w32(m, e + 38, ~e);               // ChkBase
    hle_w32(m, e + 54, 0xC80000);         // SysStkUpper
    hle_w32(m, e + 58, 0xC7E800);         // SysStkLower
    hle_w32(m, e + 62, 0x80000);          // MaxLocMem
    hle_w32(m, e + 78, 0xC80000);         // MaxExtMem
    hle_w32(m, e + 276, HLE_TASK);        // ThisTask
    hle_w16(m, e + 288, 16);              // Quantum
    hle_w8(m, e + 294, 0xFF);             // IDNestCnt -1
    hle_w8(m, e + 295, 0xFF);             // TDNestCnt -1
    hle_w32(m, e + 316, 0x0000FFFF);      // TaskSigAlloc
    hle_w16(m, e + 320, 0x8000);          // TaskTrapAlloc
    static const struct { uint32_t offset; uint8_t type; } lists[] = {
        {322, NT_MEMORY}, {336, NT_RESOURCE}, {350, NT_DEVICE}, {364, NT_INTERRUPT}, {378, NT_LIBRARY},
        {392, NT_MSGPORT}, {406, NT_TASK}, {420, NT_TASK}, {532, NT_SIGNALSEM}};
    for (const auto& l : lists) hle_new_list(m, e + l.offset, l.type);
    hle_w8(m, e + 530, 50);               // VBlankFrequency
    hle_w8(m, e + 531, 50);               // PowerSupplyFrequency
    hle_add_tail(m, EXEC_LIBLIST, e);
}

// IntVects entries of the bits whose interrupts run server chains.
void build_server_lists(Machine* m) {
    static const int bits[5] = {3, 4, 5, 13, 15};
    for (int i = 0; i < 5; i++) {
        uint32_t list = 0xC02B00 + 16 * uint32_t(i);
        hle_new_list(m, list, NT_INTERRUPT);
        uint32_t vec = HLE_EXEC_BASE + 84 + 12 * uint32_t(bits[i]);
        hle_w32(m, vec, list);
        hle_w32(m, vec + 4, HLE_SERVER_MARK);
    }
}

void build_task(Machine* m) {
    hle_w8(m, HLE_TASK + 8, NT_TASK);
    hle_w8(m, HLE_TASK + 15, 2);           // tc_State: TS_RUN
    hle_w32(m, HLE_TASK + 18, 0x0000FFFF); // tc_SigAlloc
}

void server_node(Machine* m, uint32_t node, int8_t pri, uint32_t data, uint32_t code, uint32_t list) {
    hle_w8(m, node + 8, NT_INTERRUPT);
    hle_w8(m, node + 9, uint8_t(pri));
    hle_w32(m, node + 14, data);
    hle_w32(m, node + 18, code);
    hle_enqueue(m, list, node);
}

// A MsgPort whose message list is of type NT_MESSAGE.
void build_port(Machine* m, uint32_t port, uint32_t task) {
    hle_w8(m, port + 8, NT_MSGPORT);
    hle_w32(m, port + 16, task);
    hle_new_list(m, port + 20, NT_MESSAGE);
}

// ExecBase's ChkSum makes the words from SoftVer through ChkSum sum to 0xFFFF.
void exec_checksum(Machine* m) {
    uint32_t sum = 0;
    for (uint32_t o = 34; o < 82; o += 2) sum += hle_r16(m, HLE_EXEC_BASE + o);
    hle_w16(m, HLE_EXEC_BASE + 82, (0xFFFF - sum) & 0xFFFF);
}

}  // namespace

void hle_build(Machine* m) {
    hle_string(m, 0xC02CC0, "dos.library");
    for (uint32_t a = 8; a <= 252; a += 4) hle_w32(m, a, HLE_INTERNAL + a);
    hle_w32(m, 4, HLE_EXEC_BASE);

    build_exec(m);
    build_library(m, expansion_row, EXEC_LIBLIST);
    m->hle.stubs[0] = HLE_EXPANSION_BASE;
    m->hle.stub_count = 1;
    build_server_lists(m);
    build_task(m);

    build_library(m, gfx_row, EXEC_LIBLIST);
    hle_gfx_build(m);
    server_node(m, HLE_GFX_BASE + 74, 10, HLE_GFX_BASE, HLE_VBLANK_SERVER, 0xC02B20);
    hle_w32(m, HLE_EXEC_BASE + 84 + 12 * 6, HLE_GFX_BASE);  // IntVects[BLIT].iv_Data

    server_node(m, 0xC02D40, 0, 0, HLE_CIAA_SERVER, 0xC02B00);
    server_node(m, 0xC02D60, 0, 0, HLE_CIAB_SERVER, 0xC02B30);

    build_library(m, input_row, EXEC_DEVLIST);
    hle_new_list(m, 0xC02E70, NT_INTERRUPT);
    build_library(m, td_row, EXEC_DEVLIST);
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
    hle_w8(m, io + 8, NT_REPLYMSG);
    hle_w32(m, io + 14, HLE_BOOT_PORT);
    hle_w16(m, io + 18, 56);
    hle_w32(m, io + 20, HLE_TD_BASE);
    hle_w32(m, io + 24, hle_td_units[0]);

    exec_checksum(m);
    hle_dos_build(m);
    hle_mem_init(m);
}
