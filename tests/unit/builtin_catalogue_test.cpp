// The builtin library's catalogue: what its rows make the analysis, the
// ownership checker, hover and completion say. Where the method tables and the
// checker's name lists once disagreed, the row of the method's own type holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis_frame_helpers.h"
#include "frontend/analysis/builtin_catalogue.h"
#include "lsp/completion.h"
#include "lsp/hover_docs.h"
#include "lsp/json_text.h"
#include "lsp/server.h"
#include "support/published_diagnostics.h"

namespace kest::testing {
namespace {

struct CatalogueCase {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
};

void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.name; }

class CatalogueReadings : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueReadings, PublishesExactly) {
    EXPECT_EQ(published_diagnostics(GetParam().source), GetParam().expected) << GetParam().source;
}

const CatalogueCase kReadings[] = {
    // reverse and dedup on a Vec give a new Vec: the receiver is only read, so
    // a live shared borrow of it is no conflict.
    {"vec_reverse_while_an_element_is_borrowed",
     "fn main() {\n"
     "    let scores = vec![3, 1, 2]\n"
     "    let second = &scores[1]\n"
     "    let backwards = scores.reverse()\n"
     "    println(second)\n"
     "    println(backwards.len())\n"
     "}\n",
     {}},
    {"vec_dedup_while_an_element_is_borrowed",
     "fn main() {\n"
     "    let readings = vec![4, 4, 7]\n"
     "    let first = &readings[0]\n"
     "    let distinct = readings.dedup()\n"
     "    println(first)\n"
     "    println(distinct.len())\n"
     "}\n",
     {}},
    {"fixed_array_reverse_while_an_element_is_borrowed",
     "fn main() {\n"
     "    let days = [1, 2, 3]\n"
     "    let middle = &days[1]\n"
     "    let backwards = days.reverse()\n"
     "    println(middle)\n"
     "    println(backwards.len())\n"
     "}\n",
     {}},
    {"string_reverse_while_it_is_borrowed",
     "fn main() {\n"
     "    let word = \"stressed\"\n"
     "    let shown = &word\n"
     "    let backwards = word.reverse()\n"
     "    println(shown)\n"
     "    println(backwards)\n"
     "}\n",
     {}},
    // The new Vec is the point of the call.
    {"vec_reverse_result_dropped",
     "fn main() {\n"
     "    let scores = vec![3, 1, 2]\n"
     "    scores.reverse()\n"
     "    println(scores.len())\n"
     "}\n",
     {"warning 3:11 'reverse()' returns a new collection; the result is unused"}},
    // reserve changes the Vec it is called on.
    {"vec_reserve_while_an_element_is_borrowed",
     "fn main() {\n"
     "    let mut names = vec![\"ann\", \"bob\"]\n"
     "    let first = &names[0]\n"
     "    names.reserve(10)\n"
     "    println(first)\n"
     "}\n",
     {"error 4:5 cannot borrow 'names' as mutable because it is also borrowed as immutable"}},
    // A fixed-size array keeps its length whatever the Vec rows say.
    {"fixed_array_dedup_changes_the_length",
     "fn main() {\n"
     "    let mut days = [1, 1, 2]\n"
     "    let distinct = days.dedup()\n"
     "    println(distinct)\n"
     "}\n",
     {"error 3:24 'dedup' changes the length, but a fixed-size array [i32; N] cannot grow or shrink"}},
    // A row says what each argument goes through: insert borrows its index and
    // takes the value it stores.
    {"vec_insert_takes_its_value_argument",
     "struct Lease {\n"
     "    holder: string\n"
     "}\n"
     "impl Drop for Lease {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"released\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let mut leases: Vec<Lease> = Vec::new()\n"
     "    let slot = 0\n"
     "    let lease = Lease { holder: \"ann\" }\n"
     "    leases.insert(slot, lease)\n"
     "    println(slot)\n"
     "    println(lease.holder)\n"
     "}\n",
     {"error 15:13 use of moved value: 'lease'"}},
    // A constructor row of an empty collection lets it learn its element type
    // from its first insertion; with_capacity and an unused map learn nothing.
    {"empty_collections_learn_their_element_type",
     "fn main() {\n"
     "    let mut seen = HashSet::new()\n"
     "    seen.insert(3)\n"
     "    let mut queue = Deque::new()\n"
     "    queue.push_back(\"first\")\n"
     "    let mut sizes = BinaryHeap::new_min()\n"
     "    sizes.push(4)\n"
     "    let tally = BTreeMap::new()\n"
     "    let spare = Vec::with_capacity(8)\n"
     "    println(seen.len())\n"
     "    println(queue.len())\n"
     "    println(sizes.len())\n"
     "}\n",
     {"error 8:9 cannot infer the element type of 'tally'",
      "warning 8:9 unused variable 'tally' (prefix with '_' to silence)",
      "warning 9:9 unused variable 'spare' (prefix with '_' to silence)"}},
    // A builtin function's row gives its fixed parameters, each checked.
    {"builtin_function_parameters_come_from_its_row",
     "fn main() {\n"
     "    let key = derive_key(\"hunter2\", \"salt\", \"many\")\n"
     "    println(key)\n"
     "    let voice = audio_play(1, 0.5, 1.0)\n"
     "    println(voice)\n"
     "}\n",
     {"error 2:45 argument 3 ('iterations') of 'derive_key' expects 'i32' but got 'string'",
      "error 4:17 'audio_play' takes 4 argument(s) but 3 were given"}},
    // Some's row takes the value it wraps.
    {"some_takes_the_value_it_wraps",
     "struct Lease {\n"
     "    holder: string\n"
     "}\n"
     "impl Drop for Lease {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"released\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let lease = Lease { holder: \"ann\" }\n"
     "    let kept = Some(lease)\n"
     "    println(lease.holder)\n"
     "    match kept {\n"
     "        Some(l) => println(l.holder),\n"
     "        None => println(\"none\"),\n"
     "    }\n"
     "}\n",
     {"error 12:13 use of moved value: 'lease'"}},
    // none tests every element as any and all do, so its closure's parameter is
    // the element: a wrong method on it is reported, as it is for any.
    {"vec_none_gives_its_closure_the_element",
     "fn main() {\n"
     "    let names = vec![\"ann\", \"bob\"]\n"
     "    let long = names.any(|n| n.len() > 3)\n"
     "    let blank = names.none(|n| n.is_blank())\n"
     "    println(long)\n"
     "    println(blank)\n"
     "}\n",
     {"error 4:33 no method named 'is_blank' for type 'string'"}},
    // A row says whether a method copies elements out; a method without a row
    // (take) keeps the name's reading.
    {"copying_elements_with_a_destructor",
     "struct Lease {\n"
     "    holder: string\n"
     "}\n"
     "impl Drop for Lease {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"released\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let leases: Vec<Lease> = vec![Lease { holder: \"ann\" }]\n"
     "    let newest = leases.last()\n"
     "    let some = leases.take(1)\n"
     "    let by_name: HashMap<string, Lease> = HashMap::new()\n"
     "    let held = by_name.values()\n"
     "    let count = leases.len()\n"
     "    println(count)\n"
     "}\n",
     {"error 11:24 'last' copies elements of 'Vec<Lease>', which have a destructor (impl Drop)",
      "error 12:22 'take' copies elements of 'Vec<Lease>', which have a destructor (impl Drop)",
      "error 14:23 'values' copies elements of 'HashMap<string, Lease>', which have a destructor (impl Drop)",
      "warning 11:9 unused variable 'newest' (prefix with '_' to silence)",
      "warning 12:9 unused variable 'some' (prefix with '_' to silence)",
      "warning 14:9 unused variable 'held' (prefix with '_' to silence)"}},
    // No row applies to a receiver of unknown type: the method's name decides,
    // as it always did.
    {"unknown_receiver_keeps_the_name_reading",
     "fn main() {\n"
     "    let xs = vec![1, 2]\n"
     "    let mut v2 = xs.nope()\n"
     "    let r = &v2[0]\n"
     "    v2.push(1)\n"
     "    println(r)\n"
     "}\n",
     {"error 5:5 cannot borrow 'v2' as mutable because it is also borrowed as immutable"}},
    // The unwrap family takes an Option by value: one that holds a value with
    // a destructor is gone after it, while map only reads it.
    {"option_unwrap_moves_a_value_with_a_destructor",
     "struct Handle {\n"
     "    id: i32\n"
     "}\n"
     "impl Drop for Handle {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"closing\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let slot = Some(Handle { id: 1 })\n"
     "    let h = slot.unwrap()\n"
     "    println(h.id)\n"
     "    println(slot.is_some())\n"
     "}\n",
     {"error 13:13 use of moved value: 'slot'"}},
    {"option_map_reads_a_value_with_a_destructor",
     "struct Handle {\n"
     "    id: i32\n"
     "}\n"
     "impl Drop for Handle {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"closing\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let slot = Some(Handle { id: 1 })\n"
     "    let id = slot.map(|h| h.id)\n"
     "    println(id)\n"
     "    println(slot.is_some())\n"
     "}\n",
     {}},
    {"result_ok_moves_a_value_with_a_destructor",
     "struct Handle {\n"
     "    id: i32\n"
     "}\n"
     "impl Drop for Handle {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"closing\")\n"
     "    }\n"
     "}\n"
     "fn open(id: i32) -> Result<Handle, string> {\n"
     "    return Ok(Handle { id: id })\n"
     "}\n"
     "fn main() {\n"
     "    let opened = open(3)\n"
     "    let maybe = opened.ok()\n"
     "    println(maybe.is_some())\n"
     "    println(opened.is_ok())\n"
     "}\n",
     {"error 16:13 use of moved value: 'opened'"}},
    // A Mutex changes what it holds through a shared value: set does not
    // change the Mutex itself, so a live shared borrow of it is no conflict.
    {"mutex_set_while_it_is_borrowed",
     "fn report(counter: &Mutex<i32>) {\n"
     "    println(counter.get())\n"
     "}\n"
     "fn main() {\n"
     "    let done = Mutex::new(0)\n"
     "    let view = &done\n"
     "    done.set(1)\n"
     "    report(view)\n"
     "}\n",
     {}},
    // The value sent goes into the channel.
    {"channel_send_moves_a_value_with_a_destructor",
     "struct Job {\n"
     "    id: i32\n"
     "}\n"
     "impl Drop for Job {\n"
     "    fn drop(&mut self) {\n"
     "        println(\"done\")\n"
     "    }\n"
     "}\n"
     "fn main() {\n"
     "    let jobs: Channel<Job> = Channel::new()\n"
     "    let job = Job { id: 1 }\n"
     "    jobs.send(job)\n"
     "    println(job.id)\n"
     "}\n",
     {"error 13:13 use of moved value: 'job'"}},
    // keys still reads the map, so the loop over it keeps the map borrowed;
    // sorted gives a new Vec, and the loop over it leaves the receiver free.
    {"loop_over_map_keys_borrows_the_map",
     "fn main() {\n"
     "    let mut ages: HashMap<string, i32> = HashMap::new()\n"
     "    ages.insert(\"ann\", 3)\n"
     "    for name in ages.keys() {\n"
     "        ages.insert(name, 4)\n"
     "    }\n"
     "}\n",
     {"error 5:13 cannot call 'insert' on 'ages' while iterating over it"}},
    {"loop_over_a_sorted_copy_leaves_the_vec_free",
     "fn main() {\n"
     "    let mut scores = vec![3, 1, 2]\n"
     "    for s in scores.sorted() {\n"
     "        scores.push(s * 2)\n"
     "    }\n"
     "    println(scores.len())\n"
     "}\n",
     {}},
    // A closure's parameter takes its type from the row's parameter text: the
    // error type for map_err, the held value for a Mutex's update.
    {"closure_parameters_take_the_rows_types",
     "fn parse(text: string) -> Result<i32, string> {\n"
     "    if text.is_empty() {\n"
     "        return Err(\"empty\")\n"
     "    }\n"
     "    return Ok(text.len())\n"
     "}\n"
     "fn main() {\n"
     "    let code = parse(\"42\").map_err(|reason| reason * 2)\n"
     "    println(code.is_ok())\n"
     "    let visits = Mutex::new(1)\n"
     "    visits.update(|n| n && true)\n"
     "}\n",
     {"error 8:52 invalid binary operator operands: cannot apply '*' to string and i32",
      "error 11:25 left operand of '&&' must be bool, got i32"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CatalogueReadings, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

// What hover and completion show of a builtin is its row: a new documented row
// needs nothing else to be shown.
TEST(CatalogueDocs, HoverAndCompletionComeFromTheRows) {
    auto expect_shown = [](std::string_view name, std::string_view signature, std::string_view description) {
        if (signature.empty()) return;
        const std::string text = lsp::builtin_hover_text(std::string(name));
        EXPECT_EQ(text, "```kest\\n" + std::string(signature) + "\\n```\\n\\n" + std::string(description)) << name;
    };
    for (const frontend::BuiltinFunction& row : frontend::builtin_functions())
        expect_shown(row.name, row.signature, row.description);
    for (const frontend::BuiltinMethod& row : frontend::builtin_methods())
        expect_shown(row.name, row.signature, row.description);

    const std::vector<lsp::CompletionItem> items = lsp::completion_items();
    auto offered = [&items](std::string_view label, std::string_view detail) {
        for (const lsp::CompletionItem& item : items)
            if (item.label == label && item.detail == detail && item.kind == 3) return true;
        return false;
    };
    for (const frontend::BuiltinFunction& row : frontend::builtin_functions()) {
        if (!row.completion.empty()) {
            EXPECT_TRUE(offered(row.name, row.completion)) << row.name;
        }
    }
    for (const frontend::BuiltinMethod& row : frontend::builtin_methods()) {
        if (!row.completion.empty()) {
            EXPECT_TRUE(offered(row.name, row.completion)) << row.name;
        }
    }
    EXPECT_TRUE(offered("push", "Push to collection"));
}

// The list of methods an unknown method's help shows is the receiver's rows,
// so a new row shows there too.
TEST(CatalogueHelp, MethodListsAreTheRows) {
    struct Case {
        const char* source;
        const char* message;
        const char* help;
    };
    const Case cases[] = {
        {"fn main() {\n    let total = Mutex::new(0)\n    let n = total.lock()\n}\n",
         "no method named 'lock' for type 'Mutex'", "Mutex methods: get, set, update"},
        {"fn main() {\n    let jobs: Channel<i32> = Channel::new()\n    let n = jobs.peek()\n}\n",
         "no method named 'peek' for type 'Channel'",
         "Channel methods: send, recv, try_send, try_recv, close, is_closed, is_empty, clone"},
        {"fn main() {\n    let queue: BinaryHeap<i32> = BinaryHeap::new()\n    let n = queue.first()\n}\n",
         "no method named 'first' for type 'BinaryHeap'",
         "BinaryHeap methods: push, pop, peek, len, is_empty, clear, reserve, to_sorted_vec, clone"},
    };
    for (const Case& c : cases) {
        const auto program = analyze_program(c.source);
        std::string help = "<no such diagnostic>";
        for (const auto& d : program->engine.diagnostics)
            if (d.message == c.message) help = d.help;
        EXPECT_EQ(help, c.help) << c.source;
    }
    EXPECT_EQ(frontend::parameter_count("before: fn(T, T) -> bool"), 1u);
    EXPECT_EQ(frontend::parameter_count("key: K, value: V"), 2u);
    const std::vector<std::string_view> types = frontend::parameter_types("year: i32, span: Duration");
    EXPECT_EQ(types, (std::vector<std::string_view>{"i32", "Duration"}));
}

// A method of the library may be what a value of unknown type calls, so a
// user member of the same name is not renamed past such a call: every row's
// name counts, whichever type it belongs to.
TEST(CatalogueRename, MembersNamedLikeALibraryMethodAreNotGuessedAt) {
    struct Case {
        const char* member;
        const char* argument;
    };
    const Case cases[] = {
        {"and_then", "2"},
        {"map_err", "2"},
        {"day", "2"},
        {"step_by", "2"},
    };
    for (const Case& c : cases) {
        const std::string member = c.member;
        const std::string text = "struct Job {\n"
                                 "    id: i32\n"
                                 "}\n"
                                 "impl Job {\n"
                                 "    fn " + member + "(self, next: i32) -> i32 {\n"
                                 "        return self.id + next\n"
                                 "    }\n"
                                 "}\n"
                                 "fn main() {\n"
                                 "    let data = json_parse(\"{}\")\n"
                                 "    println(data." + member + "(" + c.argument + "))\n"
                                 "}\n";
        std::istringstream in;
        std::ostringstream out;
        lsp::LspServer server{in, out};
        const std::string uri = "file:///work/jobs.kest";
        server.handle_did_open("{\"textDocument\":{\"uri\":\"" + uri +
                               "\",\"languageId\":\"kest\",\"version\":1,\"text\":" + lsp::json_quote(text) + "}}");
        out.str("");
        server.handle_rename(1, "{\"textDocument\":{\"uri\":\"" + uri +
                                    "\"},\"position\":{\"line\":4,\"character\":8},\"newName\":\"next_step\"}");
        const std::string reply = out.str();
        EXPECT_NE(reply.find("\"message\":\"cannot rename '" + member + "': the type of the value before '." + member +
                             "' at line 11 is not known\""),
                  std::string::npos)
            << reply;
    }
}

// A row's result template, read over the receiver's own type arguments, the
// closure's result and the argument's type.
TEST(CatalogueRows, ResultTemplatesTakeTheReceiversTypeArguments) {
    struct Case {
        const char* result;
        const char* first;
        const char* second;
        const char* closure;
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {"Option<T>", "Token", "", "", "", "Option<Token>"},
        {"Vec<K>", "string", "i32", "", "", "Vec<string>"},
        {"Option<V>", "string", "Vec<Tile>", "", "", "Option<Vec<Tile>>"},
        {"Result<T, TError>", "i32", "", "", "", "Result<i32, TError>"},
        {"i32", "T", "", "", "", "i32"},
        {"Result<F, E>", "i32", "ParseError", "Vec<i32>", "", "Result<Vec<i32>, ParseError>"},
        {"Result<T, A>", "User", "", "", "string", "Result<User, string>"},
        {"Option<E>", "i32", "Failure", "", "", "Option<Failure>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::instantiate_result(c.result, c.first, c.second, c.closure, c.argument), c.expected)
            << c.result;
    }
    EXPECT_TRUE(frontend::template_mentions("Option<F>", 'F'));
    EXPECT_FALSE(frontend::template_mentions("Option<Frame>", 'F'));
}

}  // namespace
}  // namespace kest::testing
