#pragma once
// File names pasted into status texts. The status parser cuts a text at its first CR and
// splits it at its first '!' into message and detail, and every status line becomes a line
// of the log and of the batch output: a name pasted into such a text must survive both and
// must never print as a line of its own.

#include <string>
#include <string_view>

namespace zel {

// Stands for a '!' of a pasted name: the parser does not split at it and shows it as '!'.
// A control character, so no escaped name holds one of its own.
inline constexpr char StatusNameBang = '\x01';

// The name with its control characters escaped (\n, \r, \t, \xHH): the form a file name is
// shown in, so it cannot start a line or move the cursor.
std::string EscapeControls(std::string_view name);

// The name as pasted into a status text: escaped, and its '!' kept from the parser.
std::string StatusName(std::string_view name);

// A status text as it is shown: the '!' of pasted names back in place.
std::string ShownStatusText(std::string_view text);

} // namespace zel
