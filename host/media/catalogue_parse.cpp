// One line of a catalogue of known dumps, shared by the build-time generator
// and the reader of the user's own catalogue.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/media/catalogue.h"

namespace {

// Splits a catalogue line into words with a cursor that moves forward past each one, then checks
// them in the order the row's kind demands. The first word picks the track or dump layout, and the
// first field that does not fit ends the parse with a reason. On an error the row may be partly
// filled, so callers use it only when the result is 1.
const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// Takes the next blank-separated word; false at the end of the line.
bool word(const char** p, std::string* out) {
    const char* s = skip_blanks(*p);
    const char* e = s;
    while (*e && *e != ' ' && *e != '\t' && *e != '\r' && *e != '\n') e++;
    if (e == s) return false;
    out->assign(s, size_t(e - s));
    *p = e;
    return true;
}

bool parse_crc(const std::string& w, uint32_t* crc) {
    // Eight hex digits are the most that fit 32 bits. Testing each character also bars what
    // strtoul would accept by itself, such as a sign or a "0x" prefix.
    if (w.empty() || w.size() > 8) return false;
    for (char c : w)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    *crc = uint32_t(std::strtoul(w.c_str(), nullptr, 16));
    return true;
}

int fail(std::string* error, const char* why) {
    *error = why;
    return -1;
}

}  // namespace

int catalogue_parse_line(const char* line, CatalogueRow* row, std::string* error) {
    const char* p = skip_blanks(line);
    if (!*p || *p == '#' || *p == '\r' || *p == '\n') return 0;
    std::string kind, crc;
    // Cannot fail: the test above has found a character that is neither blank nor a line end.
    word(&p, &kind);
    *row = CatalogueRow{};
    if (kind == "track") {
        row->is_track = true;
        if (!word(&p, &row->stem)) return fail(error, "a track row needs a stem and a CRC-32");
        if (!word(&p, &crc) || !parse_crc(crc, &row->crc)) return fail(error, "the CRC-32 is not 1 to 8 hex digits");
        if (*skip_blanks(p) && *skip_blanks(p) != '\r' && *skip_blanks(p) != '\n')
            return fail(error, "a track row has only a stem and a CRC-32");
        return 1;
    }
    if (kind != "dump") return fail(error, "a row begins with 'dump' or 'track'");
    if (!word(&p, &crc) || !parse_crc(crc, &row->crc)) return fail(error, "the CRC-32 is not 1 to 8 hex digits");
    if (!word(&p, &row->stem)) return fail(error, "the stem is missing");
    if (!word(&p, &row->set)) return fail(error, "the set is missing ('-' for none)");
    // An empty set means none; the loader turns it into a nullptr.
    if (row->set == "-") row->set.clear();
    std::string k;
    if (!word(&p, &k)) return fail(error, "the kind is missing");
    if (k == "verified") row->kind = DUMP_VERIFIED;
    else if (k == "known") row->kind = DUMP_KNOWN;
    else if (k == "unusable") row->kind = DUMP_UNUSABLE;
    else return fail(error, "the kind is not verified, known or unusable");
    // The text is the rest of the line, inner blanks included, with the ends trimmed: "  Disk 1,
    // boot \r\n" gives "Disk 1, boot".
    const char* t = skip_blanks(p);
    size_t n = std::strlen(t);
    while (n && (t[n - 1] == '\r' || t[n - 1] == '\n' || t[n - 1] == ' ' || t[n - 1] == '\t')) n--;
    if (!n) return fail(error, "the text is missing");
    row->text.assign(t, n);
    return 1;
}
