#pragma once
// The engine keeps its state in module-level globals, each declared with
// ENGINESTATE. A program that runs several engines at once, one per thread
// (the simulator), builds the engine with QUIBELO_ENGINE_PER_THREAD, which
// gives each thread its own copy; the window and quibelo-replay run one
// engine and keep plain globals, which cost nothing to reach.
//
// Per-thread state is declared constinit: every engine record starts as
// constant, all-zero data, and saying so where it is declared spares every
// access from another module the call that would otherwise check, per
// thread, whether the record has been constructed yet.
//
// The per-thread engine is linked only into programs, never into a shared
// library, so its records sit at offsets from the thread pointer fixed when
// the program is linked (the local-exec model): each access is one
// instruction, with no offset to fetch first.
#ifdef QUIBELO_ENGINE_PER_THREAD
#define ENGINESTATE thread_local constinit __attribute__((tls_model("local-exec")))
#else
#define ENGINESTATE
#endif
