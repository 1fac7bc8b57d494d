#!/usr/bin/env python3
"""quibelo-replay's standard streams, run the same against the native tool and
the WebAssembly one: input that does not end is read as it comes, in the
memory of a small process and without a copy on disk, and a descriptor that
is closed or full is told in the same words and exit status by both.

Usage: streams.py COMMAND MOST_RSS_MB
COMMAND runs quibelo-replay (the binary, or the Node wrapper of the
WebAssembly build); MOST_RSS_MB bounds its peak resident memory.
"""
import json
import os
import resource
import subprocess
import sys
import threading

REPLAY, MOST_RSS_MB = sys.argv[1], int(sys.argv[2])
LINE = b'17 4 0 32\n'
failures = []


def fail(what):
    failures.append(what)


def held_copies(pid):
    """The files the process holds open that have no name (an unnamed
    temporary copy of its input)."""
    held = []
    try:
        for fd in os.listdir('/proc/%d/fd' % pid):
            try:
                target = os.readlink('/proc/%d/fd/%s' % (pid, fd))
            except OSError:
                continue
            if target.endswith('(deleted)') or target.startswith('/tmp/'):
                held.append(target)
    except OSError:
        pass
    return held


def feed(args, lines, tail=b''):
    """Runs the tool on `lines` copies of LINE (and `tail`) through a pipe;
    returns (status, stdout, stderr, unnamed files held halfway)."""
    p = subprocess.Popen([REPLAY] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    # Its outputs are drained as it runs, so that it never waits on them.
    got = {}
    drains = [threading.Thread(target=lambda k=k, f=f: got.__setitem__(k, f.read()))
              for k, f in (('out', p.stdout), ('err', p.stderr))]
    for t in drains:
        t.start()
    chunk = LINE * 10000
    held = []
    try:
        for i in range(lines // 10000):
            p.stdin.write(chunk)
            if i == lines // 20000:
                p.stdin.flush()
                held = held_copies(p.pid)
        p.stdin.write(tail)
        p.stdin.close()
    except BrokenPipeError:
        pass
    for t in drains:
        t.join()
    return p.wait(), got['out'], got['err'], held


# First, so that the peak memory of the children is this run's: 50 MB of
# numbers through --stats, counted whole.
lines = 5000000
status, out, err, held = feed(['--stats'], lines)
peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
if status != 0:
    fail('--stats on 50 MB: exit %d: %r' % (status, err[:300]))
else:
    spins = json.loads(out)['spins']
    if spins != 4 * lines:
        fail('--stats on 50 MB counted %d spins, not %d' % (spins, 4 * lines))
if held:
    fail('--stats keeps a copy of its input: %s' % held)
if peak_mb > MOST_RSS_MB:
    fail('--stats on 50 MB peaked at %.0f MB, more than %d' % (peak_mb, MOST_RSS_MB))
print('--stats on 50 MB: peak %.0f MB' % peak_mb)

# A bad token far into the stream: refused with its line, nothing on
# standard output; --summary reads the same way.
for option in ['--stats', '--summary']:
    status, out, err, held = feed([option, '--auto-reset'] if option == '--summary' else [option],
                                  1000000, b'bogus\n' + LINE)
    want = b'quibelo-replay: -:1000001: unknown token "bogus"\n'
    if (status, out, err) != (2, b'', want):
        fail('%s with a bad token at line 1000001: exit %d, %r, %r' % (option, status, out[:100], err[:300]))
    if held:
        fail('%s keeps a copy of its input: %s' % (option, held))

# The record sheet reads its input twice (checked whole first): from a pipe
# it keeps a copy, but not past its bound.
status, out, err, held = feed([], 30000000)
want = (b'quibelo-replay: cannot keep more than 268435456 bytes of standard input to read it'
        b' twice: give it as a file\n')
if (status, out, err) != (2, b'', want):
    fail('300 MB for the record sheet: exit %d, %r, %r' % (status, out[:100], err[:300]))

# Closed and full descriptors: the same words and status, native or not.
DESCRIPTORS = [
    # what, redirections, arguments, input, exit status, standard error
    ('stdout closed', '>&-', [], b'17\n', 1,
     b'quibelo-replay: cannot write standard output: Bad file descriptor\n'),
    ('stdout full', '>/dev/full', [], b'17\n', 1,
     b'quibelo-replay: cannot write standard output: No space left on device\n'),
    ('--stats to a full device', '>/dev/full', ['--stats'], b'17\n', 1,
     b'quibelo-replay: cannot write standard output: No space left on device\n'),
    ('--help to a full device', '>/dev/full', ['--help'], b'', 1,
     b'quibelo-replay: cannot write standard output: No space left on device\n'),
    ('--version with stdout closed', '>&-', ['--version'], b'', 1,
     b'quibelo-replay: cannot write standard output: Bad file descriptor\n'),
    ('stdin closed', '<&-', [], None, 2,
     b'quibelo-replay: cannot read standard input: Bad file descriptor\n'),
    ('stdin closed, --summary', '<&-', ['--summary'], None, 2,
     b'quibelo-replay: cannot read standard input: Bad file descriptor\n'),
]
for what, redirect, args, given, want_status, want_err in DESCRIPTORS:
    if '/dev/full' in redirect and not os.access('/dev/full', os.W_OK):
        continue
    r = subprocess.run(['bash', '-c', 'exec "$@" ' + redirect, 'bash', REPLAY] + args,
                       input=given, capture_output=True, timeout=120)
    if (r.returncode, r.stderr) != (want_status, want_err):
        fail('%s: exit %d, %r (expected %d, %r)' % (what, r.returncode, r.stderr, want_status, want_err))

for f in failures:
    print('FAIL:', f)
print('ok' if not failures else '%d failures' % len(failures))
sys.exit(1 if failures else 0)
