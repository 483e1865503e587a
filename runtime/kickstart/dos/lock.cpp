// dos paths and locks: resolving "volume:dir/name" through devices, assigns
// and volume names to a drive and a header block, FileLocks, and the calls
// Lock, UnLock, DupLock, Examine and CurrentDir.
#include <cstring>
#include <string>
#include <strings.h>

#include "runtime/amiga.h"
#include "runtime/kickstart/dos/dos.h"
#include "runtime/kickstart/dos/ofs.h"

namespace {

// Returns -1 so that dos_resolve can set the error and leave in one statement.
int dos_not_found(Machine* m) {
    dos_set_ioerr(m, ERROR_OBJECT_NOT_FOUND);
    return -1;
}

// The volume is not in any drive: quietly when the process asked for no
// requesters, otherwise the run stops naming it.
int dos_missing(Machine* m, const std::string& name) {
    // Without a current process there is no setting to consult, so the run stops as it does for a
    // process that allows requesters.
    uint32_t p = dos_process(m);
    if (p && hle_r32(m, p + PR_WINDOWPTR) == 0xFFFFFFFF) {
        dos_set_ioerr(m, ERROR_DEVICE_NOT_MOUNTED);
        return -1;
    }
    amiga_fatal(m, "dos: volume \"%s\" is in no drive", name.c_str());
    return -1;
}

}  // namespace

// Fills the caller's FileInfoBlock at d2 from the header block that the lock in d1 stands for. d0
// is -1 on success and 0 when there is no disk.
HleResult dos_examine(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t lock = c.d[1], fib = c.d[2];
    int drive = 0;
    // A zero lock stands for the root of drive 0, the same default that dos_resolve uses for a
    // process without a current directory.
    uint32_t block = OFS_ROOT_BLOCK;
    if (lock) {
        drive = dos_lock_drive(m, lock);
        if (drive < 0) return HLE_RETURNED;
        block = hle_r32(m, lock * 4 + FL_KEY);
    }
    const uint8_t* image = dos_image(m, drive);
    if (!image) {
        // No disk to describe: report it the way a missing object is.
        dos_set_ioerr(m, ERROR_OBJECT_NOT_FOUND);
        c.d[0] = 0;
        return HLE_RETURNED;
    }
    OfsEntry e;
    c.d[0] = 0xFFFFFFFF;
    if (hle_ofs_entry(image, block, &e) != 0) {
        amiga_fatal(m, "dos: Examine of block %u, which is not a header", block);
        return HLE_RETURNED;
    }
    // Clears the whole block first, so nothing the caller left there survives in the fields not
    // set below or after the end of a string.
    for (uint32_t i = 0; i < FIB_BYTES; i += 4) hle_w32(m, fib + i, 0);
    hle_w32(m, fib + FIB_DISKKEY, block);
    hle_w32(m, fib + FIB_DIRENTRYTYPE, uint32_t(e.sec_type));
    hle_string(m, fib + FIB_FILENAME, e.name);
    hle_w32(m, fib + FIB_PROTECTION, e.protection);
    hle_w32(m, fib + FIB_ENTRYTYPE, uint32_t(e.sec_type));
    // Size and block count are filled in by hle_ofs_entry for files only and are 0 for
    // directories. A file of 1000 bytes counts 3 blocks at 488 bytes each, or 2 at 512.
    hle_w32(m, fib + FIB_SIZE, e.size);
    hle_w32(m, fib + FIB_NUMBLOCKS, e.blocks);
    hle_w32(m, fib + FIB_DATE + DS_DAYS, e.days);
    hle_w32(m, fib + FIB_DATE + DS_MINUTE, e.minutes);
    hle_w32(m, fib + FIB_DATE + DS_TICK, e.ticks);
    hle_string(m, fib + FIB_COMMENT, e.comment);
    return HLE_RETURNED;
}

// A lock records its volume and not its drive. The volume's node leads to its name, and the name
// to the drive that now holds a disk so called. The result is the drive number, or -1 after a
// fatal.
int dos_lock_drive(Machine* m, uint32_t lock) {
    const DosState& d = m->hle.dos;
    uint32_t volume = hle_r32(m, lock * 4 + FL_VOLUME);
    for (int i = 0; volume && i < d.volume_count; ++i) {
        // Nodes are kept as byte addresses, while the lock holds a BPTR.
        if (d.volumes[i].node >> 2 != volume) continue;
        for (int drive = 0; drive < 4; ++drive)
            if (!std::strcmp(d.drive_volume[drive], d.volumes[i].name)) return drive;
    }
    amiga_fatal(m, "dos: a lock's volume is in no drive");
    return -1;
}

// Works in two stages: the part before the colon, or the current directory, gives a drive and a
// starting block; then the rest is walked one component at a time. The outputs are written only on
// success; on failure the result is -1.
int dos_resolve(Machine* m, const char* path, int* drive_out, uint32_t* block_out) {
    DosState& d = m->hle.dos;
    int drive = -1;
    uint32_t block = OFS_ROOT_BLOCK;
    const char* rest = path;
    std::string missing;
    bool absent = false;
    if (const char* colon = std::strchr(path, ':')) {
        std::string prefix(path, size_t(colon - path));
        rest = colon + 1;
        if (prefix.size() > 31) return dos_not_found(m);
        // Device names are matched without regard to case, so "df1" is drive 1. The chain below
        // tries a device first, then an assign, then a volume name, so an assign hides a volume of
        // the same name.
        int df = -1;
        for (int i = 0; i < 4; ++i) {
            char name[4] = {'D', 'F', char('0' + i), 0};
            if (!strcasecmp(prefix.c_str(), name)) df = i;
        }
        const DosAssign* assign = nullptr;
        for (int i = 0; i < d.assign_count && !assign; ++i)
            if (!strcasecmp(prefix.c_str(), d.assigns[i].name)) assign = &d.assigns[i];
        const DosVolume* volume = nullptr;
        for (int i = 0; i < d.volume_count && !volume; ++i)
            if (!strcasecmp(prefix.c_str(), d.volumes[i].name)) volume = &d.volumes[i];
        // A path such as ":c/list" starts at the root of the volume the current directory is on.
        // Only the drive is taken from the current lock; block keeps the root value set above.
        if (prefix.empty()) {
            uint32_t p = dos_process(m);
            uint32_t current = p ? hle_r32(m, p + PR_CURRENTDIR) : 0;
            drive = current ? dos_lock_drive(m, current) : 0;
            if (drive < 0) return -1;
        } else if (df >= 0) {
            // An empty volume name means that the drive has no usable disk.
            if (d.drive_volume[df][0])
                drive = df;
            else
                missing = prefix, absent = true;
        } else if (assign) {
            drive = assign->drive;
            block = assign->block;
        } else if (volume) {
            // An exact comparison is enough here, because the name comes from the volume table and
            // not from what the user typed.
            for (int i = 0; i < 4 && drive < 0; ++i)
                if (!std::strcmp(d.drive_volume[i], volume->name)) drive = i;
            if (drive < 0) missing = volume->name, absent = true;
        } else {
            missing = prefix, absent = true;
        }
    } else {
        uint32_t p = dos_process(m);
        uint32_t current = p ? hle_r32(m, p + PR_CURRENTDIR) : 0;
        drive = 0;
        if (current) {
            drive = dos_lock_drive(m, current);
            if (drive < 0) return -1;
            // Unlike the ":" case, a path without a colon starts in the current directory itself.
            block = hle_r32(m, current * 4 + FL_KEY);
        }
    }
    if (absent) return dos_missing(m, missing);
    const uint8_t* image = dos_image(m, drive);
    if (!image || !d.drive_volume[drive][0]) return dos_missing(m, path);

    const char* p = rest;
    // The slash after a name is consumed with it, so a slash met at the top of the loop means "go
    // to the parent". "a//b" enters a, returns to the starting directory and looks up b there;
    // "a/" is the same as "a". An empty rest leaves the starting block as the result.
    while (*p) {
        OfsEntry e;
        if (hle_ofs_entry(image, block, &e) != 0) return dos_not_found(m);
        if (*p == '/') {
            // A header without a parent is the top of the disk, so a path cannot climb above it.
            if (e.parent == 0) return dos_not_found(m);
            block = e.parent;
            ++p;
            continue;
        }
        const char* end = std::strchr(p, '/');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        // Only a directory is looked in: a file header's table holds data
        // block numbers, not hash chains.
        if (length > 31 || e.sec_type <= 0) return dos_not_found(m);
        std::string component(p, length);
        block = hle_ofs_lookup(image, block, component.c_str());
        if (block == OFS_NOT_FOUND) return dos_not_found(m);
        p += length;
        if (*p == '/') ++p;
    }
    *drive_out = drive;
    *block_out = block;
    return 0;
}

// Makes a FileLock for a header block and returns its BPTR, or 0 with the error set when memory is
// short. The caller owns the lock and frees it through UnLock.
uint32_t dos_lock(Machine* m, int drive, uint32_t block, uint32_t access) {
    DosState& d = m->hle.dos;
    uint32_t lock = hle_alloc(m, FL_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!lock) {
        dos_set_ioerr(m, ERROR_NO_FREE_STORE);
        return 0;
    }
    hle_w32(m, lock + FL_KEY, block);
    hle_w32(m, lock + FL_ACCESS, access);
    const char* name = d.drive_volume[drive];
    uint32_t node = 0;
    // All locks on one volume share a node, which dos_lock_drive later compares. The node is made
    // at the first lock and entered in the table only if its allocation worked.
    for (int i = 0; i < d.volume_count && !node; ++i)
        if (!std::strcmp(d.volumes[i].name, name)) node = d.volumes[i].node;
    if (!node && name[0]) {
        if (d.volume_count >= DOS_VOLUMES) {
            amiga_fatal(m, "dos: more than %d volumes", DOS_VOLUMES);
        } else if ((node = dos_node(m, 2, name, 0)) != 0) {
            DosVolume& v = d.volumes[d.volume_count++];
            std::strcpy(v.name, name);
            v.node = node;
        }
    }
    hle_w32(m, lock + FL_VOLUME, node >> 2);
    return lock >> 2;
}

HleResult dos_lock_call(Machine* m) {
    CpuState& c = m->cpu;
    char name[256];
    int drive;
    uint32_t block;
    // Set in advance, so every failure below returns a zero lock.
    c.d[0] = 0;
    if (!dos_copy_name(m, c.d[1], name)) return HLE_RETURNED;
    if (dos_resolve(m, name, &drive, &block) == 0) c.d[0] = dos_lock(m, drive, block, c.d[2]);
    return HLE_RETURNED;
}

HleResult dos_unlock_call(Machine* m) {
    // A zero lock owns no memory and is ignored. The volume node stays, since other locks may
    // point to it.
    if (m->cpu.d[1]) hle_free(m, m->cpu.d[1] * 4, FL_SIZE);
    return HLE_RETURNED;
}

// The copy is a separate allocation with the same block and access mode, so each of the two locks
// must be unlocked on its own. Copying a zero lock gives zero and sets no error.
HleResult dos_duplock_call(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t lock = c.d[1];
    c.d[0] = 0;
    if (!lock) return HLE_RETURNED;
    int drive = dos_lock_drive(m, lock);
    if (drive >= 0) c.d[0] = dos_lock(m, drive, hle_r32(m, lock * 4 + FL_KEY), hle_r32(m, lock * 4 + FL_ACCESS));
    return HLE_RETURNED;
}

HleResult dos_current_dir(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t p = dos_process(m);
    // The old lock is read before the new one replaces it. Neither is copied or freed here: the
    // caller gets the old one back in d0, and the new one must stay valid while it is the current
    // directory, because dos_resolve reads through it.
    c.d[0] = hle_r32(m, p + PR_CURRENTDIR);
    hle_w32(m, p + PR_CURRENTDIR, c.d[1]);
    return HLE_RETURNED;
}
