#!/usr/bin/env python3
"""Sorts the sources of one target into unity batches that share no file-local name.

usage: unity-groups.py <batch-size> <source>...
Prints one line per source: "<batch> <source>".

Two files may share a batch only if no name is file-local in both: names in an
anonymous namespace (functions, variables, types, aliases, enumerators),
`static` functions and variables, namespace-scope constants, and macros a
file defines. The reading is lexical and errs towards keeping files apart.
"""
import re
import sys

KEYWORDS = set(
    "if for while switch return sizeof alignof decltype static_cast const_cast reinterpret_cast "
    "dynamic_cast operator new delete case default noexcept requires throw catch try else do "
    "alignas static_assert namespace const constexpr override final mutable volatile nullptr true false "
    "this inline".split())
IDENT = re.compile(r"[A-Za-z_]\w*$")
# GoogleTest's test macros read as file-local functions; each test they
# define has a name of its own.
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE",
               "TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_SUITE_P",
               "INSTANTIATE_TYPED_TEST_SUITE_P"}
# A base class named in a class head is no name of the file's own.
BASE_ACCESS = {"public", "protected", "private", "virtual"}


def strip(text):
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", " ", text, flags=re.M)


def local_names(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    names = {"#" + m.group(1) for m in re.finditer(r"^\s*#\s*define\s+(\w+)", raw, re.M)}
    tokens = re.findall(r"[A-Za-z_]\w*|::|\S", strip(raw))
    stack = []  # 'anon', 'ns', 'enum' or 'other' per open brace
    parens = [0]  # open parentheses and brackets inside each brace
    for i, tok in enumerate(tokens):
        if tok in ("(", "["):
            parens[-1] += 1
            continue
        if tok in (")", "]"):
            parens[-1] = max(0, parens[-1] - 1)
            continue
        if tok == "{":
            kind = "other"
            if i >= 1 and tokens[i - 1] == "namespace":
                kind = "anon"
            elif i >= 2 and tokens[i - 2] == "namespace":
                kind = "ns"
            else:
                k = i - 1
                while k >= 0 and tokens[k] not in (";", "{", "}"):
                    if tokens[k] == "enum":
                        kind = "enum"
                        break
                    k -= 1
            stack.append(kind)
            parens.append(0)
            continue
        if tok == "}":
            if stack:
                stack.pop()
                parens.pop()
            continue
        if parens[-1] or not IDENT.match(tok) or tok in KEYWORDS or tok in TEST_MACROS:
            continue
        top = stack[-1] if stack else "ns"
        nxt = tokens[i + 1] if i + 1 < len(tokens) else ""
        before = tokens[i - 1] if i >= 1 else ""
        in_anon = "anon" in stack
        if top == "enum":
            # Unscoped enumerators of a file-local enum.
            if in_anon and before in ("{", ",") and nxt in (",", "=", "}"):
                names.add(tok)
            continue
        if top in ("anon", "ns") and before == "using" and nxt == "=":
            # An alias may be repeated for the same type, not for another.
            k = i + 2
            while k < len(tokens) and tokens[k] != ";":
                k += 1
            names.add(tok + "=" + " ".join(tokens[i + 2:k]))
            continue
        if top not in ("anon", "ns") or before in ("::", "namespace", "using", "=") or nxt == "::" or before in BASE_ACCESS:
            continue
        if in_anon:
            if nxt in ("(", "=", "{", ";", "[", ":"):
                names.add(tok)
        elif nxt in ("=", "{", "[", ";"):
            # Namespace-scope variables (a const one is file-local).
            names.add(tok)
        elif nxt == "(":
            # A static function at namespace scope.
            k = i - 1
            while k >= 0 and tokens[k] not in (";", "{", "}"):
                if tokens[k] == "static":
                    names.add(tok)
                    break
                k -= 1
    return names


def clash(taken, names):
    if any("=" not in n for n in taken & names):
        return True
    aliases = {n.split("=", 1)[0]: n for n in taken if "=" in n}
    return any(aliases.get(n.split("=", 1)[0], n) != n for n in names if "=" in n)


def main():
    size = max(1, int(sys.argv[1]))
    sources = sys.argv[2:]
    batches = []  # (names, count)
    for source in sources:
        names = local_names(source)
        for index, (taken, count) in enumerate(batches):
            if count < size and not clash(taken, names):
                taken |= names
                batches[index] = (taken, count + 1)
                break
        else:
            index = len(batches)
            batches.append((set(names), 1))
        print(index, source)


if __name__ == "__main__":
    main()
