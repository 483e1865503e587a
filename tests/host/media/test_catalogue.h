// The catalogue the Quillmere disk tests share: which fixture disk (by the
// seed of fx_disk) the test dumps.txt names, and how.
#pragma once

enum Seed {
    D1_VERIFIED = 1,   // disk1, verified
    D1_KNOWN = 2,      // disk1, known
    D2_EU = 3,         // disk2, verified, set eu
    D3_EU = 4,         // disk3, verified, set eu
    D2_US = 5,         // disk2, known, set us
    D3_US = 6,         // disk3, known, set us
    D2_UNUSABLE = 7,   // unusable, although disk2's track rule accepts it
    D_SAVE = 8,        // verified, but its stem names no read-only role
    D3_TRACK = 9,      // only disk3's track rule accepts it
    D_STRANGER = 10,   // nowhere
    D1_TRACK = 11,     // only disk1's track rule accepts it
    D2_KNOWN = 12,     // disk2, known, no set
};

constexpr char UNUSABLE_TEXT[] = "the extra disk of the four-disk release; give its Disks 1 to 3";

// Loads the rows once per test program.
void load_test_catalogue();
