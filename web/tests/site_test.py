"""The site in a real browser (headless chromium): play through the page,
sessions kept across a reload and a killed browser, offline, the phone
layout, bad files, and screenshots of every page.

Environment: QUIBELO_SITE (the site folder), QUIBELO_REPLAY (a command that
runs quibelo-replay), QUIBELO_NATIVE_REPLAY (optional: the native build's
quibelo-replay), QUIBELO_CASES (the end-to-end replay cases),
QUIBELO_SCREENSHOTS (where the screenshots go)."""
import json
import os
import random
import subprocess
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from browser import DESKTOP, PHONE, Browser, Server

SITE = os.environ['QUIBELO_SITE']
REPLAY = os.environ['QUIBELO_REPLAY']
CASES = os.environ['QUIBELO_CASES']
SHOTS = os.environ.get('QUIBELO_SCREENSHOTS', os.path.join(SITE, '..', 'screenshots'))
PAGES = ('table', 'carnet', 'options', 'chart', 'stats')
# The figures drawn in the table's own colours, kept as the table has them:
# the even-chance strip's captions and the stake boxes, black on the table's
# green (4.08:1). axe's contrast rule reads their size before the window's
# layout is scaled up (at least twice) and so takes them for small text; it
# leaves them alone, and KEPT_CONTRAST judges them at the size they are seen.
KEPT_COLOURS = ('#panel2 > span', '.stake')

# Each figure in the table's colours on show, at the size it is seen: its
# colour, its background, its edge, its size in CSS px (the window's layout
# scaled), bold or not, and the contrast of the figure and of its edge with
# the background.
KEPT_CONTRAST = """
const lum = (c) => {
  const [r, g, b] = c.match(/[\\d.]+/g).slice(0, 3).map((v) => {
    v = Number(v) / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
const opaque = (c) => !/^rgba\\(.*, 0\\)$/.test(c) && c !== 'transparent';
const out = [];
for (const el of document.querySelectorAll(arguments[0])) {
  const r = el.getBoundingClientRect();
  if (!r.width || el.closest('[hidden]')) continue;
  const s = getComputedStyle(el);
  let bg = el;
  while (!opaque(getComputedStyle(bg).backgroundColor)) bg = bg.parentElement;
  const back = getComputedStyle(bg).backgroundColor;
  const seen = parseFloat(s.fontSize) * r.height / el.offsetHeight;
  const edge = parseFloat(s.webkitTextStrokeWidth) >= 1 ? s.webkitTextStrokeColor : null;
  out.push({ name: el.id || el.dataset.num, colour: s.color, back, edge, size: seen,
             bold: Number(s.fontWeight) >= 700, own: ratio(s.color, back), edgeRatio: edge ? ratio(edge, back) : 0 });
}
return out;
"""


# The native quibelo-replay of the main build, when there is one (./test
# builds it first): the page's files are checked against it as well.
NATIVE = os.environ.get('QUIBELO_NATIVE_REPLAY', '')
# The number list's newest entry, as a script's result (the entries are held
# in blocks of lines).
NEWEST_ENTRY = "const e = document.querySelectorAll('#memo1 [data-line]'); return e.length && e[e.length - 1].textContent"


def replay(script_path):
    """What quibelo-replay prints for the file: the WebAssembly build's, which
    must be the native build's where that one is there."""
    out = subprocess.run([REPLAY, script_path], capture_output=True, text=True, check=True).stdout
    if NATIVE and os.access(NATIVE, os.X_OK):
        native = subprocess.run([NATIVE, script_path], capture_output=True, text=True, check=True).stdout
        if native != out:
            raise AssertionError('the WebAssembly and the native quibelo-replay differ on ' + script_path)
    return out


class SiteCase(unittest.TestCase):
    size = DESKTOP

    def setUp(self):
        self.server = Server(SITE).start()
        self.browser = Browser(size=self.size)
        self.addCleanup(self.server.stop)
        self.addCleanup(self.browser.close)
        self.browser.load(self.server.url)

    # --- the page as a player uses it
    def click_number(self, n):
        self.browser.driver.find_element(By.CSS_SELECTOR, f'.num[data-num="{n}"]').click()

    def type_keys(self, keys):
        self.browser.driver.find_element(By.ID, 'table').send_keys(keys)

    def menu(self, command):
        self.browser.driver.find_element(By.ID, 'corner').click()
        self.browser.driver.find_element(By.CSS_SELECTOR, f'#menu [data-cmd="{command}"]').click()

    def page(self, name):
        self.browser.driver.find_element(By.CSS_SELECTOR, f'.tab[data-page="{name}"]').click()

    def boxes(self):
        """The texts of the message boxes shown, each acknowledged with OK."""
        self.browser.settled()
        texts = []
        for _ in range(50):
            time.sleep(0.05)
            if not self.browser.js("return document.getElementById('box').open"):
                break
            texts.append(self.browser.js("return document.getElementById('boxtext').textContent"))
            self.browser.js("document.getElementById('boxok').click()")
        return texts

    def numbers(self):
        """The number list as the page shows it."""
        self.browser.settled()
        return [int(t) for t in self.browser.js(
            "return [...document.querySelectorAll('#memo1 [data-line]')].map(d => d.textContent)")]

    def assert_numbers(self, want, timeout=10):
        """The number list becomes `want` (an answer in a box reaches the
        page one event later)."""
        end = time.time() + timeout
        while self.numbers() != want and time.time() < end:
            time.sleep(0.05)
        self.assertEqual(self.numbers(), want)

    def csv(self):
        self.browser.settled()
        return self.browser.js('return app.csv()')

    def downloaded(self, name, timeout=20):
        path = os.path.join(self.browser.downloads, name)
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path) and not os.path.exists(path + '.crdownload'):
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                os.remove(path)
                return text
            time.sleep(0.05)
        raise AssertionError(f'{name} was not downloaded')

    def open_file(self, name, content):
        folder = tempfile.mkdtemp(prefix='quibelo-files-')
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(content)
        self.browser.driver.find_element(By.ID, 'openfile').send_keys(path)
        return path


class PlayTest(SiteCase):
    def test_clicks_and_typed_numbers_export_what_the_replay_tool_prints(self):
        clicked = [1, 5, 7, 12, 19, 0, 33, 2, 8, 14, 3, 22, 36, 9, 11, 4, 6, 10, 13, 15]
        for n in clicked:
            self.click_number(n)
        self.type_keys('17' + Keys.ENTER + '0' + Keys.ENTER + '36' + Keys.ENTER)
        # Backspace takes the last digit back; a number off the wheel is
        # refused in words, and so are three digits.
        self.type_keys('12' + Keys.BACKSPACE + '4' + Keys.ENTER)
        refused = "return document.getElementById('refused').hidden ? '' : document.getElementById('refused').textContent"
        for keys, words in (('99' + Keys.ENTER, '99'), ('123', '123')):
            self.type_keys(keys)
            self.assertEqual(self.browser.js(refused), words + ' is not on the wheel (0 to 36)')
        self.type_keys('3')  # the next key takes the words away
        self.assertEqual(self.browser.js(refused), '')
        self.type_keys(Keys.ESCAPE)
        self.boxes()
        self.assertEqual(self.numbers(), clicked + [17, 0, 36, 14])
        self.menu('csv')
        csv = self.downloaded('record-sheet.csv')
        self.menu('save')
        session = self.downloaded('session.quibelo')
        self.assertTrue(session.startswith('# QUIBELO session\n'))
        folder = tempfile.mkdtemp(prefix='quibelo-saved-')
        path = os.path.join(folder, 'session.quibelo')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(session)
        self.assertEqual(csv, replay(path))
        self.assertEqual(len(csv.splitlines()), 1 + 24)
        self.assertEqual(self.browser.js("return document.body.dataset.rows"), '24')

    def test_messages_of_the_window(self):
        # STOP WIN at 1, then an invalid "Value" abandons the spin.
        self.page('options')
        win = self.browser.driver.find_element(By.ID, 'spinedit3')
        win.clear()
        win.send_keys('1')
        self.page('table')
        shown = []
        for n in [1, 2, 3, 5, 7, 9, 12, 14, 0, 36, 17, 4, 6, 8]:
            self.click_number(n)
            shown += self.boxes()
        self.assertIn('STOP WIN  !!!!', shown)
        self.page('options')
        value = self.browser.driver.find_element(By.ID, 'edit13')
        value.clear()
        value.send_keys('x')
        # Said under the field while it is typed, naming it.
        self.assertIn('"Value"', self.browser.js("return document.getElementById('valueproblem').textContent"))
        self.assertEqual(self.browser.js("return document.getElementById('edit13').getAttribute('aria-invalid')"), 'true')
        self.page('table')
        self.click_number(5)
        self.assertEqual(self.boxes(), ['"x" is an invalid integer'])
        self.assertEqual(self.numbers()[-1], 8)

    def test_chart_lines_meet_on_the_rows_the_stop_messages_fired(self):
        # Martingale, STOP LOSE at 3: the MG+MS line is on or below the STOP
        # LOSE line exactly on the rows whose spin showed the message.
        self.page('options')
        self.browser.driver.find_element(By.CSS_SELECTOR, 'input[name="plan"][value="2"]').click()
        lose = self.browser.driver.find_element(By.ID, 'spinedit2')
        lose.clear()
        lose.send_keys('3')
        self.page('table')
        fired = []
        wheel = random.Random(7)
        numbers = [wheel.randint(1, 36) for _ in range(60)]
        for n in numbers:
            self.click_number(n)
            fired.append('STOP LOSE  !!!!' in self.boxes())
            self.assertEqual(self.browser.js('return app.rowCount()'), len(fired))
        self.page('chart')
        chart = self.browser.js('const c = app.chart(false); c.lines.forEach(l => { l.points = [...l.points]; }); return c')
        lines = {line['name']: list(zip(line['points'][0::2], line['points'][1::2])) for line in chart['lines']}
        # The stake is drawn after, so over, the balances.
        self.assertEqual([line['name'] for line in chart['lines']], ['MG+MS', 'MG', 'stake', 'STOP LOSE'])
        total, limit = lines['MG+MS'], lines['STOP LOSE']
        self.assertEqual(len(total), len(numbers))
        below = [t[1] <= s[1] for t, s in zip(total, limit)]
        self.assertEqual(below, fired)
        self.assertTrue(any(fired) and not all(fired))
        for points in lines.values():
            for _, y in points:
                self.assertTrue(chart['bottom'] <= y <= chart['top'], (y, chart['bottom'], chart['top']))

    def test_full_record_sheet(self):
        self.open_file('full.txt', ('7\n' * 9990).encode())
        self.assertEqual(self.boxes(), [])
        self.click_number(3)
        self.assertEqual(self.boxes(), ['limit of  progam is 9990 spin '])
        self.assertEqual(self.browser.js('return app.rowCount()'), 9990)
        self.assertEqual(len(self.numbers()), 400)  # the list shows its newest lines
        self.assertEqual(self.browser.js('return app.numberCount()'), 9990)

    def test_record_sheet_drawn_where_visible_following_the_newest_row(self):
        self.open_file('spins.txt', ' '.join(str(i % 37) for i in range(300)).encode())
        self.boxes()
        self.page('carnet')
        shown = ("return [...document.querySelectorAll('#gridrows .grow')].filter(r => {"
                 " const b = document.getElementById('gridbody').getBoundingClientRect(), q = r.getBoundingClientRect();"
                 " return q.top >= b.top - 1 && q.bottom <= b.bottom + 1; }).map(r => r.firstChild.textContent)")
        self.assertEqual(self.browser.js(shown)[-1], '300')
        self.assertLess(self.browser.js("return document.querySelectorAll('#gridrows .grow').length"), 30)
        self.assertEqual(self.browser.js("return document.getElementById('gridspace').offsetHeight"), 9998 * 24)
        # Reading older rows: play goes on without moving them.
        self.browser.js("document.getElementById('gridbody').scrollTop = 0")
        self.browser.settled()
        self.page('table')
        self.click_number(5)
        self.page('carnet')
        self.assertEqual(self.browser.js(shown)[0], '1')
        # Back at the newest row, the sheet follows again.
        self.browser.js("const b = document.getElementById('gridbody'); b.scrollTop = 301 * 24 - b.clientHeight")
        self.browser.settled()
        self.page('table')
        self.click_number(6)
        self.page('carnet')
        self.assertEqual(self.browser.js(shown)[-1], '302')

    def test_corrections_undo_and_redo(self):
        for n in [4, 15, 21, 32, 0]:
            self.click_number(n)

        def line_menu(line, item):
            self.browser.settled()
            self.browser.driver.find_element(By.CSS_SELECTOR, f'#memo1 [data-line="{line}"]').click()
            self.browser.driver.find_elements(By.CSS_SELECTOR, '#linemenu button')[item].click()

        def answer(number):
            field = self.browser.driver.find_element(By.ID, 'asknumber')
            field.clear()
            field.send_keys(str(number) + Keys.ENTER)

        line_menu(2, 0)  # change 21 into 36, after a number off the wheel
        answer(45)
        self.assertEqual(self.browser.js("return document.getElementById('askerror').textContent"),
                         '45 is not on the wheel (0 to 36)')
        self.assertTrue(self.browser.js("return document.getElementById('box').open"))
        answer(36)
        self.assert_numbers([4, 15, 36, 32, 0])
        line_menu(0, 1)  # delete 4
        self.assert_numbers([15, 36, 32, 0])
        line_menu(1, 2)  # insert 9 before 36
        answer(9)
        self.assert_numbers([15, 9, 36, 32, 0])
        self.menu('undo')
        self.assert_numbers([15, 36, 32, 0])
        self.type_keys(Keys.CONTROL + 'z')
        self.assert_numbers([4, 15, 36, 32, 0])
        self.type_keys(Keys.CONTROL + Keys.SHIFT + 'z')
        self.assert_numbers([15, 36, 32, 0])
        # The corrected session's sheet is the replay tool's for its file.
        folder = tempfile.mkdtemp(prefix='quibelo-saved-')
        path = os.path.join(folder, 'session.quibelo')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(self.browser.js('return app.sessionText()'))
        self.assertEqual(self.csv(), replay(path))
        self.assertEqual(self.browser.js('return app.rowCount()'), 4)


class FileTest(SiteCase):
    def test_bad_files_leave_the_session_unchanged(self):
        for n in [3, 14, 27]:
            self.click_number(n)
        before = self.browser.js('return app.sessionText()')
        cases = [
            ('bad.quibelo', b'1 2 banana\n', 'Cannot open the session: bad.quibelo: line 1: unknown token "banana"'),
            ('range.quibelo', b'5\n37\n', 'Cannot open the session: range.quibelo: line 2: '),
            ('empty.quibelo', b'  \n\n', 'Cannot open the session: empty.quibelo: the file is empty'),
            ('picture.png', b'\x89PNG\r\n\x1a\n\x00\x00', 'Cannot open the session: picture.png: line 3: binary data, not a QUIBELO session'),
        ]
        for name, content, message in cases:
            with self.subTest(name=name):
                self.open_file(name, content)
                texts = self.boxes()
                self.assertEqual(len(texts), 1, texts)
                self.assertTrue(texts[0].startswith(message), texts[0])
                self.assertEqual(self.browser.js('return app.sessionText()'), before)
                self.assertEqual(self.numbers(), [3, 14, 27])

    def test_files_of_the_replay_tool_open_with_the_same_sheet(self):
        # Every end-to-end case without draws, options or errors: the page
        # opens the script and shows the sheet the native tool printed.
        opened = 0
        for name in sorted(os.listdir(CASES)):
            if not name.endswith('.script'):
                continue
            base = os.path.join(CASES, name[:-len('.script')])
            if os.path.exists(base + '.args') or os.path.exists(base + '.status'):
                continue
            with open(base + '.script', 'rb') as f:
                script = f.read()
            if b'rnd:' in script:
                continue
            with open(base + '.out', encoding='utf-8') as f:
                want = f.read()
            with self.subTest(case=name):
                self.open_file(name, script)
                self.boxes()
                self.assertEqual(self.csv(), want)
                opened += 1
        self.assertGreater(opened, 3)

    def test_plain_number_list_dropped_on_the_page(self):
        self.browser.js("""
            const dt = new DataTransfer();
            dt.items.add(new File(['5\\n17 0\\n36\\n'], 'spins.txt', {type: 'text/plain'}));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true}));""")
        self.assertEqual(self.boxes(), [])
        self.assertEqual(self.numbers(), [5, 17, 0, 36])


class ResumeTest(SiteCase):
    def test_reload_and_killed_browser_resume_the_same_sheet(self):
        for n in [2, 29, 11, 0, 18, 35, 6, 23]:
            self.click_number(n)
        self.browser.js("document.getElementById('button2').click()")  # RND, one draw
        self.boxes()
        before = self.csv()
        numbers = self.numbers()
        self.assertEqual(len(numbers), 9)

        self.browser.driver.refresh()
        self.assertEqual(self.browser.question()['text'],
                         'The last session did not end normally. It holds 9 numbers.\nResume it?')
        self.browser.answer('Resume')
        self.browser.wait("return document.body.dataset.ready === '1'")
        self.assertEqual(self.csv(), before)
        self.assertEqual(self.numbers(), numbers)

        # A killed browser: the numbers shown before the kill are kept.
        for n in [31, 8]:
            self.click_number(n)
        self.browser.settled()
        before = self.csv()
        self.browser.kill()
        self.browser.start()
        self.browser.load(self.server.url, resume=True)
        self.assertEqual(self.csv(), before)
        self.assertEqual(self.numbers(), numbers + [31, 8])

        # "New" starts an empty session and keeps the last one among the
        # previous sessions; the next start asks nothing.
        self.browser.driver.refresh()
        self.browser.answer('New')
        self.browser.wait("return document.body.dataset.ready === '1'")
        self.assertEqual(self.numbers(), [])
        self.click_number(4)
        self.browser.load(self.server.url, resume=False)
        self.click_number(7)
        self.browser.settled()
        # Each session "New" replaced is there to resume, told apart from the others.
        self.browser.load(self.server.url, resume=False)
        previous = [d for _, d in self.browser.js('return app.previous()')]
        self.assertEqual(len(previous), 2, previous)
        self.assertTrue(previous[0].endswith('1 number: 4'), previous)
        self.assertIn('11 numbers: 2 29 11 \u2026 ', previous[1])
        self.assertTrue(previous[1].endswith(' 31 8'), previous)


    def test_a_click_is_kept_by_a_reload_or_a_kill_right_after_it(self):
        for n in [2, 29]:
            self.click_number(n)
        self.browser.settled()
        # IndexedDB never gets the number: what was journaled before the page
        # drew it brings it back after the reload.
        self.browser.js("storage.mirror = () => new Promise(() => {});"
                        "document.querySelector('.num[data-num=\"11\"]').click();")
        self.browser.wait(NEWEST_ENTRY + " === '11'")
        self.browser.js("location.reload()")
        self.browser.answer('Resume')
        self.assert_numbers([2, 29, 11])
        # The browser killed as soon as the number shows.
        self.browser.js("document.querySelector('.num[data-num=\"0\"]').click()")
        self.browser.wait(NEWEST_ENTRY + " === '0'")
        self.browser.kill()
        self.browser.start()
        self.browser.load(self.server.url, resume=True)
        self.assert_numbers([2, 29, 11, 0])


class SessionTest(SiteCase):
    """What is asked before play is lost, and what each answer does."""

    def title(self):
        self.browser.settled()
        return self.browser.driver.title

    def store(self, name):
        """What the browser's storage holds in one store."""
        return self.browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const tx = storage.db.transaction(arguments[0]);"
            "const req = tx.objectStore(arguments[0]).getAll(); req.onsuccess = () => done(req.result);", name)

    def test_new_open_and_previous_sessions_ask_and_open_is_undone(self):
        for n in [3, 14, 27]:
            self.click_number(n)
        self.assertEqual(self.title(), '*QUIBELO')
        self.menu('new')
        q = self.browser.question()
        self.assertEqual((q['kind'], q['title'], q['choices']), ('unsavedPlay', 'Unsaved play', ['Save', 'Discard', 'Cancel']))
        self.browser.answer('Cancel')
        self.assert_numbers([3, 14, 27])
        # Open, with the play discarded: one step of the undo history.
        self.open_file('other.quibelo', b'# QUIBELO session\n7 8 9\n')
        self.browser.answer('Discard')
        self.assert_numbers([7, 8, 9])
        self.assertEqual(self.title(), 'other.quibelo \u2014 QUIBELO')
        self.browser.js("document.querySelector('#undobar [data-cmd=\"undo\"]').click()")
        self.assert_numbers([3, 14, 27])
        self.assertEqual(self.title(), '*QUIBELO')
        self.type_keys(Keys.CONTROL + 'y')
        self.assert_numbers([7, 8, 9])
        self.assertEqual(self.title(), 'other.quibelo \u2014 QUIBELO')
        # Save writes the session's own file, and the mark goes.
        self.click_number(10)
        self.assertEqual(self.title(), '*other.quibelo \u2014 QUIBELO')
        self.type_keys(Keys.CONTROL + 's')
        self.assertEqual(self.downloaded('other.quibelo').split()[-4:], ['7', '8', '9', '10'])
        self.assertEqual(self.title(), 'other.quibelo \u2014 QUIBELO')
        # Nothing to lose: New asks nothing. The sessions it and Open
        # replaced are there to resume.
        self.menu('new')
        self.assert_numbers([])
        self.menu('previous')
        q = self.browser.question()
        self.assertEqual(len(q['choices']), 3, q['choices'])
        self.assertIn('4 numbers: 7 8 9 10', q['choices'][0])
        self.browser.answer(['3 numbers: 3 14 27'])
        self.assert_numbers([3, 14, 27])

    def test_over_long_file_asks_and_opens_without_a_name(self):
        numbers = [i % 37 for i in range(10015)]
        content = ('# QUIBELO session\n' + '\n'.join(map(str, numbers)) + '\n').encode()
        for choice in ('Cancel', 'Open the first 9990 numbers'):
            self.open_file('long.quibelo', content)
            q = self.browser.question()
            self.assertEqual(q['kind'], 'longerThanSheet')
            self.assertIn('the 25 numbers after the full sheet', q['text'])
            self.assertEqual(q['choices'], ['Open the first 9990 numbers', 'Cancel'])
            self.browser.answer(choice)
        self.browser.wait('return app.numberCount() === 9990')
        self.assertEqual(self.numbers(), numbers[9990 - 400:9990])
        # What was left out is in no file: unsaved, and Save asks for a name.
        self.assertEqual(self.title(), '*QUIBELO')
        self.menu('save')
        self.assertEqual(self.downloaded('session.quibelo').count('\n'), 9991)
        self.assertEqual(self.title(), 'session.quibelo \u2014 QUIBELO')

    def test_big_file_is_read_in_steps_with_its_progress(self):
        line = '17 reset-cn 0 4 reset-carnet\n'
        content = ('# QUIBELO session\n' + line * (3 * 1024 * 1024 // len(line))).encode()
        # Every value the progress bar shows; the second time, Cancel is
        # pressed as soon as it shows one.
        watch = ("const cancel = arguments[0]; window.shown = [];"
                 " if (window.watcher) watcher.disconnect();"
                 " window.watcher = new MutationObserver(() => {"
                 "  shown.push(Number(document.getElementById('readingbar').value));"
                 "  if (cancel && shown.length === 2) document.getElementById('readingcancel').click();"
                 " });"
                 " watcher.observe(document.getElementById('readingbar'), {attributes: true});")
        for cancel in (False, True):
            with self.subTest(cancel=cancel):
                self.browser.js(watch, cancel)
                self.open_file('big.quibelo', content)
                self.browser.wait("return !document.getElementById('reading').open && shown.length > 1 && !held")
                shown = self.browser.js('return shown')
                self.assertGreater(len(set(shown)) if not cancel else len(shown), 3 if not cancel else 1, shown)
                self.assertTrue(all(0 <= v <= 1 for v in shown), shown)
                self.assertEqual(self.title(), 'QUIBELO' if cancel else 'big.quibelo \u2014 QUIBELO')
                self.assertEqual(len(self.numbers()) > 0, not cancel)
                self.browser.js('commands.undo()')  # back to the empty session for the next round
        # A cancelled read leaves the next Open working.
        self.open_file('small.quibelo', b'# QUIBELO session\n5 6\n')
        self.assert_numbers([5, 6])
        self.assertEqual(self.title(), 'small.quibelo \u2014 QUIBELO')

    def test_a_save_the_chosen_file_refuses_keeps_the_play_unsaved_and_says_why(self):
        # A save picker whose file (its name with markup in it) refuses the
        # session, as a full disk does, or takes it.
        self.browser.js("""
            window.refuse = true;
            window.showSaveFilePicker = async () => ({ name: 'chosen <img src=x>.quibelo', createWritable: async () => {
              if (refuse) throw new DOMException('The disk is full.', 'QuotaExceededError');
              let text = '';
              return { write: async (t) => { text += t; }, close: async () => { window.savedText = text; } };
            } });""")
        for n in [3, 14]:
            self.click_number(n)
        refused = 'Cannot save the session: chosen <img src=x>.quibelo: The disk is full.'
        self.menu('save')
        self.assertEqual(self.boxes(), [refused])
        self.assertEqual(self.title(), '*QUIBELO')
        # Nor does New go on when the save it asked for fails.
        self.menu('new')
        self.browser.answer('Save')
        self.assertEqual(self.boxes(), [refused])
        self.assert_numbers([3, 14])
        self.assertEqual(self.title(), '*QUIBELO')
        self.browser.js('refuse = false')
        self.menu('save')
        self.assertEqual(self.boxes(), [])
        self.assertEqual(self.title(), 'chosen <img src=x>.quibelo \u2014 QUIBELO')
        self.assertTrue(self.browser.js('return savedText').endswith('3\n14\n'))

    def test_options_set_before_the_first_number_survive_a_reload(self):
        self.page('options')
        self.browser.driver.find_element(By.CSS_SELECTOR, 'input[name="plan"][value="3"]').click()
        for field, value in (('spinedit3', '5'), ('spinedit2', '7')):
            e = self.browser.driver.find_element(By.ID, field)
            e.clear()
            e.send_keys(value)
        self.browser.settled()
        self.browser.load(self.server.url)  # asks nothing: there is no play to lose
        self.assertEqual(self.browser.js('return app.options()'), [3, 2, 1, '2', 5, 7])
        self.assertTrue(self.browser.js("return document.querySelector('input[name=\"plan\"][value=\"3\"]').checked"))
        self.assertEqual(self.browser.js("return document.getElementById('spinedit2').value"), '7')

    def test_journal_that_cannot_be_read_back_is_kept_aside(self):
        self.assertTrue(self.browser.js("return document.getElementById('menuaside').hidden"))
        bad = '# QUIBELO session\nprog:4\n1 2\n3 x9\n'
        self.browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "storage.write([{op: 'rewrite', text: arguments[0]}]).then(done);", bad)
        self.browser.driver.refresh()
        q = self.browser.question()
        self.assertEqual(q['kind'], 'unreadableJournal')
        self.assertIn('Open what can be read of it (2 numbers)?', q['text'])
        self.browser.answer('Open')
        self.assert_numbers([1, 2])
        self.assertEqual(self.browser.js('return app.options()[0]'), 4)
        self.click_number(5)
        self.browser.settled()
        self.assertEqual([a['text'] for a in self.store('aside')], [bad])
        self.browser.load(self.server.url, resume=True)
        self.assert_numbers([1, 2, 5])
        aside = self.store('aside')
        self.assertEqual([a['text'] for a in aside], [bad])
        # The menu offers it for download, as it was.
        self.menu('aside')
        self.assertEqual(self.browser.question()['title'], 'Journals set aside')
        self.browser.answer(aside[0]['id'])
        self.assertEqual(self.downloaded(aside[0]['id'] + '.quibelo'), bad)

    def test_previous_sessions_are_ordered_by_what_they_record_not_the_clock(self):
        # Five sessions kept by an edition that recorded no order, under a
        # clock once set a century ahead.
        ahead = 2000000000
        seeded = [{'op': 'keep', 'id': 'previous-9%014d' % i, 'when': ahead + i,
                   'text': '# QUIBELO session\n%d\n' % (i + 1)} for i in range(5)]
        self.browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "storage.write(arguments[0]).then(done);", seeded)
        # Each "New" keeps the session it replaces as the newest, and the
        # one just kept is never the one that goes.
        for n in [4, 7, 9]:
            self.browser.load(self.server.url, resume=False)
            self.click_number(n)
            self.browser.settled()
        previous = [d for _, d in self.browser.js('return app.previous()')]
        self.assertEqual(len(previous), 5, previous)
        self.assertTrue(previous[0].endswith('1 number: 7'), previous)
        self.assertTrue(previous[1].endswith('1 number: 4'), previous)
        self.assertTrue(previous[2].endswith('1 number: 5'), previous)

    def test_journal_of_the_earlier_web_editions_is_resumed(self):
        # The first edition kept the journal alone, in pieces, in version 1
        # of the database; the second added the kept sessions and the
        # journals put aside (version 2). Neither had the write-ahead journal.
        for version, stores in ((1, []), (2, ['kept', 'aside'])):
            with self.subTest(version=version):
                self.browser.driver.get(self.server.url + 'guide.html')
                self.browser.driver.execute_async_script("""
                    const [version, stores, done] = arguments;
                    localStorage.clear();
                    const del = indexedDB.deleteDatabase('quibelo');
                    del.onsuccess = () => {
                      const req = indexedDB.open('quibelo', version);
                      req.onupgradeneeded = () => {
                        req.result.createObjectStore('journal', {autoIncrement: true});
                        for (const s of stores) req.result.createObjectStore(s, {keyPath: 'id'});
                      };
                      req.onsuccess = () => {
                        const tx = req.result.transaction('journal', 'readwrite');
                        for (const piece of ['# QUIBELO session\\nprog:3 win:5 lose:7\\n', '5\\n', '17\\n'])
                          tx.objectStore('journal').add(piece);
                        tx.oncomplete = () => { req.result.close(); done(); };
                      };
                    };""", version, stores)
                self.browser.driver.get(self.server.url)
                self.assertIn('It holds 2 numbers.', self.browser.question()['text'])
                self.browser.answer('Resume')
                self.assert_numbers([5, 17])
                self.assertEqual(self.browser.js('return app.options()'), [3, 2, 1, '2', 5, 7])
                self.click_number(8)
                self.browser.load(self.server.url, resume=True)
                self.assert_numbers([5, 17, 8])


class TabsTest(SiteCase):
    """One table, one writer: a second tab of the browser asks before it
    takes the session over, the first then stops; each tab's play is whole
    after reloads, never mixed."""
    STOPPED = 'The session was taken over in another tab or window: play here has stopped.'

    def tab(self, handle):
        self.browser.driver.switch_to.window(handle)

    def open_tab(self):
        """A new tab of the site: it is asked whether to take the session over."""
        d = self.browser.driver
        d.switch_to.new_window('tab')
        d.get(self.server.url)
        q = self.browser.question()
        self.assertEqual((q['kind'], q['choices']), ('openElsewhere', ['Take over here', 'Leave it there']))
        return d.current_window_handle

    def bar(self):
        """What the bar of a tab that does not play says ('' with none)."""
        self.browser.wait("return !document.getElementById('elsewhere').hidden || document.body.dataset.ready === '1'")
        return self.browser.js("const b = document.getElementById('elsewhere');"
                               " return b.hidden ? '' : document.getElementById('elsewheretext').textContent")

    def try_to_play(self, numbers):
        """Numbers pressed on a page that may not play (it is inert to the mouse)."""
        for n in numbers:
            self.browser.js(f"document.querySelector('.num[data-num=\"{n}\"]').click()")

    def write_past_the_owner(self):
        """A write numbered past every other, as a tab that lost the table could make."""
        return self.browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "storage.write([{seq: 1e6, op: 'append', text: '13\\n'}]).then(() => done('landed'), () => done('refused'));")

    def test_a_second_tab_takes_the_session_over_and_the_first_stops(self):
        d = self.browser.driver
        first = d.current_window_handle
        for n in [1, 2, 3]:
            self.click_number(n)
        self.browser.settled()
        second = self.open_tab()
        self.browser.answer('Leave it there')
        self.assertEqual(self.bar(), 'The session is being played in another tab or window.')
        for name, size in (('desktop', DESKTOP), ('phone', PHONE)):
            self.browser.emulate(size)
            self.assertEqual(self.browser.axe(KEPT_COLOURS), [], name)
            self.browser.screenshot(os.path.join(SHOTS, f'elsewhere-{name}.png'))
        self.browser.emulate(DESKTOP)
        self.try_to_play([9])
        self.assertEqual(self.browser.js('return app.numberCount()'), 0)
        d.find_element(By.ID, 'takeover').click()
        self.browser.answer('Resume')
        self.assert_numbers([1, 2, 3])
        self.tab(first)
        self.assertEqual(self.bar(), self.STOPPED)
        self.try_to_play([10, 11, 12])
        self.assert_numbers([1, 2, 3])
        self.tab(second)
        for n in [20, 21, 22]:
            self.click_number(n)
        self.browser.settled()
        # Reloaded, each tab shows the one session; the first takes it back.
        d.refresh()
        self.browser.answer('Resume')
        self.assert_numbers([1, 2, 3, 20, 21, 22])
        self.tab(first)
        d.refresh()
        self.browser.answer('Take over here')
        self.browser.answer('Resume')
        self.assert_numbers([1, 2, 3, 20, 21, 22])
        # The second takes it back from its bar, for a new session this time.
        self.tab(second)
        self.assertEqual(self.bar(), self.STOPPED)
        d.find_element(By.ID, 'takeover').click()
        self.browser.answer('New')
        self.click_number(20)
        self.click_number(21)
        self.browser.settled()
        self.tab(first)
        self.assertEqual(self.bar(), self.STOPPED)
        self.try_to_play([13, 14])
        self.tab(second)
        self.browser.load(self.server.url, resume=True)
        self.assert_numbers([20, 21])
        self.assertTrue(self.browser.js('return app.previous()')[0][1].endswith('6 numbers: 1 2 3 20 21 22'))

    def test_a_tab_that_does_not_answer_has_the_session_taken_and_loses_nothing(self):
        d = self.browser.driver
        first = d.current_window_handle
        self.click_number(4)
        self.browser.settled()
        # The first tab hears no one, and IndexedDB never gets its last number.
        self.browser.js("storage.channel.onmessage = null; storage.mirror = () => new Promise(() => {});"
                        "document.querySelector('.num[data-num=\"7\"]').click();")
        self.browser.wait(NEWEST_ENTRY + " === '7'")
        second = self.open_tab()
        self.browser.answer('Take over here')
        self.browser.answer('Resume')
        self.assert_numbers([4, 7])
        self.tab(first)
        self.assertEqual(self.bar(), self.STOPPED)
        self.assertEqual(self.write_past_the_owner(), 'refused')
        self.tab(second)
        self.browser.load(self.server.url, resume=True)
        self.assert_numbers([4, 7])

    def test_the_simulator_goes_back_to_the_table_it_came_from(self):
        d = self.browser.driver
        table = d.current_window_handle
        self.menu('simulate')
        WebDriverWait(d, 10).until(lambda d: len(d.window_handles) == 2)
        self.tab([h for h in d.window_handles if h != table][0])
        self.browser.wait("return document.getElementById('back') !== null")
        d.find_element(By.ID, 'back').click()
        WebDriverWait(d, 10).until(lambda d: len(d.window_handles) == 1)
        self.tab(table)
        self.assertEqual(self.bar(), '')


class OfflineTest(SiteCase):
    def test_loads_and_plays_with_the_server_stopped(self):
        self.browser.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.ready.then(() => done());")
        self.server.stop()
        self.browser.load(self.server.url)
        self.assertIsNotNone(self.browser.js('return navigator.serviceWorker.controller'))
        for n in [13, 26]:
            self.click_number(n)
        self.assertEqual(self.numbers(), [13, 26])
        self.assertEqual(self.browser.js("return document.getElementById('edit7').value"), '0')
        # The guide is there too.
        self.browser.driver.get(self.server.url + 'guide.html')
        self.assertIn('QUIBELO', self.browser.driver.title + self.browser.driver.page_source[:2000])


# What overflows the screen or clips its text, on the page on show.
LAYOUT_FAULTS = """
const W = innerWidth, H = innerHeight, faults = [];
if (document.documentElement.scrollWidth > W) faults.push('page wider than the screen: ' + document.documentElement.scrollWidth);
for (const el of document.querySelectorAll('#form1 *')) {
  if (el.closest('[hidden]') || el.closest('#menu') || el.closest('#gridbody') || el.closest('#gridhead')) continue;
  const r = el.getBoundingClientRect();
  if (r.width === 0 || r.height === 0 || getComputedStyle(el).visibility === 'hidden') continue;
  const name = el.id || el.className || el.tagName;
  if (r.left < -0.5 || r.right > W + 0.5) faults.push(name + ' outside the screen: ' + r.left + '..' + r.right);
  const s = getComputedStyle(el);
  const text = el.tagName === 'INPUT' ? el.value : [...el.childNodes].some(n => n.nodeType === 3 && n.textContent.trim());
  if (text && !el.classList.contains('memo') && (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1) && s.overflow !== 'visible')
    faults.push(name + ' clips its text: ' + el.scrollWidth + 'x' + el.scrollHeight + ' in ' + el.clientWidth + 'x' + el.clientHeight);
}
return faults;
"""


class PhoneTest(SiteCase):
    size = PHONE

    def test_phone_layout(self):
        for n in [7, 28, 19, 0, 32, 15, 4, 21, 2, 25, 17, 34]:
            self.click_number(n)
        self.boxes()
        nums = self.browser.js(
            "return [...document.querySelectorAll('.num')].map(b => { const r = b.getBoundingClientRect();"
            " return [Number(b.dataset.num), r.left, r.top, r.width, r.height]; })")
        for num, left, top, w, h in nums:
            self.assertGreaterEqual(min(w, h), 40, f'number {num} is {w}x{h}')
        # Upright: 0 on top, then 1-2-3 left to right down to 34-35-36.
        at = {n: (left, top) for n, left, top, _, _ in nums}
        self.assertTrue(all(at[0][1] < at[n][1] for n in range(1, 37)))
        for n in range(1, 37):
            row, col = (n - 1) // 3, (n - 1) % 3
            if col:
                self.assertAlmostEqual(at[n][1], at[n - 1][1], delta=1)
                self.assertGreater(at[n][0], at[n - 1][0])
            if row:
                self.assertGreater(at[n][1], at[n - 3][1])
        # The memos and the stake boxes are in view while playing.
        for sel in ['#memo1', '#memo3', '#memo4', '#memo5', '#label11', '.stake', '#button2', '#button5']:
            for r in self.browser.js(
                    f"return [...document.querySelectorAll('{sel}')].map(e => {{ const r = e.getBoundingClientRect();"
                    " return [r.left, r.top, r.right, r.bottom]; })"):
                self.assertTrue(r[0] >= 0 and r[1] >= 0 and r[2] <= PHONE[0] and r[3] <= PHONE[1], f'{sel} at {r}')
        for page in PAGES:
            with self.subTest(page=page):
                self.page(page)
                self.assertEqual(self.browser.js(LAYOUT_FAULTS), [])


# The controls a finger must hit that are smaller than 44 x 44 CSS px: every
# button, tab and field on show (the read-only stake boxes and the number
# list's entries are no controls; a radio button is hit through its label).
SMALL_TARGETS = """
const small = [];
for (const el of document.querySelectorAll('#form1 button, #form1 input, #panel6 label')) {
  if (el.closest('[hidden]') || el.offsetParent === null || el.readOnly || el.type === 'radio') continue;
  const r = el.getBoundingClientRect();
  if (r.width < 43.5 || r.height < 43.5) small.push((el.id || el.dataset.num || el.textContent.trim()) + ' ' + Math.round(r.width) + 'x' + Math.round(r.height));
}
return small;
"""

SIZES = ((360, 740), (412, 915), (740, 360), (768, 1024), DESKTOP)


# The record sheet's headings on show, and the row number, perm, MS and MG
# with where they stand.
SHEET_SHOWN = """
const h = [...document.querySelectorAll('#gridhead span')];
return { shown: h.filter((s) => s.offsetWidth > 0).map((s) => s.textContent),
         pinned: [0, 1, 10, 11].map((c) => { const r = h[c].getBoundingClientRect(); return [h[c].textContent, r.left, r.right]; }) };
"""
ALL_COLUMNS = ['', 'perm', 'RN', 'PM', 'EO', 'SNR', 'SPM', 'SEO', 'MP', 'MT', 'MS', 'MG']


class ScreenshotTest(SiteCase):
    def choose_columns(self, hide=(), show_all=False):
        """The record sheet's column chooser: the columns `hide` unticked
        (or all of them shown), then Done."""
        driver = self.browser.driver
        driver.find_element(By.ID, 'choosecolumns').click()
        self.assertEqual(self.browser.js(SMALL_TARGETS.replace('#form1 button, #form1 input, #panel6 label',
                                                               '#columns button, #columnlist label')), [])
        for heading in hide:
            driver.find_element(By.XPATH, f'//fieldset[@id="columnlist"]/label[normalize-space()="{heading}"]').click()
        if show_all:
            driver.find_element(By.ID, 'columnsall').click()
        driver.find_element(By.ID, 'columnsdone').click()

    def test_every_page_at_every_size(self):
        for n in [1, 5, 7, 12, 19, 0, 33, 2, 8, 14, 3, 22, 36, 9, 11, 26, 30, 13, 16, 27, 4]:
            self.click_number(n)
        self.boxes()
        # On a narrow screen the player hides three of the sheet's columns.
        self.browser.emulate(PHONE)
        self.browser.js('layout()')
        self.page('carnet')
        self.choose_columns(hide=('RN', 'SNR', 'MT'))
        chosen = [c for c in ALL_COLUMNS if c not in ('RN', 'SNR', 'MT')]
        for size in SIZES:
            self.browser.emulate(size)
            self.browser.js('layout()')
            tag = '%dx%d' % size
            for page in PAGES:
                self.page(page)
                time.sleep(0.2)
                with self.subTest(size=tag, page=page):
                    self.assertEqual(self.browser.js(LAYOUT_FAULTS), [])
                    self.assertEqual(self.browser.js(SMALL_TARGETS), [])
                    if page == 'carnet':
                        # The row number and perm, MS and MG: on the screen;
                        # the player's choice of the others on a narrow one,
                        # every column in the window's layout.
                        sheet = self.browser.js(SHEET_SHOWN)
                        self.assertEqual(sheet['shown'], ALL_COLUMNS if size == DESKTOP else chosen)
                        self.assertEqual([c[0] for c in sheet['pinned']], ['', 'perm', 'MS', 'MG'])
                        for name, left, right in sheet['pinned']:
                            self.assertTrue(left >= -0.5 and right <= size[0] + 0.5, (name, left, right))
                path = os.path.join(SHOTS, f'{tag}-{page}.png')
                self.browser.screenshot(path)
                self.assertGreater(os.path.getsize(path), 5000)
        # The choice is kept for the next visit, and every hidden column comes back.
        self.browser.emulate(PHONE)
        self.browser.load(self.server.url, resume=True)
        self.page('carnet')
        self.assertEqual(self.browser.js(SHEET_SHOWN)['shown'], chosen)
        self.assertEqual(self.browser.js("return document.getElementById('sheetshown').textContent"), '9 of 12 columns')
        self.choose_columns(show_all=True)
        self.assertEqual(self.browser.js(SHEET_SHOWN)['shown'], ALL_COLUMNS)
        # The guide and the simulator's page never scroll sideways either.
        for size in SIZES:
            self.browser.emulate(size)
            for name in ('guide.html', 'simulate.html'):
                with self.subTest(size=size, page=name):
                    self.browser.driver.get(self.server.url + name)
                    self.assertLessEqual(self.browser.js('return document.documentElement.scrollWidth'), size[0])


class AccessibilityTest(SiteCase):
    """axe-core over every page and state a player meets, at a desktop's
    size and a phone's: no serious or critical finding."""

    def findings(self, where):
        """axe's findings on the page on show, in words, under `where`."""
        return [f"{where}: {v['impact']} {v['id']} ({v['help']}):\n    " + '\n    '.join(v['nodes'])
                for v in self.browser.axe(KEPT_COLOURS)]

    def test_figures_in_the_tables_colours_are_large_and_stand_out(self):
        # WCAG's large text (24 px, or 18.66 px bold) needs 3:1: the figure
        # itself or the edge drawn round it, against its background.
        for n in [4, 19, 0]:
            self.click_number(n)
        self.boxes()
        for size in SIZES:
            self.browser.emulate(size)
            self.browser.js('layout()')
            figures = self.browser.js(KEPT_CONTRAST, '.num, .stake, #panel2 > span')
            self.assertGreaterEqual(len(figures), 37 + 6, size)
            for f in figures:
                with self.subTest(size=size, figure=f['name']):
                    self.assertTrue(f['size'] >= 24 or (f['bold'] and f['size'] >= 18.66), f)
                    self.assertGreaterEqual(max(f['own'], f['edgeRatio']), 3, f)
                    if f['edge']:
                        # The edge parts the figure from the background only if it differs from the figure.
                        self.assertGreaterEqual(self.contrast_of(f['colour'], f['edge']), 3, f)

    @staticmethod
    def contrast_of(a, b):
        def lum(c):
            def lin(v):
                v = int(v) / 255
                return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
            r, g, b = [lin(v) for v in c[c.index('(') + 1:c.index(')')].split(',')[:3]]
            return 0.2126 * r + 0.7152 * g + 0.0722 * b
        x, y = sorted((lum(a), lum(b)), reverse=True)
        return (x + 0.05) / (y + 0.05)

    def test_axe_finds_nothing_serious_on_any_page_or_dialog(self):
        for n in [1, 5, 7, 12, 19, 0, 33, 2, 8, 14, 3, 22, 36, 9, 11, 26, 30, 13, 16, 27, 4]:
            self.click_number(n)
        self.boxes()
        found = []
        driver = self.browser.driver
        for size in (DESKTOP, PHONE):
            self.browser.emulate(size)
            self.browser.js('layout()')
            tag = '%dx%d' % size
            for page in PAGES:
                self.page(page)
                found += self.findings(f'{tag} {page}')
            self.page('options')
            value = driver.find_element(By.ID, 'edit13')
            value.clear()
            value.send_keys('x')
            found += self.findings(f'{tag} options with a bad Value')
            value.clear()
            value.send_keys('2')
            self.page('table')
            driver.find_element(By.ID, 'corner').click()
            found += self.findings(f'{tag} menu')
            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
            self.browser.settled()
            driver.find_elements(By.CSS_SELECTOR, '#memo1 [data-line]')[-1].click()
            found += self.findings(f'{tag} corrections menu')
            driver.find_elements(By.CSS_SELECTOR, '#linemenu button')[0].click()
            field = driver.find_element(By.ID, 'asknumber')
            field.clear()
            field.send_keys('45' + Keys.ENTER)
            found += self.findings(f'{tag} number asked, refused')
            driver.find_element(By.ID, 'boxno').click()
            self.menu('new')
            self.browser.question()
            found += self.findings(f'{tag} question')
            self.browser.answer('Cancel')
            self.browser.js("showReading('big.quibelo', 0.4)")
            found += self.findings(f'{tag} a file being read')
            self.browser.js('hideReading()')
            if size == PHONE:
                self.page('carnet')
                driver.find_element(By.ID, 'choosecolumns').click()
                found += self.findings(f'{tag} columns chooser')
                driver.find_element(By.ID, 'columnsdone').click()
        for name in ('guide.html', 'simulate.html'):
            driver.get(self.server.url + name)
            found += self.findings(name)
        for field, value in (('sessions', '20'), ('spins', '30')):
            driver.find_element(By.ID, field).clear()
            driver.find_element(By.ID, field).send_keys(value)
        driver.find_element(By.ID, 'simulate').click()
        self.browser.wait("return !document.getElementById('result').hidden", 60)
        found += self.findings('simulate.html with its report')
        self.assertEqual(found, [], '\n' + '\n'.join(found))


class StatsTest(SiteCase):
    def test_stats_page_shows_what_the_replay_tool_counts(self):
        played = [17, 17, 0, 3, 17, 32, 15, 17, 36, 1, 2, 17, 0, 19, 20, 21, 17, 34, 8, 8, 11, 29, 17, 5,
                  30, 30, 12, 24, 17, 6, 7, 9, 26, 33, 35, 14, 17, 22, 17, 4, 10, 13]
        for n in played:
            self.click_number(n)
            self.boxes()  # a stop message waits for its OK
        self.assertEqual(self.numbers(), played)
        folder = tempfile.mkdtemp(prefix='quibelo-stats-')
        path = os.path.join(folder, 'played.script')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(' '.join(map(str, played)) + '\n')
        want = json.loads(subprocess.run([REPLAY, '--stats', path], capture_output=True, text=True, check=True).stdout)
        self.page('stats')
        shown = self.browser.js("""
            const rows = {};
            for (const tr of document.querySelectorAll('#statsgroups tbody tr'))
              rows[tr.dataset.code] = [...tr.cells].slice(1).map(c => c.textContent);
            return { spins: document.getElementById('statsspins').textContent,
              hits: [...document.querySelectorAll('#heatlayout .heat')].map(c => [Number(c.dataset.num), Number(c.querySelector('.hits').textContent)]),
              sleepers: [...document.querySelectorAll('#heatlayout .heat .sleeper')].map(s => s.textContent),
              wheel: [...document.querySelectorAll('#heatwheel g')].map(g => [Number(g.dataset.num), Number(g.lastChild.textContent)]),
              rows, chi: document.getElementById('chisquare').textContent,
              verdict: document.getElementById('statsverdict').textContent,
              finding: document.getElementById('statsverdict').dataset.finding };""")
        self.assertEqual(shown['spins'], f'{len(played)} spins')
        self.assertEqual(sorted(shown['hits']), [[n, h] for n, h in enumerate(want['hits'])])
        self.assertEqual(sorted(shown['wheel']), [[n, h] for n, h in enumerate(want['hits'])])
        self.assertEqual(shown['sleepers'][:2], [f"s{want['sleepers'][0]}", f"s{want['sleepers'][1]}"])
        for code, fig in [('R', want['chances']['R']), ('P', want['chances']['P']), ('D2', want['dozens'][1]),
                          ('C3', want['columns'][2])]:
            with self.subTest(code=code):
                low, high = fig['interval']
                self.assertEqual(shown['rows'][code], [str(fig['hits']), f"{fig['expected']:.1f}", f"{fig['z']:.2f}",
                                                       str(fig['sleeper']), str(fig['current_run']),
                                                       str(fig['longest_run']), f"{100 * low:.1f}-{100 * high:.1f}%"])
        self.assertIn(f"chi-square {want['chi_square']:.2f} with {want['degrees_of_freedom']} degrees", shown['chi'])
        # The verdict in the very words the replay tool gives, whole.
        self.assertEqual(shown['verdict'], want['verdict']['text'])
        self.assertEqual(shown['finding'], want['verdict']['finding'])
        # The last 37: the window the player picks, counted anew.
        self.browser.js("const s = document.getElementById('statswindow'); s.value = '37';"
                        " s.dispatchEvent(new Event('change'));")
        self.assertEqual(self.browser.js("return document.getElementById('statsspins').textContent"), '37 spins')
        self.assertEqual(self.browser.js("return document.querySelector('.heat[data-num=\"3\"] .hits').textContent"), '0')

    def test_what_if_draws_each_plans_course_beside_the_players(self):
        for n in [1, 5, 7, 12, 19, 0, 33, 2, 8, 14, 3, 22, 36, 9, 11, 26, 30, 13, 16, 27, 4]:
            self.click_number(n)
        self.boxes()
        self.page('chart')
        lines = "return app.chart(whatIf).lines.map(l => [l.name, Array.from(l.points)])"
        self.assertEqual([n for n, _ in self.browser.js(lines) if n.startswith('if ')], [])
        self.browser.driver.find_element(By.ID, 'whatif').click()
        self.assertEqual(self.browser.js("return document.getElementById('whatif').getAttribute('aria-pressed')"), 'true')
        drawn = dict(self.browser.js(lines))
        self.assertEqual([n for n in drawn if n.startswith('if ')],
                         ['if hollandese', 'if Martingala', 'if Imbattibile', 'if Americana'])
        # The plan in play (hollandese) would have run the player's own course.
        self.assertEqual(drawn['if hollandese'], drawn['MG+MS'])
        self.assertTrue(any(drawn[n] != drawn['MG+MS'] for n in drawn if n.startswith('if ')))


class KeyboardTest(SiteCase):
    def keys(self, *keys):
        ActionChains(self.browser.driver).send_keys(*keys).perform()
        self.browser.settled()

    def chord(self, modifier, key):
        ActionChains(self.browser.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()
        self.browser.settled()

    def focused(self):
        """What has the focus, and whether it is seen."""
        return self.browser.js(
            "const e = document.activeElement, s = getComputedStyle(e);"
            " return [e.id || e.dataset.num || e.dataset.line || e.textContent.trim().slice(0, 20),"
            " s.boxShadow !== 'none' || s.outlineStyle !== 'none'];")

    def test_a_whole_session_with_the_keyboard_alone(self):
        # The pad is one stop of Tab: Enter and Space press the number with
        # the focus, the arrows move along it, digits are typed numbers.
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), ['0', True])
        self.keys(Keys.ENTER, Keys.ARROW_RIGHT * 5, Keys.SPACE, '17', Keys.ENTER)
        self.assertEqual(self.numbers(), [0, 5, 17])
        self.keys(Keys.TAB, Keys.TAB)
        self.assertEqual(self.focused(), ['button2', True])
        self.keys(Keys.ENTER)  # RND
        self.boxes()
        drawn = self.numbers()
        self.assertEqual(len(drawn), 4)
        # The number list's newest entry, then its corrections on Shift+F10.
        for _ in range(3):
            self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.focused(), ['3', True])
        self.keys(Keys.ARROW_UP)
        self.chord(Keys.SHIFT, Keys.F10)
        self.keys(Keys.ARROW_DOWN, Keys.ENTER)  # "Delete number 17"
        # The third entry gone (the draw may have brought another 17).
        self.assertEqual(self.numbers(), drawn[:2] + drawn[3:])
        self.chord(Keys.CONTROL, 'z')
        self.assertEqual(self.numbers(), drawn)
        # The menu, New and its question, each with the keyboard.
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.focused(), ['corner', True])
        self.keys(Keys.ENTER)
        self.assertEqual(self.focused()[0], 'New session')
        self.keys(Keys.ENTER)
        self.assertEqual(self.browser.question()['kind'], 'unsavedPlay')
        self.assertEqual(self.browser.js('return document.activeElement.textContent'), 'Save')
        self.keys(Keys.TAB, Keys.SPACE)  # Discard
        self.assert_numbers([])
        self.assertEqual(self.focused(), ['corner', True])
        # The tabs: one stop, the arrows choose the page.
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.focused()[0], 'tab-table')
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.browser.js('return page'), 'carnet')

    def test_the_number_list_keeps_its_newest_lines_and_the_arrows_go_along_them(self):
        # The list holds its newest 400 lines in blocks of 20 lines: the
        # oldest go, whole blocks and then lines, as numbers come; the arrows
        # cross from one block to the next.
        played = 0
        for count, first in [(390, 0), (30, 20), (30, 50)]:
            self.browser.js("const pad = [...document.querySelectorAll('.num')];"
                            " for (let i = arguments[0]; i < arguments[1]; ++i) pad[(i * 7 + 3) % 37].click();",
                            played, played + count)
            played += count
            self.browser.settled()
            shown = self.browser.js("return [...document.querySelectorAll('#memo1 [data-line]')]"
                                    ".map((e) => [Number(e.dataset.line), Number(e.textContent)])")
            self.assertEqual(shown, [[i, (i * 7 + 3) % 37] for i in range(first, played)])
        self.browser.js("document.querySelector('#memo1 [data-line=\"60\"]').focus()")
        for key, line in [(Keys.ARROW_UP, '59'), (Keys.ARROW_UP, '58'), (Keys.ARROW_DOWN, '59'),
                          (Keys.ARROW_DOWN, '60')]:
            self.keys(key)
            self.assertEqual(self.focused()[0], line)

    def test_an_undo_or_a_correction_redraws_the_lists_as_the_table_has_them(self):
        # After an undo, a redo or a correction the number list keeps the
        # entries the table says are alike and remakes the rest, its blocks
        # joined where lines come back into reach at the top; the outcome
        # memos (on the options page of this layout) are made anew.
        seq = [(i * 11 + 5) % 37 for i in range(450)]
        self.browser.js("const pad = [...document.querySelectorAll('.num')];"
                        " for (const n of arguments[0]) pad.find((b) => Number(b.dataset.num) === n).click();", seq)
        self.page('options')

        def shown():
            self.browser.settled()
            return self.browser.js("""
                const lines = [...document.querySelectorAll('#memo1 [data-line]')];
                const memos = [0, 1, 2].map((m) => {
                  const count = app.outcomeCount(m);
                  return [[...document.querySelectorAll('#memo' + (m + 3) + ' > div')]
                            .map((b) => b.textContent).join('\\n'),
                          app.outcomeLines(m, Math.max(0, count - 400), count)];
                });
                return {lines: lines.map((e) => [Number(e.dataset.line), Number(e.textContent)]),
                        tab: lines.filter((e) => e.tabIndex === 0).map((e) => Number(e.dataset.line)),
                        blocks: [...document.querySelectorAll('#memo1 > div')].map((b) =>
                          [...b.children].every((e) => Math.floor(e.dataset.line / 20) === Number(b.dataset.block))),
                        memos};
            """)

        def check(session):
            got = shown()
            first = max(0, len(session) - 400)
            self.assertEqual(got['lines'], [[i, session[i]] for i in range(first, len(session))])
            self.assertEqual(got['tab'], [len(session) - 1])
            self.assertTrue(all(got['blocks']))
            for drawn, table in got['memos']:
                self.assertEqual(drawn, table)

        for command, session in [('undo', seq[:449]), ('redo', seq), ('undo', seq[:449]), ('undo', seq[:448])]:
            with self.subTest(command=command, numbers=len(session)):
                self.browser.js(f"document.querySelector('#form1 [data-cmd=\"{command}\"], [data-cmd=\"{command}\"]').click()")
                check(session)
        # A number deleted in the middle, then one inserted before it.
        session = seq[:448]
        for line, item, number in [(300, 1, None), (120, 2, 7)]:
            with self.subTest(line=line, item=item):
                self.page('table')
                self.browser.settled()
                entry = self.browser.driver.find_element(By.CSS_SELECTOR, f'#memo1 [data-line="{line}"]')
                self.browser.js("arguments[0].scrollIntoView({block: 'center'})", entry)
                entry.click()
                self.browser.driver.find_elements(By.CSS_SELECTOR, '#linemenu button')[item].click()
                if number is None:
                    del session[line]
                else:
                    field = self.browser.driver.find_element(By.ID, 'asknumber')
                    field.clear()
                    field.send_keys(str(number) + Keys.ENTER)
                    session.insert(line, number)
                self.page('options')
                check(session)

    def test_every_control_has_a_name_and_the_stakes_are_out_of_the_tab_order(self):
        nameless = self.browser.js("""
            return [...document.querySelectorAll('button, input, [tabindex="0"]')].filter(e =>
              !(e.getAttribute('aria-label') || (e.labels && e.labels.length) || e.textContent.trim() || e.title))
              .map(e => e.outerHTML.slice(0, 80));""")
        self.assertEqual(nameless, [])
        self.assertEqual(self.browser.js("return document.getElementById('corner').getAttribute('aria-label')"), 'Menu')
        self.assertEqual(self.browser.js("return [...document.querySelectorAll('.stake')].map(e => e.tabIndex)"), [-1] * 6)


if __name__ == '__main__':
    unittest.main()
