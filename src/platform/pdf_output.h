// Pages of printer text rendered as a PDF document (cairo), in one
// monospaced font that has the box, block and accented characters.
#pragma once

#include <string>
#include <vector>

#include "platform/print_pages.h"

namespace qv::platform {

// The document of the pages on paper of the geometry; 0, or 57 when cairo
// could not make it.
int renderPdf(const std::vector<PrintedPage>& pages, const PageGeometry& geometry, std::string& pdf);

// The PNG pictures a and b differ in size, or in more than `allowed` pixels
// where a colour channel differs by more than `tolerance` (0-255). For the
// tests' golden pictures. kFileNotFound when either cannot be read;
// differing holds the number of such pixels (or -1 for another size).
int comparePng(const std::string& a, const std::string& b, int tolerance, long allowed, long& differing);

}  // namespace qv::platform
