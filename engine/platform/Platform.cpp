/*
 * Decides whether a string may be opened as a web address from its scheme, the first character
 * after it and a scan for characters that must not occur; it parses nothing further.
 */
#include "engine/platform/Platform.h"

#include <cctype>

namespace engine {

bool IsWebAddress(std::string_view url) {
    std::string_view rest;
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        // Only `url` is lowered, so the prefix must be given in lower case.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (startsWithNoCase("https://"))
        rest = url.substr(8);
    else if (startsWithNoCase("http://"))
        rest = url.substr(7);
    else
        return false;
    // A host must follow the scheme: not a path, port, user part, query or fragment.
    if (rest.empty()) return false;
    switch (rest.front()) {
        case '/': case ':': case '@': case '?': case '#': return false;
        default: break;
    }
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so addresses with UTF-8 text are accepted.
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
    }
    return true;
}

}  // namespace engine
