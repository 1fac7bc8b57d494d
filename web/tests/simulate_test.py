"""The simulator's page (simulate.html) in a headless chromium: a run to its
end draws the page quibelo-sim writes for the same options, a bad option is
refused, the page answers while a run of a million spins plays and Cancel
ends a run at once, and how it looks at a desk's and a phone's width.

Environment: QUIBELO_SITE (the site folder), QUIBELO_NATIVE_SIM (the native
build's quibelo-sim), QUIBELO_SCREENSHOTS (where the screenshots go)."""
import os
import subprocess
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser import DESKTOP, PHONE, Browser, Server

SITE = os.environ['QUIBELO_SITE']
NATIVE_SIM = os.environ.get('QUIBELO_NATIVE_SIM', '')
SHOTS = os.environ.get('QUIBELO_SCREENSHOTS', os.path.join(SITE, '..', 'screenshots'))

# A small run with every option the page has away from its default.
SMALL = {'plans': ['1', '3', '4'], 'sessions': '150', 'spins': '400', 'stop-win': '30',
         'stop-lose': '200', 'bankroll': '500', 'table-max': '64', 'seed': '987654321'}


class SimulateTest(unittest.TestCase):
    def setUp(self):
        self.server = Server(SITE).start()
        self.browser = Browser(size=DESKTOP)
        self.addCleanup(self.server.stop)
        self.addCleanup(self.browser.close)
        self.browser.driver.get(self.server.url + 'simulate.html')
        self.browser.wait("return document.readyState === 'complete'")

    def fill(self, options):
        d = self.browser.driver
        for box in d.find_elements(By.CSS_SELECTOR, 'input[name=plan]'):
            if box.is_selected() != (box.get_attribute('value') in options['plans']):
                box.click()
        for name, value in options.items():
            if name != 'plans':
                field = d.find_element(By.ID, name)
                field.clear()
                field.send_keys(value)

    def run_to_end(self):
        self.browser.driver.find_element(By.ID, 'simulate').click()
        self.browser.wait("return !document.getElementById('result').hidden"
                          " || document.getElementById('error').textContent !== ''", timeout=120)
        self.assertEqual(self.browser.js("return document.getElementById('error').textContent"), '')

    def native(self, options, fmt):
        if not os.access(NATIVE_SIM, os.X_OK):
            self.skipTest('no native quibelo-sim to compare with (QUIBELO_NATIVE_SIM)')
        args = [NATIVE_SIM, '--quiet', '--format', fmt, '--plans', ','.join(options['plans'])]
        for name, value in options.items():
            if name != 'plans':
                args += ['--' + name, value]
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout

    def test_a_run_draws_the_report_quibelo_sim_writes(self):
        self.fill(SMALL)
        self.run_to_end()
        js = self.browser.js
        report = js("return document.getElementById('report').srcdoc")
        self.assertEqual(report, self.native(SMALL, 'html'))
        self.assertEqual(js("return document.getElementById('report').dataset.table"),
                         self.native(SMALL, 'table'))
        # The frame shows it: a histogram per plan, sized to its content.
        self.browser.wait("const d = document.getElementById('report').contentDocument;"
                          "return d && d.querySelectorAll('svg').length >= 3")
        self.assertGreater(js("return document.getElementById('report').offsetHeight"), 600)
        self.assertEqual(js("return document.getElementById('bar').hidden"), True)
        self.assertEqual(js("return document.getElementById('simulate').disabled"), False)

    def test_bad_options_are_refused_with_the_reason(self):
        cases = [({'sessions': '0'}, '--sessions'), ({'spins': '10000'}, '--spins'),
                 ({'seed': 'x'}, '--seed'), ({'table-max': '-1'}, '--table-max'),
                 ({'plans': []}, 'plan')]
        for change, word in cases:
            with self.subTest(change=change):
                self.browser.driver.refresh()
                self.browser.wait("return document.readyState === 'complete'")
                self.fill({**SMALL, **change})
                self.browser.driver.find_element(By.ID, 'simulate').click()
                self.browser.wait("return document.getElementById('error').textContent !== ''")
                self.assertIn(word, self.browser.js("return document.getElementById('error').textContent"))
                self.assertTrue(self.browser.js("return document.getElementById('result').hidden"))
                self.assertFalse(self.browser.js("return document.getElementById('simulate').disabled"))

    def test_the_page_answers_while_a_million_spins_play(self):
        # Four plans of 250 sessions of 1,000 spins, no stop: 1,000,000 spins.
        million = {'plans': ['1', '2', '3', '4'], 'sessions': '250', 'spins': '1000', 'stop-win': '0',
                   'stop-lose': '0', 'bankroll': '0', 'table-max': '0', 'seed': '1'}
        self.fill(million)
        # The page's own timer notes the bar as it goes: it fires mid-run
        # only if the page is free while the run plays.
        self.browser.js("window.seen = []; setInterval(() =>"
                        " window.seen.push(document.getElementById('bar').value), 5)")
        self.run_to_end()
        seen = self.browser.js("return window.seen")
        self.assertTrue([v for v in seen if 0 < v < 1], seen)
        self.assertIn('1,000,000 spins', self.browser.js("return document.getElementById('status').textContent"))

    def test_cancel_ends_a_run_at_once(self):
        # 40,000,000 spins: the run is still playing when Cancel is pressed.
        self.fill({**SMALL, 'plans': ['1', '2', '3', '4'], 'sessions': '10000', 'spins': '1000',
                   'stop-win': '0', 'stop-lose': '0', 'bankroll': '0', 'table-max': '0'})
        d = self.browser.driver
        d.find_element(By.ID, 'simulate').click()
        self.browser.wait("return document.getElementById('bar').value > 0")
        first = self.browser.js("return document.getElementById('bar').value")
        self.browser.wait(f"return document.getElementById('bar').value > {first}")
        # The keyboard works mid-run: Enter on Cancel ends it there and then.
        cancel = d.find_element(By.ID, 'cancel')
        self.assertTrue(cancel.is_enabled())
        cancel.send_keys(Keys.ENTER)
        self.browser.wait("return document.getElementById('status').textContent === 'Cancelled.'", timeout=5)
        js = self.browser.js
        self.assertTrue(js("return document.getElementById('result').hidden"))
        self.assertFalse(js("return document.getElementById('simulate').disabled"))
        self.assertTrue(js("return document.getElementById('bar').hidden"))
        # Nothing of the cancelled run comes back; a new run plays to its end.
        self.fill(SMALL)
        self.run_to_end()
        self.assertEqual(js("return document.getElementById('report').srcdoc"), self.native(SMALL, 'html'))

    def test_looks_at_a_desk_and_on_a_phone(self):
        os.makedirs(SHOTS, exist_ok=True)
        self.fill(SMALL)
        self.run_to_end()
        for size, name in [(DESKTOP, 'desktop'), (PHONE, 'phone')]:
            with self.subTest(size=name):
                self.browser.emulate(size)
                self.browser.js("window.dispatchEvent(new Event('resize'))")
                js = self.browser.js
                # Nothing wider than the screen; every control at least 44 x 44.
                self.assertLessEqual(js("return document.documentElement.scrollWidth"), size[0])
                small = js("return [...document.querySelectorAll('button, input, #save, #back')]"
                           ".filter((e) => { const r = e.getBoundingClientRect();"
                           " const h = e.type === 'checkbox' ? e.closest('label').getBoundingClientRect().height"
                           " : r.height; return h < 44 || (e.type !== 'checkbox' && r.width < 44); })"
                           ".map((e) => e.id || e.value)")
                self.assertEqual(small, [])
                # The page scrolls, not the report's frame.
                self.assertGreaterEqual(
                    js("return document.getElementById('report').clientHeight"),
                    js("return document.getElementById('report').contentDocument.documentElement.scrollHeight"))
                self.browser.screenshot(os.path.join(SHOTS, f'simulate-{name}.png'))


if __name__ == '__main__':
    unittest.main()
