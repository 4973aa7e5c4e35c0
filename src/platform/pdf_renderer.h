// The PDF renderer as a filter program of its own, quorvale-pdf: the
// printer bytes go to its standard input and the document comes back from
// its standard output. The program itself maps no PDF, font or X library;
// they are loaded, in the renderer's process, only when a PDF is printed.
#pragma once

#include <string>
#include <string_view>

namespace qv::platform {

// Where the renderer is looked for: quorvale-pdf beside the program in
// programDirectory, else in the bin directory of an installation, where the
// programs live in PREFIX/lib/quorvale/ and the commands in PREFIX/bin/.
// The first of them that may be run; the one beside the program when none
// may, so that the failure names it.
std::string findPdfRenderer(const std::string& programDirectory);

// The document of the printer bytes, made by the renderer; the paper and
// the offset are its environment's (QV7PDF_PAPER, QV7PDF_OFFSET). 57 when
// it could not be started, failed or gave no document; `said` is then the
// first line it wrote to its standard error, or why it did not start.
int renderPdfDocument(std::string_view printerBytes, std::string& document, std::string& said);

// Test seam, for tests only: the renderer to run instead of the one found
// beside the program (empty: found again).
void usePdfRenderer(const std::string& path);

}  // namespace qv::platform
