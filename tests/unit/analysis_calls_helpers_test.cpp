// The call helpers that method calls share: generic binding by type text, the
// word test on type texts, the argument check against a parameter list, the
// borrowed-box adjustment and the placing of named arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/pipeline.h"
#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

using frontend::Type;

// A row describes one call: a declared type text is matched against an actual one, starting from
// the bindings in before, and after is the complete map expected.
struct BindCase {
    const char* declared;
    const char* actual;
    std::unordered_map<std::string, std::string> before;
    std::unordered_map<std::string, std::string> after;
};

TEST(BindGenericsFromText, Table) {
    const std::vector<std::string> names = {"T", "U"};
    // Commas inside inner brackets do not split an argument list: "Vec<Pair<i32, bool>>" gives T
    // the whole "Pair<i32, bool>". A pair of texts that do not match reports nothing; it shows
    // only as a map without new bindings.
    const BindCase rows[] = {
        {"T", "i32", {}, {{"T", "i32"}}},
        {"&T", "&mut string", {}, {{"T", "string"}}},
        {"T", "f64", {{"T", "i32"}}, {{"T", "i32"}}},  // the first binding stays
        {"T", "auto", {}, {}},
        {"T", "Vec<<unknown>>", {}, {}},
        {"Vec<T>", "Vec<Pair<i32, bool>>", {}, {{"T", "Pair<i32, bool>"}}},
        {"HashMap<T, U>", "HashMap<string, Vec<i32>>", {}, {{"T", "string"}, {"U", "Vec<i32>"}}},
        {"HashMap<T, U>", "HashMap<string>", {}, {}},  // argument counts differ
        {"Vec<T>", "Deque<i32>", {}, {}},              // bases differ
        {"Vec<T>", "[3]i32", {}, {{"T", "i32"}}},      // an array stands for a Vec
        {"Vec<T>", "[i32; 3]", {}, {{"T", "i32"}}},
        {"fn(T) -> U", "fn(i32) -> string", {}, {{"T", "i32"}, {"U", "string"}}},
        {"fn(T, T) -> U", "fn(i32) -> bool", {}, {{"T", "i32"}, {"U", "bool"}}},  // the shorter list
        {"fn(T) -> U", "i32", {}, {}},
        {"(T, U)", "(i32, bool)", {}, {}},  // tuples bind nothing
        {"Option<Vec<T>>", "Option<Vec<f32>>", {}, {{"T", "f32"}}},
    };
    for (const BindCase& row : rows) {
        // The function adds to the map in place, so it gets a copy of the const row's bindings.
        std::unordered_map<std::string, std::string> bindings = row.before;
        frontend::bind_generics_from_text(row.declared, row.actual, names, bindings);
        EXPECT_EQ(bindings, row.after) << row.declared << " against " << row.actual;
    }
}

TEST(TextMentionsNoneOf, WordsAreRunsOfLettersDigitsAndUnderscores) {
    // My_T and T2 below contain the letter T but are different words, which a plain substring
    // search would get wrong.
    EXPECT_TRUE(frontend::text_mentions_none_of({"T"}, "Vec<i32>"));
    EXPECT_FALSE(frontend::text_mentions_none_of({"T"}, "Vec<T>"));
    EXPECT_FALSE(frontend::text_mentions_none_of({"A", "B"}, "fn(i32) -> B"));
    EXPECT_TRUE(frontend::text_mentions_none_of({"T"}, "My_T"));  // one word
    EXPECT_TRUE(frontend::text_mentions_none_of({"T"}, "T2"));
    EXPECT_TRUE(frontend::text_mentions_none_of({}, "T"));
}

// An analyzer that has collected a module's declarations, for calling the
// helpers directly.
struct Collected {
    // Members are destroyed in reverse order, so the analyzer goes before the engine it was given
    // and the module it has analysed.
    std::unique_ptr<AnalysisRun> run;
    frontend::DiagnosticEngine engine;
    std::unique_ptr<frontend::SemanticAnalyzer> analyzer;

    explicit Collected(const std::string& source) : run(analyze_source(source)) {
        analyzer = std::make_unique<frontend::SemanticAnalyzer>(&engine);
        kest::frontend::analyze_module(*analyzer, run->module.get());
        // Messages about the module itself are dropped, so that messages() gives just what the
        // helper under test reports.
        engine.diagnostics.clear();
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& d : engine.diagnostics) out.push_back(d.message);
        return out;
    }
};

frontend::Param param(const std::string& name, const std::string& type, bool with_default = false) {
    frontend::Param p;
    p.name = name;
    p.type_text = type;
    // A default makes the parameter optional in the argument count, as the "3 to 4" in the arity
    // test shows.
    if (with_default) p.default_value = std::make_unique<frontend::AstLiteralExpr>("0", false, false, 1, 1);
    return p;
}

TEST(CheckCallArguments, ArityTypesAndSkippedParameters) {
    Collected c("trait Speak { fn speak(self) -> string }\nstruct Dog { n: i32 }\nfn main() { }\n");
    std::vector<frontend::Param> params;
    params.push_back(param("a", "i32"));
    params.push_back(param("b", "My_T"));
    params.push_back(param("c", "Self"));
    params.push_back(param("d", "&dyn Speak", true));
    // Argument 2, a bool for the undeclared type My_T, gives no message, while the other three do.
    // Self is read as the receiver type "Dog" passed to the call, and &Dog fails for &dyn Speak
    // because the module has no impl of Speak for Dog.
    const std::vector<Type> wrong = {Type::of_kind(frontend::TypeKind::String), Type::of_kind(frontend::TypeKind::Bool),
                                     Type::make_i32(), Type::make_ref("Dog")};
    c.analyzer->check_call_arguments("Dog.m", params, wrong, {"T"}, "Dog", 3, 7);
    EXPECT_EQ(c.messages(), (std::vector<std::string>{
                                "argument 1 ('a') of 'Dog.m' expects 'i32' but got 'string'",
                                "argument 3 ('c') of 'Dog.m' expects 'Dog' but got 'i32'",
                                "argument 4 ('d') of 'Dog.m' expects '&dyn Speak' but got '&Dog'",
                            }));
    // The position is the one handed to the call; the parameters and types carry none that is used
    // here.
    EXPECT_EQ(c.engine.diagnostics.at(0).line, 3);
    EXPECT_EQ(c.engine.diagnostics.at(0).column, 7);
    EXPECT_NE(c.engine.diagnostics.at(2).help.find("does not implement trait 'Speak'"), std::string::npos);

    c.engine.diagnostics.clear();
    // a, b and c have no default and d has one, hence 3 to 4. The wrong count is the only message.
    c.analyzer->check_call_arguments("f", params, {Type::make_i32(), Type()}, {"T"}, "", 1, 1);
    EXPECT_EQ(c.messages(), std::vector<std::string>{"'f' takes 3 to 4 argument(s) but 2 were given"});
}

TEST(AdjustBorrowedBox, TheBorrowIsSeenThroughTheBox) {
    Collected c("struct Dog { n: i32 }\nfn main() { }\n");
    struct Row {
        const char* op;
        const char* arg;
        const char* param;
        const char* result;
    };
    // Only the first two rows change: a borrow of a Box<Dog> may stand for a borrow of the Dog
    // inside when both are of the same kind. In the others the type has to come back as it went
    // in.
    const Row rows[] = {
        {"&", "&Box<Dog>", "&Dog", "&Dog"},
        {"&mut", "&mut Box<Dog>", "&mut Dog", "&mut Dog"},
        {"&", "&Box<Dog>", "&Box<Dog>", "&Box<Dog>"},              // the box is what is asked for
        {"&", "&Box<Dog>", "&dyn Speak", "&Box<Dog>"},             // a trait object
        {"&", "&Box<Dog>", "&T", "&Box<Dog>"},                     // a type parameter
        {"&", "&Box<dyn Speak>", "&Dog", "&Box<dyn Speak>"},       // a boxed trait object
        {"&", "&Box<Dog>", "&mut Dog", "&Box<Dog>"},               // a shared borrow for a mutable one
        {"&mut", "&mut Box<Dog>", "&Dog", "&mut Box<Dog>"},
    };
    for (const Row& row : rows) {
        const std::string op = row.op;
        // The borrow node and the type are built from the same row, so that the expression and its
        // type agree.
        frontend::AstUnaryExpr borrow(op, std::make_unique<frontend::AstIdentifierExpr>("b", 1, 1), 1, 1);
        const std::string arg = row.arg;
        // The prefix is cut off because the make functions add it themselves: 1 byte for "&", 5
        // for "&mut " with its blank.
        Type type = op == "&" ? Type::make_ref(arg.substr(1)) : Type::make_mut_ref(arg.substr(5));
        c.analyzer->adjust_borrowed_box(&borrow, type, row.param, {"T"});
        EXPECT_EQ(type.to_string(), row.result) << row.arg << " for " << row.param;
    }
    // Not a borrow written in place: unchanged.
    frontend::AstIdentifierExpr name("b", 1, 1);
    Type type = Type::make_ref("Box<Dog>");
    // The type and the parameter are those of the first row; only the argument expression differs,
    // a name in place of a borrow.
    c.analyzer->adjust_borrowed_box(&name, type, "&Dog", {});
    EXPECT_EQ(type.to_string(), "&Box<Dog>");
}

// Method calls place named arguments with the same helper; a name list shorter
// than the arguments is read within bounds.
TEST(PlaceNamedArguments, SlotsAndDroppedArguments) {
    Collected c("fn main() { }\n");
    std::vector<frontend::Param> params;
    params.push_back(param("a", "i32"));
    params.push_back(param("b", "i32"));
    frontend::AstExprList args;
    for (const char* text : {"1", "2", "3", "4"}) {
        args.push_back(std::make_unique<frontend::AstLiteralExpr>(text, false, false, 1, 1));
    }
    std::vector<std::string> names = {"b", ""};  // the last two have no entry
    frontend::AstExprList dropped;
    // "1" goes to slot 1 by its name b, and the unnamed "2" fills the free slot 0. "3" and "4"
    // find no slot left and move to dropped, so args shrinks to the two parameters.
    c.analyzer->place_named_arguments(args, names, params, "T.m", 2, 3, dropped);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(static_cast<frontend::AstLiteralExpr*>(args[0].get())->text, "2");
    EXPECT_EQ(static_cast<frontend::AstLiteralExpr*>(args[1].get())->text, "1");
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(dropped.size(), 2u);
    // The count in the message is that of the arguments as written, including the two that were
    // dropped.
    EXPECT_EQ(c.messages(), std::vector<std::string>{"'T.m' takes 2 argument(s) but 4 were given"});
}

}  // namespace
}  // namespace kest::testing
