// The 64-byte data record of every data file, its byte image, and the
// working record through which every read and write of a data file goes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

constexpr int kRecordLength = 64;
constexpr int kPayeeLength = 25;
// Records 1 and 2 of a data file are reserved; its records begin at 3.
constexpr int kFirstDataRecord = 3;

// The largest values a record holds: an amount (negative only for an
// opening balance, kind "O", down to minus the same), a share quantity of
// the investment file, a check number.
constexpr double kAmountLimit = 9999999.99;
constexpr double kQuantityLimit = 9999999.999;
constexpr double kCheckNumberLimit = 999999;

// Field offsets of the byte image.
namespace offset {
constexpr int kind = 0, month = 1, day = 2, year = 3, markA = 4, markB = 5, checkNumber = 6,
              groupNumber = 10, amount = 11, payee = 19, mainKind = 44, quantity = 45,
              unused53 = 53, printMark = 61, subAccount = 62, unused63 = 63;
}

// One data record. A value-initialised record is the record of 64 zero
// bytes, which is also what a read beyond the end of a file gives.
struct record {
    char kind = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;          // two digits; 19 + year when shown
    char markA = 0;
    char markB = 0;
    float checkNumber = 0;
    std::uint8_t groupNumber = 0;   // purchase group, or investment account
    double amount = 0;
    std::string payee = std::string(kPayeeLength, '\0');  // blank-padded on write
    char mainKind = 0;              // split records: kind of the main record
    double quantity = 0;
    std::array<char, 8> unused53{};
    char printMark = 0;
    std::uint8_t subAccount = 0;
    char unused63 = 0;

    bool operator==(const record&) const = default;
};

// The byte image: numbers little-endian IEEE, text blank-padded to its width.
std::string encodeRecord(const record& r);
// The same into a string the caller keeps, so that a loop allocates nothing.
void encodeRecord(const record& r, std::string& image);
// Missing bytes of a short image read as zero, bytes past 64 are ignored, and
// a non-finite number is taken as 0.
record decodeRecord(std::string_view bytes);
void decodeRecord(std::string_view bytes, record& into);

// Little-endian IEEE pieces of the image, shared with the start record and
// the sample-data tool.
void putSingle(std::string& image, int at, float value);
void putDouble(std::string& image, int at, double value);
float getSingle(std::string_view image, int at);   // 0 when not finite
double getDouble(std::string_view image, int at);  // 0 when not finite
// The numbers as stored, infinities and NaN included, for a check of what
// a file holds.
float storedSingle(std::string_view image, int at);
double storedDouble(std::string_view image, int at);
void putInteger16(std::string& image, int at, int value);  // clamped to 16 bits
int getInteger16(std::string_view image, int at);

// Clears the working record for a new entry; the kind, the split kind,
// quantity, print mark, sub-account and unused bytes keep their values.
void blankRecord();
// The record a move leaves in its source: kind "Z" and the fields that
// blankRecord clears, the rest as it was. A deleted record stays the same.
void markDeleted(record& r);

// Copies the working record to the save area and back.
void saveWorkRecord();
void restoreWorkRecord();

}  // namespace qv
