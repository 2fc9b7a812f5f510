/*
 * Builds the footer's title line by appending the kind and both count bounds, in decimal, to the
 * fixed message pieces.
 */
#include "generation/TitleLine.h"

#include "common/Messages.h"

namespace generation {

std::string titleLine(std::string_view kind, int lower, int upper)
{
    std::string line = common::messages::TitleKind;
    line += kind;
    line += ", ";
    line += common::messages::TitleCount;
    line += std::to_string(lower);
    line += common::messages::TitleRangeMark;
    line += std::to_string(upper);
    return line;
}

} // namespace generation
