// Inputs the tools must refuse: each gives a non-zero status, a message
// that names the problem, and no output file, not even an old one.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Drives the linker and the disk builder through a table of faulty argument lists, one entry per
// case. The test first fills a scratch folder with host files; then, for each entry, it plants an
// old output, puts the folder's path into the arguments, runs the tool and checks status, message
// and leftovers. Folder and output path are shared by all cases, so the old output has to be
// written anew each time.
struct BadInput {
    const char* label;
    const char* tool;           // TOOLS_HUNK_LINK or TOOLS_OFS_BUILD
    std::vector<std::string> args;  // "@" stands for the scratch folder
    const char* message;        // must appear in stderr
};

// Searches from the front again after each replacement, so dir itself must not contain "@".
std::string expand(const std::string& arg, const std::string& dir) {
    std::string out = arg;
    for (size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, dir);
    return out;
}

}  // namespace

TEST(ToolErrors, BadInputsGiveClearErrorsAndNoOutput) {
    std::string dir = tool_scratch("errors");
    const std::string fx = TOOLS_FIXTURES;
    // Host files the disk cases place on the disk.
    tool_write(dir + "/small", {1, 2, 3});
    tool_write(dir + "/big", std::vector<uint8_t>(1731 * 488 + 1, 0x55));  // one block more than fits
    tool_write(dir + "/text", {'h', 'e', 'l', 'l', 'o'});
    // As long as a real bootblock of two blocks, so only the missing id is wrong with it.
    tool_write(dir + "/notdos", std::vector<uint8_t>(1024, 0));
    // The name has 31 characters, one above the limit.
    tool_write(dir + "/longtree/ThisFileNameIsLongerThan30Chars", {1});
    // Even an empty file takes a header block, and only 1756 blocks are free beside boot blocks,
    // root and bitmap.
    for (int i = 0; i < 1757; ++i) tool_write(dir + "/many/f" + std::to_string(i), {});

    const std::vector<BadInput> cases = {
        {"undefined symbol", TOOLS_HUNK_LINK, {fx + "/bad_undefined.o"}, "undefined symbol 'missing_routine'"},
        {"PC-relative across sections", TOOLS_HUNK_LINK, {fx + "/bad_pc_cross.o"},
         "PC-relative reference to 'far_data'"},
        {"16-bit address", TOOLS_HUNK_LINK, {fx + "/bad_word_reloc.o"}, "R_68K_16 reference to 'some_data'"},
        {"relocation in a raw binary", TOOLS_HUNK_LINK, {"--raw", fx + "/bad_raw_reloc.o"},
         "'table' at .text+0x2 needs a relocation"},
        {"not an object", TOOLS_HUNK_LINK, {"@/text"}, "not an ELF file"},
        {"file too large for the disk", TOOLS_OFS_BUILD, {"--file", "Big=@/big"}, "does not fit"},
        {"tree too large for the disk", TOOLS_OFS_BUILD, {"--tree", "@/many"}, "does not fit"},
        {"long file name", TOOLS_OFS_BUILD, {"--file", "C/ThisFileNameIsLongerThan30Chars=@/small"},
         "at most 30"},
        {"long name in a tree", TOOLS_OFS_BUILD, {"--tree", "@/longtree"}, "at most 30"},
        {"long volume name", TOOLS_OFS_BUILD, {"--volume", "AVolumeNameLongerThanThirtyChar"}, "at most 30"},
        {"path escaping upward", TOOLS_OFS_BUILD, {"--file", "../x=@/small"}, "\"..\""},
        {"names equal but for case", TOOLS_OFS_BUILD, {"--file", "S/a=@/small", "--file", "s/A=@/small"},
         "given twice"},
        {"colon in a name", TOOLS_OFS_BUILD, {"--file", "df0:x=@/small"}, "'/' or ':'"},
        {"bootblock without DOS", TOOLS_OFS_BUILD, {"--bootblock", "@/notdos"}, "start with \"DOS\\0\""},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.label);
        std::string output = dir + "/out.bin";
        // Without this file, the existence check below would pass for a tool that merely stops
        // before writing.
        tool_write(output, {'o', 'l', 'd'});  // a previous build's output
        std::vector<std::string> args = {"-o", output};
        for (const std::string& a : c.args) args.push_back(expand(a, dir));
        ToolResult r = tool_run(c.tool, args);
        // Exactly 1, so some other non-zero status does not pass as a refusal.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(output + ".part"));
    }
}
