// Build-time tool: turns a program's --help text into its manual page, so
// the two never disagree.
//   man_gen PROGRAM VERSION HELP.txt OUT.6
// The help's layout is the contract: a title line, a "usage:" line, then
// sections whose heading starts in column 0; inside them, "  term  text"
// rows (a gap of two or more spaces after the term, continued by deeper
// indented lines), plain two-space paragraphs, and deeper indented lines
// under a paragraph, kept as they stand.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string esc(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

size_t indent(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') i++;
    return i;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: man_gen PROGRAM VERSION HELP.txt OUT.6\n");
        return 2;
    }
    std::string prog = argv[1], version = argv[2];
    std::ifstream in(argv[3]);
    if (!in) {
        std::fprintf(stderr, "man_gen: cannot read %s\n", argv[3]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() < 3 || lines[0].empty()) {
        std::fprintf(stderr, "man_gen: %s is not a help text (no title line)\n", argv[3]);
        return 1;
    }
    std::ostringstream o;
    o << ".TH " << upper(prog) << " 6 \"\" \"Nuvaris " << version << "\" \"Games\"\n";
    o << ".SH NAME\n" << esc(prog) << " \\- " << esc(lines[0]) << "\n";
    enum { NONE, PARA, ROW, BLOCK } mode = NONE;
    bool usage = false;
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string& l = lines[i];
        size_t ind = indent(l);
        if (ind == l.size()) {  // blank: the next text starts afresh
            if (mode == BLOCK) o << ".fi\n.RE\n";
            if (mode != NONE) mode = NONE, o << ".PP\n";
            continue;
        }
        if (ind == 0) {
            if (mode == BLOCK) o << ".fi\n.RE\n";
            mode = NONE;
            if (l.rfind("usage: ", 0) == 0) {
                std::string rest = l.substr(7);
                size_t sp = rest.find(' ');
                o << ".SH SYNOPSIS\n.B " << esc(rest.substr(0, sp)) << "\n";
                if (sp != std::string::npos) o << esc(rest.substr(sp + 1)) << "\n";
                usage = true;
            } else {
                o << ".SH " << esc(upper(l)) << "\n";
            }
            continue;
        }
        std::string text = l.substr(ind);
        size_t gap = ind == 2 ? text.find("  ") : std::string::npos;
        if (gap != std::string::npos) {
            if (mode == BLOCK) o << ".fi\n.RE\n";
            size_t d = indent(text.substr(gap));
            o << ".TP\n.B " << esc(text.substr(0, gap)) << "\n" << esc(text.substr(gap + d)) << "\n";
            mode = ROW;
        } else if (ind == 2) {
            if (mode == BLOCK) o << ".fi\n.RE\n";
            if (mode == ROW) o << ".PP\n";
            o << esc(text) << "\n";
            mode = PARA;
        } else if (mode == ROW) {
            o << esc(text) << "\n";
        } else {
            if (mode != BLOCK) o << ".RS 4\n.nf\n";
            o << esc(text) << "\n";
            mode = BLOCK;
        }
    }
    if (mode == BLOCK) o << ".fi\n.RE\n";
    if (!usage) {
        std::fprintf(stderr, "man_gen: %s has no usage line\n", argv[3]);
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << o.str();
    if (!out.flush()) {
        std::fprintf(stderr, "man_gen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
