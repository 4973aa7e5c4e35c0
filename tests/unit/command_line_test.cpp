// The arguments of UTILQV7.OVL: --version and --help answer and end the
// program with 0, anything else is refused with the usage and 2, and no
// arguments start the program.
#include <gtest/gtest.h>

#include <sstream>

#include "app/command_line.h"

namespace qv {
namespace {

struct Answer {
    std::optional<int> status;
    std::string out, err;
};

Answer answer(std::vector<std::string> args) {
    std::ostringstream out, err;
    Answer a;
    a.status = answerArguments(args, out, err);
    a.out = out.str();
    a.err = err.str();
    return a;
}

TEST(CommandLineTest, AnswersVersionHelpAndRefusesTheRest) {
    EXPECT_FALSE(answer({}).status.has_value());

    const Answer version = answer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quorvale " QV_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const Answer help = answer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: quorvale", 0), 0u) << help.out;
    for (const char* word : {"CONFIG.QV7", "QV7 ", "QV7LPT1", "QV7LPT3", "pdf:", "QV7PDF_PAPER", "QV7PDF_OFFSET",
                             "SHELL", "man quorvale"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // It fits the terminal it is read on.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;

    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"extra"}, {"-v"}, {"--version", "x"}, {"--help", "--version"}, {""}}) {
        const Answer refused = answer(wrong);
        EXPECT_EQ(refused.status, 2) << wrong[0];
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("usage: quorvale"), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
