#!/usr/bin/env python3
"""Groups a folder's source files into batches compiled as one translation
unit each (cmake/DxTargets.cmake, dx_batched_sources).

    batches.py MAX_BYTES ROOT OUTPUT

writes OUTPUT, a CMake file that sets DX_BATCHES_<folder>_lib and
DX_BATCHES_<folder>_tests for every folder below ROOT that holds C++ files
(the folders of build trees left out): its batches separated by "|", the
files of a batch by ",". Files that define the
same name at namespace scope (a helper in an anonymous namespace, a static
function, a constant, a class, an inline function, a macro) never share a
batch, since in one unit they would be defined twice, nor does a file that
uses a name another defines (the other's would hide or overload the one it
means); files whose first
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
  | (?P<punct>::|[{}()\[\];=<>,*&~])
''', re.X | re.S | re.M)

KEYWORDS = {'const', 'constexpr', 'static', 'inline', 'extern', 'unsigned', 'signed',
            'volatile', 'mutable', 'thread_local', 'typename', 'virtual', 'explicit'}


def names_of(text):
    """Names a file defines at namespace scope, macros included."""
    names = set()
    stack = []          # True for a namespace's brace
    decl = []           # tokens of the declaration being read at namespace scope
    paren = 0
    pending_ns = False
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
            stack.append(pending_ns)
            if at_ns and not pending_ns:
                _take(decl, names, True)
            decl = []
            pending_ns = False
            paren = 0
            continue
        if tok == '}':
            if stack:
                stack.pop()
            decl = []
            continue
        if not at_ns:
            continue
        if tok == 'namespace' and paren == 0:
            pending_ns = True
            decl = []
            continue
        if pending_ns:
            if tok in ('=', ';'):  # a namespace alias
                pending_ns = False
                decl = []
            continue
        if tok == '(':
            paren += 1
        elif tok == ')':
            paren -= 1
        if tok == ';' and paren == 0:
            _take(decl, names, False)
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


def _take(decl, names, body):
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
        rest = [t for t in toks[1:] if t not in ('class', 'struct')]
        ids = [t for t in rest if re.match(r'\w', t) and t not in ('final', 'alignas')]
        if ids and (body or '=' in toks):
            names.add(ids[0])
        return
    if toks[0] == 'using' and len(toks) > 2 and toks[2] == '=':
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
    if '(' in head:
        i = head.index('(')
        if i == 0 or not re.match(r'\w', head[i - 1]):
            return
        if i == 1:
            return  # MACRO(...) at namespace scope
        if head[i - 2] == '::':
            return  # a member or a qualified function defined here
        if not body and '=' not in toks:
            return  # a function declared, not defined
        if head[i - 1] == 'operator':
            return
        names.add(head[i - 1])
        return
    ids = [t for t in head if re.match(r'\w', t) and t not in KEYWORDS]
    if len(ids) >= 2 and (len(head) < 2 or head[-2] != '::'):
        names.add(ids[-1])


def batch(files, limit, root):
    """The batches of a group of files: lists of files."""
    batches = []   # [size, names defined, files, identifiers used]
    alone = []
    for f in sorted(files):
        with open(f, encoding='utf-8', errors='replace') as fh:
            text = fh.read()
        if '// dx: compiled alone' in text[:400]:
            alone.append([f])
            continue
        size = len(text.encode('utf-8', errors='replace'))
        names = names_of(text)
        # the helpers of the tests' own headers are defined in each file
        # that includes them
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+_test\.h)"', text, re.M):
            for path in (os.path.join(root, inc), os.path.join(os.path.dirname(f), inc)):
                if os.path.exists(path):
                    with open(path, encoding='utf-8', errors='replace') as fh:
                        names |= names_of(fh.read())
                    break
        used = identifiers_of(text)
        for b in batches:
            # a name this file defines must not be defined or used by another
            # file of the batch (it would hide or overload the other's), nor
            # a name the others define be used here
            if b[0] + size <= limit and not (b[1] & (names | used)) and not (b[3] & names):
                b[0] += size
                b[1] |= names
                b[3] |= used
                b[2].append(f)
                break
        else:
            batches.append([size, set(names), [f], set(used)])
    return [b[2] for b in batches] + alone


def main():
    if len(sys.argv) != 4 or not os.path.isdir(sys.argv[2]):
        sys.exit('usage: batches.py MAX_BYTES ROOT OUTPUT')
    limit = int(sys.argv[1])
    root = os.path.abspath(sys.argv[2])
    out = sys.argv[3]
    lines = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        cpps = [os.path.join(folder, f) for f in files if f.endswith('.cpp')]
        for group, members in (('lib', [f for f in cpps if not f.endswith('_test.cpp')]),
                               ('tests', [f for f in cpps if f.endswith('_test.cpp')])):
            if members:
                units = '|'.join(','.join(b) for b in batch(members, limit, root))
                lines.append('set("DX_BATCHES_%s_%s" "%s")' % (folder, group, units))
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
