// The browser's storage of the session. IndexedDB "quibelo" keeps it:
// "journal" holds the session in play as pieces of text in order (the first
// edition's store, read as it is), "kept" the previous sessions and "aside"
// the journals that could not be read back, each under an id of the table's
// shelf, and "state" the number of the last operation written and the page
// that owns the table.
//
// IndexedDB answers later, and the page should draw an action at once
// without losing it to a reload or a crash. So every operation is first put
// in a write-ahead journal in localStorage, which the browser takes at once;
// the page then draws, and IndexedDB is written after the drawing. Each
// operation bears a number, and IndexedDB records the last one it wrote: at
// the next start, whatever the write-ahead journal holds past it (a reload
// or a crash came between the two writes) is written to IndexedDB first, so
// the newer of the two is always the one read. Where localStorage cannot
// take an operation (too large, or no localStorage), the page waits for
// IndexedDB, as long as IndexedDB is behind.
//
// One table, one writer: a page plays the session only while it holds the
// Web Lock "quibelo-table", which the browser gives one page of the site at
// a time. Another page (a second tab) is told the table is open elsewhere;
// if the player takes it over there, the owner is asked on a
// BroadcastChannel to stop, writes what it has, and lets the lock go (one
// that does not answer has it taken). The store keeps its own guard: a page
// that takes the table writes its mark in "state", and a write of any page
// whose mark is no longer there never lands, so two pages can never mix
// their operations, whatever their numbers. Each page keeps its write-ahead
// journal under a key of its own mark; the page that takes the table
// completes IndexedDB from the last owner's.
//
// The build puts this script in the page's head, so the storage is read
// while the rest of the page and its scripts load: app.js takes
// `storage.ready`, which says `elsewhere` when another page has the table.
'use strict';

const TABLE_LOCK = 'quibelo-table';
const TAKEN_OVER = 'the session is played in another tab';
// How long a page that takes the table over waits for the owner to let it go
// before it takes it anyway (an owner that does not answer: a page hung).
const TAKE_OVER_WAIT = 3000;
// How long a page starting waits for the lock before it says the table is
// elsewhere: a page being reloaded lets it go a moment after the new one asks.
const START_WAIT = 1000;
const STORES = ['journal', 'kept', 'aside', 'state'];

const storage = {
  me: (self.crypto && crypto.randomUUID) ? crypto.randomUUID() : String(Math.random()).slice(2) + Date.now(),
  holding: false,   // this page holds the table's lock
  stopped: false,   // another page has the table: nothing more is written here
  closing: false,   // this page lets the table go: what it journaled is written, nothing more
  onAsked: null,    // the page's answer when another page asks for the table
  onLost: null,     // the page's answer when the table was taken without asking
  release: null,    // lets the lock go
  lockTurn: 0,      // the request whose lock counts, a newer one replacing it
  db: null,
  seq: 1,           // the number of the next operation
  ahead: [],        // the write-ahead journal: what IndexedDB may not have yet, in order
  aheadFull: false,  // localStorage refused an operation: the page waits for IndexedDB
  unwritten: [],    // what is not yet handed to IndexedDB
  writing: null,    // the IndexedDB writes under way, or null

  open() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open('quibelo', 3);
      req.onupgradeneeded = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains('journal')) db.createObjectStore('journal', { autoIncrement: true });
        if (!db.objectStoreNames.contains('kept')) db.createObjectStore('kept', { keyPath: 'id' });
        if (!db.objectStoreNames.contains('aside')) db.createObjectStore('aside', { keyPath: 'id' });
        if (!db.objectStoreNames.contains('state')) db.createObjectStore('state');
      };
      req.onsuccess = () => { this.db = req.result; resolve(); };
      req.onerror = () => reject(req.error);
      req.onblocked = () => reject(new Error('the storage is held by another tab of an older version'));
    });
  },
  // Every store at once, in `tx`. The reads answer in order, so the last
  // one's answer has them all.
  readIn(tx, done) {
    const out = {};
    tx.objectStore('journal').getAll().onsuccess = (e) => { out.journal = e.target.result.join(''); };
    tx.objectStore('kept').getAll().onsuccess = (e) => { out.kept = e.target.result; };
    tx.objectStore('aside').getAllKeys().onsuccess = (e) => { out.aside = e.target.result; };
    tx.objectStore('state').get('written').onsuccess = (e) => { out.written = e.target.result || 0; done(out); };
  },
  // Numbered operations that IndexedDB already has are passed over: written
  // twice (again at a start), each still counts once.
  apply(tx, ops, written) {
    const journal = tx.objectStore('journal');
    for (const { seq, op, id, when, text } of ops) {
      if (seq !== undefined) {
        if (seq <= written) continue;
        written = seq;
      }
      if (op === 'rewrite') { journal.clear(); journal.add(text); }
      else if (op === 'append') journal.add(text);
      else if (op === 'keep') { tx.objectStore('kept').put({ id, when, text }); journal.clear(); }
      else if (op === 'drop') tx.objectStore('kept').delete(id);
      else if (op === 'aside') { tx.objectStore('aside').put({ id, when, text }); journal.clear(); }
    }
    tx.objectStore('state').put(written, 'written');
  },
  // The table's storage operations, in one transaction, which lands only
  // while this page owns the table.
  write(ops) {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(STORES, 'readwrite');
      const state = tx.objectStore('state');
      let refused = false;
      state.get('owner').onsuccess = (e) => {
        if (e.target.result !== this.me) {
          refused = true;
          tx.abort();
          if (!this.stopped) this.lost();
          return;
        }
        state.get('written').onsuccess = (w) => this.apply(tx, ops, w.target.result || 0);
      };
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(refused ? new Error(TAKEN_OVER) : tx.error);
    });
  },
  // The table becomes this page's, in one transaction: what the last owner
  // journaled ahead of IndexedDB is written (what follows a gap cannot be
  // played on: IndexedDB is the newer there), this page's mark put in, and
  // every store read.
  claim() {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(STORES, 'readwrite');
      const state = tx.objectStore('state');
      let out = null, aheadSeq = 0;
      state.get('owner').onsuccess = (o) => {
        state.get('written').onsuccess = (w) => {
          const written = w.target.result || 0;
          const ahead = this.readAhead(o.target.result);
          aheadSeq = Math.max(0, ...ahead.map((a) => a.seq));
          const missed = ahead.filter((a) => a.seq > written);
          if (missed.length && missed[0].seq === written + 1) this.apply(tx, missed, written);
          state.put(this.me, 'owner');
          this.readIn(tx, (stored) => { out = stored; });
        };
      };
      tx.oncomplete = () => {
        this.seq = Math.max(out.written, aheadSeq) + 1;
        resolve(out);
      };
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  },
  // A journal put aside, to download: {id, when, text}.
  aside() {
    return new Promise((resolve, reject) => {
      const req = this.db.transaction('aside').objectStore('aside').getAll();
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  },

  // ------------------------------------------------ the write-ahead journal
  // Under the mark of the page that wrote it (the earlier editions': none).
  aheadKeyOf(owner) { return 'quibelo-ahead' + (owner ? '.' + owner : ''); },
  readAhead(owner) {
    try {
      const ahead = JSON.parse(localStorage.getItem(this.aheadKeyOf(owner)) || '[]');
      return Array.isArray(ahead) ? ahead.filter((o) => o && Number.isInteger(o.seq)) : [];
    } catch (e) {
      return [];  // none, or not ours
    }
  },
  keepAhead() {
    if (this.stopped) return;  // another page writes now
    const key = this.aheadKeyOf(this.me);
    if (this.ahead.length) localStorage.setItem(key, JSON.stringify(this.ahead));
    else localStorage.removeItem(key);
  },
  // The write-ahead journals of pages that own the table no more.
  dropOldAhead() {
    try {
      for (let i = localStorage.length - 1; i >= 0; --i) {
        const key = localStorage.key(i);
        if (key && key.startsWith('quibelo-ahead')) localStorage.removeItem(key);
      }
    } catch (e) { /* none to clear */ }
  },

  // ------------------------------------------------------ the table's lock
  // Resolves true once this page holds the lock, false when it is not given
  // (`ifAvailable`, or the request aborted). A lock this page held that is
  // taken from it calls onLost.
  lock(options) {
    const turn = ++this.lockTurn;
    return new Promise((granted) => {
      if (!navigator.locks) {
        // Without Web Locks the store's mark alone keeps one writer: the
        // page started last has the table.
        this.holding = true;
        granted(true);
        return;
      }
      navigator.locks.request(TABLE_LOCK, options, (lock) => {
        if (!lock || (options.signal && options.signal.aborted) || turn !== this.lockTurn) {
          granted(false);
          return undefined;
        }
        this.holding = true;
        granted(true);
        return new Promise((release) => { this.release = release; });
      }).catch(() => {
        granted(false);
        // Taken by a page that did not wait for this one to let it go.
        if (turn === this.lockTurn && this.holding) this.lost();
      });
    });
  },
  // The lock before a page starts: at once, or once a page being reloaded
  // has let it go.
  async lockAtStart() {
    if (await this.lock({ ifAvailable: true })) return true;
    const waiting = new AbortController();
    const timer = setTimeout(() => { if (!this.holding) waiting.abort(); }, START_WAIT);
    const got = await this.lock({ signal: waiting.signal });
    clearTimeout(timer);
    return got;
  },
  lost() {
    this.holding = false;
    this.stopped = true;
    if (this.onLost) this.onLost();
  },
  // This page lets the table go, once it has written everything it played.
  async letGo() {
    this.closing = true;
    try { await this.mirror(); } catch (e) { /* what did not land is in the write-ahead journal */ }
    this.stopped = true;
    this.holding = false;
    if (this.release) this.release();
    this.release = null;
  },
  // Another page asks for the table.
  listen() {
    if (!self.BroadcastChannel) return;
    this.channel = new BroadcastChannel(TABLE_LOCK);
    this.channel.onmessage = (e) => {
      if (e.data && e.data.take && this.holding && !this.stopped && this.onAsked) this.onAsked();
    };
  },
  // Takes the table over from the page that has it: asks it to let go, and
  // takes the lock from it if it does not in time. Resolves with the stores.
  async takeOver() {
    this.stopped = this.closing = false;
    const waiting = new AbortController();
    const got = this.lock({ signal: waiting.signal });
    if (this.channel) this.channel.postMessage({ take: this.me });
    const timeout = new Promise((r) => setTimeout(() => r(false), TAKE_OVER_WAIT));
    if (!await Promise.race([got, timeout]) && !this.holding) {
      waiting.abort();
      await this.lock({ steal: true });
    }
    return this.own();
  },

  // Opens the storage and, once this page has the table, reads it: what the
  // stores hold, IndexedDB completed from the write-ahead journal. With the
  // table at another page, {elsewhere: true}.
  async start() {
    this.listen();
    const opening = this.open();
    const locked = this.lockAtStart();
    // localStorage's first use waits for the browser to hand it over: it is
    // done while IndexedDB opens, not in the transaction that takes the table.
    try { void localStorage.length; } catch (e) { /* no localStorage */ }
    await opening;
    if (!await locked) return { elsewhere: true };
    return this.own();
  },
  async own() {
    const stored = await this.claim();
    this.dropOldAhead();
    return stored;
  },

  // Journals the table's operations at once. Null when they are in the
  // write-ahead journal: the page draws them, then calls mirror(). Else the
  // promise of their IndexedDB write, for the page to wait for.
  journal(ops) {
    if (this.stopped || this.closing) return null;  // another page has the table: nothing lands
    for (const o of ops) o.seq = this.seq++;
    this.unwritten.push(...ops);
    if (!this.aheadFull) {
      const before = this.ahead.length;
      this.ahead.push(...ops);
      try {
        this.keepAhead();
        return null;
      } catch (e) {
        // What localStorage holds stays (IndexedDB takes it at the next start
        // if need be); the rest waits for IndexedDB until it has caught up.
        this.ahead.length = before;
        this.aheadFull = true;
      }
    }
    return this.mirror();
  },
  // Writes to IndexedDB what it does not have yet, one transaction after
  // another, each started at once; resolves when it has everything.
  mirror() {
    if (!this.writing && this.unwritten.length && !this.stopped) {
      this.writing = (async () => {
        try {
          while (this.unwritten.length) {
            const ops = this.unwritten;
            this.unwritten = [];
            await this.write(ops);
            const last = ops[ops.length - 1].seq;
            this.ahead = this.ahead.filter((o) => o.seq > last);
            if (this.aheadFull && !this.unwritten.length) this.aheadFull = false;
            try { this.keepAhead(); } catch (e) { /* the next write tries again */ }
          }
        } finally {
          this.writing = null;
        }
      })();
    }
    return this.writing || Promise.resolve();
  },
};
storage.ready = storage.start();
storage.ready.catch(() => {});  // app.js reports it
