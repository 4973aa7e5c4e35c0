/*
 * Checks help pages from coding to display: the decoder turns a record into a character pass and
 * an attribute pass, the compiler turns page source text into such records, and the viewer shows
 * them on an in-memory screen. Decoder cases feed hand-made byte streams, while the compiler cases
 * send source through parseSource and buildHelpFile, decoding the result where it is meant to
 * succeed. The viewer tests use a fixture that compiles a small help file, writes it to disk and
 * plays a script of keys. When the keys run out the console throws, which leaves the viewer's last
 * page on the screen to be examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/settings.h"
#include "mkhelp_compiler.h"
#include "platform/console.h"
#include "platform/glyphs.h"
#include "platform/memory_backend.h"
#include "screen/form_engine.h"
#include "screen/help_viewer.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::screenBuffer;
using platform::screenText;

// Taking int values lets a case list 255 or 0 without a cast. Zero bytes survive because the
// string grows by push_back and never passes through a C string.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Precondition: n is at most the size of the pass, since the end iterator is computed without a
// check.
std::string firstCharacters(const HelpImage& image, std::size_t n) {
    return std::string(image.characters.begin(), image.characters.begin() + static_cast<std::ptrdiff_t>(n));
}
std::string firstAttributes(const HelpImage& image, std::size_t n) {
    return std::string(image.attributes.begin(), image.attributes.begin() + static_cast<std::ptrdiff_t>(n));
}

// --- decoding ---

TEST(HelpDecoder, RunsLiteralMarksAndShortRecords) {
    struct Case {
        const char* what;
        std::string record;
        std::string characters;  // expected start of the character pass
        std::size_t filled;      // characters decoded before the zero rest
    };
    // The first case traced: 'A' is stored, 255 3 adds three more, 'B' follows, so five cells are
    // filled. In the second, 255 0 stores a literal 255, yet the next run still repeats 'B', the
    // byte before it.
    const Case cases[] = {
        {"a run repeats the previous byte n more times", bytes({'A', 255, 3, 'B'}), "AAAAB", 5},
        {"255 + 0 is a literal 255 that leaves the previous byte", bytes({'B', 255, 0, 255, 2}),
         bytes({'B', 255, 'B', 'B'}), 4},
        {"a run at the very start repeats byte 0", bytes({255, 2, 'C'}), bytes({0, 0, 'C'}), 3},
        {"a mark with no count ends the stream", bytes({'D', 255}), "D", 1},
        {"an empty record decodes to nothing", "", "", 0},
    };
    for (const Case& c : cases) {
        const HelpImage image = decodeHelpPage(c.record);
        EXPECT_EQ(firstCharacters(image, c.characters.size()), c.characters) << c.what;
        // Cells that the stream never reached have to be zero, not blanks; the viewer tests
        // further down rely on the same rule for short files.
        EXPECT_TRUE(std::all_of(image.characters.begin() + static_cast<std::ptrdiff_t>(c.filled),
                                image.characters.end(), [](unsigned char b) { return b == 0; }))
            << c.what;
        // None of these streams fills the character pass, so decoding never gets to the attributes
        // and they stay zero.
        EXPECT_TRUE(std::all_of(image.attributes.begin(), image.attributes.end(),
                                [](unsigned char b) { return b == 0; }))
            << c.what;
    }
}

TEST(HelpDecoder, EachPassStopsAtTwoThousandBytes) {
    // "X" and eight runs of 255 would give 2041 characters: the run is cut
    // at 2000 and the next byte starts the attribute pass.
    std::string record = "X";
    // After 'X' and seven full runs 1 + 7 * 255 = 1786 cells are filled, so the eighth run
    // supplies 214 of its 255 and the rest is dropped.
    for (int i = 0; i < 8; ++i) record += bytes({255, 255});
    // Had the cut run spilled over, the attributes would begin with 'X'. As it is, 0x1F and its
    // run of 4 give five cells, 0x70 the sixth, and the 'Z' filler takes over from the seventh.
    record += bytes({0x1F, 255, 4, 0x70});
    // The attribute pass needs 1994 more bytes after the six above; the surplus checks that
    // decoding stops when both passes are full.
    record += std::string(3000, 'Z');  // more than both passes need
    const HelpImage image = decodeHelpPage(record);
    EXPECT_TRUE(std::all_of(image.characters.begin(), image.characters.end(), [](unsigned char b) { return b == 'X'; }));
    EXPECT_EQ(firstAttributes(image, 7), bytes({0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x70, 'Z'}));
    EXPECT_EQ(image.attributes.back(), 'Z');
}

// The list is read two digits at a time, so "464748" is three pages. A pair of blanks counts as
// page 0 and is not skipped, while an empty list leaves just the general pages 49 to 51.
TEST(HelpDecoder, PageListAppendsTheGeneralPages) {
    EXPECT_EQ(helpPageNumbers("06"), (std::vector<int>{6, 49, 50, 51}));
    EXPECT_EQ(helpPageNumbers("464748"), (std::vector<int>{46, 47, 48, 49, 50, 51}));
    EXPECT_EQ(helpPageNumbers(""), (std::vector<int>{49, 50, 51}));
    EXPECT_EQ(helpPageNumbers("  "), (std::vector<int>{0, 49, 50, 51}));
}

// --- the compiler ---

TEST(HelpCompiler, PassCodingRoundTripsAnyBytes) {
    // The fixed seed makes the sequence the same in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Byte mixes rich in runs and in 255, the byte that needs escaping.
    const std::vector<std::vector<int>> alphabets = {{' ', 'a'}, {255, ' '}, {255}, {0, 255, 'x', 'y'}};
    for (const auto& alphabet : alphabets) {
        for (int trial = 0; trial < 20; ++trial) {
            std::string characters(kHelpCells, ' '), attributes(kHelpCells, ' ');
            for (auto* s : {&characters, &attributes}) {
                std::size_t i = 0;
                while (i < kHelpCells) {
                    const char b = static_cast<char>(alphabet[random() % alphabet.size()]);
                    // Lengths go from 1 to 300 because a count is one byte: a run of 300 is the
                    // byte itself and 299 repeats, which a single mark of at most 255 cannot hold.
                    const std::size_t run = 1 + random() % 300;
                    for (std::size_t k = 0; k < run && i < kHelpCells; ++k) (*s)[i++] = b;
                }
            }
            // The two coded passes are joined without a separator. The decoder moves on to the
            // attributes when the characters are full, so a pass coded to the wrong length would
            // shift the second one and fail here too.
            const HelpImage image = decodeHelpPage(mkhelp::encodePass(characters) + mkhelp::encodePass(attributes));
            ASSERT_EQ(firstCharacters(image, kHelpCells), characters) << "alphabet size " << alphabet.size();
            ASSERT_EQ(firstAttributes(image, kHelpCells), attributes) << "alphabet size " << alphabet.size();
        }
    }
}

TEST(HelpCompiler, HelpFileRoundTripsThroughTheDecoder) {
    const std::string full(78, 'W');
    // The source mixes what a parser can trip over: a comment, CR LF on one line and LF on others,
    // characters of several UTF-8 bytes, blank lines inside and at the end of a page, and page 3
    // given before page 1.
    const std::string source = "# comment before the pages\n\n@page 3\r\n" + std::string(" Title ─ ▐ é") +
                               "\n\n  indented\n" + full + "\n\n\n@page 1\nfirst\n";
    std::vector<mkhelp::PageSource> pages;
    std::string error, file;
    ASSERT_TRUE(mkhelp::parseSource(source, "round.txt", pages, error)) << error;
    ASSERT_TRUE(mkhelp::buildHelpFile(pages, file, error)) << error;
    // The file is sized by the highest page number, not by the two pages given, because page n is
    // found at (n - 1) * kHelpRecordSize.
    ASSERT_EQ(file.size(), 3 * kHelpRecordSize);

    const HelpImage page3 = decodeHelpPage(std::string_view(file).substr(2 * kHelpRecordSize, kHelpRecordSize));
    const std::string shown = firstCharacters(page3, kHelpCells);
    // Lines are laid out 78 cells apart with no line ends, so line index 2 starts at cell 156. The
    // blank line at index 1 keeps its row, and the blank lines at the end of the page add nothing
    // visible.
    std::string expected(kHelpCells, ' ');
    // The title is 17 bytes of UTF-8 but 12 cells once converted; without the conversion the text
    // after the first box character would be out of column.
    expected.replace(0, 12, platform::cp437(" Title ─ ▐ é"));
    expected.replace(2 * 78, 10, "  indented");
    expected.replace(3 * 78, 78, full);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(std::all_of(page3.attributes.begin(), page3.attributes.end(),
                            [](unsigned char b) { return b == mkhelp::kPageAttribute; }));

    // Page 2 has no source and is blank; page 1 is there.
    const HelpImage page2 = decodeHelpPage(std::string_view(file).substr(kHelpRecordSize, kHelpRecordSize));
    EXPECT_EQ(firstCharacters(page2, kHelpCells), std::string(kHelpCells, ' '));
    // The whole file can be passed for page 1, since decoding ends once both passes of the first
    // record are full.
    EXPECT_EQ(firstCharacters(decodeHelpPage(file), 6), "first ");
}

TEST(HelpCompiler, RefusesBadSourcesNamingThePage) {
    // One line over the limit: the dense page in the next test has 23 lines and is accepted by the
    // parser.
    const std::string lines24 = [] {
        std::string s = "@page 12\n";
        for (int i = 0; i < 24; ++i) s += "line\n";
        return s;
    }();
    struct Case {
        const char* what;
        std::string source;
        std::string mentions;
    };
    // Faults inside a page are reported by page number, faults in the page lines themselves or
    // before them by file name and line. "\xC3" opens a two-byte UTF-8 sequence that the line end
    // breaks off.
    const Case cases[] = {
        {"24 lines", lines24, "page 12 has 24 lines"},
        {"a line of 79 characters", "@page 7\n" + std::string(79, 'x') + "\n", "page 7 has a line of 79"},
        {"a tab", "@page 8\na\tb\n", "page 8 has a tab"},
        {"a character code page 437 lacks", "@page 9\n5 €\n", "page 9 has a character"},
        {"malformed UTF-8", "@page 9\n\xC3\n", "page 9 has text that is not UTF-8"},
        {"a page number out of range", "@page 100\n", "test.txt:1: a page line"},
        {"a page line without a number", "@page\n", "test.txt:1: a page line"},
        {"text before the first page", "stray\n@page 1\n", "test.txt:1: text before"},
    };
    for (const Case& c : cases) {
        std::vector<mkhelp::PageSource> pages;
        std::string error;
        EXPECT_FALSE(mkhelp::parseSource(c.source, "test.txt", pages, error)) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
}

TEST(HelpCompiler, RefusesPagesTooLongWhenCodedAndDuplicates) {
    // Alternating characters have no runs: 23 full lines code to far more
    // than a record holds.
    std::string dense = "@page 5\n";
    // 23 lines of 78 are 1794 characters with no two neighbours alike, so the coding saves
    // nothing. The size is within the limits of the parser, which is why the refusal has to come
    // from buildHelpFile.
    for (int i = 0; i < 23; ++i) {
        for (int k = 0; k < 78; ++k) dense += (k % 2 ? 'a' : 'b');
        dense += '\n';
    }
    std::vector<mkhelp::PageSource> pages;
    std::string error, file;
    ASSERT_TRUE(mkhelp::parseSource(dense, "dense.txt", pages, error)) << error;
    EXPECT_FALSE(mkhelp::buildHelpFile(pages, file, error));
    EXPECT_NE(error.find("dense.txt:1: page 5 codes to"), std::string::npos) << error;

    // parseSource appends to the vector, so the dense page must go before the next part; otherwise
    // its error would come up again in place of the duplicate.
    pages.clear();
    ASSERT_TRUE(mkhelp::parseSource("@page 4\na\n", "one.txt", pages, error));
    // Both sources parse, because a page number is compared with those of other files only when
    // the help file is built. The message names the second definition first, then the one it
    // clashes with.
    ASSERT_TRUE(mkhelp::parseSource("@page 4\nb\n", "two.txt", pages, error));
    EXPECT_FALSE(mkhelp::buildHelpFile(pages, file, error));
    EXPECT_NE(error.find("two.txt:1: page 4 is already defined at one.txt:1"), std::string::npos) << error;
}

TEST(HelpCompiler, EveryPageThatAScreenNamesIsWritten) {
    std::vector<mkhelp::PageSource> pages;
    std::string error;
    // Two levels up from the test data directory: root/tests/data leads to root/help.
    for (const auto& entry : fs::directory_iterator(fs::path(QV_TEST_DATA).parent_path().parent_path() / "help")) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(mkhelp::parseSource(text, entry.path().filename().string(), pages, error)) << error;
    }
    std::string file;
    ASSERT_TRUE(mkhelp::buildHelpFile(pages, file, error)) << error;
    std::set<int> written;
    // A page of fewer than ten lines does not count as written, so a heading with a line or two
    // under it cannot satisfy the test.
    for (const auto& page : pages)
        if (page.lines.size() >= 10) written.insert(page.number);
    // helpPageNumbers adds 49, 50 and 51 to each list, so the general pages are held to the same
    // length.
    for (const char* list : {"464748", "06", "5213141516", "34", "6364", "313233", "404142", "5227282967", "26", "30"})
        for (int page : helpPageNumbers(list)) EXPECT_TRUE(written.count(page)) << "page " << page << " of " << list;
}

// --- the viewer ---

struct HelpViewerTest : test::ProgramFixture {
    // Kept in memory as well as on disk so that tests can cut it, alter it or write it elsewhere.
    std::string helpFile;

    void SetUp() override {
        test::ProgramFixture::SetUp();
        toolkit.frameShown = 1;
        // Pages 1 to 51: each says which page it is, so the screen shows
        // which record was read.
        std::vector<mkhelp::PageSource> pages;
        std::string error;
        // The file gets 51 records, because its size follows the highest page; the numbers not
        // listed here are blank pages.
        for (int n : {1, 6, 49, 50, 51}) {
            std::string source = "@page " + std::to_string(n) + "\n This is page " + std::to_string(n) + "\n";
            ASSERT_TRUE(mkhelp::parseSource(source, "pages.txt", pages, error)) << error;
        }
        ASSERT_TRUE(mkhelp::buildHelpFile(pages, helpFile, error)) << error;
        writeFile("QUORVALE.HLP", helpFile);
        // Something to come back to.
        PutText("the form underneath", 10, 20, 0, 1);
    }

    // Runs the viewer on the keys; true when it returned.
    bool view(const std::string& keys) {
        // The console outlives a call, so keys and tones of an earlier call have to be cleared or
        // they would count in this one.
        console->keys.clear();
        console->tones.clear();
        console->type(keys);
        // Running out of keys throws out of the viewer's wait, so false means that the viewer was
        // still open. Its screen is not put back in that case, and the tests read the page from
        // it.
        try {
            ShowHelpPages();
            return true;
        } catch (const platform::KeyScriptEnded&) {
            return false;
        }
    }
    // Page text begins at row 2, column 2, inside the frame; 20 columns are enough to tell the
    // pages apart.
    static std::string pageLine() { return screenText(2, 2, 20); }
    static std::string statusLine() { return screenText(25, 1, 80); }
};

TEST_F(HelpViewerTest, ShowsThePagesOfTheScreenThenTheGeneralOnes) {
    toolkit.helpPages = "06";
    ASSERT_FALSE(view(""));
    EXPECT_EQ(pageLine(), " This is page 6     ");
    EXPECT_EQ(screenText(25, 3, 11), "Page 1 of 4");
    EXPECT_EQ(screenText(25, 47, 34), "Press PgDn for more or Esc to Quit");

    // A new call starts again at the first page, so three PgDn go from 6 through 49 and 50 to 51.
    ASSERT_FALSE(view("<PgDn><PgDn><PgDn>"));
    EXPECT_EQ(pageLine(), " This is page 51    ");
    EXPECT_EQ(screenText(25, 3, 11), "Page 4 of 4");
    EXPECT_EQ(screenText(25, 47, 34), "Press PgUp to go back, Esc to Quit");
}

TEST_F(HelpViewerTest, PageKeysAndTheirTones) {
    struct Case {
        const char* keys;
        const char* line;
        std::vector<std::pair<int, double>> tones;
    };
    const Case cases[] = {
        {"<PgDn>", " This is page 49    ", {}},
        {"Q", " This is page 49    ", {}},
        {"q", " This is page 6     ", {}},
        {"<PgDn><PgUp>", " This is page 6     ", {}},
        {"<PgDn>I", " This is page 6     ", {}},
        {"<PgDn>i", " This is page 49    ", {}},
        {"<PgUp>", " This is page 6     ", {{1000, 1}}},
        {"<PgDn><PgDn><PgDn><PgDn>", " This is page 51    ", {{2000, 1}}},
        {"<F1><Down>x", " This is page 6     ", {}},
    };
    for (const Case& c : cases) {
        toolkit.helpPages = "06";
        ASSERT_FALSE(view(c.keys)) << c.keys;
        EXPECT_EQ(pageLine(), c.line) << c.keys;
        EXPECT_EQ(console->tones, c.tones) << c.keys;
    }
}

TEST_F(HelpViewerTest, FrameAndColours) {
    toolkit.helpPages = "";
    ASSERT_FALSE(view(""));
    const auto viewer = attributeOf(6, 7);
    const auto status = attributeOf(3, 4);
    // The parts add up to the 80 columns: 1 + 35 + 17 + 26 + 1. \xDF is the upper half block of
    // code page 437.
    EXPECT_EQ(screenText(1, 1, 80), platform::cp437("▐") + std::string(35, '\xDF') +
                                        platform::cp437("▌  Quorvale 7    ") + std::string(26, '\xDF') +
                                        platform::cp437("▌"));
    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(screenText(row, 1, 1), platform::cp437("▐")) << row;
        EXPECT_EQ(screenText(row, 80, 1), platform::cp437("▌")) << row;
    }
    // The lower half blocks fill columns 14 to 46, between "Page 1 of 3", which ends in column 13,
    // and the key hint that starts in column 47.
    EXPECT_EQ(screenText(25, 14, 33), std::string(33, '\xDC'));
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(screenBuffer().at(row, column).attr, viewer) << row << "," << column;
    EXPECT_EQ(screenBuffer().at(25, 3).attr, status);
    EXPECT_EQ(screenBuffer().at(25, 80).attr, status);
    EXPECT_EQ(screenBuffer().at(25, 20).attr, viewer);
}

TEST_F(HelpViewerTest, EscPutsTheScreenBackExactly) {
    toolkit.helpPages = "06";
    // A copy of the cells, attributes included, so a colour that was not restored would fail as
    // much as a wrong character.
    const auto before = screenBuffer().cells;
    ASSERT_TRUE(view("<PgDn><PgDn><Esc>"));
    EXPECT_TRUE(screenBuffer().cells == before);
}

TEST_F(HelpViewerTest, MissingHelpFileWarnsAndRestores) {
    settings.systemPath = "elsewhere/";
    toolkit.helpPages = "06";
    const auto before = screenBuffer().cells;
    // With no keys the warning is still waiting, so the call does not return and its text can be
    // read.
    ASSERT_FALSE(view(""));
    EXPECT_EQ(screenText(11, 28, 31), "Help file wasn't found.  Please");
    EXPECT_EQ(screenText(12, 28, 31), "check the configuration.       ");

    // The call above was broken off with the warning on the screen. Without putting the cells
    // back, the second call would save and restore the warning itself.
    screenBuffer().cells = before;
    ASSERT_TRUE(view("x"));  // the key that closes the warning
    EXPECT_TRUE(screenBuffer().cells == before);
}

TEST_F(HelpViewerTest, ReadsTheHelpFileOfTheSystemPath) {
    fs::create_directories("sys");
    std::string other = helpFile;
    // The start of the page has no repeated characters, so its coded bytes equal the text and
    // offset 10 is the 'a' of "page".
    other[5 * kHelpRecordSize + 10] = 'X';  // page 6, "This is page 6" -> "This is pXge 6"
    writeFile("sys/QUORVALE.HLP", other);
    settings.systemPath = "sys/";
    toolkit.helpPages = "06";
    // The unaltered file is still in the current directory, so the X can come only from the copy
    // under the system path.
    ASSERT_FALSE(view(""));
    EXPECT_EQ(pageLine(), " This is pXge 6     ");
}

TEST_F(HelpViewerTest, ShortEmptyAndOverrunFilesShowWhatTheBufferHolds) {
    struct Case {
        const char* what;
        std::string file;
        const char* pages;
        const char* keys;
        std::string line;
    };
    // A record on its own makes a file with page 1 and nothing beyond it.
    const std::string page1 = helpFile.substr(0, kHelpRecordSize);
    // Page 1 cut short: its stream ends inside the character pass.
    const std::string cut = page1.substr(0, 10);
    // A page that cannot be read leaves the buffer alone: after page 1 that shows page 1 again, at
    // the start it shows zeros. The cut file gives its ten characters " This is p" and then zeros.
    const Case cases[] = {
        {"a page beyond the end keeps the page read before", page1, "01", "<PgDn>", " This is page 1     "},
        {"the first page beyond the end shows an empty buffer", page1, "06", "", std::string(20, '\0')},
        {"an empty file", "", "06", "<PgDn><PgDn>", std::string(20, '\0')},
        {"a record cut short", cut, "01", "", std::string(" This is p") + std::string(10, '\0')},
        {"page 0 of a bad page list reads nothing", helpFile, "xx", "", std::string(20, '\0')},
    };
    for (const Case& c : cases) {
        writeFile("QUORVALE.HLP", c.file);
        toolkit.helpPages = c.pages;
        // The buffer starts empty at each call, or the second case would still show the page 1 of
        // the first.
        ASSERT_FALSE(view(c.keys)) << c.what;
        EXPECT_EQ(pageLine(), c.line) << c.what;
    }
}

TEST_F(HelpViewerTest, F1InAFormOpensTheViewerAndTheFormGoesOn) {
    installHelpViewer();
    toolkit.helpPages = "06";
    // Row 10, columns 5 to 9: five columns wide, which is why the reply is "ab" and three blanks.
    setSingleField(10, 5, 9);
    // F1, PgDn and Esc belong to the viewer. None of them may reach the field, which should
    // receive just "ab" and Enter after the viewer has closed.
    console->type("<F1><PgDn><Esc>ab<Enter>");
    int field = 1;
    EditForm(std::string(23, ' ').c_str(), field);
    EXPECT_EQ(reply(), "ab   ");
    EXPECT_EQ(screenText(10, 20, 19), "the form underneath");
}

}  // namespace
}  // namespace qv
