// Filling the menu's lists from the parts that own them: the disk set and
// drives, the settings and hacks, the bindings; and the timers of the
// banner, welcome box, notes and disk light.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/config/bindings.h"
#include "host/media/disks.h"
#include "host/media/vouch.h"
#include "host/app/host.h"
#include "host/menu/menu_state.h"
#include "host/config/settings.h"
#include "runtime/game.h"

// Looks through the four drive slots for a role; a null list counts as holding no disk.
static bool role_in(const int32_t* drives, int role) {
    if (!drives) return false;
    for (int d = 0; d < 4; d++)
        if (drives[d] == role) return true;
    return false;
}

// Rebuilds the disk rows, the kept images, the drives and the choices for a drive from nothing, so
// references into the old lists are void afterwards. The disk rows keep the order of the roles,
// which lets the Disks page use a row number as a role.
void menu_disks_refresh(MenuState* s) {
    static const char* const dumps[] = {"", "unknown dump", "known dump", "verified dump"};
    s->disks.clear();
    for (uint32_t r = 0; r < game_def.disk_count && r < GAME_MAX_ROLES; r++) {
        const GameDisk& d = game_def.disk_table[r];
        const DiskRole& role = sdl_roles[r];
        DiskRow row{d.label, "", "", d.writable != 0, sdl_vouch_chosen(int(r)) != 0};
        // The order of the tests decides the text: a writable disk is never called missing, and
        // the user's own choice goes before the image's status. Only the missing states leave the
        // source empty.
        if (d.writable) {
            row.state = "writable";
            row.source = role.path;
        } else if (row.chosen) {
            row.state = "your own dump";
            row.source = role.path;
        } else if (role.image) {
            // A status outside 1 to 3 is shown as 1, so both 0 and 7 read "unknown dump" and the
            // index stays within the table.
            row.state = dumps[role.status >= 1 && role.status <= 3 ? role.status : 1];
            row.source = role.path;
        } else if (role_in(game_def.drives, int(r))) {
            // The starting drives are asked first, so a disk in both lists counts as needed to
            // start.
            row.state = "missing, needed to start";
        } else if (role_in(game_def.drives_optional, int(r))) {
            row.state = "missing, optional";
        } else {
            row.state = "missing, needed later";
        }
        s->disks.push_back(row);
    }
    // Kept images are offered only while a disk is missing, and only for
    // the missing ones.
    s->strangers.clear();
    for (int i = 0; i < sdl_vouch_count; i++) {
        const VouchImage& v = sdl_vouch_images[i];
        char crcs[96];
        // Eight digits with leading zeros, so 1A2B is shown as 00001A2B. The text is 40 characters
        // long and fits the buffer.
        std::snprintf(crcs, sizeof crcs, "CRC-32 %08X, identify track %08X", v.crc, v.track);
        StrangerRow row{v.name, crcs, i, {}};
        // The question depends on the role alone, so each kept image is offered the same disks;
        // when no role is open, no image gets a row.
        for (uint32_t r = 0; r < game_def.disk_count && r < GAME_MAX_ROLES; r++)
            if (sdl_vouch_role_open(int(r))) row.roles.push_back({game_def.disk_table[r].label, int(r)});
        if (!row.roles.empty()) s->strangers.push_back(row);
    }
    s->drives.clear();
    const int32_t* boot = sdl_disks_boot_drives();
    for (int n = 0; n < game_def.drive_count && n < 4; n++) {
        // A running machine tells what is in its drives now; before that, the disks the game would
        // boot with are shown. A role outside the table, such as -1, reads "empty".
        int role = s->booted && s->machine ? s->machine->drive_role[n] : boot[n];
        const char* label = role >= 0 && role < int(game_def.disk_count) ? game_def.disk_table[role].label : "empty";
        s->drives.push_back({"DF" + std::to_string(n), label, role});
    }
    s->drive_choices.clear();
    // Only disks whose image the machine holds can be inserted; without a machine, "Empty" is the
    // one choice. Its role -1 equals that of an empty drive, which marks the pill as chosen.
    for (uint32_t r = 0; r < game_def.disk_count && r < GAME_MAX_ROLES; r++)
        if (s->machine && s->machine->roles[r].image) s->drive_choices.push_back({game_def.disk_table[r].label, int(r)});
    s->drive_choices.push_back({"Empty", -1});
}

// Kind 1 is a choice, 2 a level, and any other value counts as a bool. The choices end at a null
// pointer, and a null hint becomes an empty text because a std::string cannot be made from null.
static OptionRow option_row(const GameSetting& g, int value) {
    const char* type = g.kind == 1 ? "choice" : g.kind == 2 ? "level" : "bool";
    OptionRow row{g.name, g.label, g.hint ? g.hint : "", type, value, {}, ""};
    if (g.kind == 1)
        for (const char* const* c = g.choices; c && *c; c++) row.choices.push_back(*c);
    return row;
}

void menu_options_refresh(MenuState* s) {
    s->settings.clear();
    for (int i = 0; i < SETTING_COUNT; i++) {
        // A scale given on the command line is neither choice.
        int value = i == SETTING_SCALE && sdl_scale_forced() ? -1 : sdl_setting(i);
        s->settings.push_back(option_row(sdl_settings[i], value));
    }
    static const char* const status[] = {"idle", "active", "mismatch"};
    s->hacks.clear();
    for (uint32_t i = 0; i < game_def.hack_count && i < GAME_MAX_HACKS; i++) {
        // Without a machine a hack shows value 0 and "idle"; a status above 2 also reads "idle",
        // so the table is not overrun.
        int value = s->machine ? int(s->machine->hack_values[i]) : 0;
        OptionRow row = option_row(game_def.hack_table[i].setting, value);
        uint8_t st = s->machine ? s->machine->hack_status[i] : 0;
        row.status = status[st <= 2 ? st : 0];
        s->hacks.push_back(row);
    }
}

void menu_controls_refresh(MenuState* s) {
    s->commands.clear();
    // The range runs from first up to, but not including, end, and a command's row is its number
    // less first.
    int first = sdl_commands_first(), end = sdl_commands_end();
    for (int c = first; c < end; c++) s->commands.push_back({sdl_command_label(c), sdl_command_pad(c), {}});
    for (int i = 0; i < sdl_bindings_count(); i++) {
        const BindPair* p = sdl_bindings_get(i);
        // Bindings of commands outside the range have no row, and the index below would leave the
        // list without this test. With first 5, command 7 goes to row 2.
        if (!p || p->command < first || p->command >= end) continue;
        char name[64];
        sdl_bindings_name(p->key, name, sizeof name);
        s->commands[p->command - first].keys.push_back({name, p->key});
    }
}

void menu_timers(MenuState* s, uint32_t now) {
    // The unsigned difference stays right when the millisecond clock wraps: from 4294967000 to 704
    // is 1000 ms. The banner goes after 10 seconds.
    if (s->banner_on && now - s->banner_time > 9999) s->banner_on = false;
    // Once the player has started, the box has done its job.
    if (s->welcome_on && s->welcome_played && now - s->welcome_played >= MENU_WELCOME_LINGER) menu_welcome_close(s);
    // Walks from the end, so erasing a note moves only those already seen.
    for (size_t i = s->notes.size(); i-- > 0;) {
        NoteRow& n = s->notes[i];
        uint32_t age = now - n.added;
        if (age > 3499) {
            s->notes.erase(s->notes.begin() + long(i));
            continue;
        }
        // Fades in over 150 ms, stays full up to 3000 and fades out over the last 500: ages 75 and
        // 3250 both give 0.5. Notes of 3500 ms or more are gone by now, so the unsigned
        // subtraction cannot go below zero.
        n.opacity = age < 150 ? float(age) / 150 : age <= 3000 ? 1.0f : float(3500 - age) / 500;
    }
    if (s->machine) {
        uint32_t count = s->machine->access_count;
        // Any change of the counter lights the lamp and restarts its time, so steady access keeps
        // it on; it goes out once 500 ms pass without a change.
        if (count != s->light_count) {
            s->disk_light = true;
            s->light_count = count;
            s->light_time = now;
        } else if (s->disk_light && now - s->light_time >= 500) {
            s->disk_light = false;
        }
    }
}
