/*
 * Splits the path after its last slash, then measures directory plus name in a loop and shortens
 * only the directory, one folder per pass.
 */
#include "buffers/MinimizeName.h"

namespace zel {

namespace {

constexpr std::string_view kEllipsis = ".../";

// "/a/b/c/" -> "/.../b/c/" -> "/.../c/" -> "/.../"; "x/y/" -> ".../y/".
std::string CutFirstDirectory(std::string dir) {
    if (dir == "/")
        return {};
    bool root = dir.front() == '/';
    if (root)
        dir.erase(0, 1);
    // Without dropping the earlier ellipsis, the search below would stop at its slash and rebuild
    // the same text, and the caller's loop would not end.
    if (dir.starts_with(kEllipsis))
        dir.erase(0, kEllipsis.size());
    std::size_t slash = dir.find('/');
    dir =
        slash == std::string::npos ? std::string() : std::string(kEllipsis) + dir.substr(slash + 1);
    return root ? "/" + dir : dir;
}

} // namespace

std::string MinimizeName(std::string_view path, int maxWidth,
                         const std::function<int(std::string_view)>& textWidth) {
    std::size_t slash = path.rfind('/');
    std::string dir =
        slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    std::string result(path);
    // An empty directory ends the loop, so a name wider than maxWidth comes back whole.
    while (!dir.empty() && textWidth(result) > maxWidth) {
        dir = dir == "/.../" ? std::string(kEllipsis) : CutFirstDirectory(dir);
        result = dir + name;
    }
    return result;
}

} // namespace zel
