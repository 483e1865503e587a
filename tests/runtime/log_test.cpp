// The log stays bounded whatever the game does: a boot block that writes
// over all of unmapped memory for 300 frames prints a few hundred lines at
// most, and the rest are counted for the end of the run.
#include <gtest/gtest.h>

#include "tests/support/machine.h"

namespace {

TEST(Log, AFloodOfUnmappedWritesStaysBounded) {
    Machine* m = boot_machine(read_bytes(FLOOD_BIN));
    run_frames(m, 300);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_GE(m->frame_count, 300u);
    const std::vector<std::string> lines = take_log();
    EXPECT_LE(lines.size(), 300u);
    EXPECT_GT(m->log_suppressed, 100000u);  // about 2,800 pages a pass
}

}  // namespace
