/*
 * Shows run-length-coded help pages over the current screen and lets the user leaf through them.
 * ShowHelpPages saves the screen, turns the toolkit's page list into numbers and opens the help
 * file, then waits for keys until Esc. Each page goes from the file into the record buffer of
 * HelpFile, through decodeHelpPage into a HelpImage, and from there cell by cell inside the frame.
 * The frame is drawn once, before the first page. Every way out closes the file and restores
 * screen slot 1.
 */
#include "screen/help_viewer.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/glyphs.h"
#include "screen/form_engine.h"
#include "screen/messages.h"
#include "screen/toolkit.h"

namespace qv {

namespace {

constexpr int kLocationOpen = 3701;
constexpr int kLocationRead = 3702;
constexpr const char* kHelpFileName = "QUORVALE.HLP";
// Two digits a page, since helpPageNumbers cuts the joined list into pairs.
constexpr const char* kGeneralPages = "495051";

constexpr unsigned char kRunMark = 255;
constexpr unsigned char kPgUpKey = 73;  // scan code of PgUp, or a typed "I"
constexpr unsigned char kPgDnKey = 81;  // scan code of PgDn, or a typed "Q"
constexpr unsigned char kEscKey = 27;

void drawViewerFrame() {
    const std::string left = platform::cp437("▐");
    const std::string right = platform::cp437("▌");
    for (int row = 1; row <= platform::kRows; ++row) {
        PutText(left, row, 1, 6, 7);
        PutText(right, row, platform::kColumns, 6, 7);
    }
    // 35 + 17 + 26 cells make 78, which fills columns 2 to 79 between the two side bars.
    PutText(platform::cp437Run("▀", 35) + platform::cp437("▌  Quorvale 7    ") + platform::cp437Run("▀", 26), 1, 2, 6, 7);
    PutText(platform::cp437Run("▄", 78), 25, 2, 6, 7);
}

// The help file with what the viewer needs to read it without leaving its
// buffer.
struct HelpFile {
    platform::File file;
    long long length = 0;
    // Starts as zeros, so if the first page cannot be read it decodes to an image of zeros.
    std::string record = std::string(kHelpRecordSize, '\0');
};

// Reads page n over the record buffer. Only the bytes the file really holds
// are taken: a short read or a page beyond the end leaves the rest of the
// buffer as the previous page left it.
void readPage(HelpFile& help, int page) {
    if (page < 1) return;
    // Page 46 starts at 45 x 1452 = 65340.
    const long long offset = static_cast<long long>(page - 1) * static_cast<long long>(kHelpRecordSize);
    if (offset >= help.length) return;
    std::string bytes;
    if (int error = platform::readRecord(help.file, page, bytes); error != 0) {
        ReportError(error, kLocationRead);
        return;
    }
    // With a file of 66000 bytes, page 46 has only 660 bytes left, so 660 are copied. The second
    // bound keeps the copy within what the read returned.
    const std::size_t available = static_cast<std::size_t>(std::min<long long>(help.length - offset, kHelpRecordSize));
    std::copy_n(bytes.begin(), std::min(available, bytes.size()), help.record.begin());
}

// position counts from 1 within the page list and is what the footer shows; page is the record
// number in the file.
void showPage(HelpFile& help, int page, std::size_t position, std::size_t count) {
    readPage(help, page);
    const HelpImage image = decodeHelpPage(help.record);
    for (int line = 0; line < kHelpLines; ++line) {
        for (int column = 0; column < kHelpLineWidth; ++column) {
            // Image lines are 78 cells apart, not 80, so the 23 lines use the first 1794 of the
            // 2000 cells.
            const std::size_t cell = static_cast<std::size_t>(line * kHelpLineWidth + column);
            const std::string ch(1, static_cast<char>(image.characters[cell]));
            PutTextRaw(ch, line + 2, column + 2, image.attributes[cell]);
        }
    }
    // Comes before the two footer texts, which bring their own colours.
    PaintArea(1, 1, platform::kRows, platform::kColumns, 6, 7);
    PutText("Page" + numberText(static_cast<long>(position)) + " of" + numberText(static_cast<long>(count)), 25, 3,
            3, 4);
    PutText(position < count ? "Press PgDn for more or Esc to Quit" : "Press PgUp to go back, Esc to Quit", 25, 47,
            3, 4);
}

}  // namespace

// The read position and the previous byte live outside the loop over the two halves. The
// attributes therefore go on where the characters stopped, and may even begin with a run that
// repeats the last character byte.
HelpImage decodeHelpPage(std::string_view record) {
    HelpImage image;
    std::size_t in = 0;
    unsigned char previous = 0;
    for (auto* pass : {&image.characters, &image.attributes}) {
        std::size_t out = 0;
        // Has no bound check of its own: each call must first make sure that out is below
        // kHelpCells.
        auto put = [&](unsigned char b) { (*pass)[out++] = b; };
        while (out < kHelpCells && in < record.size()) {
            const unsigned char b = static_cast<unsigned char>(record[in++]);
            if (b != kRunMark) {
                put(b);
                previous = b;
                continue;
            }
            if (in >= record.size()) break;  // a mark with no count after it
            const unsigned char n = static_cast<unsigned char>(record[in++]);
            // A literal 255 does not become the previous byte: 65, 255, 0, 255, 2 gives 65, 255,
            // 65, 65.
            if (n == 0) {
                put(kRunMark);
                continue;
            }
            // 65, 255, 3 gives four bytes of 65 in all. A run that reaches cell 2000 is cut there,
            // and its rest does not spill into the attributes.
            for (unsigned k = 0; k < n && out < kHelpCells; ++k) put(previous);
        }
    }
    return image;
}

// helpPages must hold whole pairs, because an odd digit would shift the general pages too. An
// empty list still gives three pages, so the result always has a first entry.
std::vector<int> helpPageNumbers(const std::string& helpPages) {
    const std::string list = helpPages + kGeneralPages;
    std::vector<int> pages;
    for (std::size_t i = 0; i < list.size(); i += 2)
        pages.push_back(static_cast<int>(nearestInteger(numericValue(list.substr(i, 2)))));
    return pages;
}

void ShowHelpPages() {
    SaveScreen(1);
    HideCursor(1, 1);
    ClearScreen();
    drawViewerFrame();

    const std::vector<int> pages = helpPageNumbers(toolkit.helpPages);
    HelpFile help;
    const std::string path = settings.systemPath + kHelpFileName;
    // A file far larger than any help file is none.
    if (!platform::fileExists(path) ||
        platform::openFile(help.file, path, platform::OpenMode::Random, static_cast<int>(kHelpRecordSize)) != 0 ||
        platform::fileLength(help.file, help.length) != 0 || help.length > platform::kSmallFileLimit) {
        // Also needed when the open worked but the length check failed.
        platform::closeFile(help.file);
        // The message box saves and restores slot 0, so the picture kept in slot 1 is still there
        // for the next line.
        ReportError(platform::kHelpFileMissing, kLocationOpen);
        RestoreScreen(1);
        return;
    }

    std::size_t p = 1;
    showPage(help, pages[p - 1], p, pages.size());
    for (;;) {
        const std::string key = WaitKey();
        // Needs a key of at least one byte.
        const unsigned char last = static_cast<unsigned char>(key.back());
        if (last == kPgUpKey) {
            if (p > 1) {
                --p;
                showPage(help, pages[p - 1], p, pages.size());
            } else {
                // Paging does not wrap round: the first page answers PgUp with this tone, the last
                // page answers PgDn with a higher one.
                Tone(1000, 1);
            }
        } else if (last == kPgDnKey) {
            if (p < pages.size()) {
                ++p;
                showPage(help, pages[p - 1], p, pages.size());
            } else {
                Tone(2000, 1);
            }
        } else if (last == kEscKey) {
            break;
        }
    }
    platform::closeFile(help.file);
    RestoreScreen(1);
}

void installHelpViewer() { formPopups().help = ShowHelpPages; }

}  // namespace qv
