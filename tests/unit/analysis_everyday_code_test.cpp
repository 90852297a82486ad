// Everyday programs the analysis once refused: literals inside compound values,
// aliases inside compound types, values of a type it cannot tell, loops that
// never end, heaps, spawned tasks and tuples. Each row is a whole program and
// the exact list the server publishes for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::frontend {
namespace {

using testing::published_diagnostics;
using Lines = std::vector<std::string>;

using Row = testing::PublishedRow;
using testing::expect_rows;

// A number literal inside an array, a tuple or a struct field takes the width
// written for its place, as a plain literal does in a typed `let`.
TEST(AnalysisEverydayCode, LiteralsTakeTheWidthOfTheirPlace) {
    expect_rows({
        {"struct Segment { ends: (f64, f64), weights: [f64; 2] }\n"
         "fn halves() -> [f64; 2] {\n    [0.5, 0.5]\n}\n"
         "fn total(xs: [f32; 3]) -> f32 {\n    xs[0] + xs[1] + xs[2]\n}\n"
         "fn first(a: [f64; 2]) -> f64 {\n    a[0]\n}\n"
         "fn main() {\n"
         "    let a: [f64; 3] = [1.0, 2.0, 3.0]\n"
         "    let p: (f64, f64) = (1.0, -2.0)\n"
         "    let big: [i64; 2] = [1, 2]\n"
         "    let zeros: [f64; 4] = [0.0; 4]\n"
         "    let grid: [[f64; 2]; 2] = [[1.0, 0.0], [0.0, 1.0]]\n"
         "    let tagged: (i64, string) = (7, \"seven\")\n"
         "    let mut s = Segment { ends: (0.0, 1.0), weights: [1.0, 2.0] }\n"
         "    s.ends = (2.0, 3.0)\n"
         "    println(a[0] + p.0 + halves()[1] + zeros[0] + grid[1][1] + s.ends.1 + s.weights[0])\n"
         "    println(total([1.0, 2.0, 3.0]) + first([1.0, 2.0]))\n"
         "    println(big[0] + tagged.0)\n"
         "}\n",
         {}},
        // A float never stands for an integer, and an integer literal does not
        // become a float: those stay reported, as in a plain `let`.
        {"fn main() {\n    let a: [i32; 2] = [1.0, 2.0]\n    let b: (f64, f64) = (1, 2)\n    println(a[0])\n"
         "    println(b.0)\n}\n",
         {"error 2:9 type mismatch in variable initialization: expected [2]i32, got [2]f32",
          "error 3:9 type mismatch in variable initialization: expected (f64, f64), got (i32, i32)"}},
        {"fn main() {\n    let a: [f64; 3] = [1.0, 2.0]\n    println(a[0])\n}\n",
         {"error 2:9 type mismatch in variable initialization: expected [3]f64, got [2]f64"}},
    });
}

TEST(AnalysisEverydayCode, AliasesStandForTheirTypesInsideCompounds) {
    expect_rows({
        {"type Id = i32\n"
         "fn pair(a: Id) -> (Id, Id) {\n    (a, a)\n}\n"
         "fn main() {\n    let x: Id = 3\n    let r: &Id = &x\n    let ids: [Id; 2] = [1, 2]\n"
         "    let p: (Id, Id) = pair(x)\n    println(p.0 + *r + ids[0])\n}\n",
         {}},
        // An alias inside another alias, one declared after its user, a generic
        // alias, and one that refers to itself.
        {"type Row = [Cell; 2]\ntype Cell = f64\ntype Pair<T> = (T, T)\ntype Chain = Vec<Chain>\n"
         "fn row() -> Row {\n    [1.0, 2.0]\n}\n"
         "fn both(c: Cell) -> Pair<Cell> {\n    (c, c)\n}\n"
         "fn main() {\n    let r: [f64; 2] = row()\n    let p: (f64, f64) = both(r[0])\n    let c: Chain = Vec::new()\n"
         "    println(p.1 + c.len())\n}\n",
         {}},
        {"type Id = i32\nfn main() {\n    let p: (Id, Id) = (1, \"two\")\n    println(p.0)\n}\n",
         {"error 3:9 type mismatch in variable initialization: expected (i32, i32), got (i32, string)"}},
    });
}

// A value whose type the analysis cannot tell is accepted wherever it goes:
// the only report is the fault that made it unknown, if there was one.
TEST(AnalysisEverydayCode, UnknownTypesBringNoSecondError) {
    expect_rows({
        {"fn main() {\n"
         "    let mut seen: HashSet<i32> = HashSet::new()\n    seen.insert(3)\n    let ok = true\n"
         "    if seen.contains(3) {\n        println(\"yes\")\n    }\n"
         "    if seen.contains(3) && ok {\n        println(\"both\")\n    }\n"
         "    while !seen.contains(4) || !ok {\n        seen.insert(4)\n    }\n"
         "    let c = 'a'\n    if c.is_digit() {\n        println(\"digit\")\n    }\n"
         "    let flag: Option<bool> = Some(true)\n    if let Some(on) = flag {\n        if on {\n"
         "            println(\"on\")\n        }\n    }\n"
         "    let xs = vec![1, 2, 3]\n    for pair in xs.iter().enumerate() {\n        println(pair.0)\n    }\n"
         "    if let Some(v) = xs.first() {\n        let r: &i32 = &v\n        println(r)\n    }\n}\n",
         {}},
        // A linked-list walk through references.
        {"struct Node { value: i32, next: Option<Box<Node>> }\n"
         "fn sum(head: &Option<Box<Node>>) -> i32 {\n    let mut total = 0\n    let mut cur = head\n"
         "    while let Some(n) = cur {\n        total += n.value\n        cur = &n.next\n    }\n    total\n}\n"
         "fn main() {\n    println(sum(&None))\n}\n",
         {}},
        // A closure whose value is of unknown type gives that value, not void.
        {"fn main() {\n    let mut pending: Deque<string> = Deque::new()\n    pending.push_back(\"a\")\n"
         "    let task = spawn(|| {\n        pending.len()\n    })\n    let total = task.await\n"
         "    let both: (i32, i32) = (1, total)\n    println(both.0)\n}\n",
         {}},
        // One fault, one error, also when what follows uses the unknown value.
        {"fn main() {\n    let t = nosuch\n    if t {\n    }\n    let d = *t\n    let e = t.0\n    let b = t && true\n"
         "    println(d)\n    println(e)\n    println(b)\n}\n",
         {"error 2:13 use of undeclared identifier 'nosuch'"}},
        {"trait Iter {\n    type Item\n    fn next(mut self) -> Item\n}\nstruct Count { n: i32 }\n"
         "impl Iter for Count {\n    fn next(mut self) -> i32 {\n        self.n\n    }\n}\nfn main() {\n}\n",
         {"error 6:6 missing associated type 'Item' in impl for Iter"}},
        {"fn show<T: Printabel>(x: T) -> string {\n    x.describe()\n}\nfn main() {\n    println(show(1))\n}\n",
         {"error 1:9 where clause references unknown trait 'Printabel'"}},
        // A mismatch with a cause of its own stays, and names the unknown part '_'.
        {"fn main() {\n    let n: i32 = &nosuch\n    println(n)\n}\n",
         {"error 2:19 use of undeclared identifier 'nosuch'",
          "error 2:9 type mismatch in variable initialization: expected i32, got &_"}},
    });
}

TEST(AnalysisEverydayCode, WhileTrueWithoutBreakLeavesTheFunction) {
    expect_rows({
        {"fn first_negative(v: Vec<i32>) -> i32 {\n    let mut i = 0\n    while true {\n"
         "        if v[i] < 0 {\n            return i\n        }\n        i += 1\n    }\n}\n"
         "fn main() {\n    println(first_negative(vec![3, -1]))\n}\n",
         {}},
        {"fn count(limit: i32) -> i32 {\n    let mut i = 0\n    while true {\n        if i == limit {\n"
         "            break\n        }\n        i += 1\n    }\n}\nfn main() {\n    println(count(3))\n}\n",
         {"error 1:4 function 'count' does not return a value on all code paths"}},
    });
}

// A task may take values of the library types and plain data that refers back
// to itself; what cannot cross threads is still found, through the cycle too.
TEST(AnalysisEverydayCode, SpawnedTasksCaptureLibraryValuesAndRecursiveData) {
    expect_rows({
        {"struct Node { value: i32, next: Option<Box<Node>> }\n"
         "enum Tree { Leaf(i32), Branch(Vec<Tree>) }\n"
         "fn main() {\n    let c = 'x'\n    let mut seen: HashSet<i32> = HashSet::new()\n    seen.insert(1)\n"
         "    let mut totals: BTreeMap<string, i32> = BTreeMap::new()\n    totals.insert(\"a\", 1)\n"
         "    let mut queue: Deque<i32> = Deque::new()\n    queue.push_back(1)\n"
         "    let list = Node { value: 1, next: None }\n    let tree = Tree::Branch(vec![Tree::Leaf(1)])\n"
         "    let task = spawn(|| {\n        println(c)\n        println(seen.len() + totals.len() + queue.len())\n"
         "        println(list.value)\n        match tree {\n            Tree::Leaf(n) => println(n),\n"
         "            Tree::Branch(kids) => println(kids.len()),\n        }\n    })\n    task.await\n}\n",
         {}},
        {"struct Chain { rest: Option<Box<Chain>>, at: *i32 }\nstruct Holder { chains: Vec<Chain> }\n"
         "fn run(h: Holder) {\n    let task = spawn(|| {\n        println(h.chains.len())\n    })\n    task.await\n}\n"
         "fn main() {\n}\n",
         {"error 4:16 spawned task cannot capture 'h': its field 'chains.at' holds a raw pointer (*i32)"}},
    });
}

// An empty min-heap learns its element type from its first push, as a max-heap does.
TEST(AnalysisEverydayCode, MinHeapLearnsItsElementType) {
    expect_rows({
        {"fn main() {\n    let mut waiting = BinaryHeap::new_min()\n    waiting.push(30)\n    waiting.push(10)\n"
         "    let next: i32 = waiting.pop().unwrap()\n    println(next + waiting.len())\n}\n",
         {}},
        {"struct Job { id: i32 }\nfn main() {\n    let mut jobs = BinaryHeap::new_min()\n    jobs.push(Job { id: 1 })\n"
         "    println(jobs.len())\n}\n",
         {"error 4:9 BinaryHeap<Job> needs an order for its values"}},
    });
}

TEST(AnalysisEverydayCode, TuplesOfCopyValuesAreCopy) {
    expect_rows({
        {"fn dup<T: Copy>(x: T) -> (T, T) {\n    (x, x)\n}\n"
         "fn main() {\n    let p = dup((1, 2))\n    let q = dup((1.5, (true, 'c')))\n    println(p.0.0 + q.1.0)\n}\n",
         {}},
        {"fn dup<T: Copy>(x: T) -> (T, T) {\n    (x, x)\n}\nfn main() {\n    let p = dup((1, \"one\"))\n"
         "    println(p.0.0)\n}\n",
         {"error 5:13 type '(i32, string)' does not implement trait 'Copy' required by type parameter 'T'"}},
    });
}

}  // namespace
}  // namespace kest::frontend
