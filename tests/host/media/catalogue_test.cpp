// Catalogue rows: what parses, what is refused and why.
#include <gtest/gtest.h>

#include "host/media/catalogue.h"

namespace {

TEST(Catalogue, ParsesRowsAndRefusesBadOnes) {
    struct Case {
        const char* line;
        int result;
        // The expected error for a result of -1, or the expected row text for a dump row. Nothing
        // compares it for blank lines, comment lines and track rows, so "" in those cases asserts
        // nothing.
        const char* error_or_text;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"   # a comment", 0, ""},
        {"\r\n", 0, ""},
        {"dump 352441c2 disk1 - verified First release, disk 1\r\n", 1, "First release, disk 1"},
        {"dump 1 disk2 setA unusable  Extra disk of the four-disk release  ", 1, "Extra disk of the four-disk release"},
        {"track disk3 DEADBEEF", 1, ""},
        {"dump 123456789 disk1 - verified x", -1, "the CRC-32 is not 1 to 8 hex digits"},
        {"dump xyz disk1 - verified x", -1, "the CRC-32 is not 1 to 8 hex digits"},
        {"dump 1 disk1 - perfect x", -1, "the kind is not verified, known or unusable"},
        {"dump 1 disk1 - known", -1, "the text is missing"},
        {"dump 1", -1, "the stem is missing"},
        {"track disk1", -1, "the CRC-32 is not 1 to 8 hex digits"},
        {"track disk1 12 extra", -1, "a track row has only a stem and a CRC-32"},
        {"disk 1 disk1", -1, "a row begins with 'dump' or 'track'"},
    };
    for (const Case& c : cases) {
        // Both are new for each line, so a message or text left by an earlier case cannot make a
        // later one pass.
        CatalogueRow row;
        std::string error;
        int r = catalogue_parse_line(c.line, &row, &error);
        EXPECT_EQ(r, c.result) << c.line;
        if (r < 0) {
            EXPECT_EQ(error, c.error_or_text) << c.line;
        }
        if (r > 0 && !row.is_track) {
            EXPECT_EQ(row.text, c.error_or_text) << c.line;
        }
    }
    CatalogueRow row;
    std::string error;
    ASSERT_EQ(catalogue_parse_line("dump 1 disk2 setA known Other", &row, &error), 1);
    EXPECT_EQ(row.crc, 1u);
    EXPECT_EQ(row.stem, "disk2");
    EXPECT_EQ(row.set, "setA");
    EXPECT_EQ(row.kind, 1u);
    // The row still holds setA from the parse before, so an empty set shows two things: "-" stands
    // for no set, and the parser overwrites the old value. A CRC-32 may be shorter than eight
    // digits and use either letter case.
    ASSERT_EQ(catalogue_parse_line("dump 00FF disk2 - known Other", &row, &error), 1);
    EXPECT_EQ(row.set, "");
    ASSERT_EQ(catalogue_parse_line("track disk3 DEADBEEF", &row, &error), 1);
    EXPECT_TRUE(row.is_track);
    EXPECT_EQ(row.crc, 0xDEADBEEFu);
}

}  // namespace
