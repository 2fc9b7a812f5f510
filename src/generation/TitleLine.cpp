#include "generation/TitleLine.h"

namespace generation {

std::string titleLine(std::string_view kind, int lower, int upper)
{
    std::string line = "\x94\x83\x82\xa4\x95\xa8\x82\xcc\x8e\xed\x97\xde:"; /* 買う物の種類: */
    line += kind;
    line += ", ";
    line += "\x90\x94:"; /* 数: */
    line += std::to_string(lower);
    line += "\x81\x60"; /* ～ */
    line += std::to_string(upper);
    return line;
}

} // namespace generation
