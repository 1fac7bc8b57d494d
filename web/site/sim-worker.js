// The simulator's worker: plays a run a piece at a time in the WebAssembly
// simulator and tells the page how far it got after each piece, then sends
// the report. The page cancels a run by ending this worker.
'use strict';
importScripts('quibelo-sim.js');
const ready = createQuibeloSim();

// A piece of about a tenth of a second: progress is seen often, and the
// pieces are long enough that the messages cost nothing to speak of.
const PIECE_MS = 100;

onmessage = async (event) => {
  const module = await ready;
  const run = new module.Simulation();
  try {
    const error = run.begin(event.data.args.join('\n'));
    if (error) { postMessage({ error }); return; }
    let spins = 20000;  // the first piece's size, grown or shrunk to PIECE_MS
    for (;;) {
      const start = performance.now();
      const more = run.step(spins);
      const took = performance.now() - start;
      postMessage({ done: run.sessionsDone(), total: run.sessionsTotal(), spins: run.spins() });
      if (!more) break;
      spins = Math.max(1000, Math.min(spins * 4, spins * PIECE_MS / Math.max(took, 1)));
    }
    postMessage({ report: run.report(), table: run.table(), spins: run.spins() });
  } finally {
    run.delete();
  }
};
