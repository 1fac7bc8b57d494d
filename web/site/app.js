// QUIBELO's page. It holds no rule of the game and asks no question of its
// own: every action goes to the module's table (quibelo.js, the same table
// as the window's), the page draws what the table then reports, shows the
// questions the table asks in a modal dialog and hands the choice back. What
// the table stores is journaled in the browser's storage (storage.js) before
// the page shows the result of an action.
'use strict';

const $ = (id) => document.getElementById(id);
const BOXES = ['edit7', 'edit8', 'edit9', 'edit10', 'edit11', 'edit12'];  // the stake boxes, in the table's order
const ROWH = 24;  // a record sheet row, in layout pixels
const SHEETROWS = 9998;  // the record sheet grid's rows below its headings
const EMPTYROW = new Array(12).fill('');
const STEPS = 1 << 20;  // files are handed to the table in pieces of this size

let app = null;     // the module's App
let Q = null;       // the module
let page = 'table';
let whatIf = false;  // the chart draws each plan's course too
let held = false;   // a command waits for the player (a question, a file being read)
let mine = false;   // this page has the table (storage.js): it plays and writes the session
let stopped = false;  // another page took the table over: this one plays no more
let asideCount = 0;   // the journals put aside, which the menu offers to download
// The layouts that flow instead of showing the window's, scaled (app.css).
const phone = window.matchMedia('(orientation: portrait) and (max-width: 1023px), ' +
  '(orientation: landscape) and (max-height: 483px), (orientation: landscape) and (max-width: 911px)');

// ------------------------------------------------------------- the storage
// Actions run at once in the table; what they store is journaled (storage.js)
// in one piece per turn of the event loop, and the page is drawn right after,
// then a message box shown and a file saved. Where the storage cannot
// journal at once, the page waits for IndexedDB before it draws.
let flushing = null, flushAgain = false, storageBroken = false;
let writingSession = false;  // the files taken are the session's, for the table's Need.kWriting
const waiting = [];
// Resolves with why a session file could not be written ('' when it was).
function changed() {
  if (flushing) { flushAgain = true; return flushing; }
  flushing = (async () => {
    const files = [];
    do {
      flushAgain = false;
      await Promise.resolve();  // the other clicks of this turn come along
      const ops = app.takeOperations();
      for (const m of app.takeMessages()) waiting.push(m);
      const stored = ops.filter((o) => o.op !== 'file');
      files.push(...ops.filter((o) => o.op === 'file').map((f) => ({ ...f, session: writingSession })));
      asideCount += stored.filter((o) => o.op === 'aside').length;
      if (stored.length && !storageBroken) {
        const slow = storage.journal(stored);
        if (slow) await slow.catch(storageFailed);
      }
    } while (flushAgain);
    flushing = null;
    draw();
    // IndexedDB's copy is begun in a task of its own, which does not hold
    // the drawing's paint.
    if (!storageBroken) setTimeout(() => storage.mirror().catch(storageFailed), 0);
    showWaiting();
    let why = '';
    for (const f of files) why = (await saveFile(f.id, f.text, f.session)) || why;
    return why;
  })();
  return flushing;
}
// The table says so at its next write, and keeps the session in memory. A
// write refused because another page took the table over is that page's
// news (stopPlay), not a failure.
function storageFailed(e) {
  if (storageBroken || storage.stopped) return;
  storageBroken = true;
  app.storageFailed(String(e && e.message || e));
}
function act(fn) {
  if (held || stopped || boxOpen()) return;
  app.keyClear();
  showTyped();
  fn();
  changed();
}

// A command the table holds until the player answers: its questions, a file
// name to save to, a long file read in steps.
async function follow(need) {
  held = true;
  try {
    for (;;) {
      writingSession = need === Q.Need.kWriting;
      const unwritten = await changed();
      writingSession = false;
      if (need === Q.Need.kWriting) {
        need = app.written(unwritten === '', unwritten);
      } else if (need === Q.Need.kAnswer) {
        const q = app.question();
        document.body.dataset.asking = q.kind;
        const { choice } = await box(q.text, { title: q.title, choices: q.choices, cancel: q.cancel });
        delete document.body.dataset.asking;
        need = app.answer(choice);
      } else if (need === Q.Need.kSavePath) {
        need = app.savePath(await pickSaveName(app.suggestedName()));
      } else if (need === Q.Need.kReading) {
        need = await readInSteps();
      } else {
        break;
      }
    }
  } finally {
    held = stopped;
  }
  showOptions();
  await changed();
}
// A session command, unless another waits for the player.
function run(command) { if (!held && !stopped && !boxOpen()) follow(command()); }

// ----------------------------------------------------------------- drawing
function draw() {
  toScroll = new Set();
  drawTable();
  if (outcomesOnShow()) drawMemos();
  if (page === 'carnet') drawSheet(true);
  if (page === 'chart') drawChart();
  if (page === 'stats') drawStats();
  for (const b of document.querySelectorAll('[data-cmd="undo"]')) b.disabled = !app.canUndo();
  for (const b of document.querySelectorAll('[data-cmd="redo"]')) b.disabled = !app.canRedo();
  document.body.classList.toggle('ended', app.ended());
  showAsideCommand();
  const title = app.title();
  if (document.title !== title) document.title = title;  // the browser is told of each new one
  document.body.dataset.rows = app.rowCount();  // for the tests: the sheet is drawn
  const scroll = toScroll;
  toScroll = null;
  for (const el of scroll) toBottom(el);
}

// An outcome memo shows its newest lines, at most MEMOLINES. Within one
// generation of the displays its lines are only added: the lines drawn are
// kept, and only the new ones are asked of the table. They are held in
// blocks of BLOCK lines of the memo, as the number list's: a new line lays
// out its own block and the oldest one, not every line (on the layouts that
// flow, where the memos are beside the pad, the whole text of three memos
// took some 13 ms to lay out again at every number).
const MEMOLINES = 400;
const memoDrawn = [null, null, null];  // by memo: {generation, first, count, lines}
function fillMemo(m, el, generation, count) {
  let d = memoDrawn[m];
  const from = Math.max(0, count - MEMOLINES);
  if (!d || d.generation !== generation || d.count > count || d.count < from) {
    d = memoDrawn[m] = { generation, first: from, count: from, lines: [] };
    el.replaceChildren();
  }
  const changed = new Set();  // the blocks whose lines changed
  if (count > d.count) {
    // The new lines in one call: after an undo that is all of them.
    d.lines.push(...app.outcomeLines(m, d.count, count).split('\n'));
    for (let b = Math.floor(d.count / BLOCK); b * BLOCK < count; ++b) changed.add(b);
  }
  d.count = count;
  if (from > d.first) {
    d.lines.splice(0, from - d.first);
    d.first = from;
    changed.add(Math.floor(from / BLOCK));
  }
  if (!changed.size) return;
  dropBlocksBefore(el, d.first);
  for (const b of [...changed].sort((x, y) => x - y)) {
    const lo = Math.max(b * BLOCK, d.first), hi = Math.min((b + 1) * BLOCK, d.count);
    if (lo >= hi) continue;
    // A block that changed is the first one (its oldest lines went) or the
    // last (lines were added); a new one comes after the others.
    let block = [el.firstElementChild, el.lastElementChild].find((e) => e && Number(e.dataset.block) === b);
    if (!block) {
      block = document.createElement('div');
      block.dataset.block = b;
      el.appendChild(block);
    }
    block.textContent = d.lines.slice(lo - d.first, hi - d.first).join('\n');
  }
  toBottom(el);
}
// A memo shows its newest line; one filled while out of view does so once
// it is in view again.
let toScroll = null;  // while the page draws: the memos to bring to their newest line at its end
function toBottom(el) {
  if (toScroll) { toScroll.add(el); return; }  // one layout for all of them
  if (!el.firstChild) { delete el.dataset.stale; return; }  // nothing to scroll: no layout
  el.scrollTop = el.scrollHeight;
  if (el.offsetParent === null) el.dataset.stale = '1';
  else delete el.dataset.stale;
}
function staleMemos() {
  for (const el of document.querySelectorAll('.memo[data-stale]')) toBottom(el);
}

const LISTED = 400;  // the number list's newest lines
// The list's entries are held in blocks of BLOCK lines of the session (lines
// 0-19, 20-39, ...): a new number lays out its own block and the oldest one,
// not every line the list holds.
const BLOCK = 20;
// The blocks of a list or a memo whose lines all come before `line` go.
function dropBlocksBefore(holder, line) {
  while (holder.firstElementChild && (Number(holder.firstElementChild.dataset.block) + 1) * BLOCK <= line)
    holder.firstElementChild.remove();
}
function listEntry(line, num) {
  const d = document.createElement('div');
  d.textContent = num;
  d.dataset.line = line;
  d.tabIndex = -1;
  d.setAttribute('role', 'option');
  d.setAttribute('aria-label', `line ${line + 1}: ${num}`);
  return d;
}
// Adds the entries of lines from..to-1 to the list (or a fragment of it),
// each in its line's block.
function addEntries(holder, from, to) {
  let block = holder.lastElementChild;
  for (let i = from; i < to; ++i) {
    const b = Math.floor(i / BLOCK);
    if (!block || Number(block.dataset.block) !== b) {
      block = document.createElement('div');
      block.dataset.block = b;
      holder.appendChild(block);
    }
    block.appendChild(listEntry(i, app.number(i)));
  }
}
// The entry after (step 1) or before (step -1) one of the list, across blocks.
function nextEntry(entry, step) {
  const near = step > 0 ? entry.nextElementSibling : entry.previousElementSibling;
  if (near) return near;
  const block = step > 0 ? entry.parentElement.nextElementSibling : entry.parentElement.previousElementSibling;
  return block && (step > 0 ? block.firstElementChild : block.lastElementChild);
}
function listEntries(memo) { return memo.querySelectorAll('[data-line]'); }
function drawTable() {
  // The number list shows its newest lines, each its line number of the
  // session for the corrections. Within one generation of the displays
  // numbers are only added: their entries are added, and the oldest go.
  const n = app.numberCount();
  const memo = $('memo1');
  const generation = String(app.generation());
  const [drawnGeneration, drawn] = (memo.dataset.key || ':0').split(':');
  if (drawnGeneration === generation && Number(drawn) === n) {
    // nothing new
  } else if (drawnGeneration === generation && Number(drawn) < n && listFocus === null &&
             !memo.contains(document.activeElement)) {
    memo.dataset.key = generation + ':' + n;
    const tab = memo.querySelector('[tabindex="0"]');
    if (tab) tab.tabIndex = -1;
    addEntries(memo, Math.max(Number(drawn), n - LISTED), n);
    // The oldest lines go: whole blocks, then the first lines of the first.
    const oldest = n - LISTED;
    dropBlocksBefore(memo, oldest);
    const first = memo.firstElementChild;
    while (Number(first.firstElementChild.dataset.line) < oldest) first.firstElementChild.remove();
    memo.lastElementChild.lastElementChild.tabIndex = 0;  // the newest takes Tab
    toBottom(memo);
  } else if (Number(drawnGeneration) + 1 === Number(generation) && listFocus === null &&
             !memo.contains(document.activeElement)) {
    // Displays made anew (an undo, a correction) keep the lines the table
    // says are alike with those drawn: only the entries after them are made
    // again, and those that come into the list's reach at its top.
    memo.dataset.key = generation + ':' + n;
    const keep = Math.min(app.unchangedNumbers(), Number(drawn));
    const first = Math.max(0, n - LISTED);
    const line = (el) => Number(el.dataset.line);
    // The entries from the first line that changed go, and those above the
    // list's reach; a block left empty goes with them.
    for (let block = memo.lastElementChild; block; block = memo.lastElementChild) {
      while (block.lastElementChild && line(block.lastElementChild) >= keep) block.lastElementChild.remove();
      if (block.firstElementChild) break;
      block.remove();
    }
    for (let block = memo.firstElementChild; block; block = memo.firstElementChild) {
      while (block.firstElementChild && line(block.firstElementChild) < first) block.firstElementChild.remove();
      if (block.firstElementChild) break;
      block.remove();
    }
    const head = memo.firstElementChild;
    const top = head ? line(head.firstElementChild) : n;
    // The lines that came into reach at the top, their last block joined
    // with the list's first when it is the same.
    const above = document.createDocumentFragment();
    addEntries(above, first, Math.min(top, keep, n));
    const joined = above.lastElementChild;
    if (head && joined && joined.dataset.block === head.dataset.block) {
      head.prepend(...joined.children);
      joined.remove();
    }
    memo.prepend(above);
    const last = memo.lastElementChild && memo.lastElementChild.lastElementChild;
    addEntries(memo, last ? line(last) + 1 : first, n);
    const tab = memo.querySelector('[tabindex="0"]');
    if (tab) tab.tabIndex = -1;
    const newest = memo.lastElementChild && memo.lastElementChild.lastElementChild;
    if (newest) newest.tabIndex = 0;  // the newest takes Tab
    toBottom(memo);
  } else {
    const active = document.activeElement;
    let focused = active && active.dataset && active.dataset.line !== undefined && memo.contains(active)
      ? Number(active.dataset.line) : null;
    // A correction made from the keyboard gives the focus back to the list.
    if (focused === null && listFocus !== null) focused = listFocus;
    listFocus = null;
    memo.dataset.key = generation + ':' + n;
    const shown = Math.min(n, LISTED);
    const frag = document.createDocumentFragment();
    addEntries(frag, n - shown, n);
    memo.replaceChildren(frag);
    // One entry of the list takes Tab, the newest unless the player was on another.
    const entries = listEntries(memo);
    if (entries.length) {
      let at = entries.length - 1;
      if (focused !== null) at = Math.max(0, Math.min(entries.length - 1, focused - (n - shown)));
      entries[at].tabIndex = 0;
      if (focused !== null) entries[at].focus();
    }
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

// The outcome memos and their counts are on the Table page of the layouts
// that flow and on the options page of the window's: they are drawn while
// they are on show, and when they come into view.
function outcomesOnShow() { return phone.matches || page === 'options'; }
function drawMemos() {
  const generation = app.generation();
  for (let m = 0; m < 3; ++m) {
    // Within one generation of the displays, lines are only added.
    const el = $('memo' + (m + 3)), count = app.outcomeCount(m), key = generation + ':' + count;
    if (el.dataset.key !== key) {
      el.dataset.key = key;
      fillMemo(m, el, generation, count);
    }
    const label = $('label' + (m + 11)), text = app.countLabel(m);
    if (label.textContent !== text) label.textContent = text;
  }
}

// The record sheet's columns, as the table lists them: on the layouts that
// flow (a phone, a tablet) the ones the player chose, the choice kept in this
// browser; the window's layout shows every one.
const HIDDEN_KEY = 'quibelo.sheetHidden';
let columns = null;
function keptHidden() {
  try { return localStorage.getItem(HIDDEN_KEY) || ''; } catch (e) { return ''; }
}
function sheetColumns() {
  if (!columns) columns = Q.sheetColumns(phone.matches ? keptHidden() : '');
  return columns;
}
function chooseColumns() {
  const all = Q.sheetColumns(keptHidden());
  const pinned = all.filter((c) => c.pinned).map((c) => c.heading || 'the row number');
  $('columnspinned').textContent = `Always shown: ${pinned.slice(0, -1).join(', ')} and ${pinned[pinned.length - 1]}.`;
  const list = $('columnlist');
  list.replaceChildren(list.firstElementChild);  // its legend
  all.forEach((c, i) => {
    if (c.pinned) return;
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = c.shown;
    box.dataset.column = i;
    const label = document.createElement('label');
    label.append(box, c.heading);
    list.appendChild(label);
  });
  $('columns').showModal();
}
function keepColumns(showAll) {
  const boxes = [...$('columnlist').querySelectorAll('input')];
  if (showAll) for (const b of boxes) b.checked = true;
  const shown = Q.sheetColumns('').map((c, i) => c.pinned || boxes.find((b) => Number(b.dataset.column) === i).checked);
  try { localStorage.setItem(HIDDEN_KEY, Q.sheetHidden(shown)); } catch (e) { /* kept for this visit only */ }
  columns = null;
  drawSheet(false);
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
      s.textContent = Q.heading(c);
      head.appendChild(s);
      colWidths.push(Math.max(35, Q.heading(c).length * 9 + 6));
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
  // The pinned columns before the chosen ones (the row number and "perm")
  // stay at the left and those after them (MS and MG) at the right while the
  // columns between scroll: a narrow screen shows them all.
  const cols = sheetColumns();
  const side = cols.map((col, c) => !col.pinned ? 0 : cols.slice(0, c).some((o) => !o.pinned) ? 1 : -1);
  const lastLeft = side.lastIndexOf(-1), firstRight = side.indexOf(1);
  const sl = body.scrollLeft;
  const past = Math.max(0, colWidths.reduce((a, w, c) => a + (cols[c].shown ? w : 0), 0) - body.clientWidth);
  const shift = (c) => side[c] < 0 ? sl : side[c] > 0 ? Math.min(0, sl - past) : 0;
  for (const row of [...holder.children, ...$('gridhead').children])
    [...row.children].forEach((s, c) => {
      s.hidden = !cols[c].shown;
      s.style.width = widths[c];
      const x = shift(c);
      s.style.transform = x ? `translateX(${x}px)` : '';
      const frozen = past > 0 && side[c] !== 0;
      s.classList.toggle('frozen', frozen);
      s.classList.toggle('edge-left', frozen && c === lastLeft);
      s.classList.toggle('edge-right', frozen && c === firstRight);
    });
  const hidden = cols.filter((c) => !c.shown).length;
  $('sheetshown').textContent = hidden ? `${cols.length - hidden} of ${cols.length} columns` : `all ${cols.length} columns`;
  $('gridhead').firstChild.style.left = -sl + 'px';
  // Wider columns may have just brought the horizontal scroll bar, which
  // takes its height from the view: the newest row stays whole in view.
  if (followNow && rows * ROWH > body.scrollTop + body.clientHeight + 1)
    body.scrollTop = rows * ROWH - body.clientHeight;  // the scroll draws the rows again
}

// The chart, as the table models it: its axes with their ticks, and each
// line with its style and points, in drawing order.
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
  const { bottom, top, right, xTicks, yTicks, lines } = app.chart(whatIf);
  // The legend on top, in as many rows as it takes left of the what-if
  // switch; the axes' labels left and below.
  g.font = 'bold 11px Arial, "Liberation Sans", sans-serif';
  g.textBaseline = 'middle';
  const legendEnd = w - $('whatif').offsetWidth - 8;
  let lx = 40, ly = 10;
  for (const { name, colour, dashed } of lines) {
    const wide = 26 + g.measureText(name).width;
    if (lx > 40 && lx + wide - 8 > legendEnd) { lx = 40; ly += 14; }
    g.fillStyle = colour;
    if (dashed) { g.fillRect(lx, ly - 2, 5, 3); g.fillRect(lx + 9, ly - 2, 5, 3); } else g.fillRect(lx, ly - 2, 14, 3);
    g.fillStyle = '#000';
    g.fillText(name, lx + 18, ly);
    lx += wide;
  }
  g.font = '10px Arial, "Liberation Sans", sans-serif';
  const widest = Math.max(...yTicks.map(([, label]) => g.measureText(label).width));
  // The plot starts under the legend and the what-if switch.
  const sw = $('whatif');
  const L = Math.max(40, Math.ceil(widest) + 8), T = Math.max(ly + 12, sw.offsetTop + sw.offsetHeight + 4);
  const R = w - 8, B = h - 18;
  const X = (x) => L + (R - L) * x / right;
  const Y = (y) => B - (B - T) * (y - bottom) / (top - bottom);
  g.strokeStyle = '#ddd';
  g.lineWidth = 1;
  g.fillStyle = '#000';
  g.textAlign = 'right';
  for (const [y, label] of yTicks) {
    g.beginPath(); g.moveTo(L, Y(y)); g.lineTo(R, Y(y)); g.stroke();
    g.fillText(label, L - 4, Y(y));
  }
  // A label is centred on its tick, unless it would run past an edge of
  // the chart: the last one ends at the axis' end.
  for (const [x, label] of xTicks) {
    g.beginPath(); g.moveTo(X(x), T); g.lineTo(X(x), B); g.stroke();
    const half = g.measureText(label).width / 2;
    g.textAlign = X(x) + half > w - 1 ? 'right' : X(x) - half < 1 ? 'left' : 'center';
    g.fillText(label, g.textAlign === 'right' ? w - 1 : g.textAlign === 'left' ? 1 : X(x), B + 9);
  }
  g.textAlign = 'left';
  for (const { colour, width, dashed, points } of lines) {
    g.strokeStyle = colour;
    g.lineWidth = width;
    g.setLineDash(dashed ? [5, 3] : []);
    g.beginPath();
    for (let k = 0; k < points.length; k += 2) {
      if (k === 0) g.moveTo(X(points[k]), Y(points[k + 1])); else g.lineTo(X(points[k]), Y(points[k + 1]));
    }
    g.stroke();
  }
  g.setLineDash([]);
}

// ------------------------------------------------------------ the stats page
// Every figure is the table's (app.stats): the page lays them out, rounded
// for reading, and colours each number by its heat.
let statsWindow = 0;  // every number
const signed = (v, d) => (v >= 0 ? '+' : '') + v.toFixed(d);
// Hot numbers redder, cold ones bluer (the heat is -1 .. 1); never so deep
// that black text on it falls under 5:1.
function heatColour(h) {
  const d = Math.round(Math.abs(h) * 150);
  return h >= 0 ? `rgb(255,${255 - d},${255 - d})` : `rgb(${255 - d},${255 - d},255)`;
}
function svgEl(tag, attrs, text) {
  const e = document.createElementNS('http://www.w3.org/2000/svg', tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}
function makeStats(s) {
  for (const [w, label] of s.windows) $('statswindow').add(new Option(label, w));
  // The layout: 0 beside (or above, upright) twelve columns of three.
  for (let n = 0; n <= 36; ++n) {
    const c = document.createElement('div');
    c.className = 'heat';
    c.dataset.num = n;
    const col = n ? Math.ceil(n / 3) + 1 : 1, row = n ? 3 - (n - 1) % 3 : 1;
    const prow = n ? Math.ceil(n / 3) + 1 : 1, pcol = n ? (n - 1) % 3 + 1 : 1;
    c.style.cssText = `--c:${col};--r:${row};--pr:${prow};--pc:${pcol}`;
    $('heatlayout').appendChild(c);
  }
  // The wheel: 37 pockets clockwise from 0 at the top.
  const wheel = $('heatwheel');
  const step = 2 * Math.PI / 37;
  const at = (r, a) => `${(r * Math.sin(a)).toFixed(2)} ${(-r * Math.cos(a)).toFixed(2)}`;
  s.wheelOrder.forEach((n, i) => {
    const a0 = (i - 0.5) * step, a1 = (i + 0.5) * step;
    const g = svgEl('g', { 'data-num': n });
    const band = (outer, inner, attrs) => svgEl('path', { ...attrs,
      d: `M${at(outer, a0)}A${outer} ${outer} 0 0 1 ${at(outer, a1)}L${at(inner, a1)}A${inner} ${inner} 0 0 0 ${at(inner, a0)}Z` });
    g.appendChild(band(80, 52, {}));  // the heat
    g.appendChild(band(98, 80, { class: 'ring ' + s.numbers[n].colour }));
    const [x1, y1] = at(89, i * step).split(' '), [x2, y2] = at(68, i * step).split(' ');
    g.appendChild(svgEl('text', { x: x1, y: y1, class: 'wn' }, String(n)));
    g.appendChild(svgEl('text', { x: x2, y: y2, class: 'wh' }));
    wheel.appendChild(g);
  });
  wheel.appendChild(svgEl('text', { x: 0, y: 0, class: 'wc' }, 'number / hits'));
}
function drawStats() {
  const s = app.stats(statsWindow);
  if (!$('statswindow').options.length) makeStats(s);
  $('statswindow').value = String(statsWindow);
  $('statsspins').textContent = `${s.spins} spins`;
  for (const c of $('heatlayout').children) {
    const f = s.numbers[c.dataset.num];
    c.style.background = heatColour(f.heat);
    c.innerHTML = `<b class="${f.colour}">${f.number}</b><span class="hits">${f.hits}</span>` +
      `<span class="z">z${signed(f.z, 1)}</span><span class="sleeper">s${f.sleeper}</span>`;
    c.title = `${f.number}: ${f.hits} hits, Z ${signed(f.z, 2)}, ${f.sleeper} spins since it came; ` +
      `its chance ${(100 * f.low).toFixed(2)}-${(100 * f.high).toFixed(2)}% (95%, for all 37 at once), ` +
      `a bet on it pays above ${(100 * s.numberBreakEven).toFixed(2)}%`;
  }
  for (const g of $('heatwheel').querySelectorAll('g')) {
    const f = s.numbers[g.dataset.num];
    g.firstChild.setAttribute('fill', heatColour(f.heat));
    g.lastChild.textContent = String(f.hits);
  }
  const body = $('statsgroups').tBodies[0];
  body.textContent = '';
  for (const l of s.groups) {
    const tr = body.insertRow();
    tr.dataset.code = l.code;
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = l.label;
    tr.appendChild(th);
    for (const v of [l.hits, l.expected.toFixed(1), l.z.toFixed(2), l.sleeper, l.currentRun, l.longestRun,
      `${(100 * l.low).toFixed(1)}-${(100 * l.high).toFixed(1)}%`])
      tr.insertCell().textContent = v;
    tr.lastChild.title = `a bet on it pays only above ${(100 * l.breakEven).toFixed(1)}%`;
  }
  $('statsverdict').textContent = s.verdict;
  $('statsverdict').dataset.finding = s.finding;
  const test = $('statstest');
  test.textContent = '';
  for (const t of [...s.tests, ...s.notes]) test.appendChild(document.createElement('p')).textContent = t;
  test.firstChild.id = 'chisquare';
  test.firstChild.dataset.chi = s.chiSquare.toFixed(2);
}

// ---------------------------------------------------------------- dialogs
// One modal dialog for every message and question, shown one after another.
const boxQueue = [];
function boxOpen() { return $('box').open || $('reading').open || $('columns').open; }
// Resolves with the choice made ({choice}, the `cancel` one on Escape) and,
// when a number was asked for, the number typed ({number}).
function box(text, { title = 'QUIBELO', error = false, ask = null, choices = ['OK'], cancel = 0 } = {}) {
  return new Promise((resolve) => {
    boxQueue.push({ text, title, error, ask, choices, cancel, resolve });
    if (!$('box').open) nextBox();
  });
}
function nextBox() {
  const b = boxQueue.shift();
  if (!b) return;
  const d = $('box');
  d.className = b.error ? 'error' : '';
  $('boxtitle').textContent = b.title;
  $('boxtext').textContent = b.text;
  const buttons = b.choices.map((c, i) => {
    const e = document.createElement('button');
    e.value = String(i);
    e.textContent = c;
    if (i === 0) e.id = 'boxok';
    else if (i === b.cancel) e.id = 'boxno';
    return e;
  });
  $('boxbuttons').replaceChildren(...buttons);
  $('asklabel').hidden = b.ask === null;
  $('askerror').hidden = true;
  if (b.ask !== null) $('asknumber').value = b.ask;
  d.returnValue = '';
  d.onclose = () => {
    const choice = d.returnValue === '' ? b.cancel : Number(d.returnValue);
    const number = b.ask !== null && choice === 0 ? Number($('asknumber').value.trim()) : null;
    b.resolve({ choice, number });
    setTimeout(nextBox, 0);
  };
  d.showModal();
  if (b.ask !== null) $('asknumber').select(); else buttons[0].focus();
}
function showWaiting() {
  while (waiting.length) {
    const [kind, text] = waiting.shift();
    box(text, { error: kind === 'error' });
  }
}

// A long file: its progress, and a Cancel that stops it.
let readingCancelled = false;
function showReading(name, share) {
  const d = $('reading');
  $('readingname').textContent = name;
  $('readingbar').value = share;
  if (!d.open) {
    readingCancelled = false;
    d.showModal();
  }
}
function hideReading() { if ($('reading').open) $('reading').close(); }
const nextTurn = () => new Promise((r) => setTimeout(r, 0));
async function readInSteps() {
  let need = Q.Need.kReading;
  while (need === Q.Need.kReading) {
    showReading($('readingname').textContent, app.readProgress());
    await nextTurn();  // the page draws, and takes a Cancel
    if (readingCancelled) { app.cancelReading(); need = Q.Need.kNothing; break; }
    need = app.readStep(25);
  }
  hideReading();
  return need;
}

// ------------------------------------------------------------- the pages
function showPage(name) {
  page = name;
  for (const t of document.querySelectorAll('.tab')) {
    const on = t.dataset.page === name;
    t.setAttribute('aria-selected', String(on));
    t.tabIndex = on ? 0 : -1;
  }
  for (const p of document.querySelectorAll('.page')) p.hidden = p.id !== name;
  if (name === 'carnet') drawSheet(true);
  if (name === 'chart') drawChart();
  if (name === 'stats') drawStats();
  if (app && outcomesOnShow()) drawMemos();
  // The page is in view already: its focus needs no layout to scroll to it.
  if (name === 'table' && !$('table').contains(document.activeElement)) $('table').focus({ preventScroll: true });
  staleMemos();
}

function makePad() {
  const pad = $('pad');
  for (let num = 0; num <= 36; ++num) {
    const b = document.createElement('button');
    const colour = Q.colourOf(num);
    b.className = 'num' + (colour === 'green' ? ' zero' : colour === 'red' ? ' red' : '') + (num >= 10 ? ' two' : '');
    b.textContent = num;
    b.dataset.num = num;
    b.setAttribute('aria-label', `${num} ${colour}`);
    b.tabIndex = num === 0 ? 0 : -1;
    // The window's places (left, top) and the upright table's (row, column).
    const left = num === 0 ? 72 : 96 + 24 * Math.floor((num - 1) / 3);
    const top = num === 0 ? 32 : (num % 3 === 0 ? 8 : num % 3 === 2 ? 32 : 56);
    // Lying as on the window: 0 down the first column, then a column a three.
    const row = num === 0 ? '1 / 4' : num % 3 === 0 ? 1 : num % 3 === 2 ? 2 : 3;
    b.style.cssText = `--x:${left}px;--y:${top}px;--r:${num === 0 ? 1 : Math.floor((num - 1) / 3) + 2};` +
      `--c:${num === 0 ? '1 / 4' : ((num - 1) % 3) + 1};--sr:${row};--sc:${num === 0 ? 1 : Math.floor((num - 1) / 3) + 2}`;
    pad.appendChild(b);
  }
  pad.addEventListener('click', (e) => {
    const b = e.target.closest('.num');
    if (b) act(() => app.play(Number(b.dataset.num)));
  });
  // The pad is one stop of Tab; the arrows move along it.
  pad.addEventListener('keydown', (e) => {
    const b = e.target.closest('.num');
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[e.key];
    if (!b || !step) return;
    e.preventDefault();
    const next = pad.querySelector(`[data-num="${(Number(b.dataset.num) + step + 37) % 37}"]`);
    b.tabIndex = -1;
    next.tabIndex = 0;
    next.focus();
  });
}

// --- the options page: every change goes to the session at once; the
// table brings each field into its range.
const FIELDS = { spinedit1: 'kDrawCount', spinedit2: 'kLoseLimit', spinedit3: 'kWinLimit', spinedit4: 'kNumStep', spinedit5: 'kValStep' };
function readOptions() {
  if (stopped || !mine) { showOptions(); return; }
  const [prog, numStep, valStep, , win, lose] = app.options();
  const plan = document.querySelector('input[name="plan"]:checked');
  const int = (id, now) => {
    const v = Math.round(Number($(id).value));
    return $(id).value.trim() !== '' && Number.isFinite(v) ? v : now;
  };
  app.setOptions(plan ? Number(plan.value) : prog, int('spinedit4', numStep), int('spinedit5', valStep),
    $('edit13').value, int('spinedit3', win), int('spinedit2', lose));
  flagValue();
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
  flagValue();
}
// A "Value" that cannot be played is said, naming its field, while it is typed.
function flagValue() {
  const problem = Q.valueProblem($('edit13').value);
  $('edit13').setAttribute('aria-invalid', String(problem !== ''));
  $('valueproblem').textContent = problem;
  $('valueproblem').hidden = problem === '';
}
function wireOptions() {
  for (const [id, field] of Object.entries(FIELDS)) {
    const r = Q.range(Q.Field[field]);
    $(id).min = r.min;
    $(id).max = r.max;
    $(id).value = r.initial;
  }
  for (const r of document.querySelectorAll('input[name="plan"]')) r.addEventListener('change', readOptions);
  for (const id of ['spinedit2', 'spinedit3']) $(id).addEventListener('input', readOptions);
  // A new "Num.Step" or "Val.Step" rewrites "Value".
  for (const id of ['spinedit4', 'spinedit5'])
    $(id).addEventListener('input', () => {
      $('edit13').value = Q.valueAfterSteps(Number($('spinedit4').value) || 0, Number($('spinedit5').value) || 0);
      readOptions();
    });
  $('edit13').addEventListener('input', readOptions);
  // A field left shows what the table made of it.
  for (const id of ['spinedit2', 'spinedit3', 'spinedit4', 'spinedit5']) $(id).addEventListener('change', showOptions);
  $('spinedit1').addEventListener('change', () => {
    $('spinedit1').value = Q.clampTo(Q.Field.kDrawCount, Math.round(Number($('spinedit1').value) || 0));
  });
}

// --- the player's files
function download(name, text, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], { type }));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}
// Files chosen in the browser's save picker, by name: saved again there.
const handles = new Map();
async function pickSaveName(suggested) {
  if (!window.showSaveFilePicker) return suggested;  // a download of that name
  try {
    const h = await window.showSaveFilePicker({ suggestedName: suggested });
    handles.set(h.name, h);
    return h.name;
  } catch (e) {
    return '';  // the player cancelled
  }
}
// A session file goes to the file chosen in the save picker; anything else,
// and a session where there is no picker, is a download. Resolves with why
// the chosen file could not be written ('' when it was): the table keeps the
// session unsaved and says so.
async function saveFile(name, text, session) {
  const h = session && handles.get(name);
  if (h) {
    try {
      const w = await h.createWritable();
      await w.write(text);
      await w.close();
      return '';
    } catch (e) {
      return (e && (e.message || e.name)) || String(e);
    }
  }
  download(name, text, name.endsWith('.csv') ? 'text/csv' : 'text/plain');
  return '';
}
// A file is handed to the table in pieces, so that a large one never holds
// the page; a file over a piece shows its progress and can be cancelled.
async function openFile(file) {
  if (!file || held || stopped || boxOpen()) return;
  held = true;
  readingCancelled = false;  // a Cancel of an earlier file is over
  let need = Q.Need.kNothing;
  try {
    const big = file.size > STEPS;
    for (let at = 0; at < file.size; at += STEPS) {
      if (big) showReading(file.name, at / file.size);
      const piece = await file.slice(at, at + STEPS).arrayBuffer();
      if (readingCancelled) break;
      app.feed(new Uint8Array(piece), file.size);  // the bytes as they are, as the window reads them
    }
    if (readingCancelled) {
      app.cancelReading();
      hideReading();
      return;
    }
    need = app.openFed(file.name);
    if (need !== Q.Need.kReading) hideReading();
  } finally {
    held = false;
  }
  await follow(need);
}
function csvName() {
  const f = app.file().replace(/^.*[\\/]/, '').replace(/\.[^.]*$/, '');
  return (f || 'record-sheet') + '.csv';
}
async function previousSessions() {
  const list = app.previous();
  if (!list.length) { box('There is no previous session in this browser.'); return; }
  document.body.dataset.asking = 'previous';
  const { choice } = await box('Which session to resume? The newest comes first.',
    { title: 'Previous sessions', choices: [...list.map(([, d]) => d), 'Cancel'], cancel: list.length });
  delete document.body.dataset.asking;
  if (choice < list.length) run(() => app.resumePrevious(list[choice][0]));
}
const commands = {
  new: () => run(() => app.newSession()),
  open: () => { if (!held) $('openfile').click(); },
  previous: previousSessions,
  save: () => run(() => app.save()),
  saveas: () => run(() => app.saveAs()),
  csv: () => { if (!held && !stopped) { app.exportCsv(csvName()); changed(); } },
  aside: asideJournals,
  undo: () => act(() => { if (app.undo()) showOptions(); }),
  redo: () => act(() => { if (app.redo()) showOptions(); }),
  guide: () => window.open('guide.html', '_blank'),
  simulate: () => window.open('simulate.html', '_blank'),
};

// --- corrections from the number list
let listFocus = null;  // the line whose entry takes the focus when the list is drawn again
function lineMenu(line, x, y) {
  const n = app.number(line);
  const m = $('linemenu');
  m.replaceChildren();
  const item = (text, fn) => {
    const b = document.createElement('button');
    b.textContent = text;
    b.setAttribute('role', 'menuitem');
    b.onclick = (e) => {
      e.stopPropagation();
      m.hidden = true;
      if (e.detail === 0) listFocus = line;  // chosen with the keyboard
      fn();
    };
    m.appendChild(b);
  };
  const askNumber = async (title, start) => {
    const r = await box(title, { title, ask: start, choices: ['OK', 'Cancel'], cancel: 1 });
    return r.choice === 0 ? r.number : null;
  };
  item(`Change number ${n}…`, async () => {
    const v = await askNumber('Change number', n);
    if (v !== null) act(() => app.changeNumber(line, v));
  });
  item(`Delete number ${n}`, () => act(() => app.deleteNumber(line)));
  item(`Insert a number before ${n}…`, async () => {
    // A full sheet is refused before a number is asked for.
    const why = app.insertRefusal(line);
    if (why) { box(why, { error: true }); return; }
    const v = await askNumber('Insert a number', 0);
    if (v !== null) act(() => app.insertNumber(line, v));
  });
  m.hidden = false;
  m.style.left = Math.max(0, Math.min(x, innerWidth - m.offsetWidth - 4)) + 'px';
  m.style.top = Math.max(0, Math.min(y, innerHeight - m.offsetHeight - 4)) + 'px';
  m.querySelector('button').focus();
}
// A number typed in the box is refused in the page's words, and the box stays.
function checkAsked(e) {
  if ($('asklabel').hidden || (e.submitter && e.submitter.value !== '0')) return;
  const text = $('asknumber').value.trim();
  if (text !== '' && Number.isInteger(Number(text)) && Q.isWheelNumber(Number(text))) return;
  e.preventDefault();
  $('askerror').textContent = Q.offWheel(text === '' ? 'Nothing' : text);
  $('askerror').hidden = false;
  $('asknumber').select();
}

// --- numbers typed on the Table page: the table's keypad decides
function showTyped(refusal = '') {
  const typed = app.keyTyped();
  $('typed').textContent = typed;
  $('typed').hidden = typed === '';
  $('refused').textContent = refusal;
  $('refused').hidden = refusal === '';
}
function press(kind, digit = '') {
  const r = app.key(kind, digit);
  // A refusal stays in view until the next key that does something.
  if (r === 'play') act(() => app.play(app.keyNumber()));
  else showTyped(app.keyRefusal());
  return r;
}
// Where the keys a control takes itself go to it.
function typesText(el) {
  return el && (el.tagName === 'INPUT' && el.type !== 'radio' && el.type !== 'checkbox' || el.tagName === 'TEXTAREA');
}
function onKey(e) {
  if (boxOpen() || stopped || !mine) return;
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && !e.altKey) {
    const k = e.key.toLowerCase();
    if (k === 'z' && !e.shiftKey) { e.preventDefault(); commands.undo(); }
    else if ((k === 'z' && e.shiftKey) || k === 'y') { e.preventDefault(); commands.redo(); }
    else if (k === 'o') { e.preventDefault(); commands.open(); }
    else if (k === 's') { e.preventDefault(); (e.shiftKey ? commands.saveas : commands.save)(); }
    return;
  }
  if (e.key === 'F1') { e.preventDefault(); commands.guide(); return; }
  // The corrections of a focused number on the context-menu key or Shift+F10.
  const entry = e.target.closest && e.target.closest('#memo1 [data-line]');
  if (entry && (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey) || e.key === 'Enter')) {
    e.preventDefault();
    const r = entry.getBoundingClientRect();
    lineMenu(Number(entry.dataset.line), r.right, r.top);
    return;
  }
  if (entry && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) {
    e.preventDefault();
    const next = nextEntry(entry, e.key === 'ArrowUp' ? -1 : 1);
    if (next) { entry.tabIndex = -1; next.tabIndex = 0; next.focus(); }
    return;
  }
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
  if (typesText(e.target)) return;
  if (/^[0-9]$/.test(e.key)) {
    e.preventDefault();
    press(0, e.key);
  } else if (e.key === 'Enter' && app.keyTyped() !== '') {
    // Enter plays what was typed; with nothing typed it is the focused control's.
    e.preventDefault();
    press(1);
  } else if (e.key === 'Backspace') {
    e.preventDefault();
    press(2);
  } else if (e.key === 'Escape') {
    press(3);
  }
}

// --- the layout: the window's, scaled to fit; or the phone's
let scale = 1;
let scaledBy = null;  // the window's transform as last set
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
  // The scale is the window's own transform, which no other element
  // inherits: a new one styles that element again, not the whole page.
  const transform = phone.matches ? '' : `scale(${scale})`;
  if (transform !== scaledBy) $('form1').style.transform = scaledBy = transform;
  columns = null;  // the chosen columns on a narrow screen, all on a wide one
  if (app && outcomesOnShow()) drawMemos();
  staleMemos();
  if (page === 'chart') drawChart();
  if (page === 'carnet') drawSheet(false);
}

function wire() {
  makePad();
  $('takeover').textContent = Q.openElsewhere().choices[0];
  wireOptions();
  for (const t of document.querySelectorAll('.tab')) t.addEventListener('click', () => showPage(t.dataset.page));
  // The tabs are one stop of Tab; the arrows choose among them.
  $('tabs').addEventListener('keydown', (e) => {
    const tabs = [...document.querySelectorAll('.tab')];
    const at = tabs.indexOf(e.target);
    const step = { ArrowRight: 1, ArrowLeft: -1 }[e.key];
    if (at < 0 || !step) return;
    e.preventDefault();
    const next = tabs[(at + step + tabs.length) % tabs.length];
    showPage(next.dataset.page);
    next.focus();
  });
  $('whatif').addEventListener('click', () => {
    whatIf = !whatIf;
    $('whatif').setAttribute('aria-pressed', String(whatIf));
    drawChart();
  });
  $('statswindow').addEventListener('change', () => { statsWindow = Number($('statswindow').value); drawStats(); });
  $('button2').addEventListener('click', () => act(() => app.draw(Math.round(Number($('spinedit1').value) || 0))));
  $('button5').addEventListener('click', () => act(() => app.resetCn()));
  $('button4').addEventListener('click', () => act(() => app.resetCarnet()));
  $('button6').addEventListener('click', commands.guide);
  $('corner').addEventListener('click', (e) => {
    e.stopPropagation();
    const m = $('menu');
    m.hidden = !m.hidden;
    $('corner').setAttribute('aria-expanded', String(!m.hidden));
    if (!m.hidden) m.querySelector('button:not(:disabled):not([hidden])').focus();
  });
  $('menu').addEventListener('keydown', (e) => {
    const items = [...$('menu').querySelectorAll('button:not(:disabled):not([hidden])')];
    const at = items.indexOf(document.activeElement);
    if (e.key === 'Escape') { $('menu').hidden = true; $('corner').focus(); }
    else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      items[(at + (e.key === 'ArrowDown' ? 1 : -1) + items.length) % items.length].focus();
    }
  });
  for (const holder of [$('menu'), $('undobar')])
    holder.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-cmd]');
      if (!b) return;
      // A command from the menu gives the focus back to the menu's button.
      if (holder === $('menu') && !$('menu').hidden) $('corner').focus();
      $('menu').hidden = true;
      $('corner').setAttribute('aria-expanded', 'false');
      commands[b.dataset.cmd]();
    });
  document.addEventListener('click', (e) => {
    if (!e.target.closest('#menu')) { $('menu').hidden = true; $('corner').setAttribute('aria-expanded', 'false'); }
    if (!e.target.closest('#linemenu')) $('linemenu').hidden = true;
  });
  $('linemenu').addEventListener('keydown', (e) => {
    const items = [...$('linemenu').querySelectorAll('button')];
    const at = items.indexOf(document.activeElement);
    if (e.key === 'Escape') {
      $('linemenu').hidden = true;
      const entry = $('memo1').querySelector('[tabindex="0"]');
      if (entry) entry.focus();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      items[(at + (e.key === 'ArrowDown' ? 1 : -1) + items.length) % items.length].focus();
    }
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
  $('boxform').addEventListener('submit', checkAsked);
  $('choosecolumns').addEventListener('click', chooseColumns);
  $('columnlist').addEventListener('change', () => keepColumns(false));
  $('columnsall').addEventListener('click', () => keepColumns(true));
  $('readingcancel').addEventListener('click', () => { readingCancelled = true; });
  $('reading').addEventListener('cancel', (e) => { e.preventDefault(); readingCancelled = true; });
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

// ------------------------------------------------------ one table, one writer
// The table's lock is storage.js's; the page asks, in the table's words,
// before it takes the session from the page that has it, and stops when
// another takes it from this one.
const TAKE_KEY = 'quibelo.takeOver';  // this tab's player asked for the table, then the page reloaded
// Whether the player of this tab took the table before the page reloaded
// (read once: a later reload asks again).
function takenHere() {
  try {
    const taken = sessionStorage.getItem(TAKE_KEY) === '1';
    sessionStorage.removeItem(TAKE_KEY);
    return taken;
  } catch (e) {
    return false;  // asked
  }
}
async function takeOver(take) {
  $('form1').inert = true;
  if (!take) {
    const q = Q.openElsewhere();
    document.body.dataset.ready = 'ask';
    document.body.dataset.asking = q.kind;
    const { choice } = await box(q.text, { title: q.title, choices: q.choices, cancel: q.cancel });
    delete document.body.dataset.asking;
    take = choice === 0;
  }
  if (!take) await elsewhere(Q.elsewhereText('elsewhere'));
  hideElsewhere();
  try {
    return await storage.takeOver();
  } finally {
    $('form1').inert = false;
  }
}
// The bar that says another page plays the session, with the way to take
// it here; resolves when the player takes it.
function elsewhere(text) {
  $('elsewheretext').textContent = text;
  $('elsewhere').hidden = false;
  document.body.dataset.elsewhere = '1';
  return new Promise((resolve) => { $('takeover').onclick = resolve; });
}
function hideElsewhere() {
  $('elsewhere').hidden = true;
  delete document.body.dataset.elsewhere;
}
// Another page has the table now: this one stops playing at once, a
// question or a file being read left as if cancelled. Asked, it first
// writes what it journaled and lets the table go; taken without asking, its
// writes are refused. Taking the table back reloads the page on the session
// as the other page left it.
async function stopPlay(asked) {
  if (stopped) return;
  stopped = held = true;
  storage.closing = true;
  $('form1').inert = true;
  $('menu').hidden = $('linemenu').hidden = true;
  boxQueue.length = 0;
  readingCancelled = true;
  for (const d of [$('box'), $('columns')]) if (d.open) d.close();
  if (asked) {
    try { await flushing; } catch (e) { /* written as far as it went */ }
    await storage.letGo();
  }
  await elsewhere(Q.elsewhereText('takenOver'));
  try { sessionStorage.setItem(TAKE_KEY, '1'); } catch (e) { /* asked again */ }
  location.reload();
}

// The journals the table put aside, as it could not read them back: each
// can be downloaded as it was.
function showAsideCommand() { $('menuaside').hidden = asideCount === 0; }
async function asideJournals() {
  if (held || stopped) return;
  const list = (await storage.aside()).sort((a, b) => (a.id < b.id ? 1 : -1));
  if (!list.length) return;
  const when = (a) => a.when ? ' (' + new Date(a.when * 1000).toLocaleString() + ')' : '';
  document.body.dataset.asking = 'aside';
  const { choice } = await box('These journals could not be read back. Which one to download? The newest comes first.',
    { title: 'Journals set aside', choices: [...list.map((a) => a.id + when(a)), 'Cancel'], cancel: list.length });
  delete document.body.dataset.asking;
  if (choice < list.length) download(list[choice].id + '.quibelo', list[choice].text, 'text/plain');
}

// --------------------------------------------------------------- start-up
async function start() {
  // The page takes its layout (the window's scale, where the outcome memos
  // go) while the module is still on its way.
  layout();
  // The module's code was compiled from the page's head while the page loaded.
  Q = await createQuibelo({
    instantiateWasm(imports, receive) {
      compiling.then((m) => WebAssembly.instantiate(m, imports)).then((i) => receive(i));
      return {};
    },
  });
  app = new Q.App();
  // Until the table has started on what the storage holds, the page takes
  // no input (follow() gives it back).
  held = true;
  storage.onAsked = () => stopPlay(true);
  storage.onLost = () => stopPlay(false);
  wire();
  // The Table page takes the focus, which styles and lays out the page,
  // while the storage is still being read.
  showPage('table');
  const taken = takenHere();
  try {
    let stored = await storage.ready;
    if (stored.elsewhere) stored = await takeOver(taken);
    mine = true;
    if (stored.journal) app.restoreJournal(stored.journal);
    for (const k of stored.kept) app.restoreKept(k.id, k.when, k.text);
    for (const id of stored.aside) app.restoreAside(id);
    asideCount = stored.aside.length;
  } catch (e) {
    mine = true;  // the session lives in memory, as the table says
    storageFailed(e);
  }
  const need = app.start();
  showOptions();
  draw();
  if (stopped) return;  // taken over while the storage was read: the bar says so, nothing is asked
  if (need !== Q.Need.kNothing) document.body.dataset.ready = 'ask';
  await follow(need);
  document.body.dataset.ready = '1';
  performance.mark('quibelo-interactive');  // the Table page takes input from here
  if (navigator.serviceWorker && location.protocol !== 'file:') navigator.serviceWorker.register('sw.js');
}
start();
