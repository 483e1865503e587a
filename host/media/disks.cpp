// The disk set: at most one image for every disk role of the game, where it
// came from and how well it is known. Files offered from the command line,
// the settings, drops and the menu are expanded, identified and filed into
// roles; writable disks live in the preference folder; the machine gets the
// images and the drive choices from here.
#include "host/media/disks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/media/image.h"
#include "host/media/vouch.h"
#include "host/config/settings.h"
#include "host/util/files.h"
#include "runtime/boot.h"

// Keeps one slot per disk role and moves images into it from files. An offered file is read,
// expanded into images, and each image is identified and then filed, kept aside or freed. Without
// a machine, filing ranks dumps and refuses mixed release sets; with one, the newcomer wins and
// conflicting disks leave. Init prepares the writable disks first, offers fill the other roles,
// and attach then hands each filled slot to the machine once. Each slot owns its malloc'd image,
// so replacing one frees the old buffer.
DiskRole sdl_roles[GAME_MAX_ROLES];

namespace {

constexpr size_t DISK = AMIGA_DISK_SIZE;
// Files are read whole. Game archives are a few megabytes (16 disks stored
// are 14 MB); the cap keeps a wrong path (a huge file, a device) from
// eating the memory.
constexpr size_t FILE_MAX = 256u << 20;

// By DiskStatus.
const char* const status_words[] = {"unknown", "unknown", "known", "verified"};

// Capped at the size of sdl_roles, which loops and range checks here index by role.
int role_count() { return int(game_def.disk_count < GAME_MAX_ROLES ? game_def.disk_count : GAME_MAX_ROLES); }

// Accepts both kinds of separator: "C:\games\a.zip" gives "a.zip". A path ending in a separator
// gives an empty name.
const char* file_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// The whole file in a malloc'd buffer, or nullptr with the report made.
uint8_t* read_file(const char* path, size_t* size, SdlReport report) {
    const char* why = nullptr;
    uint8_t* bytes = files_read(path, FILE_MAX, size, &why);
    if (!bytes) {
        char text[1300];
        std::error_code ec;
        // A folder is one case of "not a regular file" and gets a plainer message. The overload
        // with an error code does not throw when the path cannot be examined.
        if (why == FILES_NOT_REGULAR && std::filesystem::is_directory(path, ec))
            std::snprintf(text, sizeof text, "cannot read %.1000s: is a folder", path);
        else if (why == FILES_NOT_REGULAR || why == FILES_TOO_LARGE)
            std::snprintf(text, sizeof text, "%.1000s: %s", path, why);
        else
            std::snprintf(text, sizeof text, "cannot read %.1000s: %s", path, why);
        report(1, text);
    }
    return bytes;
}

// Empties every drive that holds role and clears the machine's slot.
void take_out_of_machine(Machine* m, int role) {
    // The drives are emptied before the slot is cleared, so no drive is left holding a role
    // without an image.
    for (int d = 0; d < 4; d++)
        if (m->drive_role[d] == role) amiga_insert(m, d, -1);
    amiga_attach(m, role, nullptr, 0);
}

void forget_path(int role) {
    char key[300];
    std::snprintf(key, sizeof key, "disk.%s", game_def.disk_table[role].stem);
    const char* path = sdl_settings_get(key);
    if (!path || !*path) return;
    // An empty value stands for no path: sdl_disks_offer_remembered skips it, so the disk taken
    // out does not come back at the next start.
    sdl_settings_set(key, "");
    sdl_settings_save();
}

// Running machine: roles of another release set leave before the new image
// comes in.
void take_out_other_sets(Machine* m, int role, const char* set, const char* entry, int* replaced, SdlReport report) {
    char text[700];
    for (int r = 0; r < role_count(); r++) {
        DiskRole& o = sdl_roles[r];
        // A dump without a set goes with everything and stays, as do disks of the same set.
        if (r == role || !o.image || !o.set || !std::strcmp(o.set, set)) continue;
        std::snprintf(text, sizeof text, "%.200s: %s taken out, it does not go with %.200s", o.name,
                      game_def.disk_table[r].label, entry);
        report(0, text);
        if (o.attached) {
            *replaced = 1;
            take_out_of_machine(m, r);
        }
        forget_path(r);
        // Freed after the machine's slot was cleared, so the machine is not left with this buffer.
        std::free(o.image);
        o = DiskRole{};
    }
}

// One identified image: 1 when it was filed into its role (which then owns
// it), 0 when it was dropped (and freed).
int file_image(const ImageEntry& e, const ImageMatch& match, const char* path, int remembered, Machine* m,
               int* replaced, SdlReport report) {
    char text[800];
    int role = match.role;
    // An image that several roles take (identified by their functions, not
    // by a known dump) fills the first of them still empty, in the order
    // the images come.
    for (int o = role + 1; !m && match.status == 1 && sdl_roles[role].image && o < role_count(); o++) {
        // Say one image fits roles 1 and 2 and role 1 is filled: role becomes 2, and the loop ends
        // because that slot is empty. Writable roles are passed over. If no other role is free,
        // the matched one stands and the ranking below decides.
        const GameDisk& d = game_def.disk_table[o];
        if (!sdl_roles[o].image && !d.writable && d.identify && d.identify(e.image, DISK)) role = o;
    }
    DiskRole& r = sdl_roles[role];
    const char* label = game_def.disk_table[role].label;
    if (!m) {
        // A remembered path does not displace a disk already filed, for example one named on the
        // command line. It is dropped without a report.
        if (r.image && remembered) {
            std::free(e.image);
            return 0;
        }
        // Before the machine runs, the set filed first wins and an image of another set is turned
        // away. For a remembered path this is a notice (level 0), for a file offered now a refusal
        // (level 1).
        for (int o = 0; match.set && o < role_count(); o++) {
            const DiskRole& other = sdl_roles[o];
            if (o == role || !other.image || !other.set || !std::strcmp(other.set, match.set)) continue;
            std::snprintf(text, sizeof text, "%.200s: %s, it does not go with %s, %.200s", e.name,
                          remembered ? "not used" : "refused", game_def.disk_table[o].label, other.name);
            report(remembered ? 0 : 1, text);
            std::free(e.image);
            return 0;
        }
        // A higher status is a better known dump. A verified image (3) replaces a known one (2),
        // while a second known one is ignored because ties keep the first.
        if (r.image && r.status >= match.status) {
            std::snprintf(text, sizeof text, "%.255s: ignored, %s already has a %s dump", e.name, label,
                          status_words[r.status & 3]);
            report(0, text);
            std::free(e.image);
            return 0;
        }
    } else {
        // In a running machine the user's new disk wins whatever its status, so there is no
        // ranking on this side.
        if (match.set) take_out_other_sets(m, role, match.set, e.name, replaced, report);
        // Swaps the image under the same role, so drives that hold the role need no change. A role
        // not yet attached waits for sdl_disks_attach.
        if (r.attached) {
            amiga_attach(m, role, e.image, 0);
            *replaced = 1;
        }
    }
    // Comes after the machine was given the new image. The attached flag is left as it is, so a
    // role already in the machine is not attached a second time.
    std::free(r.image);
    r.image = e.image;
    r.status = match.status;
    r.set = match.set;
    std::snprintf(r.path, sizeof r.path, "%s", path);
    std::snprintf(r.name, sizeof r.name, "%.255s", match.dump_name ? match.dump_name : e.name);
    std::snprintf(text, sizeof text, "%.255s: %s, %s dump", e.name, label, status_words[match.status & 3]);
    report(0, text);
    return 1;
}

// Identifies one image and files it: 1 when filed. An image the catalogue
// does not know is kept aside for the user to name (while a disk is
// missing); any other that is not usable is freed.
int take_image(const ImageEntry& e, const char* path, int remembered, Machine* m, int* replaced, SdlReport report) {
    char text[600];
    ImageMatch match;
    sdl_image_identify(e.image, &match);
    // From here file_image is responsible for the image: it stores it in a role or frees it.
    if (match.role >= 0) return file_image(e, match, path, remembered, m, replaced, report);
    std::snprintf(text, sizeof text, "%.255s: %s", e.name, match.message);
    report(1, text);
    if (match.uncatalogued)
        sdl_vouch_keep(e.name, path, e.image);
    else
        std::free(e.image);
    return 0;
}

// The machine pointer chooses the rules: nullptr means filling roles before the start, otherwise
// disks are changed while running. replaced is touched only with a machine, so it may be nullptr
// without one. It is set to 1 on a change and not cleared here, so the caller starts it at 0.
int disks_offer(const char* given, int remembered, Machine* m, int* replaced, SdlReport report) {
    char text[1300];
    char path[1024];
    size_t given_len = std::strlen(given);
    // OR with 0x20 turns an ASCII capital into its small letter, so "C:" and "c:" both count as a
    // drive. Even "D:games" is taken as it stands, without the current folder in front.
    bool absolute = given[0] == '/' || given[0] == '\\' ||
                    (((given[0] | 0x20) >= 'a' && (given[0] | 0x20) <= 'z') && given[1] == ':');
    std::string full = given;
    // The path is made absolute because it may be saved in the settings and opened by a later run
    // started from another folder. If the current folder cannot be found, the path stays relative.
    if (!absolute) {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        if (!cwd.empty() && cwd.back() != '/' && cwd.back() != '\\') cwd += '/';
        full = cwd + given;
    }
    // At most 1022 characters pass. They fit the buffer here and also a settings value, which
    // holds 1023 and its terminator.
    if (given_len > 1022 || full.size() >= 1023) {
        std::snprintf(text, sizeof text, "%.200s: path too long", given);
        report(1, text);
        return 0;
    }
    std::snprintf(path, sizeof path, "%s", full.c_str());
    const char* file_name = file_part(path);
    size_t size = 0;
    uint8_t* bytes = read_file(path, &size, report);
    if (!bytes) return 0;
    // Static storage shared by all calls, so an offer must not start while another is still
    // working through its entries.
    static ImageEntry entries[SDL_IMAGE_MAX];
    char error[128];
    int n = sdl_image_expand(file_name, bytes, size, entries, error, sizeof error);
    if (n < 0) {
        std::snprintf(text, sizeof text, "%s: %s", file_name, error);
        report(1, text);
        return 0;
    }
    int count = 0;
    for (int i = 0; i < n; i++) {
        const ImageEntry& e = entries[i];
        // One bad entry of an archive is reported and the others are still tried.
        if (!e.image) {
            std::snprintf(text, sizeof text, "%.255s: %s", e.name, e.error);
            report(1, text);
            continue;
        }
        count += take_image(e, path, remembered, m, replaced, report);
    }
    return count;
}

}  // namespace

// Checks the game's drive tables before anything uses them. Other code walks all four entries
// whatever drive_count says, so entries past the count must be negative. With drive_count 2,
// drives {0, 1, 2, -1} fails at index 2, where a disk would be required for a drive the game does
// not have.
int disks_check_drives(const GameDef* def) {
    if (def->drive_count < 1 || def->drive_count > 4) {
        std::fprintf(stderr, "game_def.drive_count %d is not 1-%d\n", def->drive_count, 4);
        return -1;
    }
    for (int i = def->drive_count; i < 4; i++) {
        if (def->drives[i] >= 0) {
            std::fprintf(stderr, "game_def.drives%s[%d] is beyond drive_count %d\n", "", i, def->drive_count);
            return -1;
        }
        if (def->drives_optional && def->drives_optional[i] >= 0) {
            std::fprintf(stderr, "game_def.drives%s[%d] is beyond drive_count %d\n", "_optional", i,
                         def->drive_count);
            return -1;
        }
    }
    return 0;
}

// Must succeed before an import, which writes to the path and buffer set up here.
int sdl_disks_init(const char* pref) {
    if (disks_check_drives(&game_def) < 0) return -1;
    for (int i = 0; i < role_count(); i++) {
        const GameDisk& d = game_def.disk_table[i];
        if (!d.writable) continue;
        DiskRole& r = sdl_roles[i];
        // Lets init run again without leaking the earlier buffer.
        std::free(r.image);
        r = DiskRole{};
        r.image = static_cast<uint8_t*>(std::calloc(1, DISK));
        if (!r.image) {
            std::fprintf(stderr, "out of memory\n");
            return -1;
        }
        // snprintf returns the length it wanted to write, so a result at or above the buffer size
        // means the path was cut.
        if (std::snprintf(r.path, sizeof r.path, "%s%s.adf", pref, d.stem) >= int(sizeof r.path)) {
            std::fprintf(stderr, "%.200s%s.adf: path too long\n", pref, d.stem);
            return -1;
        }
        std::snprintf(r.name, sizeof r.name, "%s.adf", d.stem);
        // Absent: a blank disk, written on the first write-back. Present
        // but unreadable: stop, or that write-back would overwrite it.
        const char* why = nullptr;
        size_t got = 0;
        // Cleared so that ENOENT below comes from this read and not from an earlier call.
        errno = 0;
        uint8_t* bytes = files_read(r.path, DISK, &got, &why);
        // The zeroed buffer from calloc stays as the blank disk.
        if (!bytes && errno == ENOENT && why != FILES_NOT_REGULAR) continue;
        const bool read = bytes != nullptr;
        if (read && got == DISK) std::memcpy(r.image, bytes, DISK);
        std::free(bytes);
        // A file that is too large can be read but has the wrong size, so it goes on to the size
        // message below.
        if (!read && why != FILES_TOO_LARGE) {
            if (why == FILES_NOT_REGULAR)
                std::fprintf(stderr, "%s: %s\n", r.path, why);
            else
                std::fprintf(stderr, "cannot read %s\n", r.path);
            return -1;
        }
        if (got != DISK) {
            std::fprintf(stderr, "%s: not an 880 KB double-density ADF\n", r.path);
            return -1;
        }
    }
    return 0;
}

// Files a single image already in memory, under the same rules as one from an offered file. The
// caller gives up the image whatever the result.
int disks_file(const char* name, uint8_t* image, const char* path, Machine* m, int* replaced, SdlReport report) {
    ImageEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.image = image;
    return take_image(e, path, 0, m, replaced, report);
}

// No machine here: images go into the roles by rank and set, and sdl_disks_attach delivers them
// later.
int sdl_disks_offer(const char* path, int remembered, SdlReport report) {
    return disks_offer(path, remembered, nullptr, nullptr, report);
}

int sdl_disks_open(Machine* m, const char* path, int* replaced, SdlReport report) {
    return disks_offer(path, 0, m, replaced, report);
}

int sdl_disks_import(int role, const char* path, SdlReport report) {
    if (role < 0 || role >= role_count() || !game_def.disk_table[role].writable) return -1;
    char text[1300];
    size_t size = 0;
    uint8_t* bytes = read_file(path, &size, report);
    if (!bytes) return -1;
    const char* name = file_part(path);
    int result = -1;
    ImageMatch match;
    // The size is tested first because identification expects a whole disk. The file is written
    // before the memory copy, so a failed write leaves the save disk in memory as it was.
    if (size != DISK) {
        std::snprintf(text, sizeof text, "%.255s: not an 880 KB double-density ADF", name);
        report(1, text);
    } else if (sdl_image_identify(bytes, &match), match.role >= 0) {
        // A game disk never becomes a save disk.
        std::snprintf(text, sizeof text, "%.255s: refused, it is %s", name, game_def.disk_table[match.role].label);
        report(1, text);
    } else if (!files_write(sdl_roles[role].path, bytes, DISK)) {
        std::snprintf(text, sizeof text, "cannot write %.1000s", sdl_roles[role].path);
        report(1, text);
    } else {
        // Copied into the existing buffer instead of replacing it, so a pointer already given to
        // the machine stays valid.
        std::memcpy(sdl_roles[role].image, bytes, DISK);
        std::snprintf(text, sizeof text, "%.255s: copied into %s (%.800s)", name, game_def.disk_table[role].label,
                      sdl_roles[role].path);
        report(0, text);
        result = 0;
    }
    std::free(bytes);
    return result;
}

void sdl_disks_offer_remembered(SdlReport report) {
    std::string offered[GAME_MAX_ROLES];
    int offered_count = 0;
    for (int i = 0; i < role_count(); i++) {
        const GameDisk& d = game_def.disk_table[i];
        // Tested on each pass, because one archive offered for an earlier role may have filled
        // this one too.
        if (d.writable || sdl_roles[i].image) continue;
        char key[300];
        std::snprintf(key, sizeof key, "disk.%s", d.stem);
        const char* value = sdl_settings_get(key);
        if (!value || !*value) continue;
        std::string path = value;
        bool seen = false;
        // Several roles may remember the same archive. If it failed to fill one of them, it is not
        // read and reported again. At most one path is added per role, so the array cannot
        // overflow.
        for (int k = 0; k < offered_count; k++) seen |= offered[k] == path;
        if (seen) continue;
        offered[offered_count++] = path;
        disks_offer(path.c_str(), 1, nullptr, nullptr, report);
    }
}

void sdl_disks_remember() {
    bool changed = false;
    for (int i = 0; i < role_count(); i++) {
        const GameDisk& d = game_def.disk_table[i];
        // A role without an image keeps the path it had, so a disk absent from this run is not
        // forgotten.
        if (d.writable || !sdl_roles[i].image) continue;
        char key[300];
        std::snprintf(key, sizeof key, "disk.%s", d.stem);
        // The |= still makes the call for each role after the first change. The file is then saved
        // once, and not at all when no path changed.
        changed |= sdl_settings_set(key, sdl_roles[i].path) == 1;
    }
    if (changed) sdl_settings_save();
}

// A negative entry needs no disk. A role beyond the table counts as missing, which also keeps the
// index in range.
static bool all_present(const int32_t* drives) {
    for (int d = 0; d < 4; d++)
        if (drives[d] >= 0 && (drives[d] >= role_count() || !sdl_roles[drives[d]].image)) return false;
    return true;
}

int sdl_disks_ready() { return all_present(game_def.drives); }

// A complete optional layout wins. Otherwise the required drives are used, or a mixture when the
// game allows choosing drive by drive. The mixture lives in a static array that the next call may
// overwrite.
const int32_t* sdl_disks_boot_drives() {
    const int32_t* optional = game_def.drives_optional;
    if (optional && all_present(optional)) return optional;
    if (!optional || !game_def.drives_each) return game_def.drives;
    // Drive by drive: the disks that are here go in beside the boot disk.
    static int32_t drives[4];
    for (int d = 0; d < 4; d++) {
        const int32_t role = optional[d];
        // With drives {0, -1, -1, -1}, optional {0, 1, 2, -1} and role 2 absent, the result is {0,
        // 1, -1, -1}.
        drives[d] = role >= 0 && role < role_count() && sdl_roles[role].image ? role : game_def.drives[d];
    }
    return drives;
}

void sdl_disks_missing(char* buffer, int size) {
    if (size <= 0) return;
    buffer[0] = 0;
    for (int d = 0; d < 4; d++) {
        int role = game_def.drives[d];
        bool named_before = false;
        // A disk required in two drives is named once.
        for (int k = 0; k < d; k++) named_before |= game_def.drives[k] == role;
        if (role < 0 || named_before || (role < role_count() && sdl_roles[role].image)) continue;
        size_t used = std::strlen(buffer);
        const char* label = role < role_count() ? game_def.disk_table[role].label : "?";
        // A list too long for the buffer is cut and stays terminated, since used is at most size -
        // 1.
        std::snprintf(buffer + used, size_t(size) - used, "%s%s", used ? ", " : "", label);
    }
}

void sdl_disks_attach(Machine* m, SdlNotice notice) {
    char text[400];
    for (int i = 0; i < role_count(); i++) {
        DiskRole& r = sdl_roles[i];
        // Makes the call repeatable: roles filled since the last call are attached and the others
        // are left alone.
        if (!r.image || r.attached) continue;
        const GameDisk& d = game_def.disk_table[i];
        amiga_attach(m, i, r.image, d.writable);
        r.attached = 1;
        if (!d.writable && r.status == DISK_UNKNOWN && notice) {
            // Hacks find their places by anchors that another release may
            // not have; a game without hacks has nothing to lose.
            if (game_def.hack_count)
                std::snprintf(text, sizeof text, "Unknown dump of %s: running anyway; some hacks may stay inactive",
                              d.label);
            else
                std::snprintf(text, sizeof text, "Unknown dump of %s: running anyway", d.label);
            notice(text);
        }
    }
}

void sdl_disks_insert(Machine* m, int drive, int role, SdlNotice notice) {
    // A role of -1 asks for the drive to be emptied; anything lower is ignored like the other bad
    // arguments.
    if (!m->started || drive < 0 || drive >= game_def.drive_count || role < -1 || role >= role_count()) return;
    if (role < 0) {
        if (m->drive_role[drive] < 0) return;
        amiga_insert(m, drive, -1);
        disks_report_drive(m, drive, notice);
        return;
    }
    if (!m->roles[role].image || m->drive_role[drive] == role) return;
    // A disk can be in one drive at a time, so the two drives trade. With role 0 in DF0 and role 1
    // in DF1, putting role 1 into DF0 first moves role 0 to DF1. If the target drive was empty,
    // the other drive gets -1 and ends up empty.
    for (int other = 0; other < 4; other++) {
        if (other == drive || m->drive_role[other] != role) continue;
        amiga_insert(m, other, m->drive_role[drive]);
        disks_report_drive(m, other, notice);
        break;
    }
    // Last, because the trade above still reads the target drive's old role.
    amiga_insert(m, drive, role);
    disks_report_drive(m, drive, notice);
}

void disks_report_drive(Machine* m, int drive, SdlNotice notice) {
    if (!notice || drive < 0 || drive > 3) return;
    // Read from the machine, so the notice shows what the drive holds after the change.
    int role = m->drive_role[drive];
    char text[300];
    std::snprintf(text, sizeof text, "DF%d: %.255s",
                  drive, role >= 0 && role < role_count() ? game_def.disk_table[role].label : "empty");
    notice(text);
}
