// Builds the filesystem test disks (see ofs_fixture.h).
#include "tests/kickstart/dos/ofs_fixture.h"

#include <cstring>
#include <stdexcept>

// Builds deterministic disk images in memory for the filesystem tests. A node tree goes through
// ofs_build to become an OFS image, and fixture_to_ffs can then rewrite that image in place by
// walking the directories from the root and repacking each file's data blocks. fixture_long and
// fixture_put give tests and rewrite alike big-endian access to single fields. The content depends
// only on size and seed, so a test can regenerate the bytes it expects.
const size_t fixture_sizes[6] = {0, 1, 488, 489, 5600, 100000};

// Steps a linear congruential generator modulo 2^32 and keeps bits 16 to 23 of each state; equal
// seeds give equal bytes.
std::vector<uint8_t> fixture_bytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = uint8_t(x >> 16);
    }
    return out;
}

static OfsNode fixture_file(const std::string& name, std::vector<uint8_t> data) {
    OfsNode n;
    n.name = name;
    n.data = std::move(data);
    return n;
}

static OfsNode fixture_dir(const std::string& name) {
    OfsNode n;
    n.name = name;
    n.is_dir = true;
    return n;
}

std::vector<std::string> fixture_chain_names() {
    std::vector<std::string> names;
    uint32_t slot = ofs_hash("Link0");
    // Link0 matches its own slot, so it comes first; later numbers are tried until eight names
    // collide.
    for (int i = 0; names.size() < 8; ++i) {
        std::string name = "Link" + std::to_string(i);
        if (ofs_hash(name) == slot) names.push_back(name);
    }
    return names;
}

OfsNode fixture_tree() {
    OfsNode root = fixture_dir("");
    OfsNode files = fixture_dir("Files");
    for (size_t size : fixture_sizes)
        files.children.push_back(fixture_file("Size" + std::to_string(size), fixture_bytes(size, uint32_t(size))));
    // push_back copies the node, so a directory must be filled before it is added to its parent.
    root.children.push_back(files);
    OfsNode a = fixture_dir("A"), b = fixture_dir("B"), c = fixture_dir("C");
    c.children.push_back(fixture_file("Deep", fixture_bytes(700, 7)));
    b.children.push_back(c);
    a.children.push_back(b);
    root.children.push_back(a);
    OfsNode chain = fixture_dir("Chain");
    uint32_t seed = 100;
    for (const std::string& name : fixture_chain_names()) chain.children.push_back(fixture_file(name, fixture_bytes(30, seed++)));
    root.children.push_back(chain);
    OfsNode s = fixture_dir("S");
    std::string text = "echo hello\n";
    s.children.push_back(fixture_file("Startup-Sequence", std::vector<uint8_t>(text.begin(), text.end())));
    root.children.push_back(s);
    return root;
}

std::vector<uint8_t> fixture_image(const OfsNode& tree, const std::string& volume) {
    OfsOptions options;
    options.volume = volume;
    // The tests expect exactly these three date values back.
    options.date = OfsDate{5000, 600, 1234};
    std::vector<uint8_t> image;
    std::string error;
    if (!ofs_build(tree, options, &image, &error)) throw std::runtime_error(error);
    return image;
}

// Does no bounds check: the block must lie inside the image.
uint32_t fixture_long(const std::vector<uint8_t>& image, uint32_t block, uint32_t offset) {
    const uint8_t* p = image.data() + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void fixture_put(std::vector<uint8_t>* image, uint32_t block, uint32_t offset, uint32_t value) {
    uint8_t* p = image->data() + size_t(block) * 512 + offset;
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Data block numbers of a file in order, header first then extensions.
static std::vector<uint32_t> fixture_data_blocks(const std::vector<uint8_t>& image, uint32_t header,
                                                 std::vector<uint32_t>* tables) {
    std::vector<uint32_t> blocks;
    // Offset 504 links to the next table block, and zero ends the chain.
    for (uint32_t t = header; t; t = fixture_long(image, t, 504)) {
        tables->push_back(t);
        // Pointers run backwards from offset 308: entry 0 is at 308, entry 1 at 304, entry 71 at
        // 24.
        for (uint32_t k = 0; k < fixture_long(image, t, 8); ++k) blocks.push_back(fixture_long(image, t, 308 - 4 * k));
    }
    return blocks;
}

static void fixture_ffs_file(std::vector<uint8_t>* image, uint32_t header) {
    std::vector<uint32_t> tables;
    std::vector<uint32_t> blocks = fixture_data_blocks(*image, header, &tables);
    std::vector<uint8_t> data;
    // Collect the whole payload before writing, because the repacked data overwrites these same
    // blocks and their 24-byte headers.
    for (uint32_t b : blocks) {
        const uint8_t* p = image->data() + size_t(b) * 512;
        data.insert(data.end(), p + 24, p + 24 + fixture_long(*image, b, 12));
    }
    if (data.size() != fixture_long(*image, header, 324)) throw std::runtime_error("fixture: OFS file size mismatch");
    size_t used = (data.size() + 511) / 512;
    // Fuller blocks mean fewer are used: 100000 bytes take 196 instead of 205, the last holding
    // 160 bytes and zeros.
    for (size_t k = 0; k < used; ++k) {
        uint8_t* p = image->data() + size_t(blocks[k]) * 512;
        std::memset(p, 0, 512);
        size_t n = std::min<size_t>(512, data.size() - k * 512);
        std::memcpy(p, data.data() + k * 512, n);
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        size_t first = t * 72;
        // Spreads the new count over the tables, 72 each: 196 blocks become 72, 72 and 52.
        size_t count = used > first ? std::min<size_t>(72, used - first) : 0;
        fixture_put(image, tables[t], 8, uint32_t(count));
    }
}

static void fixture_ffs_dir(std::vector<uint8_t>* image, uint32_t dir) {
    for (uint32_t slot = 0; slot < 72; ++slot) {
        for (uint32_t b = fixture_long(*image, dir, 24 + 4 * slot); b; b = fixture_long(*image, b, 496)) {
            // A negative type at offset 508 marks a file; other entries are directories to descend
            // into.
            if (int32_t(fixture_long(*image, b, 508)) < 0)
                fixture_ffs_file(image, b);
            else
                fixture_ffs_dir(image, b);
        }
    }
}

// Run this once, on an OFS image only, since it relies on the OFS data block headers that it
// removes.
void fixture_to_ffs(std::vector<uint8_t>* image) {
    fixture_ffs_dir(image, 880);
    (*image)[3] = 1;
}
