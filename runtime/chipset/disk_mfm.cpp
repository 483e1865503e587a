// The MFM encoder for a standard double-density track: 11 sectors of 544
// words (gap, two sync words, header, label, checksums, data as odd then
// even bits) and the closing gap, 6250 words, one revolution.
#include "runtime/chipset/disk.h"

namespace {

constexpr uint32_t DATA_BITS = 0x55555555;
constexpr int TRAILING_GAP = DISK_TRACK_WORDS - DISK_SECTORS * DISK_SECTOR_WORDS;  // 266

// Adds the clock bits to a long of data bits (those in DATA_BITS): a clock
// bit is 1 when the data bits on both sides of it are 0. The data bit
// before bit 31 is `prev`, the last one of the stream so far.
inline uint32_t mfm_long(uint32_t data, uint32_t prev) {
    uint32_t clocks = ~(data << 1 | data >> 1 | prev << 31) & ~DATA_BITS;
    return data | clocks;
}

inline void put_long(uint16_t* words, int& index, uint32_t data, uint32_t& last_bit) {
    uint32_t w = mfm_long(data, last_bit);
    words[index] = uint16_t(w >> 16);
    words[index + 1] = uint16_t(w);
    index += 2;
    last_bit = data & 1;
}

// The first gap word loses its clock bit after a 1 data bit.
inline void put_gap(uint16_t* words, int& index, int count, uint32_t last_bit) {
    words[index] = last_bit ? 0x2AAA : 0xAAAA;
    for (int i = 1; i < count; i++) words[index + i] = 0xAAAA;
    index += count;
}

inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void disk_put_odd_even(uint16_t* words, int& index, uint32_t value, uint32_t& last_bit) {
    put_long(words, index, value >> 1 & DATA_BITS, last_bit);
    put_long(words, index, value & DATA_BITS, last_bit);
}

void disk_mfm_track(const uint8_t* image, int track, uint16_t* words) {
    const uint8_t* bytes = image + uint32_t(track) * DISK_TRACK_BYTES;
    int index = 0;
    uint32_t last_bit = 0;
    for (int s = 0; s < DISK_SECTORS; s++) {
        const uint8_t* data = bytes + s * 512;
        put_gap(words, index, 2, last_bit);
        words[index++] = 0x4489;
        words[index++] = 0x4489;
        last_bit = 1;  // the sync word's last bit is a 1 data bit
        uint32_t header = 0xFFu << 24 | uint32_t(track) << 16 | uint32_t(s) << 8 | uint32_t(DISK_SECTORS - s);
        disk_put_odd_even(words, index, header, last_bit);
        for (int i = 0; i < 8; i++) put_long(words, index, 0, last_bit);  // the empty label
        disk_put_odd_even(words, index, (header >> 1 ^ header) & DATA_BITS, last_bit);
        uint32_t sum = 0;
        for (int i = 0; i < 128; i++) {
            uint32_t l = be32(data + 4 * i);
            sum ^= l >> 1 ^ l;
        }
        disk_put_odd_even(words, index, sum & DATA_BITS, last_bit);
        for (int i = 0; i < 128; i++) put_long(words, index, be32(data + 4 * i) >> 1 & DATA_BITS, last_bit);
        for (int i = 0; i < 128; i++) put_long(words, index, be32(data + 4 * i) & DATA_BITS, last_bit);
    }
    put_gap(words, index, TRAILING_GAP, last_bit);
}
