#!/usr/bin/python3
"""Benchmark of the web edition in headless chromium. Reports figures; it
never fails on a time.

  bench/web_bench.py [SITE]        (SITE: build-web/site, built if missing)

Figures, each with its goal:
  - navigation to an interactive Table page, from the local server (the
    browser's cache and the service worker bypassed) and from the offline
    cache (server stopped): median of 15 loads;
  - a click on the pad to the updated display (journaled, drawn, next
    frame): median of 200 clicks;
  - "RND" with a count of 100 to the updated display: median of 15;
  - 9990 numbers clicked through the page as fast as the events come, to
    the drawn 9990th row.
The machine's load is printed with them: the machine may be shared."""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'web', 'tests'))
from browser import DESKTOP, Browser, Server  # noqa: E402

SITE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'site')

# One click, dispatched as the player's, to the next frame after the number
# list shows it.
CLICK = """
const done = arguments[arguments.length - 1];
const n = arguments[0];
const memo = document.getElementById('memo1');
const before = memo.dataset.key;
const t0 = performance.now();
document.querySelector('.num[data-num="' + n + '"]').click();
(async () => {
  while (memo.dataset.key === before || flushing) await new Promise((r) => setTimeout(r, 0));
  requestAnimationFrame(() => done(performance.now() - t0));
})();
"""

RND = """
const done = arguments[arguments.length - 1];
const rows = () => Number(document.body.dataset.rows);
const want = rows() + 100;
document.getElementById('spinedit1').value = 100;
const t0 = performance.now();
document.getElementById('button2').click();
(async () => {
  while (rows() < want || flushing) await new Promise((r) => setTimeout(r, 0));
  requestAnimationFrame(() => done(performance.now() - t0));
})();
"""

BURST = """
const done = arguments[arguments.length - 1];
const pad = [...document.querySelectorAll('.num')];
const t0 = performance.now();
for (let i = 0; i < 9990; ++i) pad[(i * 7 + 3) % 37].click();
(async () => {
  while (Number(document.body.dataset.rows) < 9990 || flushing) await new Promise((r) => setTimeout(r, 0));
  requestAnimationFrame(() => done([performance.now() - t0, app.rowCount()]));
})();
"""

INTERACTIVE = "return performance.getEntriesByName('quibelo-interactive')[0].startTime"


def load(b, url):
    b.driver.get(url)
    b.wait("return document.body.dataset.ready === '1'")
    return b.js(INTERACTIVE)


def main():
    if not os.path.exists(os.path.join(SITE, 'sw.js')):
        subprocess.run(['cmake', '--build', '--preset', 'web', '--target', 'quibelo_site'], cwd=ROOT, check=True)
    print('load average:', ' '.join(open('/proc/loadavg').read().split()[:3]), f'({os.cpu_count()} cores)')
    server = Server(SITE).start()
    b = Browser(size=DESKTOP)
    try:
        load(b, server.url)
        b.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; navigator.serviceWorker.ready.then(() => done());")
        # From the server: no HTTP cache, no service worker.
        b.driver.execute_cdp_cmd('Network.enable', {})
        b.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        b.driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        net = [load(b, server.url) for _ in range(15)]
        b.driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': False})
        b.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': False})
        server.stop()
        cached = [load(b, server.url) for _ in range(15)]
        print(f'navigation to interactive, from the server: median {statistics.median(net):.0f} ms '
              f'(min {min(net):.0f}, max {max(net):.0f}; goal <= 300 ms)')
        print(f'navigation to interactive, from the offline cache: median {statistics.median(cached):.0f} ms '
              f'(min {min(cached):.0f}, max {max(cached):.0f}; goal <= 150 ms)')

        clicks = [b.driver.execute_async_script(CLICK, (i * 11) % 37) for i in range(200)]
        print(f'click to updated display: median {statistics.median(clicks):.1f} ms '
              f'(90th percentile {statistics.quantiles(clicks, n=10)[-1]:.1f}; goal < 16 ms)')

        rnd = [b.driver.execute_async_script(RND) for _ in range(15)]
        print(f'RND 100 to updated display: median {statistics.median(rnd):.1f} ms '
              f'(max {max(rnd):.1f}; goal <= 50 ms)')

        b.js("run(() => app.newSession())")
        b.answer('Discard')  # the play of the clicks above is not saved
        b.settled()
        ms, rows = b.driver.execute_async_script(BURST)
        print(f'9990 numbers through the page: {ms:.0f} ms to the drawn sheet of {rows} rows (goal <= 3000 ms)')
    finally:
        b.close()
        server.stop()


if __name__ == '__main__':
    main()
