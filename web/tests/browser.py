"""The headless browser the web edition's tests drive: Debian's chromium
through chromedriver (python3-selenium), and the site served by Python's
http.server on a free port of localhost."""
import contextlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = os.environ.get('QUIBELO_CHROMIUM', '/usr/bin/chromium')
CHROMEDRIVER = os.environ.get('QUIBELO_CHROMEDRIVER', '/usr/bin/chromedriver')
DESKTOP = (1280, 800)
PHONE = (360, 740)
# axe-core, the accessibility checker (web/package.json; the build installs it).
AXE = os.environ.get('QUIBELO_AXE', '')

# axe-core on the page as it stands: every rule, and the contrast rule apart
# without the elements in `kept` (selectors), whose colours the caller checks
# itself. Answers the serious and critical findings.
AXE_RUN = """
const kept = arguments[0], done = arguments[arguments.length - 1];
const only = (rules) => ({ resultTypes: ['violations'], ...rules });
(async () => {
  const all = await axe.run(document, only({ rules: { 'color-contrast': { enabled: false } } }));
  const contrast = await axe.run({ include: [document], exclude: kept.map((k) => [k]) },
                                 only({ runOnly: { type: 'rule', values: ['color-contrast'] } }));
  done([...all.violations, ...contrast.violations]
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                   nodes: v.nodes.map((n) => n.target.join(' ') + ': ' + n.failureSummary.replace(/\\s+/g, ' ')) })));
})().catch((e) => done([{ id: 'axe failed', impact: 'critical', help: String(e), nodes: [] }]));
"""


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server on the site folder; stop() takes it away. With
    `log` (an open file), the server's request log goes there."""

    def __init__(self, folder, port=None, log=None):
        self.folder = folder
        self.port = port or free_port()
        self.log = log
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen(
            [sys.executable, '-m', 'http.server', '--bind', '127.0.0.1', str(self.port),
             '--directory', self.folder],
            stdout=subprocess.DEVNULL, stderr=self.log or subprocess.DEVNULL)
        for _ in range(100):
            with contextlib.suppress(OSError), socket.create_connection(('127.0.0.1', self.port), 0.1):
                return self
            time.sleep(0.05)
        raise RuntimeError('the web server did not start')

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None

    @property
    def url(self):
        return f'http://127.0.0.1:{self.port}/'


class Browser:
    """One chromium with a profile of its own; the profile outlives the
    browser (restart() starts a new one on it), so what the site stored is
    there at the next start, as after a real restart."""

    def __init__(self, profile=None, size=DESKTOP, downloads=None):
        self.profile = profile or tempfile.mkdtemp(prefix='quibelo-profile-')
        self.downloads = downloads or tempfile.mkdtemp(prefix='quibelo-downloads-')
        self.size = size
        self.driver = None
        self.start()

    def start(self):
        o = webdriver.ChromeOptions()
        o.binary_location = CHROMIUM
        for a in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-dev-shm-usage', f'--user-data-dir={self.profile}',
                  f'--window-size={self.size[0]},{self.size[1]}'):
            o.add_argument(a)
        o.add_experimental_option('prefs', {'download.default_directory': self.downloads,
                                            'download.prompt_for_download': False})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=o)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': self.downloads})
        # The browser's save picker is a window of the system, which no test
        # can answer: files are saved as downloads, as where it is missing.
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                    {'source': 'delete window.showSaveFilePicker;'})
        self.emulate(self.size)

    def emulate(self, size):
        self.size = size
        w, h = size
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': w, 'height': h, 'deviceScaleFactor': 1, 'mobile': w < 600})

    def browser_pids(self):
        """The browser's processes: the children of chromedriver."""
        out = subprocess.run(['ps', '-o', 'pid=', '--ppid', str(self.driver.service.process.pid)],
                             capture_output=True, text=True).stdout
        return [int(p) for p in out.split()]

    def kill(self):
        """Kills the browser as a crash would: SIGKILL, no chance to save."""
        for pid in self.browser_pids():
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        with contextlib.suppress(Exception):
            self.driver.service.stop()
        self.driver = None
        time.sleep(0.5)

    def quit(self):
        if self.driver:
            with contextlib.suppress(Exception):
                self.driver.quit()
            self.driver = None

    def close(self):
        self.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, script, *args, timeout=20):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(lambda d: d.execute_script(script, *args))

    def load(self, url, resume=None):
        """Opens the site and waits until the Table page takes input; a
        resume question is answered (True: Resume, False: New)."""
        self.driver.get(url)
        self.wait("return document.body.dataset.ready === '1' || document.body.dataset.asking")
        if self.js("return document.body.dataset.ready") != '1':
            if resume is None:
                raise AssertionError('the site asked: ' + self.question()['text'])
            self.answer('Resume' if resume else 'New')
            self.wait("return document.body.dataset.ready === '1'")

    def question(self):
        """The question on show: its title, text and choices."""
        self.wait("return document.getElementById('box').open && document.body.dataset.asking")
        return self.js("return {kind: document.body.dataset.asking,"
                       " title: document.getElementById('boxtitle').textContent,"
                       " text: document.getElementById('boxtext').textContent,"
                       " choices: [...document.querySelectorAll('#boxbuttons button')].map(b => b.textContent)}")

    def answer(self, choice):
        """Answers the question on show with the choice that starts with
        `choice` (a text), or that contains it (a list of one text)."""
        q = self.question()
        if isinstance(choice, list):
            picked = [i for i, c in enumerate(q['choices']) if choice[0] in c]
        else:
            picked = [i for i, c in enumerate(q['choices']) if c.startswith(choice)]
        if not picked:
            raise AssertionError(f'{choice} is not among {q["choices"]}')
        self.js("document.querySelectorAll('#boxbuttons button')[arguments[0]].click()", picked[0])
        # Answered: no question, or the next one, already.
        self.wait("return document.body.dataset.asking !== arguments[0]", q['kind'])

    def settled(self):
        """Waits until every action is drawn and written in IndexedDB."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const tick = () => new Promise((r) => setTimeout(r, 0));"
            "(async () => { await tick(); await tick();"
            " while (flushing || storage.writing) { await (flushing || storage.writing); await tick(); }"
            " done(); })();")

    def axe(self, kept=()):
        """axe-core's serious and critical findings on the page on show,
        each {id, impact, help, nodes}; the elements of `kept` are left out
        of the contrast rule alone."""
        if not self.js('return !!window.axe'):
            with open(AXE, encoding='utf-8') as f:
                self.js(f.read())
        return self.driver.execute_async_script(AXE_RUN, list(kept))

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.driver.save_screenshot(path)
