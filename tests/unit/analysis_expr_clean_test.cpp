// Realistic programs that are correct publish nothing: a false error is the
// fault users meet first. They use structs, loops, closures, Vec and string
// methods, matches and Option values, so a false error of any of those cases
// shows up here.
#include <gtest/gtest.h>

#include <string>

#include "analysis_stmtexpr_helpers.h"

namespace kest::testing {
namespace {

const char* const kInventory = R"kest(struct Item {
    name: string,
    price: f64,
    count: i32,
}

fn total(items: Vec<Item>) -> f64 {
    let mut sum = 0.0
    for item in items {
        sum = sum + item.price * (item.count as f64)
    }
    return sum
}

fn label(item: &Item) -> string {
    if item.count == 0 {
        return item.name + " (sold out)"
    }
    item.name
}

fn main() {
    let mut items: Vec<Item> = Vec::new()
    items.push(Item { name: "pen", price: 1.5, count: 10 })
    items.push(Item { name: "ink", price: 4.25, count: 0 })
    let first = Item { name: "pad", price: 2.0, count: 3 }
    print(label(&first))
    let sum = total(items)
    if sum > 10.0 {
        print("large order")
    } else {
        print("small order")
    }
}
)kest";

const char* const kLoops = R"kest(fn fib(n: i32) -> i64 {
    let mut a: i64 = 0
    let mut b: i64 = 1
    let mut i = 0
    while i < n {
        let next = a + b
        a = b
        b = next
        i += 1
    }
    return a
}

fn first_even(limit: i32) -> i32 {
    let found = loop {
        let mut k = 1
        while k < limit {
            if k % 2 == 0 {
                break
            }
            k += 1
        }
        break k
    }
    found
}

fn main() {
    for n in 0..10 {
        print(fib(n))
    }
    let mut total = 0
    for i = 0; i < 5; i = i + 1 {
        if i == 3 {
            continue
        }
        total = total + i
    }
    let grid = [[1, 2], [3, 4]]
    for row in grid {
        for cell in row {
            total += cell
        }
    }
    let pair = (total, "sum")
    let (value, name) = pair
    print(name, value, pair.0, first_even(9))
}
)kest";

const char* const kClosures = R"kest(fn apply(f: fn(i32) -> i32, x: i32) -> i32 {
    return f(x)
}

fn make_adder(n: i32) -> fn(i32) -> i32 {
    return |x| x + n
}

fn main() {
    let double = |x: i32| x * 2
    let square = |x: i32| {
        let y = x * x
        y
    }
    let add3 = make_adder(3)
    print(apply(double, 4), square(5), add3(1))
    let scale = 1.5
    let scaled = |v: f64| -> f64 { v * scale }
    print(scaled(2.0))
    let words = ["a", "bb", "ccc"]
    let mut longest = ""
    for w in words {
        if len(w) > len(longest) {
            longest = w
        }
    }
    print(longest)
}
)kest";

const char* const kStrings = R"kest(struct Counter {
    hits: i32,
}

impl Counter {
    fn new() -> Counter {
        Counter { hits: 0 }
    }
    fn bump(mut self) -> Counter {
        self.hits = self.hits + 1
        self
    }
    fn report(self) -> string {
        "hits: " + to_string(self.hits)
    }
}

fn greet(name: string, excited: bool) -> string {
    let mut text = "hello, " + name
    if excited {
        text = text + "!"
    }
    text
}

fn main() {
    let c = Counter::new().bump().bump()
    print(c.report())
    let names = vec!["ann", "bo"]
    for n in names {
        print(greet(n, n == "bo"))
    }
    let maybe: Option<i32> = Some(3)
    let value = maybe or 0
    let v = {
        let base = value * 2
        base + 1
    }
    let sign = if v > 0 { "positive" } else { "other" }
    print(sign)
    let _ = greet("x", false)
}
)kest";

const char* const kStudents = R"kest(struct Student {
    name: string,
    grades: Vec<i32>,
}

impl Student {
    fn new(name: string) -> Student {
        Student { name: name, grades: Vec::new() }
    }
    fn add(&mut self, g: i32) {
        self.grades.push(g)
    }
    fn average(&self) -> f64 {
        if self.grades.len() == 0 {
            return 0.0
        }
        let mut sum = 0
        for g in self.grades.iter() {
            sum += g
        }
        (sum as f64) / (self.grades.len() as f64)
    }
}

fn find(students: &Vec<Student>, name: string) -> Option<i32> {
    let mut i = 0
    while i < students.len() {
        if students[i].name == name {
            return Some(i)
        }
        i += 1
    }
    None
}

fn main() {
    let mut s = Student::new("ann")
    s.add(90)
    s.add(80)
    let mut all: Vec<Student> = Vec::new()
    all.push(s)
    let idx = find(&all, "ann")
    match idx {
        Some(k) => print(all[k].average()),
        None => print("missing"),
    }
    let mut counts: HashMap<string, i32> = HashMap::new()
    for w in "a b a".split(" ") {
        let n = counts.get(w).unwrap_or(0)
        counts.insert(w, n + 1)
    }
    let doubled = vec![1, 2, 3].iter().map(|x| x * 2).collect()
    let evens = vec![1, 2, 3, 4].iter().filter(|x| x % 2 == 0).count()
    let mut names = vec!["b", "a"]
    names.sort()
    let upper = "abc".to_upper()
    let first = names[0]
    print(doubled, evens, upper, first, counts.len())
    let text = if evens > 1 { "many" } else { "few" }
    let sized = text.len() + 1
    print(sized)
}
)kest";

TEST(AnalysisExprClean, RealisticProgramsPublishNothing) {
    for (const char* source : {kInventory, kLoops, kClosures, kStrings, kStudents}) expect_published({source, {}});
}

// The same programs with one wrong line at the end of main publish that one
// error: the walk reached every statement before it without a false one.
TEST(AnalysisExprClean, OneWrongLineIsTheOnlyError) {
    for (const char* source : {kInventory, kLoops, kClosures, kStrings, kStudents}) {
        std::string text = source;
        const size_t end = text.rfind("}\n");
        text.insert(end, "    let _wrong: bool = 1\n");
        int line = 1;
        for (size_t i = 0; i < end; ++i) line += text[i] == '\n';
        expect_published({text, {"error " + std::to_string(line) +
                                  ":9 type mismatch in variable initialization: expected bool, got i32"}});
    }
}

}  // namespace
}  // namespace kest::testing
