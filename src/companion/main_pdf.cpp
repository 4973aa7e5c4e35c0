// quorvale-pdf: printer output in, a PDF document out.
#include <iostream>

#include "companion/pdf_command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return qv::companion::runPdfCommand({argv + 1, argv + argc}, std::cin, std::cout, std::cerr);
}
