// QUIBELO's page. It holds no game logic: every action goes to the module
// (quibelo.js, the same pipeline and sessions as the window), and the page
// draws what the module then reports. The session is journaled in the
// browser's storage before the page shows the result of an action.
'use strict';

const $ = (id) => document.getElementById(id);
const BOXES = ['edit7', 'edit8', 'edit9', 'edit10', 'edit11', 'edit12'];  // Edit7..Edit12
const ROWH = 24;  // a record sheet row, in layout pixels
const SHEETROWS = 9998;  // the record sheet's rows below its headings
const EMPTYROW = new Array(12).fill('');
const REDS = new Set([1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36]);

let app = null;     // the module's App
let Q = null;       // the module
let page = 'table';
let typed = '';
const phone = window.matchMedia('(max-width: 599px) and (orientation: portrait)');

// ------------------------------------------------------------- the journal
// IndexedDB "quibelo", store "journal": the session's text in pieces, in
// order. A rewrite replaces every piece with the whole session in one
// transaction, so the journal is always one whole session.
const journal = {
  db: null,
  open() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open('quibelo', 1);
      req.onupgradeneeded = () => req.result.createObjectStore('journal', { autoIncrement: true });
      req.onsuccess = () => { this.db = req.result; resolve(); };
      req.onerror = () => reject(req.error);
    });
  },
  read() {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction('journal', 'readonly');
      const req = tx.objectStore('journal').getAll();
      req.onsuccess = () => resolve(req.result.join(''));
      req.onerror = () => reject(req.error);
    });
  },
  write(text, whole) {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction('journal', 'readwrite');
      const store = tx.objectStore('journal');
      if (whole) store.clear();
      store.add(text);
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  },
};

// Actions run at once in the module; their journal lines are written in one
// transaction per turn of the event loop, and only then is the page drawn
// and a message box shown. Writes follow one another in order.
let flushing = null, flushAgain = false, journalBroken = false;
const waiting = [];
function changed() {
  if (flushing) { flushAgain = true; return flushing; }
  flushing = (async () => {
    do {
      flushAgain = false;
      await Promise.resolve();  // the other clicks of this turn come along
      const whole = app.journalRewrite();
      const text = app.journalDelta();
      for (const m of app.takeMessages()) waiting.push(m);
      if (text && !journalBroken) {
        try {
          await journal.write(text, whole);
        } catch (e) {
          journalBroken = true;
          waiting.push(['error', 'The session journal cannot be written (' + e + '): this session is kept only if you save it.']);
        }
      }
    } while (flushAgain);
    flushing = null;
    draw();
    showWaiting();
  })();
  return flushing;
}
function act(fn) {
  if (boxOpen()) return;
  fn();
  changed();
}

// ----------------------------------------------------------------- drawing
function draw() {
  drawTable();
  drawMemos();
  if (page === 'carnet') drawSheet(true);
  if (page === 'chart') drawChart();
  $('menu').querySelector('[data-cmd="undo"]').disabled = !app.canUndo();
  $('menu').querySelector('[data-cmd="redo"]').disabled = !app.canRedo();
  document.body.classList.toggle('ended', app.ended());
  document.body.dataset.rows = app.rowCount();  // for the tests: the sheet is drawn
}

// A memo shows its newest lines: only the lines that fit are made.
function fillMemo(el, count, line) {
  const shown = Math.min(count, 400);
  const parts = [];
  for (let i = count - shown; i < count; ++i) parts.push(line(i));
  const text = parts.join('\n');
  if (el.dataset.text !== text) {
    el.dataset.text = text;
    el.textContent = text;
    toBottom(el);
  }
}
// A memo shows its newest line; one filled while out of view does so once
// it is in view again.
function toBottom(el) {
  el.scrollTop = el.scrollHeight;
  if (el.offsetParent === null) el.dataset.stale = '1';
  else delete el.dataset.stale;
}
function staleMemos() {
  for (const el of document.querySelectorAll('.memo[data-stale]')) toBottom(el);
}

function drawTable() {
  // The number list shows its newest lines, each its line number of the
  // session for the corrections.
  const n = app.numberCount();
  const memo = $('memo1');
  const shown = Math.min(n, 400);
  const numbers = [];
  for (let i = n - shown; i < n; ++i) numbers.push(app.number(i));
  const key = n + ':' + numbers.join(',');
  if (memo.dataset.key !== key) {
    memo.dataset.key = key;
    const frag = document.createDocumentFragment();
    numbers.forEach((num, k) => {
      const d = document.createElement('div');
      d.textContent = num;
      d.dataset.line = n - shown + k;
      frag.appendChild(d);
    });
    memo.replaceChildren(frag);
    toBottom(memo);
  }
  BOXES.forEach((id, b) => {
    const e = $(id);
    const t = app.boxText(b);
    if (e.value !== t) {
      e.value = t;
      // A stake wider than its box widens it about its centre.
      const wide = t.length > 3;
      e.classList.toggle('wide', wide);
      e.style.width = wide ? (t.length * 8 + 8) + 'px' : '';
      e.style.marginLeft = wide && !phone.matches ? (-(t.length * 8 + 8 - 33) / 2) + 'px' : '';
    }
    e.classList.toggle('yellow', app.boxYellow(b));
  });
}

function drawMemos() {
  for (let m = 0; m < 3; ++m) {
    fillMemo($('memo' + (m + 3)), app.outcomeCount(m), (i) => app.outcome(m, i));
    $('label' + (m + 11)).textContent = app.countLabel(m);
  }
}

// The record sheet: only the rows in view are made, and it follows the
// newest row unless the player scrolled back to older ones.
let sheetRows = 0, colWidths = null;
function drawSheet(follow) {
  const body = $('gridbody');
  const rows = app.rowCount();
  if (!colWidths) {
    colWidths = [];
    const head = document.createElement('div');
    head.className = 'grow';
    for (let c = 0; c < 12; ++c) {
      const s = document.createElement('span');
      s.textContent = app.heading(c);
      head.appendChild(s);
      colWidths.push(Math.max(35, app.heading(c).length * 9 + 6));
    }
    colWidths[0] = Math.max(colWidths[0], 44);
    $('gridhead').replaceChildren(head);
  }
  // The sheet has its 9998 rows whatever is written; it follows play while
  // the newest row is in view, and a player reading older rows keeps them.
  const inView = (row) => row < 0 ||
    (row * ROWH >= body.scrollTop - 1 && (row + 1) * ROWH <= body.scrollTop + body.clientHeight + 1);
  const grew = rows > sheetRows;
  const followNow = follow && grew && inView(sheetRows - 1);
  sheetRows = rows;
  $('gridspace').style.height = (SHEETROWS * ROWH) + 'px';
  if (rows === 0) body.scrollTop = 0;
  else if (followNow && body.scrollTop < rows * ROWH - body.clientHeight) body.scrollTop = rows * ROWH - body.clientHeight;
  const first = Math.max(0, Math.floor(body.scrollTop / ROWH) - 1);
  const last = Math.min(SHEETROWS, first + Math.ceil((body.clientHeight || 217) / ROWH) + 2);
  const frag = document.createDocumentFragment();
  for (let i = first; i < last; ++i) {
    const cells = i < rows ? app.row(i).split('\t') : EMPTYROW;
    const r = document.createElement('div');
    r.className = i % 2 ? 'grow alt' : 'grow';
    cells.forEach((t, c) => {
      const s = document.createElement('span');
      s.textContent = t;
      const need = t.length * 9 + 6;
      if (need > colWidths[c]) colWidths[c] = need;
      r.appendChild(s);
    });
    frag.appendChild(r);
  }
  const holder = $('gridrows');
  holder.style.top = (first * ROWH) + 'px';
  holder.replaceChildren(frag);
  const widths = colWidths.map((w) => w + 'px');
  for (const row of [...holder.children, ...$('gridhead').children])
    [...row.children].forEach((s, c) => { s.style.width = widths[c]; });
  $('gridhead').firstChild.style.left = -body.scrollLeft + 'px';
  // Wider columns may have just brought the horizontal scroll bar, which
  // takes its height from the view: the newest row stays whole in view.
  if (followNow && rows * ROWH > body.scrollTop + body.clientHeight + 1)
    body.scrollTop = rows * ROWH - body.clientHeight;  // the scroll draws the rows again
}

// The chart: MG, MG+MS and the stakes per row, with the stop limits.
function niceCeil(v) {
  let step = 1;
  while (step * 10 <= v) step *= 10;
  for (const m of [1, 2, 5, 10]) if (step * m >= v) return step * m;
  return step * 10;
}
// What the chart shows of `data` (MS, MG and the stake of each row, in
// threes) under the stop limits: the axes, and each line with its points,
// in the order they are drawn. The stake comes after the balances, so that
// it is drawn over them: a stake equal to a balance is never hidden under
// the balance's thicker line. "STOP WIN" is decided on the banked total MG,
// so its line stands at the limit and the MG line reaches it on the rows the
// message fired. "STOP LOSE" is decided on the open cycle's balance MS
// alone, which no line shows by itself: its line follows MG at the limit
// below it, so that the MG+MS line falls to it exactly on the rows the
// message fired.
function chartLines(data, win, lose) {
  const rows = data.length / 3;
  let low = 0, high = 1, bankedLow = 0;
  for (let i = 0; i < data.length; i += 3) {
    const total = data[i] + data[i + 1];
    low = Math.min(low, data[i + 1], total, data[i + 2]);
    high = Math.max(high, data[i + 1], total, data[i + 2]);
    bankedLow = Math.min(bankedLow, data[i + 1]);
  }
  if (win > 0) high = Math.max(high, win);
  if (lose > 0) low = Math.min(low, bankedLow - lose);
  const step = niceCeil((high - low) / 4);
  const bottom = Math.floor(low / step) * step;
  const top = Math.max(Math.ceil(high / step) * step, bottom + step);
  const right = niceCeil(Math.max(rows, 20));
  const perRow = (f) => Array.from({ length: rows }, (_, r) => [r + 1, f(3 * r)]);
  const lines = [
    { name: 'MG+MS', colour: 'rgb(230,120,0)', width: 1.5, points: perRow((i) => data[i] + data[i + 1]) },
    { name: 'MG', colour: 'rgb(0,90,200)', width: 2, points: perRow((i) => data[i + 1]) },
    { name: 'stake', colour: 'rgb(150,150,150)', width: 1, points: perRow((i) => data[i + 2]) },
  ];
  if (win > 0)
    lines.push({ name: 'STOP WIN', colour: 'rgb(0,150,0)', width: 1, dashed: true, points: [[1, win], [right, win]] });
  if (lose > 0) {
    // MG less the limit at every row, then on to the right edge at the last
    // row's figure: where the next spin's MG+MS would stop.
    const points = perRow((i) => data[i + 1] - lose);
    if (!points.length) points.push([1, -lose]);
    const last = rows ? data[3 * rows - 2] : 0;
    if (points[points.length - 1][0] < right) points.push([right, last - lose]);
    lines.push({ name: 'STOP LOSE', colour: 'rgb(220,0,0)', width: 1, dashed: true, points });
  }
  return { bottom, top, step, right, lines };
}
function drawChart() {
  const cv = $('chart1');
  const ratio = window.devicePixelRatio || 1;
  const w = cv.clientWidth, h = cv.clientHeight;
  if (!w || !h) return;
  cv.width = Math.round(w * ratio * scale);
  cv.height = Math.round(h * ratio * scale);
  const g = cv.getContext('2d');
  g.setTransform(ratio * scale, 0, 0, ratio * scale, 0, 0);
  g.fillStyle = '#fff';
  g.fillRect(0, 0, w, h);
  const [, , , , win, lose] = app.options();
  // chartData is a view of the module's memory: copied at once.
  const { bottom, top, step, right, lines } = chartLines(app.chartData().slice(), win, lose);
  // The legend on top, the axes' labels left and below.
  g.font = 'bold 11px Arial, "Liberation Sans", sans-serif';
  g.textBaseline = 'middle';
  let lx = 40;
  for (const { name, colour } of lines) {
    g.fillStyle = colour;
    g.fillRect(lx, 8, 14, 3);
    g.fillStyle = '#000';
    g.fillText(name, lx + 18, 10);
    lx += 26 + g.measureText(name).width;
  }
  const L = 40, T = 22, R = w - 8, B = h - 18;
  const X = (x) => L + (R - L) * x / right;
  const Y = (y) => B - (B - T) * (y - bottom) / (top - bottom);
  g.font = '10px Arial, "Liberation Sans", sans-serif';
  g.strokeStyle = '#ddd';
  g.lineWidth = 1;
  g.fillStyle = '#000';
  g.textAlign = 'right';
  for (let y = bottom; y <= top; y += step) {
    g.beginPath(); g.moveTo(L, Y(y)); g.lineTo(R, Y(y)); g.stroke();
    g.fillText(String(y), L - 4, Y(y));
  }
  g.textAlign = 'center';
  const xstep = niceCeil(right / 5);
  for (let x = 0; x <= right; x += xstep) {
    g.beginPath(); g.moveTo(X(x), T); g.lineTo(X(x), B); g.stroke();
    g.fillText(String(x), X(x), B + 9);
  }
  g.textAlign = 'left';
  for (const { colour, width, dashed, points } of lines) {
    g.strokeStyle = colour;
    g.lineWidth = width;
    g.setLineDash(dashed ? [5, 3] : []);
    g.beginPath();
    points.forEach(([x, y], k) => { if (k === 0) g.moveTo(X(x), Y(y)); else g.lineTo(X(x), Y(y)); });
    g.stroke();
  }
  g.setLineDash([]);
}

// ---------------------------------------------------------- message boxes
const boxQueue = [];
function boxOpen() { return $('box').open; }
// A box with OK (and Cancel, or a number to ask for); resolves with the
// button pressed and the number typed.
function box(text, { error = false, ask = null, yes = 'OK', no = null } = {}) {
  return new Promise((resolve) => {
    boxQueue.push({ text, error, ask, yes, no, resolve });
    if (!boxOpen()) nextBox();
  });
}
function nextBox() {
  const b = boxQueue.shift();
  if (!b) return;
  const d = $('box');
  d.className = b.error ? 'error' : '';
  $('boxtext').textContent = b.text;
  $('boxok').textContent = b.yes;
  $('boxno').hidden = !b.no;
  $('boxno').textContent = b.no || '';
  $('asklabel').hidden = b.ask === null;
  if (b.ask !== null) $('asknumber').value = b.ask;
  d.returnValue = '';
  d.onclose = () => {
    let n = null;
    if (b.ask !== null) {
      n = Number($('asknumber').value);
      if (!Number.isInteger(n) || n < 0 || n > 36 || $('asknumber').value === '') n = null;
    }
    b.resolve({ ok: d.returnValue === 'ok', number: n });
    setTimeout(nextBox, 0);
  };
  d.showModal();
  if (b.ask !== null) $('asknumber').select(); else $('boxok').focus();
}
function showWaiting() {
  while (waiting.length) {
    const [kind, text] = waiting.shift();
    box(text, { error: kind === 'error' });
  }
}

// ------------------------------------------------------------- the pages
function showPage(name) {
  page = name;
  for (const t of document.querySelectorAll('.tab')) t.setAttribute('aria-selected', String(t.dataset.page === name));
  for (const p of document.querySelectorAll('.page')) p.hidden = p.id !== name;
  if (name === 'carnet') drawSheet(true);
  if (name === 'chart') drawChart();
  if (name === 'table') $('table').focus();
  staleMemos();
}

function makePad() {
  const pad = $('pad');
  for (let num = 0; num <= 36; ++num) {
    const b = document.createElement('button');
    b.className = 'num' + (num === 0 ? ' zero' : REDS.has(num) ? ' red' : '') + (num >= 10 ? ' two' : '');
    b.textContent = num;
    b.dataset.num = num;
    b.tabIndex = -1;
    // The window's places (left, top) and the upright table's (row, column).
    const left = num === 0 ? 72 : 96 + 24 * Math.floor((num - 1) / 3);
    const top = num === 0 ? 32 : (num % 3 === 0 ? 8 : num % 3 === 2 ? 32 : 56);
    b.style.cssText = `--x:${left}px;--y:${top}px;--r:${num === 0 ? 1 : Math.floor((num - 1) / 3) + 2};` +
      `--c:${num === 0 ? '1 / 4' : ((num - 1) % 3) + 1}`;
    pad.appendChild(b);
  }
  pad.addEventListener('click', (e) => {
    const b = e.target.closest('.num');
    if (b) act(() => app.play(Number(b.dataset.num)));
  });
}

// --- the options page: every change goes to the session at once
function readOptions() {
  const plan = document.querySelector('input[name="plan"]:checked');
  const int = (id, lo, hi) => {
    const v = Math.round(Number($(id).value));
    return Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : lo;
  };
  app.setOptions(Number(plan ? plan.value : 1), int('spinedit4', 2, 100), int('spinedit5', 1, 100),
    $('edit13').value, int('spinedit3', 0, 100), int('spinedit2', 0, 100));
  changed();
}
function showOptions() {
  const [prog, numStep, valStep, value, win, lose] = app.options();
  const r = document.querySelector(`input[name="plan"][value="${prog}"]`);
  if (r) r.checked = true;
  $('spinedit4').value = numStep;
  $('spinedit5').value = valStep;
  $('edit13').value = value;
  $('spinedit3').value = win;
  $('spinedit2').value = lose;
}
function wireOptions() {
  for (const r of document.querySelectorAll('input[name="plan"]')) r.addEventListener('change', readOptions);
  for (const id of ['spinedit2', 'spinedit3']) $(id).addEventListener('input', readOptions);
  // A new "Num.Step" or "Val.Step" rewrites "Value".
  for (const id of ['spinedit4', 'spinedit5'])
    $(id).addEventListener('input', () => {
      $('edit13').value = Q.valueProduct(Number($('spinedit4').value) || 2, Number($('spinedit5').value) || 1);
      readOptions();
    });
  $('edit13').addEventListener('input', readOptions);
  for (const id of ['spinedit1', 'spinedit2', 'spinedit3', 'spinedit4', 'spinedit5'])
    $(id).addEventListener('change', () => {
      const e = $(id);
      const v = Math.min(Number(e.max), Math.max(Number(e.min), Math.round(Number(e.value) || 0)));
      if (String(v) !== e.value) { e.value = v; if (id !== 'spinedit1') readOptions(); }
    });
}

// --- the session commands
function download(name, text, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type }));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}
async function openFile(file) {
  if (!file) return;
  if (file.size > 256 * 1024 * 1024) {
    box('Cannot open the session: ' + file.name + ': the file is too large', { error: true });
    return;
  }
  const text = new TextDecoder().decode(await file.arrayBuffer());
  if (app.openSession(file.name, text)) showOptions();
  changed();
}
const commands = {
  new: () => act(() => app.newSession()),
  open: () => $('openfile').click(),
  save: () => download('session.quibelo', app.sessionText(), 'text/plain'),
  csv: () => { const text = app.csv(); download('record-sheet.csv', text, 'text/csv'); },
  undo: () => act(() => { if (app.undo()) showOptions(); }),
  redo: () => act(() => { if (app.redo()) showOptions(); }),
  guide: () => window.open('guide.html', '_blank'),
};

// --- corrections from the number list
function lineMenu(line, x, y) {
  const n = app.number(line);
  const m = $('linemenu');
  m.replaceChildren();
  const item = (text, fn) => {
    const b = document.createElement('button');
    b.textContent = text;
    b.onclick = () => { m.hidden = true; fn(); };
    m.appendChild(b);
  };
  item(`Change number ${n}…`, async () => {
    const r = await box('Change number', { ask: n, no: 'Cancel' });
    if (r.ok && r.number !== null) act(() => app.changeNumber(line, r.number));
  });
  item(`Delete number ${n}`, () => act(() => app.deleteNumber(line)));
  item(`Insert a number before ${n}…`, async () => {
    const r = await box('Insert a number', { ask: 0, no: 'Cancel' });
    if (r.ok && r.number !== null) act(() => app.insertNumber(line, r.number));
  });
  m.hidden = false;
  m.style.left = Math.min(x, innerWidth - m.offsetWidth - 4) + 'px';
  m.style.top = Math.min(y, innerHeight - m.offsetHeight - 4) + 'px';
  m.querySelector('button').focus();
}

// --- numbers typed on the Table page: digits, then Enter
function showTyped() {
  $('refused').hidden = true;
  $('typed').textContent = typed;
  $('typed').hidden = typed === '';
}
// A typed number off the wheel is refused in words until the next key.
function refuse(text) {
  typed = '';
  showTyped();
  $('refused').textContent = text + ' is not a number of the wheel (0 to 36)';
  $('refused').hidden = false;
}
function onKey(e) {
  if (boxOpen()) return;
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && !e.altKey) {
    const k = e.key.toLowerCase();
    if (k === 'z' && !e.shiftKey) { e.preventDefault(); commands.undo(); }
    else if ((k === 'z' && e.shiftKey) || k === 'y') { e.preventDefault(); commands.redo(); }
    else if (k === 'o') { e.preventDefault(); commands.open(); }
    else if (k === 's') { e.preventDefault(); commands.save(); }
    return;
  }
  if (e.key === 'F1') { e.preventDefault(); commands.guide(); return; }
  if (page !== 'table') return;
  if (e.altKey) {
    // Alt+C: the draw count takes the digits.
    if (e.key.toLowerCase() === 'c') { e.preventDefault(); $('spinedit1').focus(); $('spinedit1').select(); }
    return;
  }
  if (e.target.id === 'spinedit1') {
    // Enter or Escape hand the keyboard back to the number entry.
    if (e.key === 'Enter' || e.key === 'Escape') { e.preventDefault(); $('table').focus(); }
    return;
  }
  if (/^[0-9]$/.test(e.key)) {
    e.preventDefault();
    // No number of the wheel has three digits: a slip of the finger is not
    // entered as its first two.
    if (typed.length >= 2) refuse(typed + e.key);
    else { typed += e.key; showTyped(); }
  } else if (e.key === 'Enter') {
    e.preventDefault();
    if (typed === '') return;
    const num = Number(typed);
    typed = '';
    showTyped();
    if (num > 36) refuse(String(num));
    else act(() => app.play(num));
  } else if (e.key === 'Backspace') {
    e.preventDefault();
    typed = typed.slice(0, -1);
    showTyped();
  } else if (e.key === 'Escape') {
    typed = '';
    showTyped();
  } else if (e.key === ' ') {
    e.preventDefault();  // never a click of a button
  }
}

// --- the layout: the window's, scaled to fit; or the phone's
let scale = 1;
function layout() {
  const out = $('outcomes');
  // A memo moved to the other page loses its scroll position.
  for (const m of out.querySelectorAll('.memo')) m.dataset.stale = '1';
  if (phone.matches) {
    scale = 1;
    if (out.parentElement.id !== 'outcomes-phone') $('outcomes-phone').appendChild(out);
  } else {
    if (out.parentElement.id !== 'options') $('options').insertBefore(out, $('button4'));
    scale = Math.max(0.5, Math.min(innerWidth / 456, innerHeight / 242));
  }
  document.documentElement.style.setProperty('--scale', scale);
  staleMemos();
  if (page === 'chart') drawChart();
  if (page === 'carnet') drawSheet(false);
}

function wire() {
  makePad();
  wireOptions();
  for (const t of document.querySelectorAll('.tab')) t.addEventListener('click', () => showPage(t.dataset.page));
  $('button2').addEventListener('click', () => {
    const e = $('spinedit1');
    const count = Math.min(100, Math.max(0, Math.round(Number(e.value) || 0)));
    act(() => app.draw(count));
  });
  $('button5').addEventListener('click', () => act(() => app.resetCn()));
  $('button4').addEventListener('click', () => act(() => app.resetCarnet()));
  $('button6').addEventListener('click', commands.guide);
  $('corner').addEventListener('click', (e) => {
    e.stopPropagation();
    $('menu').hidden = !$('menu').hidden;
  });
  $('menu').addEventListener('click', (e) => {
    const b = e.target.closest('button');
    if (!b) return;
    $('menu').hidden = true;
    commands[b.dataset.cmd]();
  });
  document.addEventListener('click', (e) => {
    if (!e.target.closest('#menu')) $('menu').hidden = true;
    if (!e.target.closest('#linemenu')) $('linemenu').hidden = true;
  });
  $('memo1').addEventListener('contextmenu', (e) => {
    const d = e.target.closest('[data-line]');
    if (!d) return;
    e.preventDefault();
    lineMenu(Number(d.dataset.line), e.clientX, e.clientY);
  });
  $('memo1').addEventListener('click', (e) => {
    const d = e.target.closest('[data-line]');
    if (d) { e.stopPropagation(); lineMenu(Number(d.dataset.line), e.clientX, e.clientY); }
  });
  $('openfile').addEventListener('change', () => { openFile($('openfile').files[0]); $('openfile').value = ''; });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    openFile(e.dataTransfer.files[0]);
  });
  document.addEventListener('keydown', onKey);
  $('gridbody').addEventListener('scroll', () => drawSheet(false));
  window.addEventListener('resize', layout);
  phone.addEventListener('change', layout);
  layout();
}

// --------------------------------------------------------------- start-up
async function start() {
  Q = await createQuibelo();
  app = new Q.App();
  wire();
  try {
    await journal.open();
    const text = await journal.read();
    const count = text ? app.resume(text) : -1;
    if (count >= 0) {
      showOptions();
      draw();
      document.body.dataset.ready = 'ask';
      const r = await box(`The last session holds ${count} numbers.\nResume it?`, { yes: 'Resume', no: 'New' });
      if (!r.ok) app.newSession();
    }
  } catch (e) {
    journalBroken = true;
    waiting.push(['error', 'The session journal cannot be read (' + e + '): this session is kept only if you save it.']);
  }
  readOptions();  // the journal gets the session of this page first
  draw();
  showPage('table');
  document.body.dataset.ready = '1';
  performance.mark('quibelo-interactive');  // the Table page takes input from here
  await changed();
  if (navigator.serviceWorker && location.protocol !== 'file:') navigator.serviceWorker.register('sw.js');
}
start();
