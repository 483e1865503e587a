// ofs_build: writes a bootable OFS floppy image from a bootblock and files.
//   ofs_build -o OUT.adf [--volume NAME] [--bootblock FILE] [--date DAYS:MINUTES:TICKS|now]
//             [--tree HOSTDIR]... [--file DISK/PATH=HOSTFILE]... [--dir DISK/PATH]...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/ofs_build.h"
#include "tools/ofs_tree.h"
#include "tools/tool_file.h"

namespace {

// Command line front end that builds the tree in memory while it reads the arguments, then hands
// it to ofs_build and writes the result. Options act in the order given, so a later one meets the
// entries added by earlier ones. The first failure ends the loop and its message is the one
// printed. The exit code is 2 for bad usage and 1 when reading, building or writing fails.
const char* const ofs_usage =
    "usage: ofs_build -o OUT.adf [--volume NAME] [--bootblock FILE] [--date DAYS:MINUTES:TICKS|now]\n"
    "                 [--tree HOSTDIR]... [--file DISK/PATH=HOSTFILE]... [--dir DISK/PATH]...\n";

// Leaves *date alone when the text is refused. "now" makes the image differ from run to run.
bool ofs_parse_date(const char* text, OfsDate* date) {
    if (!std::strcmp(text, "now")) {
        // AmigaDOS counts from 1978-01-01, 2922 days after the Unix epoch.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        // One tick is 20 ms, so a minute has 3000 ticks. The time is UTC: 01:02:03.5 becomes 62
        // minutes and 175 ticks.
        long long ticks = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / 20;
        long long day_ticks = 50LL * 60 * 60 * 24;
        date->days = uint32_t(ticks / day_ticks - 2922);
        date->minutes = uint32_t(ticks % day_ticks / 3000);
        date->ticks = uint32_t(ticks % 3000);
        return true;
    }
    unsigned d, m, t;
    char end;
    // The extra %c catches trailing text: "4383:0:0x" converts four fields, not three, and is
    // refused. "4383:90:150" means 01:30:03 on day 4383.
    if (std::sscanf(text, "%u:%u:%u%c", &d, &m, &t, &end) != 3 || m >= 1440 || t >= 3000) return false;
    *date = OfsDate{d, m, t};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, error;
    OfsOptions options;
    OfsNode root;
    root.is_dir = true;
    bool ok = true;
    for (int i = 1; ok && i < argc; ++i) {
        std::string arg = argv[i];
        // Each option takes a value, so an argument standing last by itself is an error.
        if (i + 1 >= argc) {
            std::fputs(ofs_usage, stderr);
            return 2;
        }
        std::string value = argv[++i];
        if (arg == "-o") {
            output = value;
        } else if (arg == "--volume") {
            options.volume = value;
        } else if (arg == "--bootblock") {
            ok = tool_file_read(value, &options.bootblock, &error);
        } else if (arg == "--date") {
            if (!ofs_parse_date(value.c_str(), &options.date)) {
                std::fprintf(stderr, "ofs_build: bad date \"%s\" (DAYS:MINUTES:TICKS or now)\n", value.c_str());
                return 2;
            }
        } else if (arg == "--tree") {
            ok = ofs_tree_add_folder(&root, value, &error);
        } else if (arg == "--file") {
            // Splits at the first '=', so the host path may contain more of them but the disk path
            // cannot.
            size_t eq = value.find('=');
            if (eq == std::string::npos) {
                std::fputs(ofs_usage, stderr);
                return 2;
            }
            ok = ofs_tree_add_file(&root, value.substr(0, eq), value.substr(eq + 1), &error);
        } else if (arg == "--dir") {
            ok = ofs_tree_add_dir(&root, value, &error);
        } else {
            std::fputs(ofs_usage, stderr);
            return 2;
        }
    }
    if (output.empty()) {
        std::fputs(ofs_usage, stderr);
        return 2;
    }
    // Done even when ok is already false, so a failed run does not leave an earlier image in
    // place.
    tool_file_discard(output);
    std::vector<uint8_t> image;
    // The short circuit skips the later steps after a failure and so keeps the first message in
    // error.
    ok = ok && ofs_build(root, options, &image, &error) && tool_file_write(output, image, &error);
    if (!ok) {
        std::fprintf(stderr, "ofs_build: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
