// disk_catalogue: writes the catalogue row of a disk built from source, so
// that the program knows its own disk as a verified dump.
//   disk_catalogue OUT.catalogue IMAGE.adf STEM TEXT...
#include <zlib.h>

#include <cstdio>
#include <string>

#include "tools/tool_file.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: disk_catalogue OUT.catalogue IMAGE.adf STEM TEXT...\n");
        return 2;
    }
    std::string output = argv[1], error;
    tool_file_discard(output);
    std::vector<uint8_t> image;
    if (!tool_file_read(argv[2], &image, &error)) {
        std::fprintf(stderr, "disk_catalogue: %s\n", error.c_str());
        return 1;
    }
    uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), uInt(image.size()));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08lx", crc & 0xFFFFFFFFul);
    std::string row = "dump " + std::string(hex) + " " + argv[3] + " - verified";
    for (int i = 4; i < argc; ++i) row += std::string(" ") + argv[i];
    row = "# Generated from the disk built from source.\n" + row + "\n";
    if (!tool_file_write(output, std::vector<uint8_t>(row.begin(), row.end()), &error)) {
        std::fprintf(stderr, "disk_catalogue: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
