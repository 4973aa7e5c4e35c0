// OFX and QFX downloads (version 1, SGML with or without closing tags, and
// version 2, XML; bank, credit-card and investment statements), read with
// libofx.
#pragma once

#include <string>
#include <string_view>

#include "statement/statement.h"

namespace qv::statement {

// True when the first bytes of a file are those of an OFX download: its
// header or its <OFX> element, whatever the file is named.
bool looksLikeOfx(std::string_view start);

// Reads the statement of an OFX or QFX file. False with the reason in
// problem when libofx cannot read it whole or it holds no account.
bool readOfxFile(const std::string& path, Statement& out, std::string& problem);

}  // namespace qv::statement
