// quorvale-data: reports on the data files without the screen.
#include <iostream>

#include "companion/data_command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return qv::companion::runDataCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
