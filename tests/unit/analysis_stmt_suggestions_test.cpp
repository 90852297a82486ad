// Name suggestions and the iteration types of `for`-`in`, called directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

using namespace frontend;

// Calls the helpers behind name suggestions and loop element types directly, without analysing a
// program, except where the order of declarations in real source is what counts. The distance
// between two names feeds the search for a suggestion, which keeps the nearest visible name within
// a limit and needs a fixed rule for ties. The remaining tests cover the types a for loop iterates
// and the text put into messages and annotations.
TEST(AnalysisStmtSuggestions, EditDistance) {
    struct Row {
        const char* a;
        const char* b;
        int distance;
    };
    // Only single-letter inserts, deletes and replacements count, so swapping two neighbours costs
    // 2, as in length and lenght. From coutn to counter is 3: insert n before the t, turn the last
    // n into e, add r.
    const Row rows[] = {
        {"", "abc", 3}, {"abc", "", 3}, {"kitten", "sitting", 3}, {"length", "lenght", 2}, {"same", "same", 0},
        {"coutn", "count", 2}, {"coutn", "counter", 3}, {"coutn", "amount", 4},
    };
    for (const Row& row : rows) EXPECT_EQ(edit_distance(row.a, row.b), row.distance) << row.a << " " << row.b;
}

// A scope of its own with the given names, on top of an empty global scope.
struct Names {
    // Must stay above analyzer: members are built in this order and destroyed in reverse, and the
    // analyzer keeps working with this engine's address.
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer{&engine};
    explicit Names(std::initializer_list<const char*> names) {
        // A scope must be open before declare, which otherwise refuses the name.
        analyzer.push_scope();
        analyzer.push_scope();
        // An empty Symbol carries no source position, so ties among these names cannot be settled
        // by where they were declared.
        for (const char* name : names) analyzer.declare(name, Symbol{});
    }
};

TEST(AnalysisStmtSuggestions, SuggestName) {
    Names names{"count", "counter", "amount"};
    // count is 2 edits away, counter 3 and amount 4, which is over the limit. An empty result, as
    // on the next line, means no suggestion.
    EXPECT_EQ(names.analyzer.suggest_name("coutn", 3), "count");
    EXPECT_EQ(names.analyzer.suggest_name("xyz", 3), "");
    // Four bytes longer is never suggested, whatever the distance.
    Names longer{"abcdefgh"};
    EXPECT_EQ(longer.analyzer.suggest_name("abcd", 3), "");
    // Names with no recorded declaration (parameters, builtins) tie in byte
    // order, the same every time.
    Names tie{"bat", "cat"};
    EXPECT_EQ(tie.analyzer.suggest_name("rat", 3), "bat");
}

// The one-pass search gives what walking collect_visible_names in order with
// the plain distance gives, for names near many candidates.
TEST(AnalysisStmtSuggestions, SearchAgreesWithTheWalkOfAllCandidates) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    analyzer.push_scope();
    analyzer.register_builtins();
    analyzer.push_scope();
    for (const char* name : {"count", "counter", "amount", "cnt", "total", "totals", "prnt", "lenght", "x1", "x2"})
        analyzer.declare(name, Symbol{});
    for (const char* query : {"coutn", "prin", "tota", "ln", "xx", "sqr", "mx", "Some_", "q", "count", "Vec::neww", "Vec_new"}) {
        std::string expected;
        // One above the limit of 3, so a first candidate at distance 3 is still taken.
        int best = 4;
        for (const std::string& candidate : analyzer.collect_visible_names()) {
            // Two names differ by at least the difference of their lengths, so this skips nothing
            // the limit would accept. The casts to long keep the unsigned sizes from wrapping when
            // the candidate is the shorter one.
            if (std::labs(static_cast<long>(candidate.size()) - static_cast<long>(std::string(query).size())) > 3)
                continue;
            if (candidate == query) continue;  // never the name itself
            const int d = edit_distance(query, candidate);
            // The strict comparison keeps the first of several equally near names, so the order of
            // collect_visible_names settles ties and suggest_name has to agree with it.
            if (d < best && d <= 3) {
                best = d;
                expected = candidate;
            }
        }
        EXPECT_EQ(analyzer.suggest_name(query, 3), expected) << query;
    }
}

// Lets tie in the order they were declared, whatever the hash order.
TEST(AnalysisStmtSuggestions, TiesGoToTheEarlierDeclaration) {
    // Both names are one edit from xwt. Swapping the two lets changes the suggestion, which byte
    // order alone would not do; the last program shows the same rule for functions.
    expect_published({"fn main() {\n    let cwt = 1\n    let bwt = 2\n    print(cwt, bwt, xwt)\n}\n",
                      {"error 4:21 use of undeclared identifier 'xwt'; did you mean 'cwt'?"}});
    expect_published({"fn main() {\n    let bwt = 1\n    let cwt = 2\n    print(cwt, bwt, xwt)\n}\n",
                      {"error 4:21 use of undeclared identifier 'xwt'; did you mean 'bwt'?"}});
    expect_published({"fn cwt() {\n}\nfn bwt() {\n}\nfn main() {\n    xwt()\n}\n",
                      {"error 6:5 call to undeclared function 'xwt'; did you mean 'cwt'?"}});
}

TEST(AnalysisStmtSuggestions, ElementTypes) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    analyzer.push_scope();
    struct Row {
        const char* collection;
        const char* element;
    };
    // One reference is looked through, two are not. A map yields key and value as a tuple, and a
    // Vec with two type arguments is not taken for a collection.
    const Row rows[] = {
        {"&Vec<i32>", "i32"},
        {"[3]string", "string"},
        {"HashMap<string, i32>", "(string, i32)"},
        {"Vec<i32, bool>", "<unknown>"},
        {"&&Vec<i32>", "<unknown>"},
        {"Option<i32>", "<unknown>"},
        {"string", "<unknown>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(analyzer.element_type(analyzer.resolve_type(row.collection)).to_string(), row.element)
            << row.collection;
}

TEST(AnalysisStmtSuggestions, IterableTypes) {
    DiagnosticEngine engine;
    SemanticAnalyzer analyzer(&engine);
    AstMethodCallExpr call(1, 1);
    call.method = "iter";
    call.receiver = std::make_unique<AstIdentifierExpr>("v", 1, 1);
    // The variable v is never declared here; the type comes from this text, which the test fills
    // in by hand.
    call.receiver_type = "Vec<i32>";
    EXPECT_EQ(analyzer.iterable_type(&call).to_string(), "Vec<i32>");
    // The same call with one argument no longer counts as plain iter(), so the type becomes
    // unknown.
    call.args.push_back(std::make_unique<AstLiteralExpr>("1", false, false, 1, 1));
    EXPECT_TRUE(analyzer.iterable_type(&call).is_unknown());
    AstRangeExpr range(1, 1);
    EXPECT_TRUE(analyzer.iterable_type(&range).is_unknown());  // no type named Range
}

// The helper puts "cannot" in front and the name in place of the braces; a template without braces
// leaves the name out.
TEST(AnalysisStmtSuggestions, FillTemplate) {
    EXPECT_EQ(fill_template("borrow {} as mutable", "'x'"), "cannot borrow 'x' as mutable");
    EXPECT_EQ(fill_template("change it", "'x'"), "cannot change it");
}

// Types with no written form here, the default one and functions, become auto. An array of size 0
// is written without a length, and a pointer to void has its own name, cptr.
TEST(AnalysisStmtSuggestions, TypeAnnotationText) {
    EXPECT_EQ(type_annotation_text(Type{}), "auto");
    EXPECT_EQ(type_annotation_text(Type::make_fn("i32", "i32")), "auto");
    EXPECT_EQ(type_annotation_text(Type::make_array("i32", 0)), "[]i32");
    EXPECT_EQ(type_annotation_text(Type::make_array("i32", 3)), "[3]i32");
    EXPECT_EQ(type_annotation_text(Type::make_pointer("void")), "cptr");
    EXPECT_EQ(type_annotation_text(Type::make_mut_ref("P")), "&mut P");
    EXPECT_EQ(type_annotation_text(Type::make_i64()), "i64");
}

}  // namespace
}  // namespace kest::testing
