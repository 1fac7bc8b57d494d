#!/usr/bin/python3
"""Benchmark of the web edition in headless chromium, beside a static page
(the guide) served by the same server in the same run. Reports figures, each
with its goal; it never fails on a time.

  bench/web_bench.py [SITE] [ROUNDS]   (SITE: build-web/site, built if missing;
                                        ROUNDS: loads of each kind, 7)

Figures:
  - the first visit, from a new profile: what the server sent, each file
    once (a second full download of a file is named);
  - loads: the guide's load event and the app's ready (the pad takes a
    number, <body data-ready>), from navigation start; cold (the browser's
    cache and the service worker bypassed: everything from the server) and
    warm (from the service worker's cache), each kind alternating with the
    other in one loop, medians;
  - a click on the pad of a 9,000-number sheet to the page drawn (the number
    list changed, styled and laid out: what the next frame paints), median
    and 95th percentile of 200 clicks;
  - "RND" with a count of 100, and 9990 numbers clicked as fast as the
    events come, each to the drawn sheet.
The machine's load is printed with them: the machine may be shared."""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'web', 'tests'))
from browser import DESKTOP, Browser, Server  # noqa: E402

SITE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'site')
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 7


class LoggedServer(Server):
    """The site's server, with its request log kept: what the first visit
    downloads is read from it."""

    def __init__(self, folder):
        super().__init__(folder, log=tempfile.TemporaryFile(mode='w+', prefix='quibelo-server-'))

    def requests(self):
        """(path, status) of every request since the last call."""
        self.log.seek(0)
        text = self.log.read()
        self.log.seek(0)
        self.log.truncate()
        return re.findall(r'"GET (\S+) HTTP/[\d.]+" (\d+)', text)


# The page drawn after one click: the number list changes (the mutation, in
# the list or in one of its blocks of entries, is seen in the microtask after
# the drawing), then style and layout are forced as the next frame would do
# them.
CLICK = """
const done = arguments[arguments.length - 1];
const n = arguments[0];
const memo = document.getElementById('memo1');
const seen = new MutationObserver(() => {
  seen.disconnect();
  void document.body.getBoundingClientRect().height, memo.lastChild.offsetTop;
  done(performance.now() - t0);
});
seen.observe(memo, { childList: true, subtree: true });
const t0 = performance.now();
document.querySelector('.num[data-num="' + n + '"]').click();
"""

# The sheet's rows reach a count, then the next frame.
UNTIL_ROWS = """
const rowsAt = (want, t0, done, extra) => {
  const poll = () => {
    if (Number(document.body.dataset.rows) < want) return setTimeout(poll, 0);
    requestAnimationFrame(() => done([performance.now() - t0, ...extra()]));
  };
  poll();
};
"""

RND = UNTIL_ROWS + """
const done = arguments[arguments.length - 1];
const want = Number(document.body.dataset.rows) + 100;
document.getElementById('spinedit1').value = 100;
const t0 = performance.now();
document.getElementById('button2').click();
rowsAt(want, t0, done, () => []);
"""

BURST = UNTIL_ROWS + """
const done = arguments[arguments.length - 1];
const count = arguments[0];
const pad = [...document.querySelectorAll('.num')];
const t0 = performance.now();
for (let i = 0; i < count; ++i) pad[(i * 7 + 3) % 37].click();
rowsAt(count, t0, done, () => [app.rowCount()]);
"""

LOADED = ("const n = performance.getEntriesByType('navigation')[0];"
          " return n && n.loadEventEnd > 0 ? n.loadEventEnd : null")
READY = ("const m = performance.getEntriesByName('quibelo-interactive')[0];"
         " return document.body.dataset.ready === '1' && m ? m.startTime : null")


def timed(b, url, script):
    b.driver.get(url)
    return b.wait(script)


def median(xs):
    return statistics.median(xs)


def p95(xs):
    return statistics.quantiles(xs, n=20, method='inclusive')[-1]


def verdict(ok):
    return 'met' if ok else 'NOT met'


def load_average():
    return ' '.join(open('/proc/loadavg').read().split()[:3])


def first_visit(b, server):
    """A new profile opens the app and its service worker settles: each
    file comes once (200), a check of a file already there is a 304."""
    server.requests()
    b.driver.get(server.url)
    b.wait("return document.body.dataset.ready === '1'")
    b.driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; navigator.serviceWorker.ready.then(() => done());")
    sent = server.requests()
    full = {}  # downloads by file, the page under both its names
    for path, status in sent:
        if status == '200':
            path = '/index.html' if path == '/' else path
            full[path] = full.get(path, 0) + 1
    size = 0
    for path in full:
        f = os.path.join(SITE, path.lstrip('/').split('?')[0])
        if os.path.isfile(f):
            size += os.path.getsize(f) * full[path]
    twice = sorted(p for p, c in full.items() if c > 1)
    checks = sum(1 for _, s in sent if s == '304')
    print(f'first visit: {sum(full.values())} downloads of {len(full)} files, {size / 1024:.0f} KB, '
          f'{checks} checked unchanged (304); each file once: {verdict(not twice)}'
          + (f' (twice: {", ".join(twice)})' if twice else ''))


def loads(b, server, label, goal):
    guide, ready = [], []
    for _ in range(ROUNDS):
        guide.append(timed(b, server.url + 'guide.html', LOADED))
        ready.append(timed(b, server.url, READY))
    g, r = median(guide), median(ready)
    print(f'{label}: guide loaded {g:.0f} ms (min {min(guide):.0f}, max {max(guide):.0f}); '
          f'app ready {r:.0f} ms (min {min(ready):.0f}, max {max(ready):.0f}); '
          f'app after guide {r - g:+.0f} ms, goal <= {goal}: {verdict(r - g <= goal)}')


def main():
    if not os.path.exists(os.path.join(SITE, 'sw.js')):
        subprocess.run(['cmake', '--build', '--preset', 'web', '--target', 'quibelo_site'], cwd=ROOT, check=True)
    print(f'load average: {load_average()} ({os.cpu_count()} cores); medians of {ROUNDS} loads')
    server = LoggedServer(SITE).start()
    b = Browser(size=DESKTOP)
    try:
        first_visit(b, server)

        b.driver.execute_cdp_cmd('Network.enable', {})
        b.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        b.driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        loads(b, server, 'cold (from the server)', 100)
        b.driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': False})
        b.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': False})
        loads(b, server, 'warm (service worker cache)', 50)

        ms, rows = b.driver.execute_async_script(BURST, 9000)
        print(f'9000 numbers clicked through the page: {ms:.0f} ms to the drawn sheet of {rows} rows')
        b.settled()  # the clicks are timed on the sheet, not while its 9000 numbers are stored
        time.sleep(1)
        clicks = [b.driver.execute_async_script(CLICK, (i * 11) % 37) for i in range(200)]
        print(f'click to the drawn page at {rows}+ numbers: median {median(clicks):.2f} ms, '
              f'95th percentile {p95(clicks):.2f} ms (max {max(clicks):.1f}); '
              f'goal p95 <= 4 ms: {verdict(p95(clicks) <= 4)}')
        rnd = [b.driver.execute_async_script(RND)[0] for _ in range(7)]
        print(f'RND 100 to the next frame: median {median(rnd):.1f} ms (max {max(rnd):.1f})')
    finally:
        b.close()
        server.stop()
    print(f'load average after: {load_average()}')


if __name__ == '__main__':
    main()
