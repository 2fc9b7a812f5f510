#!/bin/sh
# Writes the header of the program's own texts as code page 932 bytes.
# Usage: messages-header.sh ICONV INPUT OUTPUT
#   INPUT   the texts in UTF-8, NAME "text" a line (src/common/Messages.def)
#   OUTPUT  the header: for each text constexpr char NAME[] holding iconv's
#           conversion, every byte written as an escape, and the list of all
#           of them in file order
# Fails, leaving no OUTPUT, on a malformed line or a text iconv cannot convert.
set -eu
iconv_program=$1
input=$2
output=$3
partial=$output.partial
trap 'rm -f "$partial" "$partial.text" "$partial.bytes"' EXIT

fail() {
    echo "$input:$number: $1" >&2
    exit 1
}

{
    echo "// Generated from Messages.def by messages-header.sh: do not edit."
    echo "#pragma once"
    echo
    echo "#include <string_view>"
    echo
    echo "namespace common::messages {"
    echo
} >"$partial"
names=
number=0
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    case $line in
    '' | '#'*) continue ;;
    esac
    name=${line%% *}
    quoted=${line#* }
    case $name in
    [A-Z]*) ;;
    *) fail "a name starts with a capital letter" ;;
    esac
    case $name in
    *[!A-Za-z0-9]*) fail "a name holds letters and digits only" ;;
    esac
    case $quoted in
    \"*\") ;;
    *) fail "want NAME \"text\"" ;;
    esac
    text=${quoted#\"}
    text=${text%\"}
    printf '%s' "$text" >"$partial.text"
    "$iconv_program" -f UTF-8 -t CP932 "$partial.text" >"$partial.bytes" \
        || fail "iconv cannot convert the text to code page 932"
    escaped=$(od -An -v -tx1 "$partial.bytes" | tr -d ' \n' | sed 's/../\\x&/g')
    {
        echo "// \"$text\""
        echo "inline constexpr char $name[] = \"$escaped\";"
    } >>"$partial"
    names="$names $name"
done <"$input"
{
    echo
    echo "// Every text above with its name, in the order of Messages.def."
    echo "struct NamedMessage {"
    echo "    std::string_view name;"
    echo "    std::string_view bytes;"
    echo "};"
    echo "inline constexpr NamedMessage All[] = {"
    for name in $names; do
        echo "    {\"$name\", $name},"
    done
    echo "};"
    echo
    echo "} // namespace common::messages"
} >>"$partial"
mv "$partial" "$output"
