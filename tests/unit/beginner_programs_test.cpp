// Beginner programs as a child writes them, through the whole analysis of an open
// document: correct ones publish nothing, and what a wrong one publishes stands at the
// text as written, also on lines the rewriting changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_diagnostics.h"

namespace {

using kest::testing::published_diagnostics;

// One source text with a label. Both members point at string literals, which live as long as the
// process, so the table can be a plain constant array that owns nothing.
struct Program {
    // Printed when the row fails, since the loop over the table has no other way to tell which
    // program it was on.
    const char* name;
    // The complete document, line ends included. One row uses CRLF throughout to show that the
    // line ending alone brings up no message.
    const char* text;
};

// Warnings count as published too, so the loose variables are also read: rolls, for instance, by
// `say len(rolls)`. Several rows mark the edge of a rule. Pet and Point have no struct declaration
// and take their fields from the literal, while the same shape inside a comment or string must
// stay plain text. A repeat count may be an f64, as in `stars(n: f64)`. The square reads width
// without setting it, yet another row assigns width and makes it a variable. A name set in the
// branches of an if, like advice, can be read after it.
const Program kCorrectPrograms[] = {
    {"the forms of the beginner syntax",
     "x = 3\n"
     "y = 4\n"
     "if x is 3 {\n"
     "    say \"three\"\n"
     "}\n"
     "let rolls = make 5 { roll() }\n"
     "say len(rolls)\n"
     "repeat 3 times {\n"
     "    say \"again\"\n"
     "}\n"
     "repeat 2 times {\n"
     "    say \"and again\"\n"
     "}\n"
     "sum = 10\n"
     "say \"Total: {sum}\"\n"
     "ask name\n"
     "say name\n"
     "let age = ask_number \"Age?\"\n"
     "say age\n"
     "pets = vec![\"Rex\", \"Tom\"]\n"
     "for each pet in pets {\n"
     "    say pet\n"
     "}\n"
     "every frame {\n"
     "    fade 0.1 by 2\n"
     "    circle(x, y, 10)\n"
     "    if x > 100 {\n"
     "        say \"far\"\n"
     "    }\n"
     "}\n"},
    {"values of undeclared structs",
     "pet = Pet { name: \"Rex\", age: 3 }\n"
     "p = Point { x: 1.5, y: 2 }\n"
     "n = 7\n"
     "card = Card { face: 'A', shown: false, label: n.to_string() }\n"
     "say \"{pet.name} is {pet.age}, {p.x}, {card.label}\"\n"},
    {"hello with variables",
     "name = \"world\"\n"
     "say \"Hello, {name}!\"\n"
     "count = 3\n"
     "repeat count times {\n"
     "    say \"again\"\n"
     "}\n"},
    {"asking a number for a repeat",
     "n = ask_number \"How many stars?\"\n"
     "repeat n times {\n"
     "    say \"*\"\n"
     "}\n"
     "sides = ask_number \"How many sides?\"\n"
     "repeat sides * 2 times {\n"
     "    say \"side\"\n"
     "}\n"
     "say \"That was {n} stars\"\n"},
    {"a repeat count in a function",
     "fn stars(n: f64) {\n"
     "    repeat n times {\n"
     "        print(\"*\")\n"
     "    }\n"
     "    println(\"\")\n"
     "}\n"
     "count = ask_number \"How many?\"\n"
     "stars(count)\n"},
    {"adding two numbers",
     "a = ask_number \"First number?\"\n"
     "b = ask_number \"Second number?\"\n"
     "sum = a + b\n"
     "say \"The sum is {sum}\"\n"
     "if sum > 100 {\n"
     "    say \"That is big\"\n"
     "}\n"},
    {"a variable set in both branches",
     "temperature = ask_number \"Temperature?\"\n"
     "if temperature > 25 {\n"
     "    advice = \"wear a t-shirt\"\n"
     "} else if temperature > 10 {\n"
     "    advice = \"wear a jumper\"\n"
     "} else {\n"
     "    advice = \"wear a coat\"\n"
     "}\n"
     "say advice\n"},
    {"a bouncing square",
     "x = 0\n"
     "y = 0\n"
     "dx = 3\n"
     "every frame {\n"
     "    background(\"white\")\n"
     "    rect(x, y, 20, 20)\n"
     "    x = x + dx\n"
     "    if x > width {\n"
     "        dx = -3\n"
     "    }\n"
     "    if x < 0 {\n"
     "        dx = 3\n"
     "    }\n"
     "}\n"},
    {"a variable first set inside every frame",
     "every frame {\n"
     "    size = 10 + frame % 20\n"
     "    background(\"navy\")\n"
     "    circle(width / 2, height / 2, size)\n"
     "}\n"},
    {"colours by frame",
     "colors = vec![\"red\", \"green\", \"blue\"]\n"
     "i = 0\n"
     "every frame {\n"
     "    background(colors[i % 3])\n"
     "    i = i + 1\n"
     "}\n"},
    {"a ball whose fields come from variables",
     "speed = 2.5\n"
     "height = 300\n"
     "ball = Ball { x: 10.0, y: height / 2, speed: speed }\n"
     "every frame {\n"
     "    background(\"black\")\n"
     "    circle(ball.x, ball.y, 8)\n"
     "    say ball.speed\n"
     "}\n"},
    {"fields from a variable, a call and a comparison",
     "name = \"Rex\"\n"
     "pet = Pet { name: name, age: 3, size: len(\"hello\"), ok: 1 == 1 }\n"
     "say pet.name\n"
     "if pet.ok {\n"
     "    say pet.size\n"
     "}\n"},
    {"make blocks",
     "rolls = make 5 { random_int(1, 6) }\n"
     "total = 0\n"
     "for each r in rolls {\n"
     "    total = total + r\n"
     "}\n"
     "grid = make 3 {\n"
     "    make 3 { 0 }\n"
     "}\n"
     "say \"Total: {total} of {len(grid)} rows\"\n"},
    {"a list of implicit structs",
     "books = [Book { title: \"Dune\", pages: 412 }, Book { title: \"Emma\", pages: 320 }]\n"
     "total = 0\n"
     "for each b in books {\n"
     "    total = total + b.pages\n"
     "}\n"
     "say \"Pages: {total}\"\n"},
    {"for each over a list of implicit structs written in its head",
     "for each p in [Pet { name: \"Rex\", age: 3 }, Pet { name: \"Tom\", age: 5 }] {\n"
     "    say \"{p.name} is {p.age}\"\n"
     "}\n"},
    {"a vector of implicit structs",
     "rex = Pet { name: \"Rex\", age: 3 }\n"
     "tom = Pet { name: \"Tom\", age: 5 }\n"
     "pets = vec![rex, tom]\n"
     "pets.push(Pet { name: \"Kit\", age: 1 })\n"
     "for each p in pets {\n"
     "    say \"{p.name} is {p.age}\"\n"
     "}\n"},
    {"a field changed in a repeat",
     "player = Player { name: \"Ann\", score: 0, alive: true }\n"
     "repeat 3 times {\n"
     "    player.score = player.score + 10\n"
     "}\n"
     "if player.alive {\n"
     "    say \"{player.name} scored {player.score}\"\n"
     "}\n"},
    {"the biggest number",
     "numbers = [4, 8, 15, 16, 23, 42]\n"
     "biggest = numbers[0]\n"
     "for each n in numbers {\n"
     "    if n > biggest {\n"
     "        biggest = n\n"
     "    }\n"
     "}\n"
     "say \"Biggest: {biggest}\"\n"},
    {"a countdown",
     "lives = 3\n"
     "while lives > 0 {\n"
     "    say \"Lives left: {lives}\"\n"
     "    lives = lives - 1\n"
     "}\n"
     "say \"Game over\"\n"},
    {"asking a name",
     "ask name\n"
     "say \"Nice to meet you, {name}\"\n"
     "if name is \"Sam\" {\n"
     "    say \"Same name as my cat!\"\n"
     "}\n"},
    {"counting letters",
     "word = \"banana\"\n"
     "letters = 0\n"
     "for each c in word.chars() {\n"
     "    letters = letters + 1\n"
     "}\n"
     "say \"{word} has {letters} letters\"\n"},
    {"names of builtins as variables",
     "text = \"hi\"\n"
     "say text\n"
     "width = 400\n"
     "say width + 1\n"},
    {"a function and loose statements",
     "fn double(n: i32) -> i32 {\n"
     "    return n * 2\n"
     "}\n"
     "value = double(21)\n"
     "say \"The answer is {value}\"\n"},
    {"loose statements after declarations, without beginner syntax",
     "struct Point {\n"
     "    x: i32,\n"
     "    y: i32,\n"
     "}\n"
     "\n"
     "fn length(p: Point) -> i32 {\n"
     "    return p.x + p.y\n"
     "}\n"
     "\n"
     "origin = Point { x: 1, y: 2 }\n"
     "total = length(origin)\n"
     "println(\"total {total}\")\n"},
    {"a trait written on one line",
     "trait Greeter { fn greet(&self, name: string) -> string; }\n"
     "struct Robot { id: i32 }\n"
     "impl Greeter for Robot {\n"
     "    fn greet(&self, name: string) -> string {\n"
     "        return \"Beep, \" + name\n"
     "    }\n"
     "}\n"
     "r = Robot { id: 1 }\n"
     "say r.greet(\"Ann\")\n"},
    {"struct literals in a comment and a string",
     "// usage: Config { verbose: true }\n"
     "say \"usage: Config { verbose: true }\"\n"
     "size = 10\n"
     "every frame {\n"
     "    rect(10, 10, size, size)\n"
     "}\n"},
    {"a module line",
     "module game\n"
     "hero = Hero { name: \"Zed\", hp: 10 }\n"
     "say hero.name\n"},
    {"CRLF line ends",
     "say \"hi\"\r\n"
     "repeat 2 times {\r\n"
     "    say \"x\"\r\n"
     "}\r\n"
     "for each c in vec![1, 2] {\r\n"
     "    say c\r\n"
     "}\r\n"},
};

// Guards against false alarms: a new check that speaks up on one of these programs fails here,
// even if its message is only a warning.
TEST(BeginnerPrograms, CorrectProgramsPublishNothing) {
    // The expected value is an empty list rather than a test for emptiness, so a failure prints
    // the messages that were published. EXPECT lets the remaining programs run after one has
    // failed.
    for (const Program& p : kCorrectPrograms)
        EXPECT_EQ(published_diagnostics(p.text), std::vector<std::string>{}) << p.name;
}

// Like Program, with the messages the text must bring up. It is used for both tables below, and
// its vector member is why those tables are built inside their tests.
struct Mistake {
    const char* name;
    const char* text;
    std::vector<std::string> published;
};

// Columns count the text as written: the rewriting put generated text before them.
TEST(BeginnerPrograms, MistakesStandAtTheWrittenText) {
    // In the first row nope begins at column 31 of its line, counting the struct name and braces
    // as typed, and no second message follows for `say pet.name` although a field of pet failed.
    // In the row with rols, the misspelling has two effects: the name itself is unknown, and rolls
    // is then never read, so it is also reported as unused. In the last row the string count
    // starts at 8, right after `repeat` and a space, and a count is checked even when the body is
    // empty.
    const Mistake cases[] = {
        {"after the declaration of an implicit struct",
         "pet = Pet { name: \"Rex\", age: nope }\nsay pet.name\n",
         {"error 1:31 use of undeclared identifier 'nope'; did you mean 'Some'?"}},
        {"a say line and a repeat body",
         "repeat 2 times {\n    say missing\n}\n",
         {"error 2:9 use of undeclared identifier 'missing'"}},
        {"below a make block written over several lines",
         "rolls = make 2 {\n    roll()\n}\nsay rols\n",
         {"error 4:5 use of undeclared identifier 'rols'; did you mean 'roll'?",
          "warning 1:1 unused variable 'rolls' (prefix with '_' to silence)"}},
        {"inside every frame and a for each head",
         "every frame {\n    circle(px, 10, 10)\n}\nfor each p in pest {\n    say p\n}\n",
         {"error 2:12 use of undeclared identifier 'px'; did you mean 'Ok'?",
          "error 4:15 use of undeclared identifier 'pest'; did you mean 'last'?"}},
        {"a repeat count that is no number",
         "repeat \"three\" times {\n    say \"x\"\n}\nok = true\nrepeat ok times {\n}\n",
         {"error 1:8 repeat count must be a number, found 'string'",
          "error 5:8 repeat count must be a number, found 'bool'"}},
    };
    // Comparing whole lists also keeps out follow-on messages: a slip that began to cause a second
    // error would fail its row.
    for (const Mistake& m : cases) EXPECT_EQ(published_diagnostics(m.text), m.published) << m.name;
}

// The first assignment declares only among loose statements; everywhere else an
// assignment to an undeclared name is the mistake it always was, and a declared
// variable keeps its type.
TEST(BeginnerPrograms, AssignmentsThatDeclareNothing) {
    const Mistake cases[] = {
        {"inside a function",
         "fn setup() {\n    lives = 3\n}\nsetup()\n",
         {"error 2:5 assignment to undeclared variable 'lives'; did you mean 'line'?"}},
        {"inside a written main", "fn main() {\n    lives = 3\n    println(lives)\n}\n",
         {"error 2:5 assignment to undeclared variable 'lives'; did you mean 'line'?",
          "error 3:13 use of undeclared identifier 'lives'; did you mean 'line'?"}},
        {"a function does not see the loose variables",
         "score = 1\nfn show() {\n    say score\n}\nshow()\nsay score\n",
         {"error 3:9 use of undeclared identifier 'score'; did you mean 'some'?"}},
        {"a later value of another type", "count = 3\ncount = \"three\"\nsay count\n",
         {"error 2:1 type mismatch in assignment: expected i32, got string"}},
        {"a branch declares it with the type of its value",
         "if true {\n    result = 1\n} else {\n    result = \"one\"\n}\nsay result\n",
         {"error 4:5 type mismatch in assignment: expected i32, got string"}},
        {"read before it is set", "say total\ntotal = 0\nsay total\n",
         {"error 1:5 use of identifier 'total' before its definition"}},
        {"a user function is no builtin", "fn score() -> i32 {\n    return 1\n}\nscore = 3\n",
         {"error 4:1 cannot assign to immutable variable 'score'"}},
    };
    // The label is needed here as well, because several rows expect nearly the same text about
    // lives and the message alone would not single one out.
    for (const Mistake& m : cases) EXPECT_EQ(published_diagnostics(m.text), m.published) << m.name;
}

}  // namespace
