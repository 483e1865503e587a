// The saved states beside the state buttons: every state file of the
// preference folder and of its states folder, newest first, each with the
// frame and time it was saved and a small picture of the game at that
// moment. The picture is the finished frame the state file itself holds,
// so any state file, old or new, shows one; one click loads the state.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "host/app/host.h"
#include "host/menu/menu_draw.h"
#include "host/platform/gl.h"
#include "host/platform/video.h"

namespace fs = std::filesystem;

namespace {

// One state file's picture, kept while the file stays the same.
struct Thumb {
    // The file clock's raw count, unlike StateFile's mtime, which is in seconds. Time and size
    // together decide whether the file is still the same.
    int64_t mtime;
    uintmax_t size;
    uint32_t frame;
    uint32_t texture;
};
// Owns the textures, by file path. An entry may leave the map only when its texture is deleted or
// handed to another map.
std::map<std::string, Thumb> thumbs;

// Lowest byte first: 10 27 00 00 in hex gives 10000. The last byte is widened to unsigned before
// the shift, since a value above 127 would not fit a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The frame number and the picture (MENU_THUMB_W x MENU_THUMB_H, RGBA) of a
// state file, found by walking its sections; false when the file is not a
// state this build wrote (the frame is then 0 and there is no picture).
bool state_read(const std::string& path, uint32_t* frame, std::vector<uint8_t>* rgba) {
    *frame = 0;
    rgba->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t head[16];
    // Eight bytes are compared, so the zero after the seven letters counts too. The sections are
    // read from byte 44 on.
    bool ok = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "NVSTATE", 8) == 0 && std::fseek(f, 44, SEEK_SET) == 0;
    const uint32_t picture = uint32_t(AMIGA_FRAME_W) * AMIGA_FRAME_H * 4;
    // A section starts with 16 bytes: a name of up to 12, then its length. The limit of 32 ends
    // the walk in any file. Running out of sections is no failure: ok tells only whether the start
    // of the file was accepted.
    for (int i = 0; ok && i < 32 && std::fread(head, 1, 16, f) == 16; i++) {
        uint32_t length = le32(head + 12);
        if (std::strncmp(reinterpret_cast<char*>(head), "frame_count", 12) == 0 && length == 4) {
            uint8_t v[4];
            if (std::fread(v, 1, 4, f) != 4) break;
            *frame = le32(v);
            // Reading the four bytes has already brought the file to the next section, so the skip
            // at the loop's end must not run.
            continue;
        }
        // A frame of another size is skipped like an unknown section, because the sampling below
        // relies on these exact dimensions.
        if (std::strncmp(reinterpret_cast<char*>(head), "frame", 12) == 0 && length == picture) {
            // Static, so one large buffer serves all the files of a scan; two threads must not run
            // this at once.
            static std::vector<uint8_t> buffer;
            buffer.resize(picture);
            if (std::fread(buffer.data(), 1, picture, f) != picture) break;
            VideoView v;
            if (sdl_video_view(&v) < 0) break;
            // Each picture pixel is the mean of the frame's 8 x 8 pixels that
            // make up 4 x 4 low-resolution pixels of the view.
            rgba->assign(size_t(MENU_THUMB_W) * MENU_THUMB_H * 4, 0xff);
            for (int ty = 0; ty < MENU_THUMB_H; ty++)
                for (int tx = 0; tx < MENU_THUMB_W; tx++) {
                    unsigned sum[3] = {0, 0, 0}, n = 0;
                    for (int dy = 0; dy < 8; dy++)
                        for (int dx = 0; dx < 8; dx++) {
                            // Multiplying before dividing keeps the fraction. Half way down a view
                            // with v.y 0 and v.h 200, the block starts at row 2 * 100 + 34 = 234
                            // and ends at 241.
                            int row = 2 * (v.y + ty * v.h / MENU_THUMB_H) + 34 + dy;
                            int col = 2 * (v.x + tx * v.w / MENU_THUMB_W) + dx;
                            // Pixels beyond the frame are left out of both sum and count, so a
                            // block at the edge does not turn darker; one wholly outside becomes
                            // black.
                            if (row >= AMIGA_FRAME_H || col >= AMIGA_FRAME_W) continue;
                            const uint8_t* p = &buffer[(size_t(row) * AMIGA_FRAME_W + size_t(col)) * 4];
                            // The frame stores blue first and the picture wants red first, so the
                            // order is turned round. The fourth byte is not read: the 0xff fill
                            // above has made the picture opaque.
                            sum[0] += p[2], sum[1] += p[1], sum[2] += p[0], n++;
                        }
                    uint8_t* o = &(*rgba)[(size_t(ty) * MENU_THUMB_W + size_t(tx)) * 4];
                    for (int c = 0; c < 3; c++) o[c] = uint8_t(n ? sum[c] / n : 0);
                }
            // The walk ends with the picture, so a frame number is found only when its section
            // comes before this one.
            break;
        }
        if (std::fseek(f, long(length), SEEK_CUR) != 0) break;
    }
    std::fclose(f);
    return ok;
}

uint32_t texture_of(const std::vector<uint8_t>& rgba) {
    if (rgba.empty()) return 0;
    // The GL functions are loaded on first use. Without them the result is 0, which the list draws
    // as an empty outline.
    if (!gl.GenTextures && gl_load() < 0) return 0;
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(GL_TEXTURE_2D, t);
    // The default filter for shrinking needs mipmaps, and only level 0 is uploaded, so a filter
    // without them has to be set.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, MENU_THUMB_W, MENU_THUMB_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return t;
}

void forget(uint32_t texture) {
    GLuint t = texture;
    if (t && gl.DeleteTextures) gl.DeleteTextures(1, &t);
}

void scan(MenuState* s, const std::string& folder, std::map<std::string, Thumb>* kept) {
    std::error_code e;
    // With an error code a folder that cannot be opened gives no rows and throws nothing.
    // Subfolders are not entered, which is why the states folder gets a scan of its own.
    fs::directory_iterator it(folder, e), end;
    for (; !e && it != end; it.increment(e)) {
        const fs::path& p = it->path();
        // Kept apart from e, so that trouble with one entry does not end the walk.
        std::error_code t;
        if (p.extension() != ".sav" || !it->is_regular_file(t)) continue;
        fs::file_time_type when = it->last_write_time(t);
        uintmax_t size = it->file_size(t);
        if (t) continue;
        // The file clock may count from another start than the system clock, so the distance from
        // now is carried over: a file written 60 seconds ago becomes the system's now less 60.
        auto sys = std::chrono::time_point_cast<std::chrono::seconds>(when - fs::file_time_type::clock::now() +
                                                                      std::chrono::system_clock::now());
        std::time_t tt = std::chrono::system_clock::to_time_t(sys);
        char date[32] = "";
        if (std::tm* tm = std::localtime(&tt)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", tm);
        int64_t stamp = int64_t(when.time_since_epoch().count());
        std::string path = p.string();
        uint32_t frame, texture;
        auto old = thumbs.find(path);
        if (old != thumbs.end() && old->second.mtime == stamp && old->second.size == size) {
            frame = old->second.frame;
            texture = old->second.texture;
            // The entry moves to the new map: left here, its texture would be deleted by
            // menu_states_refresh while the list still shows it. The values are copied first,
            // since erase ends old.
            thumbs.erase(old);
        } else {
            std::vector<uint8_t> rgba;
            // The result is not needed: a failed read leaves frame 0 and no picture, and the file
            // still gets its row. A changed file's old entry stays in thumbs to be freed.
            state_read(path, &frame, &rgba);
            texture = texture_of(rgba);
        }
        (*kept)[path] = {stamp, size, frame, texture};
        s->states.push_back({path, p.filename().string(), date, frame, int64_t(tt), texture});
    }
}

} // namespace

std::string menu_states_folder() {
    // "states" is joined on directly, so sdl_pref has to end with a separator. The path is
    // returned even when the folder could not be made.
    std::string folder = std::string(sdl_pref[0] ? sdl_pref : "./") + "states";
    std::error_code e;
    fs::create_directories(folder, e);
    return folder;
}

void menu_states_refresh(MenuState* s) {
    s->states.clear();
    std::map<std::string, Thumb> kept;
    scan(s, sdl_pref[0] ? sdl_pref : ".", &kept);
    scan(s, menu_states_folder(), &kept);
    // Both scans have taken out what they could reuse, so the entries left belong to files that
    // are gone or changed. Freeing has to wait until after the second scan, and needs the GL
    // context current.
    for (auto& [path, thumb] : thumbs) forget(thumb.texture);
    thumbs = std::move(kept);
    std::stable_sort(s->states.begin(), s->states.end(), [](const StateFile& a, const StateFile& b) {
        // Equal times are ordered by name, and the stable sort keeps the scan order for equal
        // names from the two folders.
        return a.mtime != b.mtime ? a.mtime > b.mtime : a.name < b.name;
    });
}

void menu_states_forget() {
    // The rows in s->states still hold these texture names, so the list must be refreshed before
    // it is drawn again.
    for (auto& [path, thumb] : thumbs) forget(thumb.texture);
    thumbs.clear();
}

void menu_states_draw(MenuState* s) {
    ImGui::Dummy(ImVec2(1, dp(4)));
    menu_hint("Saved states, newest first: click one to load it.");
    float tw = dp(MENU_THUMB_W), th = dp(MENU_THUMB_H);
    for (size_t i = 0; i < s->states.size(); i++) {
        const StateFile& f = s->states[i];
        ImGui::PushID(int(i));
        // Taken before the Selectable moves the cursor, since picture and text are placed from
        // here.
        ImVec2 at = ImGui::GetCursorScreenPos();
        // Width 0 fills the line, so the whole row can be clicked. The rest goes straight to the
        // draw list on top of it and takes no space in the layout.
        bool clicked = ImGui::Selectable("##state", false, 0, ImVec2(0, th));
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        if (menu) menu->hits.push_back({"state/" + f.name, a.x, a.y, b.x, b.y});
        ImDrawList* d = ImGui::GetWindowDrawList();
        if (f.texture)
            d->AddImage(reinterpret_cast<ImTextureID>(intptr_t(f.texture)), at, ImVec2(at.x + tw, at.y + th));
        else
            d->AddRect(at, ImVec2(at.x + tw, at.y + th), MENU_DIM, dp(2));
        float x = at.x + tw + dp(12), line = ImGui::GetTextLineHeight();
        d->AddText(menu_font(1), menu_font(1)->FontSize, ImVec2(x, at.y + dp(4)), MENU_TEXT, f.name.c_str());
        char text[64];
        // Frame 0 is what state_read leaves when it finds no number, so it selects the other text.
        if (f.frame)
            std::snprintf(text, sizeof text, "frame %u", f.frame);
        else
            std::snprintf(text, sizeof text, "not a state of this build");
        d->AddText(ImVec2(x, at.y + dp(8) + line), MENU_DIM, text);
        d->AddText(ImVec2(x, at.y + dp(12) + 2 * line), MENU_DIM, f.date.c_str());
        if (clicked) menu_post(MENU_LOAD_STATE, f.path.c_str(), -1);
        ImGui::PopID();
    }
}
