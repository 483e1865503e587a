// ReadArgs and FreeArgs called natively as the trap dispatcher calls them:
// a template and an argument line in Amiga memory, registers in, the result
// array and IoErr out. Every successful call is checked to keep its values
// inside the block it allocated and to give all of it back on FreeArgs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t READARGS = 798, FREEARGS = 858, IOERR = 132;
constexpr uint32_t TEMPLATE = 0x60000, ARRAY = 0x61000, LINE = 0x62000, RDARGS = 0x63000, SOURCE = 0x64000;
constexpr uint32_t UNTOUCHED = 0xDEADBEEF;
constexpr int ARRAY_LONGS = 40;

void poke(Machine* m, uint32_t address, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) hle_w8(m, address + uint32_t(i), uint8_t(text[i]));
    hle_w8(m, address + uint32_t(text.size()), 0);
}

struct Args {
    Machine* m = test_machine();
    uint32_t process = 0;
    uint32_t block = 0, block_size = 0;  // of the last successful ReadArgs

    Args() {
        process = hle_alloc(m, 188, MEMF_PUBLIC | MEMF_CLEAR, 0);
        hle_w32(m, EXEC_THISTASK, process);
    }
    uint32_t ioerr() { return hle_r32(m, process + 148); }
    uint32_t array(int i) { return hle_r32(m, ARRAY + 4 * uint32_t(i)); }

    uint32_t call(uint32_t lvo, uint32_t d1, uint32_t d2 = 0, uint32_t d3 = 0) {
        m->cpu.d[0] = 0x12345678;
        m->cpu.d[1] = d1;
        m->cpu.d[2] = d2;
        m->cpu.d[3] = d3;
        EXPECT_EQ(hle_dos_call(m, lvo), 0);
        EXPECT_EQ(m->cpu.d[1], m->cpu.d[0]);
        return m->cpu.d[0];
    }
    // ReadArgs with the line as the running command's argument block (the
    // CLI ends it with a line feed); the array starts out untouched.
    uint32_t read(const std::string& templ, const std::string& line, uint32_t rdargs = 0, bool command = true) {
        poke(m, TEMPLATE, templ);
        poke(m, LINE, line + "\n");
        m->hle.dos.command.args = command ? LINE : 0;
        for (int i = 0; i < ARRAY_LONGS; ++i) hle_w32(m, ARRAY + 4 * uint32_t(i), UNTOUCHED);
        hle_w32(m, process + 148, 0);
        uint32_t r = call(READARGS, TEMPLATE, ARRAY, rdargs);
        block = r ? hle_r32(m, r + 12) : 0;
        block_size = block ? hle_r32(m, block) : 0;
        return r;
    }
    void free_args(uint32_t rdargs) { call(FREEARGS, rdargs); }

    // A pointer the caller got must lie, with its value, inside the block.
    void inside(uint32_t p, uint32_t bytes) {
        EXPECT_TRUE(p >= block + 4 && p + bytes <= block + block_size)
            << std::hex << p << " + " << bytes << " outside block " << block << " of " << block_size;
    }
    std::string string_at(uint32_t p) {
        std::string s;
        for (uint32_t i = 0; i < 600 && hle_r8(m, p + i); ++i) s += char(hle_r8(m, p + i));
        inside(p, uint32_t(s.size()) + 1);
        return s;
    }
    // Renders an array long in the form the expectation uses: "~" untouched,
    // "#v" the long itself, "=v" a pointer to a long, "[a|b]" an array of
    // pointers (to longs when the first expected element starts with "="),
    // anything else a pointer to a string.
    std::string render(uint32_t v, const std::string& form) {
        if (form == "~") return v == UNTOUCHED ? "~" : "written";
        if (form[0] == '#') return "#" + std::to_string(int32_t(v));
        if (form[0] == '=') {
            inside(v, 4);
            return "=" + std::to_string(int32_t(hle_r32(m, v)));
        }
        if (form[0] == '[') {
            bool numbers = form.size() > 1 && form[1] == '=';
            std::string out = "[";
            for (uint32_t i = 0;; ++i) {
                inside(v + 4 * i, 4);
                uint32_t e = hle_r32(m, v + 4 * i);
                if (!e || i > 64) break;
                if (i) out += "|";
                out += numbers ? render(e, "=") : string_at(e);
            }
            return out + "]";
        }
        return string_at(v);
    }
};

struct Case {
    const char* templ;
    std::string line;
    uint32_t error;                  // 0: success
    std::vector<std::string> want;   // one per item, forms as Args::render reads them
};

void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.templ << "\" with \"" << c.line << "\""; }

void check(const Case& c) {
    SCOPED_TRACE(std::string("template \"") + c.templ + "\" line \"" + c.line + "\"");
    Args a;
    uint32_t before = test_free_bytes(a.m);
    uint32_t r = a.read(c.templ, c.line);
    ASSERT_FALSE(a.m->fatal) << a.m->fatal_msg;
    if (c.error) {
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(a.ioerr(), c.error);
        EXPECT_EQ(a.call(IOERR, 0), c.error);
        for (int i = 0; i < ARRAY_LONGS; ++i) EXPECT_EQ(a.array(i), UNTOUCHED) << "long " << i;
        EXPECT_EQ(test_free_bytes(a.m), before);
        return;
    }
    ASSERT_NE(r, 0u) << "IoErr " << a.ioerr();
    EXPECT_EQ(a.ioerr(), 0u);
    EXPECT_EQ(r, a.block + 4);  // the RDArgs ReadArgs made sits after the size long
    for (size_t i = 0; i < c.want.size(); ++i)
        EXPECT_EQ(a.render(a.array(int(i)), c.want[i]), c.want[i]) << "item " << i;
    for (int i = int(c.want.size()); i < ARRAY_LONGS; ++i) EXPECT_EQ(a.array(i), UNTOUCHED) << "long " << i;
    a.free_args(r);
    EXPECT_EQ(test_free_bytes(a.m), before);
    EXPECT_FALSE(a.m->fatal) << a.m->fatal_msg;
}

class ReadArgsTable : public testing::TestWithParam<Case> {};
TEST_P(ReadArgsTable, ArrayAndIoErr) { check(GetParam()); }

// Keywords first, then positional values in template order.
INSTANTIATE_TEST_SUITE_P(Matching, ReadArgsTable, testing::Values(
    Case{"FROM/A,TO/K,QUIET/S", "a TO b QUIET", 0, {"a", "b", "#-1"}},
    Case{"FROM/A,TO/K,QUIET/S", "to B from A", 0, {"A", "B", "~"}},
    Case{"QUIET=Q/S,NAME=N/K", "q n=foo", 0, {"#-1", "foo"}},
    Case{"NAME/K", "NAME=\"a b\"", 0, {"a b"}},
    Case{"NAME/K", "NAME=\x01x", 0, {"\x01x"}},
    Case{"A,B", "x\ty", 0, {"x", "y"}},
    Case{"A,B", "x", 0, {"x", "~"}},
    Case{"Q/S,NAME", "x", 0, {"~", "x"}},         // a switch is never positional
    Case{"TO/K,FROM", "\"TO\"", 0, {"~", "TO"}},   // a quoted token is never a keyword
    Case{"NAME/K,REST", "NAME a NAME", 0, {"a", "NAME"}},
    Case{"NAME/K", "NAME a NAME b", 118, {}},     // the second occurrence is left over
    Case{"Q/S", "Q Q", 118, {}},
    Case{"", "", 0, {}},
    Case{"", "x", 118, {}},
    Case{"A,", "x", 0, {"x"}},
    Case{"a/k/s", "A", 0, {"#-1"}},
    Case{"X,Y", "\"a\"b", 0, {"a", "b"}},
    Case{"X,Y", "? v", 0, {"?", "v"}},
    Case{"X", "\"?\"", 0, {"?"}}));

// /M, /F and their share of the line with later items.
INSTANTIATE_TEST_SUITE_P(MultipleAndFinal, ReadArgsTable, testing::Values(
    Case{"FILES/M,DEST/A", "x y z", 0, {"[x|y]", "z"}},
    Case{"FILES/K/M,TO/K", "FILES a b TO c", 0, {"[a|b|TO|c]", "~"}},
    Case{"FILES/M,TO/K", "a b TO c", 0, {"[a|b]", "c"}},
    Case{"FILES/M,TO/A", "a TO b c", 0, {"[a|c]", "b"}},
    Case{"FILES/M/A,D1/A,D2/A", "a b c d", 0, {"[a|b]", "c", "d"}},
    Case{"FILES/M", "", 0, {"~"}},
    Case{"FILES/M,DEST/A", "x", 116, {}},
    Case{"N/N/M", "1 -2 +3", 0, {"[=1|=-2|=3]"}},
    Case{"CMD,REST/F", "run \"a b\" x=y  z ", 0, {"run", "\"a b\" x=y  z "}},
    Case{"REST/F", "", 0, {"~"}},
    Case{"OPT/K,REST/F", "OPT o tail of *line", 0, {"o", "tail of *line"}}));

// /N, /T and values that receive nothing.
INSTANTIATE_TEST_SUITE_P(NumbersAndToggles, ReadArgsTable, testing::Values(
    Case{"COUNT/N", "-12", 0, {"=-12"}},
    Case{"COUNT/N", "+7", 0, {"=7"}},
    Case{"COUNT/N", "2147483647", 0, {"=2147483647"}},
    Case{"COUNT/N", "-2147483648", 0, {"=-2147483648"}},
    Case{"COUNT/N", "", 0, {"~"}},
    Case{"COUNT/N", "12x", 115, {}},
    Case{"COUNT/N", "-", 115, {}},
    Case{"COUNT/N", "1 2", 118, {}},
    Case{"NAME,COUNT/N", "x 0x10", 115, {}},     // the array keeps NAME's default too
    Case{"N/N/M", "1 two", 115, {}},
    Case{"COUNT/N", "2147483648", 115, {}},      // would wrap to another number
    Case{"COUNT/N", "-2147483649", 115, {}},
    Case{"COUNT/N", "99999999999", 115, {}},
    Case{"LOUD/T", "Off", 0, {"#0"}},
    Case{"LOUD/T", "ON", 0, {"#-1"}},
    Case{"LOUD/T/K", "LOUD no", 0, {"#0"}},
    Case{"LOUD/T", "nope", 0, {"#-1"}},
    Case{"LOUD/T/K", "LOUD", 117, {}}));

// The line's syntax and the template's.
INSTANTIATE_TEST_SUITE_P(Errors, ReadArgsTable, testing::Values(
    Case{"A", "\"a*nb*Ec*\"d**\"", 0, {"a\nb\x1B" "c\"d*"}},
    Case{"A", "\"abc", 119, {}},
    Case{"A", "\"ab\ncd\"", 119, {}},
    Case{"A", "\"ab*", 119, {}},
    Case{"NAME/K", "NAME=", 117, {}},
    Case{"NAME/K", "NAME= x", 117, {}},
    Case{"TO/K", "TO", 117, {}},
    Case{"FROM/A,TO/A", "x", 116, {}},
    Case{"A", "x y", 118, {}},
    Case{"A/X", "", 114, {}},
    Case{"A/", "", 114, {}},
    Case{"A/KX", "", 114, {}},
    Case{"A/K B", "", 114, {}}));

std::string items(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "I" + std::to_string(i) + ",";
    return t;
}

TEST(ReadArgs, TemplateLimits) {
    std::string name63(63, 'N'), name64(64, 'N');
    std::string eq = name63.substr(0, 30) + "=" + name63.substr(0, 32);  // aliases count in the 63
    check(Case{name63.c_str(), "v", 0, {"v"}});
    check(Case{eq.c_str(), std::string(32, 'N') + " v", 0, {"v"}});
    check(Case{name64.c_str(), "v", 114, {}});
    std::string t32 = items(32), t33 = items(33);
    std::vector<std::string> want(32, "~");
    want[31] = "z";
    check(Case{t32.c_str(), "I31 z", 0, want});
    check(Case{t33.c_str(), "", 114, {}});
    // Only the first 255 characters of the template are read: four items
    // of 60 and an eleven-character name fill them, and its "/A" is cut off.
    std::string cut;
    for (char c : {'A', 'B', 'C', 'D'}) cut += std::string(60, c) + ",";
    cut += std::string(11, 'Z') + "/A";
    check(Case{cut.c_str(), "", 0, {"~", "~", "~", "~", "~"}});
    check(Case{cut.c_str(), std::string(11, 'Z') + " v", 0, {"~", "~", "~", "~", "v"}});
}

TEST(ReadArgs, LineLimits) {
    // The CLI adds a line feed, so 509 characters reach 510 with it.
    std::string ok(509, 'x'), over(510, 'x');
    check(Case{"A", ok, 0, {ok}});
    check(Case{"A", over, 120, {}});
    std::string t64, want = "[t";
    for (int i = 0; i < 64; ++i) t64 += "t ";
    for (int i = 1; i < 64; ++i) want += "|t";
    std::string t65 = t64 + "t";
    check(Case{"A/M", t64, 0, {want + "]"}});
    check(Case{"A/M", t65, 120, {}});
}

TEST(ReadArgs, HelpRequestStopsTheMachine) {
    for (const char* line : {"?", "  ?  "}) {
        Args a;
        EXPECT_EQ(a.read("FROM/A,TO/K", line), 0u);
        ASSERT_TRUE(a.m->fatal) << line;
        EXPECT_STREQ(a.m->fatal_msg,
                     "dos: ReadArgs(\"FROM/A,TO/K\") was asked for help (\"?\"), which prompts on the console");
    }
}

// The caller's RDArgs: its CSource is the line when it has a buffer, and it
// is the RDArgs returned, with the block hung on its RDA_DAList.
TEST(ReadArgs, CallersSource) {
    Args a;
    uint32_t before = test_free_bytes(a.m);
    poke(a.m, SOURCE, "skip a b c");
    hle_w32(a.m, RDARGS, SOURCE);
    hle_w32(a.m, RDARGS + 4, 8);  // "a b" after the cursor; " c" is beyond the length
    hle_w32(a.m, RDARGS + 8, 5);
    hle_w32(a.m, RDARGS + 12, 0);
    uint32_t r = a.read("X,Y", "not this line", RDARGS);
    ASSERT_EQ(r, RDARGS) << a.ioerr();
    EXPECT_EQ(hle_r32(a.m, RDARGS + 8), 5u);  // the cursor does not move
    EXPECT_EQ(a.block, hle_r32(a.m, RDARGS + 12));
    EXPECT_EQ(a.block_size % 4, 0u);
    EXPECT_EQ(a.render(a.array(0), "a"), "a");
    EXPECT_EQ(a.render(a.array(1), "b"), "b");
    // Only the value area: no RDArgs of its own inside.
    EXPECT_EQ(a.block_size, 4u + 4 + 4);
    a.free_args(RDARGS);
    EXPECT_EQ(hle_r32(a.m, RDARGS + 12), 0u);
    EXPECT_EQ(test_free_bytes(a.m), before);
    a.free_args(RDARGS);  // a second FreeArgs finds no block and does nothing
    a.free_args(0);
    EXPECT_EQ(test_free_bytes(a.m), before);
    EXPECT_FALSE(a.m->fatal) << a.m->fatal_msg;

    // A cursor at or past the end reads nothing rather than beyond the buffer.
    for (uint32_t cur : {8u, 9u, 0xFFFFFFFFu}) {
        hle_w32(a.m, RDARGS + 8, cur);
        ASSERT_EQ(a.read("X", "line", RDARGS), RDARGS) << cur;
        EXPECT_EQ(a.array(0), UNTOUCHED) << cur;
        a.free_args(RDARGS);
    }
    // A line feed ends the line even when the length goes on.
    poke(a.m, SOURCE, "a\nb");
    hle_w32(a.m, RDARGS + 4, 3);
    hle_w32(a.m, RDARGS + 8, 0);
    ASSERT_EQ(a.read("X,Y/F", "", RDARGS), RDARGS);
    EXPECT_EQ(a.render(a.array(0), "a"), "a");
    EXPECT_EQ(a.array(1), UNTOUCHED);
    a.free_args(RDARGS);
    // A 510-character source is taken whole; 511 is too long.
    poke(a.m, SOURCE, std::string(511, 'y'));
    hle_w32(a.m, RDARGS + 8, 0);
    hle_w32(a.m, RDARGS + 4, 510);
    ASSERT_EQ(a.read("X", "", RDARGS), RDARGS);
    EXPECT_EQ(a.render(a.array(0), "y"), std::string(510, 'y'));
    a.free_args(RDARGS);
    hle_w32(a.m, RDARGS + 4, 511);
    EXPECT_EQ(a.read("X", "", RDARGS), 0u);
    EXPECT_EQ(a.ioerr(), 120u);
    EXPECT_EQ(hle_r32(a.m, RDARGS + 12), 0u);

    // Without a buffer the command's line is read, into the caller's RDArgs.
    hle_w32(a.m, RDARGS, 0);
    ASSERT_EQ(a.read("X", "cmdline", RDARGS), RDARGS);
    EXPECT_EQ(a.render(a.array(0), "cmdline"), "cmdline");
    a.free_args(RDARGS);
    EXPECT_EQ(test_free_bytes(a.m), before);
}

TEST(ReadArgs, NoCommandRunningGivesAnEmptyLine) {
    Args a;
    uint32_t r = a.read("X", "ignored", 0, false);
    ASSERT_NE(r, 0u);
    EXPECT_EQ(a.array(0), UNTOUCHED);
    a.free_args(r);
    EXPECT_EQ(a.read("X/A", "ignored", 0, false), 0u);
    EXPECT_EQ(a.ioerr(), 116u);
}

TEST(ReadArgs, BlockLayout) {
    // Size long, the RDArgs ReadArgs made, then each value on a long boundary
    // in template order: "abc" (4), the /M array of 3 longs then "d" (4) and
    // "efgh" (8), the number (4).
    Args a;
    uint32_t r = a.read("S,M/M/K,N/N/K", "abc N 5 M d efgh");
    ASSERT_NE(r, 0u) << a.ioerr();
    uint32_t b = a.block;
    EXPECT_EQ(a.block_size, 4u + 32 + 4 + 12 + 4 + 8 + 4);
    EXPECT_EQ(hle_r32(a.m, r + 12), b);
    EXPECT_EQ(a.array(0), b + 36);
    EXPECT_EQ(a.array(1), b + 40);
    EXPECT_EQ(hle_r32(a.m, b + 40), b + 52);
    EXPECT_EQ(hle_r32(a.m, b + 44), b + 56);
    EXPECT_EQ(hle_r32(a.m, b + 48), 0u);
    EXPECT_EQ(a.array(2), b + 64);
    EXPECT_EQ(hle_r32(a.m, b + 64), 5u);
}

TEST(ReadArgs, OutOfMemory) {
    Args a;
    // Take every chunk the allocator has.
    for (uint32_t size = 1u << 20; size >= 8; size /= 2)
        while (hle_alloc(a.m, size, MEMF_PUBLIC, 0)) {
        }
    EXPECT_EQ(a.read("X", "value"), 0u);
    EXPECT_EQ(a.ioerr(), 103u);
    EXPECT_EQ(a.array(0), UNTOUCHED);
    EXPECT_FALSE(a.m->fatal) << a.m->fatal_msg;
}

}  // namespace
