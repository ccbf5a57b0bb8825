#!/usr/bin/env python3
"""Checks cmake/batches.py on a folder of small files: which files share a
batch, and that a batch whose members define helpers of the same names
compiles and runs each member with its own helpers.

    batches_test.py BATCHES_PY CXX

Exits with 0 when every check holds; a failed check is printed.
"""
import os
import re
import subprocess
import sys
import tempfile

BATCHES, CXX = sys.argv[1], sys.argv[2]

# Each member returns what its own helpers give; in one unit the helpers
# (same names, other bodies) must stay each member's own.
FILES = {
    'lib/one.cpp': '''#include "lib/api.h"
#include <string>
namespace {
const char* const kUnit = "one";
std::string U(const char* s) { return std::string("1:") + s; }
int S = 1;
}
static int Twice(int x) { return 2 * x; }
std::string One() { return U(kUnit) + std::to_string(Twice(S)); }
''',
    'lib/two.cpp': '''#include "lib/api.h"
#include <string>
namespace {
const char* const kUnit = "two";
std::string U(const char* s) { return std::string("2:") + s; }
int S = 20;
}
static int Twice(int x) { return 2 * x + 1; }
std::string Two() { return U(kUnit) + std::to_string(Twice(S)); }
''',
    # a helper named as a member it also calls through "." stays apart
    'lib/member.cpp': '''#include "lib/api.h"
#include <string>
namespace {
int size(int x) { return x; }
std::string U(const char* s) { return std::string(s).substr(0, size(1)); }
}
std::string Member() { return U("m") + std::to_string(std::string("ab").size()); }
''',
    # an include after code: read where it stands, so nothing is renamed
    'lib/late.cpp': '''#include "lib/api.h"
#include <string>
namespace {
std::string L(const char* s) { return s; }
}
#include "lib/late.inc"
std::string Late() { return L(kLate); }
''',
    'lib/late.inc': 'const char* const kLate = "late";\n',
    # a macro of the same name as another member's is never renamed
    'lib/macro.cpp': '''#include "lib/api.h"
#include <string>
#define U(s) std::string("macro")
std::string Macro() { return U("x"); }
''',
    # a function one member defines and a header declares: a member
    # including the header calls that very function and may share its
    # batch; one that declares it by hand may not
    'lib/reg.h': '''#pragma once
#include <string>
std::string Reg();
''',
    'lib/a_reg.cpp': '''#include "lib/reg.h"
std::string Reg() { return "reg"; }
''',
    'lib/a_user.cpp': '''#include "lib/reg.h"
#include "lib/api.h"
std::string User() { return Reg() + "!"; }
''',
    'lib/byhand.cpp': '''#include "lib/api.h"
#include <string>
std::string Reg();
std::string ByHand() { return Reg() + "?"; }
''',
    # a function a header declares but whose file defines an overload
    # beside it that no header declares: a caller including the header
    # could meet that overload in one unit, so it stays apart
    'lib/ovl.h': '''#pragma once
#include <string>
std::string Ovl();
''',
    'lib/b_ovl.cpp': '''#include "lib/ovl.h"
std::string Ovl(int n) { return std::string(static_cast<std::string::size_type>(n), 'o'); }
std::string Ovl() { return Ovl(2); }
''',
    'lib/b_ovluser.cpp': '''#include "lib/ovl.h"
#include "lib/api.h"
std::string OvlUser() { return Ovl() + "+"; }
''',
    'lib/api.h': '''#pragma once
#include <string>
std::string One();
std::string Two();
std::string Member();
std::string Late();
std::string Macro();
std::string User();
std::string ByHand();
std::string OvlUser();
''',
    'lib/main.cpp': '''#include "lib/api.h"
#include <cstdio>
int main()
{
    std::printf("%s|%s|%s|%s|%s|%s|%s|%s\\n", One().c_str(), Two().c_str(), Member().c_str(), Late().c_str(),
        Macro().c_str(), User().c_str(), ByHand().c_str(), OvlUser().c_str());
}
''',
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print('FAIL: ' + what)


with tempfile.TemporaryDirectory() as tmp:
    root = os.path.join(tmp, 'src')
    for name, text in FILES.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as fh:
            fh.write(text)
    build = os.path.join(tmp, 'build')
    os.makedirs(build)
    out = os.path.join(build, 'dx_batches.cmake')
    subprocess.run([sys.executable, BATCHES, '65536', root, out], check=True)
    text = open(out).read()
    m = re.search(r'DX_BATCHES_%s_lib" "([^"]*)"' % re.escape(os.path.join(root, 'lib')), text)
    check(m is not None, 'the folder has its batches')
    batches = [[os.path.relpath(f, root) for f in b.split(',')] for b in m.group(1).split('|')] if m else []
    together = next((b for b in batches if 'lib/one.cpp' in b), [])
    check('lib/two.cpp' in together, 'files whose helpers share names share a batch: %s' % batches)
    check('lib/macro.cpp' not in together, 'a macro U keeps its file apart from files renaming U: %s' % batches)
    with_reg = next((b for b in batches if 'lib/a_reg.cpp' in b), [])
    check('lib/a_user.cpp' in with_reg, 'a file calling a function its header declares joins the file defining it: %s'
          % batches)
    check('lib/byhand.cpp' not in with_reg, 'a file declaring that function by hand stays apart: %s' % batches)
    with_ovl = next((b for b in batches if 'lib/b_ovl.cpp' in b), [])
    check('lib/b_ovluser.cpp' not in with_ovl,
          'a file calling a function whose file defines an undeclared overload beside it stays apart: %s' % batches)
    units = os.path.join(build, 'dx_units')
    pre = open(os.path.join(units, 'lib__one.cpp.pre')).read() if os.path.exists(
        os.path.join(units, 'lib__one.cpp.pre')) else ''
    for name in ('kUnit', 'U', 'S', 'Twice'):
        check('#define %s %s_dx_one' % (name, name) in pre, 'one.cpp renames %s' % name)
    check(not os.path.exists(os.path.join(units, 'lib__late.cpp.pre')), 'late.cpp renames nothing')

    # Each batch as cmake/DxTargets.cmake writes it, compiled and run.
    sources = []
    for n, b in enumerate(batches):
        if len(b) == 1:
            sources.append(os.path.join(root, b[0]))
            continue
        unit = os.path.join(build, 'batch%d.cpp' % n)
        with open(unit, 'w') as fh:
            for member in b:
                key = member.replace('/', '__')
                if os.path.exists(os.path.join(units, key + '.pre')):
                    fh.write(open(os.path.join(units, key + '.pre')).read())
                    fh.write('#include "%s"\n' % member)
                    fh.write(open(os.path.join(units, key + '.post')).read())
                else:
                    fh.write('#include "%s"\n' % member)
        sources.append(unit)
    exe = os.path.join(build, 'prog')
    r = subprocess.run([CXX, '-std=c++20', '-Wall', '-Wextra', '-Werror', '-I', root, '-o', exe] + sources,
                       capture_output=True, text=True)
    check(r.returncode == 0, 'the batches compile: ' + r.stderr[-2000:])
    if r.returncode == 0:
        got = subprocess.run([exe], capture_output=True, text=True).stdout.strip()
        check(got == '1:one2|2:two41|m2|late|macro|reg!|reg?|oo+', 'each member keeps its own helpers: ' + got)

sys.exit(1 if failures else 0)
