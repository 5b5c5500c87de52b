#!/bin/bash
# Text becomes a path, and a path text, only through PathText (src/platform/path_text.h) and
# inside the platform folders: anywhere else the standard library would convert through the ANSI
# code page on Windows and garble every non-ASCII name. The Linux build's compile commands are
# read with clang-query; every construction of a std::filesystem::path from anything but a path
# or an ASCII literal, every path member that hands out or takes narrow text, and every file
# stream opened by a string is reported with its place.
# Usage: path_conversions.sh SOURCE_DIR BUILD_DIR [CLANG_QUERY [SOURCE...]]
# (given sources, only those are read: quicker while fixing)
set -u
source_dir=$1
build_dir=$2
clang_query=${3:-clang-query}
shift $(($# < 3 ? $# : 3))

query=$(mktemp)
report=$(mktemp)
trap 'rm -f "$query" "$report"' EXIT
cat >"$query" <<'QUERY'
set output diag
set bind-root false
let pathClass cxxRecordDecl(hasName("::std::filesystem::__cxx11::path"))
let notPath unless(hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(pathClass)))))
match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(pathClass), unless(isCopyConstructor()), unless(isMoveConstructor()))), hasArgument(0, ignoringParenImpCasts(expr(unless(stringLiteral())).bind("textToPath"))))
match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(pathClass))), hasArgument(0, ignoringParenImpCasts(stringLiteral().bind("literalToPath"))))
match cxxMemberCallExpr(on(hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(pathClass))))), callee(cxxMethodDecl(hasAnyName("string", "generic_string", "u8string", "generic_u8string", "c_str", "native", "wstring")))).bind("pathToText")
match cxxMemberCallExpr(callee(cxxConversionDecl(ofClass(pathClass)))).bind("pathToText")
match cxxOperatorCallExpr(hasAnyOverloadedOperatorName("+=", "/=", "="), hasArgument(0, hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(pathClass))))), hasArgument(1, expr(notPath, unless(ignoringParenImpCasts(stringLiteral()))))).bind("textToPath")
match cxxMemberCallExpr(on(hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(pathClass))))), callee(cxxMethodDecl(hasAnyName("append", "concat", "assign"))), hasArgument(0, expr(notPath))).bind("textToPath")
match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(cxxRecordDecl(hasAnyName("::std::basic_ifstream", "::std::basic_ofstream", "::std::basic_fstream"))))), hasArgument(0, expr(notPath, unless(cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(pathClass)))))).bind("textToFile")))
match callExpr(callee(functionDecl(hasAnyName("::fopen", "::freopen", "::open", "::remove", "::rename", "::std::fopen", "::std::remove", "::std::rename")))).bind("textToFile")
QUERY

# Every project source of the build but the platform folders and PathText itself, where the
# system's own forms are the point, and the POSIX-only parts of other folders (posix_*.cpp), which
# never meet the ANSI code page.
mapfile -t sources < <(/usr/bin/python3 - "$build_dir/compile_commands.json" "$source_dir" "$@" <<'PY'
import json, os, sys
commands, root = sys.argv[1], os.path.realpath(sys.argv[2])
only = {os.path.realpath(name) for name in sys.argv[3:]}
seen = set()
for entry in json.load(open(commands)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if not rel.startswith("src/") or rel.startswith(("src/platform/posix/", "src/platform/windows/")):
        continue
    if os.path.basename(rel).startswith("posix_") or (only and path not in only):
        continue
    if path not in seen:
        seen.add(path)
        print(path)
PY
)
[ ${#sources[@]} -gt 0 ] || { echo "no sources in $build_dir/compile_commands.json"; exit 1; }

# clang 14 reads GCC 12's <expected> only with the newer concepts level; its complaints about
# that header do not hide the matches.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 8 -P 2 "$clang_query" -p "$build_dir" --extra-arg=-std=c++2b \
    --extra-arg=-D__cpp_concepts=202002L --extra-arg=-Wno-macro-redefined \
    --extra-arg=-Wno-unknown-warning-option -f "$query" >"$report" 2>/dev/null

/usr/bin/python3 - "$source_dir" "$report" <<'PY'
import os, re, sys
root = os.path.realpath(sys.argv[1])
allowed = (os.path.join(root, "src/platform/path_text.h"),
           os.path.join(root, "src/platform/posix/"), os.path.join(root, "src/platform/windows/"))
found = set()
for line in open(sys.argv[2], encoding="utf-8", errors="replace"):
    m = re.match(r'^(/[^:]+):(\d+):(\d+): note: "(\w+)" binds here', line)
    if not m:
        continue
    path, row, col, kind = m.group(1), int(m.group(2)), m.group(3), m.group(4)
    path = os.path.realpath(path)
    if not path.startswith(root + "/src/") or path.startswith(allowed):
        continue
    if kind == "literalToPath":
        text = open(path, encoding="utf-8").read().splitlines()[row - 1]
        if text.isascii():
            continue
    found.add((os.path.relpath(path, root), row, col, kind))
for rel, row, col, kind in sorted(found):
    print(f"{rel}:{row}:{col}: {kind}")
if found:
    print(f"{len(found)} conversions outside PathText")
    sys.exit(1)
print("no conversion between text and path outside PathText")
PY
