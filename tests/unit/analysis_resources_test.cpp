// Whether a type holds a destructor value or a resource.
#include <gtest/gtest.h>

#include <string>

#include "unit/analysis_frame_helpers.h"

namespace kest::frontend {
namespace {

using testing::analyze_program;

// Analyses small programs, then asks the analyzer about types written as strings: whether a value
// of the type has a destructor to run, and whether it holds a resource such as a lock. The second
// argument is the depth the walk starts from, so 0 leaves the full allowance and 10 leaves less.
// Answers are remembered between calls, so the order and repetition of the questions matter.
const char* kProgram =
    "struct File { fd: i32 }\n"
    "impl Drop for File { fn drop(&mut self) { } }\n"
    "struct Holder { f: File }\n"
    "struct Wrapper<T> { inner: T }\n"
    "enum Maybe<T> { Has(T), Empty }\n"
    "enum Slot { Open { f: File }, Closed }\n"
    "struct Node { next: Option<Box<Node>>, v: i32 }\n"
    "struct Locked { m: Mutex<i32>, me: Option<Box<Locked>> }\n"
    "fn main() { }\n";

// Without an impl of Drop, File is plain data. A Mutex counts as a resource by itself, whatever it
// wraps.
TEST(AnalysisResources, NoDropImplMeansNoDestructor) {
    auto p = analyze_program("struct File { fd: i32 }\nfn main() { }\n");
    EXPECT_FALSE(p->analyzer->holds_drop_value("File", 0));
    EXPECT_TRUE(p->analyzer->holds_resource("Mutex<File>", 0));
}

TEST(AnalysisResources, DestructorAndResourceTable) {
    auto p = analyze_program(kProgram);
    // The message is built only when the assertion fails, so at(0) is not reached with an empty
    // list.
    ASSERT_TRUE(p->engine.diagnostics.empty()) << p->diagnostics().at(0);
    auto& a = *p->analyzer;
    // Holding by value passes the answer on, through Vec, Box, Option, arrays, tuples and fields;
    // references, pointers and shared handles stop it. So Vec<Mutex<i32>> holds a resource and
    // Arc<Mutex<i32>> does not. Each row with a destructor is also a resource, but not the
    // reverse.
    const struct {
        const char* type;
        bool drop;
        bool resource;
    } rows[] = {
        {"File", true, true},
        {" File ", true, true},
        {"   ", false, false},
        {"Vec<File>", true, true},
        {"Option<Box<File>>", true, true},
        {"[File; 3]", true, true},
        {"[3]File", true, true},
        {"(i32, File)", true, true},
        {"(i32, bool)", false, false},
        {"Holder", true, true},
        {"mut File", true, true},
        {"&File", false, false},
        {"&mut File", false, false},
        {"*File", false, false},
        {"Arc<File>", false, false},
        {"Rc<File>", false, false},
        {"Weak<File>", false, false},
        {"Channel<File>", false, false},
        {"Wrapper", false, false},
        {"Wrapper<File>", true, true},
        {"Maybe<i32>", false, false},
        {"Maybe<File>", true, true},
        {"Slot", true, true},
        {"Node", false, false},
        {"Mutex<i32>", false, true},
        {"Future<i32>", false, true},
        {"Arc<Mutex<i32>>", false, false},
        {"Vec<Mutex<i32>>", false, true},
        {"Locked", false, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(a.holds_drop_value(r.type, 0), r.drop) << r.type;
        EXPECT_EQ(a.holds_resource(r.type, 0), r.resource) << r.type;
        // Asked again, the remembered answer is the same.
        EXPECT_EQ(a.holds_resource(r.type, 0), r.resource) << r.type;
    }
}

// nested("File", 2) gives Vec<Vec<File>>; 0 levels give the inner type unchanged.
std::string nested(const std::string& inner, int levels) {
    std::string t = inner;
    for (int i = 0; i < levels; ++i) t = "Vec<" + t + ">";
    return t;
}

// An answer the depth limit made false is not reused where more depth is left.
TEST(AnalysisResources, DepthLimitAnswersAreNotReused) {
    auto p = analyze_program(kProgram);
    auto& a = *p->analyzer;
    const std::string deep = nested("File", 20);
    // Must come before the question at depth 0: from 10, the 20 wrappers pass the limit and hide
    // File. Were that false kept for the type, the next line would get it too.
    EXPECT_FALSE(a.holds_drop_value(deep, 10));
    EXPECT_TRUE(a.holds_drop_value(deep, 0));
    const std::string deep_lock = nested("Mutex<i32>", 20);
    EXPECT_FALSE(a.holds_resource(deep_lock, 10));
    EXPECT_TRUE(a.holds_resource(deep_lock, 0));
    // Thirty wrappers pass the limit even from depth 0, so false here means not found within the
    // limit.
    EXPECT_FALSE(a.holds_drop_value(nested("File", 30), 0));
}

// Types that name themselves many times: each question stays cheap (the plain
// depth-limited walk would visit 2^24 paths).
TEST(AnalysisResources, SelfReferentialTypesStayLinear) {
    // S only refers to itself, while A, B and C form a ring whose one resource is the lock in C,
    // reached from A through B.
    auto p = analyze_program(
        "struct File { fd: i32 }\n"
        "impl Drop for File { fn drop(&mut self) { } }\n"
        "struct S { a: Option<Box<S>>, b: Option<Box<S>>, c: Vec<S>, d: (S, S) }\n"
        "struct A { x: Option<B>, y: Option<B>, z: Vec<B> }\n"
        "struct B { x: Option<C>, y: Option<C>, z: Vec<C> }\n"
        "struct C { x: Option<A>, y: Option<A>, z: Vec<A>, lock: Vec<Mutex<i32>> }\n"
        "fn main() { }\n");
    auto& a = *p->analyzer;
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(a.holds_drop_value("S", 0));
        EXPECT_FALSE(a.holds_resource("S", 0));
        EXPECT_TRUE(a.holds_resource("A", 0));
        EXPECT_FALSE(a.holds_drop_value("A", 0));
    }
}

}  // namespace
}  // namespace kest::frontend
