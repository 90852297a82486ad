// Named limits of the front end and the server, in one place.
#pragma once

#include <cstddef>

namespace kest::frontend {

// Deepest nesting of blocks, statements, expressions, types and patterns the parser
// descends into; past it one error is reported and the parse stops there, so that every
// later walk of the tree (and its destruction) stays well inside the default stack.
// Binary-operator and call chains (`a + b + c`, `x.f().g()`) are read by loops and make
// left-deep trees that every walk follows iteratively, so they do not count; the other
// postfix forms (member, index, cast, `?`, `.await`) and `??` count one level each.
inline constexpr int kMaxNestingDepth = 256;

// One parse makes at most this many syntax-tree nodes per token (plus a fixed allowance for
// a short text): the parser's own desugarings make a few per token, so only a rule that
// keeps building without reading gets near it; past it one error is reported and the parse
// stops, so no text makes the tree, or the analysis after it, out of proportion to its size.
inline constexpr std::size_t kMaxNodesPerToken = 32;
inline constexpr std::size_t kNodeAllowance = 65536;

// An `expect` that fails again and again at one token without the parse moving on means
// a rule is going round without reading; past this many the parse stops at the end, so
// that even such a fault costs one error instead of a hang. Nested rules that each miss
// their closer at one '}' stay far below it.
inline constexpr int kMaxStalledExpects = 4 * kMaxNestingDepth + 64;

// Widest indentation step the formatter builds; a client asking for more gets this one
// (a huge "tabSize" could not be built into a line at all).
inline constexpr int kMaxFormatIndentWidth = 32;

}  // namespace kest::frontend

namespace kest::frontend {

// The workspace scan for cross-file references reads at most this many .kest
// files and visits at most this many directory entries, so one request stays cheap
// even when the root is a large tree.
inline constexpr int kMaxWorkspaceFiles = 2000;
inline constexpr int kMaxWorkspaceEntries = 50000;

// A .kest file on disk larger than this is not read by the workspace scan: every
// references or rename request reads each file whole, and no source file comes near
// this size, so a larger one is data (a log, a dump) that only would cost memory.
inline constexpr std::size_t kMaxWorkspaceFileBytes = 8 * 1024 * 1024;

}  // namespace kest::frontend

namespace kest::frontend {

// Strings nested inside interpolations are lexed by one more nested lexer per level; past
// this depth the braces of a string stay part of its text instead of opening another level.
inline constexpr int kMaxInterpolationDepth = 16;

}  // namespace kest::frontend

namespace kest::frontend {

// Macro expansion: calls nest at most this many levels (a macro that calls itself
// stops here), one run expands at most this many calls, and the expansions of one run
// build at most this many tokens (a chain of macros that doubles its argument at each
// level would otherwise build billions within the other two limits).
inline constexpr int kMaxMacroDepth = 64;
inline constexpr int kMaxMacroExpansions = 100000;
inline constexpr std::size_t kMaxMacroOutputTokens = 1000000;

}  // namespace kest::frontend

namespace kest::frontend {

// Longest type text the analysis infers for one expression. An inferred type can
// grow a level per line (`let b = Some(a)`) or double per line (`let b = (a, a)`,
// 2^lines long after a few dozen lines); past this length the expression's type is
// unknown, which the checks accept silently, so later work stays linear.
inline constexpr std::size_t kMaxTypeTextBytes = 4096;

// How many aliases deep a type text is expanded when an alias names another one
// inside a compound type (`type Row = [Cell; 3]`, `type Cell = f64`).
inline constexpr int kMaxAliasExpansionDepth = 16;

}  // namespace kest::frontend

namespace kest::frontend {

// Reassignments of one variable, and jumps before each, that the ownership
// checker looks at to decide whether an old borrow is used again; past this the
// borrow counts as still used, so a body with thousands of them stays linear.
inline constexpr int kReassignmentLookups = 64;

}  // namespace kest::frontend

namespace kest::frontend {

// Longest variable name of the loose statements that is looked at as a possible
// misspelling of another, and how many names sharing one of its hashes (itself or
// itself less one letter) are compared with it.
inline constexpr std::size_t kMaxMisspeltNameBytes = 64;
inline constexpr int kNamesPerSlipHash = 16;

}  // namespace kest::frontend
