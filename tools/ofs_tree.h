// Gathers the tree of a disk from the host: whole folders, single files
// placed at a path on the disk, and empty directories. Paths on the disk use
// '/' between names; every name is checked before anything is read.
#pragma once
#include <string>

#include "tools/ofs_build.h"

// Adds the contents of host_dir (recursively) into dir, merging folders.
bool ofs_tree_add_folder(OfsNode* dir, const std::string& host_dir, std::string* error);

// Places host_file at disk_path ("C/Sample"), creating parent directories.
bool ofs_tree_add_file(OfsNode* root, const std::string& disk_path, const std::string& host_file,
                       std::string* error);

// Creates the directory disk_path and its parents.
bool ofs_tree_add_dir(OfsNode* root, const std::string& disk_path, std::string* error);
