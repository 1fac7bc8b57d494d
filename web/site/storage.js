// The browser's storage of the session. IndexedDB "quibelo" keeps it:
// "journal" holds the session in play as pieces of text in order (the first
// edition's store, read as it is), "kept" the previous sessions and "aside"
// the journals that could not be read back, each under an id of the table's
// shelf, and "state" the number of the last operation written.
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
// The build puts this script in the page's head, so the storage is read
// while the rest of the page and its scripts load: app.js takes
// `storage.ready`.
'use strict';

const storage = {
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
  // Every store at once. The reads answer in order, so the last one's answer
  // has them all: the page does not wait for the transaction to be closed
  // too, one more exchange with the browser.
  read() {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(['journal', 'kept', 'aside', 'state'], 'readonly');
      const out = {};
      tx.objectStore('journal').getAll().onsuccess = (e) => { out.journal = e.target.result.join(''); };
      tx.objectStore('kept').getAll().onsuccess = (e) => { out.kept = e.target.result; };
      tx.objectStore('aside').getAllKeys().onsuccess = (e) => { out.aside = e.target.result; };
      tx.objectStore('state').get('written').onsuccess = (e) => { out.written = e.target.result || 0; resolve(out); };
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  },
  // The table's storage operations, in one transaction. Numbered operations
  // that IndexedDB already has are passed over: written twice (by two tabs,
  // or again at a start), each still counts once.
  write(ops) {
    return new Promise((resolve, reject) => {
      const tx = this.db.transaction(['journal', 'kept', 'aside', 'state'], 'readwrite');
      const journal = tx.objectStore('journal'), state = tx.objectStore('state');
      state.get('written').onsuccess = (e) => {
        let written = e.target.result || 0;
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
        state.put(written, 'written');
      };
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  },

  // ------------------------------------------------ the write-ahead journal
  aheadKey: 'quibelo-ahead',
  readAhead() {
    try {
      const ahead = JSON.parse(localStorage.getItem(this.aheadKey) || '[]');
      return Array.isArray(ahead) ? ahead.filter((o) => o && Number.isInteger(o.seq)) : [];
    } catch (e) {
      return [];  // none, or not ours
    }
  },
  keepAhead() {
    if (this.ahead.length) localStorage.setItem(this.aheadKey, JSON.stringify(this.ahead));
    else localStorage.removeItem(this.aheadKey);
  },

  // Opens the storage and reads it, once IndexedDB holds what the
  // write-ahead journal kept past it.
  async start() {
    // IndexedDB is asked first: localStorage's first use waits for the
    // browser to hand it over, and is read while IndexedDB opens.
    const opening = this.open();
    const ahead = this.readAhead();
    await opening;
    let stored = await this.read();
    const missed = ahead.filter((o) => o.seq > stored.written);
    // What follows a gap cannot be played on: the write-ahead journal is
    // older than IndexedDB there, and IndexedDB is the newer.
    if (missed.length && missed[0].seq === stored.written + 1) {
      await this.write(missed);
      stored = await this.read();
    }
    this.seq = Math.max(stored.written, ...ahead.map((o) => o.seq)) + 1;
    try { localStorage.removeItem(this.aheadKey); } catch (e) { /* none to clear */ }
    return stored;
  },

  // Journals the table's operations at once. Null when they are in the
  // write-ahead journal: the page draws them, then calls mirror(). Else the
  // promise of their IndexedDB write, for the page to wait for.
  journal(ops) {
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
    if (!this.writing && this.unwritten.length) {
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
