// Compares a PNG picture with a golden one: exit status 0 when they have
// the same size and at most ALLOWED pixels differ by more than TOLERANCE in
// a colour channel; 1 otherwise, 2 when either cannot be read.
//   pngcompare PICTURE GOLDEN [TOLERANCE [ALLOWED]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pdf_output.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pngcompare PICTURE GOLDEN [TOLERANCE [ALLOWED]]\n");
        return 2;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 32;
    const long allowed = argc > 4 ? std::atol(argv[4]) : 0;
    long differing = 0;
    const int result = qv::platform::comparePng(argv[1], argv[2], tolerance, allowed, differing);
    if (result == 0) return 0;
    if (result != 1) {
        std::fprintf(stderr, "pngcompare: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    if (differing < 0) {
        std::fprintf(stderr, "pngcompare: %s and %s differ in size\n", argv[1], argv[2]);
    } else {
        std::fprintf(stderr, "pngcompare: %ld pixels differ (at most %ld may)\n", differing, allowed);
    }
    return 1;
}
