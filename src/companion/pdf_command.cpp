/*
 * Turns printer output into a PDF in one pass through memory: the input is read whole, laid out as
 * pages, rendered into a string and written in one go. Since rendering ends before the first byte
 * goes out, a failed rendering leaves the output empty. Messages go to the error stream, because
 * the output stream carries the document.
 */
#include "companion/pdf_command.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "platform/error_numbers.h"
#include "platform/pdf_output.h"
#include "platform/print_pages.h"

namespace qv::companion {
namespace {

constexpr const char* kUsage =
    "usage: quorvale-pdf [--help | --version] < PRINTER-OUTPUT > DOCUMENT.pdf\n"
    "\n"
    "Lays out what the Quorvale 7 utilities print (checks, charts, a printer\n"
    "file such as LPT1.PRN) as PDF pages, as a pdf: printer destination\n"
    "prints it, and writes the document to standard output:\n"
    "\n"
    "    quorvale-pdf < LPT1.PRN > checks.pdf\n"
    "\n"
    "Environment:\n"
    "  QV7PDF_PAPER     a4 for A4 pages, otherwise US Letter\n"
    "  QV7PDF_OFFSET    x,y in points added to every place on a page\n"
    "\n"
    "The manual: man quorvale-pdf (man/quorvale-pdf.1 in the sources).\n";

// Why a read or write of a standard stream failed, from what the system
// said (errno is 0 before it); an input/output error when it said nothing.
std::string failureText() {
    return platform::errorText(errno != 0 ? platform::errorNumberOf(errno) : platform::kIoError);
}

}  // namespace

int runPdfCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Answered before the input is touched, so neither option waits for printer output at a
    // terminal.
    if (args.size() == 1 && args[0] == "--version") {
        out << "quorvale-pdf " QV_VERSION "\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "--help") {
        out << kUsage;
        return 0;
    }
    if (!args.empty()) {
        err << "quorvale-pdf: unknown argument: " << args[0] << "\n\n" << kUsage;
        return 2;
    }
    errno = 0;
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        err << "quorvale-pdf: cannot read the printer output: " << failureText() << "\n";
        return 1;
    }
    // The same geometry goes to the layout and to the rendering, so that places on a page and the
    // page size agree.
    const platform::PageGeometry geometry =
        platform::pageGeometry(std::getenv("QV7PDF_PAPER"), std::getenv("QV7PDF_OFFSET"));
    std::string document;
    if (platform::renderPdf(platform::layOutPages(bytes, geometry), geometry, document) != 0) {
        err << "quorvale-pdf: cairo could not make the document\n";
        return 1;
    }
    // Cleared so that failureText does not report an error left by an earlier call.
    errno = 0;
    // The flush belongs to the test: a full disk may show only when buffered bytes are handed on,
    // and without it the status could be 0 for a document cut short.
    if (!out.write(document.data(), static_cast<std::streamsize>(document.size())).flush()) {
        err << "quorvale-pdf: cannot write the document: " << failureText() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace qv::companion
