// The five pages of the panel: About, Disks, Hacks, Controls and Settings.
#include <cstdio>
#include <string>

#include "host/config/bindings.h"
#include "host/config/settings.h"
#include "host/menu/menu_draw.h"
#include "runtime/game.h"

namespace {

// A two-column row: a key (bold) and what it does.
void key_row(const char* key, const std::string& text, float key_width) {
    // SameLine counts from the window's left edge, so the row's own start is added to the key
    // width; an indented row then keeps its second column in line.
    float x = ImGui::GetCursorPosX();
    ImGui::PushFont(menu_font(1));
    ImGui::TextUnformatted(key);
    ImGui::PopFont();
    ImGui::SameLine(x + key_width);
    // The text is passed through "%s" so that a percent sign in it is printed and not read as a
    // format.
    ImGui::TextWrapped("%s", text.c_str());
}

// "no game code and no game data" underlined inside a wrapped paragraph.
void underlined(const char* text) {
    // TextUnformatted does not wrap, so the text is one line and the rectangle of this last item
    // is exactly what the rule has to run under. The list draws in screen pixels, which is also
    // what the rectangle holds.
    ImGui::TextUnformatted(text);
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, b.y - 1), ImVec2(b.x, b.y - 1), MENU_TEXT, 1);
}

void gap() { ImGui::Dummy(ImVec2(1, dp(4))); }

// Puts the next pill beside the last item when it fits in the page, else
// on a new line at x (dp from the page's left); the game's disk labels can
// be long.
void pill_after(const char* text, float x) {
    // Works out where the next pill would end: spacing, text and the padding on both sides. With
    // the last item ending at 200, spacing 8, text 60 and padding 4 that is 200 + 8 + 60 + 8 =
    // 276. Item rectangles are in screen pixels but the content region is relative to the window,
    // so the window's position is added before comparing. With x at 0 the cursor stays at the line
    // start ImGui has already chosen.
    const ImGuiStyle& st = ImGui::GetStyle();
    float right = ImGui::GetItemRectMax().x + st.ItemSpacing.x + ImGui::CalcTextSize(text).x + 2 * st.FramePadding.x;
    if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
        ImGui::SameLine();
    else if (x > 0)
        ImGui::SetCursorPosX(dp(x));
}

} // namespace

// The page is built again for each frame: a pill draws itself and reports its click in the same
// call, so the actions run in the middle of drawing. What is shown depends on s->booted, since
// Reset needs a running game and the starting help is of use only before.
void menu_page_about(MenuState* s) {
    menu_text(("This is your own copy of " + s->title + ", running natively.").c_str());
    gap();
    if (menu_pill("Open Disk…", true, "open")) menu_open_disk(s);
    if (s->booted) {
        ImGui::SameLine();
        if (menu_pill("Reset", false)) menu_reset(s);
    }
    ImGui::SameLine();
    if (menu_pill("Quit", false)) menu_quit_program(s);
    if (s->desktop_offered) {
        // An installed copy brings its launcher; a second one would list the
        // game twice. One the user added before stays removable.
        if (s->desktop_installed) {
            ImGui::SameLine();
            if (menu_pill("Remove from applications menu", false)) menu_desktop(s, false);
        } else if (s->desktop_system.empty()) {
            ImGui::SameLine();
            if (menu_pill("Add to applications menu", false)) menu_desktop(s, true);
        } else {
            menu_hint(("In the applications menu: installed with the program (" + s->desktop_system + ").").c_str());
        }
        // The note belongs to any of the three cases above, so it is drawn after them on a line of
        // its own.
        if (!s->desktop_note.empty()) menu_hint(s->desktop_note.c_str());
    }
    if (!s->booted) {
        gap();
        menu_text("To start, choose the game's disk images with Open Disk… or drop them on this window. ADF, ADZ, "
                  "GZ and ZIP files work, and one ZIP may hold every disk. The Disks page shows what is missing.");
    }
    gap();
    menu_doc_draw(s, s->about, dp(120));

    menu_heading("Nuvaris");
    menu_text("Nuvaris runs each Amiga game natively, as a program of its own: the game's code runs on a 68000 "
              "interpreter beside a recreated chipset, and Kickstart 1.3 is replaced, so no ROM is needed.");
    if (game_def.ships_disks) {
        // The disk is built with the program: it is the program's own game.
        menu_text((s->title + " is Nuvaris's own game: its disk is built from source with the program.").c_str());
    } else {
        // The sentence is drawn as two items so that only the second is underlined; the gap of 4
        // dp stands in for the space between the words.
        ImGui::TextUnformatted("The program contains");
        ImGui::SameLine(0, dp(4));
        underlined("no game code and no game data.");
        menu_text(game_def.hack_count ? "You bring your own disks; optional hacks slightly improve the experience."
                                      : "You bring your own disks.");
    }

    menu_heading("Keys");
    // All the rows take this one width, which is what lines up their second column.
    float kw = dp(120);
    key_row(s->menu_key.c_str(), "This menu. " + s->menu_key + " or Esc closes it once the game runs.", kw);
    if (s->state_keys) key_row("F5 / F9", "Quick save and quick load.", kw);
    key_row("F12", "Screenshot.", kw);
    // One row for fast forward, whichever keys hold it.
    std::string fast = menu_doc_keys("fast_forward");
    // The joined text is a temporary, but it lives until the whole key_row call has ended, so its
    // c_str() may be passed here. Keys named "Tab" would give "Tab (held)"; an empty name falls
    // back to the plain words.
    key_row(fast.empty() ? "Fast forward" : (fast + " (held)").c_str(),
            "Fast forward while held, at the speed the Settings page gives. The Controls page binds it, a "
            "fast-forward toggle and mute.",
            kw);
    key_row("Alt+Enter", "Fullscreen.", kw);
    if (s->joystick)
        key_row("Joystick", s->two_joysticks
                                ? "The bound keys and the first controller work the joystick in port 2; a second "
                                  "controller works the joystick in port 1."
                                : "The bound keys and controllers work the joystick in port 2.", kw);
    if (s->controls) key_row("Commands", "The Controls page binds keys to the game's commands.", kw);
}

// Pills here can change the very lists being drawn. Where a loop holds references into such a
// list, the page pops its ImGui ID, calls the action and returns at once; the rest of the page is
// drawn again in the next frame.
void menu_page_disks(MenuState* s) {
    menu_heading("Drives");
    for (size_t n = 0; n < s->drives.size(); n++) {
        const DriveRow& d = s->drives[n];
        // Each drive offers the same labels, so the row number goes on the ID stack to keep, say,
        // "Empty" of DF0 apart from "Empty" of DF1.
        ImGui::PushID(int(n));
        ImGui::PushFont(menu_font(1));
        ImGui::TextUnformatted(d.name.c_str());
        ImGui::PopFont();
        ImGui::SameLine(dp(56));
        if (!s->booted) {
            ImGui::TextUnformatted(d.disk.c_str());
        } else {
            for (size_t c = 0; c < s->drive_choices.size(); c++) {
                const DriveChoice& ch = s->drive_choices[c];
                // The first choice stands at 56 dp after the drive's name; the later ones follow
                // it or wrap to the same 56 dp, so that they stay under the first.
                if (c) pill_after(ch.label.c_str(), 56);
                // The tag names the pill by drive and role: the empty choice (role -1) of DF0
                // becomes "DF0/-1".
                std::string tag = d.name + "/" + std::to_string(ch.role);
                bool clicked = menu_pill(ch.label.c_str(), ch.role == d.role, tag.c_str());
                if (clicked) {
                    // The ID stack has to be balanced on each way out. The role is passed by
                    // value, so the call does not depend on ch once the lists are rebuilt.
                    ImGui::PopID();
                    menu_insert(s, int(n), ch.role);
                    return; // the rows changed under us
                }
            }
        }
        ImGui::PopID();
    }
    if (!s->booted) menu_hint("The game boots with these disks. Once it runs, the disk in each drive can be changed here.");

    menu_heading("Game disks");
    // menu_disks_refresh adds one row per role in order, so the row number i is also the role that
    // menu_forget_disk expects.
    for (size_t i = 0; i < s->disks.size(); i++) {
        const DiskRow& d = s->disks[i];
        ImGui::PushID(int(i));
        ImGui::PushFont(menu_font(1));
        ImGui::TextUnformatted(d.label.c_str());
        ImGui::PopFont();
        ImGui::SameLine();
        // rfind with position 0 tests only the start of the text, so it is a prefix test. The
        // colour hangs on the wording in menu_disks_refresh: its three "missing, ..." states turn
        // red, and a state worded otherwise would not.
        menu_text(d.state.c_str(), d.state.rfind("missing", 0) == 0 ? MENU_ERROR : MENU_TEXT);
        if (!d.source.empty()) menu_hint(d.source.c_str());
        if (d.writable) {
            if (menu_pill("Load save disk…", false)) menu_import_disk(s, int(i));
            menu_hint("The chosen ADF is copied into this disk's file; the file you choose is not changed.");
        }
        if (d.chosen) {
            menu_hint("You said this image is this disk (dumps.txt in the preference folder remembers it). Forget "
                      "takes that back from the next start on.");
            if (menu_pill("Forget", false, ("forget/" + std::to_string(i)).c_str())) {
                ImGui::PopID();
                menu_forget_disk(s, int(i));
                return;
            }
        }
        ImGui::PopID();
        gap();
    }
    // The problems first, then the ways to solve them.
    for (const std::string& m : s->messages) menu_text(m.c_str(), MENU_ERROR);
    if (!s->strangers.empty()) {
        menu_heading("Not in the catalogue");
        menu_text(("These images are 880 KB disks, but none of the known dumps of " + s->title +
                   ". If one is your own disk of the game, say which disk it is: the choice is kept for later "
                   "starts.").c_str());
        for (const StrangerRow& r : s->strangers) {
            ImGui::PushFont(menu_font(1));
            ImGui::TextUnformatted(r.name.c_str());
            ImGui::PopFont();
            menu_hint(r.crcs.c_str());
            for (size_t k = 0; k < r.roles.size(); k++) {
                std::string text = "Use as " + r.roles[k].label;
                if (k) pill_after(text.c_str(), 0);
                // The tag carries both the image and the role, as in "use/0/2" for image 0 used as
                // disk 2; no ID is pushed in this loop, so the return below has nothing to pop.
                std::string tag = "use/" + std::to_string(r.index) + "/" + std::to_string(r.roles[k].role);
                if (menu_pill(text.c_str(), false, tag.c_str())) {
                    menu_use_disk(s, r.index, r.roles[k].role);
                    return;
                }
            }
            gap();
        }
    }
    if (!s->booted) {
        menu_text("Give the missing disks with Open Disk… or drop their images on the window.");
        if (menu_pill("Open Disk…", true, "open")) menu_open_disk(s);
    }

    menu_heading("Save states");
    if (!s->booted) {
        menu_hint("Save states can be used once the game has started.");
        // This has to stay the last section of the page, because the return leaves out everything
        // below it until the game runs.
        return;
    }
    if (menu_pill("Quick save", false)) menu_state_save(s);
    ImGui::SameLine();
    if (menu_pill("Quick load", false)) menu_state_load(s);
    ImGui::SameLine();
    if (menu_pill("Save to…", false)) menu_state_save_as(s);
    ImGui::SameLine();
    if (menu_pill("Load from…", false)) menu_state_load_from(s);
    // menu_states_draw writes its hint without looking at the list, so an empty list is caught
    // here.
    if (!s->states.empty()) menu_states_draw(s);
}

void menu_page_hacks(MenuState* s) {
    menu_text("\"original\" keeps the game's own behaviour; \"modern\" changes it. A change applies at once and is "
              "remembered.");
    // Static, so the list is built once and not for each frame. The position is the stored value:
    // 0 is original, 1 is modern.
    static const std::vector<std::string> bools = {"original", "modern"};
    for (size_t i = 0; i < s->hacks.size(); i++) {
        const OptionRow& h = s->hacks[i];
        // The word is compared with the status text that menu_options_refresh writes; both have to
        // change together.
        bool mismatch = h.status == "mismatch";
        menu_heading(h.label.c_str());
        // Left unset on purpose of the call below: it is read only when menu_choices has reported
        // a click.
        int chosen;
        if (menu_choices(h.type == "bool" ? bools : h.choices, h.value, h.id.c_str(), &chosen)) {
            menu_choose(s, "hack", int(i), chosen);
            // h refers into s->hacks, so it is not used again once the choice has been made.
            return;
        }
        if (!h.hint.empty()) menu_hint(h.hint.c_str());
        if (mismatch) menu_text("not compatible with this disk image", MENU_ERROR);
    }
}

void menu_page_controls(MenuState* s) {
    menu_text(s->joystick ? "Keys and controller buttons for the joystick in port 2, and for the game's commands."
                          : "Keys for the game's commands; each sends one of the game's Amiga keys.");
    for (size_t i = 0; i < s->commands.size(); i++) {
        const CommandRow& c = s->commands[i];
        ImGui::PushID(int(i));
        menu_heading(c.label.c_str());
        for (size_t k = 0; k < c.keys.size(); k++) {
            std::string cap = c.keys[k].name + "  ×", tag = "unbind/" + std::to_string(c.keys[k].input);
            // The whole chip is the button: clicking a bound key's name removes that binding. The
            // tag holds the input's number, not its place in the row.
            if (menu_pill(cap.c_str(), false, tag.c_str())) {
                ImGui::PopID();
                menu_unbind_key(s, c.keys[k].input);
                return; // the rows changed under us
            }
            // Called after each chip, so the next chip or the last pill continues the line; a
            // command without keys starts its line with that pill.
            ImGui::SameLine();
        }
        // s->binding holds the row that waits for a key, so at most one row shows the waiting
        // pill. Its click result is ignored, and a controller button is mentioned only for
        // commands that accept one.
        if (s->binding == int(i)) {
            std::string wait = std::string("Press a key") + (c.pad ? " or a controller button" : "") + " (Esc cancels)";
            menu_pill(wait.c_str(), true, ("wait" + std::to_string(i)).c_str());
        } else if (menu_pill("Add key…", false, ("add" + std::to_string(i)).c_str())) {
            menu_bind_key(s, int(i));
        }
        ImGui::PopID();
    }
    gap();
    // With menu key F1 and state keys on, this reads "The menu key (F1), F5, F9, F12 and Esc
    // cannot be bound."
    std::string keys = "The menu key (" + s->menu_key + ")" + (s->state_keys ? ", F5, F9" : "") +
                       ", F12 and Esc cannot be bound.";
    menu_hint(keys.c_str());
    if (s->joystick)
        menu_hint("A controller's stick and D-pad work the joystick; its buttons work as bound here.");
    if (menu_pill("Restore defaults", false)) menu_bind_defaults(s);
}

void menu_page_settings(MenuState* s) {
    static const std::vector<std::string> bools = {"off", "on"};
    // menu_options_refresh adds one row per setting in order, so i is also the setting's number,
    // as sdl_setting_override needs.
    for (size_t i = 0; i < s->settings.size(); i++) {
        const OptionRow& o = s->settings[i];
        menu_heading(o.label.c_str());
        if (o.type == "level") {
            // Heard while dragging; stored once, when let go.
            ImGui::PushID(o.id.c_str());
            ImGui::SetNextItemWidth(dp(280));
            int level = o.value;
            // Each slider has the same hidden label, so the setting's id pushed above tells them
            // apart. AlwaysClamp holds typed numbers to 0 to 100 as well as dragged ones.
            if (ImGui::SliderInt("##level", &level, 0, 100, "%d%%", ImGuiSliderFlags_AlwaysClamp)) {
                // The slider starts from the row's value in each frame, so a drag has to be
                // written back or it would spring to the old level. In the frame of letting go,
                // level therefore still holds the last dragged value.
                s->settings[i].value = level;
                sdl_setting_override(int(i), level);
            }
            // Asks about the last item, so it has to come before anything else is drawn. It is
            // true once, when a changed slider is let go.
            bool done = ImGui::IsItemDeactivatedAfterEdit();
            ImGui::PopID();
            if (done) {
                menu_choose(s, "setting", int(i), level);
                return;
            }
        } else {
            int chosen;
            if (menu_choices(o.type == "bool" ? bools : o.choices, o.value, o.id.c_str(), &chosen)) {
                menu_choose(s, "setting", int(i), chosen);
                return;
            }
        }
        if (!o.hint.empty()) menu_hint(o.hint.c_str());
    }
}
