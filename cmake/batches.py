#!/usr/bin/env python3
"""Groups a folder's source files into batches compiled as one translation
unit each (cmake/DxTargets.cmake, dx_batched_sources).

    batches.py MAX_BYTES ROOT OUTPUT

writes OUTPUT, a CMake file that sets DX_BATCHES_<folder>_lib and
DX_BATCHES_<folder>_tests for every folder below ROOT that holds C++ files
(the folders of build trees left out): its batches separated by "|", the
files of a batch by ",". Files that define the
same name at namespace scope (a class, an inline function, a macro) never
share a batch, since in one unit they would be defined twice, nor does a
file that uses a name another defines (the other's would hide or overload
the one it means), unless that name is a function the other defines once
and a project header both include declares at namespace scope: the call
then means that very definition. The names of internal linkage a file defines (the
helpers of its anonymous namespace, its static functions, its constants)
do not keep it apart: a batch reads the file's includes, then renames those
names by macros for the time it reads the file ("name_dx_<file>"), so that
no other member meets them. A name is not renamed where that could change
what the file means: a name the file also reaches after "." "->" or "::",
one a test or Qt macro spells, one in capitals or that a system header's
macro may have, one its project headers name, or any of a
file whose includes are not plain (an include in a conditional block or
after a #define). For each renaming member the batch's text before and
after it is written to OUTPUT's folder/dx_units/ (<path, "/" as "__">.pre
and .post), which cmake/DxTargets.cmake puts into the unit. The names a test-only header ("*_test.h", with the headers it
includes) defines belong to the header: files that include the same header
share it (it is read once in a unit), while a file that defines or uses
such a name without including the header is kept apart. Files whose first
lines hold "// dx: compiled alone" get a batch of their own. The scan is a
tokenizer, not a compiler: it finds more names than collide, which only
makes batches smaller.
"""
import os
import re
import sys

TOKEN = re.compile(r'''
    (?P<skip>//[^\n]*|/\*.*?\*/|R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<pp>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<punct>::|[{}()\[\];=<>,*&~:])
''', re.X | re.S | re.M)

KEYWORDS = {'const', 'constexpr', 'static', 'inline', 'extern', 'unsigned', 'signed',
            'volatile', 'mutable', 'thread_local', 'typename', 'virtual', 'explicit'}


def names_of(text, local=None, declared=None, defined=None):
    """Names a file defines at namespace scope, macros included. With
    `local` (a set), the names of internal linkage go there as well: those
    of an anonymous namespace, static functions and variables, and
    constants. With `declared` (a set), the functions it declares at
    namespace scope without defining them; with `defined` (a dict), how
    many functions of each name it defines there (overloads counted)."""
    names = set()
    stack = []          # for each brace: "ns" (a named namespace), "anon"
    #                     (an anonymous one) or "" (any other brace)
    nested = []         # for each brace: whether it opened inside parentheses
    #                     (a lambda in a macro's arguments or an initializer),
    #                     which leaves the declaration around it going on
    decl = []           # tokens of the declaration being read at namespace scope
    paren = 0
    pending_ns = False
    ns_named = False

    def take(body):
        before = set(names)
        _take(decl, names, body, declared, defined)
        if local is None:
            return
        added = names - before
        toks = [t for t in decl if t != '::']
        if 'anon' in stack:
            local.update(added)
        elif toks and toks[0] == 'static':
            local.update(added)
        elif ('const' in toks or 'constexpr' in toks) and not {'extern', 'inline'} & set(toks):
            # a constant, not a function returning one
            local.update(n for n in added if n in toks and toks.index(n) + 1 < len(toks)
                         and toks[toks.index(n) + 1] in ('=', '[') or toks[-1] == n)

    for m in TOKEN.finditer(text):
        if m.group('skip'):
            continue
        if m.group('pp'):
            d = re.match(r'\s*#\s*define\s+(\w+)', m.group('pp'))
            if d:
                names.add('#' + d.group(1))
            continue
        tok = m.group('id') or m.group('punct')
        at_ns = all(stack)
        if tok == '{':
            if at_ns and paren > 0 and not pending_ns:
                stack.append('')
                nested.append(True)
                continue
            stack.append(('ns' if ns_named else 'anon') if pending_ns else '')
            nested.append(False)
            if at_ns and not pending_ns:
                take(True)
            decl = []
            pending_ns = False
            paren = 0
            continue
        if tok == '}':
            if stack:
                stack.pop()
                if nested.pop():
                    continue
            decl = []
            continue
        if not at_ns:
            continue
        if tok == 'namespace' and paren == 0:
            pending_ns = True
            ns_named = False
            decl = []
            continue
        if pending_ns:
            if tok in ('=', ';'):  # a namespace alias
                pending_ns = False
                decl = []
            elif re.match(r'\w', tok):
                ns_named = True
            continue
        if tok == '(':
            paren += 1
        elif tok == ')':
            paren -= 1
        if tok == ';' and paren == 0:
            take(False)
            decl = []
            continue
        decl.append(tok)
    return names


def identifiers_of(text):
    """Every identifier of a file outside comments and strings."""
    return {m.group('id') for m in TOKEN.finditer(text) if m.group('id')}


def _after_group(toks, opening, closing):
    """The tokens after the bracketed group that starts at toks[1]."""
    depth = 0
    i = 1
    while i < len(toks):
        if toks[i] == opening:
            depth += 1
        elif toks[i] == closing:
            depth -= 1
            if depth == 0:
                break
        i += 1
    return toks[i + 1:]


def _take(decl, names, body, declared=None, defined=None):
    """The declared name of one declaration (or None)."""
    toks = decl
    # template<...> prefixes
    while toks and toks[0] == 'template':
        toks = _after_group(toks, '<', '>')
    # macro calls standing before the declaration (KAVRA_IMPLEMENT(...)
    # without its semicolon), or being the whole of it (TEST(...))
    while len(toks) > 1 and re.match(r'[A-Z][A-Z0-9_]*$', toks[0]) and toks[1] == '(':
        toks = _after_group(toks, '(', ')')
    if not toks or toks[0] in ('extern', 'using') and len(toks) > 1 and toks[1] == 'namespace':
        return
    if toks[0] == 'extern' and not body:
        return
    if toks[0] in ('class', 'struct', 'enum', 'union'):
        # the name stands before the base (": int", ": public TBase")
        rest = [t for t in toks[1:] if t not in ('class', 'struct')]
        if ':' in rest:
            rest = rest[:rest.index(':')]
        ids = [t for t in rest if re.match(r'\w', t) and t not in ('final', 'alignas')]
        if ids and (body or '=' in toks):
            names.add(ids[0])
        return
    if toks[0] == 'using':
        # an alias defines its name; a using-declaration or "using enum"
        # only brings one in, which another file may do as well
        if len(toks) > 2 and toks[2] == '=':
            names.add(toks[1])
        return
    if toks[0] == 'typedef':
        ids = [t for t in toks if re.match(r'\w', t)]
        names.add(ids[-1])
        return
    # a function: the name before the first "(" that is not the first token
    # (a first token before "(" is a macro such as TEST or Q_DECLARE_...)
    head = toks
    if '=' in toks:
        head = toks[:toks.index('=')]
    # the first "(" outside template arguments (std::function<void(int)>,
    # std::array<T, size_t(N)>)
    i = None
    angle = 0
    for k, tok in enumerate(head):
        if tok == '<':
            angle += 1
        elif tok == '>' and angle:
            angle -= 1
        elif tok == '(' and not angle:
            i = k
            break
    if i is not None:
        if i == 0 or not re.match(r'\w', head[i - 1]):
            return
        if i == 1:
            return  # MACRO(...) at namespace scope
        if head[i - 2] in ('::', '~') or 'operator' in head[:i]:
            return  # a member, a destructor or an operator
        if not body and '=' not in toks:
            if declared is not None:
                declared.add(head[i - 1])
            return  # a function declared, not defined
        names.add(head[i - 1])
        if defined is not None:
            defined[head[i - 1]] = defined.get(head[i - 1], 0) + 1
        return
    ids = [t for t in head if re.match(r'\w', t) and t not in KEYWORDS]
    if len(ids) >= 2 and (len(head) < 2 or head[-2] != '::'):
        names.add(ids[-1])


def _headers(text, path, root, seen, pattern=r'[^"]+'):
    """The project headers a text includes (those whose name matches
    pattern), with those they include."""
    for inc in re.findall(r'^\s*#\s*include\s+"(%s)"' % pattern, text, re.M):
        for candidate in (os.path.join(root, inc), os.path.join(os.path.dirname(path), inc)):
            if os.path.isfile(candidate):
                candidate = os.path.normpath(candidate)
                if candidate not in seen:
                    seen.add(candidate)
                    with open(candidate, encoding='utf-8', errors='replace') as fh:
                        _headers(fh.read(), candidate, root, seen, pattern)
                break
    return seen


QUALIFIED = re.compile(r'(?:\.|->|::)\s*([A-Za-z_]\w*)')
# Macros whose arguments name things by their spelling (test suites, types
# registered by name): what they name keeps its name.
SPELLED = re.compile(r'\b(?:TEST\w*|TYPED_TEST\w*|INSTANTIATE\w*|FRIEND_TEST|Q_[A-Z_]+)\s*\(([^()]*)')
TEMPLATE = re.compile(r'template\s*<((?:[^<>]|<[^<>]*>)*)>')
# Never renamed: names a macro of the system's headers may have (a rename
# would redefine the macro).
MACRO_LIKE = re.compile(r'[A-Z][A-Z0-9_]+$')
KEPT_NAMES = {'assert', 'errno', 'stdin', 'stdout', 'stderr', 'major', 'minor', 'makedev',
                 'signals', 'slots', 'emit', 'foreach', 'forever', 'unix', 'linux', 'offsetof',
                 'min', 'max', 'i386', 'environ',
                 # and names found by argument-dependent lookup by their
                 # spelling (Google Test's printers, swap, Qt's hash)
                 'PrintTo', 'swap', 'begin', 'end', 'qHash', 'size', 'data', 'get'}


def _macro_body_names():
    """The members and qualified names the macros of Google Test and Qt
    Core expand to ("EqHelper::Compare"): a file's renamed name would
    become one of them in the expansion. (An unqualified name of an
    expansion is looked up where the file uses the macro, so it means the
    same renamed or not.)"""
    import glob
    folders = ['/usr/include/gtest', '/usr/include/gmock'] + glob.glob('/usr/include/*/qt6/QtCore') \
        + glob.glob('/usr/include/qt6/QtCore')
    names = set()
    for folder in folders:
        for path in glob.glob(os.path.join(folder, '**', '*.h'), recursive=True):
            with open(path, encoding='utf-8', errors='replace') as fh:
                text = fh.read()
            for m in re.finditer(r'^[ \t]*#[ \t]*define[ \t]+\w+(?:\([^)]*\))?((?:[^\n]*\\\n)*[^\n]*)', text, re.M):
                names |= set(QUALIFIED.findall(m.group(1)))
    return names


MACRO_BODY_NAMES = _macro_body_names()
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"][^>"]+[>"])', re.M)


def _plain_includes(text):
    """The file's includes when they all stand at its top, before any code,
    in no conditional block and after no #define, else None."""
    depth = 0
    defined = False
    code = False
    includes = []
    body = TOKEN.sub(lambda m: '' if m.group('skip') and m.group(0).startswith('/') else m.group(0), text)
    for line in body.splitlines():
        if not line.strip():
            continue
        d = re.match(r'\s*#\s*(\w+)', line)
        if not d:
            code = True
            continue
        word = d.group(1)
        if word.startswith('if'):
            depth += 1
        elif word == 'endif':
            depth -= 1
        elif word == 'define':
            defined = True
        elif word == 'include':
            if depth or defined or code:
                return None
            m = INCLUDE.match(line)
            if not m:
                return None
            includes.append(m.group(1))
    return includes


def _header_identifiers(text):
    """The identifiers of a header that a file including it may reach: all
    but the names of template parameters."""
    params = set()
    for m in TEMPLATE.finditer(text):
        for part in m.group(1).split(','):
            ids = re.findall(r'[A-Za-z_]\w*', part.split('=')[0])
            if ids:
                params.add(ids[-1])
    return identifiers_of(text) - params


_DECLARATIONS = {}


def _declarations(header):
    """The functions a header declares at namespace scope."""
    if header not in _DECLARATIONS:
        found = set()
        with open(header, encoding='utf-8', errors='replace') as fh:
            names_of(fh.read(), declared=found)
        _DECLARATIONS[header] = found
    return _DECLARATIONS[header]


class Member:
    """What batching needs to know of one file."""

    def __init__(self, path, root, header_names, header_ids):
        self.path = path
        with open(path, encoding='utf-8', errors='replace') as fh:
            text = fh.read()
        self.alone = '// dx: compiled alone' in text[:400]
        self.size = len(text.encode('utf-8', errors='replace'))
        local = set()
        defined = {}
        own = names_of(text, local, defined=defined)
        # origin of each name: the file itself, or the test-only header
        # that defines it (shared by the files that include it)
        self.headers = _headers(text, path, root, set(), r'[^"]+_test\.h')
        self.defs = {}
        for h in sorted(self.headers):
            if h not in header_names:
                with open(h, encoding='utf-8', errors='replace') as fh:
                    header_names[h] = names_of(fh.read())
            for n in header_names[h]:
                self.defs.setdefault(n, h)
        self.used = identifiers_of(text)
        # The names of internal linkage this file alone defines are renamed
        # while it is read in a batch (a macro for each, "name_dx_<file>"),
        # so that they meet no name of another member. Not renamed: a name
        # the file also reaches through "." "->" or "::" (a member of the
        # same name), one spelled by a macro, one in capitals or that a
        # system macro may have or expand to, one its project headers or its
        # test-only headers name, and none at all of a file whose
        # includes are not plain (they are read before the macros are
        # defined, so that no header is read under them).
        self.includes = _plain_includes(text)
        self.renamed = set()
        self.all_headers = frozenset(_headers(text, path, root, set()))
        in_headers = set()
        for h in self.all_headers:
            if h not in header_ids:
                with open(h, encoding='utf-8', errors='replace') as fh:
                    header_ids[h] = _header_identifiers(fh.read())
            in_headers |= header_ids[h]
        if self.includes is not None:
            spelled = set()
            for m in SPELLED.finditer(text):
                spelled |= set(re.findall(r'[A-Za-z_]\w*', m.group(1)))
            self.renamed = {n for n in local if not n.startswith('#') and not MACRO_LIKE.match(n)} \
                - set(QUALIFIED.findall(text)) - spelled - in_headers - set(self.defs) - KEPT_NAMES \
                - MACRO_BODY_NAMES
        for n in own - self.renamed:
            self.defs[n] = path
        self.used -= self.renamed
        # The functions of external linkage this file defines once (no
        # overload beside) that its project headers declare at namespace
        # scope: the headers that declare each. Another member that
        # includes one of them means this very definition when it calls the
        # name, so the call keeps no file apart.
        self.declared = {}
        for n in own - local:
            if defined.get(n) == 1:
                hs = frozenset(h for h in self.all_headers if n in _declarations(h))
                if hs:
                    self.declared[n] = hs

    def fits(self, b):
        """True when this file may join batch b (its size and its names)."""
        if b[0] + self.size > limit_of(b):
            return False
        for n, origin in self.defs.items():
            # a name of this file or of a header the batch lacks must be
            # neither defined nor used there; a header's name may be defined
            # there by the same header
            if n in b[1] and (b[1][n] != origin or origin == self.path):
                return False
            if n not in b[1] and n in b[3]:
                if n not in self.declared or not all(self.declared[n] & hs for hs in b[5].get(n, ())):
                    return False
        # a macro stays defined for the members after it: its name must be
        # neither used nor renamed by another member, and no macro of the
        # batch may have a name this file uses or renames
        for n in self.defs:
            if n.startswith('#') and (n[1:] in b[3] or n[1:] in b[4]):
                return False
        if any('#' + n in b[1] for n in self.used | self.renamed):
            return False
        # a name this file uses must not be one the batch defines, unless it
        # comes from a header this file includes too
        return all(n not in b[1] or b[1][n] in self.headers or b[6].get(n, frozenset()) & self.all_headers
                   for n in self.used if n not in self.defs)

    def prelude(self, root):
        """What a batch reads before this file: its includes, then the
        macros that rename its own names."""
        if not self.renamed:
            return '', ''
        stem = re.sub(r'\W', '_', os.path.splitext(os.path.basename(self.path))[0])
        pre = []
        for inc in self.includes:
            if inc.startswith('"'):
                name = inc[1:-1]
                if not os.path.isfile(os.path.join(root, name)):
                    name = os.path.relpath(os.path.join(os.path.dirname(self.path), name), root)
                inc = '"%s"' % name.replace(os.sep, '/')
            pre.append('#include %s' % inc)
        pre += ['#define %s %s_dx_%s' % (n, n, stem) for n in sorted(self.renamed)]
        post = ['#undef %s' % n for n in sorted(self.renamed)]
        return '\n'.join(pre) + '\n', '\n'.join(post) + '\n'


_LIMIT = {}


def limit_of(b):
    return _LIMIT['limit']


def batch(files, limit, root, members=None):
    """The batches of a group of files: lists of files."""
    _LIMIT['limit'] = limit
    header_names = {}
    header_ids = {}
    batches = []   # [size, {name: origin}, files, identifiers used, names renamed,
    #                {name used: [the headers of each member using it]},
    #                {name declared: the headers of its definer that name it}]
    alone = []
    for f in sorted(files):
        m = Member(f, root, header_names, header_ids)
        if members is not None:
            members[f] = m
        if m.alone:
            alone.append([f])
            continue
        for b in batches:
            if m.fits(b):
                b[0] += m.size
                b[1].update(m.defs)
                b[3] |= m.used
                b[4] |= m.renamed
                b[2].append(f)
                for n in m.used:
                    b[5].setdefault(n, []).append(m.all_headers)
                b[6].update(m.declared)
                break
        else:
            batches.append([m.size, dict(m.defs), [f], set(m.used), set(m.renamed),
                            {n: [m.all_headers] for n in m.used}, dict(m.declared)])
    return [b[2] for b in batches] + alone


def _write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding='utf-8', errors='replace') as fh:
            old = fh.read()
    if old != text:
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)


def main():
    if len(sys.argv) != 4 or not os.path.isdir(sys.argv[2]):
        sys.exit('usage: batches.py MAX_BYTES ROOT OUTPUT')
    limit = int(sys.argv[1])
    root = os.path.abspath(sys.argv[2])
    out = sys.argv[3]
    # What a batch reads before and after a member whose names it renames:
    # OUTPUT's folder/dx_units/<the member's path, "/" as "__">.pre and .post
    # (cmake/DxTargets.cmake puts them into the batch's text).
    units_dir = os.path.join(os.path.dirname(os.path.abspath(out)), 'dx_units')
    os.makedirs(units_dir, exist_ok=True)
    written = set()
    lines = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        cpps = [os.path.join(folder, f) for f in files if f.endswith('.cpp')]
        for group, members in (('lib', [f for f in cpps if not f.endswith('_test.cpp')]),
                               ('tests', [f for f in cpps if f.endswith('_test.cpp')])):
            if members:
                known = {}
                batches = batch(members, limit, root, known)
                for b in batches:
                    if len(b) < 2:
                        continue
                    for f in b:
                        pre, post = known[f].prelude(root)
                        if not pre:
                            continue
                        key = os.path.relpath(f, root).replace(os.sep, '__')
                        for ext, text in (('.pre', pre), ('.post', post)):
                            _write_if_changed(os.path.join(units_dir, key + ext), text)
                            written.add(key + ext)
                units = '|'.join(','.join(b) for b in batches)
                lines.append('set("DX_BATCHES_%s_%s" "%s")' % (folder, group, units))
    for name in os.listdir(units_dir):
        if name not in written:
            os.remove(os.path.join(units_dir, name))
    text = '# Made by cmake/batches.py.\n' + '\n'.join(lines) + '\n'
    old = None
    if os.path.exists(out):
        with open(out, encoding='utf-8', errors='replace') as fh:
            old = fh.read()
        if not old.startswith('# Made by cmake/batches.py.'):
            sys.exit('batches.py: %s is not a file this tool made; not overwritten' % out)
    if old != text:
        with open(out, 'w', encoding='utf-8') as fh:
            fh.write(text)


if __name__ == '__main__':
    main()
