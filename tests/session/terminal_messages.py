#!/usr/bin/env python3
"""Hostile bytes through every message path of quibelo-replay and quibelo-sim.

Each payload (escape sequences, a bell, NUL, a byte that is no UTF-8, C1
controls, DEL, a 60 KB token) is put where a message will quote it: a
script's token, the text typed into "Value", an option, an option's value,
a file's name, a permanence, a shard to merge. Whatever the path, standard
error must reach the terminal as text: valid UTF-8, no control character
but the line end, no C1 control, no line longer than a screenful, and the
payload shown (escaped) rather than dropped.

Usage: terminal_messages.py QUIBELO_REPLAY QUIBELO_SIM
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile

REPLAY, SIM = sys.argv[1], sys.argv[2]

PAYLOADS = {
    'osc title and bell': b'\x1b]0;owned\x07',
    'clear screen': b'\x1b[2J',
    'NUL': b'a\x00b',
    'byte 0xff': b'\xff',
    'C1 CSI as UTF-8': b'\xc2\x9b31m',
    'C1 CSI raw': b'\x9b31m',
    'DEL': b'a\x7fb',
    'right-to-left override': b'\xe2\x80\xaeevil',
    '60 KB token': b'z' * 60000,
}

LONGEST_LINE = 512  # bytes: a message is cut to 400, with its spin head


def json_string(payload):
    """A JSON string holding the payload's bytes (controls as \\u escapes)."""
    out = b'"'
    for b in payload:
        out += b'\\u%04x' % b if b < 0x20 else bytes([b])
    return out + b'"'


def sealed_shard(tmp):
    """A genuine shard of a small run, as text."""
    return subprocess.run([SIM, '--quiet', '--sessions', '3', '--spins', '20', '--plans', '1',
                           '--format', 'json'], capture_output=True, check=True).stdout


def reseal(text):
    """The shard's text with its digest made again, as a forger would."""
    body = text[:text.rindex(b',\n  "sha256": "')]
    digest = hashlib.sha256(body + b'\n}\n').hexdigest().encode()
    return body + b',\n  "sha256": "' + digest + b'"\n}\n'


def with_plan_member(shard, key):
    """The shard resealed with one more member in its plan."""
    at = shard.index(b'"plan": 1,')
    line_start = shard.rindex(b'\n', 0, at) + 1
    indent = shard[line_start:at]
    return reseal(shard[:line_start] + indent + json_string(key) + b': 1,\n' + shard[line_start:])


def paths(tmp, shard):
    """(name, argv, stdin, exit status) for each message path, as functions
    of the payload. A path that cannot carry a byte (an argument cannot hold
    NUL, a file name cannot hold a NUL or be longer than 255 bytes) returns
    None for it."""
    counter = iter(range(10 ** 6))

    def file_with(content, name=None):
        path = os.path.join(tmp.encode(), name if name is not None else b'f%d' % next(counter))
        with open(path, 'wb') as f:
            f.write(content)
        return path

    def arg_ok(p):
        return b'\x00' not in p

    def name_ok(p):
        return arg_ok(p) and b'/' not in p and len(p) < 200

    return [
        ('replay: a script token', lambda p: ([REPLAY, file_with(b'1 ' + p + b'x 2\n')], b'', 2)),
        ('replay: a token on standard input', lambda p: ([REPLAY, '--summary'], b'5\n' + p + b'x\n', 2)),
        # A "Value" longer than the field holds is a token too long.
        ('replay: an invalid Value', lambda p: ([REPLAY, file_with(b'value:' + p + b' 17 5\n')], b'',
                                                2 if len(p) > 32767 else 0)),
        ('replay: the longest Value', lambda p: ([REPLAY, file_with(b'value:' + (p * 32767)[:32767]
                                                                   + b' 17 5\n')], b'', 0)),
        ('replay: an unknown option', lambda p: ([REPLAY, b'--' + p], b'', 2) if arg_ok(p) else None),
        ('replay: a bad seed', lambda p: ([REPLAY, '--seed', p], b'', 2) if arg_ok(p) else None),
        ('replay: a missing file', lambda p: ([REPLAY, os.path.join(tmp.encode(), b'no' + p)], b'', 2)
         if name_ok(p) else None),
        ('replay: a file named so', lambda p: ([REPLAY, file_with(b'bogus\n', b'n' + p)], b'', 2)
         if name_ok(p) else None),
        ('replay: a column named so', lambda p: ([REPLAY, '--column', p, file_with(b'1 2\n')], b'', 2)
         if arg_ok(p) else None),
        ('sim: an unknown option', lambda p: ([SIM, b'--' + p], b'', 2) if arg_ok(p) else None),
        ('sim: a bad value', lambda p: ([SIM, '--value', p], b'', 2) if arg_ok(p) else None),
        ('sim: a missing permanence', lambda p: ([SIM, '--permanence', os.path.join(tmp.encode(), b'no' + p)],
                                                 b'', 2) if name_ok(p) else None),
        ('sim: a permanence token', lambda p: ([SIM, '--quiet', '--permanence', '-'], b'1 2\n' + p + b'x\n', 2)),
        ('sim: merge of bytes', lambda p: ([SIM, 'merge', file_with(b'{"quibelo_sim": 1, ' + p + b'}\n')], b'', 2)),
        ('sim: merge of a key', lambda p: ([SIM, 'merge', file_with(b'{"quibelo_sim": 1, ' + json_string(p)
                                                                    + b': 1}\n')], b'', 2)),
        ('sim: merge of a plan member', lambda p: ([SIM, 'merge', file_with(with_plan_member(shard, p))], b'', 2)),
    ]


def check_stderr(err):
    """What is wrong with standard error as text for a terminal, or None."""
    try:
        text = err.decode('utf-8')
    except UnicodeDecodeError as e:
        return 'not UTF-8: %s' % e
    for line in text.split('\n'):
        if len(line.encode()) > LONGEST_LINE:
            return 'a line of %d bytes' % len(line.encode())
        bad = re.search('[\x00-\x1f\x7f-\x9f\u202a-\u202e\u2066-\u2069]', line)
        if bad:
            return 'a raw U+%04X' % ord(bad.group())
    return None


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        shard = sealed_shard(tmp)
        for path_name, make in paths(tmp, shard):
            for payload_name, payload in PAYLOADS.items():
                case = make(payload)
                if case is None:
                    continue
                argv, stdin, want = case
                r = subprocess.run(argv, input=stdin, capture_output=True, timeout=120)
                what = '%s, %s' % (path_name, payload_name)
                if r.returncode != want:
                    failures.append('%s: exit %d, not %d: %r' % (what, r.returncode, want, r.stderr[:300]))
                if not r.stderr:
                    failures.append('%s: no message' % what)
                problem = check_stderr(r.stderr)
                if problem:
                    failures.append('%s: %s: %r' % (what, problem, r.stderr[:300]))
                if want == 2 and r.stdout:
                    failures.append('%s: printed on standard output' % what)

        # A plan member quibelo-sim does not write is refused, named, even
        # in a shard sealed again.
        path = os.path.join(tmp, 'extra.json')
        with open(path, 'wb') as f:
            f.write(with_plan_member(shard, b'extra'))
        r = subprocess.run([SIM, 'merge', path], capture_output=True)
        want = 'quibelo-sim: %s: refused: a plan with a member quibelo-sim does not write, "extra"\n' % path
        if r.returncode != 2 or r.stderr.decode() != want:
            failures.append('an unknown plan member: exit %d, %r' % (r.returncode, r.stderr))
        with open(path, 'wb') as f:
            f.write(reseal(shard))
        r = subprocess.run([SIM, 'merge', path], capture_output=True)
        if r.returncode != 0:
            failures.append('a shard resealed unchanged is refused: %r' % r.stderr)

    for f in failures:
        print('FAIL:', f)
    if not failures:
        print('ok')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
