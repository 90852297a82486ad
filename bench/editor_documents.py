#!/usr/bin/env python3
"""Writes the documents bench/editor_latency.py opens.

  kest LINES OUT   the corpus program of bench/whole_analysis.cpp, byte for byte:
                   the clean programs of tests/fixtures/programs/ repeated, every
                   top-level name given a suffix per copy, and a main calling each copy.
  c LINES OUT      the same for bench/c_corpus/student.c: its top-level names
                   (functions, types, enum constants, macros, globals) renamed per
                   copy, its #include lines kept once at the top.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KEYWORDS = ("fn ", "struct ", "enum ", "trait ", "const ", "macro ", "type ")


def word_char(c):
    return c.isascii() and (c.isalnum() or c == "_")


def kest_names(text):
    names = set()
    for k in KEYWORDS:
        for line in text.split("\n"):
            if line.startswith(k):
                end = len(k)
                while end < len(line) and word_char(line[end]):
                    end += 1
                if end > len(k):
                    names.add(line[len(k):end])
    return names


def kest_rename(text, names, suffix):
    # The rules of rename() in bench/whole_analysis.cpp: not after a '.' (a field or
    # method), not before a single ':' (a field in a literal) unless declared const.
    out = []
    i = 0
    n = len(text)
    while i < n:
        if not word_char(text[i]) or (i > 0 and word_char(text[i - 1])):
            out.append(text[i])
            i += 1
            continue
        end = i
        while end < n and word_char(text[end]):
            end += 1
        word = text[i:end]
        out.append(word)
        after_dot = i > 0 and text[i - 1] == "." and not (i > 1 and text[i - 2] == ".")
        declared_const = i >= 6 and text[i - 6:i] == "const "
        field = not declared_const and end < n and text[end] == ":" and (end + 1 >= n or text[end + 1] != ":")
        if not after_dot and not field and word in names:
            out.append(suffix)
        i = end
    return "".join(out)


def kest_document(lines):
    programs = []
    for path in sorted((ROOT / "tests/fixtures/programs").glob("*.kest")):
        text = path.read_bytes().decode("utf-8")
        if "//~" not in text:  # a program that expects diagnostics
            programs.append((text, kest_names(text)))
    text, calls, written, copy = "", "", 0, 0
    while written < lines:
        for index, (program, names) in enumerate(programs):
            suffix = "_%d_%d" % (copy, index)
            text += kest_rename(program, names, suffix) + "\n"
            calls += "    main%s()\n" % suffix
            written += program.count("\n") + 2
            if written >= lines:
                break
        copy += 1
    return text + "fn main() {\n" + calls + "}\n"


def c_names(body):
    # Declarations start at column 0: a macro, a struct or enum tag, a function or
    # a global (the last word before its '(', '[', '=' or ';'); an enum's
    # constants are the first word of each line of its body.
    names = set()
    in_enum = False
    for line in body.split("\n"):
        if in_enum:
            if line.startswith("}"):
                in_enum = False
            elif line.strip():
                names.add(re.match(r"\s*(\w+)", line).group(1))
            continue
        tag = re.match(r"(struct|enum) (\w+) \{", line) or re.match(r"#define (\w+)", line)
        if tag:
            names.add(tag.group(tag.lastindex))
            in_enum = line.startswith("enum")
        elif re.match(r"[A-Za-z_]", line):
            names.add(re.findall(r"\w+", re.split(r"[(\[=;]", line)[0])[-1])
    return names


def c_document(lines):
    source = (ROOT / "bench/c_corpus/student.c").read_text()
    includes = "".join(l + "\n" for l in source.split("\n") if l.startswith("#include"))
    body = "".join(l + "\n" for l in source.split("\n") if not l.startswith("#include"))
    names = c_names(body)
    words = re.compile(r"\b(" + "|".join(sorted(names, key=len, reverse=True)) + r")\b")
    text, calls, written, copy = includes, "", includes.count("\n"), 0
    while written < lines:
        suffix = "_%d" % copy
        # Inside a string a word stays: format strings and messages are not names.
        parts = re.split(r'("(?:[^"\\\n]|\\.)*")', body)
        text += "".join(p if p.startswith('"') else words.sub(lambda m: m.group(1) + suffix, p) for p in parts)
        calls += "    main%s();\n" % suffix
        written += body.count("\n") + 1
        copy += 1
    return text + "\nint main(void) {\n" + calls + "    return 0;\n}\n"


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("kest", "c"):
        sys.exit(__doc__)
    make = kest_document if sys.argv[1] == "kest" else c_document
    pathlib.Path(sys.argv[3]).write_text(make(int(sys.argv[2])))
