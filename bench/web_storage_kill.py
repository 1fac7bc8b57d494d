#!/usr/bin/python3
"""What each of the browser's stores keeps when the browser is killed: the
same text is written to localStorage and, in one committed transaction, to
IndexedDB; the browser is then killed with SIGKILL after a delay, started
again on its profile, and each store is read back. It prints, for each delay,
whether each store still has the text; it never fails.

  bench/web_storage_kill.py [SITE] [DELAYS...]   (SITE: build-web/site;
                                                  DELAYS: seconds, 0.05 0.3 1 3 10)

The page's start reads IndexedDB, not the write-ahead journal alone, because
of what this shows: the write-ahead journal in localStorage is handed to the
disk later, so it outlives a reload or a crashed tab but not a killed
browser, while a committed IndexedDB write outlives both."""
import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'web', 'tests'))
from browser import DESKTOP, Browser, Server  # noqa: E402

SITE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'site')
DELAYS = [float(d) for d in sys.argv[2:]] or [0.05, 0.3, 1, 3, 10]

# A probe database of its own: the session's stores are left alone.
WRITE = """
const done = arguments[arguments.length - 1], text = arguments[0];
localStorage.setItem('quibelo-probe', text);
const r = indexedDB.open('quibelo-probe', 1);
r.onupgradeneeded = () => r.result.createObjectStore('s');
r.onsuccess = () => {
  const tx = r.result.transaction('s', 'readwrite');
  tx.objectStore('s').put(text, 'k');
  tx.oncomplete = () => done();
};
"""
READ = """
const done = arguments[arguments.length - 1];
const r = indexedDB.open('quibelo-probe', 1);
r.onupgradeneeded = () => r.result.createObjectStore('s');
r.onsuccess = () => {
  const q = r.result.transaction('s').objectStore('s').get('k');
  q.onsuccess = () => done([localStorage.getItem('quibelo-probe'), q.result]);
};
"""


def main():
    if not os.path.exists(os.path.join(SITE, 'guide.html')):
        sys.exit(f'{SITE}: no site here (cmake --build --preset web)')
    server = Server(SITE).start()
    b = Browser(size=DESKTOP)
    try:
        b.driver.get(server.url + 'guide.html')
        for delay in DELAYS:
            text = f'written {time.time():.6f}'
            b.driver.execute_async_script(WRITE, text)
            time.sleep(delay)
            b.kill()
            b.start()
            b.driver.get(server.url + 'guide.html')
            local, indexed = b.driver.execute_async_script(READ)
            print(f'browser killed {delay:g} s after the write: '
                  f'localStorage kept it: {"yes" if local == text else "no"}; '
                  f'IndexedDB kept it: {"yes" if indexed == text else "no"}')
    finally:
        b.close()
        server.stop()


if __name__ == '__main__':
    main()
