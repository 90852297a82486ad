// The drawing-call quick fix: offered only where wrapping the call keeps the program
// whole, with an edit that covers every line of the call.
#include <gtest/gtest.h>

#include <string>

#include "lsp/code_action.h"

using namespace kest::lsp;

namespace {

std::string fix(int first, int last, int end, const std::string& new_text_json) {
    return "[{\"title\":\"Wrap drawing in every frame\",\"kind\":\"quickfix\",\"edit\":{\"changes\":{\"file:///d.kest\":"
           "[{\"range\":{\"start\":{\"line\":" +
           std::to_string(first) + ",\"character\":0},\"end\":{\"line\":" + std::to_string(last) +
           ",\"character\":" + std::to_string(end) + "}},\"newText\":" + new_text_json + "}]}}}]";
}

}  // namespace

TEST(CodeActions, WrapsWholeStatements) {
    struct Case {
        const char* text;
        int line;
        std::string want;
    };
    const Case cases[] = {
        {"fn main() {\n    circle(10, 20, 5)\n}\n", 1,
         fix(1, 1, 21, "\"    every frame {\\n        circle(10, 20, 5)\\n    }\"")},
        // A call over two lines is one statement, asked on either line.
        {"fn main() {\n    circle(10,\n        20, 5)\n}\n", 1,
         fix(1, 2, 14, "\"    every frame {\\n        circle(10,\\n            20, 5)\\n    }\"")},
        {"fn main() {\n    circle(10,\n        20, 5)\n}\n", 2,
         fix(1, 2, 14, "\"    every frame {\\n        circle(10,\\n            20, 5)\\n    }\"")},
        // Carriage-return line ends stay the document's own, on every line of the edit.
        {"fn main() {\r\n    rect(1, 2,\r\n         3, 4);\r\n}\r\n", 2,
         fix(1, 2, 15, "\"    every frame {\\r\\n        rect(1, 2,\\r\\n             3, 4);\\r\\n    }\"")},
        {"fn main() {\r\n    circle(10, 20, 5)\r\n}\r\n", 1,
         fix(1, 1, 21, "\"    every frame {\\r\\n        circle(10, 20, 5)\\r\\n    }\"")},
        // A beginner script: loose statements, a comment kept with its call, and a call
        // inside an "every frame" block offered again.
        {"background(0)\nevery frame {\n    circle(1, 2, 3) // ball\n}\n", 0,
         fix(0, 0, 13, "\"every frame {\\n    background(0)\\n}\"")},
        {"background(0)\nevery frame {\n    circle(1, 2, 3) // ball\n}\n", 2,
         fix(2, 2, 27, "\"    every frame {\\n        circle(1, 2, 3) // ball\\n    }\"")},
        // A line inside a string argument keeps its bytes.
        {"fn main() {\n    text(\"\"\"a\nb\"\"\", 1, 2)\n}\n", 1,
         fix(1, 2, 11, "\"    every frame {\\n        text(\\\"\\\"\\\"a\\nb\\\"\\\"\\\", 1, 2)\\n    }\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compute_code_actions("file:///d.kest", c.text, c.line), c.want) << c.text << " @" << c.line;
    }
}

// Each of these would break the program or wrap something that draws nothing.
TEST(CodeActions, NoFixWhereWrappingBreaksTheProgram) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"fn main() {\n    println(\n        text(\"a\", 1, 2)\n    )\n}\n", 2},  // an argument
        {"fn main() {\n    let xs = [\n        1,\n        text(\"b\", 1, 2)]\n}\n", 3},  // an array element
        {"fn main() {\n    text(\"c\", 1, 2)\n        .scale(2)\n}\n", 1},  // the receiver of a call
        // The program's own function, closure, parameter or imported function of that name.
        {"fn line(a: i32) {}\nfn main() {\n    line(3)\n}\n", 2},
        {"fn main() {\n    let text = |s: string| println(s)\n    text(\"hi\")\n}\n", 2},
        {"fn each(circle: fn(i32)) {\n    circle(3)\n}\nfn main() {}\n", 1},
        {"use shapes::{circle}\nfn main() {\n    circle(1, 2, 3)\n}\n", 2},
        {"fn main() {\n    circle(1, 2\n}\n", 1},  // the text does not parse
        {"fn main() {\n    let c = circle(1, 2, 3)\n}\n", 1},
        {"fn main() {\n    circle(1, 2, 3); rect(1, 2, 3, 4)\n}\n", 1},  // not alone on its line
        {"fn main() {\n    canvas.rect(1, 2, 3, 4)\n}\n", 1},  // a method, not the drawing function
        {"fn main() {\n    circle(1, 2, 3) /* note\n    */\n}\n", 1},  // the brace would land in the comment
        {"fn main() {\n    let x = 1\n    match x {\n        1 =>\n            circle(1, 2, 3)\n        _ => {}\n    }\n}\n",
         4},  // an arm's value
        {"// circle(1, 2, 3)\nfn main() {}\n", 0},
        {"fn main() {\n    say \"circle(1)\"\n}\n", 1},
        {"fn main() {\n    circle(1, 2, 3)\n}\n", 0},
        {"fn main() {\n    circle(1, 2, 3)\n}\n", -1},
        {"fn main() {\n    circle(1, 2, 3)\n}\n", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compute_code_actions("file:///d.kest", c.text, c.line), "[]") << c.text << " @" << c.line;
    }
}

TEST(CodeActions, MegabyteLines) {
    EXPECT_EQ(compute_code_actions("u", std::string(1 << 20, 'a') + "line(1)", 0), "[]");
    EXPECT_NE(compute_code_actions("u", std::string(1 << 20, ' ') + "line(1)", 0), "[]");
}
