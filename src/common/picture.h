// Picture formatting: numbers and texts laid out through a format text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// A value for a picture: a number (single or double precision, which picks
// the exponent letter E or D) or a text (CP437 bytes).
struct PictureValue {
    std::variant<double, std::string> value;
    bool single = false;
    PictureValue(double v) : value(v) {}
    PictureValue(int v) : value(static_cast<double>(v)) {}
    PictureValue(long v) : value(static_cast<double>(v)) {}
    PictureValue(float v) : value(static_cast<double>(v)), single(true) {}
    PictureValue(std::string v) : value(std::move(v)) {}
    PictureValue(const char* v) : value(std::string(v)) {}
};

// The text that the picture makes of the values ("#", ".", "^^^^", "!",
// "\...\", "&" fields; other characters literal; a "%" before a number that
// does not fit). Output ends before the first field that has no value; the
// picture restarts from its beginning when values remain.
std::string formatPicture(std::string_view picture, const std::vector<PictureValue>& values);
// The same appended to out, for a caller that writes many lines.
void appendPicture(std::string& out, std::string_view picture, std::span<const PictureValue> values);

}  // namespace qv
