// The dos boot and the Initial CLI: mount the drives, make the system
// assigns and the one Process, then run S:Startup-Sequence line by line,
// each command loaded from disk and entered as 68000 code; its return lands
// on a trap that starts the next line.
#include <cstring>
#include <string>
#include <strings.h>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/dos/dos.h"
#include "runtime/kickstart/dos/cli.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/dos/ofs.h"

namespace {

// The CommandLineInterface with the command name's BSTR after its fields.
constexpr uint32_t CLI_NAME_AREA = 64, CLI_SIZE = 128;

struct SystemAssign {
    const char* name;
    const char* directory;  // nullptr: the root itself
};
const SystemAssign dos_system_assigns[] = {
    {"SYS", nullptr}, {"C", "c"}, {"S", "s"}, {"L", "l"}, {"LIBS", "libs"}, {"DEVS", "devs"}, {"FONTS", "fonts"}};

const char* const ENDED = "CLI: S:Startup-Sequence ended; the CLI has no console window";

// Adds an assign for each system directory found on DF0. A name that is absent, unreadable or a
// plain file (negative sec_type) is skipped, so a disk without fonts still boots; the result is
// false when an assign cannot be added.
bool make_assigns(Machine* m) {
    const uint8_t* image = dos_image(m, 0);
    for (const SystemAssign& a : dos_system_assigns) {
        uint32_t block = a.directory ? hle_ofs_lookup(image, OFS_ROOT_BLOCK, a.directory) : OFS_ROOT_BLOCK;
        OfsEntry e;
        if (block == OFS_NOT_FOUND || hle_ofs_entry(image, block, &e) != 0 || e.sec_type < 0) continue;
        if (hle_dos_add_assign(m, a.name, 0, block) < 0) return false;
    }
    return true;
}

// Builds the Process, its CLI structure and the one-entry task table, then publishes them through
// the root node, ThisTask and DosState. All allocations are checked before the first write, so a
// failure leaves no half-filled structure.
bool make_cli(Machine* m) {
    uint32_t process = hle_alloc(m, PR_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    uint32_t cli = hle_alloc(m, CLI_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    uint32_t console = hle_dos_make_console(m);
    uint32_t tasks = hle_alloc(m, 8, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!process || !cli || !console || !tasks) {
        amiga_fatal(m, "dos: no memory for the Initial CLI");
        return false;
    }
    hle_w8(m, process + LN_TYPE, 13);  // NT_PROCESS
    // The low 16 signals are taken as system signals; they include bit 8, which the process's
    // message port uses below.
    hle_w32(m, process + TC_SIGALLOC, 0xFFFF);
    hle_w8(m, process + PR_MSGPORT + LN_TYPE, NT_MSGPORT);
    hle_w8(m, process + PR_MSGPORT + MP_SIGBIT, 8);
    hle_w32(m, process + PR_MSGPORT + MP_SIGTASK, process);
    hle_new_list(m, process + PR_MSGPORT + MP_MSGLIST, NT_MESSAGE);
    hle_w32(m, process + PR_TASKNUM, 1);
    // -2 is the AmigaDOS shared (read) lock mode.
    hle_w32(m, process + PR_CURRENTDIR, dos_lock(m, 0, OFS_ROOT_BLOCK, uint32_t(-2)));
    hle_w32(m, process + PR_CIS, console);
    hle_w32(m, process + PR_COS, console);
    // dos links structures by BPTR, the address divided by 4, so an address of 0x1000 is stored as
    // 0x400. This needs longword alignment, as the low two bits are lost.
    hle_w32(m, process + PR_CLI, cli >> 2);
    hle_w32(m, cli + CLI_COMMANDNAME, (cli + CLI_NAME_AREA) >> 2);
    for (uint32_t f : {CLI_STANDARDINPUT, CLI_CURRENTINPUT, CLI_CURRENTOUTPUT, CLI_STANDARDOUTPUT})
        hle_w32(m, cli + f, console);
    // Counted in longwords: enter_command multiplies by 4, giving a 4000-byte stack.
    hle_w32(m, cli + CLI_DEFAULTSTACK, 1000);
    // The table starts with its number of entries, and the port in entry 1 matches the PR_TASKNUM
    // of 1 set above.
    hle_w32(m, tasks, 1);
    hle_w32(m, tasks + 4, process + PR_MSGPORT);
    hle_w32(m, DOS_ROOTNODE, tasks >> 2);
    hle_w32(m, EXEC_THISTASK, process);
    m->hle.dos.cli_process = process;
    m->hle.dos.cli_struct = cli;
    return true;
}

uint32_t console_handle(Machine* m) { return m->hle.dos.slots[0].handle; }

// Points the process's and the CLI's current streams at input and output.
void set_streams(Machine* m, uint32_t input, uint32_t output) {
    const DosState& d = m->hle.dos;
    hle_w32(m, d.cli_process + PR_CIS, input);
    hle_w32(m, d.cli_process + PR_COS, output);
    hle_w32(m, d.cli_struct + CLI_CURRENTINPUT, input);
    hle_w32(m, d.cli_struct + CLI_CURRENTOUTPUT, output);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Starts the loaded command: stack, argument block, streams and registers.
void enter_command(Machine* m, const std::string& name, uint32_t seglist, const std::string& args, bool in_nil,
                   bool out_nil) {
    DosState& d = m->hle.dos;
    uint32_t cli = d.cli_struct, process = d.cli_process;
    uint32_t stack_size = hle_r32(m, cli + CLI_DEFAULTSTACK) * 4;
    // Two extra bytes hold the newline and the closing zero. For "df0:" the block is 6 bytes, and
    // D0 is later 5 because it counts the newline but not the zero.
    uint32_t args_size = uint32_t(args.size()) + 2;
    uint32_t stack = hle_alloc(m, stack_size, MEMF_PUBLIC, 0);
    uint32_t block = stack ? hle_alloc(m, args_size, MEMF_PUBLIC, 0) : 0;
    if (!stack || !block) {
        amiga_fatal(m, "CLI: no memory to run %s", name.c_str());
        return;
    }
    for (size_t i = 0; i < args.size(); i++) hle_w8(m, block + uint32_t(i), uint8_t(args[i]));
    hle_w8(m, block + uint32_t(args.size()), '\n');
    hle_w8(m, block + uint32_t(args.size()) + 1, 0);

    // Zero means no NIL: handle was opened, and the console is used instead. DosCommand keeps the
    // zero too, so hle_dos_cli_return closes just the handles opened here.
    uint32_t in_handle = in_nil ? dos_open(m, "NIL:", "CLI") : 0;
    uint32_t out_handle = out_nil ? dos_open(m, "NIL:", "CLI") : 0;
    if (m->fatal) return;
    set_streams(m, in_handle ? in_handle : console_handle(m), out_handle ? out_handle : console_handle(m));
    // The name area has 64 bytes, one of them the BSTR's length byte, so a longer name is cut to
    // 63 characters.
    size_t n = name.size() < 63 ? name.size() : 63;
    hle_w8(m, cli + CLI_NAME_AREA, uint32_t(n));
    for (size_t i = 0; i < n; i++) hle_w8(m, cli + CLI_NAME_AREA + 1 + uint32_t(i), uint8_t(name[i]));
    hle_w32(m, cli + CLI_MODULE, seglist);
    hle_w32(m, process + TC_SPLOWER, stack);
    hle_w32(m, process + TC_SPUPPER, stack + stack_size);
    hle_w32(m, process + PR_STACKSIZE, stack_size);
    // Records what hle_dos_cli_return has to unload, free and close once the command ends.
    d.command = DosCommand{seglist, stack, stack_size, block, args_size, in_handle, out_handle};

    CpuState& c = m->cpu;
    for (auto& r : c.d) r = 0;
    for (int i = 0; i < 7; i++) c.a[i] = 0;
    c.d[0] = uint32_t(args.size()) + 1;
    c.a[0] = c.d[1] = block;
    c.d[2] = stack_size;
    c.a[3] = seglist * 4;
    // The top two longs of the stack are the return address and the stack size. The command's
    // final RTS therefore pops HLE_CLI_RETURN, the trap that leads to the next script line.
    c.a[7] = stack + stack_size - 8;
    hle_w32(m, c.a[7], HLE_CLI_RETURN);
    hle_w32(m, c.a[7] + 4, stack_size);
    c.a[4] = c.a[7] + 4;
    // A segment begins with the BPTR to the next one and its code follows 4 bytes later: seglist
    // 0x4000 gives A3 = 0x10000 and an entry at 0x10004.
    c.pc = seglist * 4 + 4;
}

// The first word of the next non-empty line, for RUN's look-ahead; the
// cursor is left after that line.
bool next_first_word(Machine* m, std::string* word) {
    char buffer[256];
    while (dos_script_line(m, buffer)) {
        std::string line = dos_cli_trim(buffer);
        if (line.empty()) continue;
        size_t cursor = 0;
        return dos_cli_word(m, line, &cursor, word) == 0;
    }
    return false;
}

// The script's byte at the cursor. Before the file's size its blocks must
// hold it: a chain that ends early is a damaged disk, stopped with that
// message rather than run as a cut line or taken for the script's end.
bool script_byte(Machine* m, const uint8_t* image, uint8_t* byte) {
    const DosState& d = m->hle.dos;
    if (hle_ofs_read(image, d.script_block, d.script_position, byte, 1) == 1) return true;
    OfsEntry e;
    if (hle_ofs_entry(image, d.script_block, &e) == 0 && d.script_position < e.size)
        amiga_fatal(m, "CLI: S:Startup-Sequence on DF%d is damaged: its blocks end after %u of its %u bytes",
                    d.script_drive, d.script_position, e.size);
    return false;
}

}  // namespace

// Cuts the line at the first semicolon outside quotes, then drops blanks at both ends and carriage
// returns at the tail. The quotes stay, so `copy "a;b" c ; note` becomes `copy "a;b" c`. A line
// with just a comment becomes empty, which callers skip.
std::string dos_cli_trim(const std::string& line) {
    size_t end = line.size();
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ';' && !quoted) {
            end = i;
            break;
        }
    }
    size_t start = 0;
    while (start < end && is_blank(line[start])) start++;
    while (end > start && (is_blank(line[end - 1]) || line[end - 1] == '\r')) end--;
    return line.substr(start, end - start);
}

// Takes one word at the cursor without skipping leading blanks, so the caller must do that. A
// quoted word loses its quotes and the cursor lands just after the closing one: `"my prog" x`
// gives my prog and cursor 9. An unmatched quote stops the run and returns -1.
int dos_cli_word(Machine* m, const std::string& line, size_t* cursor, std::string* word) {
    size_t i = *cursor;
    word->clear();
    if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
            amiga_fatal(m, "CLI: unmatched quote: %s", line.c_str() + i);
            return -1;
        }
        *word = line.substr(i + 1, close - i - 1);
        *cursor = close + 1;
        return 0;
    }
    while (i < line.size() && !is_blank(line[i])) *word += line[i++];
    *cursor = i;
    return 0;
}

// Reads one raw line into buffer, which must hold 256 bytes. Returns 1 for a line, even a blank
// one, and 0 at the end of the script or after a fatal stop. The image is fetched anew on each
// call because the disk may have been changed between commands.
int dos_script_line(Machine* m, char* buffer) {
    DosState& d = m->hle.dos;
    int drive = d.script_drive;
    const uint8_t* image = (drive >= 0 && drive < 4) ? dos_image(m, drive) : nullptr;
    if (!image) {
        amiga_fatal(m, "CLI: the disk holding S:Startup-Sequence has left DF%d", drive);
        return 0;
    }
    m->floppy.change_latch[drive] = 0;
    m->access_count++;
    uint8_t byte;
    // The first byte is read ahead of the loop so that the end of the script can be told from an
    // empty line. A last line without a newline is still returned.
    if (!script_byte(m, image, &byte)) return 0;
    size_t n = 0;
    do {
        d.script_position++;
        if (byte == '\n') break;
        // Characters past 255 are dropped but still consumed, so the next call starts at the next
        // line and not in the middle of this one.
        if (n < 255) buffer[n++] = char(byte);
    } while (script_byte(m, image, &byte));
    if (m->fatal) return 0;
    buffer[n] = 0;
    return 1;
}

// Starts at most one command per call, passing over blank and comment lines. The command has
// merely been entered when this returns 1; the following line waits until hle_dos_cli_return calls
// here again. A result of 0 means that the script ran out or the machine stopped.
int dos_cli_next(Machine* m) {
    char buffer[256];
    while (!m->fatal && dos_script_line(m, buffer)) {
        std::string line = dos_cli_trim(buffer);
        if (line.empty()) continue;
        dos_cli_command(m, line, false, false);
        return 1;
    }
    return 0;
}

// Splits off the name and redirections, handles ENDCLI and RUN itself, and loads anything else
// from disk. RUN calls back in here with the rest of its line and passes on the NIL: flags
// collected so far.
void dos_cli_command(Machine* m, const std::string& line, bool in_nil, bool out_nil) {
    DosState& d = m->hle.dos;
    size_t cursor = 0;
    std::string name;
    if (dos_cli_word(m, line, &cursor, &name) < 0) return;
    while (cursor < line.size() && is_blank(line[cursor])) cursor++;
    // Redirections are recognised directly after the command name, and the rest is passed on
    // untouched: `dir >NIL: df0:` sets out_nil and leaves "df0:" as the arguments, while a later >
    // stays part of them.
    while (cursor < line.size() && (line[cursor] == '<' || line[cursor] == '>')) {
        char kind = line[cursor++];
        size_t start = cursor;
        while (cursor < line.size() && !is_blank(line[cursor])) cursor++;
        std::string target = line.substr(start, cursor - start);
        if (strcasecmp(target.c_str(), "NIL:") != 0) {
            amiga_fatal(m, "CLI: redirection %c%s is not implemented; only NIL: is", kind, target.c_str());
            return;
        }
        (kind == '<' ? in_nil : out_nil) = true;
        while (cursor < line.size() && is_blank(line[cursor])) cursor++;
    }
    std::string args = line.substr(cursor);

    if (!strcasecmp(name.c_str(), "ENDCLI")) {
        d.cli_ended = 1;
        amiga_logf(m, "CLI: ENDCLI; the Initial CLI's window closes");
        amiga_fatal(m, "CLI: ENDCLI ended the Initial CLI; no other process runs");
        return;
    }
    if (!strcasecmp(name.c_str(), "RUN")) {
        if (args.empty()) {
            amiga_fatal(m, "CLI: RUN with no command");
            return;
        }
        amiga_logf(m, "CLI: RUN %s", args.c_str());
        // The look-ahead moves the script cursor. If the next command is ENDCLI, that line counts
        // as consumed and cli_ended is set; otherwise the cursor goes back so the line is run in
        // its turn.
        uint32_t saved = d.script_position;
        std::string next;
        if (next_first_word(m, &next) && !strcasecmp(next.c_str(), "ENDCLI")) {
            d.cli_ended = 1;
            amiga_logf(m, "CLI: ENDCLI; the Initial CLI's window closes");
        } else {
            d.script_position = saved;
        }
        if (m->fatal) return;
        dos_cli_command(m, args, in_nil, out_nil);
        return;
    }

    std::string path = name;
    // A bare name is tried as it stands first and falls back to the C: assign when it does not
    // resolve. A name containing a colon or slash is used exactly as given.
    if (name.find(':') == std::string::npos && name.find('/') == std::string::npos) {
        int drive;
        uint32_t block;
        if (dos_resolve(m, name.c_str(), &drive, &block) != 0) path = "C:" + name;
    }
    if (m->fatal) return;
    uint32_t seglist = hle_dos_loadseg(m, path.c_str());
    if (!seglist) {
        // LoadSeg's IoErr tells a missing command from one that is there
        // but cannot run.
        uint32_t why = hle_r32(m, d.cli_process + PR_RESULT2);
        if (m->fatal) return;
        if (why == ERROR_OBJECT_WRONG_TYPE)
            amiga_fatal(m, "CLI: %s is not an executable", name.c_str());
        else if (why == ERROR_NO_FREE_STORE)
            amiga_fatal(m, "CLI: not enough memory to load %s", name.c_str());
        else
            amiga_fatal(m, "CLI: unknown command %s", name.c_str());
        return;
    }
    enter_command(m, name, seglist, args, in_nil, out_nil);
}

// The order matters: the drives must be mounted before DF0's volume can be checked, and the
// assigns must exist before S:Startup-Sequence is resolved. The process and CLI structures must be
// there before the first command, since enter_command writes into them.
void hle_dos_boot(Machine* m) {
    DosState& d = m->hle.dos;
    hle_add_tail(m, EXEC_LIBLIST, HLE_DOS_BASE);
    if (hle_dos_make_drives(m) < 0) return;
    hle_dos_mount(m);
    if (m->fatal) return;
    // An empty volume name means that mounting found no usable volume in DF0.
    if (!d.drive_volume[0][0]) {
        amiga_fatal(m, "dos: the disk in DF0 holds no OFS volume to boot from");
        return;
    }
    d.started = 1;
    d.workbench = 1;
    hle_dos_start_clock(m);
    if (!make_assigns(m) || !make_cli(m)) return;

    int drive;
    uint32_t block;
    if (dos_resolve(m, "S:Startup-Sequence", &drive, &block) != 0) {
        if (!m->fatal) amiga_fatal(m, "CLI: DF0 has no S:Startup-Sequence");
        return;
    }
    // The script is kept as drive, header block and byte position and not as an open file, which
    // is why RUN can rewind it by restoring the position alone.
    d.script_drive = int8_t(drive);
    d.script_block = block;
    d.script_position = 0;
    amiga_logf(m, "dos: booted from DF0 (%s); running S:Startup-Sequence", d.drive_volume[0]);
    // Zero without a fatal stop means that no command was left to start, so the run ends here with
    // its own message.
    if (!dos_cli_next(m) && !m->fatal) amiga_fatal(m, "%s", ENDED);
}

// Reached when a command returns to HLE_CLI_RETURN, with its return code in D0. It stores the
// code, releases what enter_command set up, and starts the next script line.
void hle_dos_cli_return(Machine* m) {
    DosState& d = m->hle.dos;
    CpuState& c = m->cpu;
    hle_w32(m, d.cli_struct + CLI_RETURNCODE, c.d[0]);
    hle_w32(m, d.cli_struct + CLI_MODULE, 0);
    amiga_logf(m, "CLI: command returned %d", int32_t(c.d[0]));
    // The record is copied and then cleared before anything is released, so DosState no longer
    // refers to memory or handles that are about to go.
    DosCommand cmd = d.command;
    d.command = DosCommand{};
    dos_unloadseg(m, cmd.seglist);
    if (cmd.stack) hle_free(m, cmd.stack, cmd.stack_size);
    if (cmd.args) hle_free(m, cmd.args, cmd.args_size);
    // The streams go back to the console before the NIL: handles are closed; otherwise the process
    // and CLI would briefly point at closed handles.
    set_streams(m, console_handle(m), console_handle(m));
    if (cmd.input) dos_close(m, cmd.input);
    if (cmd.output) dos_close(m, cmd.output);
    if (m->fatal) return;
    // Set when RUN found ENDCLI on the following line: the command was allowed to finish, but no
    // more script lines are read after it.
    if (d.cli_ended) {
        amiga_fatal(m, "CLI: the command RUN started has returned; ENDCLI had ended the Initial CLI");
        return;
    }
    if (!dos_cli_next(m) && !m->fatal) amiga_fatal(m, "%s", ENDED);
}
