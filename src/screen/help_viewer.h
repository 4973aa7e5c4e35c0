// The help viewer: the pages of QUORVALE.HLP that belong to the current
// screen, shown over it with F1.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The help file holds fixed records of this size, page n at (n - 1) x size.
constexpr std::size_t kHelpRecordSize = 1452;
// A page is a screen image of 2000 cells, of which the first 23 lines of 78
// are shown (rows 2-24, columns 2-79).
constexpr std::size_t kHelpCells = 2000;
constexpr int kHelpLines = 23;
constexpr int kHelpLineWidth = 78;

struct HelpImage {
    std::array<unsigned char, kHelpCells> characters{};
    std::array<unsigned char, kHelpCells> attributes{};
};

// Decodes a run-length-coded page record, one stream for the 2000 character
// bytes and then the 2000 attribute bytes: a byte other than 255 stands for
// itself; 255 + n (n > 0) repeats the previous byte n more times; 255 + 0 is
// one byte 255. Each pass stops after 2000 bytes; a record that runs out
// first leaves the rest of the image 0.
HelpImage decodeHelpPage(std::string_view record);

// Page numbers of a help-page list ("464748" -> 46, 47, 48) followed by the
// general pages 49, 50 and 51.
std::vector<int> helpPageNumbers(const std::string& helpPages);

// Shows the pages of helpPages and the general pages; returns on Esc or when
// the help file cannot be opened. The screen comes back as it was.
void ShowHelpPages();

// Installs ShowHelpPages as the F1 pop-up of the form engine.
void installHelpViewer();

}  // namespace qv
