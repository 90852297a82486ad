// Clean, realistic programs that call methods on every kind of receiver and
// use matches as values publish nothing; method chains longer than any nesting
// bound are typed in a loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis_stmtexpr_helpers.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

// There is no expected list, because membership in this table already means that nothing may be
// published.
struct CleanProgram {
    const char* name;
    const char* source;
};

// Kept beside CleanProgram so that googletest finds it and names the program when a check fails.
void PrintTo(const CleanProgram& c, std::ostream* os) { *os << c.name; }

// A suite separate from the one for faulty programs, so a false alarm on valid code shows up under
// its own name.
class CleanMethodPrograms : public ::testing::TestWithParam<CleanProgram> {};

// The comparison is with an empty vector instead of a call to empty(), so a failure prints the
// unwanted messages themselves, followed by the program.
TEST_P(CleanMethodPrograms, PublishNothing) {
    EXPECT_EQ(published_diagnostics(GetParam().source), std::vector<std::string>{}) << GetParam().source;
}

// The programs are long on purpose of coverage: a check that is too strict anywhere in them fails
// the case. In the first, classify matches all four Token variants and so needs no `_` arm, and
// patterns apply through `&Token` as well as to values. In the second, Dog has no describe of its
// own, so `dog.describe()` must resolve to the body in the trait, `a.sound()` must resolve through
// `Box<dyn Animal>`, and `b.is_old()` must reach Dog through its Box.
const CleanProgram kPrograms[] = {
    {"tokens_and_collections",
     "enum Token {\n"
     "    Num(i64),\n"
     "    Op(string),\n"
     "    LParen,\n"
     "    RParen,\n"
     "}\n"
     "\n"
     "struct Lexer {\n"
     "    chars: Vec<char>,\n"
     "    pos: i32,\n"
     "}\n"
     "\n"
     "impl Lexer {\n"
     "    fn new(text: string) -> Lexer {\n"
     "        return Lexer { chars: text.chars(), pos: 0 }\n"
     "    }\n"
     "\n"
     "    fn at_end(&self) -> bool {\n"
     "        return self.pos >= self.chars.len()\n"
     "    }\n"
     "\n"
     "    fn advance(&mut self) {\n"
     "        self.pos = self.pos + 1\n"
     "    }\n"
     "}\n"
     "\n"
     "fn classify(t: &Token) -> string {\n"
     "    return match t {\n"
     "        Token::Num(n) => \"number {n}\",\n"
     "        Token::Op(s) => \"operator {s}\",\n"
     "        Token::LParen => \"(\",\n"
     "        Token::RParen => \")\",\n"
     "    }\n"
     "}\n"
     "\n"
     "fn sum_numbers(tokens: &Vec<Token>) -> i64 {\n"
     "    let mut total: i64 = 0\n"
     "    for t in tokens.iter() {\n"
     "        match t {\n"
     "            Token::Num(n) => {\n"
     "                total = total + n\n"
     "            }\n"
     "            _ => {}\n"
     "        }\n"
     "    }\n"
     "    return total\n"
     "}\n"
     "\n"
     "fn first_op(tokens: &Vec<Token>) -> Option<string> {\n"
     "    for t in tokens.iter() {\n"
     "        if let Token::Op(s) = t {\n"
     "            return Some(s)\n"
     "        }\n"
     "    }\n"
     "    return None\n"
     "}\n"
     "\n"
     "fn main() {\n"
     "    let mut lexer = Lexer::new(\"1 + 2\")\n"
     "    while !lexer.at_end() {\n"
     "        lexer.advance()\n"
     "    }\n"
     "    let tokens = vec![Token::Num(1), Token::Op(\"+\"), Token::Num(2)]\n"
     "    let total = sum_numbers(&tokens)\n"
     "    println(\"total {total}\")\n"
     "    let kind = classify(&tokens[0])\n"
     "    println(kind)\n"
     "    match first_op(&tokens) {\n"
     "        Some(op) => println(\"first op {op}\"),\n"
     "        None => println(\"no op\"),\n"
     "    }\n"
     "    let label = if total > 2 { \"big\" } else { \"small\" }\n"
     "    println(label)\n"
     "    let words = vec![\"a\", \"bb\", \"ccc\"]\n"
     "    let lengths = words.map(|w| w.len())\n"
     "    println(\"{lengths}\")\n"
     "    let long = words.filter(|w| w.len() > 1)\n"
     "    let n = long.len()\n"
     "    println(\"{n}\")\n"
     "    let any_long = words.any(|w| w.len() > 2)\n"
     "    if any_long {\n"
     "        println(\"some long word\")\n"
     "    }\n"
     "    let mut counts: HashMap<string, i32> = HashMap::new()\n"
     "    counts.insert(\"a\", 1)\n"
     "    match counts.get(\"a\") {\n"
     "        Some(c) => println(\"a: {c}\"),\n"
     "        None => {}\n"
     "    }\n"
     "    let maybe = counts.get(\"b\").unwrap_or(0)\n"
     "    if maybe == 0 && counts.contains_key(\"a\") {\n"
     "        println(\"only a\")\n"
     "    }\n"
     "    let values = counts.values()\n"
     "    let mut sorted = values.sorted()\n"
     "    sorted.push(3)\n"
     "    let first = sorted.first()\n"
     "    if first.is_some() {\n"
     "        println(\"first\")\n"
     "    }\n"
     "}\n"},
    {"traits_and_boxes",
     "trait Animal {\n"
     "    fn name(&self) -> string\n"
     "    fn sound(&self) -> string\n"
     "    fn describe(&self) -> string {\n"
     "        return \"an animal\"\n"
     "    }\n"
     "}\n"
     "\n"
     "struct Dog {\n"
     "    name: string,\n"
     "    age: i32,\n"
     "}\n"
     "\n"
     "struct Cat {\n"
     "    name: string,\n"
     "}\n"
     "\n"
     "impl Animal for Dog {\n"
     "    fn name(&self) -> string {\n"
     "        return self.name\n"
     "    }\n"
     "    fn sound(&self) -> string {\n"
     "        return \"woof\"\n"
     "    }\n"
     "}\n"
     "\n"
     "impl Animal for Cat {\n"
     "    fn name(&self) -> string {\n"
     "        return self.name\n"
     "    }\n"
     "    fn sound(&self) -> string {\n"
     "        return \"meow\"\n"
     "    }\n"
     "}\n"
     "\n"
     "impl Dog {\n"
     "    fn birthday(&mut self) {\n"
     "        self.age = self.age + 1\n"
     "    }\n"
     "    fn is_old(&self) -> bool {\n"
     "        return self.age > 10\n"
     "    }\n"
     "}\n"
     "\n"
     "fn loudest(animals: &Vec<Box<dyn Animal>>) -> string {\n"
     "    let mut out = \"\"\n"
     "    for a in animals.iter() {\n"
     "        let s = a.sound()\n"
     "        if s.len() > out.len() {\n"
     "            out = s\n"
     "        }\n"
     "    }\n"
     "    return out\n"
     "}\n"
     "\n"
     "fn greet<T: Animal>(a: &T) -> string {\n"
     "    let n = a.name()\n"
     "    let d = a.describe()\n"
     "    return \"{n}: {d}\"\n"
     "}\n"
     "\n"
     "fn main() {\n"
     "    let mut dog = Dog { name: \"rex\", age: 3 }\n"
     "    dog.birthday()\n"
     "    if dog.is_old() {\n"
     "        println(\"old dog\")\n"
     "    }\n"
     "    let cat = Cat { name: \"tom\" }\n"
     "    let mut zoo: Vec<Box<dyn Animal>> = Vec::new()\n"
     "    zoo.push(Box::new(Dog { name: \"fido\", age: 2 }))\n"
     "    zoo.push(Box::new(cat))\n"
     "    let l = loudest(&zoo)\n"
     "    println(l)\n"
     "    let g = greet(&dog)\n"
     "    println(g)\n"
     "    let b: Box<Dog> = Box::new(Dog { name: \"boxed\", age: 12 })\n"
     "    if b.is_old() {\n"
     "        println(\"boxed dog is old\")\n"
     "    }\n"
     "    let d = dog.describe()\n"
     "    println(d)\n"
     "    let count = zoo.len()\n"
     "    println(\"{count}\")\n"
     "}\n"},
    {"generic_stack_and_closures",
     "struct Stack<T> {\n"
     "    items: Vec<T>,\n"
     "}\n"
     "\n"
     "impl<T> Stack<T> {\n"
     "    fn new() -> Stack<T> {\n"
     "        return Stack { items: Vec::new() }\n"
     "    }\n"
     "    fn push(&mut self, item: T) {\n"
     "        self.items.push(item)\n"
     "    }\n"
     "    fn peek(&self) -> Option<T> {\n"
     "        return self.items.last()\n"
     "    }\n"
     "    fn len(&self) -> i32 {\n"
     "        return self.items.len()\n"
     "    }\n"
     "    fn merge(&mut self, other: Stack<T>) {\n"
     "        for x in other.items {\n"
     "            self.items.push(x)\n"
     "        }\n"
     "    }\n"
     "    fn same_size(&self, other: &Self) -> bool {\n"
     "        return self.len() == other.len()\n"
     "    }\n"
     "}\n"
     "\n"
     "fn make(n: i32) -> Vec<i32> {\n"
     "    let mut out = Vec::new()\n"
     "    for i in 0..n {\n"
     "        out.push(i * i)\n"
     "    }\n"
     "    return out\n"
     "}\n"
     "\n"
     "fn pairs() -> HashMap<string, i32> {\n"
     "    let mut m = HashMap::new()\n"
     "    m.insert(\"one\", 1)\n"
     "    m.insert(\"two\", 2)\n"
     "    return m\n"
     "}\n"
     "\n"
     "fn nested() -> Vec<Vec<i32>> {\n"
     "    let mut rows = Vec::new()\n"
     "    rows.push(vec![1, 2])\n"
     "    rows.push(make(3))\n"
     "    return rows\n"
     "}\n"
     "\n"
     "fn apply(f: fn(i32) -> i32, x: i32) -> i32 {\n"
     "    return f(x)\n"
     "}\n"
     "\n"
     "fn adder(k: i32) -> fn(i32) -> i32 {\n"
     "    return |x| x + k\n"
     "}\n"
     "\n"
     "fn main() {\n"
     "    let mut s: Stack<i32> = Stack::new()\n"
     "    s.push(1)\n"
     "    s.push(item: 2)\n"
     "    let top = s.peek()\n"
     "    match top {\n"
     "        Some(v) => println(\"top {v}\"),\n"
     "        None => println(\"empty\"),\n"
     "    }\n"
     "    let mut t: Stack<i32> = Stack::new()\n"
     "    t.push(5)\n"
     "    if s.same_size(&t) {\n"
     "        println(\"same\")\n"
     "    }\n"
     "    s.merge(t)\n"
     "    let v = make(4)\n"
     "    let total = v.iter().sum()\n"
     "    println(\"{total}\")\n"
     "    let m = pairs()\n"
     "    let keys = m.keys()\n"
     "    for k in keys {\n"
     "        println(k)\n"
     "    }\n"
     "    let rows = nested()\n"
     "    let width = rows[0].len()\n"
     "    println(\"{width}\")\n"
     "    let sq = apply(|x| x * x, 3)\n"
     "    println(\"{sq}\")\n"
     "    let add2 = adder(2)\n"
     "    let five = add2(3)\n"
     "    let seven = adder(3)(4)\n"
     "    println(\"{five} {seven}\")\n"
     "    let n = match five {\n"
     "        5 => 1,\n"
     "        _ => 0,\n"
     "    }\n"
     "    let text = match n {\n"
     "        1 => \"one\",\n"
     "        _ => {\n"
     "            let k = n * 2\n"
     "            \"many {k}\"\n"
     "        }\n"
     "    }\n"
     "    println(text)\n"
     "    let opt = Some(3)\n"
     "    let doubled = opt.map(|x| x * 2).unwrap_or(0)\n"
     "    println(\"{doubled}\")\n"
     "    let res: Result<i32, string> = Ok(4)\n"
     "    let msg = res.map_err(|e| \"failed: {e}\")\n"
     "    if msg.is_ok() {\n"
     "        println(\"ok\")\n"
     "    }\n"
     "    let name = \"World\".to_lower().trim()\n"
     "    if name.starts_with(\"w\") && name.len() > 2 {\n"
     "        println(\"hello {name}\")\n"
     "    }\n"
     "}\n"},
    {"methods_declared_after_use",
     "fn main() {\n"
     "    let r = Rect { w: 2, h: 3 }\n"
     "    let a = r.scaled(h: 2, w: 3)\n"
     "    let b = a.area()\n"
     "    println(\"{b}\")\n"
     "    let c = Counter { n: 0 }\n"
     "    let mut d = c\n"
     "    d.bump(by: 2)\n"
     "    let e = d.get()\n"
     "    if e > 1 {\n"
     "        println(\"bumped\")\n"
     "    }\n"
     "}\n"
     "\n"
     "struct Rect {\n"
     "    w: i32,\n"
     "    h: i32,\n"
     "}\n"
     "\n"
     "impl Rect {\n"
     "    fn scaled(&self, w: i32, h: i32) -> Rect {\n"
     "        return Rect { w: self.w * w, h: self.h * h }\n"
     "    }\n"
     "    fn area(&self) -> i32 {\n"
     "        return self.w * self.h\n"
     "    }\n"
     "}\n"
     "\n"
     "struct Counter {\n"
     "    n: i32,\n"
     "}\n"
     "\n"
     "fn Counter.bump(mut self, by: i32) {\n"
     "    self.n = self.n + by\n"
     "}\n"
     "\n"
     "fn Counter.get(self) -> i32 {\n"
     "    return self.n\n"
     "}\n"},
};

// The last two programs depend on type information that arrives late. In
// generic_stack_and_closures, `Vec::new()` in make gets its element type from the push inside the
// loop and must then agree with the declared Vec<i32>, and `adder(3)(4)` calls a returned
// function. In methods_declared_after_use, main comes first, so Rect, Counter and their methods
// have to be known before its body is checked; a single pass from top to bottom would raise errors
// there.
INSTANTIATE_TEST_SUITE_P(Programs, CleanMethodPrograms, ::testing::ValuesIn(kPrograms));

// `let v = s.trim().trim() ... .len()` with 10,000 calls, then `let _w: bool = v`,
// built by hand (the parser bounds how long a chain it reads), through every
// pass of the analysis.
std::unique_ptr<frontend::AstModule> chain_program(int calls, const std::string& odd_one_out) {
    using namespace frontend;
    auto module = std::make_unique<AstModule>(1, 1);
    auto main_fn = std::make_unique<AstFuncDecl>("main", 1, 1);
    main_fn->return_type = "void";
    main_fn->body = std::make_unique<AstBlockStmt>(1, 11);
    // A reference into the body. It is used only while main_fn still owns that body, before the
    // move at the end.
    auto& stmts = main_fn->body->stmts;
    // The type "auto" stands where the source has no annotation, which leaves s and v to be
    // inferred from their initializers.
    stmts.push_back(std::make_unique<AstVarDeclStmt>("s", "auto",
                                                     std::make_unique<AstLiteralExpr>("abc", true, false, 2, 13),
                                                     false, 2, 9));
    // The tree grows from the inside out: chain holds the expression built so far, starting with
    // the plain name s. With calls at 0 it would stay just that name.
    AstExprPtr chain = std::make_unique<AstIdentifierExpr>("s", 3, 13);
    // Each turn wraps the chain in one more call, so turn 0 becomes the innermost node and the
    // last turn the outermost. A pass that recursed along the receivers would go 10,000 levels
    // deep here.
    for (int i = 0; i < calls; ++i) {
        // All calls share position 3:14, so a message at 3:14 does not tell which link caused it;
        // the method name in the message does.
        auto call = std::make_unique<AstMethodCallExpr>(3, 14);
        // The old chain has to be moved into the new node before chain is overwritten below,
        // otherwise the links built so far would be lost.
        call->receiver = std::move(chain);
        // The && binds tighter than the conditional. For 10,000 calls, turn 5,000 takes
        // odd_one_out if it is not empty, turn 9,999 is len and the others are trim. With only one
        // or two calls the middle is also the last turn, and odd_one_out would replace len.
        call->method = i == calls / 2 && !odd_one_out.empty() ? odd_one_out : (i + 1 == calls ? "len" : "trim");
        chain = std::move(call);
    }
    stmts.push_back(std::make_unique<AstVarDeclStmt>("v", "auto", std::move(chain), false, 3, 9));
    // The bool annotation is the probe: it can only be refused as i32 if the type of the whole
    // chain, ending in len, was carried through to v.
    stmts.push_back(std::make_unique<AstVarDeclStmt>("_w", "bool", std::make_unique<AstIdentifierExpr>("v", 4, 19),
                                                     false, 4, 9));
    // Ownership passes to the module here, and main_fn is null afterwards.
    module->decls.push_back(std::move(main_fn));
    return module;
}

// Runs the semantic analysis directly on a finished tree, with no parser involved. The module is
// only borrowed, so the caller must keep it alive during the call.
std::vector<std::string> analyse(frontend::AstModule* module) {
    // Declared outside the inner block because the analyzer is given its address and must not
    // outlive it.
    frontend::DiagnosticEngine engine;
    {
        // The block ends the analyzer's life before the diagnostics are read.
        frontend::SemanticAnalyzer analyzer(&engine);
        analyzer.analyze(module);
    }
    std::vector<std::string> out;
    // The text is line, column and message without the severity, so expectations here begin with
    // "4:9" where those for published() begin with "error 4:5".
    for (const auto& d : engine.diagnostics)
        out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.message);
    return out;
}

TEST(MethodChains, TenThousandCallsTypedInALoop) {
    // A fresh tree is built for each of the two runs, since the analysis may write inferred types
    // into the one it is given.
    auto module = chain_program(10000, "");
    EXPECT_EQ(analyse(module.get()),
              std::vector<std::string>{"4:9 type mismatch in variable initialization: expected bool, got i32"});
    // A refused call in the middle is reported once, and what follows it is unknown.
    auto broken = chain_program(10000, "shout");
    // At the middle link the receiver is still a string, the result of trim, which is why the
    // message names that type. The 4,999 calls after it add nothing, and v has no known type, so
    // the bool declaration that failed above is now silent as well.
    EXPECT_EQ(analyse(broken.get()), std::vector<std::string>{"3:14 no method named 'shout' for type 'string'"});
}

// The longest chain the parser reads, written as text.
TEST(MethodChains, LongestParsedChain) {
    // The loop below doubles this count while the doubled program still parses. If 512 were the
    // first size refused, calls would stay at 256, so the result is the last power of two accepted
    // and not the exact bound. Without any refusal it ends at 131072 after 17 probes. Only the
    // parser's diagnostics are examined: the mismatch on _w is present by design and would
    // otherwise end the search at the first probe.
    int calls = 1;
    auto program = [](int n) {
        std::string text = "fn main() {\nlet s = \"abc\"\nlet v = s";
        for (int i = 0; i < n; ++i) text += ".trim()";
        return text + ".len()\nlet _w: bool = v\n}\n";
    };
    while (calls < 100000 && analyze_source(program(calls * 2))->parse_engine.diagnostics.empty()) calls *= 2;
    // The probes discard their results, so the accepted size is analysed once more to look at what
    // it publishes.
    const auto run = analyze_source(program(calls));
    // One mismatch naming i32 shows that the entire chain was typed; an extra entry would mean
    // that its length caused an error of its own.
    EXPECT_EQ(run->published(),
              std::vector<std::string>{"error 4:5 type mismatch in variable initialization: expected bool, got i32"});
}

}  // namespace
}  // namespace kest::testing
