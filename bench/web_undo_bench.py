#!/usr/bin/python3
"""The full-sheet rebuild of the web edition in headless chromium: a record
sheet of 9990 numbers clicked on the pad, then "Undo" from the menu, each
followed by the "Redo" that fills the sheet again, timed from the click to
the page drawn (the sheet's row count on the page changed, then style and
layout forced as the next frame would do them). Reports figures; it never
fails on a time.

  bench/web_undo_bench.py [ROUNDS] [SITE...]   (ROUNDS: undos on each page,
                                                15; SITE: a built site folder,
                                                build-web/site, built if
                                                missing)

Two sites or more (another build's, e.g. an older commit's) are measured in
the same run, their rounds alternating, so that the machine's load weighs
on each alike; the first is the reference of the ratios. Each is measured
with the Table page on show and with the CARNET (the sheet) on show. The
page is driven only through what every edition has: the pad's numbers, the
tabs, the menu's Undo and Redo, and <body data-rows>."""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'web', 'tests'))
from browser import DESKTOP, Browser, Server  # noqa: E402

ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 15
SITES = sys.argv[2:] or [os.path.join(ROOT, 'build-web', 'site')]
SHEET = 9990

# Clicks the whole sheet on the pad as fast as the events come, then waits
# until the page says it has drawn every row.
FILL = """
const done = arguments[arguments.length - 1];
const count = arguments[0];
const pad = [...document.querySelectorAll('.num')];
for (let i = 0; i < count; ++i) pad[(i * 7 + 3) % pad.length].click();
const poll = () => Number(document.body.dataset.rows) >= count ? done(Number(document.body.dataset.rows))
                                                               : setTimeout(poll, 20);
poll();
"""

# One command of the menu to the page drawn: the row count changes to
# `want` (seen in the microtask after the drawing), then style and layout
# are forced as the next frame would do them.
COMMAND = """
const done = arguments[arguments.length - 1];
const [cmd, want] = [arguments[0], arguments[1]];
const body = document.body;
const seen = new MutationObserver(() => {
  if (Number(body.dataset.rows) !== want) return;
  seen.disconnect();
  void body.getBoundingClientRect().height, body.offsetWidth;
  done(performance.now() - t0);
});
seen.observe(body, { attributes: true, attributeFilter: ['data-rows'] });
const t0 = performance.now();
document.querySelector('[data-cmd="' + cmd + '"]').click();
"""


def ensure_site(site):
    if not os.path.exists(os.path.join(site, 'index.html')):
        subprocess.run(['cmake', '--build', '--preset', 'web', '--target', 'quibelo_site'], cwd=ROOT, check=True)


class Edition:
    """One site in a browser of its own, its sheet full."""

    def __init__(self, site):
        self.site = site
        self.server = Server(site).start()
        self.browser = Browser(size=DESKTOP)
        self.browser.load(self.server.url)
        rows = self.browser.driver.execute_async_script(FILL, SHEET)
        if rows != SHEET:
            raise RuntimeError(f'{site}: the sheet has {rows} rows, not {SHEET}')
        time.sleep(2)  # the clicks' storage done before anything is timed
        self.times = {}

    def show(self, page):
        self.browser.js("document.querySelector('.tab[data-page=\"' + arguments[0] + '\"]').click()", page)
        time.sleep(0.3)

    def round(self, page):
        d = self.browser.driver
        undo = d.execute_async_script(COMMAND, 'undo', SHEET - 1)
        d.execute_async_script(COMMAND, 'redo', SHEET)
        self.times.setdefault(page, []).append(undo)

    def close(self):
        self.browser.close()
        self.server.stop()


def load_average():
    return ' '.join(open('/proc/loadavg').read().split()[:3])


def main():
    for site in SITES:
        ensure_site(site)
    print(f'load average: {load_average()} ({os.cpu_count()} cores); {ROUNDS} undos on each page')
    editions = [Edition(site) for site in SITES]
    try:
        for page in ('table', 'carnet'):
            for e in editions:
                e.show(page)
            for _ in range(ROUNDS):
                for e in editions:
                    e.round(page)
        for page, label in (('table', 'Table page on show'), ('carnet', 'sheet on show')):
            first = statistics.median(editions[0].times[page])
            for e in editions:
                t = e.times[page]
                m = statistics.median(t)
                print(f'undo on a full sheet of {SHEET} rows, {label}: median {m:.1f} ms '
                      f'(least {min(t):.1f}, most {max(t):.1f}), {first / m:.2f} x the first: {e.site}')
    finally:
        for e in editions:
            e.close()
    print(f'load average after: {load_average()}')


if __name__ == '__main__':
    main()
