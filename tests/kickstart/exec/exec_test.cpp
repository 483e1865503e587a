// exec called natively on a freshly booted machine: memory, signals, ports,
// I/O, libraries, software interrupts and the continuation stack.
#include <gtest/gtest.h>

#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/exec/exec.h"
#include "tests/support/machine.h"

namespace {

// Each test gets its own booted machine, with c as a shorthand for its registers: arguments go
// into c, exec() makes the call by its positive vector offset, and the result comes back in D0. c
// is a reference bound once to the first machine's CPU. A test that replaces m with a new
// idle_machine() therefore has to use m->cpu or call_vector directly, because c and the helpers'
// results would still come from the old one.
struct Exec : ::testing::Test {
    Machine* m = idle_machine();
    CpuState& c = m->cpu;
    uint32_t exec(uint32_t offset) {
        call_vector(m, 0, offset);
        return c.d[0];
    }
    uint32_t alloc(uint32_t size, uint32_t req) {
        c.d[0] = size;
        c.d[1] = req;
        return exec(198);
    }
    void free_mem(uint32_t at, uint32_t size) {
        c.a[1] = at;
        c.d[0] = size;
        exec(210);
    }
    uint32_t avail(uint32_t req) {
        c.d[1] = req;
        return exec(216);
    }
};

TEST_F(Exec, BootLeavesTheDocumentedSystem) {
    EXPECT_EQ(hle_r32(m, 4), HLE_EXEC_BASE);
    // The exception vectors and the library jump targets follow one pattern: 0xF00000, plus the
    // library number times 0x1000, plus the offset. Here 15 and 0x10 give 0xF0F010; below, exec is
    // 0 and graphics is 1, and 270 is 0x10E, so the result is 0xF0110E.
    EXPECT_EQ(hle_r32(m, 0x10), 0xF0F010u);  // illegal-instruction vector
    // A vector is six bytes, the opcode of JMP with a long address and then its target, which is
    // why the targets are read at +2.
    EXPECT_EQ(hle_r16(m, HLE_EXEC_BASE - 6), 0x4EF9u);
    EXPECT_EQ(hle_r32(m, HLE_EXEC_BASE - 6 + 2), 0xF00006u);
    EXPECT_EQ(hle_r32(m, HLE_GFX_BASE - 270 + 2), 0xF0110Eu);
    // The 25 words from offset 34 to 82 include the checksum word, which is chosen so that they
    // add up to 0xFFFF in 16 bits.
    uint32_t sum = 0;
    for (uint32_t o = 34; o <= 82; o += 2) sum += hle_r16(m, HLE_EXEC_BASE + o);
    EXPECT_EQ(sum & 0xFFFF, 0xFFFFu);
    // The boot code starts right after the 12-byte header of the block loaded at 0x1558.
    EXPECT_EQ(c.pc, 0x1564u);
    EXPECT_EQ(c.a[1], HLE_BOOT_IO);
    EXPECT_EQ(hle_r32(m, HLE_BOOT_IO + 40), 0x1558u);
    EXPECT_EQ(m->load_count, 1);
    EXPECT_EQ(hle_r16(m, 0x1558), ('D' << 8) | 'O');
    EXPECT_EQ(m->paula.intena, 0x602C);
    EXPECT_EQ(m->cia_b.icr, 0x10);
    // The libraries are on LibList in the order they were added.
    const char* expect[] = {"exec.library", "expansion.library", "graphics.library", "layers.library",
                            "intuition.library"};
    // A node's first long is its successor and +10 is its name. The successor is zero only at the
    // list's tail, so the assertion ends the walk before a name is read from something that is not
    // a node.
    uint32_t n = hle_r32(m, HLE_EXEC_BASE + 378);
    for (const char* name : expect) {
        ASSERT_NE(hle_r32(m, n), 0u) << name;
        EXPECT_EQ(hle_strcmp(m, hle_r32(m, n + 10), name), 0) << name;
        n = hle_r32(m, n);
    }
}

TEST_F(Exec, AllocatorFollowsTheMemoryHeaders) {
    EXPECT_EQ(avail(MEMF_CHIP | MEMF_LARGEST), 0x7A618u);
    uint32_t total = avail(0);
    // 100 bytes round up to 104, so the first free chunk moves from 0x59E8 to 0x5A50 and shrinks
    // by 104.
    EXPECT_EQ(alloc(100, MEMF_CHIP), 0x0059E8u);
    EXPECT_EQ(hle_r32(m, 0x400 + 16), 0x005A50u);
    EXPECT_EQ(hle_r32(m, 0x005A50 + 4), 0x7A618u - 104);
    EXPECT_EQ(alloc(100, 0), 0xC04AD0u);  // slow first; its 16-byte chunk is too small
    EXPECT_EQ(alloc(0, 0), 0u);
    // One byte rounds up to 8, which does fit the small chunk that the 100-byte request had to
    // skip.
    uint32_t small = alloc(1, 0);
    EXPECT_EQ(small, 0xC01808u);
    // The frees pass the sizes as requested, not as rounded. The total only comes back if FreeMem
    // rounds in the same way as AllocMem.
    free_mem(small, 1);
    free_mem(0xC04AD0, 100);
    free_mem(0x0059E8, 100);
    EXPECT_EQ(avail(0), total);
    EXPECT_EQ(avail(MEMF_CHIP | MEMF_LARGEST), 0x7A618u);
    // AllocAbs splits a chunk around the block; freeing merges both sides.
    c.d[0] = 0x100;
    // The range 0x10004 to 0x10104 is widened to 8-byte borders, 0x10000 to 0x10108, so 0x108
    // bytes leave the free list although 0x100 were asked for.
    c.a[1] = 0x10004;
    EXPECT_EQ(exec(204), 0x10000u);
    EXPECT_EQ(avail(MEMF_CHIP), 0x7A618u - 0x108);
    free_mem(0x10004, 0x100);
    EXPECT_EQ(avail(MEMF_CHIP | MEMF_LARGEST), 0x7A618u);
    uint32_t cleared = alloc(64, MEMF_CHIP | MEMF_CLEAR);
    // While the chunk was free, this long held its size, so zero here shows that the block really
    // was cleared.
    EXPECT_EQ(hle_r32(m, cleared + 4), 0u);
    EXPECT_EQ(m->fatal, 0);
    free_mem(0x900000, 8);
    EXPECT_STREQ(m->fatal_msg, "FreeMem(0x900000, 8) outside every MemHeader");
}

// MEMF_CLEAR zeroes the whole block as the allocator rounds it, even where
// the memory held something before.
TEST_F(Exec, AllocMemClearZeroesTheRoundedBlockOfDirtyMemory) {
    uint32_t total = avail(0);
    for (uint32_t size : {1u, 100u, 4099u}) {
        SCOPED_TRACE(size);
        // The three sizes round to 8, 104 and 4104 bytes, so each has tail bytes beyond the
        // request that must be cleared too.
        uint32_t rounded = (size + 7) & ~7u;
        uint32_t block = alloc(size, MEMF_CHIP);
        ASSERT_NE(block, 0u);
        for (uint32_t i = 0; i < rounded; i++) hle_w8(m, block + i, 0xA5);
        free_mem(block, size);
        // The check depends on getting the dirtied block back. Any other address could hold zeroes
        // already.
        ASSERT_EQ(alloc(size, MEMF_CHIP | MEMF_CLEAR), block) << "the same block again";
        uint32_t dirty = 0;
        for (uint32_t i = 0; i < rounded; i++) dirty += hle_r8(m, block + i) != 0;
        EXPECT_EQ(dirty, 0u) << "of " << rounded << " bytes";
        free_mem(block, size);
        // The free chunk's header begins directly after the block, so clearing too far would
        // damage it and change the total.
        EXPECT_EQ(avail(0), total) << "the chunk after the block is intact";
    }
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

// Enqueue sorts by signed priority, highest first, and puts a node after
// every node of its own priority.
TEST_F(Exec, EnqueueKeepsEqualPrioritiesInArrivalOrder) {
    const uint32_t list = 0x3000, nodes = 0x3100;
    hle_new_list(m, list, 0);
    const int8_t pri[] = {0, 5, 0, -3, 5, 0, -128, 127, -3};
    for (uint32_t i = 0; i < sizeof pri; i++) {
        uint32_t node = nodes + 16 * i;
        // Priorities are stored as raw bytes: -128 is 0x80 and 127 is 0x7F. An unsigned comparison
        // would put node 6 before node 7.
        hle_w8(m, node + 9, uint8_t(pri[i]));
        c.a[0] = list;
        c.a[1] = node;
        exec(270);
    }
    const uint32_t want[] = {7, 1, 4, 0, 2, 5, 3, 8, 6};
    // The first node's predecessor is the list header itself, so the backward links are checked
    // starting from there.
    uint32_t node = hle_r32(m, list), prev = list;
    for (uint32_t index : want) {
        ASSERT_EQ(node, nodes + 16 * index) << "expected node " << index;
        EXPECT_EQ(hle_r32(m, node + 4), prev) << "ln_Pred of node " << index;
        prev = node;
        node = hle_r32(m, node);
    }
    EXPECT_EQ(node, list + 4) << "the tail follows the last node";
    EXPECT_EQ(hle_r32(m, list + 8), prev) << "lh_TailPred";
}

TEST_F(Exec, SignalsAndWait) {
    c.d[0] = 0;
    exec(318);
    EXPECT_STREQ(m->fatal_msg, "Wait(0x00000000) on signals that are not allocated");

    // A fatal error stays with its machine, so the remaining steps need a new one, reached through
    // k.
    m = idle_machine();
    Machine* k = m;
    // -1 asks AllocSignal for any free bit, and the highest one, 31, is given first.
    k->cpu.d[0] = uint32_t(-1);
    call_vector(k, 0, 330);
    uint32_t bit = k->cpu.d[0];
    EXPECT_EQ(bit, 31u);
    k->cpu.a[1] = HLE_TASK;
    k->cpu.d[0] = 1u << bit;
    call_vector(k, 0, 324);  // Signal
    k->cpu.d[0] = 1u << bit;
    call_vector(k, 0, 318);  // Wait returns at once
    EXPECT_EQ(k->cpu.d[0], 1u << bit);
    EXPECT_EQ(k->cpu.pc, 0x2000u);
    // Wait takes the signals it returns out of the task's received set; left there, they would
    // satisfy the next Wait at once.
    EXPECT_EQ(hle_r32(k, HLE_TASK + 26), 0u);
    call_vector(k, 0, 120);  // Disable
    k->cpu.d[0] = 1u << bit;
    call_vector(k, 0, 318);
    EXPECT_STREQ(k->fatal_msg, "Wait(0x80000000) with interrupts disabled");
}

TEST_F(Exec, WaitParksUntilASignalArrives) {
    c.d[0] = uint32_t(-1);
    uint32_t bit = exec(330);
    c.d[0] = 1u << bit;
    call_vector(m, 0, 318);
    // A Wait that can't be satisfied parks the program counter on an internal entry. Dispatching
    // there returns 1 while still blocked, and 0 once the signal is in and the caller's return
    // address has been restored.
    EXPECT_EQ(c.pc, HLE_WAIT_LOOP);
    EXPECT_EQ(hle_dispatch(m), 1);  // still blocked
    // Setting the received bits directly in the task stands in for a Signal call.
    hle_w32(m, HLE_TASK + 26, 1u << bit);
    EXPECT_EQ(hle_dispatch(m), 0);
    EXPECT_EQ(c.pc, 0x2000u);
    EXPECT_EQ(c.d[0], 1u << bit);
}

TEST_F(Exec, PortsAndMessages) {
    const uint32_t port = 0x3000, msg = 0x3100, reply = 0x3200;
    c.a[1] = port;
    exec(354);  // AddPort
    hle_w8(m, port + 15, 31);
    hle_w32(m, port + 16, HLE_TASK);
    hle_w32(m, reply + 16, HLE_TASK);
    // The reply port is never passed to AddPort, so its message list has to be built by hand
    // before ReplyMsg can append to it.
    hle_new_list(m, reply + 20, NT_MESSAGE);
    hle_w8(m, reply + 15, 30);
    hle_w32(m, msg + 14, reply);
    c.a[0] = port;
    c.a[1] = msg;
    exec(366);  // PutMsg
    EXPECT_EQ(hle_r8(m, msg + 8), NT_MESSAGE);
    EXPECT_EQ(hle_r32(m, HLE_TASK + 26), 1u << 31);
    c.a[0] = port;
    EXPECT_EQ(exec(384), msg);  // WaitPort: returned, not removed
    EXPECT_EQ(hle_r32(m, port + 20), msg);
    c.a[0] = port;
    EXPECT_EQ(exec(372), msg);  // GetMsg
    c.a[0] = port;
    EXPECT_EQ(exec(372), 0u);
    c.a[1] = msg;
    exec(378);  // ReplyMsg
    EXPECT_EQ(hle_r8(m, msg + 8), NT_REPLYMSG);
    EXPECT_EQ(hle_r32(m, reply + 20), msg);
    // With no reply port there is nowhere to send the message, so ReplyMsg only marks it as free.
    hle_w32(m, msg + 14, 0);
    c.a[1] = msg;
    exec(378);
    EXPECT_EQ(hle_r8(m, msg + 8), NT_FREEMSG);
    hle_string(m, 0x3300, "test.port");
    hle_w32(m, port + 10, 0x3300);
    // The name is stored a second time at another address, so FindPort has to compare the text and
    // not the pointers.
    hle_string(m, 0x3320, "test.port");
    c.a[1] = 0x3320;
    EXPECT_EQ(exec(390), port);  // FindPort
}

TEST_F(Exec, DoIOOnTrackdiskCompletesAtOnce) {
    const uint32_t io = 0x4000;
    hle_string(m, 0x3F00, "trackdisk.device");
    c.a[0] = 0x3F00;
    c.d[0] = 0;
    c.a[1] = io;
    EXPECT_EQ(exec(444), 0u);
    EXPECT_EQ(hle_r32(m, io + 20), HLE_TD_BASE);
    hle_w32(m, io + 14, HLE_BOOT_PORT);
    // Command 2 is a read: 1024 bytes (+36) to 0x20000 (+40) from disk offset 0 (+44).
    hle_w16(m, io + 28, 2);
    hle_w32(m, io + 36, 1024);
    hle_w32(m, io + 40, 0x20000);
    hle_w32(m, io + 44, 0);
    c.a[1] = io;
    EXPECT_EQ(exec(456), 0u);
    EXPECT_EQ(c.pc, 0x2000u);
    EXPECT_EQ(hle_r8(m, io + 8), NT_REPLYMSG);
    EXPECT_EQ(hle_r32(m, io + 32), 1024u);
    // In an empty list the head points at the tail field, whose own first long is zero.
    EXPECT_EQ(hle_r32(m, hle_r32(m, HLE_BOOT_PORT + 20)), 0u);  // not put on the port
    EXPECT_EQ(hle_r16(m, 0x20000), ('D' << 8) | 'O');
    c.a[1] = io;
    EXPECT_EQ(exec(468), io);  // CheckIO
}

TEST_F(Exec, CauseQueuesOnceAndRaisesSoftint) {
    const uint32_t node = 0x5000;
    hle_w8(m, node + 8, NT_INTERRUPT);
    c.a[1] = node;
    exec(180);
    c.a[1] = node;
    exec(180);
    // The first Cause changes the node's type to NT_SOFTINT, which marks it as queued, so the
    // second adds nothing.
    EXPECT_EQ(m->hle.soft_count, 1);
    EXPECT_EQ(hle_r8(m, node + 8), NT_SOFTINT);
    EXPECT_TRUE(m->paula.intreq & 0x0004);
}

TEST_F(Exec, LibrariesStubsAndSetFunction) {
    hle_string(m, 0x3F00, "nothing.library");
    c.a[1] = 0x3F00;
    c.d[0] = 0;
    uint32_t stub = exec(552);
    ASSERT_NE(stub, 0u);
    EXPECT_EQ(take_log().back(), "OpenLibrary(\"nothing.library\"): not emulated; stub library 9, every call is fatal");
    c.a[1] = 0x3F00;
    EXPECT_EQ(exec(552), stub);  // reused
    hle_string(m, 0x3F40, "graphics.library");
    c.a[1] = 0x3F40;
    c.d[0] = 35;
    EXPECT_EQ(exec(552), 0u);  // too new a version
    c.a[1] = 0x3F40;
    c.d[0] = 33;
    EXPECT_EQ(exec(552), HLE_GFX_BASE);

    c.a[1] = HLE_EXEC_BASE;
    // Only the low word holds the offset, 0xFF3A, so SetFunction has to sign-extend it to reach
    // -198.
    c.a[0] = uint32_t(-198) & 0xFFFF;
    c.d[0] = 0x7000;
    // The old function comes back, here the original target for offset 198 (0xC6), and the new
    // address replaces the operand of the JMP.
    EXPECT_EQ(exec(420), 0xF000C6u);
    EXPECT_EQ(hle_r32(m, HLE_EXEC_BASE - 198 + 2), 0x7000u);
    EXPECT_TRUE(hle_r8(m, HLE_EXEC_BASE + 14) & 2);

    call_vector(m, 9, 30, 0x1234);
    EXPECT_STREQ(m->fatal_msg, "nothing.library LVO -30 (0x01E) is not implemented, called from 0x001234");
}

TEST_F(Exec, UnimplementedCallsAndStubsStopTheRun) {
    call_vector(m, 8, 30, 0x4566);
    EXPECT_STREQ(m->fatal_msg, "expansion.library LVO -30 (0x01E) is not implemented, called from 0x004566");
    m = idle_machine();
    call_vector(m, 0, 90, 0x100);  // InitResident
    EXPECT_STREQ(m->fatal_msg, "exec.library LVO -90 (0x05A) is not implemented, called from 0x000100");
    // Calls are counted by vector slot, offset divided by 6, so 90 is slot 15. The count goes up
    // even though the call is refused.
    EXPECT_EQ(m->hle.calls[0][15], 1u);
    m = idle_machine();
    call_vector(m, 15, 0x4F0);
    EXPECT_STREQ(m->fatal_msg, "jump to internal HLE entry 0x4F0");
}

TEST_F(Exec, CallsAreCountedBelowTheLimit) {
    call_vector(m, 0, 132);
    call_vector(m, 0, 132);
    EXPECT_EQ(m->hle.calls[0][22], 2u);
    // 0x600 / 6 would be slot 256, which must not be written into the table.
    call_vector(m, 1, 0x600);  // past the counted range: not counted, refused
    for (int j = 0; j < HLE_SLOTS; j++) EXPECT_EQ(m->hle.calls[1][j], 0u);
}

TEST_F(Exec, ContinuationStackHoldsEightFrames) {
    HleFrame f{};
    f.kind = HLE_FRAME_INTERRUPT;
    // Nothing is dispatched between the calls, so no frame is taken off: eight fit and the ninth
    // is fatal.
    for (int i = 0; i < 8; i++) hle_call(m, &f, 0x2000);
    EXPECT_EQ(m->fatal, 0);
    hle_call(m, &f, 0x2000);
    EXPECT_STREQ(m->fatal_msg, "HLE continuation stack overflow");
    m = idle_machine();
    m->cpu.pc = HLE_CONTINUE;
    hle_dispatch(m);
    EXPECT_STREQ(m->fatal_msg, "HLE continuation reached with nothing to continue");
}

// One row per internal entry: no two share an offset or a name, each lies in
// the internal page past the exception vectors, and the constants, the
// names and the dispatch all find it.
TEST_F(Exec, InternalEntriesAreOneRowEach) {
    int count = 0;
    const HleEntry* rows = hle_internal_entries(&count);
    ASSERT_GE(count, 13);
    for (int i = 0; i < count; i++) {
        const HleEntry& e = rows[i];
        EXPECT_GE(e.offset, HLE_ENTRIES_START) << e.name;
        EXPECT_LT(e.offset, 0x1000u) << e.name;
        EXPECT_EQ(e.offset % 4, 0u) << e.name;
        // Comparing addresses shows that the lookup returns the table's own row.
        EXPECT_EQ(hle_internal_entry(e.offset), &e) << e.name;
        EXPECT_STREQ(hle_call_name(HLE_LIB_INTERNAL, e.offset), e.name);
        for (int j = 0; j < i; j++) {
            EXPECT_NE(e.offset, rows[j].offset) << e.name << " and " << rows[j].name;
            EXPECT_STRNE(e.name, rows[j].name);
        }
    }
    // The constants are full addresses, while the table holds offsets from HLE_INTERNAL.
    EXPECT_STREQ(hle_call_name(HLE_LIB_INTERNAL, HLE_WAITTOF - HLE_INTERNAL), "WAITTOF");
    EXPECT_STREQ(hle_call_name(HLE_LIB_INTERNAL, HLE_AUDIO_INT - HLE_INTERNAL), "AUDIO_INT");
    EXPECT_EQ(hle_internal_entry(0x4F0), nullptr);
}

// Carries the machine out of the hook, so the test can see that it ran and with which machine.
Machine* hooked;
void test_hook(Machine* m) { hooked = m; }

TEST_F(Exec, InternalEntriesDispatchToTheirHandlers) {
    // WaitTOF's entry blocks until its frame, then returns as RTS does.
    m->hle.waittof_frame = m->frame_count + 1;
    // The entry returns by taking an address off the stack, so one has to be there first.
    hle_push32(m, 0x2000);
    c.pc = HLE_WAITTOF;
    EXPECT_EQ(hle_dispatch(m), 1);
    // While blocked, the program counter stays on the entry, so the next dispatch tests the frame
    // again.
    EXPECT_EQ(c.pc, HLE_WAITTOF);
    m->frame_count++;
    EXPECT_EQ(hle_dispatch(m), 0);
    EXPECT_EQ(c.pc, 0x2000u);
    // The boot block's return runs the hook the boot registered.
    hooked = nullptr;
    hle_set_boot_hook(test_hook);
    c.pc = HLE_BOOT_RETURN;
    EXPECT_EQ(hle_dispatch(m), 0);
    EXPECT_EQ(hooked, m);
    EXPECT_EQ(m->fatal, 0);
    // A marker is never jumped to.
    c.pc = HLE_SERVER_MARK;
    hle_dispatch(m);
    EXPECT_STREQ(m->fatal_msg, "jump to internal HLE entry 0x404 (SERVER_MARK)");
}

}  // namespace
