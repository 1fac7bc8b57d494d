// The simulator's page: reads the options, runs the simulator in a Web
// Worker (sim-worker.js) so that the page answers while it plays, shows how
// far it got, and draws the report the run ends with.
'use strict';
const $ = (id) => document.getElementById(id);
let worker = null;
let reportUrl = null;

// The options as quibelo-sim's arguments; the simulator checks them.
function argumentsOf() {
  const plans = [...document.querySelectorAll('input[name=plan]:checked')].map((c) => c.value);
  const args = ['--plans', plans.join(',')];
  for (const id of ['sessions', 'spins', 'stop-win', 'stop-lose', 'bankroll', 'table-max', 'seed'])
    args.push('--' + id, $(id).value.trim());
  return args;
}

function running(on) {
  $('simulate').disabled = on;
  $('cancel').disabled = !on;
  $('bar').hidden = !on;
  for (const input of document.querySelectorAll('#options input')) input.disabled = on;
}

function stop() {
  if (worker) worker.terminate();
  worker = null;
  running(false);
}

function start() {
  $('error').textContent = '';
  if (!document.querySelector('input[name=plan]:checked')) {
    $('error').textContent = 'Choose one plan at least.';
    return;
  }
  stop();
  $('result').hidden = true;
  $('bar').value = 0;
  $('status').textContent = 'Starting…';
  running(true);
  const started = performance.now();
  const mine = new Worker('sim-worker.js');
  worker = mine;
  // A message the run sent before it was cancelled is not shown.
  mine.onmessage = (event) => {
    if (worker !== mine) return;
    const m = event.data;
    if (m.error) {
      stop();
      $('status').textContent = '';
      $('error').textContent = m.error;
    } else if (m.report !== undefined) {
      stop();
      const seconds = (performance.now() - started) / 1000;
      $('status').textContent = `Done: ${m.spins.toLocaleString('en')} spins in ${seconds.toFixed(1)} s.`;
      show(m.report, m.table);
    } else {
      $('bar').value = m.total ? m.done / m.total : 0;
      $('status').textContent =
        `${m.done.toLocaleString('en')} of ${m.total.toLocaleString('en')} sessions, ` +
        `${m.spins.toLocaleString('en')} spins`;
    }
  };
  mine.onerror = (event) => {
    if (worker !== mine) return;
    stop();
    $('error').textContent = 'The simulator stopped: ' + (event.message || 'an error');
  };
  mine.postMessage({ args: argumentsOf() });
}

// The frame as tall as the report (its border included), so that the page
// scrolls rather than the frame.
function fit() {
  const frame = $('report');
  const page = frame.contentDocument && frame.contentDocument.documentElement;
  if (!page) return;
  frame.style.height = page.scrollHeight + frame.offsetHeight - frame.clientHeight + 'px';
}

// The report as quibelo-sim writes it, in a frame of its own (its style
// stays its own), sized to its content; and the same page to save.
function show(report, table) {
  const frame = $('report');
  frame.dataset.table = table;
  frame.onload = fit;
  frame.srcdoc = report;
  if (reportUrl) URL.revokeObjectURL(reportUrl);
  reportUrl = URL.createObjectURL(new Blob([report], { type: 'text/html' }));
  $('save').href = reportUrl;
  $('result').hidden = false;
}

$('options').addEventListener('submit', (event) => { event.preventDefault(); start(); });
$('cancel').addEventListener('click', () => {
  stop();
  $('status').textContent = 'Cancelled.';
  $('bar').value = 0;
});
window.addEventListener('resize', fit);
// Opened from the table's menu, this page goes back by closing itself: the
// table's tab is still there, and a second one would not play (one table,
// one writer). Opened on its own, the link opens the table.
$('back').addEventListener('click', (event) => {
  let opener = null;
  try { opener = window.opener && !window.opener.closed && window.opener.location.origin === location.origin ? window.opener : null; } catch (e) { /* another site's */ }
  if (!opener) return;
  event.preventDefault();
  opener.focus();
  window.close();
});
