// Host side of the disk builder. File sizes are checked against the disk's
// capacity before a file is read, so a huge file fails fast.
#include "tools/ofs_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tools/tool_file.h"

namespace fs = std::filesystem;

namespace {

// Builds the tree of nodes that ofs_build later writes, from host folders or from single disk
// paths. Folders go through ofs_tree_walk, disk paths through ofs_tree_split, and both use
// ofs_tree_subdir for directories and ofs_tree_place for files. Lookups fold case as the disk
// does, so directories that differ only in case are merged, while a second file of the same name
// is an error. A failed call can leave entries it had already added in the tree.
OfsNode* ofs_tree_find(OfsNode* dir, const std::string& name) {
    for (OfsNode& child : dir->children)
        if (ofs_name_equal(child.name, name)) return &child;
    return nullptr;
}

// The directory called name inside dir, created when missing.
OfsNode* ofs_tree_subdir(OfsNode* dir, const std::string& name, const std::string& path, std::string* error) {
    if (!ofs_name_ok(name, error)) {
        *error = "\"" + path + "\": " + *error;
        return nullptr;
    }
    OfsNode* found = ofs_tree_find(dir, name);
    if (found && !found->is_dir) {
        *error = "\"" + path + "\" is both a file and a directory";
        return nullptr;
    }
    if (found) return found;
    OfsNode node;
    node.name = name;
    node.is_dir = true;
    dir->children.push_back(std::move(node));
    // The pointer goes into the children vector and stays good only until another entry is added
    // to the same directory.
    return &dir->children.back();
}

// "C/Sample" gives "C" and "Sample". A leading, trailing or doubled slash yields an empty part and
// is refused, as is an empty path, so success means at least one name.
bool ofs_tree_split(const std::string& disk_path, std::vector<std::string>* names, std::string* error) {
    names->clear();
    size_t start = 0;
    while (true) {
        size_t slash = disk_path.find('/', start);
        std::string name = disk_path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == "..") {
            *error = "disk path \"" + disk_path + "\" has an empty, \".\" or \"..\" part";
            return false;
        }
        names->push_back(name);
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool ofs_tree_read(OfsNode* node, const fs::path& host, const std::string& path, std::string* error) {
    std::error_code ec;
    uintmax_t size = fs::file_size(host, ec);
    if (ec) {
        *error = "cannot read " + host.string() + ": " + ec.message();
        return false;
    }
    // A quick upper bound of 1755 * 488 = 856440 bytes, leaving one block for the header. It
    // ignores extension blocks and other files; the exact test is made in ofs_build.
    if (size > uintmax_t(OFS_FREE_BLOCKS - 1) * OFS_DATA_PER_BLOCK) {
        *error = "\"" + path + "\" (" + host.string() + ") is " + std::to_string(size) +
                 " bytes, more than a floppy can hold";
        return false;
    }
    return tool_file_read(host.string(), &node->data, error);
}

bool ofs_tree_place(OfsNode* dir, const std::string& name, const fs::path& host, const std::string& path,
                    std::string* error) {
    if (!ofs_name_ok(name, error)) {
        *error = "\"" + path + "\": " + *error;
        return false;
    }
    // Matches directories as well as files, so a file cannot replace either.
    if (ofs_tree_find(dir, name)) {
        *error = "\"" + path + "\" is given twice";
        return false;
    }
    OfsNode node;
    node.name = name;
    // The node joins the tree only after a complete read, so a failed read adds no half-filled
    // file.
    if (!ofs_tree_read(&node, host, path, error)) return false;
    dir->children.push_back(std::move(node));
    return true;
}

bool ofs_tree_walk(OfsNode* dir, const fs::path& host_dir, const std::string& path, std::string* error) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // Both the constructor and increment report through ec, which ends the loop without an
    // exception and is tested afterwards.
    for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) {
        *error = "cannot list " + host_dir.string() + ": " + ec.message();
        return false;
    }
    // The iterator's order is unspecified; sorting makes the tree, and which error is met first,
    // the same on each run.
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& e : entries) {
        std::string name = e.path().filename().string();
        std::string here = path + name;
        // is_directory follows links, so this test must come before the next one. A link back to a
        // parent folder could otherwise make the recursion endless. Links to regular files are
        // accepted and read as files.
        if (e.is_symlink(ec) && e.is_directory(ec)) {
            *error = e.path().string() + " is a link to a directory; give the directory itself";
            return false;
        }
        if (e.is_directory(ec)) {
            OfsNode* sub = ofs_tree_subdir(dir, name, here, error);
            // sub is finished before the next entry is added to dir, which could move it in
            // memory.
            if (!sub || !ofs_tree_walk(sub, e.path(), here + "/", error)) return false;
        } else if (e.is_regular_file(ec)) {
            if (!ofs_tree_place(dir, name, e.path(), here, error)) return false;
        } else {
            *error = e.path().string() + " is neither a file nor a directory";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ofs_tree_add_folder(OfsNode* dir, const std::string& host_dir, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(host_dir, ec)) {
        *error = host_dir + " is not a directory";
        return false;
    }
    // The empty path puts the folder's contents directly into dir; the name of host_dir itself
    // does not appear on the disk.
    return ofs_tree_walk(dir, host_dir, "", error);
}

bool ofs_tree_add_file(OfsNode* root, const std::string& disk_path, const std::string& host_file,
                       std::string* error) {
    std::vector<std::string> names;
    if (!ofs_tree_split(disk_path, &names, error)) return false;
    OfsNode* dir = root;
    std::string path;
    // Stops before the last name, which is the file; the names before it are directories, found or
    // created.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        path += names[i];
        dir = ofs_tree_subdir(dir, names[i], path, error);
        if (!dir) return false;
        path += "/";
    }
    return ofs_tree_place(dir, names.back(), host_file, disk_path, error);
}

bool ofs_tree_add_dir(OfsNode* root, const std::string& disk_path, std::string* error) {
    std::vector<std::string> names;
    if (!ofs_tree_split(disk_path, &names, error)) return false;
    OfsNode* dir = root;
    std::string path;
    // Here the last name is a directory too. One that already exists is accepted, so repeating a
    // path changes nothing.
    for (const std::string& name : names) {
        path += name;
        dir = ofs_tree_subdir(dir, name, path, error);
        if (!dir) return false;
        path += "/";
    }
    return true;
}
