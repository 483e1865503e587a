// The game's documents (about, welcome): a small line format drawn with the
// menu's fonts. "# text" is a heading, "key | text" a key row, any other
// line a wrapped paragraph, and a blank line a little space. {{title}} and
// {{menu_key}} are filled in, and {{keys:id,id...}} with the keyboard keys
// bound now to those commands, so the rows follow the Controls page.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/config/bindings.h"
#include "host/menu/menu_draw.h"

// The names of the keyboard keys bound to the commands listed in ids
// ("joy_fire,joy_fire2"), in binding order; a key bound on both sides
// ("Left Ctrl", "Right Ctrl") is named once ("Ctrl").
std::string menu_doc_keys(const std::string& ids) {
    std::vector<std::string> names;
    for (int i = 0; i < sdl_bindings_count(); i++) {
        const BindPair* p = sdl_bindings_get(i);
        const char* id = p ? sdl_command_id(p->command) : nullptr;
        if (!id || p->key >= BIND_PAD) continue;
        bool wanted = false;
        for (size_t at = 0; at <= ids.size();) {
            size_t comma = ids.find(',', at);
            if (comma == std::string::npos) comma = ids.size();
            if (ids.compare(at, comma - at, id) == 0 && std::strlen(id) == comma - at) wanted = true;
            at = comma + 1;
        }
        if (!wanted) continue;
        char name[64];
        sdl_bindings_name(p->key, name, sizeof name);
        names.push_back(name);
    }
    std::string out;
    std::vector<std::string> shown;
    for (size_t i = 0; i < names.size(); i++) {
        std::string n = names[i];
        for (const char* side : {"Left ", "Right "}) {
            if (n.rfind(side, 0) != 0) continue;
            std::string bare = n.substr(std::strlen(side));
            std::string other = (side[0] == 'L' ? "Right " : "Left ") + bare;
            bool both = false;
            for (const std::string& m : names) both = both || m == other;
            if (both) n = bare;
        }
        if (std::find(shown.begin(), shown.end(), n) != shown.end()) continue;
        shown.push_back(n);
        out += (out.empty() ? "" : ", ") + n;
    }
    return out;
}

// The line with its fields filled in; false when a key field names no
// bound key, so that the line (a key row) is left out.
static bool fill(const MenuState* s, std::string& text) {
    const std::pair<const char*, const std::string*> vars[] = {{"{{title}}", &s->title}, {"{{menu_key}}", &s->menu_key}};
    for (const auto& v : vars)
        for (size_t at; (at = text.find(v.first)) != std::string::npos;)
            text.replace(at, std::strlen(v.first), *v.second);
    for (size_t at; (at = text.find("{{keys:")) != std::string::npos;) {
        size_t end = text.find("}}", at);
        if (end == std::string::npos) break;
        std::string keys = menu_doc_keys(text.substr(at + 7, end - at - 7));
        if (keys.empty()) return false;
        text.replace(at, end + 2 - at, keys);
    }
    return true;
}

void menu_doc_draw(MenuState* s, const std::string& doc, float key_width) {
    size_t at = 0;
    while (at < doc.size()) {
        size_t nl = doc.find('\n', at);
        if (nl == std::string::npos) nl = doc.size();
        std::string line = doc.substr(at, nl - at);
        at = nl + 1;
        if (!fill(s, line)) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t bar = line.find(" | ");
        if (line.empty()) {
            ImGui::Dummy(ImVec2(1, dp(4)));
        } else if (line.rfind("# ", 0) == 0) {
            menu_heading(line.c_str() + 2);
        } else if (bar != std::string::npos) {
            float x = ImGui::GetCursorPosX();
            ImGui::PushFont(menu_font(1));
            float wide = ImGui::CalcTextSize(line.c_str(), line.c_str() + bar).x;
            ImGui::TextUnformatted(line.c_str(), line.c_str() + bar);
            ImGui::PopFont();
            // Keys wider than their column put the text on the next line.
            if (wide > key_width - dp(8)) ImGui::SetCursorPosX(x + key_width);
            else ImGui::SameLine(x + key_width);
            ImGui::TextWrapped("%s", line.c_str() + bar + 3);
        } else {
            ImGui::TextWrapped("%s", line.c_str());
        }
    }
}
