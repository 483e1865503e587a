// The game's documents (about, welcome): a small line format drawn with the
// menu's fonts. "# text" is a heading, "key | text" a key row, any other
// line a wrapped paragraph, and a blank line a little space.
#include <string>

#include "host/menu/menu_draw.h"

static std::string fill(const MenuState* s, std::string text) {
    const std::pair<const char*, const std::string*> vars[] = {{"{{title}}", &s->title}, {"{{menu_key}}", &s->menu_key}};
    for (const auto& v : vars)
        for (size_t at; (at = text.find(v.first)) != std::string::npos;)
            text.replace(at, std::string(v.first).size(), *v.second);
    return text;
}

void menu_doc_draw(MenuState* s, const std::string& doc, float key_width) {
    size_t at = 0;
    while (at < doc.size()) {
        size_t nl = doc.find('\n', at);
        if (nl == std::string::npos) nl = doc.size();
        std::string line = fill(s, doc.substr(at, nl - at));
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t bar = line.find(" | ");
        if (line.empty()) {
            ImGui::Dummy(ImVec2(1, dp(4)));
        } else if (line.rfind("# ", 0) == 0) {
            menu_heading(line.c_str() + 2);
        } else if (bar != std::string::npos) {
            float x = ImGui::GetCursorPosX();
            ImGui::PushFont(menu_font(1));
            ImGui::TextUnformatted(line.c_str(), line.c_str() + bar);
            ImGui::PopFont();
            ImGui::SameLine(x + key_width);
            ImGui::TextWrapped("%s", line.c_str() + bar + 3);
        } else {
            ImGui::TextWrapped("%s", line.c_str());
        }
    }
}
