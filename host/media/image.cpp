// Disk image files: a raw ADF, a gzip file (ADZ, GZ) of one or more members
// or a ZIP archive of those, turned into 901,120-byte images; and
// identification of an image by its CRC-32 against the known dumps, then by
// the game's identify functions.
//
// Every input is hostile until proven otherwise: sizes claimed by a file are
// checked before anything is allocated from them, output is never allowed
// to grow past one disk, and names are only ever used in texts.
#include "host/media/image.h"

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/media/catalogue.h"
#include "runtime/amiga.h"
#include "runtime/game.h"

namespace {

constexpr size_t DISK = AMIGA_DISK_SIZE;
// The largest gzip member of a ZIP that is read. A gzip stream of one disk
// is at most the disk stored plus its headers (well under 1 MB in practice);
// the cap keeps a member's claimed size from choosing our allocation.
constexpr uint64_t GZ_MEMBER_MAX = 4u << 20;

constexpr char NOT_ADF[] = "not an 880 KB double-density ADF";
constexpr char NOT_GZ[] = "not a readable gzip stream";
constexpr char TRUNCATED[] = "a truncated gzip stream";

bool ends_with(const char* name, const char* ext) {
    size_t n = std::strlen(name), e = std::strlen(ext);
    return n >= e && !strcasecmp(name + n - e, ext);
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void set_error(char* error, size_t size, const char* text) { std::snprintf(error, size, "%s", text); }

// The magic test, then the stream; the entry gets an image or an error.
void entry_from_gzip(ImageEntry* e, const uint8_t* bytes, size_t size) {
    if (size > 17 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08)
        e->image = image_gunzip(bytes, size, e->error);
    else
        set_error(e->error, sizeof e->error, NOT_GZ);
}

// Reads exactly size bytes of member index into out and makes sure the
// member ends there (which also makes libzip check the member's CRC).
// nullptr on success, else libzip's text for the failure.
const char* read_member(zip_t* za, zip_uint64_t index, uint8_t* out, size_t size, zip_error_t* scratch) {
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) return zip_error_strerror(zip_get_error(za));
    const char* failure = nullptr;
    size_t got = 0;
    while (got < size) {
        zip_int64_t n = zip_fread(zf, out + got, size - got);
        if (n < 0) {
            failure = zip_error_strerror(zip_file_get_error(zf));
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    if (!failure) {
        uint8_t probe;
        zip_int64_t n = got == size ? zip_fread(zf, &probe, 1) : 0;
        if (n < 0) {
            failure = zip_error_strerror(zip_file_get_error(zf));
        } else if (got != size) {
            zip_error_set(scratch, ZIP_ER_EOF, 0);
            failure = zip_error_strerror(scratch);
        } else if (n > 0) {
            zip_error_set(scratch, ZIP_ER_INCONS, 0);
            failure = zip_error_strerror(scratch);
        }
    }
    // The text may live in zf's error: copy it before closing.
    static thread_local char text[128];
    if (failure) std::snprintf(text, sizeof text, "%s", failure);
    zip_fclose(zf);
    return failure ? text : nullptr;
}

// Where the deflate data of the gzip member at pos begins, after its header
// fields; 0 when the header is not a gzip member's or leaves no room for
// data and a trailer before the end of the file.
size_t member_data(const uint8_t* bytes, size_t size, size_t pos) {
    const size_t end = size - 8;  // a trailer must follow: CRC-32, ISIZE
    if (size < 18 || pos + 10 > end || bytes[pos] != 0x1F || bytes[pos + 1] != 0x8B || bytes[pos + 2] != 0x08)
        return 0;
    const uint8_t flags = bytes[pos + 3];
    size_t at = pos + 10;
    if (flags & 4) {
        if (at + 2 > end || at + 2 + size_t(bytes[at] | bytes[at + 1] << 8) > end) return 0;
        at += 2 + size_t(bytes[at] | bytes[at + 1] << 8);
    }
    for (int bit : {8, 16}) {  // FNAME, then FCOMMENT: texts ended by NUL
        if (!(flags & bit)) continue;
        const void* nul = at < end ? std::memchr(bytes + at, 0, end - at) : nullptr;
        if (!nul) return 0;
        at = size_t(static_cast<const uint8_t*>(nul) - bytes) + 1;
    }
    if (flags & 2) at += 2;  // header CRC, not checked
    return at < end ? at : 0;
}

void free_entries(ImageEntry* entries) {
    for (int i = 0; i < SDL_IMAGE_MAX; i++) std::free(entries[i].image);
    std::memset(entries, 0, sizeof(ImageEntry) * SDL_IMAGE_MAX);
}

}  // namespace

uint8_t* image_gunzip(const uint8_t* bytes, size_t size, char* error) {
    constexpr size_t ERR = sizeof ImageEntry::error;
    if (size < 18 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 0x08) {
        set_error(error, ERR, NOT_GZ);
        return nullptr;
    }
    uint8_t* out = static_cast<uint8_t*>(std::malloc(DISK));
    if (!out) {
        set_error(error, ERR, "out of memory");
        return nullptr;
    }
    // Member after member, as gzip -d reads a file that several were
    // concatenated into; their output together must be the disk.
    z_stream z{};
    const char* why = inflateInit2(&z, -MAX_WBITS) == Z_OK ? nullptr : NOT_GZ;
    size_t pos = 0, total = 0;
    uint64_t claimed = 0;  // the members' ISIZE fields added up
    bool sizes_agree = true;
    for (int member = 0; !why && pos < size; member++) {
        size_t data = member_data(bytes, size, pos);
        if (!data) {
            why = NOT_GZ;
            break;
        }
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(bytes + data);
        z.avail_in = uInt(size - data);
        z.next_out = out + total;
        z.avail_out = uInt(DISK - total);
        int r = inflate(&z, Z_FINISH);
        const size_t made = DISK - total - z.avail_out;
        if (r != Z_STREAM_END) {
            if (r != Z_BUF_ERROR && r != Z_OK)
                why = NOT_GZ;
            else if (z.avail_out == 0)
                // More than a disk: never grown. One member that claims a
                // disk's size and inflates past it is inconsistent.
                why = member == 0 && le32(bytes + size - 4) == DISK ? NOT_GZ : NOT_ADF;
            else
                why = TRUNCATED;  // the data stops before its last block
            break;
        }
        const size_t trailer = size - z.avail_in;
        if (size - trailer < 8) {
            why = TRUNCATED;
            break;
        }
        if (amiga_crc32(out + total, made) != le32(bytes + trailer)) {
            why = NOT_GZ;
            break;
        }
        claimed += le32(bytes + trailer + 4);
        sizes_agree = sizes_agree && le32(bytes + trailer + 4) == uint32_t(made);
        total += made;
        pos = trailer + 8;
    }
    inflateEnd(&z);
    if (!why && claimed != DISK) why = NOT_ADF;
    if (!why && (!sizes_agree || total != DISK)) why = NOT_GZ;
    if (why) {
        std::free(out);
        set_error(error, ERR, why);
        return nullptr;
    }
    return out;
}

int image_expand_zip(const char* file_name, const uint8_t* bytes, size_t size, ImageEntry* entries, char* error,
                     size_t error_size) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(bytes, size, 0, &ze);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &ze) : nullptr;
    if (!za) {
        std::snprintf(error, error_size, "not a readable ZIP (%s)", zip_error_strerror(&ze));
        if (src) zip_source_free(src);
        zip_error_fini(&ze);
        return -1;
    }
    int count = 0;
    zip_int64_t members = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < members; i++) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME) || !st.name) continue;
        const char* name = st.name;
        size_t len = std::strlen(name);
        if (len && name[len - 1] == '/') continue;  // a folder
        bool adf = ends_with(name, ".adf");
        if (!adf && !ends_with(name, ".adz") && !ends_with(name, ".gz")) continue;
        if (count == SDL_IMAGE_MAX) {
            free_entries(entries);
            std::snprintf(error, error_size, "more than %d images", SDL_IMAGE_MAX);
            count = -1;
            break;
        }
        ImageEntry* e = &entries[count++];
        std::snprintf(e->name, sizeof e->name, "%s:%.200s", file_name, name);
        bool sized = st.valid & ZIP_STAT_SIZE;
        if (adf && (!sized || st.size != DISK)) {
            set_error(e->error, sizeof e->error, NOT_ADF);
            continue;
        }
        if (!adf && (!sized || st.size > GZ_MEMBER_MAX)) {
            set_error(e->error, sizeof e->error, NOT_GZ);
            continue;
        }
        size_t want = size_t(st.size);
        uint8_t* buf = static_cast<uint8_t*>(std::malloc(want ? want : 1));
        if (!buf) {
            set_error(e->error, sizeof e->error, "out of memory");
            continue;
        }
        if (const char* why = read_member(za, zip_uint64_t(i), buf, want, &ze)) {
            std::snprintf(e->error, sizeof e->error, "not a readable ZIP member (%.98s)", why);
            std::free(buf);
            continue;
        }
        if (adf) {
            e->image = buf;
        } else {
            entry_from_gzip(e, buf, want);
            std::free(buf);
        }
    }
    zip_discard(za);
    zip_error_fini(&ze);
    if (count == 0) {
        std::snprintf(error, error_size, "holds no .adf, .adz or .gz");
        return -1;
    }
    return count;
}

int sdl_image_expand(const char* file_name, uint8_t* bytes, size_t size, ImageEntry* entries, char* error,
                     size_t error_size) {
    std::memset(entries, 0, sizeof(ImageEntry) * SDL_IMAGE_MAX);
    if (error_size) error[0] = 0;
    if (ends_with(file_name, ".adf")) {
        std::snprintf(entries[0].name, sizeof entries[0].name, "%s", file_name);
        if (size == DISK) return entries[0].image = bytes, 1;
        set_error(entries[0].error, sizeof entries[0].error, NOT_ADF);
        std::free(bytes);
        return 1;
    }
    if (ends_with(file_name, ".adz") || ends_with(file_name, ".gz")) {
        std::snprintf(entries[0].name, sizeof entries[0].name, "%s", file_name);
        entry_from_gzip(&entries[0], bytes, size);
        std::free(bytes);
        return 1;
    }
    int n = -1;
    if (ends_with(file_name, ".zip"))
        n = image_expand_zip(file_name, bytes, size, entries, error, error_size);
    else
        std::snprintf(error, error_size, "not an ADF, ADZ, GZ or ZIP");
    std::free(bytes);
    return n;
}

void sdl_image_identify(const uint8_t* image, ImageMatch* match) {
    *match = ImageMatch{-1, 0, nullptr, nullptr, {}, 0};
    uint32_t crc = amiga_crc32(image, DISK);
    const SdlDump* dump = nullptr;
    for (int i = 0; i < sdl_dump_count && !dump; i++)
        if (sdl_dumps[i].crc == crc) dump = &sdl_dumps[i];
    if (!dump) {
        for (uint32_t r = 0; r < game_def.disk_count; r++) {
            const GameDisk& d = game_def.disk_table[r];
            if (d.writable || !d.identify || !d.identify(image, DISK)) continue;
            match->role = int32_t(r);
            match->status = DISK_UNKNOWN;
            return;
        }
        std::snprintf(match->message, sizeof match->message, "not a disk of %s", game_def.title);
        match->uncatalogued = 1;
        return;
    }
    if (dump->kind == DUMP_UNUSABLE) {
        std::snprintf(match->message, sizeof match->message, "%s", dump->text);
        return;
    }
    for (uint32_t r = 0; r < game_def.disk_count; r++) {
        const GameDisk& d = game_def.disk_table[r];
        if (d.writable || std::strcmp(d.stem, dump->stem) != 0) continue;
        match->role = int32_t(r);
        match->status = dump->kind == DUMP_VERIFIED ? DISK_VERIFIED : DISK_KNOWN;
        match->dump_name = dump->text;
        match->set = dump->set;
        return;
    }
    std::snprintf(match->message, sizeof match->message, "dumps.txt names %s, which is not a read-only role of %s",
                  dump->stem, game_def.title);
}
