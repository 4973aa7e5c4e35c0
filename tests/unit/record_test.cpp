/*
 * Pins down the 64-byte image in which a record is stored, so that existing data files stay
 * readable. Encoding and decoding are checked against literal bytes, against each other, and with
 * short, long and non-finite input, followed by the 16-bit helpers that work directly on an image.
 * The last two tests go through the shared work record, blanking it for a new entry and saving and
 * restoring it, and reset the program state on both sides for that reason.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/startup.h"
#include "data/data_files.h"
#include "data/record.h"

namespace qv {
namespace {

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Neighbouring fields hold different values and none is left at zero, so a field that is swapped,
// shifted or forgotten shows up in the comparisons.
record sampleRecord() {
    record r;
    r.kind = 'C';
    r.month = 12;
    r.day = 31;
    r.year = 89;
    r.markA = 'Y';
    r.markB = 'N';
    r.checkNumber = 1234.0f;    // 0x449A4000
    r.groupNumber = 200;
    r.amount = 1234.5;          // 0x40934A0000000000
    r.payee = "Corner Grocery           ";
    r.mainKind = 'W';
    r.quantity = -2.0;          // 0xC000000000000000
    r.unused53 = {1, 2, 3, 4, 5, 6, 7, 8};
    r.printMark = 'y';
    r.subAccount = 255;
    r.unused63 = '\x7F';
    return r;
}

TEST(Record, EveryFieldSitsAtItsOffsetLittleEndian) {
    const std::string image = encodeRecord(sampleRecord());
    ASSERT_EQ(image.size(), 64u);
    struct Case {
        int offset;
        std::string bytes;
    };
    // The cases cover bytes 0 to 63 without a gap or overlap. Numbers are stored low byte first:
    // the single 0x449A4000 appears as 00 40 9A 44.
    const Case cases[] = {
        {0, "C"},
        {1, bytesOf({12, 31, 89})},
        {4, "YN"},
        {6, bytesOf({0x00, 0x40, 0x9A, 0x44})},
        {10, bytesOf({200})},
        {11, bytesOf({0, 0, 0, 0, 0, 0x4A, 0x93, 0x40})},
        {19, "Corner Grocery           "},
        {44, "W"},
        {45, bytesOf({0, 0, 0, 0, 0, 0, 0, 0xC0})},
        {53, bytesOf({1, 2, 3, 4, 5, 6, 7, 8})},
        {61, "y"},
        {62, bytesOf({255})},
        {63, bytesOf({0x7F})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(image.substr(c.offset, c.bytes.size()), c.bytes) << "offset " << c.offset;
    EXPECT_EQ(decodeRecord(image), sampleRecord());
}

TEST(Record, AnyFiniteImageSurvivesDecodeAndEncode) {
    // Bytes 0..63: every number field holds a finite value.
    std::string image;
    // Gives 1, 4, 7 and so on up to 63 x 3 + 1 = 190, so no two bytes are equal. A NaN or infinity
    // must not arise here, since decoding would turn it into zero and the image would not survive.
    for (int i = 0; i < 64; ++i) image += static_cast<char>(i * 3 + 1);
    EXPECT_EQ(encodeRecord(decodeRecord(image)), image);
}

// The payee has a fixed 25 bytes, 19 to 43. A longer text is cut there, because byte 44 already
// belongs to the main kind.
TEST(Record, PayeeIsBlankPaddedAndCutToItsWidth) {
    record r;
    r.payee = "ABC";
    EXPECT_EQ(encodeRecord(r).substr(19, 25), "ABC" + std::string(22, ' '));
    r.payee = std::string(30, 'x');
    const std::string image = encodeRecord(r);
    EXPECT_EQ(image.substr(19, 25), std::string(25, 'x'));
    EXPECT_EQ(image[44], '\0');  // the split kind is not overrun
}

// An image that ends early, as at the end of a truncated file, is treated as if zero bytes
// followed. Three bytes fill kind, month and day, and the rest reads as zero.
TEST(Record, ShortImagesReadAsZeroFilled) {
    EXPECT_EQ(decodeRecord(""), record{});
    record r = decodeRecord(bytesOf({'D', 3, 4}));
    EXPECT_EQ(r.kind, 'D');
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 4);
    EXPECT_EQ(r.year, 0);
    EXPECT_EQ(r.amount, 0.0);
    // A longer text is cut at 64 bytes.
    EXPECT_EQ(decodeRecord(encodeRecord(sampleRecord()) + "tail"), sampleRecord());
}

TEST(Record, NonFiniteNumbersReadAsZero) {
    // All bits set is a NaN in the floating-point fields, which must read as zero. In byte fields
    // the same bits are ordinary values, so 255 is kept.
    const std::string full(64, '\xFF');
    const record r = decodeRecord(full);
    EXPECT_EQ(r.checkNumber, 0.0f);
    EXPECT_EQ(r.amount, 0.0);
    EXPECT_EQ(r.quantity, 0.0);
    EXPECT_EQ(r.kind, '\xFF');
    EXPECT_EQ(r.month, 255);
    EXPECT_EQ(r.subAccount, 255);

    struct Case {
        const char* what;
        double value;
    };
    // Infinities have other bit patterns than the NaN above, so they are tried separately in each
    // of the three number fields.
    const Case cases[] = {
        {"+inf", std::numeric_limits<double>::infinity()},
        {"-inf", -std::numeric_limits<double>::infinity()},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& c : cases) {
        std::string image(64, '\0');
        putDouble(image, offset::amount, c.value);
        putDouble(image, offset::quantity, c.value);
        putSingle(image, offset::checkNumber, static_cast<float>(c.value));
        const record d = decodeRecord(image);
        EXPECT_EQ(d.amount, 0.0) << c.what;
        EXPECT_EQ(d.quantity, 0.0) << c.what;
        EXPECT_EQ(d.checkNumber, 0.0f) << c.what;
    }
}

// Values outside -32768 to 32767 stop at the limit. Plain truncation would store 99999 as -31073,
// turning a large count negative. The low byte comes first: 300 is 0x012C and is stored as 2C 01.
TEST(Record, Integer16IsSignedAndClamped) {
    std::string image(64, '\0');
    struct Case {
        int value, stored;
        std::string bytes;
    };
    const Case cases[] = {
        {-5, -5, bytesOf({0xFB, 0xFF})},
        {300, 300, bytesOf({0x2C, 0x01})},
        {99999, 32767, bytesOf({0xFF, 0x7F})},
        {-99999, -32768, bytesOf({0x00, 0x80})},
    };
    for (const auto& c : cases) {
        putInteger16(image, 2, c.value);
        EXPECT_EQ(image.substr(2, 2), c.bytes) << c.value;
        EXPECT_EQ(getInteger16(image, 2), c.stored) << c.value;
    }
}

TEST(Record, BlankRecordClearsTheEntryFieldsOnly) {
    resetProgramState();
    dataFiles.workRecord = sampleRecord();
    blankRecord();
    // The expectation starts from the full sample and changes the cleared fields alone. Kind, main
    // kind, quantity, sub-account, print mark and the unused bytes must therefore come through
    // untouched.
    record expected = sampleRecord();
    expected.month = expected.day = expected.year = 0;
    expected.markA = expected.markB = 'N';
    expected.amount = 0;
    expected.groupNumber = 0;
    expected.checkNumber = 0;
    expected.payee = std::string(25, ' ');
    EXPECT_EQ(dataFiles.workRecord, expected);
    resetProgramState();
}

TEST(Record, SaveAreaKeepsAllOfTheWorkingRecord) {
    resetProgramState();
    dataFiles.workRecord = sampleRecord();
    saveWorkRecord();
    // Emptied between saving and restoring; without this the test would pass even if restoring did
    // nothing.
    dataFiles.workRecord = record{};
    restoreWorkRecord();
    EXPECT_EQ(dataFiles.workRecord, sampleRecord());
    resetProgramState();
}

}  // namespace
}  // namespace qv
