// Prints the ribbon tab's customUI XML, for the schema check; arguments: the ranges' names.
#include <cstdio>
#include <string>
#include <vector>

#include "ribbon_xml.h"

int main(int argc, char** argv) {
    std::vector<std::string> ranges(argv + 1, argv + argc);
    std::fputs(vexo::office::RibbonXml(ranges).c_str(), stdout);
    return 0;
}
