// Runs the recorded single-instruction results of the real 68000 (one file
// per instruction group) through the core: every register, the full SR,
// PC, every listed RAM byte and the cycle count must match.
#include "runtime/m68k/m68k.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

// ---- a flat 16 MB address space, cleaned between tests ----------------------
static uint8_t ram[1 << 24];
// Holds the masked address of each byte the core writes through the callbacks below, so that a
// test can zero just those bytes afterwards. Duplicates do no harm.
static std::vector<uint32_t> touched;

unsigned m68k_read_memory_8(unsigned a) { return ram[a & 0xFFFFFF]; }
// The high byte comes first, and each byte address is masked by itself, so a word read at $FFFFFF
// takes its low byte from address 0.
unsigned m68k_read_memory_16(unsigned a) { return ram[a & 0xFFFFFF] << 8 | ram[(a + 1) & 0xFFFFFF]; }
unsigned m68k_read_memory_32(unsigned a) { return m68k_read_memory_16(a) << 16 | m68k_read_memory_16(a + 2); }
void m68k_write_memory_8(unsigned a, unsigned v) {
  touched.push_back(a & 0xFFFFFF);
  ram[a & 0xFFFFFF] = (uint8_t)v;
}
// Wider writes go down to the byte write, so a long adds four entries to the touched list.
void m68k_write_memory_16(unsigned a, unsigned v) {
  m68k_write_memory_8(a, v >> 8);
  m68k_write_memory_8(a + 1, v);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
  m68k_write_memory_16(a, v >> 16);
  m68k_write_memory_16(a + 2, v);
}
unsigned m68k_read_disassembler_8(unsigned a) { return m68k_read_memory_8(a); }
unsigned m68k_read_disassembler_16(unsigned a) { return m68k_read_memory_16(a); }
unsigned m68k_read_disassembler_32(unsigned a) { return m68k_read_memory_32(a); }

static const char* kDir = NUVARIS_M68K_TESTS_DIR;

// A file that can't be opened gives a null value, which the is_array check in the test turns into
// a failure.
static json load_gz(const fs::path& p) {
  gzFile f = gzopen(p.c_str(), "rb");
  if (!f) return json();
  std::string s;
  char buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) s.append(buf, n);
  gzclose(f);
  return json::parse(s);
}

// A missing directory gives an empty list instead of an exception. Sorting is needed because
// directory iteration has no fixed order.
static std::vector<std::string> test_files() {
  std::vector<std::string> v;
  std::error_code ec;
  if (!fs::is_directory(kDir, ec)) return v;
  for (auto& e : fs::directory_iterator(kDir))
    if (e.is_regular_file() && e.path().filename().string().ends_with(".json.gz"))
      v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// The one static object adds up the results of each file, and its destructor prints them at
// program exit, or nothing if no test ran.
struct Totals {
  long tests = 0, states = 0, cycles = 0;
  ~Totals() {
    if (tests)
      std::printf("m68k conformance total: states matched %ld/%ld, cycles matched %ld/%ld\n", states, tests,
                  cycles, tests);
  }
} totals;

// The index is also the register number passed to the core. A7 is left out because both stack
// pointers are set and compared by name.
static const char* kRegs[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7",
                              "a0", "a1", "a2", "a3", "a4", "a5", "a6"};

// The data's one known fault: ASR by a register count above the operand
// size on a negative operand gives X and C clear, where every bit shifted
// out is a copy of the sign bit and the chip sets both.
static bool asr_data_fault(const json& init) {
  // The first prefetch word is the opcode. The masks keep right arithmetic shifts with the count
  // in a register; size bits 11 would be a memory shift. For example, $E2A0 (asr.l d1,d0) passes.
  uint32_t op = init["prefetch"][0];
  if ((op & 0xF118) != 0xE000 || (op & 0x20) == 0 || (op & 0xC0) == 0xC0) return false;
  int bits = 8 << ((op >> 6) & 3);
  // The chip takes the count modulo 64, so a register holding $41 shifts by 1.
  uint32_t cnt = (uint32_t)init[kRegs[(op >> 9) & 7]] & 63;
  uint32_t v = init[kRegs[op & 7]];
  // A word operand $8000 with count 17 qualifies, as 17 > 16 and bit 15 is set; count 16 does not.
  return (int)cnt > bits && (v >> (bits - 1)) & 1;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, StatesAndCyclesMatch) {
  json tests = load_gz(fs::path(kDir) / GetParam());
  ASSERT_TRUE(tests.is_array()) << "cannot read " << GetParam();
  m68k_init();
  m68k_set_cpu_type(1);
  m68k_map_fetch(0, sizeof ram, ram);  // program words straight from RAM, as the machine fetches them
  long states = 0, cycles = 0, shown = 0;
  for (const json& t : tests) {
    const json& in = t["initial"];
    const json& out = t["final"];
    for (auto& b : in["ram"]) ram[(uint32_t)b[0] & 0xFFFFFF] = (uint8_t)(uint32_t)b[1];
    uint32_t pc = in["pc"];
    // The recorded prefetch words are put at pc and pc+2, high byte first, so the core fetches
    // them as its first program words.
    for (int i = 0; i < 2; i++) {
      uint32_t w = in["prefetch"][i];
      ram[(pc + 2 * i) & 0xFFFFFF] = w >> 8;
      ram[(pc + 2 * i + 1) & 0xFFFFFF] = w & 0xFF;
    }
    // A STOP in an earlier test would otherwise leave the core passing time without running this
    // instruction.
    m68k_set_stopped(0);
    m68k_set_reg(M68K_REG_SR, in["sr"]);
    m68k_set_reg(M68K_REG_USP, in["usp"]);
    m68k_set_reg(M68K_REG_ISP, in["ssp"]);
    for (int r = 0; r < 15; r++) m68k_set_reg(r, in[kRegs[r]]);
    m68k_set_reg(M68K_REG_PC, pc);
    char dasm[128];
    // This must come before execution, since the instruction may overwrite its own words.
    m68k_disassemble(dasm, pc);

    // A budget of one cycle still runs one whole instruction, and the result is its full cost.
    int used = m68k_execute(1);

    std::string diff;
    char line[160];
    for (int r = 0; r < 15; r++)
      if (m68k_get_reg(nullptr, r) != (uint32_t)out[kRegs[r]]) {
        std::snprintf(line, sizeof line, " %s=%08X want %08X", kRegs[r], m68k_get_reg(nullptr, r), (uint32_t)out[kRegs[r]]);
        diff += line;
      }
    // Mask $FFEE drops X (bit 4) and C (bit 0) from both sides, so the other SR bits are still
    // compared for the faulty ASR records.
    struct { const char* name; int reg; uint32_t mask; } others[] = {
        {"usp", M68K_REG_USP, 0xFFFFFFFF}, {"ssp", M68K_REG_ISP, 0xFFFFFFFF},
        {"pc", M68K_REG_PC, 0xFFFFFFFF}, {"sr", M68K_REG_SR, asr_data_fault(in) ? 0xFFEEu : 0xFFFFu}};
    for (auto& o : others) {
      uint32_t got = m68k_get_reg(nullptr, o.reg) & o.mask, want = (uint32_t)out[o.name] & o.mask;
      if (got != want) {
        std::snprintf(line, sizeof line, " %s=%X want %X", o.name, got, want);
        diff += line;
      }
    }
    for (auto& b : out["ram"]) {
      uint32_t a = (uint32_t)b[0] & 0xFFFFFF;
      if (ram[a] != (uint32_t)b[1]) {
        std::snprintf(line, sizeof line, " [%06X]=%02X want %02X", a, ram[a], (uint32_t)b[1]);
        diff += line;
      }
    }
    int want_cycles = t["length"];
    bool state_ok = diff.empty(), cycles_ok = used == want_cycles;
    states += state_ok;
    cycles += cycles_ok;
    // Only the first five mismatches per file are printed, but the loop goes on and counts them
    // all.
    if ((!state_ok || !cycles_ok) && shown < 5) {
      shown++;
      ADD_FAILURE() << t["name"].get<std::string>() << " [" << dasm << "]" << diff
                    << (cycles_ok ? "" : " cycles=" + std::to_string(used) + " want " + std::to_string(want_cycles));
    }
    // Clean the address space for the next test.
    for (auto& b : in["ram"]) ram[(uint32_t)b[0] & 0xFFFFFF] = 0;
    // The prefetch bytes were stored directly, not through the write callbacks, so the touched
    // list doesn't cover them.
    for (int i = 0; i < 4; i++) ram[(pc + i) & 0xFFFFFF] = 0;
    for (uint32_t a : touched) ram[a] = 0;
    touched.clear();
  }
  long n = (long)tests.size();
  std::printf("%-22s states matched %4ld/%ld, cycles matched %4ld/%ld\n", GetParam().c_str(), states, n, cycles, n);
  totals.tests += n;
  totals.states += states;
  totals.cycles += cycles;
  EXPECT_EQ(states, n) << "state mismatches in " << GetParam();
  EXPECT_EQ(cycles, n) << "cycle mismatches in " << GetParam();
}

// Cuts the eight characters of ".json.gz", which test_files guarantees, and replaces what
// GoogleTest doesn't accept in a test name: "ADD.b.json.gz" becomes "ADD_b".
static std::string param_name(const ::testing::TestParamInfo<std::string>& i) {
  std::string s = i.param.substr(0, i.param.size() - 8);
  for (char& c : s)
    if (!isalnum((unsigned char)c)) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(File, Conformance, ::testing::ValuesIn(test_files()), param_name);
// Without data the suite has no instances, which GoogleTest would report as a failure; the test
// below skips with a message instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Conformance);

TEST(ConformanceData, Present) {
  if (test_files().empty()) GTEST_SKIP() << "no 68000 test data in " << kDir << " (set NUVARIS_SHARED_DIR)";
  // A partly filled data directory fails here rather than passing with few files.
  EXPECT_GE(test_files().size(), 100u);
}
