// The PNG writer: filter-free scanlines in a zlib stream of stored deflate
// blocks. Shots are small and rare, so nothing is compressed.
#include "host/util/png.h"

#include "host/util/files.h"
#include "runtime/chipset/denise.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t RAW_SIZE = size_t(SDL_PNG_MAX_H) * (1 + 3 * SDL_PNG_MAX_W);
constexpr size_t BLOCK = 65535;
// Header, five block headers at most, Adler-32.
constexpr size_t Z_SIZE = 2 + RAW_SIZE + 5 * (RAW_SIZE / BLOCK + 1) + 4;

uint8_t sdl_png_raw[RAW_SIZE];
uint8_t sdl_png_z[Z_SIZE];
const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Appends one chunk; its CRC covers the type and the data.
void chunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, uint32_t length) {
    uint8_t head[8];
    put32(head, length);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head + 4, 4);
    if (length) crc = crc32(crc, data, length);
    uint8_t tail[4];
    put32(tail, uint32_t(crc));
    out->insert(out->end(), head, head + 8);
    if (length) out->insert(out->end(), data, data + length);
    out->insert(out->end(), tail, tail + 4);
}

// The whole file, written like states: through a temporary file renamed
// over the name, so a kill or a full disk never leaves a cut picture in
// place of a good one.
int write_png(const char* path, const uint8_t* ihdr, const uint8_t* z, uint32_t z_length) {
    std::vector<uint8_t> file(sig, sig + 8);
    file.reserve(8 + 25 + 12 + z_length + 12);
    chunk(&file, "IHDR", ihdr, 13);
    chunk(&file, "IDAT", z, z_length);
    chunk(&file, "IEND", nullptr, 0);
    return files_write(path, file.data(), file.size()) ? 0 : -1;
}

// The zlib stream of the raw bytes; answers its length.
size_t deflate_stored(size_t raw) {
    uint8_t* z = sdl_png_z;
    *z++ = 0x78;
    *z++ = 0x01;
    size_t done = 0;
    do {
        size_t n = raw - done < BLOCK ? raw - done : BLOCK;
        *z++ = done + n == raw ? 1 : 0;
        z[0] = uint8_t(n);
        z[1] = uint8_t(n >> 8);
        z[2] = uint8_t(~n);
        z[3] = uint8_t(~n >> 8);
        z += 4;
        std::memcpy(z, sdl_png_raw + done, n);
        z += n;
        done += n;
    } while (done < raw);
    put32(z, uint32_t(adler32(adler32(0L, Z_NULL, 0), sdl_png_raw, uInt(raw))));
    return size_t(z + 4 - sdl_png_z);
}

} // namespace

int sdl_png_write(const char* path, Machine* m, SdlRect rect) {
    // Anything else would read outside the frame buffer.
    if (rect.x < 0 || rect.y < 0 || rect.w < 1 || rect.h < 1 || rect.x + rect.w > SDL_PNG_MAX_W ||
        rect.y + rect.h > SDL_PNG_MAX_H)
        return -1;
    uint8_t* r = sdl_png_raw;
    for (int j = 0; j < rect.h; j++) {
        *r++ = 0; // filter: none
        for (int k = 0; k < rect.w; k++) {
            uint32_t c = denise_capture(m, rect.x + k, rect.y + j - 17);
            *r++ = uint8_t(c >> 16);
            *r++ = uint8_t(c >> 8);
            *r++ = uint8_t(c);
        }
    }
    size_t z_length = deflate_stored(size_t(r - sdl_png_raw));

    uint8_t ihdr[13];
    put32(ihdr, uint32_t(rect.w));
    put32(ihdr + 4, uint32_t(rect.h));
    ihdr[8] = 8;  // bits per sample
    ihdr[9] = 2;  // RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0;

    return write_png(path, ihdr, sdl_png_z, uint32_t(z_length));
}

int sdl_png_write_pixels(const char* path, const uint8_t* pixels, int w, int h, int channels) {
    if (w < 1 || h < 1 || (channels != 3 && channels != 4)) return -1;
    size_t row = size_t(w) * size_t(channels);
    std::vector<uint8_t> raw((row + 1) * size_t(h));
    for (int j = 0; j < h; j++) {
        raw[size_t(j) * (row + 1)] = 0; // filter: none
        std::memcpy(&raw[size_t(j) * (row + 1) + 1], pixels + size_t(j) * row, row);
    }
    uLongf z_length = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(z_length);
    if (compress2(z.data(), &z_length, raw.data(), uLong(raw.size()), 6) != Z_OK) return -1;
    uint8_t ihdr[13];
    put32(ihdr, uint32_t(w));
    put32(ihdr + 4, uint32_t(h));
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2; // RGBA or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    return write_png(path, ihdr, z.data(), uint32_t(z_length));
}
