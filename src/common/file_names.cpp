/*
 * Splits file names into drive, directory, name and extension, and fills the gaps of one name from
 * another. build_file_name rests on merge_file_name, which splits both of its inputs with
 * split_file_name and joins the chosen parts in their original order.
 */
#include "common/file_names.h"

namespace common {

FileNameParts split_file_name(std::string_view file_name) {
    FileNameParts parts;
    std::string_view rest = file_name;
    // The drive comes off first, so that "D:FOO.BAR" leaves "FOO.BAR" with no directory.
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    // Users type either separator; both end a directory.
    const size_t last_separator = rest.find_last_of("\\/");
    if (last_separator != std::string_view::npos) {
        parts.directory = rest.substr(0, last_separator + 1);
        rest.remove_prefix(last_separator + 1);
    }
    // Searched only after the directory is removed, so a dot in a directory name doesn't count.
    // Without a dot, npos makes the name take all that is left.
    const size_t dot = rest.find('.');
    parts.name = rest.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = rest.substr(dot);
    return parts;
}

std::string merge_file_name(std::string_view parts, std::string_view base) {
    const FileNameParts over = split_file_name(parts);
    const FileNameParts under = split_file_name(base);
    auto pick = [](const std::string& a, const std::string& b) -> const std::string& {
        return a.empty() ? b : a;
    };
    std::string result;
    result.reserve(parts.size() + base.size());
    result += pick(over.drive, under.drive);
    result += pick(over.directory, under.directory);
    result += pick(over.name, under.name);
    result += pick(over.extension, under.extension);
    return result;
}

std::string build_file_name(const std::optional<std::string>& given,
                            const std::optional<std::string>& base, std::string_view default_name) {
    std::string first;
    if (given && base) {
        first = merge_file_name(*given, *base);
    } else if (given) {
        first = *given;
    } else if (base) {
        first = *base;
    } else {
        first = default_name;
    }
    // "X:" without a base gains name and extension here: "X:DISKLORE.DIR".
    return merge_file_name(first, default_name);
}

}  // namespace common
