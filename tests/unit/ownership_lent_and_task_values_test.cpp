// Values with a destructor that the program never owns where it uses them, or
// owns only once: an element a loop lends, matched or taken apart, binds its
// parts as borrows; a spawned task runs once and may consume what moved into
// it, while an ordinary closure or a defer, which may run again or late, may
// not. Whole programs through the server, with the real analysis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

struct ProgramCase {
    const char* name;
    const char* body;  // after the shared declarations below
    std::vector<std::string> expected;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Nineteen lines: a body's first line is line 20.
const std::string kDeclarations =
    "struct File {\n"
    "    name: string,\n"
    "}\n"
    "impl Drop for File {\n"
    "    fn drop(&mut self) {\n"
    "        println(\"closing {self.name}\")\n"
    "    }\n"
    "}\n"
    "struct Holder {\n"
    "    file: File,\n"
    "    id: i32,\n"
    "}\n"
    "enum Res {\n"
    "    Disk(File),\n"
    "    Memory(i32),\n"
    "}\n"
    "fn close(f: File) {\n"
    "    println(f.name)\n"
    "}\n";

class OwnershipLentAndTaskValues : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(OwnershipLentAndTaskValues, PublishesExactly) {
    const std::string source = kDeclarations + GetParam().body;
    EXPECT_EQ(published_diagnostics(source), GetParam().expected) << source;
}

const ProgramCase kCases[] = {
    // ---- an element the loop lends: its parts are borrowed
    {"match_over_iter",
     "fn main() {\n"
     "    let slots = vec![Some(File { name: \"a\" }), None]\n"
     "    for s in slots.iter() {\n"
     "        match s {\n"
     "            Some(f) => println(f.name),\n"
     "            None => println(\"empty\"),\n"
     "        }\n"
     "    }\n"
     "}\n",
     {}},
    {"if_let_over_a_borrowed_vector",
     "fn main() {\n"
     "    let slots = vec![Some(File { name: \"a\" }), None]\n"
     "    for s in &slots {\n"
     "        if let Some(f) = s {\n"
     "            println(f.name)\n"
     "        }\n"
     "    }\n"
     "}\n",
     {}},
    {"struct_pattern",
     "fn main() {\n"
     "    let all = vec![Holder { file: File { name: \"a\" }, id: 1 }]\n"
     "    for h in all.iter() {\n"
     "        match h {\n"
     "            Holder { file, id } => println(\"{file.name} {id}\"),\n"
     "        }\n"
     "    }\n"
     "}\n",
     {}},
    {"enum_payload_over_a_vec_parameter",
     "fn disks(all: &Vec<Res>) -> i32 {\n"
     "    let mut n = 0\n"
     "    for r in all.iter() {\n"
     "        match r {\n"
     "            Res::Disk(f) => {\n"
     "                n += f.name.len()\n"
     "            }\n"
     "            Res::Memory(_) => {}\n"
     "        }\n"
     "    }\n"
     "    return n\n"
     "}\n"
     "fn main() {\n"
     "    let all = vec![Res::Disk(File { name: \"a\" }), Res::Memory(4)]\n"
     "    println(disks(&all))\n"
     "}\n",
     {}},
    // A name bound inside a borrowed value is a borrow too, matched again.
    {"match_on_a_binding_of_a_borrowed_match",
     "fn show(o: &Option<Option<File>>) {\n"
     "    match o {\n"
     "        Some(inner) => {\n"
     "            match inner {\n"
     "                Some(f) => println(f.name),\n"
     "                None => {}\n"
     "            }\n"
     "        }\n"
     "        None => {}\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let o = Some(Some(File { name: \"a\" }))\n"
     "    show(&o)\n"
     "}\n",
     {}},
    // The element is still only lent: its payload cannot be given away.
    {"payload_moved_out_of_a_lent_element",
     "fn main() {\n"
     "    let slots = vec![Some(File { name: \"a\" }), None]\n"
     "    for s in slots.iter() {\n"
     "        match s {\n"
     "            Some(f) => close(f),\n"
     "            None => {}\n"
     "        }\n"
     "    }\n"
     "}\n",
     {"error 24:30 cannot move 'f': it is a borrow of a value with a destructor"}},
    {"payload_moved_out_by_if_let",
     "fn main() {\n"
     "    let slots = vec![Some(File { name: \"a\" }), None]\n"
     "    for s in &slots {\n"
     "        if let Some(f) = s {\n"
     "            close(f)\n"
     "        }\n"
     "    }\n"
     "}\n",
     {"error 24:19 cannot move 'f': it is a borrow of a value with a destructor"}},

    {"field_moved_out_by_a_struct_pattern",
     "fn main() {\n"
     "    let all = vec![Holder { file: File { name: \"a\" }, id: 1 }]\n"
     "    for h in all.iter() {\n"
     "        match h {\n"
     "            Holder { file, id } => close(file),\n"
     "        }\n"
     "    }\n"
     "}\n",
     {"error 24:42 cannot move 'file': it is a borrow of a value with a destructor"}},
    // Each level of a nested pattern borrows from the one around it.
    {"nested_struct_pattern",
     "struct Outer {\n"
     "    h: Holder,\n"
     "    tag: string,\n"
     "}\n"
     "fn show(f: &File) {\n"
     "    println(f.name)\n"
     "}\n"
     "fn tags(all: &Vec<Outer>) {\n"
     "    for o in all {\n"
     "        match o {\n"
     "            Outer { h: Holder { file, id }, tag } if id > 2 => close(file),\n"
     "            Outer { h: Holder { file, id }, tag } => {\n"
     "                show(&file)\n"
     "                println(\"{file.name} {id} {tag}\")\n"
     "            }\n"
     "        }\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    tags(&vec![])\n"
     "}\n",
     {"error 30:70 cannot move 'file': it is a borrow of a value with a destructor"}},

    // ---- a spawned task owns what moved into it, and runs once
    {"task_closes_what_it_took",
     "async fn run() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let t = spawn(|| { close(conn) })\n"
     "    t.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {}},
    {"task_drops_what_it_took",
     "async fn run() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let t = spawn(|| { drop(conn) })\n"
     "    t.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {}},
    {"task_iterates_and_rebinds_what_it_took",
     "async fn run() {\n"
     "    let files = vec![File { name: \"a\" }, File { name: \"b\" }]\n"
     "    let more = vec![File { name: \"c\" }]\n"
     "    let t = spawn(|| {\n"
     "        for f in files {\n"
     "            close(f)\n"
     "        }\n"
     "        let mine = more\n"
     "        println(mine.len())\n"
     "    })\n"
     "    t.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {}},
    {"task_inside_a_task",
     "async fn run() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let outer = spawn(|| {\n"
     "        let inner = spawn(|| { close(conn) })\n"
     "        inner.await\n"
     "    })\n"
     "    outer.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {}},
    // Running once is no licence to consume twice.
    {"task_consumes_twice",
     "async fn run() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let t = spawn(|| {\n"
     "        close(conn)\n"
     "        println(conn.name)\n"
     "    })\n"
     "    t.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {"error 24:17 use of moved value: 'conn'"}},

    // ---- closures and defers may run again, or late
    {"closure_that_moved_the_value_in",
     "fn main() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let finish = [move conn] || close(conn)\n"
     "    finish()\n"
     "}\n",
     {"error 22:39 cannot move 'conn' inside a closure or defer: it has a destructor"}},
    {"defer",
     "fn main() {\n"
     "    let log = File { name: \"log\" }\n"
     "    defer close(log)\n"
     "    println(\"working\")\n"
     "}\n",
     {"error 22:17 cannot move 'log' inside a closure or defer: it has a destructor"}},
    {"closure_inside_a_task",
     "async fn run() {\n"
     "    let conn = File { name: \"db\" }\n"
     "    let t = spawn(|| {\n"
     "        let again = || close(conn)\n"
     "        again()\n"
     "    })\n"
     "    t.await\n"
     "}\n"
     "fn main() {\n"
     "    println(\"start\")\n"
     "}\n",
     {"error 23:30 cannot move 'conn' inside a closure or defer: it has a destructor"}},
};

INSTANTIATE_TEST_SUITE_P(Programs, OwnershipLentAndTaskValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kest::testing
