// Data and start records from outside: the record image codec, and the
// same bytes as a checking file with its account start file and as the
// investment file, opened and read record by record. The first input byte
// picks the sub-account (the start record); the rest is the file.
#include <cmath>
#include <cstring>
#include <string>

#include "data/data_files.h"
#include "data/record.h"
#include "fuzz_support.h"

namespace {

using namespace qv;

// Tells whether the float (width 4) or double (any other width) stored at byte `at` is neither
// infinite nor NaN, which IEEE 754 marks by an exponent of all ones: 1.0f has exponent 127 and
// passes, 0x7F800000 has 255 and fails. Nothing is bounds-checked, so the caller must know that
// the bytes are there.
bool finiteAt(std::string_view image, int at, int width) {
    if (width == 4) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, image.data() + at, 4);
        return ((bits >> 23) & 0xFF) != 0xFF;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, image.data() + at, 8);
    return ((bits >> 52) & 0x7FF) != 0x7FF;
}

// Takes bytes of any length; short or overlong input only has to reach a stable record after one
// decode and encode.
void checkCodec(std::string_view bytes) {
    const record r = decodeRecord(bytes);
    const std::string image = encodeRecord(r);
    fuzz::require(image.size() == kRecordLength, "an image is 64 bytes");
    fuzz::require(decodeRecord(image) == r, "a decoded record encodes to an image of the same record");
    // The size test must stay first, since it keeps finiteAt from reading past a short input.
    if (bytes.size() == kRecordLength && finiteAt(bytes, offset::checkNumber, 4) &&
        finiteAt(bytes, offset::amount, 8) && finiteAt(bytes, offset::quantity, 8))
        fuzz::require(image == bytes, "a whole image with finite numbers survives byte for byte");
}

void checkStartValues() {
    // A NaN balance fails here too, because every ordered comparison with NaN is false.
    fuzz::require(std::fabs(dataFiles.balance) <= 99999999.99, "balance bounded");
    fuzz::require(dataFiles.lastCheckNumber >= 0 && dataFiles.lastCheckNumber <= 999999.0f,
                  "last check number bounded");
    fuzz::require(dataFiles.balanceDate.size() == 8, "balance date 8 characters");
}

void readWholeFile(long expectedNext) {
    fuzz::require(dataFiles.nextRecord == expectedNext, "nextRecord is the file length / 64 + 1, at least 3");
    // The loop includes nextRecord itself, one past the last whole record, so a read there must
    // succeed as well; an empty file still reads record 3.
    for (long n = 3; n <= dataFiles.nextRecord; ++n) fuzz::require(readWorkRecord(n) == 0, "every record reads");
    fuzz::require(readWorkRecord(1) != 0 && readWorkRecord(2) != 0, "records 1 and 2 are refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int subAccount = data[0];
    const std::string_view bytes = fuzz::bytesOf(data + 1, size - 1);
    checkCodec(bytes);
    // With 128 bytes or more the call above never reaches the byte-for-byte comparison, so the
    // second 64 bytes are checked as a record of their own.
    if (bytes.size() >= 2 * kRecordLength) checkCodec(bytes.substr(kRecordLength, kRecordLength));

    fuzz::freshRun();
    fuzz::writeFile("7CHECK1.DAT", bytes);
    fuzz::writeFile("7INITC1.DAT", bytes);
    fuzz::writeFile("7INVEST.DAT", bytes);
    // For example, 191 bytes give 2 + 1 = 3, and 200 bytes give 3 + 1 = 4.
    const long expectedNext = std::max<long>(3, static_cast<long>(bytes.size() / kRecordLength) + 1);
    fuzz::run([&] {
        fuzz::require(openDataFile(1, subAccount), "a checking file opens");
        checkStartValues();
        readWholeFile(expectedNext);

        // The start values written back read as the same values.
        SetAccountNumberText(1);
        accessStartRecord(StartAccess::Read, true, subAccount);
        const double balance = dataFiles.balance;
        const float check = dataFiles.lastCheckNumber;
        const std::string date = dataFiles.balanceDate;
        const int warning = dataFiles.warningLevel;
        // Sub-account 0 is only read, never written back.
        if (subAccount >= 1) {
            accessStartRecord(StartAccess::Write, true, subAccount);
            accessStartRecord(StartAccess::Read, true, subAccount);
            fuzz::require(dataFiles.balance == balance && dataFiles.lastCheckNumber == check &&
                              dataFiles.balanceDate == date && dataFiles.warningLevel == warning,
                          "start values written and read back are the same");
        }

        fuzz::require(openDataFile(0, 0), "the investment file opens");
        readWholeFile(expectedNext);
    });
    return 0;
}
