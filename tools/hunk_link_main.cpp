// hunk_link: the command-line face of the hunk linker.
//   hunk_link [--raw] -o OUTPUT OBJECT.o
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/elf_object.h"
#include "tools/hunk_link.h"
#include "tools/tool_file.h"

// Parses the options, then reads, decodes, links and writes in one chain that stops at the first
// failure. Exit status 2 means a bad command line, 1 a failed step and 0 success.
int main(int argc, char** argv) {
    bool raw = false;
    std::string output, input;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--raw")) raw = true;
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) output = argv[++i];
        else if (argv[i][0] != '-' && input.empty()) input = argv[i];
        else {
            std::fprintf(stderr, "usage: hunk_link [--raw] -o OUTPUT OBJECT.o\n");
            return 2;
        }
    }
    if (output.empty() || input.empty()) {
        std::fprintf(stderr, "usage: hunk_link [--raw] -o OUTPUT OBJECT.o\n");
        return 2;
    }
    tool_file_discard(output);
    std::vector<uint8_t> bytes, result;
    std::string error;
    ElfObject obj;
    // The order matters: the output is written only after linking succeeds.
    bool ok = tool_file_read(input, &bytes, &error) && elf_read(bytes, &obj, &error) &&
              (raw ? hunk_raw(obj, &result, &error) : hunk_link(obj, &result, &error)) &&
              tool_file_write(output, result, &error);
    if (!ok) {
        std::fprintf(stderr, "hunk_link: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
