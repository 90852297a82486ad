// A rename is checked on its result before it is sent: the renamed name must still mean
// exactly what the old one meant, and no touched document may publish a new error.
#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "lsp/rename_check.h"
#include "lsp/server.h"
#include "lsp/workspace.h"

namespace kest::lsp {

namespace {

using Place = std::pair<int32_t, int32_t>;

std::set<Place> places(const std::vector<Occurrence>& list) {
    std::set<Place> out;
    for (const Occurrence& o : list)
        if (o.line >= 0) out.insert({o.line, o.character});
    return out;
}

}  // namespace

std::string LspServer::shown_path(const std::string& uri) const {
    const std::string path = uri_to_path(uri);
    if (!root_path.empty() && path.size() > root_path.size() + 1 && path.compare(0, root_path.size(), root_path) == 0 &&
        (path[root_path.size()] == '/' || path[root_path.size()] == '\\'))
        return path.substr(root_path.size() + 1);
    return path;
}

std::vector<std::string> LspServer::errors_before(const std::string& uri, const std::string& text) const {
    const size_t hash = std::hash<std::string>{}(text);
    auto known = known_errors_.find(uri);
    if (known != known_errors_.end() && known->second.text_hash == hash) return known->second.messages;
    KnownErrors& entry = known_errors_[uri];
    entry.text_hash = hash;
    entry.messages = analysis_errors(text);
    return entry.messages;
}

// The renamed text is searched again from the same place, the same way: any place the
// search now finds that was not renamed, or a renamed one it no longer finds, means the
// new name is taken there.
std::string LspServer::clash_refusal(const FileOccurrences& file, const OccurrenceTarget& target,
                                     const std::string& new_name, const std::string& new_text,
                                     const std::vector<Occurrence>& renamed) const {
    if (renamed.empty()) return "";
    // Only the request's own document may have been searched without a parse; the others
    // are not parsed here for this.
    const bool parses = file.search != FileOccurrences::Scoped || current_text_parses(file.uri, *file.text);
    auto search_at = [&](const std::string& text, int32_t line, int32_t character) {
        OccurrenceTarget again;
        if (parses) return find_scoped_occurrences(text, line, character, again);
        std::string name;
        return find_occurrences(text, line, character, name);
    };
    const std::string head = "cannot rename '" + target.name + "' to '" + new_name + "': '" + new_name + "' ";
    auto at_line = [&](int32_t line) { return "at line " + std::to_string(line + 1) + " of " + shown_path(file.uri); };
    if (target.member) {
        // Members of other types may share the new name; a declaration of it in the same
        // type (or impl of the same trait) may not.
        std::set<std::pair<std::string, std::string>> owners;
        size_t probe = renamed.size();
        for (size_t i = 0; i < file.found.size(); ++i) {
            if (file.found[i].place != MemberPlace::Declaration) continue;
            owners.insert({file.found[i].owner, file.found[i].trait});
            probe = i;
        }
        if (probe == renamed.size() || renamed[probe].line < 0 || file.search != FileOccurrences::Scoped) return "";
        const std::set<Place> ours = places(renamed);
        OccurrenceTarget again;
        for (const Occurrence& o : find_scoped_occurrences(new_text, renamed[probe].line, renamed[probe].character, again))
            if (o.place == MemberPlace::Declaration && owners.count({o.owner, o.trait}) && !ours.count({o.line, o.character}))
                return head + "is already declared " + at_line(o.line);
        return "";
    }
    std::vector<Occurrence> again;
    switch (file.search) {
        case FileOccurrences::Scoped: {
            size_t probe = 0;
            for (size_t i = 0; i < file.found.size(); ++i)
                if (file.found[i].line == target.line && file.found[i].character == target.character) probe = i;
            if (renamed[probe].line < 0) return "";
            again = search_at(new_text, renamed[probe].line, renamed[probe].character);
            break;
        }
        case FileOccurrences::Importer: again = find_importer_occurrences(new_text, new_name, file.module); break;
        case FileOccurrences::Free: again = find_free_occurrences(new_text, new_name); break;
    }
    const std::set<Place> ours = places(renamed), found = places(again);
    for (const Place& p : found) {
        if (ours.count(p)) continue;
        // Not renamed, now one with ours: where the old text declared it.
        int32_t old_character = p.second;
        for (size_t i = 0; i < renamed.size(); ++i) {
            if (renamed[i].line != p.first || renamed[i].character >= p.second) continue;
            const std::string written = rename_edit_text(file.found[i], target.member, target.name, new_name);
            old_character -= static_cast<int32_t>(written.size()) - static_cast<int32_t>(target.name.size());
        }
        for (const Occurrence& o : search_at(*file.text, p.first, old_character))
            if (o.is_declaration) return head + "is already declared " + at_line(o.line);
        return head + "is already used " + at_line(p.first);
    }
    for (const Place& p : ours) {
        if (found.count(p)) continue;
        // Renamed, and now taken by another declaration.
        for (const Occurrence& o : search_at(new_text, p.first, p.second))
            if (o.is_declaration && !ours.count({o.line, o.character}))
                return head + "is already declared " + at_line(o.line);
        return head + "would mean something else " + at_line(p.first);
    }
    return "";
}

std::string LspServer::rename_refusal(const std::vector<FileOccurrences>& files, const OccurrenceTarget& target,
                                      const std::string& new_name) const {
    if (new_name == target.name) return "";
    std::vector<std::string> new_texts;
    new_texts.reserve(files.size());
    for (const FileOccurrences& file : files) {
        std::vector<Occurrence> renamed;
        new_texts.push_back(apply_rename(*file.text, file.found, target.member, target.name, new_name, &renamed));
        if (file.found.empty()) continue;
        std::string clash = clash_refusal(file, target, new_name, new_texts.back(), renamed);
        if (!clash.empty()) return clash;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].found.empty()) continue;
        // The old text's errors are needed only when the new one has any: a clean result
        // costs one analysis.
        const std::vector<std::string> after = analysis_errors(new_texts[i]);
        if (after.empty()) continue;
        const std::string added = first_new_error(errors_before(files[i].uri, *files[i].text), after, target.name, new_name);
        if (!added.empty())
            return "cannot rename '" + target.name + "' to '" + new_name + "': " + shown_path(files[i].uri) +
                   " would then report: " + added;
    }
    return "";
}

}  // namespace kest::lsp
