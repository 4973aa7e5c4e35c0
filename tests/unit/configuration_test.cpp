#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/startup.h"
#include "common/error_traps.h"
#include "common/settings.h"
#include "data/data_files.h"
#include "frame/configuration.h"
#include "test_support.h"

namespace qv {
namespace {

const std::string kColours = "15\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n";
// In order: screen mode, date format, date order, currency, clock flag, item 6, insert mode,
// temporary data path, temporary system path, temporary account, money character and the two
// sibling numbers. Empty paths and account 0 mean that no temporaries are set.
const std::string kLine13 = "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n";

std::string configFile(const std::string& line1, const std::string& colours = kColours,
                       const std::string& line13 = kLine13) {
    return line1 + "\r\n" + colours + line13;
}

struct ConfigurationTest : test::ProgramFixture {
    // Passes the settings' own members, so what a test puts in them before the call is what the
    // program would hand over. The mode is an int so that tests can loop over modes.
    void configureWithProgramValues(int mode) {
        configure(static_cast<ConfigureMode>(mode), settings.printerDevice, settings.activeAccount, settings.activeSubAccount,
                  settings.siblingText);
    }
    // Whatever the file held, nothing read may be out of the range its users index by.
    static void expectUsableValues(const std::string& what) {
        SCOPED_TRACE(what);
        for (int i = 0; i <= 10; ++i) {
            EXPECT_GE(settings.colourTable[i], 0) << "colour " << i;
            EXPECT_LE(settings.colourTable[i], 31) << "colour " << i;
        }
        // Entry 11 has no line in the file, so nothing read may change it.
        EXPECT_EQ(settings.colourTable[11], 0);
        EXPECT_GE(settings.dateOrder, 0);
        EXPECT_LE(settings.dateOrder, 2);
        EXPECT_TRUE(settings.screenMode == "S" || settings.screenMode == "D" || settings.screenMode == "F")
            << settings.screenMode;
        EXPECT_GE(settings.activeAccount, 1);
        EXPECT_LE(settings.activeAccount, 16);
        EXPECT_GE(settings.activeSubAccount, 1);
        EXPECT_LE(settings.activeSubAccount, 255);
        EXPECT_TRUE(settings.insertMode == 0 || settings.insertMode == 1);
        EXPECT_GE(settings.moneyCharacter, 0);
        EXPECT_LE(settings.moneyCharacter, 255);
        // rfind with position 0 finds LPT only at the very start. Any text may follow, because an
        // unknown port is kept as read.
        EXPECT_TRUE(settings.printerDevice == "PRN" || settings.printerDevice.rfind("LPT", 0) == 0)
            << settings.printerDevice;
        // 258 is LPT and 255 characters more.
        EXPECT_LE(settings.printerDevice.size(), 258u);
        EXPECT_FALSE(settings.dateFormatText.empty());
        // A 0 in the file is replaced on reading, by 66 for the first and 55 for the second, so 0
        // can never come out.
        EXPECT_NE(settings.siblingFirstNumber, 0);
        EXPECT_NE(settings.siblingSecondNumber, 0);
        for (const std::string* text : {&settings.dataPath, &settings.systemPath, &settings.currency,
                                        &settings.clockFlag, &settings.siblingText, &settings.dateFormatText})
            EXPECT_LE(text->size(), 256u);
    }
};

// The colours count up, so a line read one place too early or late shows at once; 31 is the
// highest colour accepted. The file comes back byte for byte only because its temporaries are
// empty: quit would drop them otherwise.
TEST_F(ConfigurationTest, ReadsEveryItemAndWritesItBackUnchanged) {
    const std::string stored = configFile("\"/d/\",\"/s/\",\"3:\",4,9",
                                          "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n31\r\n",
                                          "\"S\",\"[DD/MM/YY]\",1,\"DM\",\"N\",\"Q\",0,\"\",\"\",0,156,-5,13\r\n");
    writeFile("CONFIG.QV7", stored);
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dataPath, "/d/");
    EXPECT_EQ(settings.systemPath, "/s/");
    EXPECT_EQ(settings.printerDevice, "LPT3:");
    EXPECT_EQ(settings.activeAccount, 4);
    EXPECT_EQ(settings.activeSubAccount, 9);
    const std::array<int, 12> colours{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 0};
    EXPECT_EQ(settings.colourTable, colours);
    EXPECT_EQ(settings.screenMode, "S");
    EXPECT_EQ(settings.dateFormatText, "[DD/MM/YY]");
    EXPECT_EQ(settings.dateOrder, 1);
    EXPECT_EQ(settings.currency, "DM");
    EXPECT_EQ(settings.clockFlag, "N");
    EXPECT_EQ(settings.siblingText, "Q");
    EXPECT_EQ(settings.insertMode, 0);
    EXPECT_EQ(settings.moneyCharacter, 156);
    EXPECT_EQ(settings.siblingFirstNumber, -5);
    EXPECT_EQ(settings.siblingSecondNumber, 13);
    // 3 after a file was read; the tests without a readable file expect 1.
    EXPECT_EQ(errors.errorLevel, 3);
    EXPECT_FALSE(dataFiles.files[1].isOpen());

    configureWithProgramValues(3);
    EXPECT_EQ(readFile("CONFIG.QV7"), stored);
    EXPECT_EQ(errors.errorLevel, 3);
}

TEST_F(ConfigurationTest, SetupModeWritesTheDocumentedLayout) {
    settings.dataPath = "/data/";
    settings.systemPath = "/prog/";
    configureWithProgramValues(2);
    EXPECT_EQ(readFile("CONFIG.QV7"),
              "\"/data/\",\"/prog/\",\"1:\",1,1\r\n" + kColours +
                  "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n");
}

// Reading puts LPT before the port, except that 1: becomes PRN. Writing goes back by the last two
// characters: LPT4: gives 4:, which is not in 1:2:3:, so 1: is written, while LPT:2 gives :2,
// which is in it and stays. An unusual port may therefore come back changed.
TEST_F(ConfigurationTest, PrinterPortToDeviceAndBack) {
    struct Case { std::string port, device, writtenPort; };
    const Case cases[] = {
        {"1:", "PRN", "1:"}, {"2:", "LPT2:", "2:"}, {"3:", "LPT3:", "3:"},
        // Any other port text follows "LPT"; written back, the device
        // name's last two characters are kept only when "1:2:3:" holds them.
        {"", "LPT", "1:"}, {"4:", "LPT4:", "1:"}, {":2", "LPT:2", ":2"}, {"LPT2:", "LPTLPT2:", "2:"},
        {"1", "LPT1", "1:"},
    };
    for (const auto& c : cases) {
        writeFile("CONFIG.QV7", configFile("\"\",\"\",\"" + c.port + "\",1,1"));
        // A device left from before, so that a read which did not set it would show in every case
        // but that of port 2:.
        settings.printerDevice = "LPT2:";
        configureWithProgramValues(0);
        EXPECT_EQ(settings.printerDevice, c.device) << c.port;
        configureWithProgramValues(3);
        // Two empty texts, a port of two characters and their commas make 11 characters.
        EXPECT_EQ(readFile("CONFIG.QV7").substr(0, 11), "\"\",\"\",\"" + c.writtenPort + "\",") << c.port;
    }
}

// The same rule from the device's side. COM2: ends in 2: and counts as port 2; PRN ends in RN,
// found nowhere, and gives 1:. A name shorter than two characters is looked up whole, so 2 stays 2
// and an empty name stays empty.
TEST_F(ConfigurationTest, WrittenPortComesFromTheDeviceName) {
    struct Case { std::string device, port; };
    const Case cases[] = {{"PRN", "1:"}, {"LPT1:", "1:"}, {"LPT2:", "2:"}, {"LPT3:", "3:"}, {"LPT", "1:"},
                          {"LPT4:", "1:"}, {"COM2:", "2:"}, {"LPT:3", ":3"}, {"2", "2"},
                          // No device name (a path change with no file): no port text.
                          {"", ""}};
    for (const auto& c : cases) {
        settings.printerDevice = c.device;
        configureWithProgramValues(2);
        const std::string text = readFile("CONFIG.QV7");
        // Cut before the account, since the port here has 0 to 2 characters and a fixed length
        // would not fit.
        EXPECT_EQ(text.substr(0, text.find(",1,")), "\"\",\"\",\"" + c.port + "\"") << c.device;
    }
}

// An empty date format brings its order with it: the 2 stored in the file is overruled by 0, or
// the text would say month first and the order something else. The substitutes are then written,
// so the next read finds complete values.
TEST_F(ConfigurationTest, SubstitutionsForEmptyDateFormatAndZeroItems) {
    writeFile("CONFIG.QV7",
              configFile("\"\",\"\",\"1:\",1,1", kColours, "\"F\",\"\",2,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,0,0\r\n"));
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dateFormatText, "[MM/DD/YY]");
    EXPECT_EQ(settings.dateOrder, 0);
    EXPECT_EQ(settings.siblingFirstNumber, 66);
    EXPECT_EQ(settings.siblingSecondNumber, 55);
    configureWithProgramValues(3);
    EXPECT_EQ(readFile("CONFIG.QV7"), configFile("\"\",\"\",\"1:\",1,1", kColours,
                                                 "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,66,55\r\n"));
}

// Each temporary counts for itself: the data path and account 5 override the stored ones, while
// the empty system path leaves /prog in force.
TEST_F(ConfigurationTest, TemporariesOverrideUntilQuit) {
    writeFile("CONFIG.QV7", configFile("\"C:\\DATA\\\",\"/prog\",\"1:\",2,1", kColours,
                                       "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"A:\\\",\"\",5,0,66,55\r\n"));
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dataPath, "A:/");
    EXPECT_EQ(settings.systemPath, "/prog/");
    EXPECT_EQ(settings.activeAccount, 5);

    configureWithProgramValues(3);  // quit drops the temporaries, keeps the stored defaults
    EXPECT_EQ(readFile("CONFIG.QV7"), configFile("\"C:\\DATA\\\",\"/prog\",\"1:\",2,1"));
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dataPath, "C:\\DATA/");
    EXPECT_EQ(settings.activeAccount, 2);
}

// A temporary other than 0 replaces the default first, and only then is the range 1 to 16 applied:
// default 3 with temporary -2 gives 1, not 3. The sub-account has no temporary; outside 1 to 255
// it becomes 1.
TEST_F(ConfigurationTest, ActiveAccountsFromDefaultsAndTemporaries) {
    struct Case { int defaultAccount, temporaryAccount, sub; int active, activeSub; };
    const Case cases[] = {
        {0, 0, 1, 1, 1},  {5, 0, 2, 5, 2},   {5, 7, 255, 7, 255}, {16, 0, 3, 16, 3},
        {17, 0, 0, 1, 1}, {-3, 0, 256, 1, 1}, {0, 99, -1, 1, 1},   {3, -2, 7, 1, 7},
    };
    for (const auto& c : cases) {
        writeFile("CONFIG.QV7", configFile("\"\",\"\",\"1:\"," + std::to_string(c.defaultAccount) + "," +
                                               std::to_string(c.sub),
                                           kColours,
                                           "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\"," +
                                               std::to_string(c.temporaryAccount) + ",0,66,55\r\n"));
        // 9 is expected in no case, so a value left over from before cannot pass.
        settings.activeAccount = 9;
        settings.activeSubAccount = 9;
        configureWithProgramValues(0);
        EXPECT_EQ(settings.activeAccount, c.active) << c.defaultAccount << "/" << c.temporaryAccount;
        EXPECT_EQ(settings.activeSubAccount, c.activeSub) << c.sub;
    }
}

TEST_F(ConfigurationTest, PathChangeAndQuitResetDisplaySettingsFromTheFile) {
    const std::string stored = configFile("\"/d/\",\"\",\"2:\",3,4", "0\r\n7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
                                          "\"D\",\"[YY/MM/DD]\",2,\"kr\",\"N\",\"X\",0,\"\",\"\",0,1,2,3\r\n");
    // Both modes read the file again before they write it: display settings and printer come from
    // the file, paths and account stay those in force. The file is stored anew for each pass
    // because the call rewrites it.
    for (int mode : {1, 3}) {
        writeFile("CONFIG.QV7", stored);
        settings.colourTable[0] = 14;
        settings.screenMode = "F";
        settings.activeSubAccount = 77;
        settings.activeAccount = 6;
        settings.dataPath = "/now/";
        settings.systemPath = "/sys/";
        settings.printerDevice = "PRN";
        configureWithProgramValues(mode);
        EXPECT_EQ(settings.colourTable[0], 0) << mode;
        EXPECT_EQ(settings.screenMode, "D") << mode;
        EXPECT_EQ(settings.dateOrder, 2) << mode;
        EXPECT_EQ(settings.activeSubAccount, 4) << mode;
        EXPECT_EQ(settings.printerDevice, "LPT2:") << mode;
        EXPECT_EQ(settings.activeAccount, 6) << "only start-up picks the account";
        EXPECT_EQ(settings.dataPath, "/now/") << "only start-up picks the paths";
    }
    // Mode 1 stores the paths and account in force as the temporaries.
    writeFile("CONFIG.QV7", stored);
    configureWithProgramValues(1);
    EXPECT_EQ(readFile("CONFIG.QV7"),
              configFile("\"/d/\",\"\",\"2:\",3,4", "0\r\n7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
                         "\"D\",\"[YY/MM/DD]\",2,\"kr\",\"N\",\"X\",0,\"/now/\",\"/sys/\",6,1,2,3\r\n"));
    // Clears the settings, so the paths and the account below can only have come from the
    // temporaries in the file.
    resetProgramState();
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dataPath, "/now/");
    EXPECT_EQ(settings.systemPath, "/sys/");
    EXPECT_EQ(settings.activeAccount, 6);
}

// Start-up empties a path left from before even when there is no file to read. A missing file is
// no error for the user: no tone sounds and none is created.
TEST_F(ConfigurationTest, MissingFileAtStartUpKeepsDefaultsSilently) {
    settings.dataPath = "/stale/";
    configureWithProgramValues(0);
    EXPECT_EQ(errors.errorLevel, 1);
    EXPECT_TRUE(console->tones.empty());
    EXPECT_EQ(settings.dataPath, "");
    EXPECT_EQ(settings.systemPath, "");
    EXPECT_EQ(settings.activeAccount, 1);
    EXPECT_EQ(settings.printerDevice, "PRN");
    EXPECT_EQ(settings.colourTable, Settings{}.colourTable);
    EXPECT_FALSE(std::filesystem::exists("CONFIG.QV7"));
}

TEST_F(ConfigurationTest, QuitWithoutFileCreatesItWithEmptyDefaults) {
    settings.dataPath = "/d/";
    settings.activeAccount = 4;
    settings.activeSubAccount = 2;
    settings.printerDevice = "LPT3:";
    configureWithProgramValues(3);
    EXPECT_EQ(readFile("CONFIG.QV7"), configFile("\"\",\"\",\"3:\",0,2"));
}

// Mode 1 with no file writes the printer device and item 6 that the caller
// hands over, and leaves them as they were.
TEST_F(ConfigurationTest, PathChangeWithoutFileKeepsPrinterAndItem6) {
    struct Case { std::string device, port; };
    for (const Case& c : {Case{"PRN", "1:"}, Case{"LPT3:", "3:"}}) {
        // The pass before has written a file, and this case needs none.
        std::filesystem::remove("CONFIG.QV7");
        settings.printerDevice = c.device;
        settings.siblingText = "N";
        settings.dataPath = "/new/";
        settings.activeAccount = 3;
        configureWithProgramValues(1);
        EXPECT_EQ(settings.printerDevice, c.device);
        EXPECT_EQ(settings.siblingText, "N");
        EXPECT_EQ(readFile("CONFIG.QV7"),
                  configFile("\"\",\"\",\"" + c.port + "\",0,1", kColours,
                             "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"/new/\",\"\",3,0,66,55\r\n"));
        resetProgramState();
        configureWithProgramValues(0);
        EXPECT_EQ(settings.printerDevice, c.device);
        EXPECT_EQ(settings.dataPath, "/new/");
    }
}

// A CONFIG.QV7 that cannot be read counts as missing: nothing is shown and
// nothing is emptied. A rewrite replaces it where it can (a FIFO) and
// fails without a word where it cannot (a directory).
TEST_F(ConfigurationTest, UnreadableFileCountsAsMissingSilently) {
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas fit because they capture nothing.
        void (*make)();
        bool replaced;  // by the rewrite of modes 1 and 3
    };
    const Case cases[] = {
        {"a directory",
         [] {
             std::filesystem::create_directory("CONFIG.QV7");
             // A file inside shows that the directory was neither emptied nor replaced.
             writeFile("CONFIG.QV7/keep", "x");
         },
         false},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("CONFIG.QV7", 0600), 0); }, true},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            // The pass before left its directory or the file written in place of the FIFO;
            // remove_all takes either.
            std::filesystem::remove_all("CONFIG.QV7");
            c.make();
            resetProgramState();
            console->tones.clear();
            settings.dataPath = "/now/";
            settings.systemPath = "/sys/";
            settings.printerDevice = "LPT3:";
            // Opening a FIFO to read normally waits for a writer, and there is none here: a read
            // that opened it that way would hang the test instead of failing it.
            configureWithProgramValues(mode);
            EXPECT_TRUE(console->tones.empty());
            EXPECT_FALSE(dataFiles.files[1].isOpen());
            // The device handed over survives in every mode; only the paths below are emptied at
            // start-up.
            EXPECT_EQ(settings.printerDevice, "LPT3:");
            EXPECT_EQ(settings.dataPath, mode == 0 ? "" : "/now/");
            EXPECT_EQ(settings.systemPath, mode == 0 ? "" : "/sys/");
            EXPECT_EQ(settings.activeAccount, 1);
            if (mode == 0) {
                EXPECT_EQ(errors.errorLevel, 1);
                continue;
            }
            if (c.replaced) {
                EXPECT_EQ(readFile("CONFIG.QV7").substr(0, 16), "\"\",\"\",\"3:\",0,1\r\n");
            } else {
                EXPECT_EQ(readFile("CONFIG.QV7/keep"), "x");
            }
        }
    }
}

// One final backslash becomes a slash, or a slash is added where there is none; backslashes
// further in and upper case stay. An empty path stays empty, as a lone slash would turn the
// current directory into the root.
TEST_F(ConfigurationTest, PathsGetTheProgramsFinalSlash) {
    struct Case { std::string stored, path; };
    const Case cases[] = {
        {"", ""},           {"data", "data/"},        {"data/", "data/"},  {"/Home/Me", "/Home/Me/"},
        {"A:\\", "A:/"},    {"C:\\DATA\\", "C:\\DATA/"}, {"\\", "/"},      {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(configPath(c.stored), c.path) << c.stored;
}

// Quotes and line ends would end an item or a line early, so they are dropped on writing. The
// comma may stay, because it stands between quotes.
TEST_F(ConfigurationTest, TextsThatWouldBreakTheFileAreCleaned) {
    settings.dataPath = "/a\"b,c/";
    settings.currency = "\"\r\n";
    configureWithProgramValues(2);
    resetProgramState();
    configureWithProgramValues(0);
    EXPECT_EQ(settings.dataPath, "/ab,c/");
    EXPECT_EQ(settings.currency, "");
    EXPECT_EQ(settings.siblingSecondNumber, 55);
    EXPECT_EQ(settings.screenMode, "F");
    EXPECT_EQ(settings.colourTable, Settings{}.colourTable) << "items stayed in place";
}

TEST_F(ConfigurationTest, DamagedFilesNeverBreakStartUp) {
    std::string garbage;
    // A fixed start value gives the same 4096 bytes on every run, so a failure can be repeated;
    // unsigned arithmetic wraps by definition.
    unsigned state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>(state >> 16);
    }
    const std::string huge = "99999999999999999999";
    struct Case {
        std::string name, bytes;
        // -1 where any usable colour will do, as ? stands for any path. An entry missing or out of
        // range gets the default 15, while a word such as blue reads as 0, which is a valid
        // colour.
        int colour0;          // entry 0 after reading
        std::string dataPath;
    };
    const Case cases[] = {
        {"empty file", "", 15, ""},
        {"line 1 only", "\"/d/\",\"\",\"2:\",3,2\r\n", 15, "/d/"},
        {"missing lines", "\"/d/\",\"\",\"1:\",3,2\r\n4\r\n5\r\n", 4, "/d/"},
        {"bare LF and no final line end", "\"/d/\",\"\",\"1:\",1,1\n3\n1\n14", 3, "/d/"},
        {"binary garbage", garbage, -1, "?"},
        {"huge numbers",
         configFile("\"\",\"\",\"1:\"," + huge + "," + huge, std::string(), "") + [&] {
             std::string s;
             for (int i = 0; i < 11; ++i) s += huge + "\r\n";
             return s + "\"F\",\"x\"," + huge + ",\"$\",\"Y\",\"N\"," + huge + ",\"\",\"\"," + huge + "," + huge +
                    "," + huge + ",-" + huge + "\r\n";
         }(),
         15, ""},
        {"negative and out-of-range colours",
         configFile("\"\",\"\",\"1:\",1,1", "-1\r\n32\r\n-32768\r\n300\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n"), 15, ""},
        {"words for numbers", configFile("\"\",\"\",\"1:\",one,two", "blue\r\n1\r\n14\r\n4\r\n7\r\n5\r\n9\r\n7\r\n15\r\n0\r\n4\r\n",
                                         "\"F\",\"\",two,\"$\",\"Y\",\"N\",yes,\"\",\"\",x,y,z,w\r\n"), 0, ""},
        {"unterminated quote", "\"/d/,\"\",\"1:\",1,1\r\n", 15, "?"},
        {"NUL bytes", std::string("\"/d\0x/\",\"\",\"1:\",1,1\r\n\0\r\n", 24), 0, "?"},
        // Far too large for a configuration: the error box, and nothing of it taken.
        {"10 MB first item", std::string(10 * 1024 * 1024, 'A') + configFile(",\"/d/\",\"1:\",1,1").substr(0), 15, ""},
        {"10 MB line of commas", std::string(10 * 1024 * 1024, ',') + "\r\n", 15, ""},
    };
    for (const auto& c : cases) {
        resetProgramState();
        writeFile("CONFIG.QV7", c.bytes);
        console->keys.clear();
        // Only tells the two 10 MB cases from the rest; it says nothing of where the program draws
        // its limit.
        const bool tooLarge = c.bytes.size() > 1024 * 1024;
        // A key for the box of the read at start and of the read at quit.
        if (tooLarge) console->type("xx");
        configureWithProgramValues(0);
        if (tooLarge) {
            // Two keys were typed; the read at start takes one, and the other is left for the
            // quit.
            EXPECT_EQ(console->keys.size(), 1u) << c.name << ": the error box waited for a key";
        }
        expectUsableValues(c.name);
        if (c.colour0 >= 0) {
            EXPECT_EQ(settings.colourTable[0], c.colour0) << c.name;
        }
        if (c.dataPath != "?") {
            EXPECT_EQ(settings.dataPath, c.dataPath) << c.name;
        }
        EXPECT_FALSE(dataFiles.files[1].isOpen()) << c.name;
        // Whatever was read can be written and read again.
        configureWithProgramValues(3);
        // The quit has replaced the damaged file with one made from usable values, so this read
        // needs no key.
        configureWithProgramValues(0);
        expectUsableValues(c.name + ", after rewriting");
    }
}

// The limits are those of a signed 16-bit number. Wrapped, a huge number could turn negative or
// into 0, which would silently be replaced by the default. The second one also shows that the form
// with an exponent is read.
TEST_F(ConfigurationTest, HugeNumbersArePinnedNotWrapped) {
    writeFile("CONFIG.QV7", configFile("\"\",\"\",\"1:\",1,1", kColours,
                                       "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"\",\"\",0,0,"
                                       "99999999999999999999,-1E30\r\n"));
    configureWithProgramValues(0);
    EXPECT_EQ(settings.siblingFirstNumber, 32767);
    EXPECT_EQ(settings.siblingSecondNumber, -32768);
}

TEST_F(ConfigurationTest, FailedWriteWritesNothingAndReportsNothing) {
    std::filesystem::create_directory("CONFIG.QV7");
    writeFile("CONFIG.QV7/keep", "x");
    settings.dataPath = "/d/";
    configureWithProgramValues(2);
    // The failure is seen in the error level alone; no tone and no box tell the user.
    EXPECT_EQ(errors.errorLevel, 1);
    EXPECT_TRUE(console->tones.empty());
    EXPECT_TRUE(std::filesystem::is_directory("CONFIG.QV7"));
    EXPECT_EQ(readFile("CONFIG.QV7/keep"), "x");
    // Looks for a half-made new file beside the directory: a rewrite that fails must clear away
    // whatever it had begun.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename(), "CONFIG.QV7") << "left behind: " << entry.path();
}

// The file is replaced whole: a reader holding the old file (here a second
// name of it) keeps the old contents instead of a half-rewritten file.
TEST_F(ConfigurationTest, RewriteReplacesTheFileInsteadOfOverwritingIt) {
    const std::string old = configFile("\"/d/\",\"\",\"1:\",1,1", kColours,
                                       "\"F\",\"[MM/DD/YY]\",0,\"$\",\"Y\",\"N\",1,\"/t/\",\"\",0,0,66,55\r\n");
    writeFile("CONFIG.QV7", old);
    // A hard link is a second name for the same file. Writing in place would change what both
    // names show; putting a new file under CONFIG.QV7 leaves this one with the old contents.
    ASSERT_EQ(link("CONFIG.QV7", "OLD.QV7"), 0);
    configureWithProgramValues(3);
    EXPECT_EQ(readFile("OLD.QV7"), old);
    // The temporary path /t/ is gone, which proves that the file really was rewritten and not just
    // left alone.
    EXPECT_EQ(readFile("CONFIG.QV7"), configFile("\"/d/\",\"\",\"1:\",1,1"));
}

}  // namespace
}  // namespace qv
